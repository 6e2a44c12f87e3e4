// The survey log export as a user runs it: File > Export Observation Log on the real main
// window, the save dialog and the questions answered by the scripted prompter, the options
// clicked and OK pressed; observations in the document's database file, a "," locale and a
// pinned clock. The files written are compared byte for byte with testdata/sdr2/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "phrasebook/TYPECONV.h"
#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/forms/object.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"
#include "platform/vb/datetime.h"
#include "platform/vb/locale.h"
#include "platform/vb/tests/vb_testing.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/frmSDRLogExport.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmPleaseWait.h"
#include "vanilla/startup/tests/areas_testing.h"

// Named: the folder's tests are built as one unit.
namespace sdr_log_export_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
namespace ui = platform::ui;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Variant;

constexpr int kYes = 6, kNo = 7;
constexpr double kHalfPi = 3.14159265358979323846 / 2;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The golden file testdata/sdr2/NAME: equal byte for byte, or written when ORBEL_UPDATE_GOLDEN
// is set.
::testing::AssertionResult MatchesGoldenFile(const std::string& bytes, const std::string& name) {
    const fs::path golden = platform::testing::testData() / "sdr2" / name;
    if (const char* update = std::getenv("ORBEL_UPDATE_GOLDEN"); update && *update == '1') {
        fs::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << bytes;
        return ::testing::AssertionSuccess();
    }
    const std::string expected = ReadFile(golden.string());
    if (expected == bytes) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < expected.size() && at < bytes.size() && expected[at] == bytes[at]) ++at;
    const std::size_t line = static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + at, '\n')) + 1;
    return ::testing::AssertionFailure() << name << " differs at byte " << at << " (line " << line << ")";
}

// The user's locale as a program started in it reads it.
void PinLocale(const vb::Locale& locale) {
    vb::setUserLocale(locale);
    const_cast<phrasebook::LocaleSettings&>(phrasebook::localeSettings()).loaded = false;
}

class SdrLogExport : public areas_testing::ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        main_->Show();
        before_ = vb::userLocale();
        PinLocale(vb::testing::commaLocale());
        platform::sys::useManualClock(true);
        vb::pinClock(vb::DateSerial(2027, 3, 4) + vb::TimeSerial(9, 5, 7));
        fs::create_directories(m::HomeDir + "survey");
        INIFILE_MODULE::SetINIFileString("General", "DefaultFilePath", m::HomeDir + "survey");
    }
    void TearDown() override {
        forms::ThisModule().instance<frmSDRLogExport>().Unload();
        m::SaveLayout = false;
        vb::pinClock(std::nullopt);
        platform::sys::useManualClock(false);
        PinLocale(before_);
        ProgramWindowTest::TearDown();
    }

    static void Observe(std::int32_t sequence, std::int16_t type, const std::string& values) {
        DBMGR_MODULE::TrevastDB->execute(
            "INSERT INTO Observations (Sequence, Type, StationID, PointID, Vertical, Horizontal, distance, Height, "
            "Description) VALUES (" +
            std::to_string(sequence) + ", " + std::to_string(type) + ", " + values + ")");
    }
    // Every kind of row, and the cases at the edges of each field.
    static void Fieldwork() {
        DBMGR_MODULE::TrevastDB->execute(
            "INSERT INTO Stations (AreaID, FeatureID, StationID, Reference) VALUES (1, 7, 12, 'Trig pillar north')");
        // A station with its reference cut at 16; one without a Stations row ends after its lengths.
        Observe(1, 2, "0, 12, 1234567.8, 7654321, 1E+308, 1500, NULL");
        Observe(2, 2, "0, 99, 0, -2500, 0, 0, NULL");
        Observe(3, 3, "0, 0, NULL, NULL, NULL, 1650, NULL");
        Observe(4, 7, "12, 13, " + Number(kHalfPi) + ", 0.5, NULL, NULL, NULL");
        // 12345.6 mm rounds to 12.346 m; five digits of a point id stay five.
        Observe(5, 9, "12, 12345, " + Number(kHalfPi) + ", 3, 12345.6, NULL, 'kerb'");
        // No distance and no vertical angle: blanks; a negative station id keeps its sign.
        Observe(6, 9, "-1, 4, NULL, 1.25, NULL, NULL, NULL");
        Observe(7, 5, "12, 14, 1, 1, 1, 1, 'not written'");
        // 1E+308 is no value; 750 km wraps to -250 km.
        Observe(8, 9, "12, 15, 0, 6.2831852, 1E+308, NULL, 'Gate post, left 04'");
        Observe(9, 3, "0, 0, NULL, NULL, NULL, 750000000, NULL");
    }
    static std::string Number(double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    }
    static std::int32_t ObservationsOnDisk() {
        const std::string count =
            docdb_testing::sqlite3_cli(DBMGR_MODULE::DocDBPath + "TREVAST.MDB", "SELECT COUNT(*) FROM Observations");
        return std::atoi(count.c_str());
    }

    // The save dialog answered with `file` ("" cancels it), its request kept.
    void Choose(const std::string& file) {
        boxes().expectFileDialog([this, file](const ui::FileDialogRequest& request) {
            asked.push_back(request);
            return file.empty() ? ui::FileDialogAnswer::cancel() : ui::FileDialogAnswer::choose(request, file);
        });
    }
    frmSDRLogExport& Open() {
        main_->MenuEntry("mnuFileExportStationLog").click();
        return forms::ThisModule().instance<frmSDRLogExport>();
    }

    vb::Locale before_;
    std::vector<ui::FileDialogRequest> asked;
};

// One file per unit combination, with every kind of row; the header says the units, the
// lengths are in metres or feet, the angles in degrees or gons, the numbers with "." under
// the "," locale and the date in it.
TEST_F(SdrLogExport, WritesTheFieldworkInTheUnitsChosen) {
    Fieldwork();
    const struct {
        const char* golden;
        bool gons, feet;
        const char* unitDigits;
    } cases[] = {
        {"degrees_metres.sdr", false, false, "111121"},
        {"gons_feet.sdr", true, true, "221121"},
        {"degrees_feet.sdr", false, true, "121121"},
        {"gons_metres.sdr", true, false, "211121"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string path = m::HomeDir + "survey/" + c.golden;
        Choose(path);
        frmSDRLogExport& log = Open();
        ASSERT_TRUE(log.Visible());
        EXPECT_EQ(log.FileName().Caption(), path);
        log.JobName().put("Text", Variant::from_utf8("Northfield Survey 07"));
        log.optAngleUnits()(c.gons ? 1 : 0).setValue(true);
        log.optDistUnits()(c.feet ? 1 : 0).setValue(true);
        boxes().expect(kNo, "Do you want to delete the Observations now?");
        log.cmdOK().setValue(true);
        EXPECT_FALSE(log.loaded());
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Question);
        const std::string written = ReadFile(path);
        EXPECT_EQ(written.substr(0, written.find("\r\n")),
                  std::string("00NMSDR2     V02-08S000004.03.2027 09:05:07") + c.unitDigits);
        EXPECT_TRUE(MatchesGoldenFile(written, c.golden));
    }
    // The save dialog: a Save As titled as the export, starting in the user's folder, asking
    // before a file is replaced, with no read-only box.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].title, "Export Observations Log");
    EXPECT_EQ(asked[0].initialFolder, m::HomeDir + "survey");
    EXPECT_TRUE(asked[0].checks.empty());
    EXPECT_NE(asked[0].flags & forms::CommonDialog::cdlOFNOverwritePrompt, 0u);
    EXPECT_EQ(ObservationsOnDisk(), 9);
}

// The formatters at their edges, as the file shows them.
TEST_F(SdrLogExport, FieldsAtTheirEdges) {
    const struct {
        const char* what;
        std::string got, expected;
    } cases[] = {
        {"four digits at least", frmSDRLogExport::Number4(Variant(std::int32_t{12})), "0012"},
        {"more stay", frmSDRLogExport::Number4(Variant(std::int32_t{12345})), "12345"},
        {"a sign", frmSDRLogExport::Number4(Variant(std::int32_t{-1})), "-0001"},
        {"a right angle in degrees", frmSDRLogExport::Angle10(kHalfPi, false), "090.0000  "},
        {"a right angle in gons", frmSDRLogExport::Angle10(kHalfPi, true), "100.0000  "},
        {"a large angle cut at 10", frmSDRLogExport::Angle10(-2000, false), "-114591.56"},
        {"12345.6 mm in metres", frmSDRLogExport::Dist10(12345.6, false), "12.346    "},
        {"304.8 mm in feet", frmSDRLogExport::Dist10(304.8, true), "1.000     "},
        {"no value", frmSDRLogExport::Dist10(1E+308, false), "          "},
        {"below 500 km", frmSDRLogExport::Dist10(499999999, false), "499999.999"},
        {"above 500 km", frmSDRLogExport::Dist10(1000000500, false), "0.500     "},
        {"a long text cut", frmSDRLogExport::Text16(Variant::from_utf8("Northfield Survey 07")), "Northfield Surve"},
        {"Null", frmSDRLogExport::Text16(Variant::null()), std::string(16, ' ')},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// The progress is by the rows done: a table whose last Sequence is 0 is written whole.
TEST_F(SdrLogExport, ATableEndingAtSequenceZeroIsWrittenWhole) {
    Observe(-2, 3, "0, 0, NULL, NULL, NULL, 1000, NULL");
    Observe(-1, 3, "0, 0, NULL, NULL, NULL, 2000, NULL");
    Observe(0, 3, "0, 0, NULL, NULL, NULL, 3000, NULL");
    const std::string path = m::HomeDir + "survey/zero.sdr";
    Choose(path);
    frmSDRLogExport& log = Open();
    boxes().expect(kNo, "Do you want to delete the Observations now?");
    log.cmdOK().setValue(true);
    EXPECT_EQ(boxes().pending(), 0u);
    const std::string written = ReadFile(path);
    EXPECT_EQ(written.substr(written.find("03TP")), "03TP1.000     \r\n03TP2.000     \r\n03TP3.000     \r\n");
}

// Without observations: "Nothing to Export", no file, the dialog closed; a cancelled save
// dialog closes it before anything is asked.
TEST_F(SdrLogExport, NothingToExportAndACancelledDialogWriteNoFile) {
    const std::string path = m::HomeDir + "survey/empty.sdr";
    Choose(path);
    frmSDRLogExport& log = Open();
    boxes().expect(1, "Nothing to Export");
    log.cmdOK().setValue(true);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Exclamation);
    EXPECT_NE(boxes().boxes().back().style() & 0x1000u, 0u) << "system-modal";
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(log.loaded());

    Fieldwork();
    const std::size_t shown = boxes().boxes().size();
    Choose("");
    frmSDRLogExport& again = Open();
    EXPECT_EQ(boxes().pendingFileDialogs(), 0u);
    EXPECT_FALSE(again.Visible());
    EXPECT_EQ(boxes().boxes().size(), shown);
    EXPECT_TRUE(fs::is_empty(m::HomeDir + "survey"));
}

// No to either question keeps every observation; Yes twice deletes them all, whatever
// station they belong to, as the database file shows.
TEST_F(SdrLogExport, TheObservationsGoOnlyAfterTwoYes) {
    Fieldwork();
    const struct {
        const char* what;
        std::vector<int> answers;
        std::int32_t left;
    } cases[] = {
        {"No", {kNo}, 9},
        {"Yes, then No", {kYes, kNo}, 9},
        {"Yes twice", {kYes, kYes}, 0},
    };
    bool written = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Choose(m::HomeDir + "survey/log.sdr");
        // The file of the case before is replaced once the user agrees.
        if (written) boxes().expect(kYes, "log.sdr already exists. Do you want to replace it?");
        written = true;
        frmSDRLogExport& log = Open();
        boxes().expect(c.answers[0], "Do you want to delete the Observations now?");
        if (c.answers.size() > 1) boxes().expect(c.answers[1], "All observations will be deleted.");
        log.cmdOK().setValue(true);
        EXPECT_EQ(boxes().pending(), 0u);
        if (c.answers.size() > 1) {
            EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Exclamation);
        }
        EXPECT_EQ(ObservationsOnDisk(), c.left);
        // The file was written before anything was asked.
        EXPECT_NE(ReadFile(m::HomeDir + "survey/log.sdr").find("09F1"), std::string::npos);
    }
}

// The dialog comes back where the user left it, kept under "SDRLog".
TEST_F(SdrLogExport, ThePlacementIsKeptUnderSdrLog) {
    m::SaveLayout = true;
    Choose(m::HomeDir + "survey/log.sdr");
    frmSDRLogExport& log = Open();
    log.Move(1200, 900);
    log.cmdCancel().setValue(true);
    EXPECT_FALSE(log.loaded());
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Dialogs", "SDRLog", ""), "900,1200");
    Choose(m::HomeDir + "survey/log.sdr");
    frmSDRLogExport& again = Open();
    EXPECT_EQ(again.Left(), 1200);
    EXPECT_EQ(again.Top(), 900);
}

// A file that cannot be made: the error reaches the caller with the progress window closed,
// nothing is asked and the observations stay.
TEST_F(SdrLogExport, AFileErrorReachesTheCallerWithTheProgressClosed) {
    Fieldwork();
    std::vector<std::int32_t> uncaught;
    const forms::UncaughtHandler before =
        forms::setUncaughtErrorHandler([&](const vb::VbError& e) { uncaught.push_back(e.number()); });
    Choose(m::HomeDir + "gone/log.sdr");
    frmSDRLogExport& log = Open();
    const std::size_t shown = boxes().boxes().size();
    log.cmdOK().setValue(true);
    forms::setUncaughtErrorHandler(before);
    ASSERT_EQ(uncaught.size(), 1u);
    EXPECT_EQ(uncaught[0], 76) << "path not found";
    EXPECT_EQ(boxes().boxes().size(), shown);
    EXPECT_FALSE(forms::ThisModule().instance<frmPleaseWait>().loaded());
    EXPECT_EQ(ObservationsOnDisk(), 9);
}

}  // namespace sdr_log_export_test
