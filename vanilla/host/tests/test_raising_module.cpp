// A shell extension built as an in-process server of its own ("HostTest.Raising") that raises
// on every member of the extension contract: error 5 with the text "<member> raised", through
// error information. The module's log keeps the members it was called on, one line each.
#include <string>
#include <utility>

#include "platform/com/automation.h"
#include "platform/com/errorinfo.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/sys/library.h"

namespace {

using namespace platform::com;

// One log serves the whole module, not one per object, so calls on several instances land here in
// call order and a line does not tell which instance took it.
std::string g_log;

// Error 5, "Invalid procedure call or argument", as a script's Err.Raise gives it.
constexpr HRESULT kRaised = make_hresult(0x800A0005u);

// The member's name is a template argument, so each instantiation is a plain function whose
// address fits a row of the member table. Neither the object nor the arguments are looked at:
// RaiseIn<kFire> adds "Fire" to the log and raises "Fire raised", whatever it was passed.
template <const char* Name>
HRESULT RaiseIn(void*, const Call&) {
    g_log += std::string(Name) + "\n";
    // The error text has to be in place before the failing code is returned, because the HRESULT
    // carries the number alone.
    set_error_info(make_error_info({GUID{}, "HostTest.Raising", std::string(Name) + " raised", "", 0}));
    return kRaised;
}

// Holds no state: what an instance does is decided by its member table, whose handlers ignore the
// object.
class RaisingExtension final : public ObjectBase<RaisingExtension, DispatchImpl<RaisingExtension, IDispatch>> {
public:
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<RaisingExtension, IDispatch>(IID_IDispatch)};
        return map;
    }
    // Defined further down, after the name arrays, because its rows use those arrays as template
    // arguments.
    static const MemberTable& member_table();
};

// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can. Each one gives both the name in the table and the text in the log and
// error, so the two cannot drift apart.
constexpr char kShellApplicationObject[] = "ShellApplicationObject";
constexpr char kInitialize[] = "Initialize";
constexpr char kActivate[] = "Activate";
constexpr char kDeactivate[] = "Deactivate";
constexpr char kTerminate[] = "Terminate";
constexpr char kIsActive[] = "IsActive";
constexpr char kSignal[] = "Signal";
constexpr char kMainForm[] = "MainForm";
constexpr char kFire[] = "Fire";
constexpr char kGetResult[] = "GetResult";
constexpr char kSetTargetFeature[] = "SetTargetFeature";
constexpr char kLaserType[] = "LaserType";
constexpr char kConnectToDB[] = "ConnectToDB";
constexpr char kRefresh[] = "Refresh";

const MemberTable& RaisingExtension::member_table() {
    // Describes Fire's arguments to callers: an event name and up to five optional values by
    // reference, with a Long result. RaiseIn fails first, so neither the values nor the result are
    // written.
    static constexpr ParamDesc fire[] = {{"event", VT_BSTR, PARAM_BYREF},
                                         {"a1", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"a2", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"a3", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"a4", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"a5", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"result", VT_I4, PARAM_RETVAL}};
    static constexpr ParamDesc variantResult[] = {{"result", VT_VARIANT, PARAM_RETVAL}};
    static constexpr ParamDesc boolResult[] = {{"result", VT_BOOL, PARAM_RETVAL}};
    static constexpr ParamDesc objectResult[] = {{"result", VT_DISPATCH, PARAM_RETVAL}};
    static constexpr ParamDesc objectValue[] = {{"value", VT_DISPATCH}};
    static constexpr ParamDesc textValue[] = {{"value", VT_BSTR}};
    static constexpr ParamDesc optional[] = {{"message", VT_VARIANT, PARAM_OPTIONAL}};
    static constexpr ParamDesc signal[] = {{"msg", VT_BSTR, PARAM_BYREF}, {"Params", VT_BSTR, PARAM_BYREF}};
    static constexpr ParamDesc target[] = {{"AreaID", VT_I4, PARAM_BYREF}, {"FeatureID", VT_I4, PARAM_BYREF}};
    // ShellApplicationObject has two rows so that assigning by reference (Set in a script) and
    // plain assignment both reach the handler, and both log the same line. LaserType has a row for
    // assignment only, IsActive and MainForm for reading only.
    static const Member members[] = {
        {kShellApplicationObject, DISPID_AUTO, INVOKE_PROPERTYPUTREF, objectValue, &RaiseIn<kShellApplicationObject>},
        {kShellApplicationObject, DISPID_AUTO, INVOKE_PROPERTYPUT, objectValue, &RaiseIn<kShellApplicationObject>},
        {kInitialize, DISPID_AUTO, INVOKE_FUNC, {}, &RaiseIn<kInitialize>},
        {kActivate, DISPID_AUTO, INVOKE_FUNC, optional, &RaiseIn<kActivate>},
        {kDeactivate, DISPID_AUTO, INVOKE_FUNC, {}, &RaiseIn<kDeactivate>},
        {kTerminate, DISPID_AUTO, INVOKE_FUNC, {}, &RaiseIn<kTerminate>},
        {kIsActive, DISPID_AUTO, INVOKE_PROPERTYGET, boolResult, &RaiseIn<kIsActive>},
        {kSignal, DISPID_AUTO, INVOKE_FUNC, signal, &RaiseIn<kSignal>},
        {kMainForm, DISPID_AUTO, INVOKE_PROPERTYGET, objectResult, &RaiseIn<kMainForm>},
        {kFire, DISPID_AUTO, INVOKE_FUNC, fire, &RaiseIn<kFire>},
        {kGetResult, DISPID_AUTO, INVOKE_FUNC, variantResult, &RaiseIn<kGetResult>},
        {kSetTargetFeature, DISPID_AUTO, INVOKE_FUNC, target, &RaiseIn<kSetTargetFeature>},
        {kLaserType, DISPID_AUTO, INVOKE_PROPERTYPUT, textValue, &RaiseIn<kLaserType>},
        {kConnectToDB, DISPID_AUTO, INVOKE_FUNC, {}, &RaiseIn<kConnectToDB>},
        {kRefresh, DISPID_AUTO, INVOKE_FUNC, {}, &RaiseIn<kRefresh>},
    };
    static const MemberTable table(members);
    return table;
}

// The same id is spelled out twice more as text in kScript; change all three together, or the
// registered class will not be the one this module makes.
constexpr CLSID kRaisingClass{0x7A3C1E70, 0x4B8D, 0x4F60, {0x9E, 0x21, 0x5C, 0x0D, 0x8A, 0x7B, 0x3F, 0x14}};

// detach gives up the new object's reference without releasing it, so the caller owns it through
// *object.
HRESULT makeRaising(ModuleState&, IUnknown*, IUnknown** object) {
    *object = static_cast<IDispatch*>(make_object<RaisingExtension>().detach());
    return S_OK;
}

// NoRemove keeps the shared CLSID key when the module is unregistered, as other classes live under
// it; ForceRemove clears this class's own key before writing it anew.
constexpr const char* kScript = R"(
HKCR
{
    HostTest.Raising = s 'Host Test Raising Extension'
    {
        CLSID = s '{7A3C1E70-4B8D-4F60-9E21-5C0D8A7B3F14}'
    }
    NoRemove CLSID
    {
        ForceRemove {7A3C1E70-4B8D-4F60-9E21-5C0D8A7B3F14} = s 'Host Test Raising Extension'
        {
            ProgID = s 'HostTest.Raising'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

const ModuleClass classes[] = {{kRaisingClass, &makeRaising, false, kScript}};

}  // namespace

ORB_COM_MODULE(classes)

// The members called since the last look, one line each; the log starts again.
PLATFORM_MODULE_ENTRY const char* HostTestRaisingLog() {
    // Static so that the returned pointer outlives the call. The next call overwrites the text, so
    // a caller that needs it longer must copy it. After Initialize and Fire the first look gives
    // "Initialize" and "Fire" on two lines, and a second look straight after gives "".
    static std::string taken;
    taken = std::exchange(g_log, std::string());
    return taken.c_str();
}
