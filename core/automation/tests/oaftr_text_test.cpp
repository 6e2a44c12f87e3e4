// The feature face's point, placement, text and font members, driven by name as scripts
// drive them, over each kind they treat apart: lines, texts, annotations, symbols and
// dimensions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/tests/feature_testing.h"
#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/objects/ANNOT.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/FMAP.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace oaftr_text_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// Stands for an ordinate without a value. Points built here carry it as z, so PointZ is expected
// to hand back exactly this number and not this number divided by the unit factor.
constexpr double NONE = UNASSIGNED_DOUBLE;

clsDPoint P(double x, double y) { return clsDPoint(x, y, NONE, DEFAULT_PRECISION); }

using featuretest::FeatureFace;

// Turns a call into its HRESULT, S_OK when it goes through, so one comparison serves both the
// kinds that answer a member and those that refuse it.
HRESULT Fails(auto&& call) { return com::failure_of(call); }

// A flag as a script may pass it: any non-zero value, not only VARIANT_TRUE.
Variant Flag(VARIANT_BOOL value) {
    // Building from false gives the Variant its boolean type. Writing boolVal afterwards lets a
    // raw 5 through, which a bool argument could not carry.
    Variant flag(false);
    flag.boolVal = value;
    return flag;
}

class FeatureTextTest : public ::testing::Test, protected featuretest::HeldDocument {
protected:
    // An open L in core units, held by the document. Divided by the factor of 1000, its origin
    // reads (2, 3), its width 5 - 2 = 3 and its height 9 - 3 = 6, the numbers the placement test
    // expects.
    clsPolyline* NewLine() {
        const clsDPoint points[] = {P(2000, 3000), P(5000, 3000), P(5000, 9000)};
        return Held(new clsPolyline(0, 3, points, false));
    }
    // Aligned by hand (no automatic alignment), attached to nothing.
    static clsAnnotation* NewAnnotation() {
        // The annotation is not passed to Held, so whoever calls this owns it and has to delete
        // it.
        const clsDPoint at = P(3000, 7000);
        clsTextStyle style;
        style.vAlignment = TEXT_VALIGN_TOP;
        return new clsAnnotation(UNASSIGNED_LONG, 0, 1, &at, ::Rectangle(at, 0, 0), "note", "", 0, style, 0.0, 3,
                                 clsObjectKey(), 0, P(0, 0));
    }
};

// ---- The kinds table ----

TEST_F(FeatureTextTest, EachKindAnswersThePointTextAndAngleMembersAsItsKindDecides) {
    clsPolyline* line = NewLine();
    auto* text = Held(new clsText(0, "label", P(3000, 7000)));
    clsAnnotation* annotation = NewAnnotation();
    auto* symbol = Held(new clsSymbol(0, P(6000, 500)));
    // The dimension measures a line of its own. The loop moves the first line in the polyline row,
    // and sharing it would carry that move into the dimension's points.
    clsPolyline* anchor = NewLine();
    auto* dimension = Held(new clsDimension(0, Ref(anchor, 0), Ref(anchor, 2)));
    // Gives the text the same top alignment as the annotation has from its style, so one VAlign
    // expectation fits both text rows.
    text->SetAlignment(TEXT_VALIGN_TOP, TEXT_HALIGN_LEFT);
    struct Case {
        const char* what;
        clsDrawnObject* object;
        bool text;   // the text members apply
        bool angle;  // the angle members apply
        bool dimension;
    };
    // Text and angle are separate columns because they do not go together: a symbol takes an angle
    // but has no text members, while a polyline and a dimension have neither.
    const Case cases[] = {
        {"polyline", line, false, false, false},
        {"text", text, true, true, false},
        {"annotation", annotation, true, true, false},
        {"symbol", symbol, false, true, false},
        {"dimension", dimension, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Late face = FeatureFace(c.object);
        // The core's own first point is the reference. A failed read would leave nothing sound to
        // compare with, so it ends the test.
        clsDPoint first;
        ASSERT_EQ(c.object->GetPoint(0, &first), 0);
        // Ordinates divided by the unit factor; a missing z comes back as it is.
        EXPECT_DOUBLE_EQ(face.get("PointX", {Variant(std::int32_t{0})}).dblVal, first.x / 1000);
        EXPECT_DOUBLE_EQ(face.get("PointY", {Variant(std::int32_t{0})}).dblVal, first.y / 1000);
        EXPECT_EQ(face.get("PointZ", {Variant(std::int32_t{0})}).dblVal, NONE);

        const std::int32_t count = c.object->GetCount();
        // The points are copied before the angle is put, since the check below needs the state
        // from before that call.
        std::vector<clsDPoint> before(static_cast<std::size_t>(count));
        c.object->GetPoints(before.data(), 0, count);
        face.put("Angle", Variant(90.0));
        // Where no angle applies, the put is accepted without an error and the getter still reads
        // 0, not the 90 that was sent.
        EXPECT_DOUBLE_EQ(face.get("Angle").dblVal, c.angle ? 90.0 : 0.0);
        if (!c.angle) {
            std::vector<clsDPoint> after(static_cast<std::size_t>(count));
            c.object->GetPoints(after.data(), 0, count);
            EXPECT_EQ(after, before) << "an angle that does not apply changes nothing";
        }

        const Variant name = face.get("Text");
        // The type is a string for every kind in the table. Only the null pointer inside tells a
        // kind without text from one with it, so a caller has to look at the pointer.
        EXPECT_EQ(name.vt, com::VT_BSTR);
        EXPECT_EQ(name.bstrVal != nullptr, c.text) << "other kinds read a null string";
        EXPECT_EQ(face.get("FontName").bstrVal != nullptr, c.text);
        // The cast runs only where c.text is set, and it relies on annotations being clsText
        // objects as well. The other kinds take the 0 branch and are never cast.
        const double size = c.text ? static_cast<clsText*>(c.object)->GetFontSize() / current.doc.GetFontUnits() : 0;
        EXPECT_DOUBLE_EQ(face.get("FontSize").dblVal, size);

        // Right differs from the left alignment given to the text above, so reading it back shows
        // that the put took effect. On kinds without text both halves read 0.
        face.put("HAlign", Variant(std::int32_t{TEXT_HALIGN_RIGHT}));
        EXPECT_EQ(face.get("HAlign").lVal, c.text ? TEXT_HALIGN_RIGHT : 0);
        EXPECT_EQ(face.get("VAlign").lVal, c.text ? TEXT_VALIGN_TOP : 0) << "the vertical half is kept";

        // The members that move or hand out the geometry do not serve a dimension.
        const HRESULT geometry = c.dimension ? com::E_NOTIMPL : S_OK;
        // The moves stand at the end of the loop body because they shift the very points that the
        // earlier checks compare.
        EXPECT_EQ(Fails([&] { face.get("PointsList"); }), geometry);
        EXPECT_EQ(Fails([&] { face.call("MoveTo", {Variant(1.0), Variant(2.0)}); }), geometry);
        EXPECT_EQ(Fails([&] { face.call("MoveTo3D", {Variant(1.0), Variant(2.0), Variant(NONE)}); }), geometry);
        EXPECT_EQ(Fails([&] { face.get("CharSize"); }), S_OK);
        EXPECT_EQ(Fails([&] { face.get("Width"); }), S_OK);
    }
    // No document holds the annotation, so the test frees it, and does so after the loop, when the
    // last face made for it is gone.
    delete annotation;
}

TEST_F(FeatureTextTest, PlacementMembersScaleByTheUnitFactor) {
    clsPolyline* line = NewLine();
    Late face = FeatureFace(line);
    EXPECT_DOUBLE_EQ(face.get("OriginX").dblVal, 2.0);
    EXPECT_DOUBLE_EQ(face.get("OriginY").dblVal, 3.0);
    EXPECT_DOUBLE_EQ(face.get("Width").dblVal, 3.0);
    EXPECT_DOUBLE_EQ(face.get("Height").dblVal, 6.0);
    EXPECT_EQ(face.get("Is3D").boolVal, 0);
    // The last point by its index 0x7FFFFFFF.
    EXPECT_DOUBLE_EQ(face.get("PointY", {Variant(std::int32_t{0x7FFFFFFF})}).dblVal, 9.0);

    // The arguments are the new place of the origin, not an offset: (10, 20) becomes (10000,
    // 20000) in the core although the line started at (2000, 3000).
    face.call("MoveTo", {Variant(10.0), Variant(20.0)});
    clsDPoint origin;
    // Read from the core as well as through the face. A setter and getter that were wrong by the
    // same factor would agree with each other.
    line->CopyOrigin(&origin);
    EXPECT_EQ(origin.x, 10000.0);
    EXPECT_EQ(origin.y, 20000.0);
    EXPECT_DOUBLE_EQ(face.get("OriginX").dblVal, 10.0);
    face.call("MoveTo3D", {Variant(-4.0), Variant(6.0), Variant(NONE)});
    EXPECT_DOUBLE_EQ(face.get("OriginX").dblVal, -4.0);
    EXPECT_DOUBLE_EQ(face.get("OriginY").dblVal, 6.0);
    EXPECT_DOUBLE_EQ(face.get("Width").dblVal, 3.0) << "a move keeps the shape";

    // Is3D is the core's: any point with a z.
    line->SetPoint(1, clsDPoint(0, 0, 7000, DEFAULT_PRECISION));
    // One vertex with a z is enough, although the other two still have none. Its 7000 reads as 7
    // because a z that exists is scaled like x and y.
    EXPECT_EQ(face.get("Is3D").boolVal, com::VARIANT_TRUE);
    EXPECT_DOUBLE_EQ(face.get("PointZ", {Variant(std::int32_t{1})}).dblVal, 7.0);

    face.put("ClosedFlag", Variant(true));
    // The put has to reach the core line itself, so the flag is checked there before it is read
    // back through the face.
    EXPECT_TRUE(line->IsClosed());
    EXPECT_EQ(face.get("ClosedFlag").boolVal, com::VARIANT_TRUE);
}

// ---- Points ----

TEST_F(FeatureTextTest, PointsOfALineFollowItWhileADimensionsPointIsACopy) {
    clsPolyline* line = NewLine();
    auto* dimension = Held(new clsDimension(0, Ref(line, 0), Ref(line, 2)));
    Late lineFace = FeatureFace(line);
    Late dimensionFace = FeatureFace(dimension);
    // The interface is queried while the returned Variant still lives. The reference this yields
    // keeps the point object alive after that temporary is gone.
    Late ofLine(Ptr<IDispatch>::query(lineFace.call("Points", {Variant(std::int32_t{0})}).punkVal, com::IID_IDispatch));
    Late ofDimension(
        Ptr<IDispatch>::query(dimensionFace.call("Points", {Variant(std::int32_t{0})}).punkVal, com::IID_IDispatch));
    EXPECT_DOUBLE_EQ(ofLine.get("X").dblVal, 2.0);
    // Both points start at 2 because the dimension's first reference is vertex 0 of the line, so a
    // later difference can only come from the move.
    EXPECT_DOUBLE_EQ(ofDimension.get("X").dblVal, 2.0);

    // The line's first vertex moves; the dimension follows it, its point object does not.
    line->SetPoint(0, P(1000, 3000));
    clsDPoint measured;
    dimension->GetPoint(0, &measured);
    ASSERT_EQ(measured.x, 1000.0) << "the dimension itself follows its target";
    // Vertex 0 went from x 2000 to 1000. The line's point object reads the live vertex and gives
    // 1, while the dimension's still gives the 2 it took when Points was called.
    EXPECT_DOUBLE_EQ(ofLine.get("X").dblVal, 1.0);
    EXPECT_DOUBLE_EQ(ofDimension.get("X").dblVal, 2.0);

    // A point the dimension does not have is no value in any ordinate, not the origin.
    Late beyond(
        Ptr<IDispatch>::query(dimensionFace.call("Points", {Variant(std::int32_t{9})}).punkVal, com::IID_IDispatch));
    EXPECT_EQ(beyond.get("X").dblVal, NONE);
    EXPECT_EQ(beyond.get("Y").dblVal, NONE);
    EXPECT_EQ(beyond.get("Z").dblVal, NONE);

    // The point list is the line's own: a point added through it is the line's.
    Late list(Ptr<IDispatch>::query(lineFace.get("PointsList").pdispVal, com::IID_IDispatch));
    // Still three, as the move above replaced a vertex and added none. The Add then has to show as
    // four in the core line.
    EXPECT_EQ(list.get("Count").lVal, 3);
    list.call("Add", {Variant(7.0), Variant(8.0)});
    EXPECT_EQ(line->GetCount(), 4);
}

TEST_F(FeatureTextTest, CharSizePutTellsOnceEvenWhenUnchanged) {
    clsPolyline* line = NewLine();
    Late face = FeatureFace(line);
    const std::int16_t size = face.get("CharSize").iVal;
    // The first pass puts the size the line already has, the second one that is 3 larger. Both
    // must notify, so a shortcut that skips equal values would fail the first pass.
    for (std::int16_t value : {size, static_cast<std::int16_t>(size + 3)}) {
        // A new log in each pass keeps the count of one tied to this put alone.
        NotificationLog log(line);
        face.put("CharSize", Variant(value));
        EXPECT_EQ(log.Codes(), std::vector<std::int32_t>{NOTIFY_CHAR_SIZE_CHANGED}) << value;
        ASSERT_EQ(log.heard.size(), 1u);
        EXPECT_EQ(log.heard[0].parameter, line);
        EXPECT_EQ(face.get("CharSize").iVal, value);
    }
}

// ---- Text and font ----

TEST_F(FeatureTextTest, TextMembersReadAndWriteTheCoreText) {
    auto* text = Held(new clsText(0, "label", P(0, 0)));
    Late face = FeatureFace(text);
    face.put("Text", Variant::from_utf8("Old Mill"));
    EXPECT_EQ(text->GetText(), "Old Mill");
    EXPECT_EQ(com::bstr_to_utf8(face.get("Text").bstrVal), "Old Mill");

    // Font sizes cross in the document's font units.
    current.doc.SetFontUnits(1000.0);
    // The units are set before the put because the size is scaled as it crosses: 12 times 1000 is
    // stored as 12000, and the getter divides it back.
    face.put("FontSize", Variant(12.0));
    EXPECT_DOUBLE_EQ(text->GetFontSize(), 12000.0);
    EXPECT_DOUBLE_EQ(face.get("FontSize").dblVal, 12.0);

    face.put("CharSpacing", Variant(0.25));
    EXPECT_DOUBLE_EQ(text->GetCharacterSpacing(), 250.0);
    EXPECT_DOUBLE_EQ(face.get("CharSpacing").dblVal, 0.25);
    // The core spreads the width over the spacing; the face scales it both ways.
    face.put("TextWidth", Variant(40.0));
    // Putting a width works by changing the character spacing, so the 250 set just before must not
    // survive.
    EXPECT_NE(text->GetCharacterSpacing(), 250.0);
    // Only a lower bound is asked of the width reached, 30000 for the 40 requested. The getter is
    // then held to whatever width the core reports.
    EXPECT_GT(text->GetTextWidth(), 30000.0);
    EXPECT_DOUBLE_EQ(face.get("TextWidth").dblVal, text->GetTextWidth() / 1000);

    face.put("FontWeight", Variant(std::int32_t{700}));
    EXPECT_EQ(face.get("FontWeight").lVal, 700);
    face.put("FontItalic", Variant(true));
    face.put("FontStrikeout", Variant(true));
    EXPECT_EQ(face.get("FontItalic").boolVal, com::VARIANT_TRUE);
    // Underline was never put. Reading 0 between two flags that were set shows that each flag
    // changes on its own.
    EXPECT_EQ(face.get("FontUnderline").boolVal, 0);
    EXPECT_EQ(face.get("FontStrikeout").boolVal, com::VARIANT_TRUE);
    face.put("FontItalic", Variant(false));
    EXPECT_FALSE(text->GetFontItalic());

    // Mapping the font first gives the name a code to resolve to. Putting the name must select
    // that code, and FontName must lead back from the code to the name.
    const std::int32_t sans = GetCurrentFontMap()->MapFont(NEW_FONT_CODE, "Sans", "Arial");
    face.put("FontName", Variant::from_utf8("Sans"));
    EXPECT_EQ(face.get("FontCode").lVal, sans);
    EXPECT_EQ(com::bstr_to_utf8(face.get("FontName").bstrVal), "Sans");
    face.put("FontCode", Variant(std::int32_t{0}));
    EXPECT_EQ(text->GetFontCode(), 0);
}

TEST_F(FeatureTextTest, FontAttrSetsTheFontAndStyleKeepingAngleAndAlignment) {
    auto* text = Held(new clsText(0, "label", P(0, 0)));
    // Alignment and angle are set before FontAttr runs, since the call takes neither of them and
    // has to leave both as they were.
    text->SetAlignment(TEXT_VALIGN_MID_ASCENDER, TEXT_HALIGN_CENTRE);
    text->SetAngle(BINARY_ANGLE_NORTH);
    current.doc.SetFontUnits(2000.0);
    const std::int32_t sans = GetCurrentFontMap()->MapFont(NEW_FONT_CODE, "Sans", "Arial");
    Late face = FeatureFace(text);
    struct Case {
        std::int16_t weight;
        VARIANT_BOOL italic, underline, strikeout;
    };
    // Any non-zero flag is true; the weight keeps its sign.
    const Case cases[] = {{700, com::VARIANT_TRUE, 0, 5}, {-3, 0, com::VARIANT_TRUE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        ASSERT_EQ(Fails([&] {
                      face.call("FontAttr", {Variant::from_utf8("Sans"), Variant(9.5), Variant(c.weight),
                                             Flag(c.italic), Flag(c.underline), Flag(c.strikeout)});
                  }),
                  S_OK);
        clsTextStyle style;
        text->GetTextStyle(&style);
        EXPECT_EQ(text->GetFontCode(), sans);
        // 9.5 times the 2000 font units set above gives 19000.
        EXPECT_DOUBLE_EQ(style.fontSize, 19000.0);
        EXPECT_EQ(style.fontWeight, c.weight);
        // The style stores flags as 0 or 1, so VARIANT_TRUE, which is -1, and the raw 5 both have
        // to arrive as 1.
        EXPECT_EQ(style.italic, c.italic ? 1 : 0);
        EXPECT_EQ(style.underline, c.underline ? 1 : 0);
        EXPECT_EQ(style.strikeout, c.strikeout ? 1 : 0);
        EXPECT_EQ(style.angle, BINARY_ANGLE_NORTH);
        EXPECT_EQ(style.vAlignment, TEXT_VALIGN_MID_ASCENDER);
        EXPECT_EQ(style.hAlignment, TEXT_HALIGN_CENTRE);
    }
    EXPECT_EQ(face.get("FontItalic").boolVal, 0);
    EXPECT_DOUBLE_EQ(face.get("FontSize").dblVal, 9.5);

    // Other kinds take it and change nothing.
    clsPolyline* line = NewLine();
    Late lineFace = FeatureFace(line);
    EXPECT_EQ(Fails([&] {
                  lineFace.call("FontAttr", {Variant::from_utf8("Sans"), Variant(9.5), Variant(std::int16_t{700}),
                                             Variant(true), Variant(true), Variant(true)});
              }),
              S_OK);
    // A weight of 700 was sent, yet the line reads 0: S_OK alone does not tell a script that the
    // font was applied.
    EXPECT_EQ(lineFace.get("FontWeight").lVal, 0);
}

}  // namespace
}  // namespace oaftr_text_test
