// Loading the module registry from a settings file, with modules registered in the test's
// own store.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/exchange/MODMAN.h"
#include "core/view/tests/image_module.h"
#include "platform/registry/registry.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "platform/win/keystate.h"

using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;

namespace {

constexpr const char* SELFREG = "CORE_EXPORT_TEST_MODULE";
// Module and class share one name, which is why it stands twice in the path. The tests take the
// presence of this key as the sign that the module registered itself.
const std::string SELFREG_FORMATS = std::string("SOFTWARE\\Orbel\\Modules\\") + SELFREG + "\\" + SELFREG + "\\FileFormats";

// Each call overwrites the same file, so only the latest settings count. The temporary stream
// closes at the end of its statement, so the text is written out before the path is returned.
std::string WriteSettings(const std::string& text) {
    const std::string path = (platform::testing::testHome() / "engine.ini").string();
    std::ofstream(path) << text;
    return path;
}

// A class of the image test module under a program name, and the module's key with the
// class sub-keys given.
void RegisterClass(const std::string& progID, const CLSID& clsid) {
    auto prog = Key::create(HKEY_CLASSES_ROOT, progID + "\\CLSID");
    ASSERT_TRUE(prog && prog->setString("", clsid.to_string()));
    // Program names may share a class, as three do below; this key is then written again with the
    // same value.
    auto server = Key::create(HKEY_CLASSES_ROOT, "CLSID\\" + clsid.to_string() + "\\InprocServer32");
    ASSERT_TRUE(server && server->setString("", IMAGE_TEST_MODULE));
}
// The sub-keys stay empty, since their names alone matter. A name need not be a registered class,
// which the NOT_A_CLASS case relies on.
void RegisterModule(const std::string& module, const std::vector<std::string>& classes) {
    for (const std::string& c : classes) ASSERT_TRUE(Key::create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\" + module + "\\" + c));
}

// Starts from a null module and hands each record found back to FindModule to get the next. A
// record reads module/class/sequence/flags, for instance "TWO/TWO_A/1/2".
std::vector<std::string> WalkRecords(const clsModuleManager& manager, const char* category) {
    std::vector<std::string> names;
    clsModule* module = nullptr;
    while (manager.FindModule(category, &module))
        names.push_back(module->GetModuleName() + "/" + module->GetClassName() + "/" + std::to_string(module->GetSequence()) + "/" +
                        std::to_string(module->GetFlags()));
    return names;
}

// Names the engine file without a folder, for the case where LoadModules has no engine folder to
// turn to.
class NoFolderEngine : public clsModuleManager {
protected:
    std::string GetEngineFile() const override { return "engine.so"; }
};

// Points the component loader at the self-registering module.
class ModulePath {
public:
    // Set for the life of the object; the destructor unsets it even when an ASSERT leaves the test
    // early, so later tests do not see the folder.
    ModulePath() { platform::sys::setEnv("ORBEL_MODULE_PATH", EXPTEST_FOLDER); }
    ~ModulePath() { platform::sys::unsetEnv("ORBEL_MODULE_PATH"); }
};

}  // namespace

TEST(ModuleLoading, SettingsGiveRecordsInOrderWithTheirFlags) {
    image_test::LoadedModule loaded;
    ASSERT_TRUE(loaded.Open(IMAGE_TEST_MODULE)) << loaded.error();
    RegisterClass("DESIGNFILE_IN", image_test::CLSID_TestImage);
    RegisterClass("PLAIN_IN", image_test::CLSID_TestImage);
    RegisterClass("TWO_A", image_test::CLSID_TestImage);
    RegisterClass("TWO_B", image_test::CLSID_TestBlank);
    RegisterModule("DESIGNFILE_IN", {"DESIGNFILE_IN"});
    RegisterModule("PLAIN_IN", {"PLAIN_IN", "NOT_A_CLASS"});
    RegisterModule("TWO", {"TWO_A", "TWO_B"});
    // The number after the dot gives the sequence, not the place in the file: Import.2 is written
    // first but comes second. The letters d and pF come out as flags 1 and 2, and the empty
    // Import.3 gives no record.
    const std::string ini = WriteSettings(
        "[Modules]\n"
        "Import.2=PLAIN_IN\n"
        "Import.1={6C1F2A01-3B4D-4E5F-8A9B-0C1D2E3F4051},DESIGNFILE_IN,d\n"
        "Export.1=TWO,pF\n"
        "Import.3=\n");

    clsModuleManager manager;
    ASSERT_TRUE(manager.LoadModules(ini.c_str()));
    EXPECT_EQ(WalkRecords(manager, "import"), (std::vector<std::string>{"DESIGNFILE_IN/DESIGNFILE_IN/1/1", "PLAIN_IN/PLAIN_IN/2/0"}));
    // Two class sub-keys give two records; a sub-key that is no class (of PLAIN_IN) gives none.
    EXPECT_EQ(WalkRecords(manager, "EXPORT"), (std::vector<std::string>{"TWO/TWO_A/1/2", "TWO/TWO_B/1/2"}));
    // The text has one entry per record, so TWO stands twice, and Export sorts before Import.
    EXPECT_EQ(manager.GetModuleListText(), "TWO;TWO;DESIGNFILE_IN;PLAIN_IN;");
    // Only records without flags hold their factory from the start.
    for (std::int32_t i = 0; i < manager.GetCount(); ++i)
        EXPECT_EQ(manager.GetModule(i)->GetHeldFactory() != nullptr, manager.GetModule(i)->GetFlags() == 0) << i;
    // Registration wrote the category.
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Categories\\Import\\DESIGNFILE_IN")->getString(),
              image_test::CLSID_TestImage.to_string());

    // Loading again adds the records again.
    ASSERT_TRUE(manager.LoadModules(ini.c_str()));
    // Four records from each load: two of TWO and one each of DESIGNFILE_IN and PLAIN_IN.
    EXPECT_EQ(manager.GetCount(), 8);
}

TEST(ModuleLoading, EmptySectionWithoutEngineFolderLoadsNothing) {
    const std::string ini = WriteSettings("[General]\nX=1\n");
    NoFolderEngine manager;
    EXPECT_FALSE(manager.LoadModules(ini.c_str()));
    EXPECT_EQ(manager.GetCount(), 0);
    // With the engine's folder the file is looked for there, and its absence is no failure.
    clsModuleManager engine;
    EXPECT_TRUE(engine.LoadModules("no-such-settings.ini"));
    EXPECT_EQ(engine.GetCount(), 0);
}

TEST(ModuleLoading, UnregisteredModuleRegistersItselfAndShiftOrSettingForceIt) {
    ModulePath path;
    // Before registration the class has no server entry and the lookup answers this fixed text;
    // after the load below, the same call must answer something else.
    EXPECT_EQ(GetInProcServerPath(CLSID{0x5E0C7A11, 0x92B4, 0x4C3D, {0x8E, 0x6F, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F}}),
              "<InProcServer32 unknown>");
    const std::string listed = std::string("[Modules]\nExport.1=") + SELFREG + "\n";
    {
        clsModuleManager manager;
        ASSERT_TRUE(manager.LoadModules(WriteSettings(listed).c_str()));
        EXPECT_EQ(manager.GetModuleListText(), std::string(SELFREG) + ";");
    }
    EXPECT_TRUE(Key::exists(HKEY_LOCAL_MACHINE, SELFREG_FORMATS));
    EXPECT_NE(GetInProcServerPath(CLSID{0x5E0C7A11, 0x92B4, 0x4C3D, {0x8E, 0x6F, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F}}),
              "<InProcServer32 unknown>");

    // Registered with its server file: not registered again, unless forced.
    struct Case {
        const char* name;
        bool shift;
        const char* general;
        bool registers;
    };
    const Case cases[] = {
        {"registered", false, "", false},
        {"shift held", true, "", true},
        {"AlwaysRegister", false, "[General]\nAlwaysRegister=1\n", true},
        {"AlwaysRegister 0", false, "[General]\nAlwaysRegister=0\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the formats key goes; the server registration stays. If the key is back after the
        // load, the module was made to register again.
        Key::deleteTree(HKEY_LOCAL_MACHINE, SELFREG_FORMATS);
        platform::win::KeyStateTable* keys = nullptr;
        if (c.shift) {
            auto table = std::make_unique<platform::win::KeyStateTable>();
            table->press(platform::win::VK_SHIFT);
            // The table itself is moved into the key state source; this pointer only remembers
            // that one was installed.
            keys = table.get();
            platform::win::installKeyStateSource(std::move(table));
        }
        clsModuleManager manager;
        ASSERT_TRUE(manager.LoadModules(WriteSettings(listed + c.general).c_str()));
        // Takes the pressed key away again, otherwise the later "AlwaysRegister 0" case would
        // still see Shift held and register.
        if (keys) platform::win::installKeyStateSource(nullptr);
        // The record is loaded in every case; only the registration differs.
        EXPECT_EQ(manager.GetCount(), 1);
        EXPECT_EQ(Key::exists(HKEY_LOCAL_MACHINE, SELFREG_FORMATS), c.registers);
    }
}

TEST(ModuleLoading, ModuleThatCannotBeFoundIsSkipped) {
    ModulePath path;
    clsModuleManager manager;
    // The load as a whole still succeeds, because a module that is not found costs only its own
    // line. CheckModule, asked for that module by name, does report the failure.
    ASSERT_TRUE(manager.LoadModules(WriteSettings("[Modules]\nImport.1=NO_SUCH_MODULE,D\n").c_str()));
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_EQ(manager.CheckModule("NO_SUCH_MODULE"), E_FAIL);
}
