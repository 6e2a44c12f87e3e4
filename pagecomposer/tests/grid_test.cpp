// The page grid's lines, heavy lines, snapping and automation setters; the label masks; the
// view grid's lines and labels on a stand-in frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/tests/pagecomposer_testing.h"

using namespace pagecomposer;
using pagecomposer_testing::Canvas;
using pagecomposer_testing::NoticeRecorder;
using platform::com::Ptr;
namespace gdi = platform::gdi;

namespace {

constexpr gdi::Colour kGrey = 0xC0C0C0;

// 2 pixels a millimetre, paper (0, 0) at the bottom-left pixel corner of a 260 x 260 canvas.
struct GridCanvas : Canvas {
    explicit GridCanvas(double scale = 2.0) : Canvas(260, 260, scale, 0, 260) {
        context.clip = Rectangle(0, 0, 260 / scale, 260 / scale);
    }
    // Grey pixels of a row near the device column of a paper x.
    int ColumnHits(double paperX, int row = 101) const {
        const int x = static_cast<int>(paperX * 2.0);
        return count(x - 3, row, x + 4, row + 1, kGrey);
    }
};

Ptr<IPlotGrid> AutomationOf(clsPlotGrid& grid) { return Ptr<IPlotGrid>::adopt(MakePlotGridObject(&grid)); }

}  // namespace

TEST(PageGrid, NewGridDrawsThinLinesThroughItsOriginAndHeavyOnesEveryTenthBothWays) {
    struct Case {
        clsDPoint origin;
    };
    // The heavy lines fall on the same places from either origin: once at index 0 and once
    // at index -10 from the origin.
    for (const clsDPoint origin : {clsDPoint(7, 19), clsDPoint(57, 69)}) {
        SCOPED_TRACE(origin.x);
        clsPlotGrid grid;
        grid.SetOrigin(origin);
        GridCanvas canvas;
        grid.Draw(canvas.context, nullptr);
        struct Probe {
            double x;
            int hits;  // 0 no line, 1 thin, 2 or more heavy
        };
        for (const Probe p : {Probe{7, 2}, Probe{12, 1}, Probe{2, 1}, Probe{57, 2}, Probe{107, 2}, Probe{9.5, 0},
                              Probe{52, 1}, Probe{62, 1}}) {
            SCOPED_TRACE(p.x);
            if (p.hits >= 2)
                EXPECT_GE(canvas.ColumnHits(p.x), 2);
            else
                EXPECT_EQ(canvas.ColumnHits(p.x), p.hits);
        }
        // Horizontal lines through y 19 (heavy) and 24 (thin): rows 222 and 212.
        EXPECT_EQ(canvas.at(31, 212), kGrey);
        EXPECT_GE(canvas.count(31, 219, 32, 226, kGrey), 2);
        EXPECT_EQ(canvas.count(31, 215, 32, 218, kGrey), 0);
    }
}

TEST(PageGrid, LinesVanishWhenTheyWouldLieCloserThanTwoDeviceUnits) {
    clsPlotGrid grid;
    {
        // 5 mm is 1.5 pixels: the thin lines go, the heavy ones (15 pixels apart) stay.
        GridCanvas canvas(0.3);
        grid.Draw(canvas.context, nullptr);
        EXPECT_EQ(canvas.count(8, 100, 11, 101, kGrey), 0);   // x = 32 mm
        EXPECT_GE(canvas.count(16, 100, 19, 101, kGrey), 1);  // x = 57 mm
    }
    {
        // 50 mm is 1.5 pixels: nothing at all.
        GridCanvas canvas(0.03);
        grid.Draw(canvas.context, nullptr);
        EXPECT_EQ(canvas.count(0, 0, 260, 260, kGrey), 0);
    }
    {
        // A clip rectangle cuts the lines.
        GridCanvas canvas;
        const Rectangle clip(0, 50, 130, 80);
        grid.Draw(canvas.context, &clip);
        EXPECT_EQ(canvas.at(24, 200), 0xFFFFFFu);  // y = 30 mm, below the clip
        EXPECT_EQ(canvas.at(24, 100), kGrey);
    }
}

TEST(PageGrid, PointStyleAndNoMajorLines) {
    clsPlotGrid grid;
    auto automation = AutomationOf(grid);
    ASSERT_EQ(automation->put_MajorCount(0), S_OK);
    GridCanvas canvas;
    grid.Draw(canvas.context, nullptr);
    EXPECT_EQ(canvas.ColumnHits(7), 1);
    EXPECT_EQ(canvas.ColumnHits(57), 1);

    ASSERT_EQ(automation->put_Style(glsPoint), S_OK);
    GridCanvas points;
    grid.Draw(points.context, nullptr);
    // A 2 x 2 block on the crossing (12, 24), nothing between crossings.
    EXPECT_EQ(points.count(24, 212, 26, 214, kGrey), 4);
    EXPECT_EQ(points.count(24, 204, 26, 212, kGrey), 0);
    EXPECT_EQ(points.count(26, 212, 34, 214, kGrey), 0);
}

TEST(PageGrid, SnapsToTheNearestCrossing) {
    const clsPlotGrid grid;
    struct Case {
        double x, y, sx, sy;
    };
    for (const Case c : {Case{8.4, 20.6, 7, 19}, Case{9.6, 21.6, 12, 24}, Case{7, 19, 7, 19}, Case{-0.6, 16.4, -3, 14},
                         Case{4.4, 21.5, 2, 24}}) {
        SCOPED_TRACE(c.x);
        const clsDPoint s = grid.Snap(clsDPoint(c.x, c.y));
        EXPECT_NEAR(s.x, c.sx, 1e-9);
        EXPECT_NEAR(s.y, c.sy, 1e-9);
        EXPECT_TRUE(IsNullOrdinate(s.z));
    }
}

TEST(PageGrid, AutomationSettersConvertUnitsAndIgnoreWhatIsNoStyleOrUnit) {
    clsPlotGrid grid;
    auto automation = AutomationOf(grid);
    NoticeRecorder notices(grid.GetNotifier());

    // Interval shown in the unit; switching the unit keeps the number shown.
    struct Step {
        UnitConstants units;  // unMm - 1: put the interval instead
        double put;
        double storedMm, shown;
    };
    double shown = 0;
    ASSERT_EQ(automation->put_Units(unInches), S_OK);
    ASSERT_EQ(automation->put_Interval(0.5), S_OK);
    for (const Step s : {Step{unInches, 0.5, 12.7, 0.5}, Step{unFeet, 0, 152.4, 0.5}, Step{unMm, 0, 1.0, 1.0}}) {
        SCOPED_TRACE(s.units);
        if (s.units != grid.GetUnits()) {
            ASSERT_EQ(automation->put_Units(s.units), S_OK);
        }
        EXPECT_NEAR(grid.GetInterval(), s.storedMm, 1e-9);
        ASSERT_EQ(automation->get_Interval(&shown), S_OK);
        EXPECT_NEAR(shown, s.shown, 1e-9);
    }
    ASSERT_EQ(automation->put_Interval(0.2), S_OK);
    EXPECT_DOUBLE_EQ(grid.GetInterval(), 1.0);
    EXPECT_EQ(notices.count(ntGridChanged), 5);
    EXPECT_EQ(notices.arguments.back(), &grid);

    // Values outside their tables are ignored without a notice.
    notices.clear();
    for (std::int32_t style : {5, -1}) {
        EXPECT_EQ(automation->put_Style(static_cast<GridLineStyleConstants>(style)), S_OK);
        EXPECT_EQ(automation->put_MajorStyle(static_cast<GridLineStyleConstants>(style)), S_OK);
    }
    EXPECT_EQ(automation->put_Units(static_cast<UnitConstants>(7)), S_OK);
    EXPECT_EQ(automation->put_Units(static_cast<UnitConstants>(-1)), S_OK);
    EXPECT_EQ(notices.codes.size(), 0u);
    EXPECT_EQ(grid.GetStyle(), glsLine);
    EXPECT_EQ(grid.GetMajorStyle(), glsHeavy);
    EXPECT_EQ(grid.GetUnits(), unMm);

    std::int32_t major = 0;
    EXPECT_EQ(automation->put_MajorCount(-4), S_OK);
    EXPECT_EQ(automation->get_MajorCount(&major), S_OK);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(automation->put_MajorCount(0x10007), S_OK);
    EXPECT_EQ(automation->get_MajorCount(&major), S_OK);
    EXPECT_EQ(major, 7);
    EXPECT_EQ(automation->put_Colour(0x123456), S_OK);
    EXPECT_EQ(grid.GetColour(), 0x123456u);
    EXPECT_EQ(notices.count(ntGridChanged), 3);
}

TEST(PageGrid, AnObjectOutlivingItsGridAnswersFailureAndTouchesNothing) {
    auto grid = std::make_unique<clsPlotGrid>();
    auto automation = AutomationOf(*grid);
    grid.reset();
    double interval = 3;
    EXPECT_EQ(automation->put_Interval(7), E_FAIL);
    EXPECT_EQ(automation->put_Units(unFeet), E_FAIL);
    EXPECT_EQ(automation->put_Style(glsDotted), E_FAIL);
    EXPECT_EQ(automation->get_Interval(&interval), E_FAIL);
    EXPECT_EQ(interval, 0.0);
}

TEST(LabelMasks, FormatByMask) {
    struct Case {
        const char* mask;
        double value;
        const char* label;
    };
    const Case cases[] = {
        {".##", 123456.789, "123456.78"},
        {"###", 12345, "345"},
        {"###", 5, "5"},
        {"##.#", 1234.5, "34.5"},
        {"#.", 2.5, "2.5"},
        {".##", -1234.5, "-1234.5"},
        {".###", 0.123456, "0.123"},
        {"#####", 12.75, "12"},        // no point: the fraction is cut, not rounded
        {".##", 100, "100"},           // no fraction: the point added, then dropped at the end
        {"##.", 3.14159, "3.1416"},    // a mask ending with "." keeps every digit of "%.4f"
        {"x##", 123, "23"},            // other characters drop what is under them
        {"#x#", 123, "13"},
        {".#x#", 0.125, "0.15"},
        {".#.#", 0.125, "0.1.2"},
        {"", 5, ""},
        {"#", -7, "7"},                // the sign is a character like the others
        {"####", -7, "-7"},
        {"##", 1e12, "00"},            // wider than the mask: the last characters
        {".##", 1.00001, "1"},         // "%.4f" gives 1.0000, trimmed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + std::to_string(c.value));
        EXPECT_EQ(FormatByMask(c.value, c.mask), c.label);
    }
}

TEST(UnitTable, MillimetresPerUnit) {
    const double expected[] = {1, 25.4, 1000, 1000000, 304.8, 1609344, 1852000};
    for (int u = 0; u < 7; ++u) EXPECT_DOUBLE_EQ(MillimetresPerUnit(u), expected[u]);
    EXPECT_DOUBLE_EQ(MillimetresPerUnit(7), 1.0);
    EXPECT_DOUBLE_EQ(MillimetresPerUnit(-1), 1.0);
}

namespace {

// A frame of 100 x 60 mm at (20, 30) on the paper, showing the map at the scale, its
// lower-left corner on the map point (corner).
class StandInFrame final : public clsViewGridFrame {
public:
    StandInFrame(double scale, clsDPoint corner) : m_dScale(scale), m_Corner(corner) {}
    bool HasCentre() const override { return m_bCentre; }
    double ViewScale() const override { return m_dScale; }
    clsDPoint GetCornerMap() const override { return m_Corner; }
    Rectangle GetFrameExtent() const override { return Rectangle(20, 30, 100, 60); }
    std::uint32_t GetTextColour() const override { return 0x0000FF; }
    std::int32_t GetLineStyle() const override { return lsSolid; }
    bool m_bCentre = true;

private:
    double m_dScale;
    clsDPoint m_Corner;
};

// A view grid of thin lines every 100 m, labels in metres.
std::unique_ptr<clsViewGrid> LineGrid(std::int32_t flags) {
    auto grid = std::make_unique<clsViewGrid>();
    grid->SetStyle(glsLine);
    grid->SetInterval(100000.0);
    grid->SetAnnotationFlags(flags);
    return grid;
}

// Red pixels of a device rectangle.
int Labels(const Canvas& canvas, int l, int t, int r, int b) { return canvas.count(l, t, r, b, 0x0000FF); }

}  // namespace

TEST(ViewGrid, NewFrameGridIsHiddenInMetres) {
    clsViewGrid grid;
    EXPECT_DOUBLE_EQ(grid.GetInterval(), 10000.0);
    EXPECT_EQ(grid.GetUnits(), unMetres);
    EXPECT_EQ(grid.GetMajorCount(), 0);
    EXPECT_EQ(grid.GetStyle(), glsHidden);
    EXPECT_EQ(grid.GetMajorStyle(), glsHidden);
    EXPECT_TRUE(IsNullOrdinate(grid.GetMapOrigin().x));
    EXPECT_FALSE(grid.HasAnnotations());
    EXPECT_EQ(grid.GetAnnotationMask(), ".##");

    clsViewGrid copy;
    grid.SetAbbreviationMask("#");
    copy.CopyFrom(grid);
    EXPECT_EQ(copy.GetAbbreviationMask(), "#");
    EXPECT_DOUBLE_EQ(copy.GetInterval(), 10000.0);
}

TEST(ViewGrid, LinesStartOnTheFramesEdgeAndBottomLabelsRunUpwards) {
    // 1:10,000: 100 m is 10 mm on the paper, 20 pixels.
    auto grid = LineGrid(gasBottom);
    grid->SetAnnotationMask(".#");
    grid->SetAbbreviationMask("#");
    StandInFrame frame(10000.0, clsDPoint(500000.0, 200000.0));
    Canvas canvas(300, 260, 2.0, 0, 260);
    canvas.context.clip = Rectangle(0, 0, 150, 130);
    grid->DrawViewGrid(canvas.context, frame);
    // The first vertical line on the left edge (x 20 mm: column 40), within the frame only.
    EXPECT_EQ(canvas.at(40, 150), kGrey);
    EXPECT_EQ(canvas.at(60, 150), kGrey);
    EXPECT_EQ(canvas.at(50, 150), 0xFFFFFFu);
    EXPECT_EQ(canvas.at(60, 30), 0xFFFFFFu);  // above the frame (top at 90 mm: row 80)
    // Labels below the frame (bottom row 200), taller than wide: they run upwards.
    EXPECT_EQ(Labels(canvas, 0, 0, 300, 198), 0);
    EXPECT_GT(Labels(canvas, 30, 200, 50, 260), 0);
    int top = 260, bottom = 0, left = 300, right = 0;
    for (int y = 200; y < 260; ++y)
        for (int x = 30; x < 50; ++x)
            if (canvas.at(x, y) == 0x0000FF) top = std::min(top, y), bottom = std::max(bottom, y),
                                              left = std::min(left, x), right = std::max(right, x);
    EXPECT_GT(bottom - top, right - left);
    EXPECT_GT(grid->GetWidestLabel(), 0);
    EXPECT_LT(grid->GetWidestLabel(), 60);
}

TEST(ViewGrid, FirstAndLastLabelsTakeTheAnnotationMask) {
    // The masks give labels of different lengths: "500000" (".#") against "0" ("#").
    auto grid = LineGrid(gasBottom);
    grid->SetAnnotationMask(".#");
    grid->SetAbbreviationMask("#");
    StandInFrame frame(10000.0, clsDPoint(500000.0, 200000.0));
    Canvas canvas(300, 260, 2.0, 0, 260);
    canvas.context.clip = Rectangle(0, 0, 150, 130);
    grid->DrawViewGrid(canvas.context, frame);
    // Label columns: each label's red run downwards from the frame; the long ones reach
    // further.
    auto depth = [&canvas](int column) {
        int deepest = 0;
        for (int y = 200; y < 260; ++y)
            for (int x = column - 6; x < column + 2; ++x)
                if (canvas.at(x, y) == 0x0000FF) deepest = std::max(deepest, y);
        return deepest;
    };
    const int first = depth(40), second = depth(60), last = depth(240);
    EXPECT_GT(first, second + 4);
    EXPECT_GT(last, second + 4);
}

TEST(ViewGrid, SideLabelsLeaveTheWidestLabelAtZero) {
    for (std::int32_t flags : {std::int32_t{gasLeft}, std::int32_t{gasRight}, std::int32_t{gasLeft | gasRight}}) {
        SCOPED_TRACE(flags);
        auto grid = LineGrid(flags);
        StandInFrame frame(10000.0, clsDPoint(0, 0));
        Canvas canvas(300, 260, 2.0, 0, 260);
        canvas.context.clip = Rectangle(0, 0, 150, 130);
        grid->DrawViewGrid(canvas.context, frame);
        EXPECT_EQ(grid->GetWidestLabel(), 0);
        const int leftSide = Labels(canvas, 0, 0, 38, 260), rightSide = Labels(canvas, 242, 0, 300, 260);
        EXPECT_EQ(leftSide > 0, (flags & gasLeft) != 0);
        EXPECT_EQ(rightSide > 0, (flags & gasRight) != 0);
    }
}

TEST(ViewGrid, TooDenseLabelsAreLeftOutAndAFrameWithoutCentreDrawsNothing) {
    // 1 mm on the ground at 1:5,000,000 would be millions of labels: none are drawn, and
    // the call comes back.
    auto grid = LineGrid(gasAll);
    grid->SetInterval(1.0);
    StandInFrame frame(5000000.0, clsDPoint(0, 0));
    Canvas canvas(300, 260, 2.0, 0, 260);
    canvas.context.clip = Rectangle(0, 0, 150, 130);
    grid->DrawViewGrid(canvas.context, frame);
    EXPECT_EQ(grid->GetWidestLabel(), 0);
    EXPECT_EQ(Labels(canvas, 0, 0, 300, 260), 0);
    EXPECT_EQ(canvas.count(0, 0, 300, 260, kGrey), 0);
    EXPECT_DOUBLE_EQ(grid->GetInterval(), 1.0);

    auto framed = LineGrid(gasBottom);
    StandInFrame empty(10000.0, clsDPoint(0, 0));
    empty.m_bCentre = false;
    framed->DrawViewGrid(canvas.context, empty);
    EXPECT_EQ(canvas.count(0, 0, 300, 260, kGrey), 0);
}

TEST(ViewGrid, AMapOriginMovesTheLinesAndSettingItNotifies) {
    auto grid = LineGrid(gasNone);
    NoticeRecorder notices(grid->GetNotifier());
    grid->SetMapOrigin(500050000.0, 0.0);  // 50 m right of the corner: 5 mm
    EXPECT_EQ(notices.count(ntGridChanged), 1);
    StandInFrame frame(10000.0, clsDPoint(500000000.0, 0.0));
    Canvas canvas(300, 260, 2.0, 0, 260);
    canvas.context.clip = Rectangle(0, 0, 150, 130);
    grid->DrawViewGrid(canvas.context, frame);
    EXPECT_EQ(canvas.at(40, 150), 0xFFFFFFu);
    EXPECT_EQ(canvas.at(50, 150), kGrey);
}
