// The gazetteer build on the real window, document and view over the sample's NTF files: the
// rows it writes against GDAL's reading of the same files, the tables it refuses against what
// SQLite says of their indexes, the commit after every 50th file as another program sees the
// database meanwhile, Cancel, the stop on an excluded numeric name, and the set-up dialog's
// Build reaching the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "platform/window/host.h"
#include "platform/window/window.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/frmConfigGaz.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmPleaseWait.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace fs = std::filesystem;
namespace pw = PLEASEWAIT_MODULE;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using com::Variant;
using namespace std::string_literals;

// A name and its position as a reader gives it.
struct Place {
    std::string name;
    double east = 0, north = 0;
};

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    return out;
}

// The names of an NTF file as GDAL's NTF driver reads them (ogrinfo), positions in metres.
std::vector<Place> OgrNames(const std::string& path) {
    std::istringstream out(Run("ogrinfo -ro -q -al '" + path + "' 2>/dev/null"));
    std::vector<Place> places;
    for (std::string line; std::getline(out, line);) {
        if (const auto at = line.find("TEXT (String) = "); at != std::string::npos) {
            places.push_back({line.substr(at + 16)});
        } else if (const auto point = line.find("POINT ("); point != std::string::npos && !places.empty()) {
            std::istringstream xy(line.substr(point + 7));
            xy >> places.back().east >> places.back().north;
        }
    }
    return places;
}

// The rows of the gazetteer table as the sqlite3 program reads the file, in the order stored.
std::vector<Place> StoredRows(const std::string& database) {
    std::istringstream out(
        docdb_testing::sqlite3_cli(database, "SELECT Name, printf('%.6f|%.6f', East, North) FROM Places ORDER BY rowid"));
    std::vector<Place> rows;
    for (std::string line; std::getline(out, line);) {
        const auto second = line.rfind('|'), first = line.rfind('|', second - 1);
        rows.push_back({line.substr(0, first), std::stod(line.substr(first + 1, second - first - 1)),
                        std::stod(line.substr(second + 1))});
    }
    return rows;
}

class GazetteerBuildTest : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        relay = W().tvxView().ObjectEvent;
        folder = m::HomeDir + "places";
        fs::create_directories(folder);
        for (const char* name : kFiles) fs::copy_file(Sample(name), folder + "/" + name);
        database = m::HomeDir + "gaz.mdb";
        for (const auto& [key, value] : {std::pair{"Database", database}, {"Table", std::string("Places")},
                                         {"TextFieldName", std::string("Name")}, {"XFieldName", std::string("East")},
                                         {"YFieldName", std::string("North")}})
            INIFILE_MODULE::SetINIFileString("Gazetteer", key, value);
        // The positions arrive in the document's map units.
        units = std::max(1.0, std::trunc(vb::CDbl(ENGINECALL::Engine([] { return com::Late(m::MapDocument).get("MapUnits"); }))));
    }
    void TearDown() override {
        W().tvxView().ObjectEvent = relay;
        pw::PleaseWaitCancelled = false;
        win::injectedKeys().releaseAll();
        m::AddPureNumerics = true;
        m::IDFlags = 0;
        m::GazBuildPath.clear();
        m::GazBuildFiles.clear();
        m::GazBuildFileCount = 0;
        MainWindowTest::TearDown();
    }
    frmTrevast& W() { return *window_; }
    static std::string Sample(const std::string& name) {
        return (platform::testing::testData() / "sample" / "places" / name).string();
    }
    // The gazetteer table as another program made it.
    void MakeTable(const std::string& definition = "CREATE TABLE Places (Name TEXT, East REAL, North REAL)") {
        fs::remove(database);
        ASSERT_EQ(docdb_testing::sqlite3_cli(database, definition), "");
    }
    // GDAL's names of the files, in map units: the rows the build should write for them.
    std::vector<Place> Expected(const std::vector<std::string>& files) const {
        std::vector<Place> out;
        for (const std::string& file : files)
            for (Place p : OgrNames(Sample(file))) {
                p.east *= 1e6 / units;
                p.north *= 1e6 / units;
                out.push_back(p);
            }
        return out;
    }
    static void ExpectRows(std::vector<Place> rows, std::vector<Place> expected, bool anyOrder = false) {
        if (anyOrder)
            for (auto* list : {&rows, &expected})
                std::sort(list->begin(), list->end(), [](const Place& a, const Place& b) { return a.name < b.name; });
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].name, expected[i].name);
            EXPECT_NEAR(rows[i].east, expected[i].east, 1e-6 * std::abs(expected[i].east)) << rows[i].name;
            EXPECT_NEAR(rows[i].north, expected[i].north, 1e-6 * std::abs(expected[i].north)) << rows[i].name;
        }
    }
    // The build as the set-up dialog hands it over, its one message expected.
    void Build(const std::string& files, double count, const std::string& message) {
        m::GazBuildPath = folder;
        m::GazBuildFiles = files;
        m::GazBuildFileCount = count;
        const std::size_t shown = boxes().boxes().size();
        answerNextMessage(1, message);
        W().Signal().setText("BUILD_GAZETTEER");
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(boxes().boxes().size(), shown + 1) << "one message";
        EXPECT_FALSE(W().GazetteerTableOpen());
    }
    // `hook` sees each gazetteer record before the window does.
    void OnRecord(std::function<void()> hook) {
        W().tvxView().ObjectEvent = [this, hook](const std::string& name, std::vector<Variant>& args) {
            if (name == "AttrRecord") hook();
            relay.raise(-1, name, args);
        };
    }

    static constexpr const char* kFiles[] = {"village.ntf", "farms.ntf", "river.ntf"};
    decltype(std::declval<frmTrevast&>().tvxView().ObjectEvent) relay;
    std::string folder, database;
    double units = 1;
};

// Each shape of the file list writes one row per name GDAL reads in its files: text and
// position, texts with blanks, quotes and "&" as written.
TEST_F(GazetteerBuildTest, RowsAreTheNamesGdalReadsInTheFiles) {
    ASSERT_EQ(OgrNames(Sample("village.ntf")).size(), 4u) << "ogrinfo (gdal-bin) reads the fixtures";
    const struct {
        const char* what;
        std::string files;
        double count;
        std::vector<std::string> read;
        bool anyOrder;
    } cases[] = {
        {"a pattern", "*.ntf", 3, {"village.ntf", "farms.ntf", "river.ntf"}, true},
        {"the folder, then two names", folder + " \"river.ntf\" \"village.ntf\"", 2, {"river.ntf", "village.ntf"}, false},
        {"one file", folder + "/farms.ntf", 1, {"farms.ntf"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeTable();
        const std::string n = std::to_string(c.read.size());
        Build(c.files, c.count, "Gazetteer build is finished. " + n + " out of " + n + " files were read");
        ExpectRows(StoredRows(database), Expected(c.read), c.anyOrder);
    }
}

// A table with a primary or unique index is refused before anything is read, whoever made the
// index: the build's judgement is SQLite's own list of the table's indexes.
TEST_F(GazetteerBuildTest, ATableWithAUniqueIndexIsRefused) {
    const struct {
        const char* definition;
        bool refused;
    } cases[] = {
        {"CREATE TABLE Places (Name TEXT, East REAL, North REAL)", false},
        {"CREATE TABLE Places (ID INTEGER PRIMARY KEY, Name TEXT, East REAL, North REAL)", false},
        {"CREATE TABLE Places (Name TEXT, East REAL, North REAL); CREATE INDEX ByName ON Places (Name)", false},
        {"CREATE TABLE Places (Name TEXT, East REAL, North REAL); CREATE UNIQUE INDEX ByName ON Places (Name)", true},
        {"CREATE TABLE Places (Name TEXT UNIQUE, East REAL, North REAL)", true},
        {"CREATE TABLE Places (Name TEXT PRIMARY KEY, East REAL, North REAL)", true},
        {"CREATE TABLE Places (Name TEXT, East REAL, North REAL, UNIQUE (East, North))", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        MakeTable(c.definition);
        const std::string listed = docdb_testing::sqlite3_cli(database, "SELECT count(*) FROM pragma_index_list('Places') WHERE \"unique\"");
        ASSERT_EQ(listed != "0", c.refused) << "SQLite lists " << listed << " unique indexes";
        Build("*.ntf", 3, c.refused ? "OrbelGIS cannot add gazetteer data to this table as it contains at least one "
                                      "unique index. Please configure the gazetteer to use a suitable database table."
                                    : "3 out of 3 files were read");
        EXPECT_EQ(docdb_testing::sqlite3_cli(database, "SELECT count(*) FROM Places"), c.refused ? "0" : "9");
    }
}

// The rows of the first 50 files are committed once the 50th is read, not before: another
// program sees none of them while the 50th is read and all of them while the 51st is.
TEST_F(GazetteerBuildTest, TheFiftiethFileCommitsWhatWasRead) {
    MakeTable();
    INIFILE_MODULE::SetINIFileString("Debug", "DebugLevel", "2");
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 1; i <= 51; ++i) fs::copy_file(Sample("river.ntf"), folder + "/" + std::to_string(i) + ".ntf");
    fs::remove(m::HomeDir + "TRANS.TXT");
    // River holds two names: the first record of file n is record 2n - 1.
    int records = 0;
    std::vector<std::string> seen;
    OnRecord([&] {
        ++records;
        if (records == 2 * 50 - 1 || records == 2 * 51 - 1)
            seen.push_back(docdb_testing::sqlite3_cli(database, "SELECT count(*) FROM Places"));
    });
    Build("*.ntf", 51, "51 out of 51 files were read during the build.");
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "100"}));
    EXPECT_EQ(docdb_testing::sqlite3_cli(database, "SELECT count(*) FROM Places"), "102");
    std::ifstream trace(m::HomeDir + "TRANS.TXT", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(trace, line);)
        if (line.find("BuildGazetteer") != std::string::npos) lines.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(lines, (std::vector<std::string>{"\"BeginTrans", "\"CommitTrans", "\"BeginTrans", "\"CommitTrans"}));
}

// Cancel pressed while the first file of a list is read: that file's rows stay, no other file
// is read, and the count says so.
TEST_F(GazetteerBuildTest, CancelDuringTheFirstFileEndsTheList) {
    MakeTable();
    win::installQtLoopHost();
    OnRecord([] {
        const forms::CommandButton& cancel = forms::ThisModule().instance<frmPleaseWait>().cmdCancel();
        ASSERT_TRUE(cancel.Visible());
        int x = 3, y = 3;
        ASSERT_TRUE(forms::ClientToScreen(cancel, x, y));
        win::setInjectedCursorPos({x, y});
        win::injectedKeys().press(win::VK_LBUTTON);
    });
    Build(folder + " \"village.ntf\" \"farms.ntf\" \"river.ntf\"", 3,
          "Gazetteer build is finished. 1 out of 3 files were read during the build.");
    ExpectRows(StoredRows(database), Expected({"village.ntf"}));
}

// With purely numeric names excluded, the first one ("42" in farms) stops the build: the rest
// of that file adds nothing, no later file is read, and the message gives the count reached.
TEST_F(GazetteerBuildTest, AnExcludedNumericNameEndsTheBuildAfterItsFile) {
    MakeTable();
    m::AddPureNumerics = false;
    Build(folder + " \"village.ntf\" \"farms.ntf\" \"river.ntf\"", 3,
          "Gazetteer build is finished. 2 out of 3 files were read during the build.");
    std::vector<Place> expected = Expected({"village.ntf"});
    expected.push_back(Expected({"farms.ntf"}).front());
    ExpectRows(StoredRows(database), expected);
    EXPECT_EQ(boxes().boxes().back().text.find("stop"), std::string::npos);
}

// File > Build Gazetteer: the set-up dialog's Build, two files chosen, hands them to this
// window through its Signal box, and the build writes their names.
TEST_F(GazetteerBuildTest, TheSetUpDialogsBuildRunsTheBuild) {
    MakeTable();
    W().MenuEntry("mnuFileBuildGazetteer").click();
    frmConfigGaz& dialog = forms::ThisModule().instance<frmConfigGaz>();
    ASSERT_TRUE(dialog.Visible());
    boxes().expectFileDialog([this](const platform::ui::FileDialogRequest& r) {
        return platform::ui::FileDialogAnswer::choose(r, folder + "\0village.ntf\0river.ntf"s);
    });
    dialog.lblFilename().Click.raise(-1);
    answerNextMessage(1, "Gazetteer build is finished. 2 out of 2 files were read during the build.");
    dialog.cmdBuild().setValue(true);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(dialog.loaded());
    EXPECT_EQ(W().Signal().Text(), "");
    ExpectRows(StoredRows(database), Expected({"village.ntf", "river.ntf"}));
}

}  // namespace
