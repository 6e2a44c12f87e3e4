// What the tests of the extension host and its callers share: a shell extension made in the
// test, loaded into the extension manager under any name, that records every call it takes
// and answers as the test says; the three test extensions built as in-process servers of
// their own (the recording one, which Load makes by its [Shell Extensions] line, the
// scripted sinks and the one that raises on every member); and a map feature made in the
// open document as the user makes one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/vb/convert.h"
#include "vanilla/host/clsShellExtensionManager.h"
#if defined(HOST_TEST_EXTENSION_MODULE) || defined(HOST_TEST_SINK_MODULE) || defined(HOST_TEST_RAISING_MODULE)
#include <gtest/gtest.h>

#include "ifaces/LAYERDLG.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/sys/library.h"
#include "vanilla/services/INIFILE_MODULE.h"
#endif

namespace host_testing {

namespace com = platform::com;

// A value as the call lists show it: a text, a number, "object", or "?" for what has no text.
inline std::string ArgText(const com::VARIANT& value) {
    const com::VARIANT& v = value.vt == (com::VT_BYREF | com::VT_VARIANT) ? *value.pvarVal : value;
    if (v.vt == com::VT_DISPATCH || v.vt == com::VT_UNKNOWN) return "object";
    try {
        return platform::vb::CStr(v);
    } catch (...) {
        return "?";
    }
}

// A window object as an extension's MainForm answers it: its handle (hWnd) alone.
class WindowObject final : public com::ObjectBase<WindowObject, com::DispatchImpl<WindowObject, com::IDispatch>> {
public:
    explicit WindowObject(std::uint32_t handle) : handle_(handle) {}
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<WindowObject, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc longResult[] = {{"result", VT_I4, PARAM_RETVAL}};
        static const Member members[] = {{"hWnd", DISPID_AUTO, INVOKE_PROPERTYGET, longResult,
                                          [](void* s, const Call& c) {
                                              c.return_i4(static_cast<std::int32_t>(static_cast<WindowObject*>(s)->handle_));
                                              return S_OK;
                                          }}};
        static const MemberTable table(members);
        return table;
    }

private:
    std::uint32_t handle_;
};

class FakeExtension final : public com::ObjectBase<FakeExtension, com::DispatchImpl<FakeExtension, com::IDispatch>> {
public:
    // The handle of the window MainForm answers; 0: it answers Nothing.
    std::uint32_t mainWindow = 0;
    // When not S_OK, Activate fails with it.
    com::HRESULT activateFailure = com::S_OK;
    // Every call taken, one line each: the member, then its arguments given (" " between).
    std::vector<std::string> calls;
    // What Fire answers; it may write into its five values (by reference; missing ones are
    // VT_ERROR). Without it Fire answers `fireAnswer`.
    std::function<std::int32_t(const std::string& event, com::VARIANT* values[5])> onFire;
    std::int32_t fireAnswer = 0;
    // When not S_OK, Fire fails with it.
    com::HRESULT fireFailure = com::S_OK;
    // What GetResult answers; it fails instead when `failGetResult` is set.
    com::Variant result;
    bool failGetResult = false;
    // What IsActive answers.
    bool active = true;
    // Runs in Signal, after it was recorded.
    std::function<void(const std::string& message)> onSignal;

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<FakeExtension, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }

    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc fire[] = {{"event", VT_BSTR, PARAM_BYREF},
                                             {"a1", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                             {"a2", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                             {"a3", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                             {"a4", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                             {"a5", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                             {"result", VT_I4, PARAM_RETVAL}};
        static constexpr ParamDesc variantResult[] = {{"result", VT_VARIANT, PARAM_RETVAL}};
        static constexpr ParamDesc boolResult[] = {{"result", VT_BOOL, PARAM_RETVAL}};
        static constexpr ParamDesc signal[] = {{"msg", VT_BSTR, PARAM_BYREF}, {"Params", VT_BSTR, PARAM_BYREF}};
        static constexpr ParamDesc activate[] = {{"message", VT_VARIANT, PARAM_OPTIONAL}};
        static constexpr ParamDesc objectValue[] = {{"value", VT_DISPATCH}};
        static constexpr ParamDesc objectResult[] = {{"result", VT_DISPATCH, PARAM_RETVAL}};
        static const Member members[] = {
            {"Fire", DISPID_AUTO, INVOKE_FUNC, fire,
             [](void* s, const Call& c) {
                 FakeExtension& self = *static_cast<FakeExtension*>(s);
                 const std::string event = ArgText(c.arg(0));
                 std::string line = "Fire " + event;
                 VARIANT* values[5];
                 for (UINT i = 0; i < 5; ++i) {
                     values[i] = c.arg(1 + i).vt == (VT_BYREF | VT_VARIANT) ? c.arg(1 + i).pvarVal : &c.arg(1 + i);
                     if (!is_missing(*values[i])) line += " " + ArgText(*values[i]);
                 }
                 self.calls.push_back(line);
                 if (self.fireFailure != S_OK) return self.fireFailure;
                 c.return_i4(self.onFire ? self.onFire(event, values) : self.fireAnswer);
                 return S_OK;
             }},
            {"GetResult", DISPID_AUTO, INVOKE_FUNC, variantResult,
             [](void* s, const Call& c) {
                 FakeExtension& self = *static_cast<FakeExtension*>(s);
                 self.calls.push_back("GetResult");
                 if (self.failGetResult) return make_hresult(0x800A0005u);
                 return VariantCopy(c.result, &self.result);
             }},
            {"IsActive", DISPID_AUTO, INVOKE_PROPERTYGET, boolResult,
             [](void* s, const Call& c) {
                 FakeExtension& self = *static_cast<FakeExtension*>(s);
                 self.calls.push_back("IsActive");
                 c.return_bool(self.active);
                 return S_OK;
             }},
            {"Signal", DISPID_AUTO, INVOKE_FUNC, signal,
             [](void* s, const Call& c) {
                 FakeExtension& self = *static_cast<FakeExtension*>(s);
                 const std::string message = ArgText(c.arg(0));
                 self.calls.push_back("Signal " + message + "|" + ArgText(c.arg(1)));
                 if (self.onSignal) self.onSignal(message);
                 return S_OK;
             }},
            {"Activate", DISPID_AUTO, INVOKE_FUNC, activate,
             [](void* s, const Call& c) {
                 FakeExtension& self = *static_cast<FakeExtension*>(s);
                 self.calls.push_back(c.missing(0) ? "Activate" : "Activate " + ArgText(c.arg(0)));
                 return self.activateFailure;
             }},
            {"ShellApplicationObject", DISPID_AUTO, INVOKE_PROPERTYPUT, objectValue,
             [](void* s, const Call& c) {
                 const VARIANT& v = c.arg(0);
                 static_cast<FakeExtension*>(s)->calls.push_back(
                     v.vt == VT_DISPATCH && v.pdispVal ? "ShellApplicationObject object" : "ShellApplicationObject Nothing");
                 return S_OK;
             }},
            {"MainForm", DISPID_AUTO, INVOKE_PROPERTYGET, objectResult,
             [](void* s, const Call& c) {
                 FakeExtension& self = *static_cast<FakeExtension*>(s);
                 self.calls.push_back("MainForm");
                 c.result->vt = VT_DISPATCH;
                 c.result->pdispVal = self.mainWindow ? make_object<WindowObject>(self.mainWindow).detach() : nullptr;
                 return S_OK;
             }},
            {"Initialize", DISPID_AUTO, INVOKE_FUNC, {},
             [](void* s, const Call&) {
                 static_cast<FakeExtension*>(s)->calls.push_back("Initialize");
                 return S_OK;
             }},
            {"Deactivate", DISPID_AUTO, INVOKE_FUNC, {},
             [](void* s, const Call&) {
                 static_cast<FakeExtension*>(s)->calls.push_back("Deactivate");
                 return S_OK;
             }},
            {"Terminate", DISPID_AUTO, INVOKE_FUNC, {},
             [](void* s, const Call&) {
                 static_cast<FakeExtension*>(s)->calls.push_back("Terminate");
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
};

// A new fake extension, loaded into the manager under the name.
inline com::Ptr<FakeExtension> LoadFake(std::string_view name) {
    com::Ptr<FakeExtension> fake = com::make_object<FakeExtension>();
    ShellExtensionManager().Attach(name, com::Ptr<com::IDispatch>::retain_raw(fake.get()));
    return fake;
}

// Lets go of every extension the test loaded.
inline void UnloadAll(std::initializer_list<const char*> names) {
    for (const char* name : names) ShellExtensionManager().Attach(name, {});
}

#ifdef HOST_TEST_EXTENSION_MODULE
// The test module registered in this test's registry (the test extension and the stand-in
// library below), the extension listed in [Shell Extensions] under each name given. `window` is the handle its objects made from now on answer as
// their MainForm's (0: none); `activateFailure` what their Activate fails with; `active` what
// their IsActive answers (-1 as Activate and Deactivate left it, 0 False, 1 True).
inline void RegisterTestExtension(std::initializer_list<const char*> names, std::uint32_t window = 0,
                                  com::HRESULT activateFailure = com::S_OK, int active = -1) {
    std::string error;
    auto* module = com::ModuleLoader::load(HOST_TEST_EXTENSION_MODULE, &error);
    ASSERT_NE(module, nullptr) << error;
    ASSERT_EQ(module->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    module->function<void (*)(std::uint32_t)>("HostTestExtensionWindow")(window);
    module->function<void (*)(com::HRESULT)>("HostTestExtensionActivateFailure")(activateFailure);
    module->function<void (*)(int)>("HostTestExtensionActive")(active);
    for (const char* name : names) {
        INIFILE_MODULE::SetINIFileString("Shell Extensions", name, "HostTest.Extension, test");
        ShellExtensionManager().Configure(name, "HostTest.Extension");
    }
}

// The test module's stand-in for the layer dialog's library object, registered under that
// class's program name: what it was made and handed since the last look.
struct StyleLibraryRecord {
    int made = 0;
    int initialised = 0;
    IOrbelShell* lastShell = nullptr;  // borrowed from the module, which keeps it until Forget
};
inline StyleLibraryRecord TestStyleLibraries() {
    StyleLibraryRecord record;
    auto* module = com::ModuleLoader::load(HOST_TEST_EXTENSION_MODULE);
    if (module)
        module->function<void (*)(int*, int*, IOrbelShell**)>("HostTestStyleLibraries")(
            &record.made, &record.initialised, &record.lastShell);
    return record;
}
// The calls the stand-in libraries and their editors took through their slots since the
// last look, "; " between.
inline std::string TestStyleLibraryCalls() {
    auto* module = com::ModuleLoader::load(HOST_TEST_EXTENSION_MODULE);
    return module ? module->function<const char* (*)()>("HostTestStyleLibraryCalls")() : "";
}
inline void ForgetTestStyleLibraryShell() {
    if (auto* module = com::ModuleLoader::load(HOST_TEST_EXTENSION_MODULE))
        module->function<void (*)()>("HostTestStyleLibraryForget")();
}

// The calls every object of the test extension took since the last look (loaded or let go),
// one line each; the log starts again.
inline std::string TestExtensionLog() {
    auto* module = com::ModuleLoader::load(HOST_TEST_EXTENSION_MODULE);
    return module ? module->function<const char* (*)()>("HostTestExtensionLog")() : "";
}
// The calls the test extension loaded under the name took, ";" between.
inline std::string TestExtensionCalls(std::string_view name) {
    const com::Ptr<com::IDispatch> instance = ShellExtensionManager().GetInstance(name);
    return instance ? platform::vb::CStr(com::Late(instance).get("Calls")) : "(not loaded)";
}
#endif

#if defined(HOST_TEST_SINK_MODULE) || defined(HOST_TEST_RAISING_MODULE)
// The test module at the path, loaded once; null (and a failure) when it does not load.
inline platform::sys::NativeLibrary* TestModule(const char* path) {
    std::string error;
    platform::sys::NativeLibrary* module = com::ModuleLoader::load(path, &error);
    EXPECT_NE(module, nullptr) << error;
    return module;
}
// The module's classes registered in this test's registry.
inline void RegisterModule(platform::sys::NativeLibrary* module) {
    if (module) {
        EXPECT_EQ(module->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    }
}
// Each name listed in [Shell Extensions] with the program name, and a new object of the class
// made by the component runtime attached under it (what was loaded under it before is let go).
inline void ListAndAttach(std::initializer_list<const char*> names,
                          const std::function<std::string(const char*)>& progID) {
    for (const char* name : names) {
        const std::string id = progID(name);
        INIFILE_MODULE::SetINIFileString("Shell Extensions", name, id);
        com::CLSID clsid{};
        com::Ptr<com::IDispatch> object;
        ASSERT_EQ(com::CLSIDFromProgID(com::utf16_from_utf8(id).c_str(), &clsid), com::S_OK) << id;
        ASSERT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IDispatch,
                                        reinterpret_cast<void**>(object.put())),
                  com::S_OK)
            << id;
        ShellExtensionManager().Attach(name, object);
        ShellExtensionManager().Configure(name, id);
    }
}
#endif

#ifdef HOST_TEST_SINK_MODULE
// The scripted sinks (tests/test_sink_module.cpp says what a script holds): DocSink,
// AttribSink, GeomSink and LayerSink have classes of their own that know their names; any
// other name is listed with the class "HostTest.Sink" (named "Sink" in the log).
inline platform::sys::NativeLibrary* SinkModule() {
    static platform::sys::NativeLibrary* module = TestModule(HOST_TEST_SINK_MODULE);
    return module;
}
// The sinks answer from the script from now on; a script that does not read fails the test.
inline void SetSinkScript(std::string_view script) {
    if (platform::sys::NativeLibrary* module = SinkModule()) {
        const std::string text(script);
        const std::string error = module->function<const char* (*)(const char*)>("HostTestSinkScript")(text.c_str());
        EXPECT_EQ(error, "") << "in the sink script";
    }
}
// The calls the sinks took since the last look, one line each: "<sink> <member> <values>"
// (texts quoted, missing values left out), e.g. `DocSink Fire HookReadFile "a.cli" ""`.
inline std::string SinkLog() {
    platform::sys::NativeLibrary* module = SinkModule();
    return module ? module->function<const char* (*)()>("HostTestSinkLog")() : "";
}
// Runs in every sink's Fire before its rule answers, with the sink's name, the event and
// Fire's five values (by reference: it may change them or call back into the host). An
// empty function: no hook.
using SinkHook = std::function<void(std::string_view sink, std::string_view event, com::VARIANT* values[5])>;
inline void SetSinkHook(SinkHook hook) {
    static SinkHook current;
    current = std::move(hook);
    using Raw = void (*)(void*, const char*, const char*, com::VARIANT**);
    const Raw trampoline = [](void* context, const char* sink, const char* event, com::VARIANT** values) {
        (*static_cast<SinkHook*>(context))(sink, event, values);
    };
    if (platform::sys::NativeLibrary* module = SinkModule())
        module->function<void (*)(Raw, void*)>("HostTestSinkHook")(current ? trampoline : nullptr, &current);
}
// The sinks listed under the names and attached, answering from the script; no hook, the log
// empty.
inline void RegisterScriptedSinks(std::initializer_list<const char*> names, std::string_view script = "") {
    RegisterModule(SinkModule());
    SetSinkScript(script);
    SetSinkHook({});
    ListAndAttach(names, [](const char* name) {
        for (const char* own : {"DocSink", "AttribSink", "GeomSink", "LayerSink"})
            if (std::string_view(name) == own) return std::string("HostTest.") + own;
        return std::string("HostTest.Sink");
    });
    SinkLog();
}
#endif

#ifdef HOST_TEST_RAISING_MODULE
// The extension that raises error 5 on every member ("<member> raised"), listed under the
// names as "HostTest.Raising" and attached.
inline platform::sys::NativeLibrary* RaisingModule() {
    static platform::sys::NativeLibrary* module = TestModule(HOST_TEST_RAISING_MODULE);
    return module;
}
// The members it was called on since the last look, one line each.
inline std::string RaisingLog() {
    platform::sys::NativeLibrary* module = RaisingModule();
    return module ? module->function<const char* (*)()>("HostTestRaisingLog")() : "";
}
inline void RegisterRaisingExtension(std::initializer_list<const char*> names) {
    RegisterModule(RaisingModule());
    ListAndAttach(names, [](const char*) { return std::string("HostTest.Raising"); });
    RaisingLog();
}
#endif

// A new symbol at (x, y) in the open document's area 1. Without an area the engine assigns it
// as the user's creation, in a transaction of its own; with one, it goes straight into that
// area. The feature object, or none when the engine refused it.
inline com::Late NewSymbol(const com::Late& document, std::int32_t area = 0, double x = 100, double y = 100) {
    const com::Variant made = document.call("NewFeature", {com::Variant(std::int32_t{0xB0000})});
    if (made.vt != com::VT_UNKNOWN || !made.punkVal) return {};
    const com::Late feature(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
    feature.call("AppendPoint", {com::Variant(x), com::Variant(y), com::Variant(0.0)});
    if (area != 0) feature.put("AreaID", com::Variant(area));
    document.call("AddFeature", {made});
    return feature;
}

}  // namespace host_testing
