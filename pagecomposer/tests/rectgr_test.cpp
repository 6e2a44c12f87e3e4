// The style rules, the figure painters as pixels on a memory canvas, and the rectangle's
// handles, resizing and hit test.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "pagecomposer/RECTGR.h"
#include "pagecomposer/PGRAPHIC.h"
#include "pagecomposer/STYLEDRAW.h"
#include "pagecomposer/tests/pagecomposer_testing.h"

using namespace pagecomposer;
using pagecomposer_testing::Canvas;
using pagecomposer_testing::NoticeRecorder;
namespace gdi = platform::gdi;

namespace {

// Colours keep red in the low byte and blue in the high one, so 0x0000FF is red and 0xFF0000 blue.
constexpr gdi::Colour kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// Fields not named here, TextColour among them, keep the defaults of GraphicStyle. A shadow has to
// be asked for, since the argument falls back to kNoColour.
GraphicStyle StyleOf(std::int32_t line, std::uint32_t lineColour, std::int32_t fill, std::uint32_t fore,
                     std::uint32_t back, std::uint32_t shadow = kNoColour) {
    GraphicStyle s;
    s.LineStyle = line;
    s.LineColour = lineColour;
    s.FillStyle = fill;
    s.ForeColour = fore;
    s.BackColour = back;
    s.ShadowColour = shadow;
    return s;
}

// The right and bottom bounds are exclusive. A set drops the counts, so comparing it for equality
// fails on one stray pixel of another colour as well as on a missing colour.
std::set<gdi::Colour> ColoursIn(const Canvas& canvas, int l, int t, int r, int b) {
    std::set<gdi::Colour> seen;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) seen.insert(canvas.at(x, y));
    return seen;
}

// Compares the extent, which says nothing about the order of the corners: a rectangle flipped over
// itself passes here, and its winding has to be checked apart.
void ExpectBox(const clsRectGraphic& rect, double x, double y, double w, double h) {
    Rectangle e;
    rect.GetExtent(&e);
    EXPECT_NEAR(e.MinX(), x, 1e-9);
    EXPECT_NEAR(e.MinY(), y, 1e-9);
    EXPECT_NEAR(e.Width(), w, 1e-9);
    EXPECT_NEAR(e.Height(), h, 1e-9);
}

}  // namespace

TEST(StyleRules, FollowTheStyleValues) {
    // `tenths` is the pen width in tenths of a millimetre, and `hatch` is 0 also for styles that
    // are no hatch.
    struct Case {
        GraphicStyle style;
        bool line, filled;
        unsigned pen;
        int hatch, tenths;
    };
    // A line needs both a visible style and a line colour, yet PenStyleOf looks at the style
    // alone: the lsDash row has no line and still gives PS_DASH. A solid fill counts as filled by
    // its back colour, so red fore without back is unfilled. A pattern is filled with either
    // colour and unfilled with neither, as the stipple row shows.
    const Case cases[] = {
        {StyleOf(lsSolid, 0, fsTransparent, kRed, kGreen), true, false, gdi::PS_SOLID, 0, 1},
        {StyleOf(lsTransparent, 0, fsSolid, kNoColour, kGreen), false, true, gdi::PS_NULL, 0, 1},
        {StyleOf(lsDash, kNoColour, fsSolid, kRed, kNoColour), false, false, gdi::PS_DASH, 0, 1},
        {StyleOf(lsDashDotDot, 0, fsHatchHoriz, kRed, kNoColour), true, true, gdi::PS_DASHDOTDOT, 0, 1},
        {StyleOf(109, 0, fsHatchCrossDiag, kNoColour, kGreen), true, true, gdi::PS_SOLID, 5, 10},
        {StyleOf(lsSolidMax, 0, fsStipple, kNoColour, kNoColour), true, false, gdi::PS_SOLID, 0, 100},
        {StyleOf(lsDot, 0, fsBrindle, kRed, kNoColour), true, true, gdi::PS_DOT, 0, 1},
    };
    for (const Case& c : cases) {
        // Both styles are packed into one number, so that a failure names its row.
        SCOPED_TRACE(c.style.LineStyle * 100 + c.style.FillStyle);
        EXPECT_EQ(HasLine(c.style), c.line);
        EXPECT_EQ(IsFilled(c.style), c.filled);
        EXPECT_EQ(PenStyleOf(c.style), c.pen);
        EXPECT_EQ(HatchIndexOf(c.style), c.hatch);
        EXPECT_EQ(PenWidthTenths(c.style), c.tenths);
    }
    // Brindle has a bitmap of its own, while a cross hatch, which is no bitmap pattern, is
    // answered with the stipple one.
    EXPECT_EQ(PatternBitmapOf(StyleOf(lsSolid, 0, fsBrindle, 0, 0)), BrindleBitmap());
    EXPECT_EQ(PatternBitmapOf(StyleOf(lsSolid, 0, fsHatchCross, 0, 0)), StippleBitmap());
    EXPECT_NE(BrindleBitmap(), StippleBitmap());
}

TEST(StyleDrawing, OutlinesKeepTheirPaperWidthAndNeverVanish) {
    struct Case {
        std::int32_t lineStyle;
        double scale;  // pixels a millimetre
        int width;     // pixels across the left side
    };
    // The width is the pen's millimetres times the scale, with one pixel as the least: lsSolid is
    // 0.1 mm, 0.05 pixels at scale 0.5, and is expected as 1. Style 109 is 1 mm, 4 pixels at scale
    // 4, and lsSolidMax 10 mm, 20 pixels at scale 2.
    const Case cases[] = {{lsSolid, 0.5, 1}, {lsSolid, 2.0, 1}, {109, 4.0, 4}, {lsSolidMax, 2.0, 20},
                          {lsDash, 0.5, 1},  {lsDot, 2.0, 1},  {lsDashDot, 9.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineStyle);
        SCOPED_TRACE(c.scale);
        // Paper (0, 0) lies at device (10, 190) and paper y runs upwards, hence the subtractions
        // from 190 below.
        Canvas canvas(200, 200, c.scale, 10, 190);
        clsRectGraphic rect(Rectangle(10, 10, 20, 20), "Box");
        rect.GetStyle() = StyleOf(c.lineStyle, kRed, fsTransparent, kNoColour, kNoColour);
        rect.Draw(canvas.context);
        // The widest run of line pixels in the rows of the left side's middle part.
        const int left = 10 + static_cast<int>(10 * c.scale);
        // The rows cover paper y 16 to 24. The widest pen, 10 mm, reaches 5 mm into the box from
        // the sides at 10 and 30, up to 15 and down to 25, so the top and bottom sides stay out of
        // the probe.
        const int top = 190 - static_cast<int>(24 * c.scale), bottom = 190 - static_cast<int>(16 * c.scale);
        int widest = 0;
        // Taking the maximum over many rows lets a dashed line count, since some rows fall in its
        // gaps. A run instead of a total also keeps the two sides apart at scale 0.5, where the
        // right side, at x 25, lies inside the window too.
        for (int y = top; y < bottom; ++y) {
            int run = 0;
            for (int x = std::max(0, left - 15); x < left + 15; ++x) {
                run = canvas.at(x, y) == kRed ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        EXPECT_NEAR(widest, c.width, 1);
    }
}

TEST(StyleDrawing, FillsPaintTheirBrushAndLeaveGapsToTheBackColour) {
    struct Case {
        std::int32_t fill;
        std::uint32_t fore, back;
        std::set<gdi::Colour> colours;
        gdi::Colour counted;
        int share;  // pixels of `counted` among the 60 x 60 probed, -1 any
    };
    // A solid fill ignores the fore colour and paints the back colour, or nothing without one.
    // Patterns draw in the fore colour and leave their gaps to the back colour, or to the white
    // canvas: 1800 of the 3600 pixels for stipple, which is half, and 900 for brindle, a quarter.
    const Case cases[] = {
        {fsSolid, kRed, kNoColour, {kWhite}, kWhite, 3600},
        {fsSolid, kRed, kGreen, {kGreen}, kGreen, 3600},
        {fsHatchHoriz, kRed, kNoColour, {kRed, kWhite}, kRed, -1},
        {fsHatchVert, kRed, kGreen, {kRed, kGreen}, kRed, -1},
        {fsHatchCross, kRed, kGreen, {kRed, kGreen}, kRed, -1},
        {fsStipple, kRed, kGreen, {kRed, kGreen}, kGreen, 1800},
        {fsStipple, kRed, kNoColour, {kRed, kWhite}, kWhite, 1800},
        {fsBrindle, kRed, kGreen, {kRed, kGreen}, kGreen, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        SCOPED_TRACE(c.back);
        Canvas canvas(200, 200, 2.0, 10, 190);
        clsRectGraphic rect(Rectangle(10, 10, 40, 40), "Box");
        // Without a line colour no outline is drawn, so the colours found come from the fill.
        rect.GetStyle() = StyleOf(lsSolid, kNoColour, c.fill, c.fore, c.back);
        rect.Draw(canvas.context);
        // The box covers x 30 to 110 and y 90 to 170, so this probe keeps 10 pixels away from each
        // side.
        EXPECT_EQ(ColoursIn(canvas, 40, 100, 100, 160), c.colours);
        if (c.share >= 0) {
            EXPECT_EQ(canvas.count(40, 100, 100, 160, c.counted), c.share);
        }
        // Nothing outside the box.
        EXPECT_EQ(canvas.count(0, 0, 200, 85, kWhite), 200 * 85);
    }
}

TEST(StyleDrawing, ShadowsFollowTheFillAndNeedALineOrAFill) {
    // Box device x 30..110, y 90..170; the shadow 2 mm = 4 pixels right and down.
    struct Case {
        GraphicStyle style;
        std::set<gdi::Colour> besideBox;  // x 111..113, y 100..160: only the shadow
        gdi::Colour shadowEdge;           // x 114 (the shadow's right edge), y 130
    };
    // A solid fill throws a solid shadow and a hatch a hatched one with white gaps. With a line
    // but no fill the shadow is an outline: the strip beside the box stays white and blue appears
    // at the shadow's right edge. With neither, the shadow colour has no effect.
    const Case cases[] = {
        {StyleOf(lsTransparent, 0, fsSolid, kNoColour, kGreen, kBlue), {kBlue}, kBlue},
        {StyleOf(lsTransparent, 0, fsHatchHoriz, kRed, kNoColour, kBlue), {kBlue, kWhite}, kWhite},
        {StyleOf(lsSolid, 0, fsSolid, kRed, kNoColour, kBlue), {kWhite}, kBlue},
        {StyleOf(lsTransparent, 0, fsTransparent, kRed, kGreen, kBlue), {kWhite}, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.FillStyle * 10 + c.style.LineStyle);
        Canvas canvas(200, 200, 2.0, 10, 190);
        clsRectGraphic rect(Rectangle(10, 10, 40, 40), "Box");
        rect.GetStyle() = c.style;
        rect.Draw(canvas.context);
        EXPECT_EQ(ColoursIn(canvas, 111, 100, 114, 160), c.besideBox);
        // The edge may fall on either column. The comparison is blue or not blue, so kWhite in the
        // table means that there is no blue at this height.
        EXPECT_EQ(canvas.at(113, 130) == kBlue || canvas.at(114, 130) == kBlue, c.shadowEdge == kBlue);
        EXPECT_EQ(canvas.at(112, 88), kWhite);  // the shadow starts 4 pixels down
    }
    // Neither line nor fill: nothing at all.
    Canvas canvas(200, 200, 2.0, 10, 190);
    clsRectGraphic rect(Rectangle(10, 10, 40, 40), "Box");
    // Fore, back and shadow colours are all set, which leaves the two transparent styles as the
    // reason for an untouched canvas.
    rect.GetStyle() = StyleOf(lsTransparent, 0, fsTransparent, kRed, kGreen, kBlue);
    rect.Draw(canvas.context);
    EXPECT_EQ(canvas.count(0, 0, 200, 200, kWhite), 200 * 200);
}

TEST(RectGraphic, SidesStayAMillimetreApartAndFlipPastEachOther) {
    clsRectGraphic rect(Rectangle(0, 0, 10, 10), "Box");
    NoticeRecorder notices(rect.GetNotifier());
    // Handle 3 is the middle of the right side. At x 0.5 it would stand less than a millimetre
    // from the left side at 0, so the side stays at 10.
    rect.MoveHandle(3, clsDPoint(0.5, 5.0, UNASSIGNED_DOUBLE, 0));
    ExpectBox(rect, 0, 0, 10, 10);
    // A move refused by the distance rule still sends both notices, the changing one first.
    EXPECT_EQ(notices.codes, (std::vector<std::int32_t>{ntGeometryChanging, ntGraphicChanged}));
    // At -1.5 the side is past the opposite one and more than a millimetre away, so it is taken:
    // the box now runs from -1.5 to 0.
    rect.MoveHandle(3, clsDPoint(-1.5, 5.0, UNASSIGNED_DOUBLE, 0));
    ExpectBox(rect, -1.5, 0, 1.5, 10);
    // The winding is reversed until the corners are normalised.
    EXPECT_NE(clsSegment(rect.Corner(0), rect.Corner(1)).SideOf(rect.Corner(2)), 0);
    rect.NormaliseCorners();
    EXPECT_EQ(clsSegment(rect.Corner(0), rect.Corner(1)).SideOf(rect.Corner(2)), 0);

    // A corner drags both its sides; near the opposite side only the other one moves.
    clsRectGraphic box(Rectangle(0, 0, 10, 10), "Box");
    // Handle 4 is the top right corner, which sets the right side from x and the top side from y.
    box.MoveHandle(4, clsDPoint(20.0, 30.0, UNASSIGNED_DOUBLE, 0));
    ExpectBox(box, 0, 0, 20, 30);
    // Each side is judged by itself: x 0.5 is too near the left side, so the width stays 20, while
    // y 40 is accepted.
    box.MoveHandle(4, clsDPoint(0.5, 40.0, UNASSIGNED_DOUBLE, 0));
    ExpectBox(box, 0, 0, 20, 40);
    // Out of range, or onto the handle's own point: no notice.
    NoticeRecorder boxNotices(box.GetNotifier());
    box.MoveHandle(8, clsDPoint(1, 1));
    clsDPoint h;
    box.GetHandle(4, &h);
    box.MoveHandle(4, h);
    EXPECT_TRUE(boxNotices.codes.empty());
}

TEST(RectGraphic, SizeHandlesHitsAndClones) {
    clsRectGraphic rect(Rectangle(0, 0, 10, 10), "Box");
    // A width of exactly 1 mm is already too small and leaves the 10 in place; the height is
    // judged separately and becomes 25.
    rect.SetBoxSize(1.0, 25.0);
    double w = 0, h = 0;
    rect.GetBoxSize(&w, &h);
    EXPECT_NEAR(w, 10.0, 1e-9);
    EXPECT_NEAR(h, 25.0, 1e-9);
    rect.SetBoxSize(30.0, 5.0);
    ExpectBox(rect, 0, 0, 30, 5);

    clsDPoint p;
    // Handle 5 is the middle of the top side: half of the width 30 across, and the height 5 up.
    ASSERT_TRUE(rect.GetHandle(5, &p));
    EXPECT_DOUBLE_EQ(p.x, 15.0);
    EXPECT_DOUBLE_EQ(p.y, 5.0);
    EXPECT_FALSE(rect.GetHandle(8, &p));

    struct Hit {
        Rectangle probe;
        bool filled;
        std::int16_t answer;
    };
    // The box is 30 x 5. A probe crossing a side answers 1, as x 29 to 31 does at the right side.
    // One wholly inside answers 2 when the box is filled and -1 when it isn't. The last probe
    // encloses the whole box without touching a side, and that is a miss even with a fill.
    const Hit hits[] = {{Rectangle(4, 1, 2, 2), false, -1}, {Rectangle(4, 1, 2, 2), true, 2},
                        {Rectangle(29, 1, 2, 2), false, 1}, {Rectangle(40, 1, 2, 2), true, -1},
                        {Rectangle(-1, -1, 32, 7), true, -1}};
    for (const Hit& hit : hits) {
        rect.GetStyle() = StyleOf(lsSolid, 0, hit.filled ? fsSolid : fsTransparent, kNoColour, kGreen);
        EXPECT_EQ(rect.HitTest(hit.probe), hit.answer) << hit.probe.MinX() << " filled " << hit.filled;
    }

    // A shadow colour other than the default makes the style comparison below notice a clone that
    // drops it.
    rect.GetStyle().ShadowColour = kBlue;
    std::unique_ptr<clsGraphic> clone(rect.Clone());
    auto* copy = static_cast<clsRectGraphic*>(clone.get());
    EXPECT_EQ(copy->GetName(), "Box");
    EXPECT_EQ(copy->GetStyle(), rect.GetStyle());
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(copy->Corner(k).EqualsXY(rect.Corner(k)));
}

TEST(RectGraphic, ItsWrapperSetsAndReadsTheBoxSize) {
    auto* rect = new clsRectGraphic(Rectangle(0, 0, 10, 10), "Box");
    platform::com::Ptr<IPlotGraphic> wrapper = platform::com::Ptr<IPlotGraphic>::adopt(WrapGraphic(rect, true));
    EXPECT_EQ(wrapper->SetExtent(1.0, 25.0), S_OK);  // a width of 1 mm is kept as it was
    double w = 0, h = 0;
    EXPECT_EQ(wrapper->get_ExtentWidth(&w), S_OK);
    EXPECT_EQ(wrapper->get_ExtentHeight(&h), S_OK);
    EXPECT_NEAR(w, 10.0, 1e-9);
    EXPECT_NEAR(h, 25.0, 1e-9);

    // Declared before its wrapper, so the wrapper is destroyed first and does not outlast the
    // graphic on the stack.
    pagecomposer_testing::RecordingGraphic other("Other", Rectangle(0, 0, 4, 4));
    platform::com::Ptr<IPlotGraphic> plain = platform::com::Ptr<IPlotGraphic>::adopt(WrapGraphic(&other));
    EXPECT_EQ(plain->SetExtent(5, 5), S_OK) << "not a box: ignored";
    Rectangle extent;
    other.GetExtent(&extent);
    EXPECT_DOUBLE_EQ(extent.Width(), 4.0);
}

// A text frame just made by the template is a box of no size: SetExtent grows it from its
// corner to the right and up, each dimension under the 1 mm rule, instead of answering S_OK
// and leaving it a point.
TEST(RectGraphic, AFrameOfNoSizeTakesItsSizeFromSetExtent) {
    struct Case {
        double w, h;
        double width, height;  // what it then measures
        bool changed;
    };
    // In the second row the width is refused and stays 0 while the height grows, which still
    // counts as a change. In the third both are refused, and then no notice is sent, unlike a
    // refused MoveHandle.
    const Case cases[] = {{28, 48, 28, 48, true}, {1.0, 20, 0, 20, true}, {0.5, 1.0, 0, 0, false}};
    for (const Case& c : cases) {
        auto tpl = pagecomposer_testing::openTemplate();
        platform::com::Ptr<IPlotGraphic> frame;
        ASSERT_EQ(tpl->CreateGraphic(cidText, frame.put()), S_OK);
        auto* rect = static_cast<clsRectGraphic*>(GraphicOf(frame.get()));
        ASSERT_NE(rect, nullptr);
        NoticeRecorder notices(rect->GetNotifier());
        EXPECT_EQ(frame->SetExtent(c.w, c.h), S_OK);
        // Starting at -1 shows up a getter that writes nothing, because 0 is one of the expected
        // sizes.
        double w = -1, h = -1;
        frame->get_ExtentWidth(&w);
        frame->get_ExtentHeight(&h);
        EXPECT_NEAR(w, c.width, 1e-9) << c.w;
        EXPECT_NEAR(h, c.height, 1e-9) << c.h;
        EXPECT_TRUE(rect->Corner(0).EqualsXY(clsDPoint(0, 0, UNASSIGNED_DOUBLE, 0))) << "grown from its corner";
        // One call sends one pair of notices, even when both dimensions grow.
        const std::vector<std::int32_t> expected =
            c.changed ? std::vector<std::int32_t>{ntGeometryChanging, ntGraphicChanged} : std::vector<std::int32_t>{};
        EXPECT_EQ(notices.codes, expected) << c.w;
    }
    // Once it has a size, the sides move as in any box.
    auto tpl = pagecomposer_testing::openTemplate();
    platform::com::Ptr<IPlotGraphic> frame;
    ASSERT_EQ(tpl->CreateGraphic(cidText, frame.put()), S_OK);
    // The first call grows the frame from a point and the second resizes a box that has sides, so
    // the two calls cover both ways in which SetExtent works.
    frame->SetExtent(10, 10);
    frame->SetExtent(30, 5);
    double w = 0, h = 0;
    frame->get_ExtentWidth(&w);
    frame->get_ExtentHeight(&h);
    EXPECT_NEAR(w, 30, 1e-9);
    EXPECT_NEAR(h, 5, 1e-9);
}
