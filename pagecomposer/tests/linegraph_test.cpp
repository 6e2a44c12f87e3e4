// Line graphics (points, closing, handles, hit test, drawing) and ellipses (made from a
// rectangle, their outline, handles and transformations), and a page showing both.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "orbel/BASEKITS_LIST.h"
#include "pagecomposer/ELLIPSE.h"
#include "pagecomposer/LINEGRAPH.h"
#include "pagecomposer/STYLEDRAW.h"
#include "pagecomposer/TEMRW.h"
#include "platform/sys/file.h"
#include "pagecomposer/tests/control_testing.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/window/widget.h"

using namespace pagecomposer;
using pagecomposer_testing::Canvas;
using pagecomposer_testing::NoticeRecorder;
namespace gdi = platform::gdi;

namespace {

// Colours hold red in the low byte and blue in the third, so 0x0000FF is red and 0xFF0000 is blue.
// The page fixture's literals read the same way: 0xC00000 is a dark blue.
constexpr gdi::Colour kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

clsDPoint P(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// Points go through a clsList whose element size is that of clsDPoint, and Add takes the address
// of one element. The red line colour set here is what the pixel counts look for, so a test that
// replaces the whole style loses it.
std::unique_ptr<clsLineGraphic> LineOf(std::vector<clsDPoint> points, bool closed = false) {
    clsList list(static_cast<std::int16_t>(sizeof(clsDPoint)), nullptr);
    for (const clsDPoint& p : points) list.Add(&p);
    auto line = std::make_unique<clsLineGraphic>(list, closed, "Line");
    line->GetStyle().LineColour = kRed;
    return line;
}

// Compares with a small tolerance because extents taken after moves, turns and scales carry
// rounding errors.
void ExpectExtent(const clsGraphic& g, double x, double y, double w, double h) {
    Rectangle e;
    g.GetExtent(&e);
    EXPECT_NEAR(e.MinX(), x, 1e-9);
    EXPECT_NEAR(e.MinY(), y, 1e-9);
    EXPECT_NEAR(e.Width(), w, 1e-9);
    EXPECT_NEAR(e.Height(), h, 1e-9);
}

}  // namespace

TEST(LineGraphic, PointsGrowInBlocksOfTenAndKeepWhatTheyHeld) {
    clsLineGraphic line;
    EXPECT_EQ(line.GetPointCount(), 0);
    EXPECT_FALSE(line.IsClosed());
    std::vector<clsDPoint> points;
    for (int i = 0; i < 9; ++i) points.push_back(P(i, i * i));
    line.SetPoints(points.data(), 9);
    EXPECT_EQ(line.GetCapacity(), 10);
    ExpectExtent(line, 0, 0, 8, 64);
    // The capacity stays above the count: 9 points fit in 10, but a count of exactly 10 already
    // takes the next block and gives 20. The loop after it checks that the first nine points
    // survived the growth.
    line.SetPointCount(10);
    EXPECT_EQ(line.GetCapacity(), 20);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(line.GetPoints()[i].y, i * i);
    // Shrinking keeps the storage, so the capacity stays at 20. Setting three points afterwards
    // must bring the extent down to (0, 0)-(2, 4), with nothing left of the earlier 8 x 64.
    line.SetPointCount(3);
    EXPECT_EQ(line.GetCapacity(), 20);
    line.SetPoints(points.data(), 3);
    ExpectExtent(line, 0, 0, 2, 4);
}

TEST(LineGraphic, ClosesOnlyThreePointsOrMoreAndTellsOfEachChange) {
    auto two = LineOf({P(0, 0), P(10, 0)});
    // The recorder is attached once the line exists, so it collects only what Close and Open send.
    // A refused Close must send nothing.
    NoticeRecorder twoNotices(two->GetNotifier());
    two->Close();
    EXPECT_FALSE(two->IsClosed());
    EXPECT_TRUE(twoNotices.codes.empty());

    auto three = LineOf({P(0, 0), P(10, 0), P(10, 10)});
    NoticeRecorder notices(three->GetNotifier());
    three->Close();
    EXPECT_TRUE(three->IsClosed());
    three->Close();
    // Only a real change of state is told: the second Close and the second Open are silent, so the
    // count goes to 1 and then to 2.
    EXPECT_EQ(notices.count(ntGraphicChanged), 1);
    three->Open();
    three->Open();
    EXPECT_FALSE(three->IsClosed());
    EXPECT_EQ(notices.count(ntGraphicChanged), 2);

    // The closing segment is drawn once closed: the middle of (10, 10)-(0, 0).
    for (bool closed : {false, true}) {
        // The line is open when the loop starts, because of the Open calls above, so the first
        // pass draws it without its closing segment.
        if (closed) three->Close();
        Canvas canvas(40, 40, 2.0, 5, 35);
        three->Draw(canvas.context);
        // The canvas has 2 pixels to a unit, its origin at pixel (5, 35) and y pointing up. The
        // middle (5, 5) thus falls on pixel (5 + 10, 35 - 10) = (15, 25), inside the window
        // counted, while the two other segments stay outside it.
        EXPECT_EQ(canvas.count(13, 22, 18, 27, kRed) > 0, closed);
    }
}

TEST(LineGraphic, HitsNearItsSegmentsAndInsideOnlyWhenFilledAndClosed) {
    auto open = LineOf({P(0, 0), P(20, 0), P(20, 20)});
    auto filled = LineOf({P(0, 0), P(20, 0), P(20, 20)}, true);
    filled->GetStyle().FillStyle = fsSolid;
    filled->GetStyle().BackColour = kBlue;
    // Keeps the default fill style; the expected miss inside this triangle depends on that default
    // not being a fill.
    auto hollow = LineOf({P(0, 0), P(20, 0), P(20, 20)}, true);
    struct Case {
        const clsLineGraphic* line;
        Rectangle probe;
        // 1 is a hit on a segment, 2 a hit on the filled inside and -1 a miss. Where a probe
        // touches both edge and inside, the edge wins, as the probe at (19, 4) shows.
        int hit;
    };
    const Case cases[] = {
        {open.get(), Rectangle(9, -1, 2, 2), 1},       // across the first segment
        {open.get(), Rectangle(9, 1.5, 2, 2), -1},     // just beyond the pick square
        {open.get(), Rectangle(9, 9, 2, 2), -1},       // on the closing segment that is not there
        {hollow.get(), Rectangle(9, 9, 2, 2), 1},      // the closing segment of a closed one
        {hollow.get(), Rectangle(14, 4, 2, 2), -1},    // inside, not filled
        {filled.get(), Rectangle(14, 4, 2, 2), 2},     // inside a filled polygon
        {filled.get(), Rectangle(19, 4, 2, 2), 1},     // across its edge
        {filled.get(), Rectangle(30, 4, 2, 2), -1},
    };
    for (const Case& c : cases) {
        // Labels a failure with x * 100 + y of the probe, so (14, 4) shows as 1404. Lines probed
        // at the same place share a label.
        SCOPED_TRACE(c.probe.MinX() * 100 + c.probe.MinY());
        EXPECT_EQ(c.line->HitTest(c.probe), c.hit);
    }
}

TEST(LineGraphic, HandlesMovesAndCopies) {
    auto line = LineOf({P(0, 0), P(10, 0), P(10, 10)});
    clsDPoint h;
    EXPECT_FALSE(line->GetHandle(-1, &h));
    EXPECT_FALSE(line->GetHandle(3, &h));
    ASSERT_TRUE(line->GetHandle(2, &h));
    EXPECT_EQ(h.y, 10);

    NoticeRecorder notices(line->GetNotifier());
    line->MoveHandle(2, P(30, 40));
    line->MoveHandle(3, P(1, 1));
    // A move tells twice, before the geometry changes and after it. Handle 3 does not exist, so
    // moving it adds no notice; comparing the whole list checks both the order and that silence.
    EXPECT_EQ(notices.codes, (std::vector<std::int32_t>{ntGeometryChanging, ntGraphicChanged}));
    ExpectExtent(*line, 0, 0, 30, 40);
    // MoveTo puts the lower corner of the extent at the given point and shifts every point by the
    // same amount: here by (5, 6), so the second point goes from x 10 to 15.
    line->MoveTo(P(5, 6));
    ExpectExtent(*line, 5, 6, 30, 40);
    EXPECT_EQ(line->GetPoints()[1].x, 15);
    // The scale is about the page origin, not the line's own corner, so the position doubles along
    // with the size: (5, 6) becomes (10, 12).
    line->Transform(clsTransform(2, 0, 0, 2, 0, 0));
    ExpectExtent(*line, 10, 12, 60, 80);

    std::unique_ptr<clsGraphic> copy(line->Clone());
    ASSERT_TRUE(copy->IsKindOf(cidLine));
    EXPECT_EQ(copy->GetName(), "Line");
    EXPECT_EQ(copy->HandleCount(), 3);
    ExpectExtent(*copy, 10, 12, 60, 80);
    EXPECT_EQ(copy->GetStyle().LineColour, kRed);
}

TEST(LineGraphic, DrawsHatchOnlyWhenClosedAndLongFiguresWhole) {
    for (bool closed : {false, true}) {
        auto line = LineOf({P(0, 0), P(30, 0), P(30, 30), P(0, 30)}, closed);
        GraphicStyle& s = line->GetStyle();
        s.FillStyle = fsHatchCross;
        s.ForeColour = kBlue;
        Canvas canvas(80, 80, 2.0, 10, 70);
        line->Draw(canvas.context);
        // The square covers pixels 10 to 70 both ways. Counting from 20 to 60 keeps its outline
        // out, so blue found there can only be hatching.
        EXPECT_EQ(canvas.count(20, 20, 60, 60, kBlue) > 0, closed);
        // The bottom edge lies about row 70 and is 60 pixels long; asking for more than 50 leaves
        // room for its ends. It must be there whether the figure is closed or not.
        EXPECT_GT(canvas.count(10, 69, 70, 71, kRed), 50);
    }
    // 600 points (beyond the shared device buffer): a zigzag to the far end.
    std::vector<clsDPoint> zigzag;
    // The last point has x = 59.9, which is pixel 10 + 119.8 = 129.8. The columns from 125 to 130
    // counted below hold only the tail of the zigzag and stay white if drawing stops early.
    for (int i = 0; i < 600; ++i) zigzag.push_back(P(i * 0.1, i % 2 ? 10 : 0));
    auto line = LineOf(zigzag);
    Canvas canvas(140, 40, 2.0, 10, 30);
    line->Draw(canvas.context);
    EXPECT_GT(canvas.count(125, 0, 130, 40, kRed), 10);
}

TEST(LineGraphic, MovingAPolylineOfTheTemplateNeedsASave) {
    auto tpl = pagecomposer_testing::openTemplate();
    auto line = LineOf({P(0, 0), P(10, 0)});
    ASSERT_TRUE(tpl->AddGraphic(line.get(), true));
    // The template keeps the graphic from here on, so the unique_ptr gives it up, but only after
    // the assert: until then the pointer still frees it.
    clsLineGraphic* held = line.release();
    tpl->Select(held, smReplace);
    // Swaps in a writer that puts out one byte and reports success, so Save can succeed without
    // the real format. The previous writer is returned and put back after the save.
    const TemplateWriter old = SetTemplateWriter(
        [](platform::sys::File& file, const clsPage*, const clsPlotGrid*, const clsGraphicList*) {
            file.Write("x", 1);
            return true;
        });
    const std::string file = (platform::testing::testHome() / "moved.tpl").string();
    ASSERT_TRUE(tpl->Save(&file));
    SetTemplateWriter(old);
    // The move must start from a saved state, or the last check would pass without it.
    ASSERT_FALSE(tpl->IsSaveNeeded());
    tpl->MoveSelection(P(3, 4));
    EXPECT_TRUE(tpl->IsSaveNeeded());
    ExpectExtent(*held, 3, 4, 10, 0);
}

TEST(Ellipse, MadeFromARectangle) {
    struct Case {
        Rectangle rect;
        double a, b, degrees;
    };
    // The longer half side becomes the first radius. A rectangle higher than wide, 20 x 40,
    // therefore gives radii 20 and 10 turned by 90 degrees, and a square gives equal radii at
    // angle 0.
    for (const Case& c : {Case{Rectangle(0, 0, 40, 20), 20, 10, 0}, Case{Rectangle(0, 0, 20, 40), 20, 10, 90},
                         Case{Rectangle(5, 5, 30, 30), 15, 15, 0}}) {
        SCOPED_TRACE(c.rect.Width());
        clsEllipseGraphic e(c.rect, "Ellipse");
        EXPECT_DOUBLE_EQ(e.GetRadiusA(), c.a);
        EXPECT_DOUBLE_EQ(e.GetRadiusB(), c.b);
        EXPECT_NEAR(BinaryAngleToDegrees(e.GetAngle()), c.degrees, 1e-9);
        EXPECT_EQ(e.GetCentre().x, c.rect.Centre().x);
        ExpectExtent(e, c.rect.MinX(), c.rect.MinY(), c.rect.Width(), c.rect.Height());
    }
}

TEST(Ellipse, KeepsA64PointClosedOutlineOnTheEllipse) {
    clsEllipseGraphic e(Rectangle(10, 20, 40, 20), "Ellipse");
    // The outline is not built with the ellipse; it counts as stale until RegeneratePoints runs.
    EXPECT_TRUE(e.IsOutlineStale());
    NoticeRecorder notices(e.GetNotifier());
    e.RegeneratePoints();
    EXPECT_EQ(notices.count(ntGraphicChanged), 1);  // the first closing
    ASSERT_EQ(e.GetPointCount(), 64);
    EXPECT_TRUE(e.IsClosed());
    for (int i = 0; i < 64; ++i) {
        const clsDPoint& p = e.GetPoints()[i];
        // Scales the offset from the centre (30, 30) by the radii 20 and 10, so a point on the
        // ellipse gives u * u + v * v = 1; (50, 30) gives u = 1, v = 0.
        const double u = (p.x - 30) / 20, v = (p.y - 30) / 10;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-9);
        EXPECT_EQ(p.precision, 0);
    }
    // An ellipse ignores Open and stays closed. It also does not count as a line kind, though it
    // has points, and offers four handles rather than one per point.
    e.Open();
    EXPECT_TRUE(e.IsClosed());
    EXPECT_FALSE(e.IsKindOf(cidLine));
    EXPECT_TRUE(e.IsKindOf(cidGraphic));
    EXPECT_EQ(e.HandleCount(), 4);

    std::unique_ptr<clsGraphic> copy(e.Clone());
    EXPECT_EQ(copy->ClassID(), cidEllipse);
    EXPECT_EQ(copy->GetName(), "Ellipse");
    ExpectExtent(*copy, 10, 20, 40, 20);
}

TEST(Ellipse, HandlesSetTheRadiiAlongTheirAxes) {
    clsEllipseGraphic e(Rectangle(0, 0, 40, 20), "Ellipse");
    clsDPoint h;
    // Handles 0 and 1 are the two ends of the first axis, 2 and 3 those of the second.
    const double expected[4][2] = {{40, 10}, {0, 10}, {20, 0}, {20, 20}};
    for (std::int16_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(e.GetHandle(i, &h));
        EXPECT_NEAR(h.x, expected[i][0], 1e-9);
        EXPECT_NEAR(h.y, expected[i][1], 1e-9);
    }
    EXPECT_FALSE(e.GetHandle(4, &h));
    ExpectExtent(e, 0, 0, 40, 20);
    // Handle 1 to 5 mm from the centre along the first axis (off the axis by 3): both ends move.
    e.MoveHandle(1, P(15, 13));
    EXPECT_DOUBLE_EQ(e.GetRadiusA(), 5);
    ASSERT_TRUE(e.GetHandle(0, &h));
    EXPECT_NEAR(h.x, 25, 1e-9);
    EXPECT_TRUE(e.IsOutlineStale());
    // The extent must follow the new radius although the outline was stale a moment ago: 20 - 5 to
    // 20 + 5 across, the height unchanged.
    ExpectExtent(e, 15, 0, 10, 20);
    // Only the distance along the second axis counts: y 2 is 8 below the centre at 10, so the
    // radius becomes 8 and the x of 0 has no effect.
    e.MoveHandle(2, P(0, 2));
    EXPECT_DOUBLE_EQ(e.GetRadiusB(), 8);
    e.MoveTo(P(100, 100));
    EXPECT_NEAR(e.GetCentre().x, 105, 1e-9);
    EXPECT_NEAR(e.GetCentre().y, 108, 1e-9);
    ExpectExtent(e, 100, 100, 10, 16);
}

TEST(Ellipse, RotatedWithTheSelectionAboutItsCentre) {
    auto tpl = pagecomposer_testing::openTemplate();
    auto* e = new clsEllipseGraphic(Rectangle(0, 0, 40, 20), "Ellipse");
    ASSERT_TRUE(tpl->AddGraphic(e, true));
    // Left out of the selection on purpose of the pivot check: with the box counted in, the common
    // centre would be (60, 10) instead of (20, 10).
    auto* box = pagecomposer_testing::addRect(*tpl, "Box", 100, 0, 20, 20);
    ASSERT_NE(box, nullptr);
    tpl->Select(e, smReplace);
    // Brings the outline up to date before the turn, so that the checks below see existing points
    // being rotated.
    e->RegeneratePoints();
    tpl->RotateSelection(30);
    EXPECT_NEAR(BinaryAngleToDegrees(e->GetAngle()), 30, 1e-6);
    EXPECT_NEAR(e->GetCentre().x, 20, 1e-9);
    EXPECT_NEAR(e->GetCentre().y, 10, 1e-9);
    EXPECT_DOUBLE_EQ(e->GetRadiusA(), 20);
    clsDPoint h;
    ASSERT_TRUE(e->GetHandle(0, &h));
    EXPECT_NEAR(h.x, 20 + 20 * std::cos(PI / 6), 1e-6);
    EXPECT_NEAR(h.y, 10 + 20 * std::sin(PI / 6), 1e-6);
    // The current outline turned with it: each point still on the turned ellipse.
    EXPECT_FALSE(e->IsOutlineStale());
    ASSERT_EQ(e->GetPointCount(), 64);
    for (int i = 0; i < 64; ++i) {
        const clsDPoint& p = e->GetPoints()[i];
        const double dx = p.x - 20, dy = p.y - 10, c = std::cos(PI / 6), s = std::sin(PI / 6);
        // Turns the offset back by 30 degrees onto the ellipse's own axes before dividing by the
        // radii. The end of the first axis, offset (17.32, 10), gives u = (15 + 5) / 20 = 1 and v
        // = 0.
        const double u = (dx * c + dy * s) / 20, v = (-dx * s + dy * c) / 10;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-9);
    }
    clsEllipseGraphic fresh(Rectangle(0, 0, 40, 20), "Ellipse");
    // Rebuilds an outline from the copied ellipse, so the rotated points can be compared with
    // freshly computed ones.
    fresh.CopyFrom(*e);
    fresh.RegeneratePoints();
    Rectangle turned, again;
    e->GetExtent(&turned);
    fresh.GetExtent(&again);
    EXPECT_NEAR(turned.Width(), again.Width(), 1e-9);
    EXPECT_NEAR(turned.Height(), again.Height(), 1e-9);
    // A uniform scale scales both radii.
    e->Transform(clsTransform(2, 0, 0, 2, 0, 0));
    EXPECT_DOUBLE_EQ(e->GetRadiusB(), 20);
    EXPECT_NEAR(BinaryAngleToDegrees(e->GetAngle()), 30, 1e-6);
}

namespace {

// An A5 page with a hatched polygon, an open polyline and a dashed ellipse, each with a
// shadow, zoomed to fit the control.
class LinePage : public pagecomposer_testing::HostedControl {
protected:
    void SetUp() override {
        // Must come first: the plot, view and container used below belong to the base fixture.
        HostedControl::SetUp();
        PlotTemplate& tpl = plot->GetTemplate();
        tpl.New("");
        tpl.GetPage()->SetPaperExtent(210, 148);
        // Both grid styles are hidden so that the grid does not show in the compared picture.
        tpl.GetGrid()->SetStyle(glsHidden);
        tpl.GetGrid()->SetMajorStyle(glsHidden);
        auto polygon = LineOf({P(20, 20), P(90, 30), P(70, 110), P(30, 90)}, true);
        polygon->GetStyle() = GraphicStyle{0x800000, 0, 0x008000, kNoColour, 0x808080, 103, fsHatchCross};
        auto polyline = LineOf({P(110, 20), P(130, 60), P(150, 30), P(190, 80), P(120, 120)});
        polyline->GetStyle().LineStyle = 105;
        polyline->GetStyle().ShadowColour = 0xA0A0A0;
        auto* ellipse = new clsEllipseGraphic(Rectangle(100, 85, 90, 45), "Ellipse");
        ellipse->GetStyle() = GraphicStyle{0xC00000, 0, kNoColour, 0xC0FFFF, 0x808080, lsDash, fsSolid};
        tpl.AddGraphic(polygon.release(), true);
        tpl.AddGraphic(polyline.release(), true);
        tpl.AddGraphic(ellipse, true);
        pagecomposer_testing::win::RECT client{};
        pagecomposer_testing::win::GetClientRect(Window(), &client);
        // Turns client pixels into millimetres at 96 per inch and divides by the paper size. A 400
        // x 300 client gives 105.8 / 210 = 0.504 and 79.4 / 148 = 0.536; the smaller one, less a 5
        // % margin, makes a zoom of about 47.9.
        const double across = client.right * 25.4 / 96 / 210, up = client.bottom * 25.4 / 96 / 148;
        view->put_Zoom(100 * std::min(across, up) * 0.95);
        // The middle of the 210 x 148 paper.
        view->PanTo(105, 74);
        // The picture is grabbed from the window, so the new content has to be painted before the
        // test body runs.
        pagecomposer_testing::win::waitForPaint(container->window());
    }
};

}  // namespace

TEST_F(LinePage, ShowsPolygonPolylineAndEllipseWithTheirShadows) {
    auto* window = pagecomposer_testing::win::Window::fromHandle(container->window());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(window), "pagecomposer-lines-400x300"));
}
