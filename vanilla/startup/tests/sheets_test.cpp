// The customer edition's services on the real main window and the engine's document with tile
// sources: the cross-hair made once and moved by taps, the book-sheet text and its read-out as
// the pointer moves, the detail sheets collected at the stored position and opened through a
// group button, and the document viewer started from an argument list (a stand-in program
// records what it was given).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/testing.h"
#include "platform/win/window.h"
#include "platform/window/messages.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/GRIDREF_MODULE.h"
#include "vanilla/startup/frmDetailSheet.h"
#include "vanilla/startup/tests/edition_testing.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
namespace fs = std::filesystem;
using com::Variant;

// What the stand-in program recorded, once its file is there (at most ten seconds).
std::vector<std::string> RecordedBy(const std::string& program) {
    const fs::path file = platform::testing::testHome() / (program + ".args");
    for (int i = 0; i < 1000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The stand-in program copied into the test's home under the name.
std::string StubNamed(const std::string& name) {
    const fs::path target = platform::testing::testHome() / name;
    fs::copy_file(PAGESHOW_STUB, target, fs::copy_options::overwrite_existing);
    return target.string();
}

class Sheets : public edition_testing::EditionTest {
protected:
    void SetUp() override {
        EditionTest::SetUp();
        m::CrossHairMarkSerial = 0;
        opened.clear();
        m::DetailSheetWindowOpener = [this](std::vector<clsDetailSheet>& sheets) { opened.push_back(sheets); };
    }
    void TearDown() override {
        m::DetailSheetWindowOpener = {};
        m::CrossHairMarkSerial = 0;
        GRIDREF_MODULE::GridOriginEast = GRIDREF_MODULE::GridOriginNorth = 0;
        EditionTest::TearDown();
    }
    // The serials of the markers within a millimetre of the point.
    std::vector<std::int32_t> MarkersAt(double x, double y) {
        const com::Late found(
            Document().call("MarkersIn", {Variant(x - 1), Variant(y - 1), Variant(2.0), Variant(2.0)}));
        std::vector<std::int32_t> serials;
        found.call("First");
        for (std::int32_t s = vb::CLng(found.call("Next")); s != -1; s = vb::CLng(found.call("Next")))
            serials.push_back(s);
        return serials;
    }
    void Tap(std::int32_t x, std::int32_t y) {
        std::int32_t count = 1;
        bool hold = false;
        window_->tvxView_Tap(count, hold, x, y);
    }
    std::vector<std::vector<clsDetailSheet>> opened;
};

TEST_F(Sheets, TheFirstTapMakesTheCrossHairAndLaterTapsMoveTheSameMarker) {
    Connect({{"MAP:Base", 0, 0, 1000}});
    MarkMainWindowActive();
    m::CurrentDatasourceGroup = "MAP";
    View().call("ZoomTo", {Variant(1000.0), Variant(500.0), Variant(500.0)});
    const auto mapPoint = [&](std::int32_t x, std::int32_t y) {
        return std::pair{vb::CDbl(View().call("ToMapXAt", {Variant(x), Variant(y)})),
                         vb::CDbl(View().call("ToMapYAt", {Variant(x), Variant(y)}))};
    };
    Tap(40, 30);
    const std::int32_t serial = m::CrossHairMarkSerial;
    ASSERT_NE(serial, 0);
    const auto [x1, y1] = mapPoint(40, 30);
    EXPECT_DOUBLE_EQ(m::StoredPositionX, x1);
    EXPECT_DOUBLE_EQ(m::StoredPositionY, y1);
    EXPECT_EQ(MarkersAt(x1, y1), std::vector<std::int32_t>{serial});
    EXPECT_FALSE(m::ActiveMapView) << "the program-wide view is let go";

    Tap(90, 70);
    EXPECT_EQ(m::CrossHairMarkSerial, serial);
    const auto [x2, y2] = mapPoint(90, 70);
    EXPECT_EQ(MarkersAt(x2, y2), std::vector<std::int32_t>{serial});
    EXPECT_TRUE(MarkersAt(x1, y1).empty()) << "moved, not made again";
    // In map units the position is taken as it stands.
    m::PlaceCrossHairMark(123.5, 456.25, true);
    EXPECT_EQ(m::StoredPositionX, 123.5);
    EXPECT_EQ(m::StoredPositionY, 456.25);
    EXPECT_EQ(MarkersAt(123.5, 456.25), std::vector<std::int32_t>{serial});

    // A marker taken away (the markers cleared) is made again rather than moved unseen.
    Document().call("UnMark", {Variant(serial)});
    Tap(40, 30);
    ASSERT_NE(m::CrossHairMarkSerial, 0);
    EXPECT_EQ(MarkersAt(x1, y1), std::vector<std::int32_t>{m::CrossHairMarkSerial});

    // A read-only program out of VIEW mode leaves its taps unmarked, and so does the standard
    // edition (no group).
    m::CrossHairMarkSerial = 0;
    const std::int16_t mode = m::OpMode;
    m::OpMode = 3;
    m::DocumentReadOnly = true;
    Tap(10, 10);
    m::OpMode = mode;
    m::DocumentReadOnly = false;
    EXPECT_EQ(m::CrossHairMarkSerial, 0);
    m::CurrentDatasourceGroup.clear();
    Tap(10, 10);
    EXPECT_EQ(m::CrossHairMarkSerial, 0);
}

TEST_F(Sheets, TheBookSheetNamesTheHundredMetreSheetInsideTheKilometreSquare) {
    constexpr double kKm = 1e6, kM = 1e3;
    // The south-west corner of a kilometre square well inside the lettered grid.
    const double east = 412 * kKm, north = 168 * kKm;
    struct Case {
        double dx, dy;
        const char* sheet;
    } const cases[] = {
        {347 * kM, 825 * kM, "38"},
        {0, 0, "00"},
        {999.999 * kM, 0.5 * kM, "90"},
        {100 * kM, 99.999 * kM, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        const double x = east + c.dx, y = north + c.dy;
        const std::string book = GRIDREF_MODULE::FormatGridReference(x, y, 6);
        EXPECT_EQ(book.size(), 6u);
        EXPECT_EQ(book, GRIDREF_MODULE::FormatGridReference(east, north, 6));
        EXPECT_EQ(m::FormatBookSheet(x, y), "Book: " + book + " Sheet: " + c.sheet +
                                                " Grid Ref: " + GRIDREF_MODULE::FormatGridReference(x, y, 12));
    }
    EXPECT_EQ(GRIDREF_MODULE::FormatGridReference(east + 347 * kM, north + 825 * kM, 12).size(), 12u);

    // The pointer over the map shows the text of the point under it in the "Msg" panel.
    View().call("ZoomTo", {Variant(1000.0), Variant(east + 500 * kM), Variant(north + 500 * kM)});
    std::int16_t button = 0, shift = 0;
    float x = 600, y = 450;  // twips: pixels 40 and 30
    window_->tvxView_MouseMove(button, shift, x, y);
    const double mapX = vb::CDbl(View().call("ToMapXAt", {Variant(40), Variant(30)}));
    const double mapY = vb::CDbl(View().call("ToMapYAt", {Variant(40), Variant(30)}));
    EXPECT_EQ(window_->MsgPanel().Caption(), m::FormatBookSheet(mapX, mapY));

    // A pointer move the map control's window receives reaches the panel through its event.
    window_->MsgPanel().setCaption("");
    const auto control = static_cast<platform::win::HWND>(vb::CLng(window_->tvxView().get("hWnd")));
    platform::win::SendMessage(control, platform::win::WM_MOUSEMOVE, 0, platform::win::MAKELPARAM(40, 30));
    EXPECT_EQ(window_->MsgPanel().Caption(), m::FormatBookSheet(mapX, mapY));
}

TEST_F(Sheets, TheDetailSheetsAreTheCurrentGroupsDetailAreasAtTheStoredPosition) {
    // The tile sources' areas take the source's name as their file name.
    Connect({{"MAP:Base", 0, 0, 1000},
             {"DSMAP:sheets/TQ-12-34-5-extra.ntf", 0, 0, 1000},
             {"DSMAP:plain", 0, 0, 1000},
             {"DSmap:lower", 0, 0, 1000},
             {"DSMAPPING:other", 0, 0, 1000},
             {"DSAERIAL:Photo", 0, 0, 1000},
             {"DSMAP:far", 5000, 5000, 100}});
    m::CurrentDatasourceGroup = "map";
    m::StoredPositionX = 500;
    m::StoredPositionY = 500;
    std::vector<clsDetailSheet> sheets;
    m::CollectDetailSheets(sheets);
    struct Expected {
        const char* name;
        const char* visible;
        const char* source;
    } const expected[] = {{"TQ-12-34-5-extra", "12-34-5", "DSMAP:sheets/TQ-12-34-5-extra.ntf"},
                          {"DSMAP:plain", "--", "DSMAP:plain"}};
    ASSERT_EQ(sheets.size(), std::size(expected));
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(sheets[i].Name, expected[i].name);
        EXPECT_EQ(sheets[i].VisibleName, expected[i].visible);
        EXPECT_FALSE(sheets[i].Visible);
        EXPECT_EQ(static_cast<std::uint16_t>(sheets[i].AreaID >> 16), SourceID(expected[i].source));
    }

    // A group button of a "DS" group opens them, the first one Visible, and changes nothing else.
    auto& bars = UseLibrary();
    bars.addBar().add("dld:DS;0");
    MarkMainWindowActive();
    const double zoom = vb::CDbl(View().get("Zoom"));
    m::SelectScale("dld:DS;0");
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(opened[0].size(), 2u);
    EXPECT_TRUE(opened[0][0].Visible);
    EXPECT_FALSE(opened[0][1].Visible);
    EXPECT_EQ(opened[0][1].Name, "DSMAP:plain");
    EXPECT_EQ(vb::CDbl(View().get("Zoom")), zoom);
    EXPECT_EQ(m::CurrentDatasourceGroup, "map");

    // Nothing at the position: no window and no message.
    m::StoredPositionX = m::StoredPositionY = 3000;
    m::OpenDetailSheets();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(boxes().boxes().empty());

    // Without a recorder the sheets open in a window of their own above the main window (its
    // bar set needs no library here).
    m::DetailSheetWindowOpener = {};
    m::ObctrlsLibrary = {};
    m::StoredPositionX = m::StoredPositionY = 500;
    m::OpenDetailSheets();
    frmDetailSheet* shown = nullptr;
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i)
        if (auto* sheet = dynamic_cast<frmDetailSheet*>(&loaded.Item(i))) shown = sheet;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Caption(), "Detail Sheet");
    EXPECT_TRUE(shown->Visible());
    ASSERT_TRUE(shown->DetailSheets);
    EXPECT_EQ(shown->DetailSheets->size(), 2u);
    shown->Unload();
}

TEST_F(Sheets, TheDocumentViewerStartsOnTheMasterDocumentWithEachPathWhole) {
    const std::string viewer = StubNamed("document viewer");
    const std::string master = (platform::testing::testHome() / "Master Plan.pdf").string();
    std::ofstream(master) << "%PDF";
    const std::string notExecutable = (platform::testing::testHome() / "not a program").string();
    std::ofstream(notExecutable) << "text";
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        const char* what;
        std::string viewer, master, message;
    } const cases[] = {
        {"no viewer", "", master, "No Document Viewer has been configured in OrbelGIS.INI."},
        {"no viewer file", viewer + ".gone", master, "Document Viewer specified in OrbelGIS.INI does not exist."},
        {"no master", viewer, "", "No Master Document has been configured in OrbelGIS.INI."},
        {"no master file", viewer, master + ".gone", "Master Document specified in OrbelGIS.INI does not exist."},
        {"a viewer that cannot start", notExecutable, master,
         "Unexpected error while launching document viewer: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        INIFILE_MODULE::SetINIFileString("Documents", "DocumentViewer", c.viewer);
        INIFILE_MODULE::SetINIFileString("Documents", "MasterDocument", c.master);
        const std::size_t before = boxes().boxes().size();
        answerNextMessage(1);
        m::ViewDocuments();
        ASSERT_EQ(boxes().boxes().size(), before + 1);
        EXPECT_EQ(boxes().boxes().back().text, c.message);
        EXPECT_FALSE(fs::exists(platform::testing::testHome() / "document viewer.args"));
    }
    INIFILE_MODULE::SetINIFileString("Documents", "DocumentViewer", viewer);
    INIFILE_MODULE::SetINIFileString("Documents", "MasterDocument", master);
    const std::size_t before = boxes().boxes().size();
    m::ViewDocuments();
    EXPECT_EQ(boxes().boxes().size(), before);
    // Two arguments however many blanks the paths hold, maximised with the focus.
    EXPECT_EQ(RecordedBy("document viewer"),
              (std::vector<std::string>{"program=" + viewer, "state=3", "arg=" + master}));
}

}  // namespace
