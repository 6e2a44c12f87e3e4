// The "Tablebrowse" shell extension: an in-process server of its own (program name
// "Orbel.Tablebrowse") whose activation opens the database viewer. So far it counts the
// times it was opened; the viewer and its query editor come with the extension itself.
#include <cstdint>

#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace {

using namespace platform::com;

// The same class ID stands as text twice in kTablebrowseScript; all three have to agree, or the
// registered class is not the one the module makes.
constexpr CLSID kTablebrowseClass{0x2C2E3617, 0xAAE7, 0x47F6, {0x92, 0x85, 0xDF, 0x44, 0x59, 0xFC, 0x65, 0x2C}};

// Automation object driven by name through member_table. Its state is plain fields without
// locking, which fits the Apartment threading model in the registration script: calls reach an
// object on the thread of its own apartment.
class TablebrowseExtension final
    : public ObjectBase<TablebrowseExtension, DispatchImpl<TablebrowseExtension, IDispatch>> {
public:
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<TablebrowseExtension, IDispatch>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table();

    bool active = false;
    // The activations taken, the host's own at its load among them.
    std::int32_t opened = 0;
    // A counted reference to the host's application object, held until Terminate or until the
    // property is put again.
    Ptr<IDispatch> application;
};

// The table is built at the first call and shared by all instances, so the handlers capture
// nothing and get their object through the void pointer.
const MemberTable& TablebrowseExtension::member_table() {
    static constexpr ParamDesc boolResult[] = {{"result", VT_BOOL, PARAM_RETVAL}};
    static constexpr ParamDesc longResult[] = {{"result", VT_I4, PARAM_RETVAL}};
    static constexpr ParamDesc objectValue[] = {{"value", VT_DISPATCH}};
    static constexpr ParamDesc signal[] = {{"msg", VT_VARIANT}, {"Params", VT_VARIANT, PARAM_OPTIONAL}};
    static const Member members[] = {
        {"ShellApplicationObject", DISPID_AUTO, INVOKE_PROPERTYPUT, objectValue,
         [](void* s, const Call& c) {
             // The argument stays the caller's, so a reference of its own is taken. A value of any
             // type but VT_DISPATCH empties the field.
             const VARIANT& v = c.arg(0);
             static_cast<TablebrowseExtension*>(s)->application =
                 v.vt == VT_DISPATCH ? Ptr<IDispatch>::retain_raw(v.pdispVal) : Ptr<IDispatch>();
             return S_OK;
         }},
        {"Activate", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             auto& e = *static_cast<TablebrowseExtension*>(s);
             e.active = true;
             // Counts every call, also one made while already active; neither Deactivate nor
             // Terminate sets the count back.
             ++e.opened;
             return S_OK;
         }},
        // The host's words: none is the viewer's yet.
        {"Signal", DISPID_AUTO, INVOKE_FUNC, signal, [](void*, const Call&) { return S_OK; }},
        {"Deactivate", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             static_cast<TablebrowseExtension*>(s)->active = false;
             return S_OK;
         }},
        {"Terminate", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             auto& e = *static_cast<TablebrowseExtension*>(s);
             e.active = false;
             // Lets go of the host here and not first at destruction, so that two objects holding
             // each other do not keep both alive.
             e.application = {};
             return S_OK;
         }},
        {"IsActive", DISPID_AUTO, INVOKE_PROPERTYGET, boolResult,
         [](void* s, const Call& c) {
             c.return_bool(static_cast<TablebrowseExtension*>(s)->active);
             return S_OK;
         }},
        {"Opened", DISPID_AUTO, INVOKE_PROPERTYGET, longResult,
         [](void* s, const Call& c) {
             c.return_i4(static_cast<TablebrowseExtension*>(s)->opened);
             return S_OK;
         }},
    };
    static const MemberTable table(members);
    return table;
}

// Class factory entry: refuses aggregation and otherwise hands the new object's one reference to
// the caller, detach() giving it up without a release.
HRESULT MakeTablebrowseExtension(ModuleState&, IUnknown* outer, IUnknown** object) {
    if (outer) return CLASS_E_NOAGGREGATION;
    *object = static_cast<IDispatch*>(make_object<TablebrowseExtension>().detach());
    return S_OK;
}

// Registrar script linking the program name to the class ID and the class ID to this module's
// file, put in for %MODULE%. NoRemove keeps the CLSID key, shared with every other class, when the
// module is unregistered; ForceRemove clears this class's own key before writing it anew.
constexpr const char* kTablebrowseScript = R"(
HKCR
{
    Orbel.Tablebrowse = s 'Tablebrowse'
    {
        CLSID = s '{2C2E3617-AAE7-47F6-9285-DF4459FC652C}'
    }
    NoRemove CLSID
    {
        ForceRemove {2C2E3617-AAE7-47F6-9285-DF4459FC652C} = s 'Tablebrowse'
        {
            ProgID = s 'Orbel.Tablebrowse'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

// Ties the class ID, its factory function and its registration script together for the module's
// entry points.
const ModuleClass kClassTable[] = {{kTablebrowseClass, &MakeTablebrowseExtension, false, kTablebrowseScript}};

}  // namespace

ORB_COM_MODULE(kClassTable)
