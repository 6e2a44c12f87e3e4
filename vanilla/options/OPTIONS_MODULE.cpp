// The "Options" shell extension: an in-process server of its own (program name
// "Orbel.Options") that the main window activates on a page of the options dialog. So far it
// keeps the page word it was last activated on; the dialog's pages come with the options.
#include <string>

#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace {

using namespace platform::com;

// The registry script below spells this class identifier out again as text, and the two must stay
// equal. The first two bytes of the array form the fourth group: 0xB6, 0x07 reads as B607, and the
// other six bytes form the last group.
constexpr CLSID kOptionsClass{0x3D5B2A71, 0x9C4E, 0x4A18, {0xB6, 0x07, 0x2E, 0x91, 0x5F, 0x44, 0xC3, 0x8A}};

// Holds plain fields without locks: the class registers with the Apartment threading model, so
// calls on one object arrive on one thread.
class OptionsExtension final : public ObjectBase<OptionsExtension, DispatchImpl<OptionsExtension, IDispatch>> {
public:
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<OptionsExtension, IDispatch>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table();

    // The page word of the last activation on a page; "" before one.
    std::string page;
    // Independent of the page word: Deactivate and Terminate clear the flag but leave the word of
    // the last activation readable.
    bool active = false;
    // The host's object, held from the property put until another put or Terminate replaces it.
    Ptr<IDispatch> application;
};

const MemberTable& OptionsExtension::member_table() {
    static constexpr ParamDesc textResult[] = {{"result", VT_BSTR, PARAM_RETVAL}};
    static constexpr ParamDesc boolResult[] = {{"result", VT_BOOL, PARAM_RETVAL}};
    static constexpr ParamDesc objectValue[] = {{"value", VT_DISPATCH}};
    static constexpr ParamDesc optionalWord[] = {{"page", VT_VARIANT, PARAM_OPTIONAL}};
    static const Member members[] = {
        {"ShellApplicationObject", DISPID_AUTO, INVOKE_PROPERTYPUT, objectValue,
         [](void* s, const Call& c) {
             const VARIANT& v = c.arg(0);
             // A value that is not an object, such as Empty, clears the held reference instead of
             // failing.
             static_cast<OptionsExtension*>(s)->application =
                 v.vt == VT_DISPATCH ? Ptr<IDispatch>::retain_raw(v.pdispVal) : Ptr<IDispatch>();
             return S_OK;
         }},
        // Without a word (the host's own activation) the extension is active on no page yet.
        {"Activate", DISPID_AUTO, INVOKE_FUNC, optionalWord,
         [](void* s, const Call& c) {
             auto& e = *static_cast<OptionsExtension*>(s);
             e.active = true;
             if (c.missing(0)) return S_OK;
             const VARIANT& v = c.arg(0);
             // Script callers can pass a variable as a reference to a VARIANT; one level is
             // unwrapped here, so that "Units" given directly or through a variable reads the
             // same.
             const VARIANT& given = v.vt == (VT_BYREF | VT_VARIANT) ? *v.pvarVal : v;
             if (given.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
             e.page = bstr_to_utf8(given.bstrVal);
             return S_OK;
         }},
        {"Deactivate", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             static_cast<OptionsExtension*>(s)->active = false;
             return S_OK;
         }},
        {"Terminate", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             auto& e = *static_cast<OptionsExtension*>(s);
             e.active = false;
             // Drops the reference to the host, so that host and extension do not keep each other
             // alive after shutdown.
             e.application = {};
             return S_OK;
         }},
        {"IsActive", DISPID_AUTO, INVOKE_PROPERTYGET, boolResult,
         [](void* s, const Call& c) {
             c.return_bool(static_cast<OptionsExtension*>(s)->active);
             return S_OK;
         }},
        {"Page", DISPID_AUTO, INVOKE_PROPERTYGET, textResult,
         [](void* s, const Call& c) {
             c.return_text(utf16_from_utf8(static_cast<OptionsExtension*>(s)->page));
             return S_OK;
         }},
    };
    static const MemberTable table(members);
    return table;
}

// Refuses aggregation; otherwise detach gives up the new object's reference without releasing it,
// and the caller owns it.
HRESULT MakeOptionsExtension(ModuleState&, IUnknown* outer, IUnknown** object) {
    if (outer) return CLASS_E_NOAGGREGATION;
    *object = static_cast<IDispatch*>(make_object<OptionsExtension>().detach());
    return S_OK;
}

// NoRemove keeps the shared CLSID key when the class is unregistered, while ForceRemove clears
// this class's own key before writing it anew.
constexpr const char* kOptionsScript = R"(
HKCR
{
    Orbel.Options = s 'Options'
    {
        CLSID = s '{3D5B2A71-9C4E-4A18-B607-2E915F44C38A}'
    }
    NoRemove CLSID
    {
        ForceRemove {3D5B2A71-9C4E-4A18-B607-2E915F44C38A} = s 'Options'
        {
            ProgID = s 'Orbel.Options'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

const ModuleClass kClassTable[] = {{kOptionsClass, &MakeOptionsExtension, false, kOptionsScript}};

}  // namespace

ORB_COM_MODULE(kClassTable)
