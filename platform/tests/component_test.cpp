// Components created by class or program name: registration through a module's own entry
// point, creation through the store, the errors of each way it can fail, and the module's
// count of objects and locks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/regscript.h"
#include "platform/com/remote.h"
#include "platform/com/runtime.h"
#include "platform/com/typelibload.h"
#include "platform/registry/registry.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "platform/tests/component_module.h"

namespace fs = std::filesystem;
using namespace platform::com;
using component_test::CLSID_TestGadget;
using component_test::CLSID_TestWidget;
using component_test::IID_ITestThing;
using component_test::ITestThing;
using platform::registry::Key;
using platform::testing::testHome;

namespace {

// These texts must agree with the CLSID constants in the module's header and with the ids in its
// scripts, since they are used to build registry paths and expected values.
constexpr const char* kWidget = "{5B0E7C31-9A4D-4E2F-8C61-2D7F30A914E5}";
constexpr const char* kGadget = "{5B0E7C32-9A4D-4E2F-8C61-2D7F30A914E5}";

// Every key and value below a root, one line each: "path", "path = default" and
// "path : name = value"; texts quoted, numbers bare, the module's path as <module>.
void dumpKey(const Key& key, const std::string& path, bool root, const std::string& modulePath,
             std::set<std::string>& lines) {
    // Tries a string first, then a number. A value of another type shows as "?", so it still
    // appears in the dump and an unexpected one is noticed.
    auto text = [&](const std::string& name) {
        if (auto value = key.getString(name)) {
            std::string shown = *value;
            // Replaces the first occurrence, wherever it stands: a value of the module's path
            // followed by ", 209" becomes '<module>, 209'. The check for an empty path matters
            // because an empty text is found at position 0 and would put <module> before every
            // string.
            if (auto at = shown.find(modulePath); !modulePath.empty() && at != std::string::npos)
                shown.replace(at, modulePath.size(), "<module>");
            return "'" + shown + "'";
        }
        // Numbers print in decimal, so the script's 0x10 is expected as 16.
        if (auto number = key.getDword(name)) return std::to_string(*number);
        return std::string("?");
    };
    bool hasDefault = false;
    // The default value is the one with an empty name. It is remembered here and joined to the
    // key's own line instead of getting a line of its own.
    for (const auto& name : key.valueNames()) {
        if (name.empty())
            hasDefault = true;
        else
            lines.insert(path + " : " + name + " = " + text(name));
    }
    // The hive itself gets no line, only what lies below it. A key without a default value is a
    // bare path, so a default that appears or disappears changes the line.
    if (!root) lines.insert(hasDefault ? path + " = " + text({}) : path);
    for (const auto& name : key.subkeys()) {
        auto sub = key.openSub(name);
        // A failed assertion returns from this level of the recursion alone; the callers go on
        // with their remaining subkeys. This is also why the function returns void and fills a set
        // it is given.
        ASSERT_TRUE(sub) << path << "\\" << name;
        dumpKey(*sub, path + "\\" + name, false, modulePath, lines);
    }
}

// An outer object for aggregation: it counts its references and hands the inner object's
// interface out as its own.
class Outer final : public IUnknown {
public:
    // Answers for its own identity itself and passes ITestThing on to the inner object; any other
    // interface is refused with a null result.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown) {
            *out = this;
            AddRef();
            return S_OK;
        }
        // No AddRef is needed here: the widget's inner unknown adds the reference through the
        // face, which delegates back to this object's count.
        if (inner && iid == IID_ITestThing) return inner->QueryInterface(iid, out);
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count; }
    // Does not delete at zero, because the tests keep this object on the stack. They read the
    // count to see that references balance.
    ULONG Release() override { return --count; }

    // A borrowed pointer, set by the test once creation has returned. Until then it is null and
    // ITestThing is refused.
    IUnknown* inner = nullptr;
    // Starts at 1 for the test's own hold, so a balanced test ends at 1 again.
    ULONG count = 1;
};

// Loads the test module before each test and gives the tests its entry points and a snapshot of
// the registry to compare.
class Components : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Loading does not register anything; a test that needs the classes calls
        // DllRegisterServer itself.
        module_ = ModuleLoader::load(COMPONENT_TEST_MODULE, &error);
        ASSERT_NE(module_, nullptr) << error;
        // Must be the same text the module puts in place of %MODULE%, or the dump would show a
        // real path where <module> is expected.
        modulePath_ = fs::weakly_canonical(COMPONENT_TEST_MODULE).string();
    }

    // Calls one of the module's parameterless entry points by name. A missing one is reported and
    // gives E_FAIL, since a function that returns a value cannot use the ASSERT macros.
    HRESULT entry(const char* name) {
        auto function = module_->function<HRESULT (*)()>(name);
        EXPECT_NE(function, nullptr) << module_->error();
        return function ? function() : E_FAIL;
    }

    // Both hives (HKEY_CLASSES_ROOT is part of HKEY_LOCAL_MACHINE).
    std::set<std::string> store() const {
        // A set makes the comparison independent of the order in which keys and values are
        // enumerated.
        std::set<std::string> lines;
        const std::pair<HKEY, const char*> hives[] = {{HKEY_LOCAL_MACHINE, "HKLM"}, {HKEY_CURRENT_USER, "HKCU"}};
        for (const auto& [root, name] : hives) {
            auto key = Key::open(root, "");
            EXPECT_TRUE(key) << name;
            if (key) dumpKey(*key, name, true, modulePath_, lines);
        }
        return lines;
    }

    // Uses up the caller's reference, so the pointer must not be used afterwards. It must have
    // been obtained as ITestThing, because a cast from void* makes no adjustment between
    // interfaces. Null gives "(none)", which turns a failed creation into a plain mismatch instead
    // of a crash.
    static std::string kindOf(void* object) {
        auto* thing = static_cast<ITestThing*>(object);
        std::string kind = thing ? thing->kind() : "(none)";
        if (thing) thing->Release();
        return kind;
    }

    // The fixture neither deletes nor unloads the library.
    platform::sys::NativeLibrary* module_ = nullptr;
    std::string modulePath_;
};

// The first set is taken by value, so the caller's snapshot stays unchanged and can be used for
// several comparisons.
std::set<std::string> unite(std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

}  // namespace

TEST_F(Components, RegistrationWritesExactlyTheScriptsKeysAndIsIdempotent) {
    // What is written under HKEY_CLASSES_ROOT shows up in the dump below HKLM\SOFTWARE\Classes.
    const std::string w = std::string("HKLM\\SOFTWARE\\Classes\\CLSID\\") + kWidget;
    const std::string g = std::string("HKLM\\SOFTWARE\\Classes\\CLSID\\") + kGadget;
    // Lists the parent keys too, as the store may not have them before registration. Those already
    // there do no harm, because the union drops duplicates.
    const std::set<std::string> written = {
        "HKLM\\SOFTWARE",
        "HKLM\\SOFTWARE\\Classes",
        "HKLM\\SOFTWARE\\Classes\\Orbel.TestWidget.1 = 'Test Widget'",
        std::string("HKLM\\SOFTWARE\\Classes\\Orbel.TestWidget.1\\CLSID = '") + kWidget + "'",
        "HKLM\\SOFTWARE\\Classes\\Orbel.TestWidget = 'Test Widget'",
        "HKLM\\SOFTWARE\\Classes\\Orbel.TestWidget\\CurVer = 'Orbel.TestWidget.1'",
        "HKLM\\SOFTWARE\\Classes\\Orbel.TestGadget.1 = 'Test Gadget'",
        std::string("HKLM\\SOFTWARE\\Classes\\Orbel.TestGadget.1\\CLSID = '") + kGadget + "'",
        "HKLM\\SOFTWARE\\Classes\\Orbel.TestGadget = 'Test Gadget'",
        std::string("HKLM\\SOFTWARE\\Classes\\Orbel.TestGadget\\CLSID = '") + kGadget + "'",
        "HKLM\\SOFTWARE\\Classes\\Orbel.TestGadget\\CurVer = 'Orbel.TestGadget.1'",
        "HKLM\\SOFTWARE\\Classes\\CLSID",
        w + " = 'Test Widget'",
        w + "\\ProgID = 'Orbel.TestWidget.1'",
        w + "\\VersionIndependentProgID = 'Orbel.TestWidget'",
        w + "\\Programmable",
        w + "\\InprocServer32 = '<module>'",
        w + "\\InprocServer32 : ThreadingModel = 'Apartment'",
        w + "\\ToolboxBitmap32 = '<module>, 209'",
        w + "\\MiscStatus = '0'",
        w + "\\MiscStatus\\1 = '131473'",
        g + " = 'Test Gadget'",
        g + "\\ProgID = 'Orbel.TestGadget.1'",
        g + "\\VersionIndependentProgID = 'Orbel.TestGadget'",
        g + "\\InprocServer32 = '<module>'",
        g + "\\InprocServer32 : ThreadingModel = 'Apartment'",
        "HKLM\\SOFTWARE\\Orbel",
        "HKLM\\SOFTWARE\\Orbel\\Modules",
        "HKLM\\SOFTWARE\\Orbel\\Modules\\ComponentTest",
        std::string("HKLM\\SOFTWARE\\Orbel\\Modules\\ComponentTest : TestWidget = '") + kWidget + "'",
        std::string("HKLM\\SOFTWARE\\Orbel\\Modules\\ComponentTest : TestGadget = '") + kGadget + "'",
        "HKLM\\SOFTWARE\\Orbel\\Modules\\ComponentTest : Flags = 16",
        "HKLM\\SOFTWARE\\Orbel\\Categories",
        "HKLM\\SOFTWARE\\Orbel\\Categories\\Import",
        std::string("HKLM\\SOFTWARE\\Orbel\\Categories\\Import : TestGadget = '") + kGadget + "'",
    };
    // Taken before registration, so that the comparison covers exactly what registration adds.
    const auto before = store();

    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    // The sets must be equal, so a key written in excess fails the test just as a missing one
    // does.
    EXPECT_THAT(store(), ::testing::ContainerEq(unite(before, written)));
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    EXPECT_THAT(store(), ::testing::ContainerEq(unite(before, written)));

    // The class key is written afresh; a key without ForceRemove keeps what others put there.
    ASSERT_TRUE(Key::create(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kWidget + "\\Stray"));
    // Puts a foreign value under a key that registration writes again without clearing it first.
    ASSERT_TRUE(Key::open(HKEY_CLASSES_ROOT, "Orbel.TestWidget.1")->setString("Extra", "kept"));
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kWidget + "\\Stray"));
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "Orbel.TestWidget.1")->getString("Extra"), "kept");
}

TEST_F(Components, UnregistrationRemovesTheScriptsKeysAndKeepsNoRemoveAndOthersKeys) {
    // Another class and another module's value under keys the script never removes.
    auto other = Key::create(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}\\InprocServer32");
    // An empty name sets the key's default value, which for InprocServer32 is the server's path.
    ASSERT_TRUE(other && other->setString({}, "/elsewhere/other.so"));
    auto modules = Key::create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules");
    ASSERT_TRUE(modules && modules->setString("Other", "{00000000-1111-2222-3333-444444444444}"));
    // Taken after the foreign entries are made, so both are part of what must survive.
    const auto before = store();

    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    // The class key goes whole, with what others put in it.
    ASSERT_TRUE(Key::create(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kWidget + "\\Stray"));
    ASSERT_EQ(entry("DllUnregisterServer"), S_OK);
    // The keys marked NoRemove, with the hive's own parents. ComponentTest is missing because it
    // has no such mark, and so is the TestGadget value under Import.
    const std::set<std::string> kept = {
        "HKLM\\SOFTWARE",           "HKLM\\SOFTWARE\\Classes",           "HKLM\\SOFTWARE\\Classes\\CLSID",
        "HKLM\\SOFTWARE\\Orbel",    "HKLM\\SOFTWARE\\Orbel\\Modules",    "HKLM\\SOFTWARE\\Orbel\\Categories",
        "HKLM\\SOFTWARE\\Orbel\\Categories\\Import",
    };
    EXPECT_THAT(store(), ::testing::ContainerEq(unite(before, kept)));
    // Unregistering when the keys are already gone must also succeed and leave the rest alone.
    ASSERT_EQ(entry("DllUnregisterServer"), S_OK);
    EXPECT_THAT(store(), ::testing::ContainerEq(unite(before, kept)));
}

TEST_F(Components, CreatesRegisteredClassesByProgIdAndByClsid) {
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    void* object = nullptr;

    // The widget's version-independent name has only CurVer; names match whatever their case.
    const std::pair<const char*, const char*> byName[] = {
        {"Orbel.TestWidget.1", "widget"},
        {"Orbel.TestWidget", "widget"},
        {"orbel.testgadget.1", "gadget"},
        {"ORBEL.TESTGADGET", "gadget"},
    };
    // Orbel.TestWidget has no CLSID of its own, so the lookup goes through CurVer to
    // Orbel.TestWidget.1 and takes the CLSID there. Each object is released by kindOf before the
    // next name is tried.
    for (const auto& [progid, kind] : byName) {
        EXPECT_EQ(Runtime::create_by_progid(progid, nullptr, IID_ITestThing, &object), S_OK) << progid;
        EXPECT_EQ(kindOf(object), kind) << progid;
    }

    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"Orbel.TestGadget.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestGadget);
    LPOLESTR progid = nullptr;
    // Gives back the versioned name from the class's ProgID key, not the version-independent one.
    // The text is allocated for the caller, so it is compared first and then freed with
    // CoTaskMemFree.
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestWidget, &progid), S_OK);
    EXPECT_EQ(std::u16string_view(progid), u"Orbel.TestWidget.1");
    CoTaskMemFree(progid);

    ASSERT_EQ(CoCreateInstance(CLSID_TestGadget, nullptr, CLSCTX_INPROC_SERVER, IID_ITestThing, &object), S_OK);
    EXPECT_EQ(kindOf(object), "gadget");
    IClassFactory* factory = nullptr;
    // Takes creation in its two steps, class object first and instance second, which the calls
    // above do in one.
    ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_ALL, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestThing, &object), S_OK);
    EXPECT_EQ(kindOf(object), "widget");
    // The widget made by the factory is already released; the factory's own reference is separate
    // and is given back here.
    factory->Release();

    // A Windows module name with no folder is found by its alias beside the program, where
    // the build puts the test module.
    ASSERT_TRUE(Key::open(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kWidget + "\\InprocServer32")
                    ->setString({}, "Component_Test_Module.DLL"));
    // By the loader's alias rule the registered name turns into component_test_module.so, with
    // lower case and a new extension.
    ASSERT_EQ(Runtime::create(CLSID_TestWidget, nullptr, IID_ITestThing, &object), S_OK);
    EXPECT_EQ(kindOf(object), "widget");
}

TEST_F(Components, AnAggregatedObjectAnswersForItsOuterObject) {
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    // Must outlive the widget, which holds a bare pointer to it.
    Outer outer;
    IUnknown* inner = nullptr;
    // An outer object may ask for IID_IUnknown alone at creation. The result is the inner unknown
    // with one reference, and outer.count is still 1.
    ASSERT_EQ(Runtime::create(CLSID_TestWidget, &outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    outer.inner = inner;

    ITestThing* face = nullptr;
    // Asked on the inner unknown, yet the reference goes through the face to the outer object,
    // whose count rises from 1 to 2.
    ASSERT_EQ(inner->QueryInterface(IID_ITestThing, reinterpret_cast<void**>(&face)), S_OK);
    EXPECT_STREQ(face->kind(), "widget");
    EXPECT_EQ(outer.count, 2u);  // the face's reference is the outer object's
    IUnknown* identity = nullptr;
    // The face passes the question to the outer object, which answers with itself and counts to 3.
    // This is the COM identity rule: the inner unknown must not show through an interface of the
    // aggregate.
    ASSERT_EQ(face->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, &outer);
    // The two releases bring the outer count from 3 to 2 and then to 1.
    identity->Release();
    face->Release();
    EXPECT_EQ(outer.count, 1u);
    // Drops the inner unknown's single reference, which deletes the widget. The module then
    // reports that it can unload, so the widget's hold on it is gone as well.
    inner->Release();
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);
}

TEST_F(Components, EachFailureGivesItsError) {
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    // Registers a file as the in-process server of a class. The assertion inside leaves only the
    // lambda, not the test.
    auto serveFrom = [](const char* clsid, const std::string& file) {
        auto server = Key::create(HKEY_CLASSES_ROOT, std::string("CLSID\\") + clsid + "\\InprocServer32");
        ASSERT_TRUE(server && server->setString({}, file));
    };
    auto setDefault = [](const std::string& path, const std::string& value) {
        auto key = Key::create(HKEY_CLASSES_ROOT, path);
        ASSERT_TRUE(key && key->setString({}, value));
    };
    // Five ids that fail at successive stages: no key at all, a key without a server, a server
    // file that does not exist, a library that is no component module, and a module that does not
    // know the class.
    const CLSID unknown = *GUID::parse("{0BADC1A5-0000-4000-8000-000000000001}");
    const CLSID noServer = *GUID::parse("{0BADC1A5-0000-4000-8000-000000000002}");
    const CLSID missingFile = *GUID::parse("{0BADC1A5-0000-4000-8000-000000000003}");
    const CLSID notComponent = *GUID::parse("{0BADC1A5-0000-4000-8000-000000000004}");
    const CLSID notServed = *GUID::parse("{0BADC1A5-0000-4000-8000-000000000005}");
    // Only the class key is made, without InprocServer32 below it.
    ASSERT_TRUE(Key::create(HKEY_CLASSES_ROOT, "CLSID\\" + noServer.to_string()));
    serveFrom("{0BADC1A5-0000-4000-8000-000000000003}", (testHome() / "gone.so").string());
    serveFrom("{0BADC1A5-0000-4000-8000-000000000004}", PLATFORM_TEST_MODULE);
    // The file is the real test module, but its class table has no entry for this id.
    serveFrom("{0BADC1A5-0000-4000-8000-000000000005}", modulePath_);
    // The key Holder\Inner\CLSID exists and names a real class, so a lookup that took the name as
    // a path would create a widget. The name must be refused instead.
    setDefault(std::string("Holder\\Inner\\CLSID"), kWidget);
    // Two names that point at each other: the lookup must end with an error and not follow CurVer
    // forever.
    setDefault("Loop.A\\CurVer", "Loop.B");
    setDefault("Loop.B\\CurVer", "Loop.A");
    setDefault("Broken.Name\\CLSID", "not a class id");
    Outer outer;

    // One failing call with the HRESULT it must give; the label is printed when an expectation
    // fails.
    struct Case {
        const char* what;
        std::function<HRESULT(void**)> call;
        HRESULT expected;
    };
    // The lambdas capture the ids and the outer object by reference, which holds because the array
    // is used up inside this test.
    const Case cases[] = {
        {"unknown ProgID", [](void** out) { return Runtime::create_by_progid("Orbel.NoSuchThing", nullptr, IID_IUnknown, out); },
         CO_E_CLASSSTRING},
        {"ProgID that is a path in the store",
         [](void** out) { return Runtime::create_by_progid("Holder\\Inner", nullptr, IID_IUnknown, out); },
         CO_E_CLASSSTRING},
        {"CurVer loop", [](void** out) { return Runtime::create_by_progid("Loop.A", nullptr, IID_IUnknown, out); },
         CO_E_CLASSSTRING},
        {"ProgID whose CLSID is no class id",
         [](void** out) { return Runtime::create_by_progid("Broken.Name", nullptr, IID_IUnknown, out); },
         CO_E_CLASSSTRING},
        {"unregistered CLSID", [&](void** out) { return Runtime::create(unknown, nullptr, IID_IUnknown, out); },
         REGDB_E_CLASSNOTREG},
        {"class without an in-process server",
         [&](void** out) { return Runtime::create(noServer, nullptr, IID_IUnknown, out); }, REGDB_E_CLASSNOTREG},
        {"in-process server not asked for",
         [](void** out) { return CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, out); },
         CO_E_SERVER_EXEC_FAILURE},  // no process serves it
        {"module file missing", [&](void** out) { return Runtime::create(missingFile, nullptr, IID_IUnknown, out); },
         CO_E_DLLNOTFOUND},
        {"library that is no component module",
         [&](void** out) { return Runtime::create(notComponent, nullptr, IID_IUnknown, out); }, CO_E_ERRORINDLL},
        {"class its module does not serve",
         [&](void** out) { return CoGetClassObject(notServed, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, out); },
         CLASS_E_CLASSNOTAVAILABLE},
        {"outer object asking for another interface",
         [&](void** out) { return Runtime::create(CLSID_TestWidget, &outer, IID_ITestThing, out); }, E_INVALIDARG},
        {"outer object for a class that does not aggregate",
         [&](void** out) { return Runtime::create(CLSID_TestGadget, &outer, IID_IUnknown, out); },
         CLASS_E_NOAGGREGATION},
    };
    for (const auto& c : cases) {
        // Starts as a pointer that is not null, so the null check below proves that the failing
        // call cleared it.
        void* out = &outer;
        EXPECT_EQ(c.call(&out), c.expected) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
    }
    // The two refused aggregations must leave no reference behind on the outer object.
    EXPECT_EQ(outer.count, 1u);
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);

    // Starts as a valid id for the same reason: a failed lookup must overwrite it with GUID_NULL.
    CLSID clsid = CLSID_TestWidget;
    EXPECT_EQ(CLSIDFromProgID(u"Orbel.NoSuchThing", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);
    // A local array gives the pointer a start value that is not null. Nothing is allocated on
    // failure, so nothing is freed.
    OLECHAR untouched[] = u"untouched";
    LPOLESTR progid = untouched;
    EXPECT_EQ(ProgIDFromCLSID(unknown, &progid), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progid, nullptr);
}

TEST_F(Components, TheModuleCanUnloadOnceEveryObjectAndLockIsGone) {
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);

    IClassFactory* factory = nullptr;
    // The factory is held through the whole test, so every answer below shows what locks and
    // objects do while a class object exists.
    ASSERT_EQ(Runtime::class_object(CLSID_TestWidget, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);  // a class object alone keeps nothing
    ASSERT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(entry("DllCanUnloadNow"), S_FALSE);

    void* widget = nullptr;
    void* gadget = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestThing, &widget), S_OK);
    ASSERT_EQ(Runtime::create(CLSID_TestGadget, nullptr, IID_ITestThing, &gadget), S_OK);
    // The lock is dropped while both objects live, so the S_FALSE that follows can come only from
    // them.
    ASSERT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(entry("DllCanUnloadNow"), S_FALSE);
    // One object remains after this release, and it is enough to keep the module; the second
    // release lets it go.
    static_cast<ITestThing*>(widget)->Release();
    EXPECT_EQ(entry("DllCanUnloadNow"), S_FALSE);
    static_cast<ITestThing*>(gadget)->Release();
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);

    // An object that does not give the interface asked for goes at once.
    EXPECT_EQ(Runtime::create(CLSID_TestGadget, nullptr, IID_IClassFactory, &gadget), E_NOINTERFACE);
    // The pointer still held the address of the released gadget, so the null here was written by
    // the failing call.
    EXPECT_EQ(gadget, nullptr);
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);
    // An unlock without a lock is refused and changes nothing.
    EXPECT_EQ(factory->LockServer(0), E_UNEXPECTED);
    // Shows that the refused unlock left the count at 0. Had it gone down to -1, this lock would
    // bring it back to 0 and the module would wrongly report that it can unload.
    ASSERT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(entry("DllCanUnloadNow"), S_FALSE);
    ASSERT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);
    factory->Release();
}

TEST(ModuleLoader, MapsWindowsModuleNamesToOurFiles) {
    // Windows extensions turn into .so and the name into lower case, as with BASEKIT.DLL.
    // TREVAST.OCX maps to a differently named library, and names ending in .so or .exe stay as
    // they are.
    const std::pair<const char*, const char*> aliases[] = {
        {"TREVAST.OCX", "liborbel.so"}, {"BASEKIT.DLL", "basekit.so"}, {"MsgHoo32.ocx", "msghoo32.so"},
        {"thing.so", "thing.so"},       {"tool.exe", "tool.exe"},
    };
    for (const auto& [name, file] : aliases) EXPECT_EQ(ModuleLoader::alias(name), file) << name;

    const fs::path folder = testHome() / "Modules";
    fs::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the file is there for the calls
    // below. Its content is no library: resolve looks for a file and does not load it.
    std::ofstream(folder / "thing.so") << "not loaded here";
    const std::string folderText = folder.string();
    // The folder is kept as given and the alias is applied to the file name alone. The next line
    // shows that a backslash separates the folder as well.
    EXPECT_EQ(ModuleLoader::resolve(folderText + "/THING.DLL"), folder / "thing.so");
    EXPECT_EQ(ModuleLoader::resolve(folderText + "\\thing.so"), folder / "thing.so");
    // A name with a folder whose aliased file does not exist gives no path.
    EXPECT_EQ(ModuleLoader::resolve(folderText + "/other.dll"), std::nullopt);
    // A bare name is looked for in the module folders, not in the current folder.
    EXPECT_EQ(ModuleLoader::resolve("Thing.Ocx"), std::nullopt);
    // The variable lists folders separated by colons and is searched in order; one that does not
    // exist is passed over.
    platform::sys::setEnv("ORBEL_MODULE_PATH", "/nonexistent:" + folderText);
    EXPECT_EQ(ModuleLoader::resolve("Thing.Ocx"), folder / "thing.so");
    // The environment belongs to the whole process, so the variable is cleared for later tests.
    // The checks above are EXPECT, which do not return, so this line is reached even when one
    // fails.
    platform::sys::unsetEnv("ORBEL_MODULE_PATH");
}

TEST(RegScript, RefusesBrokenScriptsSayingWhereAndWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"HKXX { }", "line 1: 'HKXX' is no registry root"},
        {"HKCR\n{\n  Key = s 'open\n}", "line 3: a quoted text without its closing quote"},
        {"HKCR\n{\n  Key = s '%NOPE%'\n}", "line 3: nothing is given for %NOPE%"},
        {"HKCR { Key = s '50%' }", "without its closing '%'"},
        {"HKCR { Key = d 'x12' }", "is no 32-bit unsigned number"},
        {"HKCR { Key = d 4294967296 }", "is no 32-bit unsigned number"},
        {"HKCR { Key = q 'x' }", "'q' is no value type"},
        {"HKCR { Key { val = s 'x' } }", "expected the value's name, found '='"},
        {"HKCR { 'a\\b' }", "holds a path separator"},
        {"HKCR { val X = s 'x' }", "a named value belongs under a key"},
        {"HKCR { Key {", "the script ends before its closing '}'"},
        {"HKCR Key", "expected '{' after the root, found 'Key'"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(RegScript::parse(text, {{"MODULE", "/m.so"}}, &error)) << text;
        // Compares a part of the message, so cases that give no line number leave that open.
        EXPECT_THAT(error, ::testing::HasSubstr(message)) << text;
    }
}

TEST(RegScript, WritesQuotedNamesNumbersAndReplacements) {
    std::string error;
    // Covers the forms the module's scripts do not use: a root in lower case, a quote doubled
    // inside a text, %% for a percent sign, and a replacement whose name differs in case from the
    // one given.
    auto script = RegScript::parse(R"(
        hkey_current_user
        {
            'Quoted Key' = s 'it''s 100%% %name%'
            {
                val Hex = d 0x10
                val Decimal = d 42
                'val' = s 'a key named val'
            }
        })",
                                   {{"NAME", "Orbel"}}, &error);
    ASSERT_TRUE(script) << error;
    // Parsing alone writes nothing to the registry; apply does.
    ASSERT_EQ(script->apply(&error), S_OK) << error;
    auto key = Key::open(HKEY_CURRENT_USER, "Quoted Key");
    ASSERT_TRUE(key);
    // Without a name, getString reads the default value. The text it''s 100%% %name% has become
    // it's 100% Orbel.
    EXPECT_EQ(key->getString(), "it's 100% Orbel");
    EXPECT_EQ(key->getDword("Hex"), 16u);
    EXPECT_EQ(key->getDword("Decimal"), 42u);
    // In quotes, val is an ordinary key name and not the keyword for a named value.
    EXPECT_EQ(Key::open(HKEY_CURRENT_USER, "Quoted Key\\val")->getString(), "a key named val");

    // The key has no NoRemove, so it goes with its values and its subkey.
    ASSERT_EQ(script->remove(&error), S_OK) << error;
    EXPECT_FALSE(Key::exists(HKEY_CURRENT_USER, "Quoted Key"));
}

// A module without a type library, a missing module and a file that is no module have none
// to give (the tools' tests walk one that has).
TEST(TypeLibFromModule, IsRefusedWhereThereIsNone) {
    const fs::path notModule = testHome() / "plain.so";
    // Written and closed in one statement, so the file is complete before the loop tries to load
    // it.
    std::ofstream(notModule) << "not a module";
    for (const std::string& path : {std::string(COMPONENT_TEST_MODULE), (testHome() / "missing.so").string(),
                                    notModule.string()}) {
        // A made-up pointer that is not null and is not followed; the call must replace it with
        // null when it fails.
        ITypeLib* lib = reinterpret_cast<ITypeLib*>(1);
        EXPECT_EQ(LoadTypeLib(path, &lib), TYPE_E_CANTLOADLIBRARY) << path;
        EXPECT_EQ(lib, nullptr);
    }
}
