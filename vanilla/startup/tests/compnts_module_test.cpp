// The component check over a real COMPNTS.MDB, with plug-in files that carry a version record,
// registered in the test's own registry, whose versions, dates and folders change between two
// openings.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "phrasebook/TYPECONV.h"
#include "platform/com/oledate.h"
#include "platform/dao/dao.h"
#include "platform/registry/registry.h"
#include "platform/sys/sys.h"
#include "platform/testing/version_fixture.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/COMPNTS_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace fs = std::filesystem;
namespace c = COMPNTS_MODULE;
namespace m = TREVAST_MODULE;
namespace dao = platform::dao;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;

// The settings of both openings: two modules, one of them an import module, and the listed
// components, one never registered and one key without a value.
constexpr const char* kCheckedIni =
    "[MODULES]\n"
    "IMPORT.Test=IMPTEST,Test import\n"
    "RENDER.Std=STDRENDER,Standard renderer\n"
    "[COMPONENTS]\n"
    "Kit=PANELKIT.OCX\n"
    "Never=NOSUCH.OCX\n"
    "Empty=\n";

// The modules the engine loaded, each name closed by a semicolon. Leaving a name out makes that
// module count as not loaded.
constexpr const char* kBothLoaded = "IMPTEST;STDRENDER;";

// Gives each test a home of its own with an empty COMPNTS.MDB, and helpers to change what a check
// compares: the plug-in files with their versions and times, the registry that leads to them, and
// the settings that list them. A test runs check() once to record, changes something, and runs it
// again to see which questions come and what the rows become.
class ComponentCheckTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m::ExeDir = m::HomeDir;
        m::tmpDir = m::HomeDir + "tmp/";
        m::ProgramDirReadOnly = false;
        // An opening over an empty record leaves this global true, so it is cleared before the
        // test's first check.
        c::RecordOnly = false;
        // Made without rows, so the first check finds nothing recorded and takes everything in
        // without asking.
        MDBGEN::MakeComponentsDatabase(m::ExeDir + "COMPNTS.MDB");
    }

    static std::string home() { return m::HomeDir; }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so a check
    // that follows reads the full text.
    static void writeSettings(const std::string& text) { std::ofstream(home() + "ORBELGIS.INI") << text; }

    // A plug-in file of that version in plugins/<folder>/, its modification time kept when it
    // is written again.
    static std::string plugin(const std::string& folder, const std::string& file, std::uint16_t major,
                              std::uint16_t minor = 0) {
        const fs::path path = fs::path(home()) / "plugins" / folder / file;
        fs::create_directories(path.parent_path());
        // Writing the file gives it a new time, and a check treats a change of version and a
        // change of date differently. Putting the old time back lets a case change the version
        // alone; one that wants both passes the returned path to touch.
        const bool there = fs::exists(path);
        const fs::file_time_type kept = there ? fs::last_write_time(path) : fs::file_time_type{};
        platform::testing::VersionFixture version;
        version.parts[0] = major;
        version.parts[1] = minor;
        version.parts[2] = 0;
        version.parts[3] = 0;
        platform::testing::writeVersionFixture(path, version);
        if (there) fs::last_write_time(path, kept);
        return path.string();
    }
    static void touch(const std::string& path, std::chrono::hours by) {
        // Shifts the time relative to what it was. The shifts used are whole days, well above the
        // minute to which dates are compared.
        fs::last_write_time(path, fs::last_write_time(path) + by);
    }
    static void setDefault(HKEY root, const std::string& key, const std::string& value) {
        auto made = Key::create(root, key);
        // A failed ASSERT leaves only this helper: the failure is noted, but the calling test goes
        // on. The empty name in the next step means the key's default value.
        ASSERT_TRUE(made);
        ASSERT_TRUE(made->setString({}, value));
    }
    // The ProgID's class served by the file.
    static void registerClass(const std::string& progID, const std::string& path) {
        // Room for twelve hex digits and the closing zero. The mask keeps 48 bits of the hash,
        // which is at most twelve digits, and %012llx fills shorter values up with zeros, so the
        // class id has its full length.
        char digits[13];
        std::snprintf(digits, sizeof digits, "%012llx",
                      static_cast<unsigned long long>(std::hash<std::string>{}(progID) & 0xFFFFFFFFFFFFull));
        // The id depends on the ProgID alone, so registering the same ProgID again with another
        // path moves the existing class instead of adding a second one.
        const std::string clsid = std::string("{C0C0C0C0-0000-0000-0000-") + digits + "}";
        setDefault(HKEY_CLASSES_ROOT, progID + "\\CLSID", clsid);
        // From ProgID to class id to file: deleting either key breaks the way to the plug-in,
        // which is how a case takes a registration away.
        setDefault(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InProcServer32", path);
    }

    // The plug-ins of the first opening, all in plugins/a.
    void installPlugins() {
        registerClass("IMPTEST", plugin("a", "IMPTEST.DLL", 4, 1));
        // Written with a bar between description and patterns; the record shows the pair as "Test
        // files - *.tst;*.tsx" in its info column.
        setDefault(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\IMPTEST\\IMPTEST\\FileFormats",
                   "Test files|*.tst;*.tsx");
        // Reached through a class name that differs from the module's own, while IMPTEST is
        // registered under its module name.
        registerClass("StandardExternalRenderer", plugin("a", "STDRENDER.DLL", 2));
        registerClass("PANELKIT.ObLabel", plugin("a", "PANELKIT.OCX", 3));
        writeSettings(kCheckedIni);
    }

    // The rows as "name|folder|version|kind|info|checked", the home written as "~/".
    static std::vector<std::string> rows() {
        // Opened for this one reading and closed again below, so no connection of the test's is
        // open when the next check runs.
        auto db = dao::Engine::instance().open(m::ExeDir + "COMPNTS.MDB");
        auto rs = db->open_recordset(
            "SELECT ModuleName, ModulePath, Version, COMType, COMInfo, checked FROM Components ORDER BY ModuleName",
            dao::Database::Kind::Snapshot);
        std::vector<std::string> out;
        const auto text = [](const platform::com::Variant& v) {
            // A Null column becomes an empty text; PANELKIT.OCX, with neither kind nor info,
            // therefore reads "|||" before its checked mark.
            std::string s = v.vt == platform::com::VT_NULL ? std::string() : platform::vb::CStr(v);
            // The home folder is the test's own, so it is cut from the front: a path in plugins/a
            // reads "~/plugins/a" wherever the home lies.
            if (s.rfind(home(), 0) == 0) s = "~/" + s.substr(home().size());
            return s;
        };
        for (; !rs->eof(); rs->move_next())
            out.push_back(text((*rs)["ModuleName"].value()) + "|" + text((*rs)["ModulePath"].value()) + "|" +
                          text((*rs)["Version"].value()) + "|" + text((*rs)["COMType"].value()) + "|" +
                          text((*rs)["COMInfo"].value()) + "|" +
                          (platform::vb::CBool((*rs)["checked"].value()) ? "1" : "0"));
        rs->close();
        db->close();
        return out;
    }
    static void execute(const std::string& sql) {
        auto db = dao::Engine::instance().open(m::ExeDir + "COMPNTS.MDB");
        db->execute(sql);
        db->close();
    }
    // Takes the list by value, so the call works on a copy and the caller's text stays as it is.
    static bool check(std::string loaded = kBothLoaded) { return c::CheckComponentsSetup(loaded); }

    // What the boxes showed from `from` on: the style and the text.
    std::vector<std::string> shownSince(std::size_t from) {
        std::vector<std::string> out;
        // The style goes in front, where three characters tell the kinds apart: 36 is 4 for Yes
        // and No plus 32 for the question icon, and 48 is the exclamation icon with OK alone.
        for (std::size_t i = from; i < boxes().boxes().size(); ++i)
            out.push_back(std::to_string(boxes().boxes()[i].style()) + " " + boxes().boxes()[i].text);
        return out;
    }
};

// In the order of the names, as rows() sorts them. NOSUCH.OCX, which is not registered, and the
// key without a value leave no row and raise no question.
const std::vector<std::string> kRecorded = {
    "IMPTEST.DLL|~/plugins/a|4.1.0.0|IMPORT|Test files - *.tst;*.tsx|1",
    "PANELKIT.OCX|~/plugins/a|3.0.0.0|||1",
    "STDRENDER.DLL|~/plugins/a|2.0.0.0|RENDER||1",
};

TEST_F(ComponentCheckTest, TheFirstOpeningRecordsEverythingSilently) {
    installPlugins();
    EXPECT_TRUE(check());
    EXPECT_TRUE(c::RecordOnly);
    EXPECT_TRUE(boxes().boxes().empty());
    EXPECT_EQ(rows(), kRecorded);
    // The module's date is its file's time to the minute.
    auto db = dao::Engine::instance().open(m::ExeDir + "COMPNTS.MDB");
    // Date is a reserved word in this SQL, hence the brackets.
    auto rs = db->open_recordset("SELECT [Date] FROM Components WHERE ModuleName = 'IMPTEST.DLL'",
                                 dao::Database::Kind::Snapshot);
    platform::sys::FileStatus status;
    ASSERT_EQ(platform::sys::fileStatus(home() + "plugins/a/IMPTEST.DLL", status), 0);
    // Both sides go through ModuleDateText, so seconds that the record does not keep cannot make
    // them differ.
    EXPECT_EQ(c::ModuleDateText(platform::vb::CDate((*rs)["Date"].value())),
              c::ModuleDateText(*platform::com::ole_date_from_time(status.modified)));
    rs->close();
    db->close();
    // The second opening finds it all as recorded, and is no longer record-only.
    EXPECT_TRUE(check());
    EXPECT_FALSE(c::RecordOnly);
    EXPECT_TRUE(boxes().boxes().empty());
    EXPECT_EQ(rows(), kRecorded);
}

// Each case records the standard plug-ins, changes one thing, then checks again with its answers
// queued. The boxes must match those answers in number, order and kind, and the rows show what the
// check wrote before it ended.
TEST_F(ComponentCheckTest, ChangesBetweenTwoOpenings) {
    struct Answer {
        // 1 is OK on a notice; 6 is Yes and 7 is No on a question.
        int answer;
        std::string contains;
    };
    struct Case {
        const char* name;
        std::function<void()> change;  // after the recording opening
        std::string loaded;
        std::vector<Answer> answers;
        bool result;
        std::vector<std::string> rows;
    };
    const std::string a = home() + "plugins/a";
    const std::string b = home() + "plugins/b";
    // Moves version and date together for two modules, so that each raises a question and the
    // first can be accepted and the second refused.
    const auto upgradeBoth = [] {
        touch(plugin("a", "IMPTEST.DLL", 5), std::chrono::hours(24));
        touch(plugin("a", "STDRENDER.DLL", 3), std::chrono::hours(24));
    };
    const std::vector<Case> cases = {
        {"nothing changed asks nothing", [] {}, kBothLoaded, {}, true, kRecorded},
        {"the setting 0 rebuilds the record silently",
         [] {
             // The setting goes into a section of its own in front of the usual ones, so modules
             // and components stay listed as before. The upgrade below would otherwise ask; here
             // it is just recorded as 5.0.0.0.
             writeSettings(std::string("[General]\nCheckComponentsSetup=0\n") + kCheckedIni);
             touch(plugin("a", "IMPTEST.DLL", 5), std::chrono::hours(24));
         },
         kBothLoaded,
         {},
         true,
         {"IMPTEST.DLL|~/plugins/a|5.0.0.0|IMPORT|Test files - *.tst;*.tsx|1", kRecorded[1], kRecorded[2]}},
        {"a module the engine did not load is forgotten and the check goes on",
         [] {},
         "STDRENDER;",
         {{1, "IMPTEST module could not be loaded."}},
         true,
         {kRecorded[1], kRecorded[2]}},
        {"a component whose registration went: Yes forgets it",
         [] { Key::deleteTree(HKEY_CLASSES_ROOT, "PANELKIT.ObLabel"); },
         kBothLoaded,
         {{6, "OrbelGIS has detected that component " + a + "\\PANELKIT.OCX (which was registered in the last "
                                                            "session) has not been registered. Do you want to proceed?"}},
         true,
         {kRecorded[0], kRecorded[2]}},
        {"a component whose registration went: No stops",
         [] { Key::deleteTree(HKEY_CLASSES_ROOT, "PANELKIT.ObLabel"); },
         kBothLoaded,
         {{7, a + "\\PANELKIT.OCX"}},
         false,
         {kRecorded[0], "PANELKIT.OCX|~/plugins/a|3.0.0.0|||0", kRecorded[2]}},
        {"10.0 recorded and 9.0 present is a NEWER version",
         [] {
             execute("UPDATE Components SET Version = '10.0' WHERE ModuleName = 'IMPTEST.DLL'");
             touch(plugin("a", "IMPTEST.DLL", 9), std::chrono::hours(24));
         },
         kBothLoaded,
         {{6, "OrbelGIS has detected a NEWER version of IMPTEST.DLL than the version you had registered in your "
              "last session. The previously registered version was version 10.0, while the currently registered "
              "version is version 9.0.0.0. Do you wish to proceed?"}},
         true,
         {"IMPTEST.DLL|~/plugins/a|9.0.0.0|IMPORT|Test files - *.tst;*.tsx|1", kRecorded[1], kRecorded[2]}},
        {"a lower version of a later date is an OLDER one",
         [] { touch(plugin("a", "IMPTEST.DLL", 4, 0), std::chrono::hours(24)); },
         kBothLoaded,
         {{6, "detected an OLDER version of IMPTEST.DLL"}},
         true,
         {"IMPTEST.DLL|~/plugins/a|4.0.0.0|IMPORT|Test files - *.tst;*.tsx|1", kRecorded[1], kRecorded[2]}},
        {"another version of the same date asks nothing and is recorded",
         [] { plugin("a", "IMPTEST.DLL", 6); },
         kBothLoaded,
         {},
         true,
         {"IMPTEST.DLL|~/plugins/a|6.0.0.0|IMPORT|Test files - *.tst;*.tsx|1", kRecorded[1], kRecorded[2]}},
        {"the same version of another date is another build",
         [] { touch(home() + "plugins/a/STDRENDER.DLL", std::chrono::hours(-48)); },
         kBothLoaded,
         {{6, "OrbelGIS has detected a different build of STDRENDER.DLL than the build that was registered in "
              "your last session, although both builds have the same version number."}},
         true,
         kRecorded},
        {"the same version and date in another folder asks only of the folder",
         [b] {
             fs::create_directories(b);
             fs::copy_file(home() + "plugins/a/IMPTEST.DLL", b + "/IMPTEST.DLL", fs::copy_options::overwrite_existing);
             // The copy has a time of its own. Without the original's, the check would see the
             // same version with another date and ask about a different build instead of the
             // folder.
             fs::last_write_time(b + "/IMPTEST.DLL", fs::last_write_time(home() + "plugins/a/IMPTEST.DLL"));
             // Same ProgID, so the same class id, now pointing into the other folder.
             registerClass("IMPTEST", b + "/IMPTEST.DLL");
         },
         kBothLoaded,
         {{6, "OrbelGIS has registered component 'IMPTEST.DLL' in directory '" + b +
                  "'. In the last session, the same version of 'IMPTEST.DLL' was registered in directory '" + a +
                  "'. Do you wish to proceed?"}},
         true,
         {"IMPTEST.DLL|~/plugins/b|4.1.0.0|IMPORT|Test files - *.tst;*.tsx|1", kRecorded[1], kRecorded[2]}},
        {"a new component is asked of and recorded",
         [] {
             registerClass("ObSpin.ObSpin.1", plugin("a", "OBCTRLS.OCX", 1));
             // [COMPONENTS] is the last section of the text, so a line added at the end belongs to
             // it.
             writeSettings(std::string(kCheckedIni) + "Spin=OBCTRLS.OCX\n");
         },
         kBothLoaded,
         {{6, "OrbelGIS has detected NEW component '" + a +
                  "\\OBCTRLS.OCX' that was not registered in the last session. Do you wish to proceed?"}},
         true,
         {kRecorded[0], "OBCTRLS.OCX|~/plugins/a|1.0.0.0|||1", kRecorded[1], kRecorded[2]}},
        {"a new component refused stops",
         [] {
             // The same new component as in the case before, but refused: it gets no row, and the
             // three known ones, already confirmed by then, keep their 1.
             registerClass("ObSpin.ObSpin.1", plugin("a", "OBCTRLS.OCX", 1));
             writeSettings(std::string(kCheckedIni) + "Spin=OBCTRLS.OCX\n");
         },
         kBothLoaded,
         {{7, "NEW component"}},
         false,
         kRecorded},
        {"a module no longer set up is asked of in the last walk",
         [] { writeSettings("[MODULES]\nIMPORT.Test=IMPTEST,Test import\n[COMPONENTS]\nKit=PANELKIT.OCX\n"); },
         kBothLoaded,
         {{6, "OrbelGIS has detected that module " + a +
                  "\\STDRENDER.DLL (which was registered during the last session) has NOT been registered. Do "
                  "you want to proceed?"}},
         true,
         {kRecorded[0], kRecorded[1]}},
        {"a No stops with the rows before it updated", upgradeBoth, kBothLoaded,
         {{6, "version of IMPTEST.DLL"}, {7, "version of STDRENDER.DLL"}},
         false,
         {"IMPTEST.DLL|~/plugins/a|5.0.0.0|IMPORT|Test files - *.tst;*.tsx|1", "PANELKIT.OCX|~/plugins/a|3.0.0.0|||0",
          "STDRENDER.DLL|~/plugins/a|2.0.0.0|RENDER||0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // With the files gone, plugin() has no old time to keep, so versions and dates of the case
        // before do not carry over.
        fs::remove_all(home() + "plugins");
        // Removes the classes of all earlier cases; installPlugins then registers its three again.
        // A ProgID left behind by a case that added a component leads to no class.
        Key::deleteTree(HKEY_CLASSES_ROOT, "CLSID");
        // The comma operator removes the old file first and then yields the path, so the database
        // is made anew without the rows of the case before.
        MDBGEN::MakeComponentsDatabase((fs::remove(m::ExeDir + "COMPNTS.MDB"), m::ExeDir + "COMPNTS.MDB"));
        installPlugins();
        ASSERT_TRUE(check());
        // Stops here if the starting record is wrong, since the expected rows of the case assume
        // it.
        ASSERT_EQ(rows(), kRecorded);
        k.change();
        const std::size_t before = boxes().boxes().size();
        // Queued in the order in which the boxes are to appear.
        for (const Answer& answer : k.answers) boxes().expect(answer.answer, answer.contains);
        std::string loaded = k.loaded;
        EXPECT_EQ(c::CheckComponentsSetup(loaded), k.result);
        EXPECT_EQ(boxes().pending(), 0u);
        const std::vector<std::string> shown = shownSince(before);
        // Too many boxes fail here, too few already at the pending answers above. It is an ASSERT
        // because the loop below uses one index for both lists.
        ASSERT_EQ(shown.size(), k.answers.size()) << ::testing::PrintToString(shown);
        // Questions with Yes and No and the question icon; notices with OK and the exclamation.
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].substr(0, 3), k.answers[i].answer == 1 ? "48 " : "36 ") << shown[i];
        EXPECT_EQ(rows(), k.rows);
    }
}

TEST_F(ComponentCheckTest, AModuleNotLoadedCountsAsNewAtTheNextOpening) {
    installPlugins();
    ASSERT_TRUE(check());
    boxes().expect(1, "IMPTEST module could not be loaded.");
    // The notice does not stop the opening: the check succeeds and only drops the module's row,
    // which the next line confirms.
    EXPECT_TRUE(check("STDRENDER;"));
    EXPECT_FALSE(c::IsModuleRecorded("IMPTEST"));
    // Without a row the module looks like one never seen, so it is asked about as NEW; after the
    // Yes the record is the same as at the beginning.
    boxes().expect(6, "NEW component '" + home() + "plugins/a\\IMPTEST.DLL'");
    EXPECT_TRUE(check());
    EXPECT_EQ(rows(), kRecorded);
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(ComponentCheckTest, AnotherBuildNamesBothDatesAndRecordsTheNewOne) {
    installPlugins();
    ASSERT_TRUE(check());
    const std::string file = home() + "plugins/a/STDRENDER.DLL";
    // Returns a value, so it can only use EXPECT: a fatal ASSERT needs a function returning void.
    const auto dateOf = [&] {
        platform::sys::FileStatus status;
        EXPECT_EQ(platform::sys::fileStatus(file, status), 0);
        return *platform::com::ole_date_from_time(status.modified);
    };
    const DATE before = dateOf();
    // Two days back: a build with an earlier date counts as a different one too, as long as the
    // version is the same.
    touch(file, std::chrono::hours(-48));
    const DATE after = dateOf();
    // The recorded date is shown in a fixed pattern, in which mm is the month and nn the minutes,
    // while the new one goes through ModuleDateText.
    const std::string recorded = phrasebook::TypeConversion().XFormat(platform::com::Variant::from_date(before),
                                                                      "yyyy/mm/dd hh:nn");
    boxes().expect(6, "The newly detected build is dated " + c::ModuleDateText(after) +
                          ", while the build used in the previous session was dated " + recorded +
                          ". Do you wish to proceed?");
    EXPECT_TRUE(check());
    // Accepted, the new date is the record's: the next opening asks nothing.
    EXPECT_TRUE(check());
    // Three openings and one box in all: the recording one and the last one were silent.
    EXPECT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(ComponentCheckTest, IsModuleRecordedByTheModulesNameAndDll) {
    installPlugins();
    ASSERT_TRUE(check());
    EXPECT_TRUE(c::IsModuleRecorded("IMPTEST"));
    // The case of the letters does not matter.
    EXPECT_TRUE(c::IsModuleRecorded("imptest"));
    EXPECT_TRUE(c::IsModuleRecorded("STDRENDER"));
    // Its row is PANELKIT.OCX, and the look-up wants the name with the ending DLL, so a component
    // that is no module is not found.
    EXPECT_FALSE(c::IsModuleRecorded("PANELKIT"));
    EXPECT_FALSE(c::IsModuleRecorded("NOSUCH"));
    EXPECT_FALSE(c::IsModuleRecorded(""));
}

TEST_F(ComponentCheckTest, ADamagedOrMissingRecordStopsTheOpeningWithTheError) {
    installPlugins();
    const std::string path = m::ExeDir + "COMPNTS.MDB";
    // One byte repeated over 4096, which the engine cannot open as a database.
    const std::string damaged(4096, '\x5A');
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << damaged;
    boxes().expect(1, "An error has occurred in CheckComponentsSetup: ");
    EXPECT_FALSE(check());
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].style(), 48u);
    // The file is left as it was.
    std::ifstream in(path, std::ios::binary);
    // Read back whole and compared, so a failed check that repaired, replaced or emptied the file
    // would show.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
    // A record without its table, and none at all, end the same way; the look-up raises.
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile);
        fs::remove(path);
        // This file opens, but it has no Components table, so the failure comes at the first query
        // and not at the opening.
        if (withFile) MDBGEN::MakeEmptyDatabase(path);
        boxes().expect(1, "An error has occurred in CheckComponentsSetup: ");
        EXPECT_FALSE(check());
        // Unlike the check, which turns the failure into a box and returns false, the look-up
        // passes the error on to its caller.
        EXPECT_NE(vanilla_testing::raisedError([] { c::IsModuleRecorded("IMPTEST"); }), 0);
    }
    EXPECT_EQ(boxes().pending(), 0u);
    // The transaction level is whole again.
    EXPECT_EQ(m::TransactionLevel(), 0);
}

}  // namespace
