/*
 * Manages the life of one extension object named by a ProgID: creates it on demand, starts it,
 * asks whether it is active, and shuts it down. Load creates the object only when Instance is
 * empty, gives it the application object, then calls Initialize and Activate; Unload calls
 * Deactivate and Terminate, then lets go. Errors of the COM and VB kinds raised by the extension
 * in these calls are dropped, so they do not stop the sequence. The member table at the end offers
 * the same fields and methods to late-bound callers.
 */
#include "vanilla/host/ShellExtensionInfo.h"

#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

namespace {

// A new object of the class, or none when the registry store does not name it or its module
// does not make it.
com::Ptr<com::IDispatch> Create(const std::string& progID) {
    com::CLSID clsid{};
    const std::u16string name = com::utf16_from_utf8(progID);
    // An empty ProgID is turned away before the registry lookup. Only S_OK counts as found.
    if (progID.empty() || com::CLSIDFromProgID(name.c_str(), &clsid) != com::S_OK) return {};
    com::Ptr<com::IDispatch> object;
    // Asks for an in-process server and for IDispatch directly, since the extension is driven by
    // member name alone.
    if (FAILED(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IDispatch,
                                     reinterpret_cast<void**>(object.put()))))
        return {};
    return object;
}

// A call on the extension whose failure is nobody's concern.
template <class F>
void Quietly(F&& call) {
    // Only these two error types are absorbed; any other exception still passes through to the
    // caller.
    try {
        call();
    } catch (const com::ComError&) {
    } catch (const vb::VbError&) {
    }
}

// The table's handlers receive the object as an untyped pointer; the cast holds only for a
// ShellExtensionInfo, so the table must not serve another class.
ShellExtensionInfo& Self(void* s) { return *static_cast<ShellExtensionInfo*>(s); }

}  // namespace

void ShellExtensionInfo::Unload() {
    if (Instance) {
        // Held: a Terminate may reach this entry again.
        const com::Late object(Instance);
        // Each call has its own guard, so a failing Deactivate does not keep Terminate from
        // running.
        Quietly([&] { object.call("Deactivate"); });
        Quietly([&] { object.call("Terminate"); });
    }
    // Cleared even when both calls failed. ReloadOnResume is reset as well, loaded or not, so a
    // caller that wants it set must do so after Unload.
    Instance = {};
    ReloadOnResume = false;
}

// Asks the extension itself: no instance, a failed call or an answer that cannot be converted all
// give false.
bool ShellExtensionInfo::IsActive() const {
    if (!Instance) return false;
    bool active = false;
    Quietly([&] { active = vb::CBool(com::Late(Instance).get("IsActive")); });
    return active;
}

// The first call creates and initialises; later calls find Instance set and only activate again.
// An empty result means creation failed or the extension was unloaded during Activate.
com::Ptr<com::IDispatch> ShellExtensionInfo::Load(bool quiet) {
    if (!Instance) {
        com::Ptr<com::IDispatch> made = Create(ProgID);
        if (!made) {
            // The flag silences only the message; the empty result is the same either way.
            if (!quiet)
                TREVAST_MODULE::MsgBoxSub(
                    STDFMT_MODULE::StdFmtMsg(
                        "Failed to get instance of module: '^1'. Orbel GIS has not been installed properly.",
                        {Variant::from_utf8(ProgID)}),
                    64);
            return {};
        }
        // Stored before the extension is called, so a Load made from within Initialize finds this
        // object instead of creating a second one.
        Instance = made;
        const com::Late object(made);
        // The application object, or Nothing while there is none; by reference where the
        // extension takes it so, else by value.
        const Variant application = Variant::adopt(com::Ptr<com::IDispatch>(TREVAST_MODULE::TrevastApp).detach());
        // A refusal here is dropped, and Initialize and Activate still follow.
        Quietly([&] {
            object.invoke(object.id_of("ShellApplicationObject"),
                          com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF, {}, &application);
        });
        // Runs once per created object, and after the application object was offered, so the
        // extension can already use it here.
        Quietly([&] { object.call("Initialize"); });
    }
    // Held: the extension's Activate may unload it meanwhile.
    const com::Ptr<com::IDispatch> instance = Instance;
    Quietly([&] { com::Late(instance).call("Activate"); });
    // Returns the field and not the held copy: if Activate led to Unload, the caller gets an empty
    // pointer, not a terminated object.
    return Instance;
}

// IDispatch is the one interface listed. The array is static because the returned map refers to it
// after the call.
com::InterfaceMap ShellExtensionInfo::interface_map() {
    static const com::InterfaceEntry map[] = {com::own<ShellExtensionInfo, com::IDispatch>(com::IID_IDispatch)};
    return map;
}

// Binds each member name to a handler that unpacks the arguments and works on the object through
// Self. A property has separate entries for reading and writing under the same name.
const com::MemberTable& ShellExtensionInfo::member_table() {
    using namespace platform::com;
    static constexpr ParamDesc textResult[] = {{"result", VT_BSTR, PARAM_RETVAL}};
    static constexpr ParamDesc textValue[] = {{"value", VT_BSTR}};
    static constexpr ParamDesc boolResult[] = {{"result", VT_BOOL, PARAM_RETVAL}};
    static constexpr ParamDesc boolValue[] = {{"value", VT_BOOL}};
    static constexpr ParamDesc objectResult[] = {{"result", VT_DISPATCH, PARAM_RETVAL}};
    static constexpr ParamDesc objectValue[] = {{"value", VT_DISPATCH}};
    // The return value is described last; the handler reads quiet as argument 0.
    static constexpr ParamDesc load[] = {{"quiet", VT_BOOL}, {"result", VT_DISPATCH, PARAM_RETVAL}};
    static const Member members[] = {
        {"Name", DISPID_AUTO, INVOKE_PROPERTYGET, textResult,
         [](void* s, const Call& c) {
             c.return_text(utf16_from_utf8(Self(s).Name));
             return S_OK;
         }},
        {"Name", DISPID_AUTO, INVOKE_PROPERTYPUT, textValue,
         [](void* s, const Call& c) {
             Self(s).Name = bstr_to_utf8(c.arg(0).bstrVal);
             return S_OK;
         }},
        {"ProgID", DISPID_AUTO, INVOKE_PROPERTYGET, textResult,
         [](void* s, const Call& c) {
             c.return_text(utf16_from_utf8(Self(s).ProgID));
             return S_OK;
         }},
        {"ProgID", DISPID_AUTO, INVOKE_PROPERTYPUT, textValue,
         [](void* s, const Call& c) {
             // A new ProgID matters only when Load next has to create an object; a loaded Instance
             // stays as it is.
             Self(s).ProgID = bstr_to_utf8(c.arg(0).bstrVal);
             return S_OK;
         }},
        {"Instance", DISPID_AUTO, INVOKE_PROPERTYGET, objectResult,
         [](void* s, const Call& c) {
             c.return_dispatch(Self(s).Instance.get());
             return S_OK;
         }},
        {"Instance", DISPID_AUTO, INVOKE_PROPERTYPUTREF, objectValue,
         [](void* s, const Call& c) {
             IDispatch* object = c.dispatch(0);
             // Takes a reference of its own, as the caller keeps its one. Nothing empties the
             // field. Either way the former object is just released, without the Deactivate and
             // Terminate that Unload sends.
             Self(s).Instance = object ? Ptr<IDispatch>::retain_raw(object) : Ptr<IDispatch>();
             return S_OK;
         }},
        {"ReloadOnResume", DISPID_AUTO, INVOKE_PROPERTYGET, boolResult,
         [](void* s, const Call& c) {
             c.return_bool(Self(s).ReloadOnResume);
             return S_OK;
         }},
        {"ReloadOnResume", DISPID_AUTO, INVOKE_PROPERTYPUT, boolValue,
         [](void* s, const Call& c) {
             Self(s).ReloadOnResume = c.boolean(0);
             return S_OK;
         }},
        {"Unload", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             Self(s).Unload();
             return S_OK;
         }},
        {"isLoaded", DISPID_AUTO, INVOKE_FUNC, boolResult,
         [](void* s, const Call& c) {
             c.return_bool(Self(s).isLoaded());
             return S_OK;
         }},
        {"IsActive", DISPID_AUTO, INVOKE_FUNC, boolResult,
         [](void* s, const Call& c) {
             c.return_bool(Self(s).IsActive());
             return S_OK;
         }},
        {"Load", DISPID_AUTO, INVOKE_FUNC, load,
         [](void* s, const Call& c) {
             // The local keeps a reference until the result has been handed over.
             const Ptr<IDispatch> object = Self(s).Load(c.boolean(0));
             c.return_dispatch(object.get());
             return S_OK;
         }},
    };
    // Built on first use and shared by all objects of the class; it holds no per-object state.
    static const MemberTable table(members);
    return table;
}
