// A component module for the OLE container's tests: a windowless note and a panel, a control
// of the hosting layer with a window; both have a Text member reached by name.
#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/window/control.h"

namespace {

namespace com = platform::com;
namespace win = platform::win;

// The two ids differ only in the last digit of their first field, and classes[] pairs each with
// its maker, so a further class needs an id of its own and an entry there.
constexpr com::CLSID CLSID_FormNote{0x7A3C5E01, 0x2B61, 0x4F0D, {0x9A, 0x11, 0x6C, 0x2E, 0x80, 0x4B, 0x35, 0xD7}};
constexpr com::CLSID CLSID_FormPanel{0x7A3C5E02, 0x2B61, 0x4F0D, {0x9A, 0x11, 0x6C, 0x2E, 0x80, 0x4B, 0x35, 0xD7}};

// The getter hands its value back, so its parameter is marked as the return value; the put takes
// the same value as plain argument 0.
constexpr com::ParamDesc kRetText[] = {{"value", com::VT_BSTR, com::PARAM_RETVAL}};
constexpr com::ParamDesc kText[] = {{"value", com::VT_BSTR}};

// Each D gets a table of its own, because the handlers receive a bare void* and cast it to D. D
// must therefore be the class whose member_table returns this table, and must have a public text
// member.
template <class D>
const com::MemberTable& textMembers() {
    // Both entries share the name and the id 1; only the invoke kind tells a read from a write.
    // The array is static, as is the table built from it, so the entries last as long as the table
    // does.
    static const com::Member members[] = {
        {"Text", 1, com::INVOKE_PROPERTYGET, kRetText,
         [](void* self, const com::Call& c) {
             c.return_text(static_cast<D*>(self)->text);
             return com::S_OK;
         }},
        {"Text", 1, com::INVOKE_PROPERTYPUT, kText,
         [](void* self, const com::Call& c) {
             // The argument is copied into the object's own string, so the text stays valid once
             // the call and its arguments are gone.
             static_cast<D*>(self)->text = std::u16string(c.text(0));
             return com::S_OK;
         }},
    };
    static const com::MemberTable table(members);
    return table;
}

class FormNote final : public com::ObjectBase<FormNote, com::DispatchImpl<FormNote>> {
public:
    explicit FormNote(com::ModuleState& module) : lock_(module) {}
    static com::InterfaceMap interface_map() {
        // Static, so the entries still exist after the function has returned its map.
        static constexpr com::InterfaceEntry map[] = {com::own<FormNote, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() { return textMembers<FormNote>(); }
    std::u16string text = u"note";

private:
    com::ModuleLock lock_;
};

class FormPanel final : public win::ControlObject<FormPanel, com::DispatchImpl<FormPanel>> {
public:
    explicit FormPanel(com::ModuleState& module) : lock_(module) {}
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {
            win::control_face<FormPanel, com::IID_IOleInPlaceObject>(),
            win::control_face<FormPanel, com::IID_IOleWindow>(),
            win::control_face<FormPanel, com::IID_IOleControl>(),
            win::control_face<FormPanel, IID_IOleObject>(),
            com::own<FormPanel, com::IDispatch>(com::IID_IDispatch),
        };
        return map;
    }
    static const com::MemberTable& member_table() { return textMembers<FormPanel>(); }
    // The panel paints nothing; its text is state reached through the Text member, not something
    // shown in the window.
    void onDraw(win::HDC, const win::RECT&) override {}
    std::u16string text = u"panel";

private:
    com::ModuleLock lock_;
};

// The AddRef gives the caller a reference of its own, which does not hang on the local made.
com::HRESULT makeNote(com::ModuleState& module, IUnknown*, IUnknown** object) {
    auto made = com::make_object<FormNote>(module);
    *object = made->identity();
    (*object)->AddRef();
    return com::S_OK;
}

com::HRESULT makePanel(com::ModuleState& module, IUnknown*, IUnknown** object) {
    auto made = com::make_object<FormPanel>(module);
    *object = made->identity();
    (*object)->AddRef();
    return com::S_OK;
}

const com::ModuleClass classes[] = {
    {CLSID_FormNote, &makeNote},
    {CLSID_FormPanel, &makePanel},
};

}  // namespace

ORB_COM_MODULE(classes)
