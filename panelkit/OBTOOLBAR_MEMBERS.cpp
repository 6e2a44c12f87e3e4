// The late-bound face of the toolbar control, _ObToolbar, and the managers that reach the
// bar by late binding.
#include "panelkit/FACES.h"
#include "panelkit/OBTOOLBAR.h"
#include "platform/com/connpt.h"
#include "platform/com/late.h"
#include "platform/forms/form.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

namespace panelkit {

namespace vb = platform::vb;
namespace forms = platform::forms;
using com::Call;
using com::ParamDesc;
using com::Variant;

// The bar's face is also the container of its one connection point, for __ObToolbar: the
// bar fires there while the face lives.
class ObToolbarFace final
    : public Face<ObToolbarFace, IID__ObToolbar, CLSID_ObToolbar, com::IConnectionPointContainer> {
    using Base = Face<ObToolbarFace, IID__ObToolbar, CLSID_ObToolbar, com::IConnectionPointContainer>;

public:
    // The bar gets a raw pointer to a member of this face, so the two are tied both ways:
    // whichever goes first has to clear the other's pointer. The destructor does it from this end,
    // ObToolbar::releaseFace from the other.
    explicit ObToolbarFace(ObToolbar& b) : bar(&b), points_(*this, {DIID___ObToolbar}) {
        b.setEventPoint(&points_[0]);
    }
    // Runs in one of two states. If the bar is still there, its pointers to this face are cleared,
    // so that the next dispatch() makes a new face and no event goes to a dead connection point.
    // If releaseFace came first, bar is null and the bar is left alone.
    ~ObToolbarFace() override {
        if (bar) {
            // Has to come before keep is let go: the form in keep owns the bar, so dropping it can
            // destroy the bar, which must by then no longer point to this face.
            bar->face_ = nullptr;
            bar->setEventPoint(nullptr);
            // Let go of from inside an event: the bar's widgets are still handling it.
            if (bar->firing() && keep) releaseLater(std::move(keep));
        }
        // Does nothing if releaseLater has taken the form, since a moved-from shared_ptr is empty.
        // Otherwise the form may die here and the bar with it, so bar must not be read after this
        // line. Resetting in the body, not leaving it to member destruction, means points_ is
        // still whole while that happens: it is declared after keep and would be destroyed before
        // it.
        keep.reset();
    }
    // The table is static, so it is built on the first call and shared by the faces. It adds the
    // container interface to what Base answers for; an interface put in the base list but not
    // entered here has no entry of its own.
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::chain<ObToolbarFace, Base>(),
            com::own<ObToolbarFace, com::IConnectionPointContainer>(com::IID_IConnectionPointContainer),
        };
        return map;
    }
    // The set was built with DIID___ObToolbar alone, so that is the one id with a point to be
    // found.
    com::HRESULT FindConnectionPoint(com::REFIID iid, com::IConnectionPoint** out) override {
        return points_.find(iid, out);
    }
    com::HRESULT EnumConnectionPoints(com::IEnumConnectionPoints** out) override { return points_.enumerate(out); }
    // The pointer goes out as void*, so the receiver must cast it back to exactly ObToolbar*. It
    // is null after releaseFace and has to be tested before use.
    static void* implementation(ObToolbarFace& f) { return f.bar; }
    static const com::MemberTable& member_table();
    // Calls dispatch() first because that is what makes face_ when there is none; the reference in
    // the local face then keeps it alive while keep is filled. From there on the caller's
    // reference holds the form, and through it the bar. A second call for the same face replaces
    // the form held before.
    static DispatchPtr owning(ObToolbar& b, std::shared_ptr<void> form) {
        auto face = b.dispatch();
        b.face_->keep = std::move(form);
        return face;
    }
    ObToolbar* bar;             // null once the bar has gone
    // Empty for a face that came from dispatch() alone: such a face does not prolong the life of
    // its bar, and its calls fail once the bar has gone.
    std::shared_ptr<void> keep;  // what a face made by the module owns: the bar's form

private:
    // The bar holds the address of the first element, so the set must stay where it is for as long
    // as the face lives.
    com::ConnectionPoints points_;
};

// Makes the face on first use and hands out the same one while it lives, so clients comparing
// object identity see one object. The bar's own pointer is no reference: when the last client lets
// go, the destructor sets face_ back to null and a later call starts with a new face and a new,
// unconnected event point.
DispatchPtr ObToolbar::dispatch() {
    if (!face_) face_ = new ObToolbarFace(*this);
    return face_->ref();
}

// The bar's side of the parting, for when clients may still hold the face. The face lives on
// without a bar, and calls that need one raise ObjectNotSet in place of reaching a destroyed
// object.
void ObToolbar::releaseFace() {
    // Must precede the next line, which drops the one pointer by which the bar can reach the face.
    if (face_) face_->bar = nullptr;
    face_ = nullptr;
    // The face's destructor skips a bar it no longer knows, so the bar has to drop its event
    // pointer itself.
    events_ = nullptr;
}

// Use this in place of dispatch() when nobody else holds the form: the returned reference is then
// what keeps form and bar alive.
DispatchPtr ownedToolbarFace(ObToolbar& bar, std::shared_ptr<void> form) {
    return ObToolbarFace::owning(bar, std::move(form));
}

namespace {

// Member bodies that need the bar come through here, so the test for a bar that has gone stands in
// one place. The reference is good for the one call and should not be stored.
ObToolbar& barOf(void* s) {
    // The void* must have been made from an ObToolbarFace*. With several base classes in play, a
    // pointer to one of its interfaces could have a different address and would be misread here.
    auto* bar = static_cast<ObToolbarFace*>(s)->bar;
    if (!bar) vb::raise(vb::err::ObjectNotSet);
    return *bar;
}

// Takes only objects that are implemented by this library's toolbar, because the caller works on
// the C++ object directly. No object at all and an object of another kind raise different errors,
// as they do in pictureImage.
ObToolbar& toolbarArgument(com::IDispatch* object) {
    if (!object) vb::raise(vb::err::ObjectNotSet);
    auto* bar = implementationOf<ObToolbar>(object, CLSID_ObToolbar);
    if (!bar) vb::raise(vb::err::TypeMismatch);
    return *bar;
}

// A manager reached by late binding; its failures at the bar's end are its own business.
class LateManager final : public IToolbarManager {
public:
    // Takes over the reference it is given, so the manager object lives at least as long as this
    // wrapper.
    explicit LateManager(DispatchPtr m) : object(std::move(m)) {}
    // A ComError from the call, for instance from a manager without such a method, ends here and
    // the bar carries on. Exceptions of other types still pass through to the caller.
    void UnderNewManagement(ObToolbar& bar) override {
        try {
            // dispatch() returns a counted reference; detach gives it up without releasing it and
            // adopt takes it over, so the count stays balanced. Wrapping the raw pointer without
            // detach would release it twice.
            com::Late(object).call("UnderNewManagement", {Variant::adopt(bar.dispatch().detach())});
        } catch (const com::ComError&) {
        }
    }
    // Kept reachable so that managerFace can give a client back the very object it set.
    DispatchPtr object;
};

// Yields an empty pointer both when the bar has no manager and when its manager is a C++ object of
// another class, which has no late-bound object to show.
DispatchPtr managerFace(const ObToolbar& bar) {
    auto* m = dynamic_cast<LateManager*>(bar.Manager());
    return m ? m->object : DispatchPtr();
}

// Setting no object clears the manager. Otherwise retain_raw adds a reference, as the argument
// belongs to the caller and may be released after the call. Each put makes a new wrapper, even for
// the same object, so compare the objects inside and not the wrappers.
void setManager(ObToolbar& bar, com::IDispatch* object) {
    bar.Manager(object ? std::make_shared<LateManager>(DispatchPtr::retain_raw(object)) : nullptr);
}

// Uses the aliasing constructor of shared_ptr with an empty owner: the result points to the parent
// but has no count and no deleter, so dropping the face does not destroy the parent.
DispatchPtr parentFace(ObToolbar& bar) {
    // The container outlives its controls; the face does not own it.
    return formsObjectFace(std::shared_ptr<forms::Object>(std::shared_ptr<void>(), &bar.Parent()));
}

// The pixels of a bitmap picture: 91 for none, 13 for anything else.
platform::gdi::Image pictureImage(com::IDispatch* object) {
    if (!object) vb::raise(vb::err::ObjectNotSet);
    // The query comes back empty for an object that is no picture, which the test below has to
    // catch before picture is used.
    const auto picture = com::Ptr<com::IPicture>::query(object, com::IID_IPicture);
    com::SHORT type = com::PICTYPE_NONE;
    com::OLE_HANDLE handle = 0;
    // The order matters: each test relies on the one before. The handle is asked for once the type
    // is known to be a bitmap, since the handle of an icon or metafile means something else.
    if (!picture || FAILED(picture->get_Type(&type)) || type != com::PICTYPE_BITMAP ||
        FAILED(picture->get_Handle(&handle)))
        vb::raise(vb::err::TypeMismatch);
    // Looks the handle up as a bitmap object, so a handle that is not one ends in the same type
    // mismatch.
    const auto bitmap = platform::gdi::objectAs<platform::gdi::BitmapObject>(handle, platform::gdi::OBJ_BITMAP);
    if (!bitmap) vb::raise(vb::err::TypeMismatch);
    // The local picture still holds its reference while the return value is built, and lets go
    // afterwards.
    return bitmap->image;
}

// In these tables a parameter's position is the index by which the member's body reads it, as in
// argOf(c, 0), so table and body must change together. The return value stands last and leaves the
// indexes of the arguments alone.
constexpr ParamDesc kRetButton[] = {{"value", com::VT_DISPATCH, com::PARAM_RETVAL}};
// The defaults are in the member's body, not here. With just a Command given, image, text and tip
// are empty, both delays are 0 and the size is 16 by 15.
constexpr ParamDesc kAddPush[] = {
    {"Command", com::VT_BSTR},         {"Image", com::VT_BSTR, kOpt},     {"Text", com::VT_BSTR, kOpt},
    {"Tip", com::VT_BSTR, kOpt},       {"InitialRepeatDelay", com::VT_I2, kOpt},
    {"RepeatDelay", com::VT_I2, kOpt}, {"Width", com::VT_I2, kOpt},       {"Height", com::VT_I2, kOpt},
    {"value", com::VT_DISPATCH, com::PARAM_RETVAL},
};
// There are no repeat delays, so Width and Height are arguments 4 and 5 here, where a push button
// has them at 6 and 7.
constexpr ParamDesc kAddToggle[] = {
    {"Command", com::VT_BSTR},   {"Image", com::VT_BSTR, kOpt}, {"Text", com::VT_BSTR, kOpt},
    {"Tip", com::VT_BSTR, kOpt}, {"Width", com::VT_I2, kOpt},   {"Height", com::VT_I2, kOpt},
    {"value", com::VT_DISPATCH, com::PARAM_RETVAL},
};
// SizingText must be given. isMaxWidth comes before Tip, so a caller passing by position has to
// leave a place for it; left out, it is false.
constexpr ParamDesc kAddPanel[] = {
    {"Command", com::VT_BSTR},         {"SizingText", com::VT_BSTR}, {"isMaxWidth", com::VT_BOOL, kOpt},
    {"Tip", com::VT_BSTR, kOpt},       {"value", com::VT_DISPATCH, com::PARAM_RETVAL},
};
// Tip is required here, unlike in the other Add tables that have one, and the body reads it
// without a default.
constexpr ParamDesc kAddCombo[] = {
    {"Command", com::VT_BSTR}, {"SizingText", com::VT_BSTR}, {"Tip", com::VT_BSTR},
    {"value", com::VT_DISPATCH, com::PARAM_RETVAL},
};
constexpr ParamDesc kAddMenu[] = {
    {"Command", com::VT_BSTR},   {"Image", com::VT_BSTR, kOpt}, {"Text", com::VT_BSTR, kOpt},
    {"Tip", com::VT_BSTR, kOpt}, {"value", com::VT_DISPATCH, com::PARAM_RETVAL},
};
// Left out, the range is 0 to 100, ClickChange and RepeatChange are 1 and DPChange is 10.
constexpr ParamDesc kAddSpin[] = {
    {"Command", com::VT_BSTR},           {"minVal", com::VT_R4, kOpt},       {"maxVal", com::VT_R4, kOpt},
    {"ClickChange", com::VT_R4, kOpt},   {"RepeatChange", com::VT_R4, kOpt}, {"DPChange", com::VT_R4, kOpt},
    {"Tip", com::VT_BSTR, kOpt},         {"value", com::VT_DISPATCH, com::PARAM_RETVAL},
};
// The two sizes are variants and reach the painter as passed, whatever their type. Left out, they
// become the 32-bit integers 16 and 15.
constexpr ParamDesc kAddImageSet[] = {
    {"pic", com::VT_DISPATCH},          {"setname", com::VT_BSTR, kOpt},    {"imagenames", com::VT_BSTR, kOpt},
    {"picWidth", com::VT_VARIANT, kOpt}, {"picHeight", com::VT_VARIANT, kOpt},
};
// Shared by two members that treat it differently: CopyStateFrom insists on a toolbar of this
// library, while CopyStateFromObToolbarAsObject hands the object on unchecked.
constexpr ParamDesc kFromBar[] = {{"fromBar", com::VT_DISPATCH}};
// bW and bH go both ways: the body loads them into locals, lets the layout change those, and
// writes them back after the call. If the call throws, the caller's variables keep their old
// values. BWIDTH and BHeight default to 0, the image size to 16 by 15.
constexpr ParamDesc kCalcButtonSize[] = {
    {"tw", com::VT_I4},  {"th", com::VT_I4}, {"imagesUsed", com::VT_BOOL},
    {"bW", com::VT_I2, com::PARAM_BYREF}, {"bH", com::VT_I2, com::PARAM_BYREF},
    {"BWIDTH", com::VT_I4, kOpt}, {"BHeight", com::VT_I4, kOpt},
    {"ImageWidth", com::VT_I4, kOpt}, {"ImageHeight", com::VT_I4, kOpt},
};
// Here bW and bH are plain inputs, so the caller's variables stay as they are; the outcome goes
// into the button.
constexpr ParamDesc kSetPushButtonLayout[] = {
    {"b", com::VT_DISPATCH}, {"tw", com::VT_I4}, {"th", com::VT_I4}, {"bW", com::VT_I2}, {"bH", com::VT_I2},
};
// The indexes go to the layout as given, with no range check at this point. The layout's own
// accessor counts entries from 1, so its entry 1 is element 0 of the vector.
constexpr ParamDesc kExpandButtonDepths[] = {
    {"startIndex", com::VT_I4}, {"endIndex", com::VT_I4}, {"depth", com::VT_I2}, {"isVertical", com::VT_BOOL},
};
// oldValue is a variant because the type depends on which property changed.
constexpr ParamDesc kButtonChanged[] = {
    {"ChangedButton", com::VT_DISPATCH}, {"Property", com::VT_BSTR}, {"oldValue", com::VT_VARIANT},
};
constexpr ParamDesc kButtonAdded[] = {{"NewButton", com::VT_DISPATCH}};
// What comes back is the face of a forms control, not of a toolbar entry as with AddCombo.
constexpr ParamDesc kGetNewCombo[] = {{"SizingText", com::VT_BSTR}, {"value", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kSuppress[] = {{"suppress", com::VT_BOOL}};
// The body works on a copy of a and stores it back after the split, so the caller sees both the
// returned text and the changed a. No bar is involved, so the call works even on a face whose bar
// has gone.
constexpr ParamDesc kToken3[] = {
    {"a", com::VT_BSTR, com::PARAM_BYREF}, {"t", com::VT_BSTR}, {"value", com::VT_BSTR, com::PARAM_RETVAL},
};
constexpr ParamDesc kImageSize[] = {{"width", com::VT_I2}, {"height", com::VT_I2}};
// SetBarHeight just stores the number. It runs no layout, so a new height has no effect until
// something lays the bar out again.
constexpr ParamDesc kBarHeight[] = {{"h", com::VT_I2}};

// The whole late-bound surface; the interface description is derived from it, so an edit here
// changes both. The puts differ: those for Vertical, LineWrapStyle, RowSeparators, EdgeGap and the
// flags go through the layout's setters, while ButtonTextAlignment just writes its field and needs
// an UpdateLayout to show. DISPID_VALUE makes buttons the default member. Manager has a put by
// reference and no plain put, so script code must assign it with Set. ReleaseReferences does
// nothing but can still be called.
constexpr com::Member kObToolbarMembers[] = {
    PK_GET(ButtonTextAlignment, std::int32_t, barOf(s).layout().ButtonTextAlignment),
    PK_PUT(ButtonTextAlignment, std::int32_t,
           barOf(s).layout().ButtonTextAlignment = static_cast<ButtonTextAlginmentConstants>(v)),
    PK_GET(IconSetIndex, std::int16_t, barOf(s).painter().IconSetIndex),
    PK_PUT(IconSetIndex, std::int16_t, barOf(s).painter().IconSetIndex = v),
    PK_GET(DeprecatedMode, bool, barOf(s).DeprecatedMode),
    PK_PUT(DeprecatedMode, bool, barOf(s).DeprecatedMode = v),
    PK_GET(ButtonType, std::int16_t, barOf(s).ButtonType()),
    PK_GET(ButtonListIndex, std::int32_t, barOf(s).ButtonListIndex()),
    PK_PROP(barOf, ButtonTooltip, std::string),
    PK_GET(PushButtonFlags, std::int16_t, barOf(s).PushButtonFlags()),
    PK_PROP(barOf, ButtonEnabled, bool),
    PK_PUT(PushButtonFlags, std::int16_t, barOf(s).PushButtonFlags(v)),
    PK_PUT(PushButtonCaption, std::string, barOf(s).PushButtonCaption(v)),
    PK_GET(PushButtonCaption, std::string, barOf(s).PushButtonCaption()),
    PK_PROP(barOf, buttonIndex, std::int16_t),
    PK_GET(ButtonTag, Variant, barOf(s).ButtonTag()),
    PK_METHOD(UpdateLayout, {}, barOf(s).layout().UpdateLayout()),
    PK_METHOD(AddGap, kRetButton, give(c, faceOf(barOf(s).AddGap()))),
    PK_METHOD(AddSeparator, kRetButton, give(c, faceOf(barOf(s).AddSeparator()))),
    PK_METHOD(AddPushButton, kAddPush,
              give(c, faceOf(barOf(s).AddPushButton(
                          argOf<std::string>(c, 0), optionalArg(c, 1, std::string()), optionalArg(c, 2, std::string()),
                          optionalArg(c, 3, std::string()), optionalArg<std::int16_t>(c, 4, 0),
                          optionalArg<std::int16_t>(c, 5, 0), optionalArg<std::int16_t>(c, 6, 16),
                          optionalArg<std::int16_t>(c, 7, 15))))),
    PK_METHOD(AddToggleButton, kAddToggle,
              give(c, faceOf(barOf(s).AddToggleButton(
                          argOf<std::string>(c, 0), optionalArg(c, 1, std::string()), optionalArg(c, 2, std::string()),
                          optionalArg(c, 3, std::string()), optionalArg<std::int16_t>(c, 4, 16),
                          optionalArg<std::int16_t>(c, 5, 15))))),
    PK_METHOD(AddPanel, kAddPanel,
              give(c, faceOf(barOf(s).AddPanel(argOf<std::string>(c, 0), argOf<std::string>(c, 1),
                                               optionalArg(c, 2, false), optionalArg(c, 3, std::string()))))),
    PK_METHOD(AddCombo, kAddCombo,
              give(c, faceOf(barOf(s).AddCombo(argOf<std::string>(c, 0), argOf<std::string>(c, 1),
                                               argOf<std::string>(c, 2))))),
    PK_METHOD(AddMenuItem, kAddMenu,
              give(c, faceOf(barOf(s).AddMenuItem(argOf<std::string>(c, 0), optionalArg(c, 1, std::string()),
                                                  optionalArg(c, 2, std::string()),
                                                  optionalArg(c, 3, std::string()))))),
    PK_METHOD(AddSpin, kAddSpin,
              give(c, faceOf(barOf(s).AddSpin(argOf<std::string>(c, 0), optionalArg(c, 1, 0.0f),
                                              optionalArg(c, 2, 100.0f), optionalArg(c, 3, 1.0f),
                                              optionalArg(c, 4, 1.0f), optionalArg(c, 5, 10.0f),
                                              optionalArg(c, 6, std::string()))))),
    PK_GET(parent, DispatchPtr, parentFace(barOf(s))),
    PK_GET(Tag, Variant, Variant::from_utf8(barOf(s).Tag())),
    PK_PUT(Tag, Variant, barOf(s).setTag(vb::CStr(v))),
    PK_GET(Visible, bool, barOf(s).Visible()),
    PK_PUT(Visible, bool, barOf(s).setVisible(v)),
    PK_GET(Align, std::int16_t, barOf(s).Align()),
    PK_PUT(Align, std::int16_t, barOf(s).setAlign(v)),
    PK_GET(IdealDepth, std::int32_t, barOf(s).layout().IdealDepth),
    PK_GET(IntegralLength, std::int32_t, barOf(s).layout().IntegralLength),
    {"buttons", com::DISPID_VALUE, com::INVOKE_PROPERTYGET, kRet<DispatchPtr>,
     PK_BODY(give(c, barOf(s).buttons()->dispatch()))},
    PK_METHOD(AddImageSet, kAddImageSet,
              barOf(s).painter().AddImageSet(pictureImage(c.dispatch(0)), optionalArg(c, 1, std::string()),
                                             optionalArg(c, 2, std::string()),
                                             optionalArg(c, 3, Variant(std::int32_t{16})),
                                             optionalArg(c, 4, Variant(std::int32_t{15})))),
    PK_METHOD(InvalidatePicBar, {}, barOf(s).InvalidatePicBar()),
    PK_METHOD(Reset, {}, barOf(s).Reset()),
    PK_METHOD(ClearButtons, {}, barOf(s).ClearButtons()),
    PK_GET(buttonCount, std::int16_t, barOf(s).buttonCount()),
    PK_GET(WindowHandle, std::int32_t, barOf(s).WindowHandle()),
    PK_METHOD(CopyStateFrom, kFromBar, barOf(s).CopyStateFrom(toolbarArgument(c.dispatch(0)))),
    PK_METHOD(CopyStateFromObToolbarAsObject, kFromBar, barOf(s).CopyStateFromObToolbarAsObject(c.dispatch(0))),
    PK_METHOD(CalcButtonSize, kCalcButtonSize, {
        std::int16_t bW = i2Ref(c, 3), bH = i2Ref(c, 4);
        barOf(s).layout().CalcButtonSize(c.i4(0), c.i4(1), c.boolean(2), bW, bH, optionalArg(c, 5, 0),
                                         optionalArg(c, 6, 0), optionalArg(c, 7, 16), optionalArg(c, 8, 15));
        setI2Ref(c, 3, bW);
        setI2Ref(c, 4, bH);
    }),
    PK_METHOD(SetPushButtonLayout, kSetPushButtonLayout,
              barOf(s).layout().SetPushButtonLayout(buttonArgument(c.dispatch(0)), c.i4(1), c.i4(2), c.i2(3),
                                                    c.i2(4))),
    PK_GET(Vertical, bool, barOf(s).layout().Vertical),
    PK_PUT(Vertical, bool, barOf(s).layout().setVertical(v)),
    PK_METHOD(Refresh, {}, barOf(s).Refresh()),
    PK_METHOD(ExpandButtonDepths, kExpandButtonDepths,
              barOf(s).layout().ExpandButtonDepths(c.i4(0), c.i4(1), c.i2(2), c.boolean(3))),
    PK_GET(LineWrapStyle, std::int32_t, barOf(s).layout().LineWrapStyle),
    PK_PUT(LineWrapStyle, std::int32_t, barOf(s).layout().setLineWrapStyle(static_cast<LineWrapStyleConstants>(v))),
    PK_GET(MinLength, std::int32_t, barOf(s).layout().MinLength),
    PK_METHOD(ButtonChanged, kButtonChanged,
              barOf(s).ButtonChanged(buttonArgument(c.dispatch(0)), argOf<std::string>(c, 1), argOf<Variant>(c, 2))),
    PK_METHOD(ButtonAdded, kButtonAdded, barOf(s).ButtonAdded(buttonArgument(c.dispatch(0)))),
    PK_METHOD(GetNewCombo, kGetNewCombo,
              give(c, formsObjectFace(barOf(s).entryOwner()->GetNewCombo(argOf<std::string>(c, 0))))),
    PK_METHOD(GetNewSpin, kRetButton, give(c, formsObjectFace(barOf(s).entryOwner()->GetNewSpin()))),
    PK_METHOD(SuppressLayout, kSuppress, barOf(s).layout().SuppressLayout(c.boolean(0))),
    PK_PROP(barOf, SuppressRedraw, bool),
    PK_GET(Manager, DispatchPtr, managerFace(barOf(s))),
    {"Manager", com::DISPID_AUTO, com::INVOKE_PROPERTYPUTREF, kIn<DispatchPtr>,
     PK_BODY(setManager(barOf(s), c.dispatch(0)))},
    PK_METHOD(Token3, kToken3, {
        std::string a = phrasebook::textArg(c.arg(0));
        const std::string head = ObToolbar::Token3(a, argOf<std::string>(c, 1));
        phrasebook::setTextArg(c.arg(0), a);
        give(c, head);
    }),
    PK_GET(EdgeGap, std::int16_t, barOf(s).layout().EdgeGap),
    PK_PUT(EdgeGap, std::int16_t, barOf(s).layout().setEdgeGap(v)),
    PK_GET(RowSeparators, bool, barOf(s).layout().RowSeparators),
    PK_PUT(RowSeparators, bool, barOf(s).layout().setRowSeparators(v)),
    PK_GET(EdgeFlags1, std::int32_t, barOf(s).layout().EdgeFlags1),
    PK_PUT(EdgeFlags1, std::int32_t, barOf(s).layout().setEdgeFlags1(v)),
    PK_GET(EdgeFlags2, std::int32_t, barOf(s).layout().EdgeFlags2),
    PK_PUT(EdgeFlags2, std::int32_t, barOf(s).layout().setEdgeFlags2(v)),
    PK_GET(BorderFlags1, std::int32_t, barOf(s).layout().BorderFlags1),
    PK_PUT(BorderFlags1, std::int32_t, barOf(s).layout().setBorderFlags1(v)),
    PK_GET(BorderFlags2, std::int32_t, barOf(s).layout().BorderFlags2),
    PK_PUT(BorderFlags2, std::int32_t, barOf(s).layout().setBorderFlags2(v)),
    PK_METHOD(SetImageSize, kImageSize, barOf(s).painter().SetImageSize(c.i2(0), c.i2(1))),
    PK_METHOD(SetBarHeight, kBarHeight, barOf(s).layout().SetBarHeight(c.i2(0))),
    PK_METHOD(ReleaseReferences, {}, (void)0),
};
// Computed at compile time from the member table, so the two cannot drift apart. It stands at
// namespace scope because the description below refers to it for the life of the program.
constexpr auto kObToolbarFuncs = FuncsOf(kObToolbarMembers);

}  // namespace

const com::InterfaceDesc ObToolbarInterface{"_ObToolbar", IID__ObToolbar, com::InterfaceKind::Dual, kObToolbarFuncs};
namespace {

// Button is the toolbar entry as an object here; in kEvMouse the same name is a number, the mouse
// button.
constexpr ParamDesc kEvButton[] = {{"Button", com::VT_DISPATCH}};
constexpr ParamDesc kEvButtonValue[] = {{"Button", com::VT_DISPATCH}, {"Value", com::VT_R4}};
constexpr ParamDesc kEvButtonChange[] = {{"Button", com::VT_DISPATCH}, {"Change", com::VT_R4}};
// Carries the old size only; a sink that wants the new one reads it from the control.
constexpr ParamDesc kEvSize[] = {{"OldWidth", com::VT_R4}, {"OldHeight", com::VT_R4}};
// With the entry taking the name Button, the mouse button has to be called MouseButton. The
// remaining arguments match kEvMouse.
constexpr ParamDesc kEvBarMouse[] = {{"Button", com::VT_DISPATCH}, {"MouseButton", com::VT_I2},
                                     {"Shift", com::VT_I2},         {"X", com::VT_R4},
                                     {"Y", com::VT_R4}};
constexpr ParamDesc kEvMouse[] = {{"Button", com::VT_I2}, {"Shift", com::VT_I2}, {"X", com::VT_R4}, {"Y", com::VT_R4}};
// The same value as in kEvButtonValue without the entry, for Change and changed; kEvChange is
// likewise the short form of kEvButtonChange.
constexpr ParamDesc kEvValue[] = {{"Value", com::VT_R4}};
constexpr ParamDesc kEvChange[] = {{"Change", com::VT_R4}};
// Dispatch ids 1 to 18 in this order: hosts' sinks rely on them.
constexpr com::FuncDesc kObToolbarEvents[] = {
    {"BarClick", 1, com::INVOKE_FUNC, kEvButton},
    {"BarDropDown", 2, com::INVOKE_FUNC, kEvButton},
    {"BarChange", 3, com::INVOKE_FUNC, kEvButtonValue},
    {"BarSpinUp", 4, com::INVOKE_FUNC, kEvButtonChange},
    {"BarSpinDown", 5, com::INVOKE_FUNC, kEvButtonChange},
    {"BarChanged", 6, com::INVOKE_FUNC, kEvButtonValue},
    {"BarSizeChanged", 7, com::INVOKE_FUNC, kEvSize},
    {"BarMouseDown", 8, com::INVOKE_FUNC, kEvBarMouse},
    {"BarMouseUp", 9, com::INVOKE_FUNC, kEvBarMouse},
    {"MouseDown", 10, com::INVOKE_FUNC, kEvMouse},
    {"MouseMove", 11, com::INVOKE_FUNC, kEvMouse},
    {"MouseUp", 12, com::INVOKE_FUNC, kEvMouse},
    {"Click", 13, com::INVOKE_FUNC},
    {"Change", 14, com::INVOKE_FUNC, kEvValue},
    {"SpinUp", 15, com::INVOKE_FUNC, kEvChange},
    {"SpinDown", 16, com::INVOKE_FUNC, kEvChange},
    {"changed", 17, com::INVOKE_FUNC, kEvValue},
    {"SizeChanged", 18, com::INVOKE_FUNC, kEvSize},
};

}  // namespace

// Dispatch-only: sinks are called through Invoke with an id and have no vtable slots of their own,
// which is why the ids in the table above are the contract.
const com::InterfaceDesc ObToolbarEventsInterface{"__ObToolbar", DIID___ObToolbar, com::InterfaceKind::DispatchOnly,
                                                  kObToolbarEvents};

// Defined down here because it needs the member table and the interface description, both of which
// come after the class. Being a local static, the table is built on the first call and then shared
// by the faces.
const com::MemberTable& ObToolbarFace::member_table() {
    static const com::MemberTable table(kObToolbarMembers, &ObToolbarInterface);
    return table;
}

}  // namespace panelkit
