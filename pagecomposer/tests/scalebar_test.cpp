// Scale bars and north arrows: following a view frame and letting it go, the interval, the
// ratio text, the bar of divisions with its labels, the turned arrow, and both kinds on a
// hosted page against their golden images.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "pagecomposer/NARROW.h"
#include "pagecomposer/SCALEBAR.h"
#include "pagecomposer/VIEWFRAME.h"
#include "pagecomposer/tests/control_testing.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/testing/golden.h"

using namespace pagecomposer;
using pagecomposer_testing::Canvas;
using pagecomposer_testing::NoticeRecorder;

namespace {

constexpr platform::gdi::Colour kBlack = 0x000000, kWhite = 0xFFFFFF, kYellow = 0x00FFFF;

// Label checks ask whether there is any ink in a window and not how much, so they don't depend on
// the exact shapes of the glyphs.
bool Any(const Canvas& canvas, int l, int t, int r, int b, platform::gdi::Colour colour) {
    return canvas.count(l, t, r, b, colour) > 0;
}

// A scale bar with no frame, fill or shadow, black text.
std::unique_ptr<clsScalebarGraphic> Bar(const Rectangle& box) {
    auto bar = std::make_unique<clsScalebarGraphic>(box, "Scalebar");
    // ApplyDefaults clears fill, line and shadow but takes over the text colour of the style it is
    // given, so the black has to be set after it.
    bar->ApplyDefaults(GraphicStyle());
    bar->GetStyle().TextColour = kBlack;
    return bar;
}

// 100 x 20 mm at 4 pixels a millimetre: paper (0, 0) at device (20, 180). The strip lies in
// the rows 172 to 176, labels below it from 177, labels above it up to 171.
constexpr int kLeft = 20, kBottom = 180;
// Turns paper millimetres into a device column: 16 mm is 20 + 64 = 84. Fractions of a pixel are
// cut off.
int Dx(double mm) { return kLeft + static_cast<int>(mm * 4); }

}  // namespace

// ---- scale bars ----

TEST(Scalebar, StartsAsATextFrameThatFollowsNothing) {
    clsScalebarGraphic bar(Rectangle(0, 0, 100, 20), "Scalebar");
    EXPECT_EQ(bar.ClassID(), cidScalebar);
    // A scale bar is a text frame and a rectangle too, so code that asks for either kind will also
    // meet scale bars.
    for (std::int32_t cid : {cidScalebar, cidText, cidRect, cidGraphic}) EXPECT_TRUE(bar.IsKindOf(cid)) << cid;
    EXPECT_FALSE(bar.IsKindOf(cidViewFrame));
    EXPECT_EQ(bar.GetTarget(), nullptr);
    EXPECT_EQ(bar.GetScalebarStyle(), sbBoth);
    EXPECT_EQ(bar.GetScalebarUnits(), unMetres);
    EXPECT_EQ(bar.GetScalebarDivisions(), 10.0);
    GraphicStyle style;
    style.FillStyle = fsSolid;
    style.ShadowColour = 0x808080;
    style.TextColour = 0x0000FF;
    // Of the style handed in, the text colour survives; the solid fill and the shadow are replaced
    // by none, and the line is made transparent.
    bar.ApplyDefaults(style);
    EXPECT_EQ(bar.GetStyle().FillStyle, fsTransparent);
    EXPECT_EQ(bar.GetStyle().LineStyle, lsTransparent);
    EXPECT_EQ(bar.GetStyle().ShadowColour, kNoColour);
    EXPECT_EQ(bar.GetStyle().TextColour, 0x0000FFu);
}

// The text of a scale bar is produced by Draw, so the editing that comes with a text frame is
// turned off: typed text is dropped, BeginEdit starts nothing and keys are reported as not
// handled. A bar that has not been drawn has an empty text, not "[No Target]".
TEST(Scalebar, RefusesEveryKindOfEditing) {
    clsScalebarGraphic bar(Rectangle(0, 0, 100, 20), "Scalebar");
    bar.SetText("typed");
    EXPECT_EQ(bar.GetText(), "");
    bar.BeginEdit(nullptr);
    EXPECT_FALSE(bar.IsEditing());
    EXPECT_FALSE(bar.OnChar('x'));
    EXPECT_FALSE(bar.OnKeyDown(0x25));
    EXPECT_FALSE(bar.IsMetaText());
    EXPECT_EQ(bar.GetShownText(), "");
}

TEST(Scalebar, ChoosesItsInterval) {
    struct Case {
        double divisions, scale, interval;
    };
    // Divisions of 0 mean an interval derived from the scale, whose first digit is kept and not
    // rounded: 1250 gives 1000 / 25 = 40, and 999 gives 900 / 25 = 36. A division that is set is
    // used at any scale but raised to at least 1, so 0.5 becomes 1. That minimum doesn't touch
    // derived intervals, as the 0.04 at a scale of 1 shows.
    const Case cases[] = {
        {0, 1250, 40},      {0, 50000, 2000}, {0, 1, 0.04}, {0, 999, 36},  // the scale to one digit, over 25
        {0, -1, 1},         {0, 0, 1},                                      // no scale: at least 1
        {10, 1250, 10},     {0.5, 1250, 1},   {250, 1e6, 250},
    };
    for (const Case& c : cases) {
        clsScalebarGraphic bar(Rectangle(0, 0, 100, 20), "Scalebar");
        bar.SetDivisions(c.divisions);
        EXPECT_NEAR(bar.GetInterval(c.scale), c.interval, 1e-9) << c.divisions << " at " << c.scale;
    }
}

TEST(Scalebar, LabelsEndInTheUnitsSuffix) {
    // The table is indexed by the unit's value, so it has to keep the order of the constants from
    // unMm to unNautical.
    const char* expected[] = {"mm", "in", "m", "km", "ft", "mi", "nm"};
    for (std::int32_t u = unMm; u <= unNautical; ++u) EXPECT_STREQ(UnitSuffix(u), expected[u]) << u;
    // A unit outside the range gives an empty string and not a null pointer, so the result can be
    // appended to a label as it is.
    EXPECT_STREQ(UnitSuffix(7), "");
    EXPECT_STREQ(UnitSuffix(-1), "");
}

TEST(Scalebar, WritesTheRatioOrWhyThereIsNone) {
    clsViewFrameGraphic frame(Rectangle(0, 30, 60, 40), "Main");
    struct Case {
        bool target;
        std::int32_t scale, style;
        const char* text;
    };
    // The ratio is written for the styles that include text, and the bar styles leave it empty. A
    // scale of -1 gives "[No Scale]". Without a target the scale is not looked at, so the 0 in the
    // last two rows has no part in the result.
    const Case cases[] = {
        {true, 1250, sbBoth, "1:1250"}, {true, 50000, sbText, "1:50000"}, {true, 1250, sbBar, ""},
        {true, 1250, sbBar | sbAbove, ""}, {true, 2500, sbBoth | sbAbove, "1:2500"}, {true, -1, sbBoth, "[No Scale]"},
        {false, 0, sbBoth, "[No Target]"}, {false, 0, sbText, "[No Target]"},
    };
    for (const Case& c : cases) {
        Canvas canvas(440, 200, 4.0, kLeft, kBottom);
        auto bar = Bar(Rectangle(0, 0, 100, 20));
        frame.SetViewScale(c.scale);
        // Each round makes a new bar, which has no target until this call. The frame is declared
        // outside the loop and so outlives each of the bars that follow it.
        if (c.target) bar->SetTarget(&frame);
        bar->SetScalebarStyle(c.style);
        // The text is brought up to date by drawing, so it has to be read after this call.
        bar->Draw(canvas.context);
        EXPECT_EQ(bar->GetText(), c.text) << c.scale << " " << c.style;
    }
}

TEST(Scalebar, DrawsTenMetreDivisionsAtOneTo1250LabelledEverySecond) {
    Canvas canvas(440, 200, 4.0, kLeft, kBottom);
    // No scale is set here: a new view frame starts at 1:1250, and several tests below rely on it.
    clsViewFrameGraphic frame(Rectangle(0, 30, 60, 40), "Main");
    auto bar = Bar(Rectangle(0, 0, 100, 20));
    bar->SetTarget(&frame);
    bar->Draw(canvas.context);
    EXPECT_EQ(bar->GetText(), "1:1250");
    // 8 mm a division: black, white, black ... the thirteenth, cut at 100 mm, black again.
    for (int k = 0; k < 13; ++k) {
        // 10 m at 1:1250 is 8 mm, so 100 mm hold twelve whole divisions and a half one from 96 to
        // 100. Its middle is at 98, 2 mm after its start, while the others are probed 4 mm after
        // theirs.
        const int middle = Dx(k * 8.0 + (k == 12 ? 2.0 : 4.0));
        const platform::gdi::Colour expected = k % 2 == 0 ? kBlack : kWhite;
        // Row 174 lies midway between the strip's edges at 172 and 176, so the outline is not
        // mistaken for a filled division.
        EXPECT_EQ(canvas.at(middle, 174), expected) << "division " << k;
    }
    // Labels below the strip at 0, 16, 32 mm (0m, 20m, 40m) and none at 8 or 24 mm.
    for (double mm : {16.0, 32.0, 48.0, 64.0, 80.0}) EXPECT_TRUE(Any(canvas, Dx(mm) - 6, 178, Dx(mm) + 6, 192, kBlack)) << mm;
    // These are the starts of the odd divisions. The narrower window, 3 pixels to each side
    // instead of 6, keeps clear of the labels that spread out from the neighbouring marks.
    for (double mm : {8.0, 24.0, 40.0, 56.0, 72.0, 88.0})
        EXPECT_FALSE(Any(canvas, Dx(mm) - 3, 178, Dx(mm) + 3, 192, kBlack)) << mm;
    // The search begins at row 150 although the box reaches up to row 100, which leaves the upper
    // part of the box to the ratio text.
    EXPECT_FALSE(Any(canvas, 0, 150, 440, 171, kBlack)) << "nothing above the strip";
    // None at the end of the bar.
    EXPECT_FALSE(Any(canvas, Dx(100) + 2, 178, 440, 192, kBlack));
}

TEST(Scalebar, StartsItsLabelsAtTheDivisionOrCentresThemOnIt) {
    for (std::int32_t align : {taLeft, taCentre, taRight}) {
        Canvas canvas(440, 200, 4.0, kLeft, kBottom);
        clsViewFrameGraphic frame(Rectangle(0, 30, 60, 40), "Main");
        auto bar = Bar(Rectangle(0, 0, 100, 20));
        bar->SetTextAlign(align);
        bar->SetTarget(&frame);
        bar->Draw(canvas.context);
        // "0m" left of the bar's start only when centred (right counts as centred).
        EXPECT_EQ(Any(canvas, 0, 178, Dx(0) - 1, 192, kBlack), align != taLeft) << align;
        EXPECT_TRUE(Any(canvas, Dx(0), 178, Dx(0) + 8, 192, kBlack)) << align;
    }
}

TEST(Scalebar, PutsTheLabelsAboveTheStrip) {
    Canvas canvas(440, 200, 4.0, kLeft, kBottom);
    clsViewFrameGraphic frame(Rectangle(0, 30, 60, 40), "Main");
    auto bar = Bar(Rectangle(0, 0, 100, 20));
    bar->SetTarget(&frame);
    // Without the text part in the style no ratio is written, so ink above the strip has to be a
    // label.
    bar->SetScalebarStyle(sbBar | sbAbove);
    bar->Draw(canvas.context);
    EXPECT_TRUE(Any(canvas, Dx(16) - 6, 160, Dx(16) + 6, 171, kBlack));
    EXPECT_FALSE(Any(canvas, Dx(8) - 3, 160, Dx(8) + 3, 171, kBlack));
    EXPECT_FALSE(Any(canvas, 0, 178, 440, 200, kBlack)) << "nothing below the strip";
    EXPECT_EQ(canvas.at(Dx(4), 174), kBlack);
}

TEST(Scalebar, LeavesTheStripEmptyWhenNoDivisionFits) {
    struct Case {
        const char* why;
        bool target;
        std::int32_t scale;
        double divisions;
        std::uint32_t text;
    };
    // 10 m at 1:10000 is 1 mm, 4 pixels on this canvas, which is too narrow to draw, whereas the 8
    // mm of the earlier test are drawn. A scale of 0 gives no length to draw at all.
    const Case cases[] = {
        {"no target", false, 1250, 10, kBlack},
        {"a division of 1 mm", true, 10000, 10, kBlack},
        {"a scale of 0", true, 0, 10, kBlack},
    };
    for (const Case& c : cases) {
        Canvas canvas(440, 200, 4.0, kLeft, kBottom);
        clsViewFrameGraphic frame(Rectangle(0, 30, 60, 40), "Main");
        frame.SetViewScale(c.scale);
        auto bar = Bar(Rectangle(0, 0, 100, 20));
        // Bar alone, so that "[No Target]" or a ratio doesn't add black pixels of its own.
        bar->SetScalebarStyle(sbBar);
        if (c.target) bar->SetTarget(&frame);
        bar->SetDivisions(c.divisions);
        bar->Draw(canvas.context);
        // The strip's outline is there, its inside white, nothing below.
        EXPECT_EQ(canvas.at(Dx(50), 172), kBlack) << c.why;
        // The window stops a millimetre short of both ends and lies between the rows of the
        // outline, so black found here could come only from a division.
        EXPECT_EQ(canvas.count(Dx(1), 173, Dx(99), 176, kBlack), 0) << c.why;
        EXPECT_FALSE(Any(canvas, 0, 178, 440, 200, kBlack)) << c.why;
    }
    // The text style draws no strip at all.
    Canvas canvas(440, 200, 4.0, kLeft, kBottom);
    clsViewFrameGraphic frame(Rectangle(0, 30, 60, 40), "Main");
    auto bar = Bar(Rectangle(0, 0, 100, 20));
    bar->SetTarget(&frame);
    bar->SetScalebarStyle(sbText);
    bar->Draw(canvas.context);
    EXPECT_FALSE(Any(canvas, 0, 170, 440, 200, kBlack));
}

TEST(Scalebar, DrawsDivisionsWithoutLabelsInNoTextColour) {
    Canvas canvas(440, 200, 4.0, kLeft, kBottom);
    clsViewFrameGraphic frame(Rectangle(0, 30, 60, 40), "Main");
    auto bar = Bar(Rectangle(0, 0, 100, 20));
    // The text colour governs the labels and not the strip: the first division stays black without
    // it.
    bar->GetStyle().TextColour = kNoColour;
    bar->SetTarget(&frame);
    bar->Draw(canvas.context);
    EXPECT_EQ(canvas.at(Dx(4), 174), kBlack);
    EXPECT_FALSE(Any(canvas, 0, 178, 440, 200, kBlack));
}

TEST(Scalebar, DrawsFramesNoPageHoldsAndEnds) {
    // A frame read from a file may be far longer than any page, or no frame at all.
    const double nan = std::nan("");
    // At 8 mm a division the first box would hold 1.25e11 of them, so the work can't be allowed to
    // grow with the length of the frame. The second is finite as a double but far outside the
    // range of an integer device coordinate. The last two carry a NaN, for which each ordered
    // comparison is false, so a loop or a clamp must not count on one becoming true.
    const Rectangle boxes[] = {Rectangle(0, 0, 1e12, 20), Rectangle(-1e300, 0, 2e300, 20), Rectangle(0, 0, 0, 0),
                               Rectangle(nan, 0, 100, 20), Rectangle(0, 0, 100, nan)};
    for (const Rectangle& box : boxes) {
        Canvas canvas(440, 200, 4.0, kLeft, kBottom);
        clsViewFrameGraphic frame(Rectangle(0, 30, 60, 40), "Main");
        auto bar = Bar(box);
        bar->SetTarget(&frame);
        bar->Draw(canvas.context);
        // What matters is that Draw comes back; the ratio shows that it still did the text, which
        // depends on the target and not on the box.
        EXPECT_EQ(bar->GetText(), "1:1250") << box.MinX() << " " << box.Width();
    }
}

// The strip lies about 1 to 2 mm above the bottom of the box. A probe at 0.5 to 1.5 reaches it and
// so does one across its right end, while the space above it at 5 mm is a miss although it is
// inside the box. Neither a target nor a drawing is needed for this.
TEST(Scalebar, HitsItsStripBelowTheText) {
    auto bar = Bar(Rectangle(0, 0, 100, 20));
    EXPECT_EQ(bar->HitTest(Rectangle(40, 0.5, 1, 1)), 1);
    EXPECT_EQ(bar->HitTest(Rectangle(40, -0.5, 1, 0.2)), -1);
    EXPECT_EQ(bar->HitTest(Rectangle(40, 5, 1, 1)), -1);
    EXPECT_EQ(bar->HitTest(Rectangle(99.5, 1, 1, 1)), 1);
}

TEST(Scalebar, FollowsItsTargetAndLetsItGoWhenDeleted) {
    auto tpl = pagecomposer_testing::openTemplate();
    auto* frame = new clsViewFrameGraphic(Rectangle(0, 30, 60, 40), "Main");
    auto* bar = new clsScalebarGraphic(Rectangle(0, 0, 100, 20), "Scalebar");
    // The frame and the bar are handed to the template and are not deleted by the test.
    ASSERT_TRUE(tpl->AddGraphic(frame, true));
    ASSERT_TRUE(tpl->AddGraphic(bar, true));
    // Attached once the bar is in the template, so the counts below start with SetTarget.
    NoticeRecorder notices(bar->GetNotifier());
    bar->SetTarget(frame);
    EXPECT_EQ(bar->GetTarget(), frame);
    EXPECT_EQ(notices.count(ntGraphicChanged), 1);
    // A change of the target repaints the bar.
    frame->SetViewScale(2500);
    EXPECT_EQ(notices.count(ntGraphicChanged), 2);
    // From here on `frame` must not be used. The bar has to drop its target during the deletion,
    // and it sends one more notice, so that it is repainted without the ratio.
    ASSERT_TRUE(tpl->DeleteGraphic("Main"));
    EXPECT_EQ(bar->GetTarget(), nullptr);
    EXPECT_EQ(notices.count(ntGraphicChanged), 3);
    Canvas canvas(440, 200, 4.0, kLeft, kBottom);
    bar->Draw(canvas.context);
    EXPECT_EQ(bar->GetText(), "[No Target]");
    // Another frame takes its place; the first one's handler is gone.
    auto* other = new clsViewFrameGraphic(Rectangle(0, 30, 60, 40), "Other");
    ASSERT_TRUE(tpl->AddGraphic(other, true));
    bar->SetTarget(other);
    // Clearing the target has to take the bar's handler off the frame as well, not just forget the
    // pointer.
    bar->SetTarget(nullptr);
    // Drops the notices of the two SetTarget calls, so that a count above 0 could come only from
    // the scale change that follows.
    notices.clear();
    other->SetViewScale(100);
    EXPECT_EQ(notices.count(ntGraphicChanged), 0);
}

TEST(Scalebar, CopiesTakeTheTargetAndOutliveIt) {
    // The frame belongs to the test and to no template, which makes it possible to free it further
    // down without a deletion notice.
    auto frame = std::make_unique<clsViewFrameGraphic>(Rectangle(0, 30, 60, 40), "Main");
    clsScalebarGraphic bar(Rectangle(0, 0, 100, 20), "Bar");
    bar.SetTarget(frame.get());
    // Style, units and divisions all differ from the starting values sbBoth, unMetres and 10, so a
    // value that Clone leaves out is noticed.
    bar.SetScalebarStyle(sbBar | sbAbove);
    bar.SetUnits(unKm);
    bar.SetDivisions(0.25);
    std::unique_ptr<clsGraphic> copy(bar.Clone());
    auto* clone = static_cast<clsScalebarGraphic*>(copy.get());
    EXPECT_EQ(clone->ClassID(), cidScalebar);
    EXPECT_EQ(clone->GetName(), "Bar");
    EXPECT_EQ(clone->GetTarget(), frame.get());
    EXPECT_EQ(clone->GetScalebarStyle(), sbBar | sbAbove);
    EXPECT_EQ(clone->GetScalebarUnits(), unKm);
    EXPECT_EQ(clone->GetScalebarDivisions(), 0.25);
    {
        // The recorder sits in a block of its own so that it is gone before copy.reset() destroys
        // the notifier it listens to.
        NoticeRecorder notices(clone->GetNotifier());
        // A rotation changes neither the ratio nor the divisions, yet it still counts as a change
        // of the target and repaints the bar.
        frame->SetViewRotation(10);
        EXPECT_EQ(notices.count(ntGraphicChanged), 1) << "the copy follows the target too";
    }
    // If the copy left its handler on the frame, the rotation after this would call into a
    // destroyed object.
    copy.reset();
    frame->SetViewRotation(20);  // the copy's handler left with it
    // A target freed without its deletion notice reads as none, and the bar still goes.
    frame.reset();
    EXPECT_EQ(bar.GetTarget(), nullptr);
    Canvas canvas(440, 200, 4.0, kLeft, kBottom);
    // Back to a style with text, since a bar style writes no text and "[No Target]" would not
    // appear.
    bar.SetScalebarStyle(sbBoth);
    bar.Draw(canvas.context);
    EXPECT_EQ(bar.GetText(), "[No Target]");
}

// ---- north arrows ----

namespace {

// A 30 x 20 mm box at 4 pixels a millimetre: its centre at device (80, 60), the arrow 14.14
// mm (56.6 pixels) from foot to head.
constexpr int kCx = 80, kCy = 60;

std::unique_ptr<clsNorthArrowGraphic> Arrow() {
    auto arrow = std::make_unique<clsNorthArrowGraphic>(Rectangle(0, 0, 30, 20), "NorthArrow");
    // Replaces whatever style the constructor gave with the plain defaults, so each test sets just
    // the colours and the fill it depends on.
    arrow->GetStyle() = GraphicStyle{};
    return arrow;
}

}  // namespace

TEST(NorthArrow, StartsWithALetterAndAnOutline) {
    clsNorthArrowGraphic arrow(Rectangle(0, 0, 30, 20), "NorthArrow");
    EXPECT_EQ(arrow.ClassID(), cidNorthArrow);
    for (std::int32_t cid : {cidNorthArrow, cidRect, cidGraphic}) EXPECT_TRUE(arrow.IsKindOf(cid)) << cid;
    // The letter doesn't make the arrow a text frame: it is a rectangle that draws its own N.
    EXPECT_FALSE(arrow.IsKindOf(cidText));
    EXPECT_EQ(arrow.GetNorthArrowLetter(), "N");
    EXPECT_TRUE(arrow.GetNorthArrowOutline());
    EXPECT_EQ(arrow.GetTarget(), nullptr);
    GraphicStyle style;
    style.LineStyle = lsDot;
    style.ShadowColour = 0x808080;
    style.ForeColour = 0x00FF00;
    // Unlike the scale bar, the arrow is given a solid fill and a solid line whatever the style
    // says. The shadow is dropped and the fore colour kept.
    arrow.ApplyDefaults(style);
    EXPECT_EQ(arrow.GetStyle().FillStyle, fsSolid);
    EXPECT_EQ(arrow.GetStyle().LineStyle, lsSolid);
    EXPECT_EQ(arrow.GetStyle().ShadowColour, kNoColour);
    EXPECT_EQ(arrow.GetStyle().ForeColour, 0x00FF00u);
    // Setting the letter or the outline tells nobody.
    NoticeRecorder notices(arrow.GetNotifier());
    arrow.SetNorthArrowLetter("");
    arrow.SetNorthArrowOutline(false);
    EXPECT_TRUE(notices.codes.empty());
}

TEST(NorthArrow, TurnsWithItsTargetsRotation) {
    clsViewFrameGraphic frame(Rectangle(40, 0, 60, 40), "Main");
    struct Case {
        double rotation;
        int headX, headY;    // the window round the arrow head
        int shaftX, shaftY;  // a point on the shaft between the cross bar and the head
        int emptyX, emptyY;  // where the shaft runs in the other case
    };
    // Positive rotation turns the arrow clockwise on the screen: 0 points up, which is a smaller
    // device y, and 90 points right. The head is sought 27 pixels from the centre, just inside
    // half the arrow's length, 28.3.
    const Case cases[] = {
        {0, kCx, kCy - 27, kCx, kCy - 15, kCx + 15, kCy},
        {90, kCx + 27, kCy, kCx + 15, kCy, kCx, kCy - 15},
        {-90, kCx - 27, kCy, kCx - 15, kCy, kCx, kCy - 15},
        {180, kCx, kCy + 27, kCx, kCy + 15, kCx + 15, kCy},
    };
    for (const Case& c : cases) {
        Canvas canvas(200, 120, 4.0, 20, 100);
        auto arrow = Arrow();
        // The box would draw its top and bottom sides at rows 20 and 100, inside the areas that
        // are expected to stay blank beyond the head and the foot.
        arrow->SetNorthArrowOutline(false);
        frame.SetViewRotation(c.rotation);
        arrow->SetTarget(&frame);
        arrow->Draw(canvas.context);
        EXPECT_TRUE(Any(canvas, c.headX - 2, c.headY - 2, c.headX + 3, c.headY + 3, kBlack)) << c.rotation;
        EXPECT_TRUE(Any(canvas, c.shaftX - 1, c.shaftY - 1, c.shaftX + 2, c.shaftY + 2, kBlack)) << c.rotation;
        // The place the shaft would take after a quarter turn must be blank, so an arrow drawn in
        // a wrong direction, or in two, fails.
        EXPECT_FALSE(Any(canvas, c.emptyX - 1, c.emptyY - 1, c.emptyX + 2, c.emptyY + 2, kBlack)) << c.rotation;
        // 14.14 mm long: nothing beyond the head.
        EXPECT_FALSE(Any(canvas, 0, 0, 200, kCy - 30, kBlack)) << c.rotation;
        EXPECT_FALSE(Any(canvas, 0, kCy + 30, 200, 120, kBlack)) << c.rotation;
    }
}

TEST(NorthArrow, DrawsTheBoxOnlyWithTheOutlineAndTheNOnlyWithALetter) {
    clsViewFrameGraphic frame(Rectangle(40, 0, 60, 40), "Main");
    struct Case {
        bool outline;
        const char* letter;
    };
    const Case cases[] = {{true, "N"}, {false, "N"}, {true, ""}, {false, "X"}};
    for (const Case& c : cases) {
        Canvas canvas(200, 120, 4.0, 20, 100);
        auto arrow = Arrow();
        arrow->GetStyle().FillStyle = fsSolid;
        // A solid fill shows in the back colour, so without this line the yellow probe would find
        // nothing to tell the cases apart.
        arrow->GetStyle().BackColour = kYellow;
        arrow->SetNorthArrowOutline(c.outline);
        arrow->SetNorthArrowLetter(c.letter);
        arrow->SetTarget(&frame);
        arrow->Draw(canvas.context);
        // The point lies near the top left corner, away from the arrow. Fill and sides go
        // together: with the outline off neither is drawn, even though the style asks for a solid
        // fill.
        EXPECT_EQ(canvas.at(30, 30) == kYellow, c.outline) << c.outline << c.letter;
        EXPECT_EQ(canvas.at(20, 60) == kBlack, c.outline) << "the left side " << c.outline << c.letter;
        // The N stands right of the upper half of the shaft; any letter draws it.
        EXPECT_EQ(Any(canvas, kCx + 7, kCy - 14, kCx + 12, kCy - 6, kBlack), c.letter[0] != '\0') << c.letter;
        // The arrow itself depends on neither setting, so its shaft is expected in each of the
        // four cases.
        EXPECT_TRUE(Any(canvas, kCx - 1, kCy - 15, kCx + 2, kCy - 10, kBlack)) << "the shaft";
    }
}

TEST(NorthArrow, FollowsItsTargetAndLetsItGoWhenDeleted) {
    auto tpl = pagecomposer_testing::openTemplate();
    auto* frame = new clsViewFrameGraphic(Rectangle(40, 0, 60, 40), "Main");
    auto* arrow = new clsNorthArrowGraphic(Rectangle(0, 0, 30, 20), "NorthArrow");
    ASSERT_TRUE(tpl->AddGraphic(frame, true));
    ASSERT_TRUE(tpl->AddGraphic(arrow, true));
    arrow->GetStyle() = GraphicStyle{};
    NoticeRecorder notices(arrow->GetNotifier());
    arrow->SetTarget(frame);
    frame->SetViewRotation(45);
    // One notice comes from SetTarget and one from the rotation; the deletion below adds the
    // third.
    EXPECT_EQ(notices.count(ntGraphicChanged), 2);
    ASSERT_TRUE(tpl->DeleteGraphic("Main"));
    EXPECT_EQ(arrow->GetTarget(), nullptr);
    EXPECT_EQ(notices.count(ntGraphicChanged), 3);
    // An empty box is left.
    Canvas canvas(200, 120, 4.0, 20, 100);
    arrow->Draw(canvas.context);
    EXPECT_EQ(canvas.at(20, 60), kBlack);
    // The window keeps 5 pixels inside the sides. Without a target there is no direction to show,
    // so both the arrow and its N are left out while the box remains.
    EXPECT_FALSE(Any(canvas, 25, 25, 135, 95, kBlack));
}

TEST(NorthArrow, CopiesTakeTheTargetButNotTheLetterOrOutline) {
    clsViewFrameGraphic frame(Rectangle(40, 0, 60, 40), "Main");
    clsNorthArrowGraphic arrow(Rectangle(0, 0, 30, 20), "Arrow");
    arrow.SetTarget(&frame);
    // Both values are moved away from their defaults, so the "N" and the outline found on the
    // clone are known to be a new arrow's starting values and not copies.
    arrow.SetNorthArrowLetter("");
    arrow.SetNorthArrowOutline(false);
    std::unique_ptr<clsGraphic> copy(arrow.Clone());
    auto* clone = static_cast<clsNorthArrowGraphic*>(copy.get());
    EXPECT_EQ(clone->ClassID(), cidNorthArrow);
    EXPECT_EQ(clone->GetName(), "Arrow");
    EXPECT_EQ(clone->GetTarget(), &frame);
    EXPECT_EQ(clone->GetNorthArrowLetter(), "N");
    EXPECT_TRUE(clone->GetNorthArrowOutline());
    {
        NoticeRecorder notices(clone->GetNotifier());
        frame.SetViewRotation(30);
        EXPECT_EQ(notices.count(ntGraphicChanged), 1);
    }
    copy.reset();
    // Rotates the frame once the copy is gone: a handler left behind would be called on a
    // destroyed arrow.
    frame.SetViewRotation(60);
}

// ---- on a hosted page ----

namespace {

// A page without its grid zoomed to fit the control; in the design view the view frames
// show their status text.
class FollowerPage : public pagecomposer_testing::HostedControl {
protected:
    // Has to run before Show, which divides by the width and height kept here; until then both are
    // 0.
    void Page(double width, double height) {
        m_dWidth = width, m_dHeight = height;
        PlotTemplate& tpl = plot->GetTemplate();
        tpl.New("");
        tpl.GetPage()->SetPaperExtent(width, height);
        // Margins and both grids are hidden so that the golden images hold the page and its
        // graphics and nothing that changes with the grid settings.
        tpl.GetPage()->SetShowMargins(false);
        tpl.GetGrid()->SetStyle(glsHidden);
        tpl.GetGrid()->SetMajorStyle(glsHidden);
    }
    void Show() {
        pagecomposer_testing::win::RECT client{};
        pagecomposer_testing::win::GetClientRect(Window(), &client);
        // Client pixels become millimetres at 96 to the inch and are divided by the page size.
        // With 400 pixels and a page 100 mm wide that is 105.8 / 100 = 1.058.
        const double across = client.right * 25.4 / 96 / m_dWidth, up = client.bottom * 25.4 / 96 / m_dHeight;
        // The smaller ratio is taken so that the page fits both ways, and 5 percent are left as a
        // border: 1.058 gives a zoom of about 100.5.
        view->put_Zoom(100 * std::min(across, up) * 0.95);
        view->PanTo(m_dWidth / 2, m_dHeight / 2);
        // A selected graphic could be shown with marks of its own, so the selection is cleared
        // before the picture is taken.
        plot->GetTemplate().ClearSelection();
        // Waits until the paint is done, so that a grab sees the finished page and a later query
        // of the update region starts from an empty one.
        pagecomposer_testing::win::waitForPaint(container->window());
    }
    clsViewFrameGraphic* Frame(const Rectangle& box, const std::string& name) {
        auto* frame = new clsViewFrameGraphic(box, name);
        // The values follow the member order of GraphicStyle, five colours and then the line and
        // fill styles. Reordering the members would change the meaning of this list without a
        // compile error between the colours.
        frame->GetStyle() = GraphicStyle{0, 0, kNoColour, 0xFFFFFF, kNoColour, lsSolid, fsSolid};
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and can't be
        // used in a function that returns one.
        EXPECT_TRUE(plot->GetTemplate().AddGraphic(frame, true));
        return frame;
    }
    template <class T>
    T* Add(T* graphic) {
        // The graphic is returned with its own type, so a test can create, add and set it up in
        // one go; the template holds it from here on.
        EXPECT_TRUE(plot->GetTemplate().AddGraphic(graphic, true));
        return graphic;
    }
    bool MatchesGolden(const std::string& name) {
        // A handle with no window behind it makes the result false, and no grab is tried.
        auto* window = pagecomposer_testing::win::Window::fromHandle(container->window());
        return window && platform::testing::matchesGolden(platform::testing::grabFromWidget(window), name);
    }

private:
    double m_dWidth = 0, m_dHeight = 0;
};

}  // namespace

TEST_F(FollowerPage, ShowsScaleBarsBelowAboveAndWithoutTarget) {
    Page(60, 45);
    clsViewFrameGraphic* main = Frame(Rectangle(3, 25, 54, 17), "Main");
    // Default style and 10 m divisions: 8 mm each on a bar of 54 mm, so six whole ones and a
    // seventh that is cut.
    auto* below = Add(new clsScalebarGraphic(Rectangle(3, 13, 54, 10), "Below"));
    below->ApplyDefaults(GraphicStyle());
    below->SetFontSpec("Times New Roman, 10");
    below->SetTarget(main);
    auto* above = Add(new clsScalebarGraphic(Rectangle(3, 3, 34, 8), "Above"));
    above->ApplyDefaults(GraphicStyle());
    above->SetScalebarStyle(sbBar | sbAbove);
    above->SetUnits(unFeet);
    // 25 feet are 7.62 m, and 7.62 m at 1:1250 are 6.096 mm.
    above->SetDivisions(25);  // 6.1 mm divisions, every second labelled
    above->SetTarget(main);
    auto* lost = Add(new clsScalebarGraphic(Rectangle(39, 3, 18, 8), "Lost"));
    lost->ApplyDefaults(GraphicStyle());
    lost->SetFontSpec("Arial, 6");
    // Set after ApplyDefaults, which makes the line transparent. The box then shows round the
    // message that stands in for the missing target.
    lost->GetStyle().LineStyle = lsSolid;
    Show();
    EXPECT_TRUE(MatchesGolden("pagecomposer-scalebars-400x300"));
}

TEST_F(FollowerPage, ShowsNorthArrowsAtNoughtAndNinetyDegrees) {
    Page(100, 75);
    clsViewFrameGraphic* upright = Frame(Rectangle(5, 40, 55, 30), "Upright");
    clsViewFrameGraphic* turned = Frame(Rectangle(5, 5, 55, 30), "Turned");
    turned->SetViewRotation(90);
    auto* north = Add(new clsNorthArrowGraphic(Rectangle(65, 40, 30, 30), "North"));
    north->GetStyle() = GraphicStyle{0, 0, kNoColour, 0xC0FFFF, kNoColour, 102, fsSolid};
    north->SetTarget(upright);
    auto* east = Add(new clsNorthArrowGraphic(Rectangle(65, 5, 30, 30), "East"));
    east->GetStyle() = GraphicStyle{0x800000, 0, kNoColour, kNoColour, kNoColour, 102, fsTransparent};
    // Without the outline this arrow stands alone on the page, while the one above shows its
    // filled box, so the picture covers both forms.
    east->SetNorthArrowOutline(false);
    east->SetTarget(turned);
    Show();
    EXPECT_TRUE(MatchesGolden("pagecomposer-northarrows-400x300"));
}

TEST_F(FollowerPage, RepaintsTheFollowersOfAChangedFrameAndTheFrameOfAMovedCentre) {
    Page(100, 75);
    clsViewFrameGraphic* frame = Frame(Rectangle(5, 40, 40, 30), "Main");
    auto* bar = Add(new clsScalebarGraphic(Rectangle(55, 5, 40, 10), "Bar"));
    bar->SetTarget(frame);
    Show();
    namespace win = pagecomposer_testing::win;
    win::RECT pending{};
    // Nothing may be waiting to be painted at this point, or the rectangles read below would
    // include older areas.
    ASSERT_FALSE(win::GetUpdateRect(Window(), &pending, false));
    auto device = [this](double x, double y) { return plot->PaperToDevice(clsDPoint(x, y)); };
    // A new scale repaints the frame and the bar below and right of it.
    frame->SetViewScale(2500);
    ASSERT_TRUE(win::GetUpdateRect(Window(), &pending, false));
    EXPECT_LE(pending.left, device(5, 70).x);
    EXPECT_GE(pending.right, device(95, 5).x);
    EXPECT_GE(pending.bottom, device(95, 5).y);
    // Painting empties the update region; without it the rectangle of the scale change would still
    // be there for the next check.
    win::waitForPaint(container->window());
    // A new centre repaints the frame alone.
    frame->SetViewCentre(clsDPoint(100, 200, UNASSIGNED_DOUBLE, 0));
    ASSERT_TRUE(win::GetUpdateRect(Window(), &pending, false));
    EXPECT_LE(pending.left, device(5, 70).x);
    // The frame ends at 45 mm and the bar begins at 55, so a right edge short of 55 shows that the
    // bar was left alone. A new centre alters neither the scale nor the rotation that the
    // followers show.
    EXPECT_LT(pending.right, device(55, 5).x);
}
