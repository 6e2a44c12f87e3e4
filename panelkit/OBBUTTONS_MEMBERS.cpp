// The late-bound face of a bar's entries, _ObButtons.
#include "panelkit/FACES.h"
#include "panelkit/OBBUTTONS.h"
#include "panelkit/OBTOOLBAR.h"
#include "platform/com/enumvariant.h"
#include "platform/vb/error.h"

namespace panelkit {

namespace vb = platform::vb;
using com::Call;
using com::ParamDesc;

// The face owns the collection through a shared pointer, while the collection keeps just a raw
// pointer back. That avoids an ownership cycle, and it works because the destructor clears the
// back pointer.
class ObButtonsFace final : public Face<ObButtonsFace, IID__ObButtons, CLSID_ObButtons> {
public:
    explicit ObButtonsFace(ObButtonsPtr c) : collection(std::move(c)) {}
    // Runs before the member pointer is released, so the collection still exists here. Without the
    // reset, the next dispatch() would hand out a destroyed face.
    ~ObButtonsFace() override { collection->face_ = nullptr; }
    static void* implementation(ObButtonsFace& f) { return f.collection.get(); }
    static const com::MemberTable& member_table();
    ObButtonsPtr collection;
};

DispatchPtr ObButtons::dispatch() {
    // An existing face is shared with a further reference, so clients that compare two results see
    // the same object.
    if (face_) return DispatchPtr::retain_raw(face_);
    // shared_from_this() needs the collection to be held by a shared_ptr already, which create()
    // guarantees.
    auto* f = new ObButtonsFace(shared_from_this());
    face_ = f;
    return f->ref();
}

namespace {

ObButtons& collectionOf(void* s) { return *static_cast<ObButtonsFace*>(s)->collection; }

// detach() gives up the pointer's reference without releasing it, so the variant now carries it
// and whoever clears the variant releases it.
void entryVariant(const ButtonPtr& b, VARIANT* out) {
    out->vt = com::VT_DISPATCH;
    out->pdispVal = b->dispatch().detach();
}
using EntryCursor = SnapshotCursor<ButtonPtr, &entryVariant>;

// Reads the optional tail of Add. Each index is the position in kAdd, and the current field value
// is passed as the fallback, so the defaults stay in AddOptions alone.
AddOptions addOptions(const Call& c) {
    AddOptions o;
    o.Value = optionalArg(c, 5, o.Value);
    o.Enabled = optionalArg(c, 6, o.Enabled);
    o.Visible = optionalArg(c, 7, o.Visible);
    o.SizingText = optionalArg(c, 8, o.SizingText);
    o.isMaxWidth = optionalArg(c, 9, o.isMaxWidth);
    o.MinValue = optionalArg(c, 10, o.MinValue);
    o.MaxValue = optionalArg(c, 11, o.MaxValue);
    o.ClickChange = optionalArg(c, 12, o.ClickChange);
    o.RepeatChange = optionalArg(c, 13, o.RepeatChange);
    o.DPChange = optionalArg(c, 14, o.DPChange);
    o.Width = optionalArg(c, 15, o.Width);
    o.Height = optionalArg(c, 16, o.Height);
    o.RepeatDelay = optionalArg(c, 17, o.RepeatDelay);
    o.InitialRepeatDelay = optionalArg(c, 18, o.InitialRepeatDelay);
    return o;
}

// The order is a contract with addOptions() and the Add entry below: ControlType is index 0, Value
// is 5, Width is 15 and InitialRepeatDelay is 18. Inserting a parameter shifts every later index.
// The final entry describes the result, not an argument.
constexpr ParamDesc kAdd[] = {
    {"ControlType", com::VT_I4},          {"Command", com::VT_BSTR},
    {"Caption", com::VT_BSTR},            {"Image", com::VT_BSTR},
    {"ToolTipText", com::VT_BSTR},        {"Value", com::VT_BOOL, kOpt},
    {"Enabled", com::VT_BOOL, kOpt},      {"Visible", com::VT_BOOL, kOpt},
    {"SizingText", com::VT_BSTR, kOpt},   {"isMaxWidth", com::VT_BOOL, kOpt},
    {"MinValue", com::VT_R4, kOpt},       {"MaxValue", com::VT_R4, kOpt},
    {"ClickChange", com::VT_R4, kOpt},    {"RepeatChange", com::VT_R4, kOpt},
    {"DPChange", com::VT_R4, kOpt},       {"Width", com::VT_VARIANT, kOpt},
    {"Height", com::VT_VARIANT, kOpt},    {"RepeatDelay", com::VT_I2, kOpt},
    {"InitialRepeatDelay", com::VT_I2, kOpt}, {"value", com::VT_VARIANT, com::PARAM_RETVAL},
};
constexpr ParamDesc kRetVariant[] = {{"value", com::VT_VARIANT, com::PARAM_RETVAL}};
constexpr ParamDesc kItem[] = {{"vntIndexKey", com::VT_VARIANT}, {"value", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kRemove[] = {{"vntIndexKey", com::VT_VARIANT}};
constexpr ParamDesc kNewEnum[] = {{"value", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr ParamDesc kIndexOf[] = {{"b", com::VT_DISPATCH}, {"value", com::VT_I4, com::PARAM_RETVAL}};

// The collection holds its bar weakly, so a bar that is gone, or was not set, gives an empty
// pointer here.
DispatchPtr ownerFace(const ObButtons& c) {
    const auto bar = c.OwnerBar();
    return bar ? bar->lateBound() : DispatchPtr();
}

// A null object clears the owner. An object that is not this library's toolbar raises a type
// mismatch before anything is assigned, so the previous owner stays in place.
void setOwner(ObButtons& c, com::IDispatch* object) {
    if (!object) return c.OwnerBar(nullptr);
    auto* bar = implementationOf<ObToolbar>(object, CLSID_ObToolbar);
    if (!bar) vb::raise(vb::err::TypeMismatch);
    c.OwnerBar(bar->entryOwner());
}

// item carries the default-member id, so a client can index the collection directly, and NewEnum
// carries the id that For Each asks for. The enumerator's reference is detached into the result,
// as in entryVariant().
constexpr com::Member kObButtonsMembers[] = {
    PK_GET(OwnerBar, DispatchPtr, ownerFace(collectionOf(s))),
    {"OwnerBar", com::DISPID_AUTO, com::INVOKE_PROPERTYPUTREF, kIn<DispatchPtr>,
     PK_BODY(setOwner(collectionOf(s), c.dispatch(0)))},
    PK_METHOD(Add, kAdd,
              give(c, faceOf(collectionOf(s).Add(static_cast<ControlTypes>(c.i4(0)), argOf<std::string>(c, 1),
                                                 argOf<std::string>(c, 2), argOf<std::string>(c, 3),
                                                 argOf<std::string>(c, 4), addOptions(c))))),
    PK_METHOD(AddGap, kRetVariant, give(c, faceOf(collectionOf(s).AddGap()))),
    PK_METHOD(AddSeparator, kRetVariant, give(c, faceOf(collectionOf(s).AddSeparator()))),
    {"item", com::DISPID_VALUE, com::INVOKE_PROPERTYGET, kItem,
     PK_BODY(give(c, faceOf(collectionOf(s).item(phrasebook::valueOf(c.arg(0))))))},
    PK_GET(Count, std::int32_t, collectionOf(s).Count()),
    PK_METHOD(Remove, kRemove, collectionOf(s).Remove(phrasebook::valueOf(c.arg(0)))),
    {"NewEnum", com::DISPID_NEWENUM, com::INVOKE_PROPERTYGET, kNewEnum, PK_BODY({
         auto walk = com::VariantEnum::make(std::make_unique<EntryCursor>(collectionOf(s).entries()));
         c.result->vt = com::VT_UNKNOWN;
         c.result->punkVal = walk.detach();
     })},
    PK_METHOD(GetButtonIndex, kIndexOf,
              give(c, collectionOf(s).GetButtonIndex(implementationOf<Button>(c.dispatch(0), CLSID_Button)))),
};
// Derived from the member table, so the described interface and the callable members cannot drift
// apart.
constexpr auto kObButtonsFuncs = FuncsOf(kObButtonsMembers);

}  // namespace

const com::InterfaceDesc ObButtonsInterface{"_ObButtons", IID__ObButtons, com::InterfaceKind::Dual, kObButtonsFuncs};

const com::MemberTable& ObButtonsFace::member_table() {
    // A function-local static, built on the first call and shared by the faces after that.
    static const com::MemberTable table(kObButtonsMembers, &ObButtonsInterface);
    return table;
}

}  // namespace panelkit
