// The mouse tools through window messages into the hosted control: the Action events, the
// band left off the screen, zooming, selecting, picking up a style, moving and resizing,
// creating graphics and drawing lines and polylines; the cursor resources.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pagecomposer/ELLIPSE.h"
#include "pagecomposer/LINEGRAPH.h"
#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/TOOLS.h"
#include "pagecomposer/tests/control_testing.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/gdi/dc.h"

using namespace pagecomposer;
using namespace pagecomposer_testing;
namespace gdi = platform::gdi;

namespace {

using ActionIds = std::vector<com::DISPID>;

// Fills the third coordinate with UNASSIGNED_DOUBLE, so only x and y count. The zoom test also
// passes it device pixels, so the unit is that of the conversion it feeds.
clsDPoint PaperAt(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// The control with the real tools, an open template on an A4 page at zoom 100, centred on
// the page, snapping off unless a test turns it on.
class ToolView : public HostedControl {
protected:
    // The base set-up runs first because it supplies the plot and view used here. Zooming, panning
    // and the first paint may raise events of their own, so the list is emptied last.
    void SetUp() override {
        HostedControl::SetUp();
        SetToolFactory(nullptr);
        tpl = &plot->GetTemplate();
        tpl->New("");
        view->put_Zoom(100);
        view->PanTo(105, 148);
        view->put_Snapping(VARIANT_FALSE);
        win::waitForPaint(container->window());
        sink.events.clear();
    }
    // A fatal assertion in a helper leaves only the helper; the test itself runs on. The list is
    // emptied after the installation, so Actions() and First() then see only what the tool's own
    // mouse input caused.
    void Install(std::int32_t id) {
        ASSERT_EQ(view->InstallTool(id), com::S_OK);
        sink.events.clear();
    }
    // The device point of a paper point, whole pixels.
    std::intptr_t Dev(double x, double y) const {
        // Mouse messages carry whole pixels, so a paper point lands up to half a pixel off. At
        // about 3.78 pixels per millimetre that is some 0.13 mm, which is why most checks on
        // dragged sizes allow a few tenths.
        const clsDPoint d = plot->PaperToDevice(PaperAt(x, y));
        return At(static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y)));
    }
    void Down(std::intptr_t at, std::uintptr_t keys = 0) { Send(win::WM_LBUTTONDOWN, win::MK_LBUTTON | keys, at); }
    void Move(std::intptr_t at, std::uintptr_t keys = win::MK_LBUTTON) { Send(win::WM_MOUSEMOVE, keys, at); }
    // As in a real button release, the left button is no longer among the keys; only modifiers
    // such as Ctrl are passed on.
    void Up(std::intptr_t at, std::uintptr_t keys = 0) { Send(win::WM_LBUTTONUP, keys, at); }
    void Click(std::intptr_t at, std::uintptr_t keys = 0) {
        Down(at, keys);
        Up(at, keys);
    }
    // Sends exactly two moves, so a tool that reports tracking gives Start, Track, Track, End. The
    // position is packed with x in the low word, so adding 3 to it means three pixels to the
    // right.
    void Drag(std::intptr_t from, std::intptr_t to, std::uintptr_t keys = 0) {
        Down(from, keys);
        Move(from + 3, win::MK_LBUTTON | keys);
        Move(to, win::MK_LBUTTON | keys);
        Up(to, keys);
    }
    // The Action events only.
    ActionIds Actions() const {
        // The filter is a range test, so it relies on the ids from ActionStart to ActionEnd being
        // in a row, with no other event between them.
        ActionIds out;
        for (const auto& e : sink.events)
            if (e.id >= events::ActionStart && e.id <= events::ActionEnd) out.push_back(e.id);
        return out;
    }
    // Gives the earliest event with this id, or null if there is none. The pointer leads into the
    // sink's own list, so use it before the list is emptied or grows.
    const EventSink::Event* First(com::DISPID id) const {
        for (const auto& e : sink.events)
            if (e.id == id) return &e;
        return nullptr;
    }
    // Having no selection object counts as an empty selection. The names keep the selection's own
    // order, and the tests compare that order too.
    std::vector<std::string> Selected() const {
        std::vector<std::string> out;
        for (std::int32_t i = 0; tpl->GetSelection() && i < tpl->GetSelection()->GetCount(); ++i)
            out.push_back(tpl->GetSelection()->At(i)->GetName());
        return out;
    }
    // The window's pixels around the drags, as shown.
    std::vector<gdi::Colour> Pixels() {
        // Reads 65 by 35 pixels, x 95 to 159 and y 95 to 129, which takes in the drag from (101,
        // 101) to (153, 125) with a margin. The context must go back to the plot before returning.
        gdi::DeviceContext* dc = plot->AcquireViewDC();
        std::vector<gdi::Colour> out;
        for (int y = 95; y < 130; ++y)
            for (int x = 95; x < 160; ++x) out.push_back(dc->GetPixel(x, y));
        plot->ReleaseViewDC(dc);
        return out;
    }

    // A filled box, hit anywhere inside.
    clsRectGraphic* AddBox(const std::string& name, double x, double y, double w = 10, double h = 10) {
        clsRectGraphic* box = addRect(*tpl, name, x, y, w, h);
        box->GetStyle().FillStyle = fsSolid;
        box->GetStyle().BackColour = 0xC0C0FF;
        return box;
    }

    // Borrowed from the plot, which holds the template; set again for each test in SetUp.
    PlotTemplate* tpl = nullptr;
};

}  // namespace

// Tools 1 and 2 get the same press, two moves and release. Tool 1 reports only start and end; tool
// 2 also reports each move and draws a band, which must be gone after the release.
TEST_F(ToolView, TrackingToolsReportTheirDragsAndLeaveNoBand) {
    view->put_Snapping(VARIANT_TRUE);  // tools 1 to 4 never snap
    struct Case {
        std::int32_t tool;
        ActionIds actions;
    };
    for (const Case& c : {Case{1, {events::ActionStart, events::ActionEnd}},
                          Case{2, {events::ActionStart, events::ActionTrack, events::ActionTrack, events::ActionEnd}}}) {
        SCOPED_TRACE(c.tool);
        Install(c.tool);
        // Taken after the installation and before the press, so the later comparisons differ only
        // by what the drag drew.
        const auto before = Pixels();
        Down(At(101, 101));
        Move(At(120, 110));
        Move(At(150, 120));
        if (c.tool == 2) {
            EXPECT_NE(Pixels(), before);  // the band is shown
        }
        Up(At(153, 125));  // released off the last move: the band shown is the one removed
        EXPECT_EQ(Pixels(), before);
        EXPECT_EQ(Actions(), c.actions);
        const auto* start = First(events::ActionStart);
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->args[0].lVal, c.tool);
        // The events carry device pixels as floats after the tool id. With snapping switched on,
        // an exact 101 also shows that the position was not moved to the grid.
        EXPECT_FLOAT_EQ(start->args[1].fltVal, 101.0f);
        EXPECT_FLOAT_EQ(start->args[2].fltVal, 101.0f);
        const auto* end = First(events::ActionEnd);
        EXPECT_FLOAT_EQ(end->args[1].fltVal, 153.0f);
        EXPECT_FLOAT_EQ(end->args[2].fltVal, 125.0f);
        std::int32_t current = 0;
        view->get_CurrentTool(&current);
        EXPECT_EQ(current, c.tool);
    }
}

TEST_F(ToolView, ZoomRectangleNeedsMoreThanFivePixelsAndStopsAt400) {
    // The first band is 5 pixels wide and 100 high. Five is not more than five, so one short side
    // is enough to leave the zoom at 100, though the drag is still reported.
    Install(3);
    Drag(At(100, 50), At(105, 150));
    double zoom = 0;
    view->get_Zoom(&zoom);
    EXPECT_DOUBLE_EQ(zoom, 100);
    EXPECT_EQ(Actions(), (ActionIds{events::ActionStart, events::ActionTrack, events::ActionTrack, events::ActionEnd}));

    // Pixel (110, 110) is the middle of the band dragged next. It has to be turned into paper
    // units now, because the zoom changes that conversion.
    const clsDPoint centre = plot->DeviceToPaper(PaperAt(110, 110));
    Drag(At(100, 100), At(120, 120));
    view->get_Zoom(&zoom);
    EXPECT_DOUBLE_EQ(zoom, 400);
    const clsDPoint now = plot->ViewCentre();
    EXPECT_NEAR(now.x, centre.x, 0.5);
    EXPECT_NEAR(now.y, centre.y, 0.5);

    // A moderate rectangle: the factor of the fuller side.
    view->put_Zoom(100);
    double w, h;
    plot->GetClientSize(&w, &h);
    // Half the width would allow a factor of 2 and a quarter of the height a factor of 4. The
    // smaller one wins, so 100 becomes 200; cutting to whole pixels accounts for the tolerance.
    Drag(At(50, 50), At(50 + static_cast<int>(w / 2), 50 + static_cast<int>(h / 4)));
    view->get_Zoom(&zoom);
    EXPECT_NEAR(zoom, 200, 2);
}

// Three parts share one page: tool 4 replaces the selection with what its band encloses, tool 5
// copies a graphic's look into the template's defaults, and a set of ids does nothing on this
// page.
TEST_F(ToolView, SelectInRectanglePickUpAndTheNullTools) {
    addRect(*tpl, "A", 60, 120, 10, 10);
    addRect(*tpl, "B", 120, 120, 10, 10);
    Install(4);
    // The band spans 55 to 75 by 115 to 135 and so encloses A, at 60 to 70 by 120 to 130, with 5
    // mm to spare on each side. B starts at x 120 and stays out.
    Drag(Dev(55, 135), Dev(75, 115));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A"}));
    Drag(Dev(115, 135), Dev(135, 115));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B"}));

    auto* text = new clsTextGraphic(Rectangle(60, 160, 30, 10), "Label");
    // The colours all differ from one another, so a field that was skipped or swapped in the copy
    // would show up in the comparison below.
    text->GetStyle() = GraphicStyle{0x112233, 0x445566, 0x778899, 0xAABBCC, 0x0000FF, 105, fsHatchCross};
    text->SetFontSpec("Arial, 12");
    text->SetTextAlign(taRight);
    ASSERT_TRUE(tpl->AddGraphic(text, true));
    Install(5);
    Click(Dev(75, 165));
    EXPECT_EQ(tpl->GetDefaults(), text->GetStyle());
    EXPECT_EQ(tpl->GetDefaultFontSpec(), "Arial, 12");
    EXPECT_EQ(tpl->GetDefaultTextAlign(), taRight);
    EXPECT_EQ(Actions(), (ActionIds{events::ActionStart, events::ActionEnd}));

    // Tools 40, 41 and 45 work on view frames, and this page has none. Like 0 and 99 they fire no
    // Action event, yet the control still reports the installed id as its current tool.
    for (std::int32_t id : {0, 40, 41, 45, 99}) {
        SCOPED_TRACE(id);
        Install(id);
        Drag(Dev(55, 135), Dev(75, 115));
        EXPECT_TRUE(Actions().empty());
        std::int32_t current = -1;
        view->get_CurrentTool(&current);
        EXPECT_EQ(current, id);
    }
}

TEST_F(ToolView, SelectToolClicksExtendWithCtrlClearOnEmptyPaperAndBandsSelect) {
    AddBox("A", 60, 120);
    AddBox("B", 120, 120);
    Install(10);
    using Names = std::vector<std::string>;
    struct Step {
        double x, y;
        std::uintptr_t keys;
        Names selected;
    };
    // The steps build on each other: each starts from the selection the one before left, so their
    // order matters.
    const Step steps[] = {
        {65, 125, 0, {"A"}},
        {125, 125, win::MK_CONTROL, {"A", "B"}},
        {65, 125, win::MK_CONTROL, {"B"}},   // Ctrl on a selected one deselects it
        {125, 125, 0, {"B"}},
        {90, 60, win::MK_CONTROL, {"B"}},    // Ctrl on empty paper keeps the selection
        {90, 60, 0, {}},                      // a plain click on empty paper clears it
    };
    for (const Step& s : steps) {
        // Folds position and keys into one number that differs for each step: the first gives 65 *
        // 1000 + 125 = 65125, and the same place with Ctrl (8) gives 65133.
        SCOPED_TRACE(s.x * 1000 + s.y + s.keys);
        Click(Dev(s.x, s.y), s.keys);
        EXPECT_EQ(Selected(), s.selected);
    }
    Click(Dev(125, 125));
    // Focus is checked apart from the selection: it is a single graphic, here the one clicked
    // last.
    EXPECT_EQ(tpl->GetFocus(), tpl->FindGraphic("B"));

    // A band from empty paper selects what it covers and nothing else.
    Drag(Dev(50, 140), Dev(80, 110));
    EXPECT_EQ(Selected(), (Names{"A"}));

    // Tool 11: every click adds.
    Install(11);
    // A is still selected from the band, since installing a tool leaves the selection alone. The
    // click has no Ctrl, yet B joins A instead of replacing it.
    Click(Dev(125, 125));
    EXPECT_EQ(Selected(), (Names{"A", "B"}));
}

TEST_F(ToolView, HandleDragResizesWithTheOneMillimetreRuleAndTheSelectionMovesSnapped) {
    auto* rect = AddBox("A", 60, 120, 20, 10);
    Install(10);
    // The click selects A first, because the resize below grabs a handle of the selected graphic.
    Click(Dev(70, 125));
    ASSERT_EQ(Selected(), (std::vector<std::string>{"A"}));
    // The right side's handle (index 3, at (80, 125)) dragged 10 mm right.
    Drag(Dev(80, 125), Dev(90, 125));
    Rectangle e;
    rect->GetExtent(&e);
    EXPECT_NEAR(e.MinX(), 60, 0.3);
    EXPECT_NEAR(e.MaxX(), 90, 0.3);
    // A side handle changes one dimension only, so the height is held to 1e-9 while the dragged
    // side gets a pixel's tolerance.
    EXPECT_NEAR(e.Height(), 10, 1e-9);
    // Dragged to within 1 mm of the left side: it stays.
    Drag(Dev(90, 125), Dev(60.5, 125));
    rect->GetExtent(&e);
    EXPECT_NEAR(e.MaxX(), 90, 0.3);

    // With snapping the selection moves by whole grid steps from a snapped start.
    view->put_Snapping(VARIANT_TRUE);
    rect->GetExtent(&e);
    const double x0 = e.MinX(), y0 = e.MinY();
    // The pointer travels 7.6 mm and -8.3 mm, but both ends are snapped before the difference is
    // taken, giving 10 and -5. Pixel rounding drops out that way, so the checks below can use
    // 1e-6.
    Drag(Dev(72, 126), Dev(79.6, 117.7));
    rect->GetExtent(&e);
    EXPECT_NEAR(e.MinX() - x0, 10, 1e-6);
    EXPECT_NEAR(e.MinY() - y0, -5, 1e-6);  // (72, 124) to (82, 119)
}

TEST_F(ToolView, CreateToolsMakeGraphicsOfOneMillimetreOrMore) {
    Install(20);
    Click(Dev(50, 100));
    // 3 mm wide but only 0.5 mm high: one side below the limit is enough for nothing to be
    // created.
    Drag(Dev(50, 100), Dev(53, 100.5));
    EXPECT_EQ(tpl->GetGraphics()->GetCount(), 0);
    EXPECT_EQ(First(events::GraphicCreated), nullptr);
    // Two events from the click and four from the drag.
    EXPECT_EQ(Actions().size(), 2u + 4u);  // the Action events still fire

    // Set before the tools run, so the check on each new graphic shows that it took its style from
    // the template's defaults.
    tpl->GetDefaults().LineColour = 0x00FF00;
    struct Case {
        std::int32_t tool, cid;
        const char* name;
    };
    double y = 60;
    for (const Case& c : {Case{20, cidRect, "Rect"}, Case{23, cidEllipse, "Ellipse"}, Case{24, cidText, "Text"},
                          Case{25, cidMetaText, "Meta"}, Case{26, cidViewFrame, "View"}, Case{27, cidPicture, "Pic"},
                          Case{28, cidScalebar, "Scalebar"}, Case{29, cidNorthArrow, "NorthArrow"}}) {
        SCOPED_TRACE(c.name);
        Install(c.tool);
        // Each band is 40 by 10 mm and starts 15 mm further on than the last, which leaves 5 mm
        // between neighbours.
        Drag(Dev(40, y + 10), Dev(80, y));
        clsGraphic* made = tpl->FindGraphic(c.name);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClassID(), c.cid);
        EXPECT_EQ(made->GetStyle().LineColour, 0x00FF00u);
        Rectangle e;
        made->GetExtent(&e);
        EXPECT_NEAR(e.Width(), 40, 0.6);
        EXPECT_NEAR(e.Height(), 10, 0.6);
        ASSERT_NE(First(events::GraphicCreated), nullptr);
        y += 15;
    }

    // Snapped: the Action events report grid positions.
    view->put_Snapping(VARIANT_TRUE);
    Install(20);
    Drag(Dev(41.2, 50.9), Dev(80.8, 39.6));
    const auto* start = First(events::ActionStart);
    ASSERT_NE(start, nullptr);
    // The press at (41.2, 50.9) snaps to (42, 49). The event carries that grid point converted to
    // device units without rounding to a pixel, hence the tolerance of 1e-3.
    const clsDPoint grid = plot->PaperToDevice(PaperAt(42, 49));
    EXPECT_NEAR(start->args[1].fltVal, grid.x, 1e-3);
    EXPECT_NEAR(start->args[2].fltVal, grid.y, 1e-3);
}

TEST_F(ToolView, PolylinesCloseOnTheirFirstPointEscapeLeavesThemOpenAndAThousandPointsEndThem) {
    Install(22);
    const std::intptr_t a = Dev(50, 100), b = Dev(90, 100), c = Dev(70, 130);
    Click(a);
    // The keys are 0, so the button counts as up and the move adds no point. With the button held,
    // each move would add one.
    Move(b, 0);
    Click(b);
    Move(c, 0);
    Click(c);
    Move(a, 0);
    Click(a);
    auto* polygon = dynamic_cast<clsLineGraphic*>(tpl->FindGraphic("Line"));
    ASSERT_NE(polygon, nullptr);
    EXPECT_TRUE(polygon->IsClosed());
    // The closing click on the first point ends the figure and is not stored as a fourth point.
    EXPECT_EQ(polygon->GetPointCount(), 3);
    ASSERT_NE(First(events::GraphicCreated), nullptr);

    // A second figure with the same tool starts from an empty list.
    Click(Dev(120, 100));
    Move(Dev(150, 110), 0);
    Click(Dev(150, 110));
    // Key code 27 is Escape. It ends the figure with the two points it has; the name becomes Line1
    // because Line is taken.
    Send(win::WM_KEYDOWN, 27);
    ASSERT_EQ(tpl->GetGraphics()->GetCount(), 2);
    auto* open = dynamic_cast<clsLineGraphic*>(tpl->FindGraphic("Line1"));
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->IsClosed());
    EXPECT_EQ(open->GetPointCount(), 2);

    // Dragging with the button held adds a point for every move; the 1000th ends the figure.
    sink.events.clear();
    Down(At(20, 20));
    // Rows of 300 pixels, 5 apart, with y shifted by one on odd steps: no two positions are equal,
    // so the path never lands on its first point. The press and 999 moves give 1000 points; the
    // 200 moves left over must not start another figure.
    for (int i = 1; i < 1200; ++i) Move(At(20 + i % 300, 20 + i / 300 * 5 + (i % 2)));
    ASSERT_EQ(tpl->GetGraphics()->GetCount(), 3);
    auto* long_ = dynamic_cast<clsLineGraphic*>(tpl->FindGraphic("Line2"));
    ASSERT_NE(long_, nullptr);
    EXPECT_EQ(long_->GetPointCount(), 1000);
    EXPECT_EQ(Actions().back(), events::ActionEnd);
    const auto* end = First(events::ActionEnd);
    EXPECT_EQ(end->args[0].lVal, 22);
}

TEST_F(ToolView, TheLineToolTakesTwoPointsAndMovesNeverAddOne) {
    Install(21);
    Click(Dev(50, 100));
    // The default keys say the button is held, which would add points with tool 22. Here the count
    // must stay at two.
    Move(Dev(60, 110));  // the button counts for no move of tool 21
    Move(Dev(70, 100));
    Click(Dev(70, 100));
    auto* line = dynamic_cast<clsLineGraphic*>(tpl->FindGraphic("Line"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetPointCount(), 2);
    EXPECT_FALSE(line->IsClosed());
    // Escape with one point makes nothing.
    Click(Dev(50, 150));
    // The single point is dropped, so the count stays at the one line made above.
    Send(win::WM_KEYDOWN, 27);
    EXPECT_EQ(tpl->GetGraphics()->GetCount(), 1);
}

// Checks the cursor resources first, then which of them each tool picks. There is no hosted
// control here, so the GUI is started by hand.
TEST(ToolCursors, TheModuleHoldsEachCursorWithItsHotSpot) {
    StartGui();
    struct Case {
        int id, hotX, hotY;
    };
    for (const Case& c : {Case{207, 11, 6}, Case{209, 16, 16}, Case{210, 8, 8}, Case{211, 11, 11}, Case{212, 7, 8},
                          Case{213, 7, 8}, Case{214, 7, 8}, Case{215, 7, 8}, Case{219, 11, 11}, Case{221, 9, 12}}) {
        SCOPED_TRACE(c.id);
        const win::HCURSOR cursor = win::LoadCursor(ToolCursorModule(), c.id);
        ASSERT_NE(cursor, 0u);
        win::POINT hot{};
        ASSERT_TRUE(win::cursorHotSpot(cursor, &hot));
        EXPECT_EQ(hot.x, c.hotX);
        EXPECT_EQ(hot.y, c.hotY);
    }
    struct Tool {
        std::int32_t id;
        int cursor;
    };
    for (const Tool& t : {Tool{1, 0}, Tool{2, 0}, Tool{3, 211}, Tool{4, 0}, Tool{5, 0}, Tool{10, 0}, Tool{20, 212},
                          Tool{21, 214}, Tool{22, 214}, Tool{23, 213}, Tool{24, 215}, Tool{25, 215}, Tool{29, 212}}) {
        SCOPED_TRACE(t.id);
        // The tools are made without a plot, so their cursor must not depend on one. The caller
        // owns what CreateTool returns.
        std::unique_ptr<clsTool> tool(CreateTool(t.id, nullptr));
        // A 0 in the table stands for a tool without a cursor of its own. The comparison relies on
        // loading the same id twice giving the same handle.
        EXPECT_EQ(tool->GetCursor(), t.cursor ? win::LoadCursor(ToolCursorModule(), t.cursor) : 0u);
    }
}
