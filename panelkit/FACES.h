// The late-bound faces of the toolbar family: one IDispatch member table per interface,
// written once in slot order (the type-library entries are read off the same list), the
// library's identifiers, and the way back from a face to our own object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "phrasebook/DISPATCH.h"
#include "platform/com/automation.h"
#include "platform/com/connpt.h"
#include "platform/com/enumvariant.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"
#include "platform/forms/object.h"

namespace platform::forms {
class Control;
}

namespace panelkit {

namespace com = platform::com;
using DispatchPtr = com::Ptr<com::IDispatch>;
inline constexpr unsigned kOpt = com::PARAM_OPTIONAL;

// 0B2C43xx-B8F1-B305-0876-E606697211B6: only the first group differs.
constexpr com::GUID panelkitId(std::uint32_t first) {
    return {first, 0xB8F1, 0xB305, {0x08, 0x76, 0xE6, 0x06, 0x69, 0x72, 0x11, 0xB6}};
}
inline constexpr com::GUID LIBID_panelkit = panelkitId(0x0B2C438A);
inline constexpr com::CLSID CLSID_ObToolbar = panelkitId(0x0B2C4392);
inline constexpr com::IID IID__ObToolbar = panelkitId(0x0B2C4391);
inline constexpr com::IID DIID___ObToolbar = panelkitId(0x0B2C4395);
inline constexpr com::CLSID CLSID_Button = panelkitId(0x0B2C4397);
inline constexpr com::IID IID__Button = panelkitId(0x0B2C4396);
inline constexpr com::CLSID CLSID_ObButtons = panelkitId(0x0B2C439E);
inline constexpr com::IID IID__ObButtons = panelkitId(0x0B2C439D);
inline constexpr com::CLSID CLSID_ObButton = panelkitId(0x0B2C438C);
inline constexpr com::IID IID__ObButton = panelkitId(0x0B2C438B);
inline constexpr com::CLSID CLSID_IToolbarManager = panelkitId(0x0B2C438E);
inline constexpr com::IID IID__IToolbarManager = panelkitId(0x0B2C438D);
inline constexpr com::CLSID CLSID_ObToolbarManager = panelkitId(0x0B2C43A2);
inline constexpr com::IID IID__ObToolbarManager = panelkitId(0x0B2C43A1);
inline constexpr com::IID DIID___ObToolbarManager = panelkitId(0x0B2C43A3);
inline constexpr com::CLSID CLSID_BitmapWrapper = panelkitId(0x0B2C43A0);
inline constexpr com::IID IID__BitmapWrapper = panelkitId(0x0B2C439F);
inline constexpr com::CLSID CLSID_ObLabel = panelkitId(0x0B2C43A5);
inline constexpr com::IID IID__ObLabel = panelkitId(0x0B2C43A4);
inline constexpr com::IID DIID___ObLabel = panelkitId(0x0B2C43A7);
inline constexpr com::CLSID CLSID_ObProgressBar = panelkitId(0x0B2C43A9);
inline constexpr com::IID IID__ObProgressBar = panelkitId(0x0B2C43A8);
inline constexpr com::IID DIID___ObProgressBar = panelkitId(0x0B2C43AA);

// The interfaces as the type library lists them (their members are the member tables').
extern const com::InterfaceDesc ButtonInterface, ObButtonInterface, ObButtonsInterface, ObToolbarInterface,
    ObLabelInterface, ObProgressBarInterface;
extern const com::InterfaceDesc ObToolbarManagerInterface, IToolbarManagerInterface;
// The event interfaces, each its class's default source.
extern const com::InterfaceDesc ObToolbarEventsInterface, ObLabelEventsInterface, ObProgressBarEventsInterface,
    ObToolbarManagerEventsInterface;
// The library's table: classes, interfaces and enumerations.
const com::TypeLibDesc& panelkitLibrary();

// The loadable module counts every live face as one of its objects, so it is not unloaded
// under a caller's reference; without a module (the units linked into a program) nothing
// is counted.
void setFaceModule(com::ModuleState* module);

// The module's faces counted while a static object of it lives (one in each loadable module).
class FaceModuleScope {
public:
    explicit FaceModuleScope(com::ModuleState* module) { setFaceModule(module); }
    ~FaceModuleScope() { setFaceModule(nullptr); }
    FaceModuleScope(const FaceModuleScope&) = delete;
    FaceModuleScope& operator=(const FaceModuleScope&) = delete;
};

class FaceLock {
public:
    FaceLock();
    ~FaceLock();
    FaceLock(const FaceLock&) = delete;
    FaceLock& operator=(const FaceLock&) = delete;
};

// IDispatch over D's member table, answering Iid; asked for Clsid it gives D's object
// behind it, uncounted (how an argument is known to be one of ours). D gives
// `static void* implementation(D&)` and `static const MemberTable& member_table()`, and
// implements the More faces, which its own map adds after chaining this one.
template <class D, const com::IID& Iid, const com::CLSID& Clsid, class... More>
class Face : public com::ObjectBase<D, com::DispatchImpl<D>, More...> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<D, com::IDispatch>(Iid),
            com::own<D, com::IDispatch>(com::IID_IDispatch),
            com::raw_identity<D, &D::implementation>(Clsid),
        };
        return map;
    }
    com::Ptr<com::IDispatch> ref() { return com::Ptr<com::IDispatch>::retain_raw(this); }

private:
    FaceLock lock_;
};

// The elements as they were when the walk began, so that removals during it are harmless;
// Convert puts one element into an empty VARIANT.
template <class T, void (*Convert)(const T&, VARIANT*)>
class SnapshotCursor final : public com::EnumCursor {
public:
    explicit SnapshotCursor(std::vector<T> elements) : elements_(std::move(elements)) {}
    Step next(VARIANT* out) override {
        if (at_ >= elements_.size()) return Step::End;
        Convert(elements_[at_++], out);
        return Step::Converted;
    }
    bool skip() override { return at_ < elements_.size() && ++at_ > 0; }
    void reset() override { at_ = 0; }
    std::unique_ptr<EnumCursor> clone() const override { return std::make_unique<SnapshotCursor>(*this); }

private:
    std::vector<T> elements_;
    std::size_t at_ = 0;
};

// Our object behind a face (by its class identifier); null for anything else.
template <class T>
T* implementationOf(com::IUnknown* object, const com::CLSID& clsid) {
    void* out = nullptr;
    if (!object || FAILED(object->QueryInterface(clsid, &out))) return nullptr;
    return static_cast<T*>(out);
}

class ObToolbar;
class ObLabel;
class ObProgressBar;
// A control's form that its face let go of while the control was busy: it goes, and the
// module may be unloaded, once the loop turns again.
void releaseLater(std::shared_ptr<void> form);
// Faces that own the form their control was made on (the module's creatable classes).
DispatchPtr ownedToolbarFace(ObToolbar& bar, std::shared_ptr<void> form);
DispatchPtr ownedLabelFace(ObLabel& label, std::shared_ptr<void> form);
DispatchPtr ownedProgressBarFace(ObProgressBar& bar, std::shared_ptr<void> form);
class ObToolbarManager;
DispatchPtr ownedManagerFace(ObToolbarManager& manager, std::shared_ptr<void> form);

// A late-bound face for an object of the forms layer (an embedded control, a container):
// a hosted control's own automation object, or members reached by name.
com::Ptr<com::IDispatch> formsObjectFace(std::shared_ptr<platform::forms::Object> object);
// The forms object behind a face that formsObjectFace made; null for any other object (how
// the toolbar library takes a host form handed to it late-bound).
platform::forms::Object* formsObjectBehind(com::IUnknown* face);

// ---- member table entries ----

template <class T> struct VtOf;
template <> struct VtOf<bool> { static constexpr com::VARTYPE value = com::VT_BOOL; };
template <> struct VtOf<std::int16_t> { static constexpr com::VARTYPE value = com::VT_I2; };
template <> struct VtOf<std::int32_t> { static constexpr com::VARTYPE value = com::VT_I4; };
template <> struct VtOf<float> { static constexpr com::VARTYPE value = com::VT_R4; };
template <> struct VtOf<std::string> { static constexpr com::VARTYPE value = com::VT_BSTR; };
template <> struct VtOf<com::Variant> { static constexpr com::VARTYPE value = com::VT_VARIANT; };
template <> struct VtOf<com::Ptr<com::IDispatch>> { static constexpr com::VARTYPE value = com::VT_DISPATCH; };

template <class T>
inline constexpr com::ParamDesc kRet[] = {{"value", VtOf<T>::value, com::PARAM_RETVAL}};
template <class T>
inline constexpr com::ParamDesc kIn[] = {{"value", VtOf<T>::value}};

// Argument i of a call, already of its parameter's type.
template <class T> T argOf(const com::Call& c, com::UINT i);
template <> inline bool argOf<bool>(const com::Call& c, com::UINT i) { return c.boolean(i); }
template <> inline std::int16_t argOf<std::int16_t>(const com::Call& c, com::UINT i) { return c.i2(i); }
template <> inline std::int32_t argOf<std::int32_t>(const com::Call& c, com::UINT i) { return c.i4(i); }
template <> inline float argOf<float>(const com::Call& c, com::UINT i) { return c.arg(i).fltVal; }
template <> inline std::string argOf<std::string>(const com::Call& c, com::UINT i) {
    return phrasebook::textArg(c.arg(i));
}
template <> inline com::Variant argOf<com::Variant>(const com::Call& c, com::UINT i) {
    return com::Variant(phrasebook::valueOf(c.arg(i)));
}
template <> inline com::Ptr<com::IDispatch> argOf<com::Ptr<com::IDispatch>>(const com::Call& c, com::UINT i) {
    return com::Ptr<com::IDispatch>::retain_raw(c.dispatch(i));
}

// An optional argument, or its default when omitted.
template <class T>
T optionalArg(const com::Call& c, com::UINT i, T fallback) {
    return c.missing(i) ? fallback : argOf<T>(c, i);
}

// A by-reference Integer argument, read and written back.
inline std::int16_t i2Ref(const com::Call& c, com::UINT i) { return phrasebook::i2Arg(c.arg(i)); }
inline void setI2Ref(const com::Call& c, com::UINT i, std::int16_t v) {
    if (c.arg(i).vt == (com::VT_BYREF | com::VT_I2) && c.arg(i).piVal) *c.arg(i).piVal = v;
}

// A Single value (VT_R4), as event arguments and the run time's Single texts take it.
inline com::Variant singleVariant(float v) {
    com::Variant r;
    r.vt = com::VT_R4;
    r.fltVal = v;
    return r;
}

// The events of a control made by its class, as its late-bound clients hear them: each one
// reaches the C++ handler first, then the sinks of the connection point the face hands over,
// with the same arguments (the key code and the character by reference, so that what a
// handler or sink writes there is what the control goes on with).
class EventRaiser {
public:
    // The sinks; none when null.
    void setEventPoint(com::ConnectionPoint* point) { events_ = point; }
    // Whether the sinks are being called (one may let go of the control's last reference).
    bool firing() const { return firing_ > 0; }

protected:
    void raiseClick(const platform::forms::Event<>& e, std::int16_t index, com::DISPID id);
    void raiseKey(const platform::forms::Event<std::int16_t&, std::int16_t>& e, std::int16_t index, com::DISPID id,
                  std::int16_t& code, std::int16_t shift);
    void raiseKeyPress(const platform::forms::Event<std::int16_t&>& e, std::int16_t index, com::DISPID id,
                       std::int16_t& ascii);
    void raiseMouse(const platform::forms::Event<std::int16_t, std::int16_t, float, float>& e, std::int16_t index,
                    com::DISPID id, std::int16_t button, std::int16_t shift, float x, float y);

private:
    void fire(com::DISPID id, com::EventArgs* args);
    com::ConnectionPoint* events_ = nullptr;
    int firing_ = 0;
};

// The parameters of the key and mouse events, as every control's event interface lists them.
inline constexpr com::ParamDesc kKeyEventParams[] = {{"KeyCode", com::VT_I2, com::PARAM_BYREF}, {"Shift", com::VT_I2}};
inline constexpr com::ParamDesc kKeyAsciiEventParams[] = {{"KeyAscii", com::VT_I2, com::PARAM_BYREF}};
inline constexpr com::ParamDesc kMouseEventParams[] = {
    {"Button", com::VT_I2}, {"Shift", com::VT_I2}, {"X", com::VT_R4}, {"Y", com::VT_R4}};

// A font object of a control's font settings (a copy), and the settings taken from a font
// object (none 91, not a font 13).
com::Ptr<com::IDispatch> fontObjectOf(const platform::forms::Control& c);
void takeFont(platform::forms::Control& c, com::IDispatch* font);

// A face of a control made by creating its class: it owns the control's form and is the
// container of the control's one connection point, for its event interface Events. A
// control that raises events is handed the point while the face lives.
template <class C, const com::IID& Iid, const com::CLSID& Clsid, const com::IID& Events>
class ControlFace final
    : public Face<ControlFace<C, Iid, Clsid, Events>, Iid, Clsid, com::IConnectionPointContainer> {
    using Base = Face<ControlFace, Iid, Clsid, com::IConnectionPointContainer>;
    static constexpr bool kFires = requires(C& c) { c.setEventPoint(nullptr); };

public:
    ControlFace(C& c, std::shared_ptr<void> form) : control(c), keep(std::move(form)), points_(*this, {Events}) {
        if constexpr (kFires) control.setEventPoint(&points_[0]);
    }
    ~ControlFace() {
        if constexpr (kFires) {
            control.setEventPoint(nullptr);
            // Let go of from inside an event: the control's widgets are still handling it.
            if (control.firing()) releaseLater(std::move(keep));
        }
    }
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::chain<ControlFace, Base>(),
            com::own<ControlFace, com::IConnectionPointContainer>(com::IID_IConnectionPointContainer),
        };
        return map;
    }
    static void* implementation(ControlFace& f) { return &f.control; }
    static const com::MemberTable& member_table();

    com::HRESULT FindConnectionPoint(com::REFIID iid, com::IConnectionPoint** out) override {
        return points_.find(iid, out);
    }
    com::HRESULT EnumConnectionPoints(com::IEnumConnectionPoints** out) override { return points_.enumerate(out); }

    C& control;
    std::shared_ptr<void> keep;

private:
    com::ConnectionPoints points_;  // gone before the form (and the control) it serves
};

class Button;
// An entry's face; none for none.
com::Ptr<com::IDispatch> faceOf(const std::shared_ptr<Button>& b);
// A Button argument: 91 for none, 13 for an object that is not one of our entries.
Button& buttonArgument(com::IDispatch* object);

inline void give(const com::Call& c, bool v) { c.return_bool(v); }
inline void give(const com::Call& c, std::int16_t v) {
    c.result->vt = com::VT_I2;
    c.result->iVal = v;
}
inline void give(const com::Call& c, std::int32_t v) { c.return_i4(v); }
inline void give(const com::Call& c, float v) {
    c.result->vt = com::VT_R4;
    c.result->fltVal = v;
}
inline void give(const com::Call& c, const std::string& v) { phrasebook::returnText(c, v); }
inline void give(const com::Call& c, const com::Variant& v) { com::VariantCopy(c.result, &v); }
inline void give(const com::Call& c, const com::Ptr<com::IDispatch>& v) { c.return_dispatch(v.get()); }

// The type-library entries of a member table, in the same order.
template <std::size_t N>
constexpr std::array<com::FuncDesc, N> FuncsOf(const com::Member (&members)[N]) {
    return com::describe_members(members);
}

}  // namespace panelkit

// Table entries. SELF(s) names the object an entry works on; a run-time error in a body
// becomes the call's failure with its error record.
#define PK_BODY(...) \
    [](void* s, const ::platform::com::Call& c) { \
        (void)s; \
        (void)c; \
        return ::phrasebook::guarded("panelkit", [&] { __VA_ARGS__; }); \
    }
#define PK_GET(NAME, T, EXPR) \
    {#NAME, ::platform::com::DISPID_AUTO, ::platform::com::INVOKE_PROPERTYGET, ::panelkit::kRet<T>, \
     PK_BODY(::panelkit::give(c, T(EXPR)))}
#define PK_PUT(NAME, T, STMT) \
    {#NAME, ::platform::com::DISPID_AUTO, ::platform::com::INVOKE_PROPERTYPUT, ::panelkit::kIn<T>, \
     PK_BODY(const T v = ::panelkit::argOf<T>(c, 0); STMT)}
// A public field, and a property of two accessors of one name: a get and a put.
#define PK_FIELD(SELF, NAME, T) PK_GET(NAME, T, SELF(s).NAME), PK_PUT(NAME, T, SELF(s).NAME = v)
#define PK_PROP(SELF, NAME, T) PK_GET(NAME, T, SELF(s).NAME()), PK_PUT(NAME, T, SELF(s).NAME(v))
#define PK_METHOD(NAME, PARAMS, ...) \
    {#NAME, ::platform::com::DISPID_AUTO, ::platform::com::INVOKE_FUNC, PARAMS, PK_BODY(__VA_ARGS__)}
