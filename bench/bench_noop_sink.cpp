// A sink extension that does nothing ("BenchHooks.NoOpSink"), built as an in-process server
// of its own for the hooks' bench: its Fire answers 0 and only counts the call, so what the
// bench times is the host's side of every event.
#include <cstdint>

#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/sys/library.h"

namespace {

using namespace platform::com;

// One counter for the whole module, shared by every sink object and never reset. A caller that
// wants the calls of one stretch subtracts two readings of BenchNoOpSinkFires: 500 before and 1500
// after means 1000 calls.
std::int64_t g_fires = 0;

// Shared handler for the members that need no work. It reads no argument and writes no result, so
// GetResult succeeds without setting its variant.
HRESULT Accept(void*, const Call&) { return S_OK; }

class NoOpSink final : public ObjectBase<NoOpSink, DispatchImpl<NoOpSink, IDispatch>> {
public:
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<NoOpSink, IDispatch>(IID_IDispatch)};
        return map;
    }
    // Both tables are built on the first call and then reused. They are static, as are the
    // parameter arrays they are made from, so the returned reference stays good after the call.
    static const MemberTable& member_table() {
        // An event name, up to five optional arguments, and a long as result. An event with two
        // arguments fills a1 and a2 and may leave out a3 to a5.
        static constexpr ParamDesc fire[] = {{"event", VT_BSTR, PARAM_BYREF},
                                             {"a1", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                             {"a2", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                             {"a3", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                             {"a4", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                             {"a5", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                             {"result", VT_I4, PARAM_RETVAL}};
        static constexpr ParamDesc variantResult[] = {{"result", VT_VARIANT, PARAM_RETVAL}};
        static constexpr ParamDesc boolResult[] = {{"result", VT_BOOL, PARAM_RETVAL}};
        static constexpr ParamDesc objectValue[] = {{"value", VT_DISPATCH}};
        static constexpr ParamDesc optional[] = {{"message", VT_VARIANT, PARAM_OPTIONAL}};
        static constexpr ParamDesc signal[] = {{"msg", VT_BSTR, PARAM_BYREF}, {"Params", VT_BSTR, PARAM_BYREF}};
        // ShellApplicationObject is listed for both kinds of property assignment, so either one
        // reaches Accept. The object passed in is not kept.
        static const Member members[] = {
            {"ShellApplicationObject", DISPID_AUTO, INVOKE_PROPERTYPUTREF, objectValue, &Accept},
            {"ShellApplicationObject", DISPID_AUTO, INVOKE_PROPERTYPUT, objectValue, &Accept},
            {"Initialize", DISPID_AUTO, INVOKE_FUNC, {}, &Accept},
            {"Activate", DISPID_AUTO, INVOKE_FUNC, optional, &Accept},
            {"Deactivate", DISPID_AUTO, INVOKE_FUNC, {}, &Accept},
            {"Terminate", DISPID_AUTO, INVOKE_FUNC, {}, &Accept},
            {"Signal", DISPID_AUTO, INVOKE_FUNC, signal, &Accept},
            {"IsActive", DISPID_AUTO, INVOKE_PROPERTYGET, boolResult,
             [](void*, const Call& c) {
                 // True at any time: the sink holds no state, so Activate and Deactivate do not
                 // change the answer.
                 c.return_bool(true);
                 return S_OK;
             }},
            {"Fire", DISPID_AUTO, INVOKE_FUNC, fire,
             [](void*, const Call& c) {
                 ++g_fires;
                 c.return_i4(0);
                 return S_OK;
             }},
            {"GetResult", DISPID_AUTO, INVOKE_FUNC, variantResult, &Accept},
        };
        static const MemberTable table(members);
        return table;
    }
};

// The same identifier is spelled out twice in kScript, so all three places must change together.
constexpr CLSID kNoOpSinkClass{0x3E9B5C21, 0x7D4A, 0x4C18, {0xA6, 0x0F, 0x92, 0x1B, 0x5E, 0x37, 0xC4, 0x8D}};

// detach gives up the new object's reference without releasing it, so it passes to the caller, who
// has to release it.
HRESULT makeSink(ModuleState&, IUnknown*, IUnknown** object) {
    *object = static_cast<IDispatch*>(make_object<NoOpSink>().detach());
    return S_OK;
}

constexpr const char* kScript = R"(
HKCR
{
    BenchHooks.NoOpSink = s 'Bench No-op Sink'
    {
        CLSID = s '{3E9B5C21-7D4A-4C18-A60F-921B5E37C48D}'
    }
    NoRemove CLSID
    {
        ForceRemove {3E9B5C21-7D4A-4C18-A60F-921B5E37C48D} = s 'Bench No-op Sink'
        {
            ProgID = s 'BenchHooks.NoOpSink'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

const ModuleClass classes[] = {{kNoOpSinkClass, &makeSink, false, kScript}};

}  // namespace

ORB_COM_MODULE(classes)

// The Fire calls the sinks took since the module was loaded.
PLATFORM_MODULE_ENTRY std::int64_t BenchNoOpSinkFires() { return g_fires; }
