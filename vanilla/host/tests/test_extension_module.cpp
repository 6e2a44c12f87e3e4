// A shell extension built as an in-process server of its own ("HostTest.Extension"), for the
// tests of loading by [Shell Extensions]: it records every call it takes with its arguments
// (its Calls member reads them back, ";" between, the arguments after a " " each) and answers
// as its MainForm a window object whose hWnd the test gives through an entry point before
// the load; its IsActive follows Activate and Deactivate unless the test fixes it. Beside it,
// a stand-in for the layer dialog's library object under that class's program name, which
// counts what it is made and handed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ifaces/LAYERDLG.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/sys/library.h"

namespace {

using namespace platform::com;

constexpr CLSID kExtensionClass{0x7A3C1E52, 0x4B8D, 0x4F60, {0x9E, 0x21, 0x5C, 0x0D, 0x8A, 0x7B, 0x3F, 0x14}};

// What the next objects made answer: their window's handle, and whether Activate fails.
std::uint32_t g_windowHandle = 0;
HRESULT g_activateFailure = S_OK;
// What IsActive answers: -1 as Activate and Deactivate left it, 0 False, 1 True.
int g_activeMode = -1;

// An argument as the calls show it: a text or number as it reads, "object", "Nothing".
std::string ArgText(const VARIANT& given) {
    const VARIANT& v = (given.vt & VT_BYREF) && (given.vt & VT_TYPEMASK) == VT_VARIANT ? *given.pvarVal : given;
    if ((v.vt & VT_TYPEMASK) == VT_DISPATCH || (v.vt & VT_TYPEMASK) == VT_UNKNOWN)
        return ((v.vt & VT_BYREF) ? *v.ppdispVal : v.pdispVal) ? "object" : "Nothing";
    if (v.vt == (VT_BSTR | VT_BYREF)) return bstr_to_utf8(*v.pbstrVal);
    if (v.vt == (VT_I4 | VT_BYREF)) return std::to_string(*v.plVal);
    Variant text;
    if (FAILED(VariantChangeType(&text, &v, 0, VT_BSTR))) return "?";
    return bstr_to_utf8(text.bstrVal);
}
// The call with the arguments given, "|" between (missing ones left out).
std::string CallText(const char* member, const Call& c) {
    std::string line = member;
    const char* between = " ";
    for (UINT i = 0; i < c.count; ++i) {
        if (c.missing(i)) continue;
        line += between + ArgText(c.arg(i));
        between = "|";
    }
    return line;
}

// Every object's calls in one log, one line each, in the order taken.
std::string g_log;

// A window as the extension's form answers it: its handle, and nothing more.
class TestWindow final : public ObjectBase<TestWindow, DispatchImpl<TestWindow, IDispatch>> {
public:
    explicit TestWindow(std::uint32_t handle) : handle_(handle) {}
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<TestWindow, IDispatch>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table() {
        static constexpr ParamDesc longResult[] = {{"result", VT_I4, PARAM_RETVAL}};
        static const Member members[] = {
            {"hWnd", DISPID_AUTO, INVOKE_PROPERTYGET, longResult,
             [](void* s, const Call& c) {
                 c.return_i4(static_cast<std::int32_t>(static_cast<TestWindow*>(s)->handle_));
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }

private:
    std::uint32_t handle_;
};

class TestExtension final : public ObjectBase<TestExtension, DispatchImpl<TestExtension, IDispatch>> {
public:
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<TestExtension, IDispatch>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table();

    std::string calls;
    bool active = false;
    std::uint32_t window = g_windowHandle;
    HRESULT activateFailure = g_activateFailure;
    int activeMode = g_activeMode;

    void record(const std::string& call) {
        calls += (calls.empty() ? "" : ";") + call;
        g_log += call + "\n";
    }
};

const MemberTable& TestExtension::member_table() {
    static constexpr ParamDesc textResult[] = {{"result", VT_BSTR, PARAM_RETVAL}};
    static constexpr ParamDesc boolResult[] = {{"result", VT_BOOL, PARAM_RETVAL}};
    static constexpr ParamDesc objectResult[] = {{"result", VT_DISPATCH, PARAM_RETVAL}};
    static constexpr ParamDesc objectValue[] = {{"value", VT_DISPATCH}};
    static constexpr ParamDesc optional[] = {{"message", VT_VARIANT, PARAM_OPTIONAL}};
    static constexpr ParamDesc signal[] = {{"msg", VT_BSTR, PARAM_BYREF}, {"Params", VT_BSTR, PARAM_BYREF}};
    static constexpr ParamDesc fire[] = {{"event", VT_BSTR, PARAM_BYREF},
                                         {"a1", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"a2", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"a3", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"a4", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"a5", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"result", VT_I4, PARAM_RETVAL}};
    static constexpr ParamDesc variantResult[] = {{"result", VT_VARIANT, PARAM_RETVAL}};
    static constexpr ParamDesc target[] = {{"AreaID", VT_I4, PARAM_BYREF}, {"FeatureID", VT_I4, PARAM_BYREF}};
    static constexpr ParamDesc textValue[] = {{"value", VT_BSTR}};
    static const Member members[] = {
        {"ShellApplicationObject", DISPID_AUTO, INVOKE_PROPERTYPUT, objectValue,
         [](void* s, const Call& c) {
             auto& e = *static_cast<TestExtension*>(s);
             const VARIANT& v = c.arg(0);
             e.record(v.vt == VT_DISPATCH && v.pdispVal ? "ShellApplicationObject object"
                                                         : "ShellApplicationObject Nothing");
             return S_OK;
         }},
        // Set by reference, as the manager's loading hands it.
        {"ShellApplicationObject", DISPID_AUTO, INVOKE_PROPERTYPUTREF, objectValue,
         [](void* s, const Call& c) {
             auto& e = *static_cast<TestExtension*>(s);
             const VARIANT& v = c.arg(0);
             e.record(v.vt == VT_DISPATCH && v.pdispVal ? "Set ShellApplicationObject object"
                                                         : "Set ShellApplicationObject Nothing");
             return S_OK;
         }},
        {"Activate", DISPID_AUTO, INVOKE_FUNC, optional,
         [](void* s, const Call& c) {
             auto& e = *static_cast<TestExtension*>(s);
             const VARIANT& v = c.arg(0);
             const VARIANT& given = v.vt == (VT_BYREF | VT_VARIANT) ? *v.pvarVal : v;
             e.record(c.missing(0)                ? "Activate"
                      : given.vt == VT_BSTR       ? "Activate " + bstr_to_utf8(given.bstrVal)
                                                  : "Activate ?");
             if (e.activateFailure != S_OK) return e.activateFailure;
             e.active = true;
             return S_OK;
         }},
        {"Initialize", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             static_cast<TestExtension*>(s)->record("Initialize");
             return S_OK;
         }},
        {"Deactivate", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             auto& e = *static_cast<TestExtension*>(s);
             e.record("Deactivate");
             e.active = false;
             return S_OK;
         }},
        {"Terminate", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             static_cast<TestExtension*>(s)->record("Terminate");
             return S_OK;
         }},
        {"IsActive", DISPID_AUTO, INVOKE_PROPERTYGET, boolResult,
         [](void* s, const Call& c) {
             auto& e = *static_cast<TestExtension*>(s);
             e.record("IsActive");
             c.return_bool(e.activeMode < 0 ? e.active : e.activeMode == 1);
             return S_OK;
         }},
        {"Signal", DISPID_AUTO, INVOKE_FUNC, signal,
         [](void* s, const Call& c) {
             static_cast<TestExtension*>(s)->record(CallText("Signal", c));
             return S_OK;
         }},
        // A sink's members too: Fire answers 0, GetResult Empty.
        {"Fire", DISPID_AUTO, INVOKE_FUNC, fire,
         [](void* s, const Call& c) {
             static_cast<TestExtension*>(s)->record(CallText("Fire", c));
             c.return_i4(0);
             return S_OK;
         }},
        {"GetResult", DISPID_AUTO, INVOKE_FUNC, variantResult,
         [](void* s, const Call&) {
             static_cast<TestExtension*>(s)->record("GetResult");
             return S_OK;
         }},
        {"SetTargetFeature", DISPID_AUTO, INVOKE_FUNC, target,
         [](void* s, const Call& c) {
             static_cast<TestExtension*>(s)->record(CallText("SetTargetFeature", c));
             return S_OK;
         }},
        {"LaserType", DISPID_AUTO, INVOKE_PROPERTYPUT, textValue,
         [](void* s, const Call& c) {
             static_cast<TestExtension*>(s)->record(CallText("LaserType", c));
             return S_OK;
         }},
        {"ConnectToDB", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             static_cast<TestExtension*>(s)->record("ConnectToDB");
             return S_OK;
         }},
        {"Refresh", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             static_cast<TestExtension*>(s)->record("Refresh");
             return S_OK;
         }},
        {"MainForm", DISPID_AUTO, INVOKE_PROPERTYGET, objectResult,
         [](void* s, const Call& c) {
             auto& e = *static_cast<TestExtension*>(s);
             e.record("MainForm");
             c.result->vt = VT_DISPATCH;
             c.result->pdispVal = make_object<TestWindow>(e.window).detach();
             return S_OK;
         }},
        {"Calls", DISPID_AUTO, INVOKE_PROPERTYGET, textResult,
         [](void* s, const Call& c) {
             c.return_text(utf16_from_utf8(static_cast<TestExtension*>(s)->calls));
             return S_OK;
         }},
    };
    static const MemberTable table(members);
    return table;
}

constexpr CLSID kLibraryClass{0x7A3C1E53, 0x4B8D, 0x4F60, {0x9E, 0x21, 0x5C, 0x0D, 0x8A, 0x7B, 0x3F, 0x14}};

// What the stand-in library objects took: how many were made and initialised, and the shell
// the last Initialise was handed.
int g_librariesMade = 0;
int g_librariesInitialised = 0;
Ptr<IOrbelShell> g_lastShell;

// The stand-in libraries' calls through their interfaces' slots and their editors', "; "
// between, since the last look.
std::string g_styleCalls;
void RecordStyleCall(const std::string& call) { g_styleCalls += (g_styleCalls.empty() ? "" : "; ") + call; }

// An editor the stand-in library makes: it records its slots' calls; it has no members by
// name, so a caller that reaches it by name fails.
class TestStyleEditor final : public ObjectBase<TestStyleEditor, DispatchImpl<TestStyleEditor, IStyleEditor>> {
public:
    explicit TestStyleEditor(std::string id) : id(std::move(id)) {}
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<TestStyleEditor, IStyleEditor>(IID_IStyleEditor),
                                             own<TestStyleEditor, IStyleEditor>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table() {
        static const MemberTable table({});
        return table;
    }
    HRESULT putref_StyleFilter(IStyleFilter* filter) override {
        void* face = nullptr;
        const bool isFilter = filter && SUCCEEDED(filter->QueryInterface(IID_IStyleFilter, &face));
        if (face) static_cast<IUnknown*>(face)->Release();
        RecordStyleCall(id + ".StyleFilter " + (isFilter ? "filter" : "none"));
        return S_OK;
    }
    HRESULT get_Visible(VARIANT_BOOL* value) override {
        *value = variant_bool(visible);
        return S_OK;
    }
    HRESULT put_Visible(VARIANT_BOOL value) override {
        visible = value != VARIANT_FALSE;
        RecordStyleCall(id + ".Visible " + (visible ? "True" : "False"));
        return S_OK;
    }
    std::string id;
    bool visible = false;
};

class TestStyleLibrary final
    : public ObjectBase<TestStyleLibrary, DispatchImpl<TestStyleLibrary, IStyleEditorLibrary>> {
public:
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<TestStyleLibrary, IStyleEditorLibrary>(IID_IStyleEditorLibrary),
                                             own<TestStyleLibrary, IStyleEditorLibrary>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table() {
        static const MemberTable table({});
        return table;
    }
    HRESULT Initialise(IOrbelShell* shell) override {
        ++g_librariesInitialised;
        g_lastShell = Ptr<IOrbelShell>::retain_raw(shell);
        return S_OK;
    }
    HRESULT GetStyleEditor(BSTR id, IStyleEditor** editor) override {
        const std::string name = bstr_to_utf8(id);
        RecordStyleCall("GetStyleEditor " + name);
        *editor = nullptr;
        for (const Ptr<TestStyleEditor>& made : editors)
            if (made->id == name) *editor = Ptr<IStyleEditor>::retain_raw(made.get()).detach();
        return S_OK;
    }
    HRESULT NewStyleEditor(BSTR id, IStyleEditor** editor) override {
        const std::string name = bstr_to_utf8(id);
        RecordStyleCall("NewStyleEditor " + name);
        editors.push_back(make_object<TestStyleEditor>(name));
        *editor = Ptr<IStyleEditor>::retain_raw(editors.back().get()).detach();
        return S_OK;
    }
    std::vector<Ptr<TestStyleEditor>> editors;
};

HRESULT makeLibrary(ModuleState&, IUnknown*, IUnknown** object) {
    ++g_librariesMade;
    *object = make_object<TestStyleLibrary>().detach()->identity();
    return S_OK;
}

HRESULT makeExtension(ModuleState&, IUnknown*, IUnknown** object) {
    *object = static_cast<IDispatch*>(make_object<TestExtension>().detach());
    return S_OK;
}

constexpr const char* kScript = R"(
HKCR
{
    HostTest.Extension = s 'Host Test Extension'
    {
        CLSID = s '{7A3C1E52-4B8D-4F60-9E21-5C0D8A7B3F14}'
    }
    NoRemove CLSID
    {
        ForceRemove {7A3C1E52-4B8D-4F60-9E21-5C0D8A7B3F14} = s 'Host Test Extension'
        {
            ProgID = s 'HostTest.Extension'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

constexpr const char* kLibraryScript = R"(
HKCR
{
    ObLayerDialog.StyleEditorLib = s 'Host Test Style Library'
    {
        CLSID = s '{7A3C1E53-4B8D-4F60-9E21-5C0D8A7B3F14}'
    }
    NoRemove CLSID
    {
        ForceRemove {7A3C1E53-4B8D-4F60-9E21-5C0D8A7B3F14} = s 'Host Test Style Library'
        {
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

const ModuleClass classes[] = {{kExtensionClass, &makeExtension, false, kScript},
                               {kLibraryClass, &makeLibrary, false, kLibraryScript}};

}  // namespace

ORB_COM_MODULE(classes)

// The window handle the objects made from now on answer through MainForm.hWnd.
PLATFORM_MODULE_ENTRY void HostTestExtensionWindow(std::uint32_t handle) { g_windowHandle = handle; }
// What Activate fails with in the objects made from now on (S_OK: it does not).
PLATFORM_MODULE_ENTRY void HostTestExtensionActivateFailure(HRESULT failure) { g_activateFailure = failure; }
// The calls every object took since the last look, one line each; the log starts again.
PLATFORM_MODULE_ENTRY const char* HostTestExtensionLog() {
    static std::string taken;
    taken = std::exchange(g_log, std::string());
    return taken.c_str();
}
// What IsActive answers in the objects made from now on: -1 as Activate and Deactivate left
// it, 0 False, 1 True.
PLATFORM_MODULE_ENTRY void HostTestExtensionActive(int mode) { g_activeMode = mode; }
// The stand-in library objects' counts since the last call (made, initialised), and the
// shell the last Initialise took (borrowed; null none). The counts and the shell start again.
PLATFORM_MODULE_ENTRY void HostTestStyleLibraries(int* made, int* initialised, IOrbelShell** lastShell) {
    *made = g_librariesMade;
    *initialised = g_librariesInitialised;
    *lastShell = g_lastShell.get();
    g_librariesMade = g_librariesInitialised = 0;
}
// Lets go of the shell the last Initialise took.
PLATFORM_MODULE_ENTRY void HostTestStyleLibraryForget() { g_lastShell = {}; }
// The stand-in libraries' calls since the last look ("; " between); they start again.
PLATFORM_MODULE_ENTRY const char* HostTestStyleLibraryCalls() {
    static std::string taken;
    taken = std::exchange(g_styleCalls, std::string());
    return taken.c_str();
}
