// RegComp on a temporary registry with the tools' test module: registration through the
// module's own entry points, the categories and user type names of its component, and the
// boxes of each outcome.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/categories.h"
#include "platform/com/loader.h"
#include "platform/com/typelibload.h"
#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"
#include "tools/compregister/ORBCOMP.h"
#include "tools/compregister/REGCOMP.h"
#include "tools/tests/component_module.h"

namespace fs = std::filesystem;
using namespace platform::com;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;
using platform::testing::scriptedPrompter;
using platform::testing::testHome;
namespace ui = platform::ui;

namespace {

constexpr const char* kRegistered = "Successfully registered component.";
constexpr const char* kUnregistered = "Successfully unregistered component.";
constexpr const char* kNotFound =
    "IOrbelComponent interface not found. OrbelGIS compatible\ncomponents should implement IOrbelComponent.";
constexpr const char* kLoadFailed = "Failed to load specified module.";

int regCompRaw(const char* line) {
    static auto* entry = ModuleLoader::open(COMPREGISTER_MODULE)->function<decltype(&RegComp)>("RegComp");
    return entry(line);
}
int regComp(const std::string& line) { return regCompRaw(line.c_str()); }

// A path with '\' between its folders: unquoted, '/' would start a switch.
std::string backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// The boxes shown, as caption-checked texts with their icons.
std::vector<std::pair<std::string, unsigned>> shown() {
    std::vector<std::pair<std::string, unsigned>> out;
    for (const auto& box : scriptedPrompter().boxes()) {
        EXPECT_EQ(box.caption, "Orbel Component Registration");
        out.push_back({box.text, static_cast<unsigned>(box.icon)});
    }
    return out;
}

using Boxes = std::vector<std::pair<std::string, unsigned>>;
constexpr unsigned kInfo = ui::MB_ICONINFORMATION, kWarn = ui::MB_ICONEXCLAMATION;

std::vector<std::string> texts(const std::vector<GUID>& guids) {
    std::vector<std::string> out;
    for (const GUID& g : guids) out.push_back(g.to_string());
    return out;
}

bool componentRegistered() { return Key::exists(HKEY_CLASSES_ROOT, std::string("CLSID\\") + toolstest::kComponent); }

TEST(RegComp, RecordsTheCategoriesAndNamesOfTheComponent) {
    scriptedPrompter().expect(ui::IDOK, kRegistered);
    EXPECT_EQ(regComp(quoted(TOOLS_TEST_MODULE)), 0);
    EXPECT_EQ(shown(), (Boxes{{kRegistered, kInfo}}));
    // The module's own registration ran.
    EXPECT_TRUE(componentRegistered());
    EXPECT_TRUE(Key::exists(HKEY_CLASSES_ROOT, "Orbel.ToolsHelper.1"));
    // All three implemented categories; of the required ones, the one that is a GUID.
    EXPECT_EQ(texts(Categories::implemented(toolstest::CLSID_Component)),
              (std::vector<std::string>(std::begin(toolstest::kImplemented), std::end(toolstest::kImplemented))));
    EXPECT_EQ(texts(Categories::required(toolstest::CLSID_Component)), (std::vector<std::string>{toolstest::kRequired}));
    const std::string aux = std::string("SOFTWARE\\Classes\\CLSID\\") + toolstest::kComponent + "\\AuxUserType\\";
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, aux + "1")->getString(), "Orbel Tools Test Component");
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, aux + "2")->getString(), "Tools Component");
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, aux + "3")->getString(), "Orbel Tools");
    // The other class answers no component interface and gets nothing.
    EXPECT_TRUE(Categories::implemented(toolstest::CLSID_Helper).empty());
    EXPECT_FALSE(Categories::user_type(toolstest::CLSID_Helper, 1));
    // What the categories find.
    EXPECT_EQ(Categories::classes_implementing(*GUID::parse(toolstest::kImplemented[1]),
                                               std::vector{*GUID::parse(toolstest::kRequired)}),
              (std::vector<CLSID>{toolstest::CLSID_Component}));
}

TEST(RegComp, AModuleWithoutTheComponentInterfaceIsStillRegistered) {
    scriptedPrompter().expect(ui::IDOK, "not found");
    regComp(quoted(TOOLS_PLAIN_TEST_MODULE));
    EXPECT_EQ(shown(), (Boxes{{kNotFound, kInfo}}));
    EXPECT_TRUE(componentRegistered());
    EXPECT_TRUE(Categories::implemented(toolstest::CLSID_Component).empty());
}

TEST(RegComp, UnregisterAloneOrThenRegister) {
    scriptedPrompter().expect(ui::IDOK, kRegistered);
    regComp(quoted(TOOLS_TEST_MODULE));
    scriptedPrompter().expect(ui::IDOK, kUnregistered);
    regComp("/u " + quoted(TOOLS_TEST_MODULE));
    EXPECT_FALSE(componentRegistered());
    scriptedPrompter().expect(ui::IDOK, kUnregistered).expect(ui::IDOK, kRegistered);
    regComp("/u /r " + quoted(TOOLS_TEST_MODULE));
    EXPECT_TRUE(componentRegistered());
    // /r then /u on the line: still unregistration first. A switch's word is skipped whole.
    scriptedPrompter().expect(ui::IDOK, kUnregistered).expect(ui::IDOK, kRegistered);
    regComp("/register /unregister " + quoted(TOOLS_TEST_MODULE));
    EXPECT_EQ(shown(), (Boxes{{kRegistered, kInfo},
                              {kUnregistered, kInfo},
                              {kUnregistered, kInfo},
                              {kRegistered, kInfo},
                              {kUnregistered, kInfo},
                              {kRegistered, kInfo}}));
}

TEST(RegComp, APathInQuotesMayHoldBlanks) {
    const fs::path folder = testHome() / "my modules";
    fs::create_directories(folder);
    const fs::path copy = folder / "tools test.so";
    fs::copy_file(TOOLS_TEST_MODULE, copy);
    scriptedPrompter().expect(ui::IDOK, kLoadFailed);
    regComp(backslashed(copy.string()));  // unquoted: the name ends at the first blank
    scriptedPrompter().expect(ui::IDOK, kRegistered);
    regComp("/r " + quoted(copy.string()));
    EXPECT_EQ(shown(), (Boxes{{kLoadFailed, kWarn}, {kRegistered, kInfo}}));
    EXPECT_NE(Key::open(HKEY_CLASSES_ROOT, std::string("CLSID\\") + toolstest::kComponent + "\\InprocServer32")
                  ->getString()
                  ->find("tools test.so"),
              std::string::npos);
    // A name may start with a backslash and run unquoted.
    scriptedPrompter().expect(ui::IDOK, kRegistered);
    regComp(backslashed(TOOLS_TEST_MODULE));
}

TEST(RegComp, EachFailureShowsItsWarning) {
    struct Case {
        std::string line;
        std::string box;
    } cases[] = {
        {quoted((testHome() / "missing.so").string()), kLoadFailed},
        {"/u " + quoted((testHome() / "missing.so").string()), kLoadFailed},
        {quoted(PLATFORM_TEST_MODULE), "Can't find/error calling standard entry point: DllRegisterServer"},
        {"/u " + quoted(PLATFORM_TEST_MODULE), "Can't find/error calling standard entry point: DllUnregisterServer"},
        // Registered by its entry point, but it carries no type library.
        {quoted(COMPONENT_TEST_MODULE), "Error (-2147312566) occurred during registration."},
    };
    for (const Case& c : cases) {
        scriptedPrompter().expect(ui::IDOK, c.box);
        EXPECT_EQ(regComp(c.line), 0);
        ASSERT_FALSE(scriptedPrompter().boxes().empty()) << c.line;
        EXPECT_EQ(scriptedPrompter().boxes().back().text, c.box) << c.line;
        EXPECT_EQ(static_cast<unsigned>(scriptedPrompter().boxes().back().icon), kWarn) << c.line;
    }
}

TEST(RegComp, SilentShowsNothingButTheUsageNotice) {
    regComp("/s " + quoted(TOOLS_TEST_MODULE));
    regComp("/s " + quoted((testHome() / "missing.so").string()));
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
    EXPECT_TRUE(componentRegistered());
    const std::string usage =
        "Usage: regcomp [/r] [/u] [/s] [/?] dllname\nr - register component (assumed default)\nu - unregister "
        "component\ns - silent operation\n? - display this notice\n/r and /u swicthes may be combined.";
    for (const std::string& line : std::vector<std::string>{"", "/s", "/? " + quoted(TOOLS_TEST_MODULE), "/r /u", "  ,;  "}) {
        scriptedPrompter().expect(ui::IDOK, "Usage: regcomp");
        regComp(line);
        EXPECT_EQ(scriptedPrompter().boxes().back().text, usage) << line;
        EXPECT_EQ(static_cast<unsigned>(scriptedPrompter().boxes().back().icon), kInfo);
    }
    scriptedPrompter().expect(ui::IDOK, "Usage: regcomp");
    EXPECT_EQ(regCompRaw(nullptr), 0);
}

// The module's type library found from its path, walked by coclass; its coclasses create
// their objects through the module, registered or not.
TEST(TypeLibFromModule, WalksCoclassesAndCreatesThem) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadTypeLib(TOOLS_TEST_MODULE, &lib), S_OK);
    ASSERT_EQ(lib->GetTypeInfoCount(), 3u);
    TYPEKIND kinds[4];
    for (UINT i = 0; i < 3; ++i) ASSERT_EQ(lib->GetTypeInfoType(i, &kinds[i]), S_OK);
    EXPECT_EQ(kinds[0], TKIND_COCLASS);
    EXPECT_EQ(kinds[1], TKIND_COCLASS);
    EXPECT_EQ(kinds[2], TKIND_DISPATCH);
    EXPECT_EQ(lib->GetTypeInfoType(3, &kinds[3]), TYPE_E_ELEMENTNOTFOUND);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(lib->GetTypeInfo(3, &info), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(lib->library_desc()->libid, toolstest::LIBID_ToolsTest);

    struct Case {
        UINT index;
        IID iid;
        HRESULT want;
    } cases[] = {
        {0, IID_IOrbelComponent, S_OK},
        {0, IID_IUnknown, S_OK},
        {1, IID_IOrbelComponent, E_NOINTERFACE},
        {2, IID_IUnknown, TYPE_E_WRONGTYPEKIND},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(lib->GetTypeInfo(c.index, &info), S_OK);
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(info->CreateInstance(nullptr, c.iid, &object), c.want) << c.index;
        EXPECT_EQ(object != nullptr, c.want == S_OK);
        if (object) {
            BSTR name = nullptr;
            if (c.iid == IID_IOrbelComponent) {
                auto* component = static_cast<IOrbelComponent*>(object);
                EXPECT_EQ(component->GetName(1, &name), S_OK);
                EXPECT_EQ(BStr::adopt(name).utf8(), "Tools Component");
            }
            static_cast<IUnknown*>(object)->Release();
        }
        info->Release();
    }
    ASSERT_EQ(lib->GetTypeInfoOfGuid(toolstest::CLSID_Helper, &info), S_OK);
    GUID guid;
    info->GetGuid(&guid);
    EXPECT_EQ(guid, toolstest::CLSID_Helper);
    info->Release();
    EXPECT_EQ(lib->GetTypeInfoOfGuid(GUID_NULL, &info), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(lib->Release(), 0u);
    EXPECT_FALSE(componentRegistered());
}

}  // namespace
