/*
 * Builds text objects and checks the box each one lays out against sizes worked out from the font
 * map's metrics or from corners read beforehand. A text keeps five points, the insertion point and
 * then corners 1 to 4, which run bottom-left, bottom-right, top-right, top-left. The shared
 * fixture makes its own document current before the test body, because constructing a text already
 * measures it. Several tests attach a notification log after construction and count commit codes
 * to tell whether a setter or transform laid the text out again. Tests that change the current
 * document or surface, or the measuring switch, put it back when they finish.
 */
#include "core/objects/TEXT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/document/COREDOC.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/FMAP.h"
#include "core/view/SURFACE.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/testing/testing.h"

namespace {

// Stored points are rounded to the default precision step (a millimetre).
constexpr double STEP = 1000.0;

// Gives each test a fresh document as the application's current one. Texts must be created inside
// the test body, after SetUp has installed it.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(GetCoreApp(), nullptr);
        // SetDoc hands back the document it replaces, which is kept so that TearDown can reinstate
        // it.
        m_pPrevious = GetCoreApp()->SetDoc(&m_Doc);
    }
    // Runs before m_Doc is destroyed, so the application is not left pointing at a dead document.
    // It also covers a test that sets the document to null halfway through.
    void TearDown() override { GetCoreApp()->SetDoc(m_pPrevious); }

    // Reads one corner, numbered from 1. A failed read is recorded as a non-fatal failure and the
    // test goes on with a default-constructed point.
    static clsDPoint Corner(const clsText& text, std::int32_t corner) {
        clsDPoint p;
        EXPECT_EQ(text.GetCorner(corner, &p), 0);
        return p;
    }
    // The tolerance applies to each axis separately, not to the distance between the points.
    static void ExpectNear(const clsDPoint& p, double x, double y, const std::string& what, double within = STEP) {
        EXPECT_NEAR(p.x, x, within) << what;
        EXPECT_NEAR(p.y, y, within) << what;
    }

    clsCoreDoc m_Doc;
    clsCoreDoc* m_pPrevious = nullptr;
};

// Adds up the comparisons as 0 or 1, so the result is the number of times the code occurs in the
// log.
std::int32_t CountCode(const NotificationLog& log, std::int32_t code) {
    std::int32_t n = 0;
    for (std::int32_t c : log.Codes()) n += c == code;
    return n;
}

}  // namespace

// The box in the text's own frame, turned by the angle about the insertion point, for every
// alignment, two angles and two spacings.
TEST_F(TextTest, CornersByAlignmentAngleAndSpacing) {
    const clsFontDef* font = GetCurrentFontMap()->GetDefaultFont(0);
    ASSERT_NE(font, nullptr);
    const std::string string = "Map text";
    // 200 is also the scaled size of a newly made text, as ConstructorsAndClone checks, so these
    // metrics describe the texts built below.
    const clsFontMetrics m = font->GetMetrics(200);
    // The box is one average character width wider than the measured string.
    const double measured = font->MeasureText(string, 200).Width() + m.averageCharWidth;
    const clsDPoint at(5e6, -2e6);
    for (std::int32_t valign = 0; valign <= 4; ++valign) {
        for (std::int32_t halign = 0; halign <= 3; ++halign) {
            for (BinaryAngle angle : {0, QUARTER}) {
                for (double s : {0.0, 250000.0}) {
                    clsText text(7, string.c_str(), at);
                    text.SetCharacterSpacing(s);
                    text.SetAlignment(valign, halign);
                    text.SetAngle(angle);
                    // One spacing per character, and the string has 8: with s = 250000 the full
                    // width grows by 2000000.
                    const double w = measured + 8 * s;
                    // Height of the insertion point above the bottom of the box: the baseline for
                    // 1, half the ascent above it for 2, the top for 3. Alignments 0 and 4 both
                    // fall on the bottom edge.
                    const double v = valign == 1 ? m.descent : valign == 2 ? m.descent + m.ascent / 2
                                                           : valign == 3 ? m.height : 0.0;
                    // u is the insertion point's distance from the left end of the full width w; p
                    // and q are the spacing cut off the left and right ends of the box. Left
                    // alignment cuts the right end, giving 0 to w - s, and halign 3 behaves the
                    // same way.
                    double u = 0, p = 0, q = s;
                    // Centred text loses the spacing at both ends, so the box runs from s - w/2 to
                    // w/2 - s. Right-aligned text loses it only on the left and runs from s - w to
                    // 0.
                    if (halign == 1) u = w / 2, p = s;
                    if (halign == 2) u = w, p = s, q = 0;
                    const double xs[4] = {p, w - p - q, w - p - q, p};
                    const double ys[4] = {0, 0, m.height, m.height};
                    for (std::int32_t k = 0; k < 4; ++k) {
                        double x = xs[k] - u, y = ys[k] - v;
                        // A quarter turn takes (x, y) to (-y, x): (3, 1) is swapped to (1, 3) and
                        // then becomes (-1, 3).
                        if (angle == QUARTER) std::swap(x, y), x = -x;
                        const std::string what = "v" + std::to_string(valign) + " h" + std::to_string(halign) +
                                                 " a" + std::to_string(angle) + " s" + std::to_string(s) +
                                                 " corner " + std::to_string(k + 1);
                        ExpectNear(Corner(text, k + 1), at.x + x, at.y + y, what);
                    }
                    clsDPoint insertion;
                    text.GetInsertionPoint(&insertion);
                    ExpectNear(insertion, at.x, at.y, "insertion");
                    // The point count covers the insertion point alone, while the geometry list
                    // also holds the four corners.
                    EXPECT_EQ(text.GetPointCount(), 1);
                    EXPECT_EQ(text.GetGeometry()->GetList()->GetCount(), 5);
                }
            }
        }
    }
}

TEST_F(TextTest, EmptyStringAndWidth) {
    const clsDPoint at(1e6, 1e6);
    clsText empty(1, "", at);
    // The spacing is larger than the tolerance of 1000, so a box that wrongly took it into account
    // with no characters would show up in the corner checks.
    empty.SetCharacterSpacing(5000);
    for (std::int32_t k = 1; k <= 4; ++k) ExpectNear(Corner(empty, k), at.x, at.y, "empty");
    EXPECT_EQ(empty.GetGeometry()->GetList()->GetCount(), 5);
    EXPECT_EQ(empty.GetTextWidth(), 0.0);
    // No characters to spread a width over: nothing changes.
    empty.SetTextWidth(1e6);
    EXPECT_EQ(empty.GetCharacterSpacing(), 5000.0);
    EXPECT_EQ(empty.GetTextWidth(), 0.0);

    // Left-aligned, the width asked for is the box and the spacing after it.
    clsText text(2, "abc\xC3\xA9", at);
    text.SetTextWidth(2.5e7);
    EXPECT_NEAR(text.GetTextWidth() + text.GetCharacterSpacing(), 2.5e7, 2 * STEP);

    clsDPoint p;
    // Corner numbers run from 1 to 4, and a number outside that range is answered with -1.
    EXPECT_EQ(empty.GetCorner(0, &p), -1);
    EXPECT_EQ(empty.GetCorner(5, &p), -1);
    EXPECT_EQ(empty.SetCorner(5, p), -1);
}

// Without a definition to measure with (the map reports it) or without a document, the box
// has no size: only the spacing moves its corners off the insertion point.
TEST_F(TextTest, NothingToMeasureWith) {
    const clsDPoint at(3e6, 4e6);
    // The entry has to go, and the expected message has to be scripted, before the text is
    // constructed, because the constructor does the measuring. The pending count of 0 afterwards
    // shows that the message really came up.
    GetCurrentFontMap()->RemoveFontCode(DEFAULT_FONT_CODE);
    platform::testing::scriptedPrompter().expect(
        platform::ui::IDOK, "Font mapper unable to get default font definition to measure text with.");
    clsText unmeasured(1, "abc", at);
    EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
    for (std::int32_t k = 1; k <= 4; ++k) ExpectNear(Corner(unmeasured, k), at.x, at.y, "no definition");

    GetCoreApp()->SetDoc(nullptr);
    clsText alone(2, "abc", at);
    alone.SetCharacterSpacing(1e5);
    EXPECT_STREQ(alone.GetFontName(), "Roman");
    ExpectNear(Corner(alone, 1), at.x, at.y, "no document, corner 1");
    // Three characters at a spacing of 1e5 make a full width of 3e5, and left alignment drops the
    // last spacing, which leaves 2e5. The height is zero, so corner 3 lies on corner 2.
    ExpectNear(Corner(alone, 2), at.x + 2e5, at.y, "no document, corner 2");
    ExpectNear(Corner(alone, 3), at.x + 2e5, at.y, "no document, corner 3");
}

// Setters that lay out only on a change of value, and those that always or never do.
TEST_F(TextTest, LayoutOnlyWhenASetterChangesAValue) {
    clsText text(3, "Layout", clsDPoint(0, 0));
    NotificationLog log(&text);
    // Returns the commits logged since the previous call and empties the log, so each check speaks
    // only for the setters just before it.
    auto layouts = [&] {
        const std::int32_t n = CountCode(log, NOTIFY_COMMITTED);
        log.Clear();
        return n;
    };
    // These are the values a new text already has, so none of the five calls may lay it out.
    text.SetAngle(0);
    text.SetAlignment(1, 0);
    text.SetFontSize(text.GetFontSize());
    text.SetCharacterSpacing(0);
    text.SetFontWeight(0);
    EXPECT_EQ(layouts(), 0);
    text.SetFont("roman");  // the default entry's code, -1
    EXPECT_EQ(text.GetFontCode(), -1);
    EXPECT_EQ(layouts(), 1);
    // The name differs from the one before only in case and maps to the same code, so there is no
    // second layout.
    text.SetFont("Roman");
    EXPECT_EQ(layouts(), 0);
    text.SetUnderline(1);
    text.SetStrikeout(3);
    EXPECT_EQ(layouts(), 0);
    EXPECT_TRUE(text.IsUnderline());
    EXPECT_TRUE(text.IsStrikeout());
    text.SetUnderline(2);  // bit 0 only
    EXPECT_FALSE(text.IsUnderline());
    EXPECT_TRUE(text.IsStrikeout());

    // Unlike the setters above, these three lay out even when the value stays the same, which
    // gives one commit each.
    text.SetText("Layout");
    text.SetFontCode(text.GetFontCode());
    text.SetFontItalic(0);
    EXPECT_EQ(layouts(), 3);
    // Five setters with five new values: one layout per call, not one for the group.
    text.SetAngle(QUARTER);
    text.SetAlignment(3, 0);
    text.SetFontSize(1e6);
    text.SetCharacterSpacing(10);
    text.SetFontWeight(700);
    EXPECT_EQ(layouts(), 5);

    // Style record, copies and moves never measure.
    clsTextStyle style;
    text.SetTextStyle(style);
    clsText copy;
    copy.CopyFrom(&text);
    text.MoveTo(clsDPoint(1e7, 0));
    EXPECT_EQ(layouts(), 0);
    EXPECT_EQ(copy.GetText(), "Layout");
    // The spacing set earlier outlives SetTextStyle and is carried over by CopyFrom.
    EXPECT_EQ(copy.GetCharacterSpacing(), 10.0);
}

TEST_F(TextTest, UnderlineAndStrikeoutTakeBitZeroOfTheFlagAndLeaveTheOtherBit) {
    struct Case {
        bool underlineFirst;  // which setter runs first, with the flags below
        std::int32_t underline, strikeout;
        bool underlined, struck;
    };
    // Flags 2 and 3 tell a bit test from a test for non-zero: 3 has bit 0 set and switches on, 2
    // has it clear and switches off. The cases also run the setters in both orders, so that
    // neither can depend on going last.
    const Case cases[] = {{true, 3, 0, true, false}, {true, 2, 1, false, true}, {false, 1, 2, true, false},
                          {false, 0, 3, false, true}, {true, 1, 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.underline << " " << c.strikeout);
        clsText text(1, "Bits", clsDPoint(0.0, 0.0));
        text.SetUnderline(1);
        text.SetStrikeout(1);  // both set before: each setter leaves the other's bit
        if (c.underlineFirst) {
            text.SetUnderline(c.underline);
            text.SetStrikeout(c.strikeout);
        } else {
            text.SetStrikeout(c.strikeout);
            text.SetUnderline(c.underline);
        }
        EXPECT_EQ(text.IsUnderline(), c.underlined);
        EXPECT_EQ(text.IsStrikeout(), c.struck);
    }
}

TEST_F(TextTest, MovesKeepTheBox) {
    clsText text(4, "Move", clsDPoint(0, 0));
    // With centred baseline alignment the insertion point is not at a corner, so moving by corner
    // and moving by insertion point are different operations.
    text.SetAlignment(1, 1);
    const clsDPoint c1 = Corner(text, 1), c3 = Corner(text, 3);
    EXPECT_EQ(text.SetCorner(1, clsDPoint(1e7, 2e7)), 0);
    ExpectNear(Corner(text, 1), 1e7, 2e7, "corner 1");
    // SetCorner shifts the whole box by the distance its corner travels, here 1e7 - c1.x and 2e7 -
    // c1.y.
    ExpectNear(Corner(text, 3), c3.x + 1e7 - c1.x, c3.y + 2e7 - c1.y, "corner 3 moved with it");
    clsDPoint insertion;
    // MoveTo places the insertion point, which began at the origin, so returning it there must
    // restore the first box.
    text.MoveTo(clsDPoint(0, 0));
    text.GetInsertionPoint(&insertion);
    ExpectNear(insertion, 0, 0, "moved back");
    ExpectNear(Corner(text, 3), c3.x, c3.y, "the box came back");
}

// A mirror renames the corners so that the box reads upright, and the insertion point keeps
// its place in the box: laying the text out again afterwards leaves every corner where the
// transform put it, whatever the angle and alignment.
TEST_F(TextTest, MirrorTransforms) {
    {
        // Across the y axis, unturned: corners 1 and 2, 3 and 4 swap, the offset's x negated.
        clsText text(5, "Mirror", clsDPoint(0, 0));
        // Read before the transform, which changes the text in place.
        const clsDPoint c1 = Corner(text, 1), c2 = Corner(text, 2), c3 = Corner(text, 3), c4 = Corner(text, 4);
        text.Transform(clsTransform(-1, 0, 0, 1, 0, 0), 0);
        // If the box ran from 0 to 10, its right end lands on -10 and is now the leftmost, so old
        // corner 2 becomes corner 1.
        ExpectNear(Corner(text, 1), -c2.x, c2.y, "1");
        ExpectNear(Corner(text, 2), -c1.x, c1.y, "2");
        ExpectNear(Corner(text, 3), -c4.x, c4.y, "3");
        ExpectNear(Corner(text, 4), -c3.x, c3.y, "4");
        clsDPoint insertion;
        text.GetInsertionPoint(&insertion);
        // In the same example the insertion point goes from 0 to -10, the left end of the mirrored
        // box, so left-aligned text stays left-aligned.
        ExpectNear(insertion, -c2.x - (0 - c1.x), 0, "insertion");
        EXPECT_EQ(text.GetAngle(), 0);
    }
    // Mirrors across a vertical line, a horizontal line and the diagonal that exchanges x and y.
    const clsTransform mirrors[] = {clsTransform(-1, 0, 0, 1, 3e6, 0), clsTransform(1, 0, 0, -1, 0, -4e6),
                                    clsTransform(0, 1, 1, 0, 0, 0)};
    for (const clsTransform& mirror : mirrors) {
        for (BinaryAngle angle : {0, QUARTER, 0x15555555}) {
            for (std::int32_t valign : {0, 1, 3}) {
                for (std::int32_t halign : {0, 1, 2}) {
                    clsText text(6, "Mirrored", clsDPoint(1e6, 2e6));
                    text.SetCharacterSpacing(1e5);
                    text.SetAlignment(valign, halign);
                    text.SetAngle(angle);
                    text.Transform(mirror, 0);
                    // Sized 5 so that the index equals the corner number.
                    clsDPoint before[5];
                    for (std::int32_t k = 1; k <= 4; ++k) before[k] = Corner(text, k);
                    // Layout works the corners out again from the insertion point, angle and
                    // alignment. They match only if the transform updated those consistently with
                    // the corners it moved, so the corners must be read before this call.
                    text.Layout();
                    const std::string what = "a=" + std::to_string(mirror.A()) + " angle " + std::to_string(angle) +
                                             " v" + std::to_string(valign) + " h" + std::to_string(halign);
                    // Each stored point on the way is rounded to the step: corners, insertion
                    // point, and the corners again.
                    for (std::int32_t k = 1; k <= 4; ++k)
                        ExpectNear(Corner(text, k), before[k].x, before[k].y, what + " corner " + std::to_string(k),
                                   3 * STEP);
                }
            }
        }
    }
}

TEST_F(TextTest, TurningTransformScalesAndTurns) {
    clsText text(8, "Turn", clsDPoint(1e6, 0));
    text.SetCharacterSpacing(1000);
    const double size = text.GetFontSize();
    const clsDPoint c2 = Corner(text, 2);
    NotificationLog log(&text);
    // Doubles the size and makes a quarter turn about the origin: a corner at (5, 1) goes to (10,
    // 2) and then to (-2, 10).
    text.Transform(clsTransform(2.0, 2.0, QUARTER, clsDPoint(0, 0)), 0);
    EXPECT_DOUBLE_EQ(text.GetFontSize(), 2 * size);
    EXPECT_DOUBLE_EQ(text.GetCharacterSpacing(), 2000.0);
    EXPECT_EQ(text.GetAngle(), QUARTER);
    ExpectNear(Corner(text, 2), -2 * c2.y, 2 * c2.x, "corner 2 turned");
    EXPECT_EQ(CountCode(log, NOTIFY_TRANSFORMED), 1);
    // The corners are transformed directly, without a new layout, so no commit is logged.
    EXPECT_EQ(CountCode(log, NOTIFY_COMMITTED), 0);
}

TEST_F(TextTest, StateRecordCarriesItalicUnderlineAndStrikeout) {
    clsText text(9, "State", clsDPoint(2e6, 3e6));
    text.SetAngle(QUARTER);
    struct Case {
        bool italic, underline, strikeout;
        std::int32_t flags;
    };
    // Italic counts 1, underline 2 and strikeout 4, so all three together give 7.
    for (const Case& c : {Case{false, false, false, 0}, Case{true, false, false, 1}, Case{false, true, false, 2},
                          Case{false, false, true, 4}, Case{true, true, true, 7}}) {
        text.SetFontItalic(c.italic);
        text.SetUnderline(c.underline);
        text.SetStrikeout(c.strikeout);
        // A null type id yields the same text record as asking for it by its own id, which is what
        // makes the cast below valid.
        for (const GUID& type : {GUID_NULL, TEXT_STATE_TYPE}) {
            clsTrevastObjectState* out = nullptr;
            ASSERT_EQ(text.GetState(&out, &type), S_OK);
            auto* state = reinterpret_cast<clsTextState*>(out);
            EXPECT_EQ(state->flags, c.flags);
            EXPECT_EQ(state->header.version, 256);
            EXPECT_EQ(state->header.size, static_cast<std::int32_t>(sizeof(clsTextState)));
            EXPECT_EQ(state->header.id, 9);
            EXPECT_STREQ(state->text, "State");
            EXPECT_STREQ(state->fontName, "Roman");
            EXPECT_EQ(state->angle, QUARTER);
            EXPECT_EQ(state->width, 1e308);
            EXPECT_EQ(state->corner, 0);
            EXPECT_EQ(state->fontSize, text.GetFontSize());
            clsDPoint insertion;
            text.GetInsertionPoint(&insertion);
            EXPECT_EQ(state->position, insertion);
            // Bottom-left, bottom-right, top-left, top-right.
            const std::int32_t order[4] = {1, 2, 4, 3};
            // The record goes row by row while corner numbers go round the box, so corner 4 comes
            // before corner 3.
            for (std::int32_t k = 0; k < 4; ++k) EXPECT_EQ(state->corners[k], Corner(text, order[k]));
            // Each record obtained from GetState is given back through FreeState, once per pass.
            EXPECT_EQ(text.FreeState(out), S_OK);
        }
    }
    clsTrevastObjectState* out = nullptr;
    const GUID other = CIRCULAR_ARC_STATE_TYPE;
    // A request for another object's state type fails and leaves the output pointer null.
    EXPECT_EQ(text.GetState(&out, &other), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(text.GetState(nullptr, &GUID_NULL), E_INVALIDARG);
    EXPECT_EQ(text.FreeState(nullptr), E_INVALIDARG);
    clsTrevastObjectState foreign;
    foreign.stateType = CIRCULAR_ARC_STATE_TYPE;
    // The record lives on the stack, so FreeState has to reject it by its state type before it
    // tries to release anything.
    EXPECT_EQ(text.FreeState(&foreign), E_FAIL);
}

TEST_F(TextTest, ConstructorsAndClone) {
    clsText plain;
    // A default-constructed text holds only its insertion point; no box has been laid out yet.
    EXPECT_EQ(plain.GetGeometry()->GetList()->GetCount(), 1);
    EXPECT_EQ(plain.GetFontSizeScaled(), 200);
    EXPECT_EQ(plain.GetClassID(), CLASSID_TEXT);
    EXPECT_TRUE(plain.IsKindOf(CLASSID_FEATURE));

    const std::int32_t sans = GetCurrentFontMap()->MapFont(NEW_FONT_CODE, "Sans", "Arial");
    clsTextStyle style;
    style.angle = QUARTER;
    style.hAlignment = 2;
    style.underline = 1;
    // The font is looked up by name regardless of case, and the text then reports the map's own
    // spelling.
    clsText styled(10, "Styled", "SANS", clsDPoint(0, 0), 0, style);
    EXPECT_EQ(styled.GetFontCode(), sans);
    EXPECT_STREQ(styled.GetFontName(), "Sans");
    EXPECT_TRUE(styled.IsUnderline());
    EXPECT_EQ(styled.GetAngle(), QUARTER);
    EXPECT_GT(styled.GetTextWidth(), 0.0);

    auto* copy = static_cast<clsText*>(styled.Clone());
    EXPECT_EQ(copy->GetText(), "Styled");
    EXPECT_EQ(copy->GetFontCode(), sans);
    EXPECT_EQ(copy->GetHAlignment(), 2);
    // Compared exactly, with no tolerance: the clone must have the very same corners.
    for (std::int32_t k = 1; k <= 4; ++k) EXPECT_EQ(Corner(*copy, k), Corner(styled, k));
    // The caller owns the object that Clone returns.
    delete copy;

    // Stored geometry is kept as given.
    const clsDPoint stored[5] = {clsDPoint(0, 0), clsDPoint(0, 0), clsDPoint(9e6, 0), clsDPoint(9e6, 4e6),
                                 clsDPoint(0, 4e6)};
    // The five points are the insertion point, here equal to corner 1, and the four corners. They
    // ignore the quarter turn in the style, and the width of 9e6 comes straight from them; a
    // layout would have replaced it with the measured width.
    clsText kept(2, 11, 5, stored, Rectangle(0, 0, 9e6, 4e6), "Kept", "sans", 0, style, 0.0, -3);
    EXPECT_EQ(kept.GetFontCode(), sans);
    EXPECT_EQ(kept.GetTextWidth(), 9e6);
    EXPECT_EQ(kept.GetAreaID(), 2);
}

TEST_F(TextTest, WithTheSwitchOnTheCurrentSurfaceMeasures) {
    gdi_testing::Canvas canvas{100, 100};
    clsGdiSurface surface{canvas->handle()};
    surface.SetCoefficients(1e-3, 0, 0, -1e-3, 0, 100);
    const std::string string = "Map text";
    const clsFontDef* font = GetCurrentFontMap()->GetDefaultFont(0);
    ASSERT_NE(font, nullptr);
    const double byMap = font->MeasureText(string, 200).Width() + font->GetMetrics(200).averageCharWidth;
    SurfaceFontDescription description;
    description.face = GetCurrentFontMap()->GetPhysicalFontName(0);
    description.height = 200;
    surface.SetFont(description);
    // Taken as it is, without the average character width that is added to the font map's figure.
    const double bySurface = surface.MeasureText(string.c_str()).cx;
    // Without a clear gap between the two widths, the cases below could pass whichever source did
    // the measuring.
    ASSERT_GT(std::abs(bySurface - byMap), 10 * STEP);  // the two really differ

    struct Case {
        bool on;
        clsGdiSurface* current;
        // The surface is used only when the switch is on and a surface is current; otherwise the
        // font map measures.
        double width;
    } cases[] = {{false, &surface, byMap}, {true, nullptr, byMap}, {true, &surface, bySurface}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << " " << (c.current != nullptr));
        // Switch and surface must both be in place before the text is constructed, since that is
        // when it is measured.
        UseDCFontMeasurement = c.on;
        clsGdiSurface* previous = SetCurrentSurface(c.current);
        clsText text(1, string.c_str(), clsDPoint(0, 0));
        EXPECT_NEAR(text.GetTextWidth(), c.width, STEP);
        // Restored on each pass so that the local surface is not still current after it is
        // destroyed.
        SetCurrentSurface(previous);
    }
    // The switch is global and would otherwise affect the texts of later tests.
    UseDCFontMeasurement = false;
}
