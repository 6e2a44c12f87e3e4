// The registry scrubber on a temporary registry: the ProgID rule, class keys, type libraries
// with their classes and interfaces, show-only and silent runs, INI lists and the boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"
#include "tools/regclean/REGSCRUB.h"
#include "tools/tests/component_module.h"

namespace fs = std::filesystem;
using namespace platform::com;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;
using platform::testing::scriptedPrompter;
using platform::testing::testHome;
namespace ui = platform::ui;
using namespace toolstest;

namespace {

platform::sys::NativeLibrary& module() {
    static platform::sys::NativeLibrary* lib = ModuleLoader::open(REGCLEAN_MODULE);
    return *lib;
}
void cmdLine(const char* line) { module().function<decltype(&RegScrubCmdLine)>("RegScrubCmdLine")(line); }
void cmdLine(const std::string& line) { cmdLine(line.c_str()); }
void scrub(const char* progId, std::int16_t libraries) {
    module().function<decltype(&RegScrub)>("RegScrub")(progId, libraries);
}
std::uint8_t scrubAll(const char* file, const char* section) {
    return module().function<decltype(&RegScrubAll)>("RegScrubAll")(file, section);
}

bool exists(const std::string& path) { return Key::exists(HKEY_CLASSES_ROOT, path); }

// A class key with a ProgID value, and optionally a type library.
void addClass(const std::string& clsid, const std::string& progId, const std::string& library = {}) {
    auto key = Key::create(HKEY_CLASSES_ROOT, "CLSID\\" + clsid);
    key->createSub("ProgID")->setString({}, progId);
    key->createSub("InprocServer32")->setString({}, "x.so");
    if (!library.empty()) key->createSub("TypeLib")->setString({}, library);
}

void registerTestModule() {
    auto* lib = ModuleLoader::open(TOOLS_TEST_MODULE);
    ASSERT_EQ(lib->function<DllRegisterServerFunction>("DllRegisterServer")(), S_OK);
}

std::vector<std::string> boxTexts(unsigned icon) {
    std::vector<std::string> out;
    for (const auto& box : scriptedPrompter().boxes()) {
        EXPECT_EQ(box.caption, "Registry Component Scrubber");
        if (static_cast<unsigned>(box.icon) == icon) out.push_back(box.text);
    }
    return out;
}

constexpr const char* kC1 = "{00000000-0000-0000-0000-0000000000C1}";
constexpr const char* kC2 = "{00000000-0000-0000-0000-0000000000C2}";
constexpr const char* kC3 = "{00000000-0000-0000-0000-0000000000C3}";
constexpr const char* kC4 = "{00000000-0000-0000-0000-0000000000C4}";

TEST(RegScrub, AProgIdGoesWithItsVersionsAndClassesAndNothingElse) {
    for (const char* name : {"A.B", "a.b.1", "A.B.12", "A.BC", "A.B.C", "A.B.1x", "AB", "X.A.B"})
        Key::create(HKEY_CLASSES_ROOT, name)->setString({}, name);
    addClass(kC1, "A.B.1");
    addClass(kC2, "A.B.C");
    addClass(kC3, "a.b");
    addClass(kC4, "AB");
    cmdLine("A.B");
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
    for (const char* gone : {"A.B", "A.B.1", "A.B.12"}) EXPECT_FALSE(exists(gone)) << gone;
    for (const char* kept : {"A.BC", "A.B.C", "A.B.1x", "AB", "X.A.B"}) EXPECT_TRUE(exists(kept)) << kept;
    EXPECT_FALSE(exists(std::string("CLSID\\") + kC1));
    EXPECT_TRUE(exists(std::string("CLSID\\") + kC2));
    EXPECT_FALSE(exists(std::string("CLSID\\") + kC3));
    EXPECT_TRUE(exists(std::string("CLSID\\") + kC4));  // no dot: never a ProgID match
}

TEST(RegScrub, ShowOnlyShowsEachKeyOnceAndDeletesNothing) {
    registerTestModule();
    const std::string before = [] {
        std::ifstream in(testHome() / "registry" / "HKEY_LOCAL_MACHINE.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (int i = 0; i < 6; ++i) scriptedPrompter().expect(ui::IDOK, "Deleting: [");
    cmdLine("/t /n Orbel.ToolsComponent");
    EXPECT_EQ(boxTexts(ui::MB_ICONINFORMATION),
              (std::vector<std::string>{
                  "Deleting: [<root>\\Orbel.ToolsComponent]",
                  "Deleting: [<root>\\Orbel.ToolsComponent.1]",
                  std::string("Deleting: [CLSID\\") + kComponent + "]",
                  std::string("Deleting: [Typelib\\") + kLibrary + "]",
                  std::string("Deleting: [CLSID\\") + kHelper + "]",
                  std::string("Deleting: [Interface\\") + kDual + "]",
              }));
    std::ifstream in(testHome() / "registry" / "HKEY_LOCAL_MACHINE.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

TEST(RegScrub, TypeLibrariesGoWithTheirClassesAndInterfacesOnlyWhenAsked) {
    registerTestModule();
    cmdLine("Orbel.ToolsComponent");
    EXPECT_FALSE(exists("Orbel.ToolsComponent"));
    EXPECT_FALSE(exists("Orbel.ToolsComponent.1"));
    EXPECT_FALSE(exists(std::string("CLSID\\") + kComponent));
    EXPECT_TRUE(exists(std::string("CLSID\\") + kHelper));
    EXPECT_TRUE(exists(std::string("Typelib\\") + kLibrary));
    EXPECT_TRUE(exists(std::string("Interface\\") + kDual));

    registerTestModule();
    addClass(kC1, "Other.Thing", "{00000000-0000-0000-0000-00000000AAAA}");  // another library: stays
    scrub("Orbel.ToolsComponent", 1);
    EXPECT_FALSE(exists(std::string("CLSID\\") + kComponent));
    EXPECT_FALSE(exists(std::string("CLSID\\") + kHelper));
    EXPECT_FALSE(exists(std::string("Typelib\\") + kLibrary));
    EXPECT_FALSE(exists(std::string("Interface\\") + kDual));
    EXPECT_TRUE(exists("Orbel.ToolsHelper.1"));  // the helper's ProgID is not the component's
    EXPECT_TRUE(exists(std::string("CLSID\\") + kC1));
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(RegScrub, TheUsageNoticeForSwitchesAloneEvenWhenSilent) {
    const std::string usage =
        "Usage: regscrub [/t] [/n] [/s] [/?] progid\nor regscrub /a INIFileName Section\nt - scrub any "
        "typelibrary entries associated with component\nn - DON'T actually delete keys, just show them\ns - "
        "silent operation\na - scrub all entries in [Section] in file 'INIFileName'\n? - display this notice\n";
    for (const char* line : {"", "/t /n", "/s", "/? A.B", "  ;,  ", "/x"}) {
        scriptedPrompter().expect(ui::IDOK, "Usage: regscrub");
        cmdLine(line);
        ASSERT_FALSE(scriptedPrompter().boxes().empty()) << line;
        EXPECT_EQ(scriptedPrompter().boxes().back().text, usage) << line;
        EXPECT_EQ(static_cast<unsigned>(scriptedPrompter().boxes().back().icon), ui::MB_ICONINFORMATION);
    }
    cmdLine(nullptr);  // nothing at all
    scrub(nullptr, 1);
    EXPECT_EQ(scriptedPrompter().boxes().size(), 6u);
}

TEST(RegScrub, AnIniListRunsEachEntryWithItsOwnSwitches) {
    for (const char* name : {"Shown.Only", "Gone.Silently", "Gone.Loudly"}) Key::create(HKEY_CLASSES_ROOT, name);
    const fs::path ini = testHome() / "scrub.ini";
    std::ofstream(ini) << "[Components]\none=/n Shown.Only\nempty=\nthree=/s Gone.Silently\nfour=Gone.Loudly\n"
                       << "[Empty]\n";
    scriptedPrompter().expect(ui::IDOK, "Shown.Only").expect(ui::IDOK, "Process complete.");
    cmdLine("/a " + ini.string() + " Components");
    EXPECT_EQ(boxTexts(ui::MB_ICONINFORMATION), (std::vector<std::string>{"Deleting: [<root>\\Shown.Only]"}));
    EXPECT_EQ(boxTexts(ui::MB_ICONEXCLAMATION), (std::vector<std::string>{"Process complete."}));
    EXPECT_TRUE(exists("Shown.Only"));
    EXPECT_FALSE(exists("Gone.Silently"));
    EXPECT_FALSE(exists("Gone.Loudly"));

    struct Case {
        const char* file;
        const char* section;
        const char* box;
    } cases[] = {
        {nullptr, "Components", "Unspecified ini file or section"},
        {"x.ini", "", "Unspecified ini file or section"},
        {"missing.ini", "Components", "Can't access ini file or section"},
        {"", nullptr, "Unspecified ini file or section"},
    };
    for (const Case& c : cases) {
        scriptedPrompter().expect(ui::IDOK, c.box);
        EXPECT_EQ(scrubAll(c.file, c.section), 0);
        EXPECT_EQ(scriptedPrompter().boxes().back().text, c.box);
        EXPECT_EQ(static_cast<unsigned>(scriptedPrompter().boxes().back().icon), ui::MB_ICONEXCLAMATION);
    }
    scriptedPrompter().expect(ui::IDOK, "Can't access");
    EXPECT_EQ(scrubAll(ini.string().c_str(), "Empty"), 0);
    const std::size_t shown = scriptedPrompter().boxes().size();
    scriptedPrompter().expect(ui::IDOK, "Shown.Only");  // each entry sets its own silence
    EXPECT_EQ(scrubAll(ini.string().c_str(), "Components"), 1);

    // Silent before /a: no closing box; switches after /a are not read.
    scriptedPrompter().expect(ui::IDOK, "Shown.Only");
    cmdLine("/s /a " + ini.string() + " Components /n");
    EXPECT_EQ(scriptedPrompter().boxes().size(), shown + 2);  // only the /n entry's box again
}

// Names past 100 characters are scrubbed whole, and an entry that cannot be read is passed
// over with a warning while the walk goes on.
TEST(RegScrub, LongNamesAndUnreadableEntriesDoNotCutTheScrubShort) {
    const std::string longId = "Orbel." + std::string(180, 'L');
    Key::create(HKEY_CLASSES_ROOT, longId);
    Key::create(HKEY_CLASSES_ROOT, longId + ".2");
    addClass(kC3, longId + ".2");
    // The first class's ProgID is a number, not a text.
    auto broken = Key::create(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kC1 + "\\ProgID");
    broken->setDword({}, 7);
    addClass(kC2, "Orbel.Victim.1");
    addClass(kC4, "Orbel.Victim");
    scriptedPrompter().expect(ui::IDOK, "Skipped");
    cmdLine("Orbel.Victim");
    EXPECT_EQ(boxTexts(ui::MB_ICONEXCLAMATION), (std::vector<std::string>{std::string("Skipped: [CLSID\\") + kC1 + "]"}));
    EXPECT_FALSE(exists(std::string("CLSID\\") + kC2));
    EXPECT_FALSE(exists(std::string("CLSID\\") + kC4));
    EXPECT_TRUE(exists(std::string("CLSID\\") + kC1));
    cmdLine("/s Orbel.Victim");  // silent: the same entry is passed over without a word
    EXPECT_EQ(scriptedPrompter().boxes().size(), 1u);

    scrub(longId.c_str(), 0);
    EXPECT_FALSE(exists(longId));
    EXPECT_FALSE(exists(longId + ".2"));
    EXPECT_FALSE(exists(std::string("CLSID\\") + kC3));
}

}  // namespace
