// The late-bound faces of an entry: _Button (its default interface) and _ObButton, the
// nine everyday properties, which a bare ObButton answers with its empty bodies.
#include "panelkit/BUTTON.h"
#include "panelkit/FACES.h"
#include "panelkit/OBBUTTONS.h"
#include "panelkit/OBTOOLBAR.h"
#include "platform/vb/error.h"

namespace panelkit {

namespace vb = platform::vb;
using com::Call;
using com::ParamDesc;

// Late-bound face of the everyday properties over an entry. It shares ownership of the entry, so
// it can outlive the ButtonFace that made it and can serve a bare ObButton just as well.
class ObButtonFace final : public Face<ObButtonFace, IID__ObButton, CLSID_ObButton> {
public:
    explicit ObButtonFace(std::shared_ptr<ObButton> b) : entry(std::move(b)) {}
    static void* implementation(ObButtonFace& f) { return f.entry.get(); }
    static const com::MemberTable& member_table();
    std::shared_ptr<ObButton> entry;
};

// The default face of a Button. It owns the entry while the entry keeps only a raw pointer back,
// so the two form no ownership cycle.
class ButtonFace final : public Face<ButtonFace, IID__Button, CLSID_Button> {
public:
    explicit ButtonFace(ButtonPtr b) : entry(std::move(b)) {}
    // The entry's raw pointer is cleared before this face is gone; otherwise dispatch would hand
    // out a dead object. The entry is still alive at this point because the member that holds it
    // is destroyed after this body.
    ~ButtonFace() override { entry->face_ = nullptr; }
    // Has to be a Button pointer, since buttonArgument reads the untyped result back as a Button.
    static void* implementation(ButtonFace& f) { return f.entry.get(); }
    static const com::MemberTable& member_table();
    // The _ObButton face is an object of its own over the same entry.
    com::HRESULT QueryInterface(com::REFIID iid, void** out) override {
        if (out && iid == IID__ObButton) {
            *out = static_cast<com::IDispatch*>(new ObButtonFace(entry));
            // This reference is the caller's to release; each query for _ObButton builds another
            // face.
            static_cast<com::IDispatch*>(*out)->AddRef();
            return com::S_OK;
        }
        return Face::QueryInterface(iid, out);
    }
    ButtonPtr entry;
};

// Hands out the living face with one more reference, or builds one. Building needs the entry to be
// held by a shared_ptr already: shared_from_this throws otherwise, as it would in the constructor.
DispatchPtr Button::dispatch() {
    if (face_) return DispatchPtr::retain_raw(face_);
    auto* f = new ButtonFace(shared_from_this());
    face_ = f;
    return f->ref();
}

DispatchPtr faceOf(const ButtonPtr& b) { return b ? b->dispatch() : DispatchPtr(); }

// Turns a late-bound argument into the Button behind it: a null object raises ObjectNotSet, one of
// another class TypeMismatch. The reference doesn't keep the entry alive, so the caller's argument
// has to.
Button& buttonArgument(com::IDispatch* object) {
    if (!object) vb::raise(vb::err::ObjectNotSet);
    auto* b = implementationOf<Button>(object, CLSID_Button);
    if (!b) vb::raise(vb::err::TypeMismatch);
    return *b;
}

com::Ptr<com::IDispatch> newObButtonFace() { return (new ObButtonFace(std::make_shared<ObButton>()))->ref(); }

namespace {

// The face arrives as an untyped pointer and the cast checks nothing, so each member table has to
// use the helper for its own face class.
Button& entryOf(void* s) { return *static_cast<ButtonFace*>(s)->entry; }
ObButton& obButtonOf(void* s) { return *static_cast<ObButtonFace*>(s)->entry; }

constexpr ParamDesc kContains[] = {{"X", com::VT_I2}, {"Y", com::VT_I2}, {"value", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr ParamDesc kSource[] = {{"sourceButton", com::VT_DISPATCH}};
constexpr ParamDesc kVertical[] = {{"BarIsVertical", com::VT_BOOL}, {"value", com::VT_BOOL, com::PARAM_RETVAL}};

// Empty both for an entry without a living bar and for a bar that has no late-bound face.
DispatchPtr ownerFace(const Button& b) {
    const auto bar = b.OwnerBar();
    return bar ? bar->lateBound() : DispatchPtr();
}

// Assigning nothing is allowed and detaches the entry from its bar; afterwards its changes notify
// nobody.
OwnerPtr ownerArgument(com::IDispatch* object) {
    if (!object) return {};
    auto* bar = implementationOf<ObToolbar>(object, CLSID_ObToolbar);
    if (!bar) vb::raise(vb::err::TypeMismatch);
    return bar->entryOwner();
}

// Assigning nothing clears the entry's link to its collection, after which Index raises 20000.
// Only the entry's side of the link changes here.
ObButtonsPtr collectionArgument(com::IDispatch* object) {
    if (!object) return {};
    auto* c = implementationOf<ObButtons>(object, CLSID_ObButtons);
    if (!c) vb::raise(vb::err::TypeMismatch);
    return c->shared_from_this();
}

// The members of _Button by name. Plain fields are written directly and notify nobody, while
// properties go through the setters: mLayoutDirty can be set to True here, but LayoutDirty = True
// raises 20000. OwnerBar and ObButtons are assigned by reference and convert the given object
// first, so a wrong class leaves the entry unchanged. PlaceholderFor carries DISPID_VALUE, which
// makes it the default member. VisibleWidth and VisibleHeight are reached as buttonWidth and
// buttonHeight.
constexpr com::Member kButtonMembers[] = {
    PK_FIELD(entryOf, MinWidth, std::int16_t),
    PK_FIELD(entryOf, EdgeDrawing, bool),
    PK_FIELD(entryOf, mLayoutDirty, bool),
    PK_FIELD(entryOf, textX, std::int16_t),
    PK_FIELD(entryOf, textY, std::int16_t),
    PK_FIELD(entryOf, TextWidth, std::int16_t),
    PK_FIELD(entryOf, textHeight, std::int16_t),
    PK_FIELD(entryOf, ImageX, std::int16_t),
    PK_FIELD(entryOf, ImageY, std::int16_t),
    PK_FIELD(entryOf, Top, std::int16_t),
    PK_FIELD(entryOf, Width, std::int16_t),
    PK_FIELD(entryOf, Height, std::int16_t),
    PK_FIELD(entryOf, Left, std::int16_t),
    PK_FIELD(entryOf, GroundsTop, std::int16_t),
    PK_FIELD(entryOf, GroundsLeft, std::int16_t),
    PK_FIELD(entryOf, GroundsWidth, std::int16_t),
    PK_FIELD(entryOf, GroundsHeight, std::int16_t),
    PK_FIELD(entryOf, IsHighlighted, bool),
    PK_FIELD(entryOf, IsDown, bool),
    PK_GET(OwnerBar, DispatchPtr, ownerFace(entryOf(s))),
    {"OwnerBar", com::DISPID_AUTO, com::INVOKE_PROPERTYPUTREF, kIn<DispatchPtr>,
     PK_BODY(entryOf(s).OwnerBar(ownerArgument(c.dispatch(0))))},
    PK_PROP(entryOf, Right, std::int32_t),
    PK_PROP(entryOf, Bottom, std::int32_t),
    PK_PROP(entryOf, GroundsRight, std::int32_t),
    PK_PROP(entryOf, GroundsBottom, std::int32_t),
    PK_PROP(entryOf, LayoutDirty, bool),
    PK_GET(ObButtons, DispatchPtr, entryOf(s).Buttons() ? entryOf(s).Buttons()->dispatch() : DispatchPtr()),
    {"ObButtons", com::DISPID_AUTO, com::INVOKE_PROPERTYPUTREF, kIn<DispatchPtr>,
     PK_BODY(entryOf(s).Buttons(collectionArgument(c.dispatch(0))))},
    PK_PROP(entryOf, Value, bool),
    {"PlaceholderFor", com::DISPID_VALUE, com::INVOKE_PROPERTYGET, kRet<DispatchPtr>,
     PK_BODY(give(c, formsObjectFace(entryOf(s).PlaceholderFor())))},
    PK_GET(ControlType, std::int32_t, entryOf(s).ControlType()),
    PK_PUT(ControlType, std::int32_t, entryOf(s).ControlType(static_cast<ControlTypes>(v))),
    PK_PROP(entryOf, Command, std::string),
    PK_PROP(entryOf, ToolTipText, std::string),
    PK_PROP(entryOf, Enabled, bool),
    PK_PROP(entryOf, TextColor, std::int32_t),
    PK_PROP(entryOf, Visible, bool),
    PK_PROP(entryOf, Caption, std::string),
    PK_PROP(entryOf, Image, std::string),
    PK_PROP(entryOf, SizingText, std::string),
    PK_PROP(entryOf, isMaxWidth, bool),
    PK_GET(Index, std::int16_t, entryOf(s).Index()),
    PK_METHOD(Contains, kContains, give(c, entryOf(s).Contains(c.i2(0), c.i2(1)))),
    PK_METHOD(ReactsToMouseMove, kRet<bool>, give(c, entryOf(s).ReactsToMouseMove())),
    PK_METHOD(ExpandsToFitDepth, kRet<bool>, give(c, entryOf(s).ExpandsToFitDepth())),
    PK_METHOD(SuppressesAtLineEnd, kRet<bool>, give(c, entryOf(s).SuppressesAtLineEnd())),
    PK_METHOD(CopyStateFrom, kSource, entryOf(s).CopyStateFrom(buttonArgument(c.dispatch(0)))),
    PK_METHOD(HasImage, kRet<std::int16_t>, give(c, entryOf(s).HasImage())),
    PK_METHOD(HasText, kRet<std::int16_t>, give(c, entryOf(s).HasText())),
    PK_METHOD(Class_Initialize, {}, entryOf(s).Class_Initialize()),
    PK_GET(IsWhitespace, bool, entryOf(s).IsWhitespace()),
    PK_PROP(entryOf, InitialRepeatDelay, std::int16_t),
    PK_PROP(entryOf, RepeatDelay, std::int16_t),
    PK_GET(IsRepeater, bool, entryOf(s).IsRepeater()),
    PK_GET(VisibleWhenVertical, bool, entryOf(s).VisibleWhenVertical()),
    PK_METHOD(ShouldBeDisplayed, kVertical, give(c, entryOf(s).ShouldBeDisplayed(c.boolean(0)))),
    PK_PROP(entryOf, Progress, std::int16_t),
    PK_PUT(buttonWidth, std::int16_t, entryOf(s).buttonWidth(v)),
    PK_GET(buttonWidth, std::int16_t, entryOf(s).buttonWidth()),
    PK_PUT(buttonHeight, std::int16_t, entryOf(s).buttonHeight(v)),
    PK_GET(buttonHeight, std::int16_t, entryOf(s).buttonHeight()),
};
// Derived from the member list at compile time, so the interface description and the table that
// dispatches calls can't name different members.
constexpr auto kButtonFuncs = FuncsOf(kButtonMembers);

constexpr com::Member kObButtonMembers[] = {
    PK_PROP(obButtonOf, Caption, std::string),
    PK_PROP(obButtonOf, Command, std::string),
    PK_PROP(obButtonOf, Enabled, bool),
    PK_PROP(obButtonOf, Image, std::string),
    PK_PROP(obButtonOf, SizingText, std::string),
    PK_PROP(obButtonOf, ToolTipText, std::string),
    PK_PROP(obButtonOf, Value, bool),
    PK_PROP(obButtonOf, Visible, bool),
    PK_PROP(obButtonOf, TextColor, std::int32_t),
};
constexpr auto kObButtonFuncs = FuncsOf(kObButtonMembers);

}  // namespace

const com::InterfaceDesc ButtonInterface{"_Button", IID__Button, com::InterfaceKind::Dual, kButtonFuncs};
const com::InterfaceDesc ObButtonInterface{"_ObButton", IID__ObButton, com::InterfaceKind::Dual, kObButtonFuncs};

// Built at the first call and then shared by the faces of this class; a local static is
// initialised once even when several threads arrive together.
const com::MemberTable& ButtonFace::member_table() {
    static const com::MemberTable table(kButtonMembers, &ButtonInterface);
    return table;
}

const com::MemberTable& ObButtonFace::member_table() {
    static const com::MemberTable table(kObButtonMembers, &ObButtonInterface);
    return table;
}

}  // namespace panelkit
