/*
 * Connects the library's objects with late-bound COM callers. A forms object without a face of its
 * own gets one that turns names into shared numbers and calls into the object's member table, and
 * the library description gathers the interfaces, classes and enums. EventRaiser passes an event
 * to native handlers first and to connected sinks second. Forms faces and postponed releases hold
 * a FaceLock, which counts them on the module given to setFaceModule. Fonts are copied between
 * controls and OLE font objects.
 */
#include "panelkit/FACES.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/connpt.h"
#include "platform/forms/control.h"
#include "platform/forms/hosted.h"
#include "platform/forms/object.h"
#include "platform/ole/font.h"
#include "platform/vb/error.h"
#include "platform/win/loop.h"

namespace panelkit {

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;

namespace {

// Set by setFaceModule and not owned. It has to be in place before the first FaceLock: a lock
// taken while it is null adds nothing, yet would remove one if the module were set before it
// ended.
com::ModuleState* faceModule = nullptr;

// Member names of forms objects by number, the same number for a name in any case.
class NameNumbers {
public:
    // Numbers start at 1 and follow the order of first use: if Caption comes first it is 1,
    // caption is 1 as well, and the next new name is 2. Names are never removed, so a number that
    // a caller has cached keeps its meaning.
    com::DISPID number(const std::string& name) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (com::same_name(names_[i], name)) return static_cast<com::DISPID>(i + 1);
        names_.push_back(name);
        return static_cast<com::DISPID>(names_.size());
    }
    // Copies the name under the lock, since a push_back on another thread could move the strings.
    bool name(com::DISPID id, std::string& out) {
        std::lock_guard lock(mutex_);
        if (id < 1 || static_cast<std::size_t>(id) > names_.size()) return false;
        out = names_[static_cast<std::size_t>(id - 1)];
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> names_;
};

// One table for all forms objects, so a number got from one face means the same name on another.
NameNumbers& nameNumbers() {
    static NameNumbers n;
    return n;
}

// Asked for by formsObjectBehind only; never registered.
constexpr com::GUID kFormsObjectIdentity = panelkitId(0x0B2C43AB);

// Names reached through the object's member table: a get that finds only an object-valued
// member answers that object's face.
class FormsObjectFace final : public com::ObjectBase<FormsObjectFace, com::IDispatch> {
public:
    explicit FormsObjectFace(std::shared_ptr<forms::Object> object) : object_(std::move(object)) {}
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<FormsObjectFace, com::IDispatch>(com::IID_IDispatch),
            com::raw_identity<FormsObjectFace, &FormsObjectFace::implementation>(kFormsObjectIdentity),
        };
        return map;
    }
    static void* implementation(FormsObjectFace& f) { return f.object_.get(); }

    com::HRESULT GetTypeInfoCount(com::UINT* count) override {
        if (!count) return com::E_POINTER;
        *count = 0;
        return com::S_OK;
    }
    com::HRESULT GetTypeInfo(com::UINT, com::LCID, com::ITypeInfo** out) override {
        if (out) *out = nullptr;
        return com::DISP_E_BADINDEX;
    }
    com::HRESULT GetIDsOfNames(com::REFIID, com::LPOLESTR* names, com::UINT count, com::LCID,
                               com::DISPID* ids) override {
        if (!names || !ids || count == 0) return com::E_INVALIDARG;
        const std::string name = com::utf8_from_utf16(std::u16string_view(names[0]));
        com::HRESULT hr = com::S_OK;
        ids[0] = com::DISPID_UNKNOWN;
        // Membership is checked first, so that unknown names don't fill the number table.
        if (object_->hasMember(name)) ids[0] = nameNumbers().number(name);
        else hr = com::DISP_E_UNKNOWNNAME;
        // Further names would be named arguments, which aren't supported: one is enough to make
        // the answer DISP_E_UNKNOWNNAME, though ids[0] is still filled in.
        for (com::UINT i = 1; i < count; ++i) {
            ids[i] = com::DISPID_UNKNOWN;
            hr = com::DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    com::HRESULT Invoke(com::DISPID id, com::REFIID, com::LCID, com::WORD flags, com::DISPPARAMS* params,
                        VARIANT* result, com::EXCEPINFO*, com::UINT*) override {
        std::string name;
        // A known number only says that the name was met on some forms object; whether this one
        // has the member shows in the call below.
        if (!nameNumbers().name(id, name)) return com::DISP_E_MEMBERNOTFOUND;
        const com::UINT total = params ? params->cArgs : 0;
        const bool put = (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) != 0;
        // For List(2) = x the array holds x, then 2, with one named argument: the loop below stops
        // after index 1 and gives args {2}, and value takes x from index 0.
        const com::UINT named = put && params && params->cNamedArgs > 0 ? 1 : 0;
        // Arguments come last first; a put's value is the named one, first in the array.
        std::vector<com::Variant> args;
        for (com::UINT i = total; i > named; --i) args.emplace_back(phrasebook::valueOf(params->rgvarg[i - 1]));
        com::Variant value;
        if (put && named) value = com::Variant(phrasebook::valueOf(params->rgvarg[0]));
        return phrasebook::guarded("", [&] {
            if (put) return object_->put(name, value, args);
            com::Variant answer;
            try {
                // A caller that can't tell a method from a property sends both flags, and call is
                // then used.
                answer = (flags & com::DISPATCH_METHOD) ? object_->call(name, args) : object_->get(name, args);
            } catch (const vb::VbError& e) {
                // Only a missing member leads to the object lookup; other errors go on to the
                // caller.
                if (e.number() != vb::err::MemberNotFound) throw;
                // The shared_ptr built below points at the inner object but shares the count of
                // object_, so the inner face keeps the outer object alive.
                forms::Object& o = object_->object(name, args);
                // Held no longer than the object it came from.
                answer = com::Variant::adopt(
                    formsObjectFace(std::shared_ptr<forms::Object>(object_, &o)).detach());
            }
            if (result) com::VariantCopy(result, &answer);
        });
    }

private:
    std::shared_ptr<forms::Object> object_;
    FaceLock lock_;
};

}  // namespace

namespace {

// Marks the default event interface, which a class raises through its sinks and does not implement
// itself.
constexpr unsigned kDefaultSource = com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE;
constexpr com::ImplDesc kToolbarImpls[] = {{&ObToolbarInterface, com::IMPLTYPEFLAG_FDEFAULT},
                                           {&ObToolbarEventsInterface, kDefaultSource}};
constexpr com::ImplDesc kButtonImpls[] = {{&ButtonInterface, com::IMPLTYPEFLAG_FDEFAULT}, {&ObButtonInterface}};
constexpr com::ImplDesc kButtonsImpls[] = {{&ObButtonsInterface, com::IMPLTYPEFLAG_FDEFAULT}};
constexpr com::ImplDesc kObButtonImpls[] = {{&ObButtonInterface, com::IMPLTYPEFLAG_FDEFAULT}};
constexpr com::ImplDesc kLabelImpls[] = {{&ObLabelInterface, com::IMPLTYPEFLAG_FDEFAULT},
                                         {&ObLabelEventsInterface, kDefaultSource}};
constexpr com::ImplDesc kProgressImpls[] = {{&ObProgressBarInterface, com::IMPLTYPEFLAG_FDEFAULT},
                                            {&ObProgressBarEventsInterface, kDefaultSource}};
constexpr com::ImplDesc kManagerImpls[] = {{&ObToolbarManagerInterface, com::IMPLTYPEFLAG_FDEFAULT},
                                           {&IToolbarManagerInterface},
                                           {&ObToolbarManagerEventsInterface, kDefaultSource}};
constexpr com::ImplDesc kIManagerImpls[] = {{&IToolbarManagerInterface, com::IMPLTYPEFLAG_FDEFAULT}};
constexpr com::CoClassDesc kCoClasses[] = {
    {"ObToolbar", CLSID_ObToolbar, true, kToolbarImpls},
    {"Button", CLSID_Button, false, kButtonImpls},
    {"ObButtons", CLSID_ObButtons, false, kButtonsImpls},
    {"ObButton", CLSID_ObButton, false, kObButtonImpls},
    {"ObLabel", CLSID_ObLabel, true, kLabelImpls},
    {"ObProgressBar", CLSID_ObProgressBar, true, kProgressImpls},
    {"IToolbarManager", CLSID_IToolbarManager, false, kIManagerImpls},
    {"ObToolbarManager", CLSID_ObToolbarManager, true, kManagerImpls},
};
constexpr const com::InterfaceDesc* kInterfaces[] = {
    &ObToolbarInterface, &ObToolbarEventsInterface, &ButtonInterface,        &ObButtonsInterface,
    &ObButtonInterface,  &ObLabelInterface,         &ObLabelEventsInterface, &ObProgressBarInterface,
    &ObProgressBarEventsInterface, &IToolbarManagerInterface, &ObToolbarManagerInterface,
    &ObToolbarManagerEventsInterface,
};
// Repeats ControlTypes of BUTTON.h by hand, so a value added or changed there has to be changed
// here too.
constexpr com::EnumValue kControlTypes[] = {
    {"bsGap", 1},      {"bsSeparator", 2},     {"bsBreak", 3}, {"bsPush", 4},  {"bsToggle", 5},
    {"bsPanel", 6},    {"bsMenuItem", 7},      {"bsPlaceholder", 1000},        {"bsCombo", 1001},
    {"bsSpin", 1002},
};
constexpr com::EnumValue kLineWrapStyles[] = {{"lwsWrapAtGapsAndSeparators", 0}, {"lwsNone", 1}};
constexpr com::EnumValue kTextAlignments[] = {
    {"btaDefault", 0}, {"btaLeft", 1}, {"btaTop", 2}, {"btaRight", 3}, {"btaBottom", 4},
};
constexpr com::EnumValue kBorderStyles[] = {{"bstag", 0}, {"bsShadow", 1}, {"bsFlat", 2}, {"bsIndent", 3}};
constexpr com::EnumDesc kEnums[] = {
    {"ControlTypes", kControlTypes},
    {"LineWrapStyleConstants", kLineWrapStyles},
    {"ButtonTextAlginmentConstants", kTextAlignments},
    {"BorderStyles", kBorderStyles},
};

}  // namespace

const com::TypeLibDesc& panelkitLibrary() {
    static const com::TypeLibDesc library{"panelkit", LIBID_panelkit, 1, 0, 0x409, "panelkit",
                                          kCoClasses, kInterfaces, kEnums};
    return library;
}

void setFaceModule(com::ModuleState* module) { faceModule = module; }

FaceLock::FaceLock() {
    if (faceModule) faceModule->add_object();
}

FaceLock::~FaceLock() {
    if (faceModule) faceModule->remove_object();
}

// Ends this hold on the form from the message loop instead of within the call, so code of the form
// that is still running can return first.
void releaseLater(std::shared_ptr<void> form) {
    struct Pending {
        // Declared before form and so destroyed after it, even if the posted task is dropped
        // without running.
        FaceLock lock;  // the module's code ends the form: it stays loaded until then
        std::shared_ptr<void> form;
    };
    auto pending = std::make_shared<Pending>();
    pending->form = std::move(form);
    win::MessageLoop::post([pending] { pending->form.reset(); });
}

void EventRaiser::fire(com::DISPID id, com::EventArgs* args) {
    // A count and not a flag, because a handler can cause another event before this one returns.
    // The raising methods check events_ before they come here.
    ++firing_;
    if (args) events_->fire(id, *args);
    else events_->fire(id);
    --firing_;
}

void EventRaiser::raiseClick(const forms::Event<>& e, std::int16_t index, com::DISPID id) {
    e.raise(index);
    if (events_) fire(id, nullptr);
}

// The code travels by reference all the way: the sinks see what a native handler made of it, and
// the caller gets back what the sinks left.
void EventRaiser::raiseKey(const forms::Event<std::int16_t&, std::int16_t>& e, std::int16_t index, com::DISPID id,
                           std::int16_t& code, std::int16_t shift) {
    e.raise(index, code, shift);
    if (events_) {
        com::EventArgs args;
        args.i2(&code).value(com::Variant(shift));
        fire(id, &args);
    }
}

void EventRaiser::raiseKeyPress(const forms::Event<std::int16_t&>& e, std::int16_t index, com::DISPID id,
                                std::int16_t& ascii) {
    e.raise(index, ascii);
    if (events_) {
        com::EventArgs args;
        args.i2(&ascii);
        fire(id, &args);
    }
}

void EventRaiser::raiseMouse(const forms::Event<std::int16_t, std::int16_t, float, float>& e, std::int16_t index,
                             com::DISPID id, std::int16_t button, std::int16_t shift, float x, float y) {
    e.raise(index, button, shift, x, y);
    if (events_) {
        com::EventArgs args;
        // Passed by value, unlike a key code, so a sink can't change what the caller holds.
        args.value(com::Variant(button)).value(com::Variant(shift)).value(singleVariant(x)).value(singleVariant(y));
        fire(id, &args);
    }
}

com::Ptr<com::IDispatch> fontObjectOf(const forms::Control& c) {
    // Kept in a local because lpstrName only points at the characters, which have to last until
    // the font is created.
    const std::u16string face = com::utf16_from_utf8(c.FontName());
    com::FONTDESC desc;
    desc.lpstrName = face.c_str();
    // CY counts ten-thousandths: a size of 8.25 becomes 82500.
    desc.cySize.int64 = static_cast<std::int64_t>(std::llround(c.FontSize() * 10000));
    desc.sWeight = c.FontBold() ? 700 : 400;
    desc.fItalic = c.FontItalic();
    desc.fUnderline = c.FontUnderline();
    desc.fStrikethrough = c.FontStrikethru();
    com::Ptr<com::IDispatch> font;
    if (FAILED(com::OleCreateFontIndirect(&desc, com::IID_IFontDisp, font.put_void()))) vb::raise(vb::err::OutOfMemory);
    return font;
}

// Copies the font's attributes into the control and keeps no reference, so later changes to the
// font object don't reach the control.
void takeFont(forms::Control& c, com::IDispatch* font) {
    if (!font) vb::raise(vb::err::ObjectNotSet);
    const auto f = com::Ptr<com::IFont>::query(font, com::IID_IFont);
    if (!f) vb::raise(vb::err::TypeMismatch);
    com::BSTR name = nullptr;
    com::CY size{};
    std::int32_t bold = 0, italic = 0, underline = 0, strike = 0;
    f->get_Name(&name);
    f->get_Size(&size);
    f->get_Bold(&bold);
    f->get_Italic(&italic);
    f->get_Underline(&underline);
    f->get_Strikethrough(&strike);
    c.setFontName(com::bstr_to_utf8(name));
    // The string from get_Name belongs to the caller, who frees it once it is converted.
    com::SysFreeString(name);
    // A size of 0 keeps the control's present size.
    if (size.int64 > 0) c.setFontSize(static_cast<double>(size.int64) / 10000);
    c.setFontBold(bold != 0);
    c.setFontItalic(italic != 0);
    c.setFontUnderline(underline != 0);
    c.setFontStrikethru(strike != 0);
}

forms::Object* formsObjectBehind(com::IUnknown* face) {
    return implementationOf<forms::Object>(face, kFormsObjectIdentity);
}

// A hosted control answers with its own IDispatch when it has one. Otherwise each call makes a new
// face, so two faces of one object are different COM objects, unlike those from Button::dispatch.
com::Ptr<com::IDispatch> formsObjectFace(std::shared_ptr<forms::Object> object) {
    if (!object) return {};
    if (auto* hosted = dynamic_cast<forms::HostedControl*>(object.get()))
        if (auto own = com::Ptr<com::IDispatch>::query(hosted->object(), com::IID_IDispatch)) return own;
    return com::Ptr<com::IDispatch>::retain_raw(new FormsObjectFace(std::move(object)));
}

}  // namespace panelkit
