// The detail-sheet window over a document with three detail sheets (tile sources of a "DS"
// group): its load, the spin through the sheets, the status panels, the zooms, the magnifier,
// the tool commands and the copy of a region to the clipboard as a bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/testing/golden.h"
#include "platform/sys/bytes.h"
#include "platform/win/clipboard.h"
#include "platform/window/window.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/frmDetailSheet.h"
#include "vanilla/startup/tests/detail_sheet_testing.h"

namespace {

namespace m = TREVAST_MODULE;
namespace win = platform::win;
using detail_sheet_testing::DetailSheetTest;
using detail_sheet_testing::Tile;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

using Box = VIEWDRAG_MODULE::MapBox;

// A window without a sheet to show says so and stays open without a view.
TEST_F(DetailSheetTest, ALoadWithoutASheetToShowSaysSoAndStaysEmpty) {
    const struct {
        const char* name;
        bool given;
        std::vector<clsDetailSheet> sheets;
    } cases[] = {{"no list", false, {}}, {"none visible", true, {Sheet("one", false), Sheet("two", false)}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmDetailSheet& window = frmDetailSheet::Create();
        if (c.given) window.DetailSheets = c.sheets;
        boxes().expect(1, frmDetailSheet::kNoSheet);
        window.Load();
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_TRUE(window.loaded());
        EXPECT_FALSE(window.View());
        window.Unload();
    }
}

// The table of the window's behaviours, each on a window opened on the three sheets.
TEST_F(DetailSheetTest, TheToolbarCommandsStepZoomAndSwitchAsTheyShould) {
    frmDetailSheet& window = OpenOnThree();
    const com::Late view = window.View();
    ASSERT_TRUE(view);
    EXPECT_EQ(window.CurrentIndex, 1);
    EXPECT_EQ(window.CurrentSheet.Name, "two") << "the first sheet marked Visible";

    // Spin: down from the first to the last, up from the last to the first; the panels and
    // the area shown follow.
    const struct {
        const char* command;
        std::int32_t index;
    } spins[] = {{"DETAILSHEETSPIN_SpinDown", 3}, {"detailsheetspin_spinup", 1}, {"DETAILSHEETSPIN_SPINUP", 2},
                 {"DETAILSHEETSPIN_SPINDOWN", 1}};
    for (const auto& s : spins) {
        SCOPED_TRACE(s.command);
        window.ExecuteCommand(s.command, 0);
        EXPECT_EQ(window.CurrentIndex, s.index);
        const clsDetailSheet& sheet = (*window.DetailSheets)[static_cast<std::size_t>(s.index - 1)];
        EXPECT_EQ(window.DetailSheetName().Caption(), sheet.VisibleName);
        EXPECT_EQ(window.DetailSheetCount().Caption(), "3");
        // Only the sheet's own area has a record of its own: every other area takes the
        // default, hidden.
        EXPECT_TRUE(AreaVisible(view, sheet.AreaID));
        EXPECT_FALSE(vb::CBool(com::Late(view.get("DefaultAreaProperty")).get("Visible")));
        // Zoomed to the whole sheet: its centre in the view's centre, the sheet inside.
        const Tile& tile = tiles[static_cast<std::size_t>(s.index - 1)];
        EXPECT_NEAR(CentreX(view), tile.left + tile.side / 2, Pixel(window));
        EXPECT_NEAR(CentreY(view), tile.bottom + tile.side / 2, Pixel(window));
        EXPECT_LE(vb::CDbl(view.get("Left")), tile.left + Pixel(window));
        EXPECT_GE(vb::CDbl(view.get("Width")), tile.side - Pixel(window));
        EXPECT_GE(vb::CDbl(view.get("Height")), tile.side - 2 * Pixel(window));
    }

    // ZOOMIN halves the scale number, ZOOMOUT doubles it, about the centre and within the
    // zoom limits.
    m::MinZoomScale = 100;
    m::MaxZoomScale = 10000;
    view.put("Zoom", Variant(1000.0));
    const double x0 = CentreX(view), y0 = CentreY(view);
    const struct {
        const char* command;
        double before, after;
    } zooms[] = {{"ZOOMIN", 1000, 500}, {"zoomout", 500, 1000}, {"ZOOMIN", 150, 100}, {"ZOOMOUT", 8000, 10000}};
    for (const auto& z : zooms) {
        SCOPED_TRACE(std::string(z.command) + " from " + std::to_string(z.before));
        view.call("ZoomTo", {Variant(z.before), Variant(x0), Variant(y0)});
        const double x = CentreX(view), y = CentreY(view), pixel = std::max(Pixel(window), z.before * 4 / 15);
        window.ExecuteCommand(z.command, 0);
        EXPECT_DOUBLE_EQ(vb::CDbl(view.get("Zoom")), z.after);
        EXPECT_NEAR(CentreX(view), x, pixel);
        EXPECT_NEAR(CentreY(view), y, pixel);
    }

    // MAGNIFIER twice: on at the centre with the configured factor, then off.
    INIFILE_MODULE::SetINIFileString("Tesmar Misc", "Magnifier", "3");
    window.ExecuteCommand("Magnifier", 0);
    EXPECT_DOUBLE_EQ(vb::CDbl(view.get("Magnification")), 3);
    EXPECT_NEAR(vb::CDbl(view.get("MagnifierX")), CentreX(view), Pixel(window));
    EXPECT_NEAR(vb::CDbl(view.get("MagnifierY")), CentreY(view), Pixel(window));
    window.ExecuteCommand("MAGNIFIER", 0);
    EXPECT_DOUBLE_EQ(vb::CDbl(view.get("Magnification")), 0);

    // An unknown command does nothing.
    const double zoom = vb::CDbl(view.get("Zoom"));
    window.ExecuteCommand("NOSUCHCOMMAND", 1);
    EXPECT_DOUBLE_EQ(vb::CDbl(view.get("Zoom")), zoom);
    EXPECT_EQ(window.CurrentIndex, 1);
}

// The whole sheet takes in its features in each direction they have an extent.
TEST_F(DetailSheetTest, TheWholeSheetTakesInTheFeatures) {
    const struct {
        const char* name;
        Box features;
        Box expected;
    } cases[] = {
        {"no features", {0, 0, 0, 0}, {100, 200, 1000, 500}},
        {"features inside", {300, 300, 10, 10}, {100, 200, 1000, 500}},
        {"features beyond every edge", {50, 150, 2000, 700}, {50, 150, 2000, 700}},
        {"features to the east only", {900, 300, 400, 0}, {100, 200, 1200, 500}},
        {"features to the north only", {300, 300, 0, 600}, {100, 200, 1000, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Box got = frmDetailSheet::WholeSheetBox({100, 200, 1000, 500}, c.features);
        EXPECT_DOUBLE_EQ(got.x, c.expected.x);
        EXPECT_DOUBLE_EQ(got.y, c.expected.y);
        EXPECT_DOUBLE_EQ(got.width, c.expected.width);
        EXPECT_DOUBLE_EQ(got.height, c.expected.height);
    }
}

// A sheet the document does not hold zooms to an empty rectangle: the view stays.
TEST_F(DetailSheetTest, ASheetTheDocumentDoesNotHoldLeavesTheView) {
    frmDetailSheet& window = OpenOnThree();
    const com::Late view = window.View();
    const double x = CentreX(view), zoom = vb::CDbl(view.get("Zoom"));
    window.CurrentSheet.AreaID = 0x7FFF0000;
    window.ExecuteCommand("WHOLEAREA", 0);
    EXPECT_DOUBLE_EQ(CentreX(view), x);
    EXPECT_DOUBLE_EQ(vb::CDbl(view.get("Zoom")), zoom);
}

// Pressing a tool button arms it, with its cursor and its button down; releasing it, or a
// word the window does not take, leaves the arrow.
TEST_F(DetailSheetTest, ToolCommandsArmTheToolsWithTheirCursors) {
    frmDetailSheet& window = OpenOnThree();
    auto& library = UseRecordingLibrary();
    const auto& cursors = SCREEN_MODULE::MapCursors;
    ASSERT_NE(cursors[1], 0u);
    const struct {
        const char* command;
        std::int16_t state;
        std::int16_t mode;
        int cursor;
        const char* down;
    } cases[] = {{"MarqueeZoom", 1, 12, 1, "MarqueeZoom"},
                 {"MARQUEEZOOM", 0, 0, 4, ""},
                 {"COPYVIEW", 1, 15, 0, "CopyView"},
                 {"ANNOTATE", 1, 0, 4, ""},
                 {"LASSOSELECT", 1, 0, 4, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.state));
        library.calls.clear();
        window.ExecuteCommand(c.command, c.state);
        EXPECT_EQ(window.ToolMode, c.mode);
        EXPECT_EQ(m::aCmdFlag, c.state);
        EXPECT_EQ(CursorOf(window), cursors[static_cast<std::size_t>(c.cursor)]);
        // The word's broadcast reaches the main window first, whose own modes arm nothing.
        std::vector<std::string> expected;
        for (const char* button : {"Annotate", "LassoSelect", "MarqueeSelect", "MarqueeZoom", "CopyView"})
            expected.push_back(std::string("ObSetFunctionState form ") + button + " False");
        for (const char* button : {"Annotate", "LassoSelect", "MarqueeSelect", "MarqueeZoom", "CopyView"})
            expected.push_back(std::string("ObSetFunctionState form ") + button + " " +
                               (std::string(c.down) == button ? "True" : "False"));
        EXPECT_EQ(library.calls, expected);
    }
}

// A copy of a region puts a bitmap whose pixel size follows from the region and the scale on
// the clipboard as a packed bitmap.
TEST_F(DetailSheetTest, ACopyOfARegionPutsABitmapOfItsSizeOnTheClipboard) {
    frmDetailSheet& window = OpenOnThree();
    const com::Late view = window.View();
    m::MaxZoomScale = 5000000;
    view.put("Zoom", Variant(1250.0));
    ASSERT_EQ(SCREEN_MODULE::ScreenTwipsPerPixelX, 15);
    const struct {
        std::int32_t x0, y0, x1, y1;
        std::int32_t width, height;
    } cases[] = {{0, 0, 100000, 50000, 300, 150}, {100000, 50000, 0, 0, 300, 150}, {-500, 700, 49500, 25700, 150, 75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1 - c.x0));
        std::int32_t x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        window.CopyViewToClipboard(x0, y0, x1, y1);
        const auto clipboard = win::Clipboard::open(0);
        ASSERT_TRUE(clipboard);
        const auto bytes = clipboard->get(win::CF_DIB);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(HeaderWidth(*bytes), c.width);
        EXPECT_EQ(HeaderHeight(*bytes), c.height);
    }
}

}  // namespace

namespace {

// What the user sees: the window on its first sheet, the sheet's name and the count below.
TEST_F(DetailSheetTest, TheWindowLooksAsTheGolden) {
    frmDetailSheet& window = OpenOnThree();
    window.Move(0, 0, 6200, 5400);
    window.LayoutSheet();
    window.ExecuteCommand("WHOLEAREA", 0);
    platform::forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(window.widget()), "detail_sheet"));
}

}  // namespace
