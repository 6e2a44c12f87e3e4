// The text and annotation faces: which wrapper answers what, the members driven by name on
// IMapText and IMapAnnotation as scripts drive them, a detached face, the transfer face and
// the type library's descriptions.
#include "core/automation/OATEXT.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/kind_face_testing.h"
#include "core/document/COREDOC.h"
#include "core/exchange/IMPSINK.h"
#include "core/objects/ANNOT.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/FMAP.h"
#include "core/view/MAPOBJ.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"
#include "platform/com/variant.h"

namespace oatext_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// Leaves the third coordinate unassigned and uses the default precision, so points built here
// differ in x and y alone and can be compared whole.
clsDPoint Spot(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION); }

template <class I>
Ptr<I> FaceOf(clsDrawnObject* object, REFIID iid) {
    return kindtest::Ask<I>(*object, iid);
}
using kindtest::Script;

// The core point behind a point a member handed out (VT_UNKNOWN).
clsDPoint PointOf(const Variant& value) {
    clsDPoint point;
    // A variant of another type becomes a null pointer here. The conversion below then fails the
    // expectation, instead of a number being taken for an interface pointer.
    auto mapPoint = Ptr<IMapPoint>::query(value.vt == com::VT_UNKNOWN ? value.punkVal : nullptr, IID_IMapPoint);
    EXPECT_TRUE(MapPointToPoint(mapPoint.get(), &point));
    return point;
}

// NewMapPoint returns a reference the caller owns. The variant adopts it and gives it back when it
// is destroyed, so callers have nothing to release.
Variant PointArg(const clsDPoint& point) { return Variant::adopt(static_cast<IUnknown*>(NewMapPoint(point))); }
// Turns an enumeration constant into a 32-bit integer first, so that there is no choice left
// between the variant's bool, double and integer constructors.
Variant Long(std::int32_t value) { return Variant(value); }

clsDPoint CornerOf(const clsText& text, std::int32_t corner) {
    clsDPoint point;
    text.GetCorner(corner, &point);
    return point;
}

// A snapshot of points 0 to 4, taken before and after a call. Comparing the two vectors shows
// whether anything moved, which a look at one corner could miss.
std::vector<clsDPoint> GeometryOf(const clsDrawnObject& object) {
    std::vector<clsDPoint> points(5);
    for (std::int32_t i = 0; i < 5; ++i) object.GetPoint(i, &points[static_cast<std::size_t>(i)]);
    return points;
}

class MapTextTest : public DocumentTest {
protected:
    clsText* NewText(const char* string = "Old Mill") { return Held(new clsText(0, string, Spot(30000, 70000))); }
    // An L of two segments: 48000 along x, then 6000 up. It gives annotations a real target to be
    // placed against.
    clsPolyline* NewLine() {
        const clsDPoint points[] = {Spot(2000, 3000), Spot(50000, 3000), Spot(50000, 9000)};
        return Held(new clsPolyline(0, 3, points, false));
    }
    // Placed against a line by the flags given.
    clsAnnotation* AnnotationOn(clsPolyline* line, std::int16_t flags = 1057) {
        // The line makes the annotation, and that is what gives it a target. The default flags are
        // 1 + 0x20 + 0x400 = 1057, with mode, vertical and horizontal fields all filled, so the
        // core has no default of its own to add.
        clsAnnotation* annotation = line->Annotate("Mill Lane", "", 2 * FONT_SIZE_SCALE, flags, Spot(0, 0));
        EXPECT_NE(annotation, nullptr);
        return annotation;
    }
};

// ---- What the wrappers answer ----

TEST_F(MapTextTest, TheTextWrapperAnswersItsFaceAndTransferFaceAndTheAnnotationOnlyItsFace) {
    clsText* text = NewText();
    // The queries below start from the wrapper's IUnknown, so they test what the wrapper itself
    // answers and not what one face passes on.
    Ptr<IUnknown> wrapper = FaceOf<IUnknown>(text, IID_IUnknown);
    auto textFace = Ptr<IMapText>::query(wrapper.get(), IID_IMapText);
    ASSERT_TRUE(textFace);
    EXPECT_EQ(Ptr<IMapObject>::query(wrapper.get(), IID_IMapObject).get(), textFace.get())
        << "IMapObject is the kind face";
    auto transfer = Ptr<IMapTransferText>::query(wrapper.get(), IID_IMapTransferText);
    ASSERT_TRUE(transfer);
    EXPECT_NE(static_cast<void*>(transfer.get()), static_cast<void*>(textFace.get())) << "a second pointer";
    // COM identity: whichever face a client holds, asking it for IUnknown must lead to the same
    // pointer, or two references to one text could not be recognised as equal.
    EXPECT_EQ(Ptr<IUnknown>::query(transfer.get(), IID_IUnknown), wrapper);
    EXPECT_EQ(Ptr<IUnknown>::query(textFace.get(), IID_IUnknown), wrapper);
    EXPECT_FALSE(Ptr<IMapAnnotation>::query(wrapper.get(), IID_IMapAnnotation));
    // A script that asks the wrapper for IDispatch still reaches the feature face.
    EXPECT_EQ(Ptr<IDispatch>::query(wrapper.get(), com::IID_IDispatch).get(),
              static_cast<IDispatch*>(Ptr<IMapFeature>::query(wrapper.get(), IID_IMapFeature).get()));
    // Asked for the class identifier in place of an interface, the wrapper hands out the core
    // clsText itself. This is how code inside the engine gets from a COM pointer to the object
    // behind it.
    void* core = nullptr;
    EXPECT_EQ(wrapper->QueryInterface(CLSID_MapText, &core), S_OK);
    EXPECT_EQ(core, text);

    clsAnnotation* annotation = AnnotationOn(NewLine());
    Ptr<IUnknown> noteWrapper = FaceOf<IUnknown>(annotation, IID_IUnknown);
    auto noteFace = Ptr<IMapAnnotation>::query(noteWrapper.get(), IID_IMapAnnotation);
    ASSERT_TRUE(noteFace);
    // The annotation face extends the text face, which extends IMapObject, so one pointer answers
    // for all three.
    EXPECT_EQ(Ptr<IMapText>::query(noteWrapper.get(), IID_IMapText).get(), noteFace.get());
    EXPECT_EQ(Ptr<IMapObject>::query(noteWrapper.get(), IID_IMapObject).get(), noteFace.get());
    // Starts as a non-null value, so that the null found after the refusal must have been written
    // by QueryInterface. COM demands this of a failed query.
    void* none = &core;
    EXPECT_EQ(noteWrapper->QueryInterface(IID_IMapTransferText, &none), com::E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // An annotation does not pass for a text when asked by class, so a caller that gets a pointer
    // for CLSID_MapText is not handed a clsAnnotation.
    EXPECT_EQ(noteWrapper->QueryInterface(CLSID_MapText, &none), com::E_NOINTERFACE);
}

// A pooled wrapper comes back for the next text with the same face, which reads the new text.
TEST_F(MapTextTest, TheFaceFollowsItsWrapperToTheNextText) {
    clsText* first = NewText("first");
    // A bare address, kept only for comparison. A counted pointer would hold a reference past the
    // inner scope and keep the wrapper in use, so the second text could not get it.
    IMapText* kept = nullptr;
    {
        Ptr<IMapText> face = FaceOf<IMapText>(first, IID_IMapText);
        kept = face.get();
    }
    clsText* second = NewText("second");
    Ptr<IMapText> face = FaceOf<IMapText>(second, IID_IMapText);
    // Without reuse the reads below would prove nothing, hence a fatal check. With it, they show
    // that the face looks up its text through the wrapper and does not remember the first one.
    ASSERT_EQ(face.get(), kept);
    EXPECT_EQ(com::bstr_to_utf8(Script(face).get("Text").bstrVal), "second");
    EXPECT_EQ(Script(face).get("ID").lVal, second->GetID());
}

// ---- IMapText, late-bound ----

TEST_F(MapTextTest, TextMembersByNameActOnTheCoreText) {
    // A check gets three ways to the same text: by name as a script, through the vtable, and the
    // core object. Most checks write by one and read by another, so an error made the same way in
    // both directions is still noticed.
    struct Case {
        const char* what;
        std::function<void(const Late&, IMapText&, clsText&)> check;
    };
    const Case cases[] = {
        {"angles read back in the half-open turn",
         [](const Late& face, IMapText&, clsText&) {
             // Results lie from -180 up to but not including 180. So 180 reads as -180, 270 as 270
             // - 360 = -90, and a full turn either way as 0.
             const std::pair<double, double> angles[] = {{90, 90}, {180, -180}, {270, -90}, {360, 0}, {-360, 0}};
             for (auto [put, read] : angles) {
                 face.put("Angle", Variant(put));
                 EXPECT_DOUBLE_EQ(face.get("Angle").dblVal, read) << put;
             }
         }},
        {"the laid-out width is the bounds width",
         [](const Late& face, IMapText&, clsText& text) {
             // Rules out an empty layout, for which the comparisons below would hold trivially as
             // 0 = 0.
             EXPECT_GT(text.GetTextWidth(), 0.0);
             EXPECT_DOUBLE_EQ(face.get("TextWidth").dblVal, face.get("TextBoundsWidth").dblVal);
             EXPECT_DOUBLE_EQ(face.get("TextBoundsWidth").dblVal, text.GetTextWidth() / 1000);
             const clsDPoint bottom = CornerOf(text, TEXT_CORNER_BOTTOM_LEFT);
             const clsDPoint top = CornerOf(text, TEXT_CORNER_TOP_LEFT);
             // The height is the distance between the two left corners, not a difference in y, so
             // it would also hold for a turned text. Dividing by 1000 turns core units into
             // interface units.
             EXPECT_DOUBLE_EQ(face.get("TextBoundsHeight").dblVal, bottom.Distance(top) / 1000);
             EXPECT_GT(face.get("TextBoundsHeight").dblVal, 0.0);
         }},
        {"each alignment keeps the other",
         [](const Late& face, IMapText&, clsText& text) {
             // The core sets both alignments in one call, so a put has to hand back the other one
             // unchanged. Top is put first and must survive the put of right, and right must then
             // survive the put of descender.
             face.put("VAlignment", Long(mapTextVAlignTop));
             face.put("HAlignment", Long(mapTextHAlignRight));
             EXPECT_EQ(face.get("VAlignment").lVal, mapTextVAlignTop);
             face.put("VAlignment", Long(mapTextVAlignDescender));
             EXPECT_EQ(face.get("HAlignment").lVal, mapTextHAlignRight);
             EXPECT_EQ(text.GetVAlignment(), TEXT_VALIGN_DESCENDER);
             // No range check: any long is stored.
             face.put("HAlignment", Long(9));
             EXPECT_EQ(text.GetHAlignment(), 9);
         }},
        {"corners 4 and 3 are the upper ones; 0 and 5 fail and write nothing",
         [](const Late& face, IMapText& direct, clsText& text) {
             // The corner numbers run round the text: 1 bottom left, 2 bottom right, 3 top right,
             // 4 top left. Counting row by row would swap 3 and 4.
             const clsDPoint topLeft = PointOf(face.get("CornerPosition", {Long(mapTextTopLeft)}));
             const clsDPoint topRight = PointOf(face.get("CornerPosition", {Long(mapTextTopRight)}));
             EXPECT_EQ(topLeft, CornerOf(text, TEXT_CORNER_TOP_LEFT));
             EXPECT_EQ(topRight, CornerOf(text, TEXT_CORNER_TOP_RIGHT));
             // Compares actual coordinates too, since a mix-up in the numbering shared by face and
             // core would pass the two equalities above.
             EXPECT_GT(topLeft.y, CornerOf(text, TEXT_CORNER_BOTTOM_LEFT).y);
             EXPECT_GT(topRight.x, topLeft.x);
             for (std::int32_t corner : {0, 5}) {
                 // The marker is just an address that no call would return. It is compared and
                 // never followed, and it has to be set afresh for both corner numbers.
                 IMapPoint* untouched = reinterpret_cast<IMapPoint*>(&text);
                 EXPECT_EQ(direct.get_CornerPosition(static_cast<TextCornerConstants>(corner), &untouched), E_FAIL);
                 EXPECT_EQ(untouched, reinterpret_cast<IMapPoint*>(&text)) << corner;
                 // The same failure must also reach a script, where the out pointer cannot be seen
                 // and only the error code tells.
                 EXPECT_EQ(com::failure_of([&] { face.get("CornerPosition", {Long(corner)}); }), E_FAIL);
             }
         }},
        {"a corner put moves the whole text onto the point",
         [](const Late& face, IMapText&, clsText& text) {
             const double width = text.GetTextWidth();
             const clsDPoint target = Spot(1000, 2000);
             // A property put with an index: the value comes first and the corner number follows
             // in the argument list.
             face.put("CornerPosition", PointArg(target), std::vector<Variant>{Long(mapTextTopRight)});
             EXPECT_EQ(CornerOf(text, TEXT_CORNER_TOP_RIGHT).x, target.x);
             EXPECT_EQ(CornerOf(text, TEXT_CORNER_TOP_RIGHT).y, target.y);
             EXPECT_DOUBLE_EQ(text.GetTextWidth(), width) << "moved, not laid out anew";
             // A corner out of range, or no point object: E_FAIL and the text stays.
             const std::vector<clsDPoint> before = GeometryOf(text);
             EXPECT_EQ(com::failure_of([&] {
                           face.put("CornerPosition", PointArg(Spot(0, 0)), std::vector<Variant>{Long(0)});
                       }),
                       E_FAIL);
             // The corner is valid this time, so the refusal is due to the object alone. A
             // rectangle is a proper COM object but has no point face, so the put has to query for
             // one and cannot assume it.
             EXPECT_EQ(com::failure_of([&] {
                           face.put("CornerPosition", Variant::adopt(static_cast<IUnknown*>(NewMapRectangle(
                                                          ::Rectangle(Spot(0, 0), 1, 1)))),
                                    std::vector<Variant>{Long(mapTextBottomLeft)});
                       }),
                       E_FAIL);
             EXPECT_EQ(GeometryOf(text), before);
         }},
        {"a font name matches whatever its case; an unknown one gives code 0",
         [](const Late& face, IMapText&, clsText& text) {
             // Enters the font in the current font map and keeps the code it was given. The put by
             // name below must arrive at this code although the case differs, and the name reads
             // back in the map's spelling.
             const std::int32_t sans = GetCurrentFontMap()->MapFont(NEW_FONT_CODE, "Sans", "Arial");
             face.put("FontName", Variant::from_utf8("sANS"));
             EXPECT_EQ(face.get("FontCode").lVal, sans);
             EXPECT_EQ(com::bstr_to_utf8(face.get("FontName").bstrVal), "Sans");
             face.put("FontName", Variant::from_utf8("No Such Font"));
             // The font found before is not kept when a name is unknown: the code falls from the
             // matched one to 0.
             EXPECT_EQ(text.GetFontCode(), 0);
         }},
        {"a flag of 1 sets; it reads back as true",
         [](const Late& face, IMapText&, clsText& text) {
             for (const char* flag : {"FontItalic", "FontUnderline", "FontStrikeout"}) {
                 // VARIANT_TRUE is -1, but callers written in C often pass 1. The raw 1 goes in
                 // past the constructor, so the put has to test for non-zero, and the get must
                 // still answer with the proper -1.
                 Variant one(false);
                 one.boolVal = 1;
                 face.put(flag, one);
                 EXPECT_EQ(face.get(flag).boolVal, com::VARIANT_TRUE) << flag;
             }
             EXPECT_TRUE(text.GetFontItalic());
             face.put("FontUnderline", Variant(false));
             EXPECT_FALSE(text.IsUnderline());
         }},
        {"spacing and width cross in interface units; code and weight as they are",
         [](const Late& face, IMapText&, clsText& text) {
             // 0.25 interface units times 1000 gives 250 in the core.
             face.put("CharacterSpacing", Variant(0.25));
             EXPECT_DOUBLE_EQ(text.GetCharacterSpacing(), 250.0);
             EXPECT_DOUBLE_EQ(face.get("CharacterSpacing").dblVal, 0.25);
             // The core spreads the width over the spacing; the face scales it both ways.
             face.put("TextWidth", Variant(40.0));
             // The put asks for 40 * 1000 = 40000 core units. The width reached need not be
             // exactly that, so the checks ask for a changed spacing, a width above 30000 and
             // agreement between face and core.
             EXPECT_NE(text.GetCharacterSpacing(), 250.0);
             EXPECT_GT(text.GetTextWidth(), 30000.0);
             EXPECT_DOUBLE_EQ(face.get("TextWidth").dblVal, text.GetTextWidth() / 1000);
             face.put("FontWeight", Long(700));
             // A negative font code is stored as it is, so the put neither checks the range nor
             // looks the code up in the font map.
             face.put("FontCode", Long(-3));
             EXPECT_EQ(face.get("FontWeight").lVal, 700);
             EXPECT_EQ(text.GetFontCode(), -3);
         }},
        {"the string is set as the feature face sets it",
         [](const Late& face, IMapText&, clsText& text) {
             // The umlaut takes two bytes in UTF-8 but one unit in a BSTR, so a conversion that
             // copied bytes would not give the same string back.
             face.put("Text", Variant::from_utf8("Mühle"));
             EXPECT_EQ(text.GetText(), "Mühle");
             EXPECT_EQ(com::bstr_to_utf8(face.get("Text").bstrVal), "Mühle");
         }},
        {"the bounds are not set",
         [](const Late& face, IMapText&, clsText& text) {
             const std::vector<clsDPoint> before = GeometryOf(text);
             // The puts exist on the interface but refuse any value: the bounds follow from the
             // layout and are read only in effect.
             EXPECT_EQ(com::failure_of([&] { face.put("TextBoundsWidth", Variant(9.0)); }), E_FAIL);
             EXPECT_EQ(com::failure_of([&] { face.put("TextBoundsHeight", Variant(9.0)); }), E_FAIL);
             EXPECT_EQ(GeometryOf(text), before);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh text for each case, so that an alignment, font or spacing set by one cannot
        // affect the next.
        clsText* text = NewText();
        Ptr<IMapText> face = FaceOf<IMapText>(text, IID_IMapText);
        c.check(Script(face), *face, *text);
    }
}

// Font sizes cross in the current document's font units; with no current document there is
// nothing to convert by.
TEST_F(MapTextTest, FontSizeNeedsTheCurrentDocumentsFontUnits) {
    clsText* text = NewText();
    Ptr<IMapText> face = FaceOf<IMapText>(text, IID_IMapText);
    // With 1000 font units, a size of 12.0 is stored as 12000 and divided back on reading.
    m_pDoc->SetFontUnits(1000.0);
    Script(face).put("FontSize", Variant(12.0));
    EXPECT_DOUBLE_EQ(text->GetFontSize(), 12000.0);
    EXPECT_DOUBLE_EQ(Script(face).get("FontSize").dblVal, 12.0);

    clsCoreDoc* doc = GetCoreApp()->SetDoc(nullptr);
    double size = -1;
    // Both results are kept in locals, so the document is already current again when the checks
    // run. The put would have stored another size if it had used an old factor, which the last
    // check rules out.
    const HRESULT get = face->get_FontSize(&size);
    const HRESULT put = face->put_FontSize(3.0);
    GetCoreApp()->SetDoc(doc);
    EXPECT_EQ(get, E_FAIL);
    EXPECT_EQ(size, -1) << "nothing written";
    EXPECT_EQ(put, E_FAIL);
    EXPECT_DOUBLE_EQ(text->GetFontSize(), 12000.0);
}

// Position is the insertion point; the generic position of a drawn object is the corner of
// its bounds, which a centred text does not start at.
TEST_F(MapTextTest, PositionIsTheInsertionPoint) {
    clsText* text = NewText();
    // Centring across moves the insertion point away from the left corner of the bounds. With a
    // text that starts at its insertion point the two positions could coincide.
    text->SetAlignment(TEXT_VALIGN_TOP, TEXT_HALIGN_CENTRE);
    Ptr<IMapText> face = FaceOf<IMapText>(text, IID_IMapText);
    clsDPoint insertion, generic;
    text->GetInsertionPoint(&insertion);
    text->GetPosition(&generic);
    // A precondition: if both points were equal, the check below could not tell which of them the
    // member returns.
    ASSERT_NE(generic, insertion);
    EXPECT_EQ(PointOf(Script(face).get("Position")), insertion);
}

// ---- A detached face ----

TEST_F(MapTextTest, ADetachedFaceFailsEveryMemberAndWritesNothing) {
    clsText* text = NewText();
    clsAnnotation* annotation = AnnotationOn(NewLine());
    Ptr<IMapText> face = FaceOf<IMapText>(text, IID_IMapText);
    Ptr<IMapAnnotation> note = FaceOf<IMapAnnotation>(annotation, IID_IMapAnnotation);
    // Cuts the wrappers off from their objects while the test still holds the faces, as when a
    // script keeps a variable after the object was removed. The faces remain callable and have to
    // notice that nothing is behind them.
    text->NotifyRemoved();
    annotation->NotifyRemoved();

    // The annotation's face is also an IMapText, so the same list is run on both wrappers.
    for (IMapText* f : {face.get(), static_cast<IMapText*>(note.get())}) {
        BSTR string = reinterpret_cast<BSTR>(f);
        // 77 is outside the alignment constants and is neither of the usual boolean values, so any
        // write by a failing get would stand out.
        auto horizontal = static_cast<HAlignmentConstants>(77);
        auto vertical = static_cast<VAlignmentConstants>(77);
        double number = 77;
        std::int32_t code = 77;
        VARIANT_BOOL flag = 77;
        IMapPoint* point = reinterpret_cast<IMapPoint*>(f);
        // The calls run in list order and several gets share a variable: number serves the angle,
        // the spacing, the widths, the height and the font size. One comparison after the loop
        // therefore covers them all.
        const HRESULT results[] = {
            f->get_Text(&string), f->put_Text(nullptr), f->get_HAlignment(&horizontal),
            f->put_HAlignment(mapTextHAlignLeft), f->get_VAlignment(&vertical), f->put_VAlignment(mapTextVAlignTop),
            f->get_Angle(&number), f->put_Angle(1), f->get_CharacterSpacing(&number), f->put_CharacterSpacing(1),
            f->get_TextWidth(&number), f->put_TextWidth(1), f->get_TextBoundsWidth(&number),
            f->put_TextBoundsWidth(1), f->get_TextBoundsHeight(&number), f->put_TextBoundsHeight(1),
            f->get_CornerPosition(mapTextBottomLeft, &point), f->put_CornerPosition(mapTextBottomLeft, nullptr),
            f->get_FontCode(&code), f->put_FontCode(1), f->get_FontName(&string), f->put_FontName(nullptr),
            f->get_FontSize(&number), f->put_FontSize(1), f->get_FontWeight(&code), f->put_FontWeight(1),
            f->get_FontItalic(&flag), f->put_FontItalic(1), f->get_FontUnderline(&flag), f->put_FontUnderline(1),
            f->get_FontStrikeout(&flag), f->put_FontStrikeout(1), f->get_Position(&point)};
        // The index counts from 0 in list order, so "member 6" in a failure message means
        // get_Angle.
        for (std::size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], E_FAIL) << "member " << i;
        EXPECT_EQ(string, reinterpret_cast<BSTR>(f));
        EXPECT_EQ(horizontal, 77);
        EXPECT_EQ(vertical, 77);
        EXPECT_EQ(number, 77);
        EXPECT_EQ(code, 77);
        EXPECT_EQ(flag, 77);
        EXPECT_EQ(point, reinterpret_cast<IMapPoint*>(f));
    }

    std::int32_t flags = 77;
    IMapPoint* delta = reinterpret_cast<IMapPoint*>(note.get());
    // Starts as a live pointer on purpose. A detached face leaves it alone, whereas an attached
    // annotation without a target answers S_FALSE and sets it to null.
    IMapObject* target = note.get();
    EXPECT_EQ(note->get_PositionFlags(&flags), E_FAIL);
    EXPECT_EQ(note->put_PositionFlags(1), E_FAIL);
    EXPECT_EQ(note->get_Delta(&delta), E_FAIL);
    EXPECT_EQ(note->put_Delta(nullptr), E_FAIL);
    EXPECT_EQ(note->get_Target(&target), E_FAIL);
    EXPECT_EQ(flags, 77);
    EXPECT_EQ(delta, reinterpret_cast<IMapPoint*>(note.get()));
    EXPECT_EQ(target, note.get());
}

// ---- IMapAnnotation, late-bound ----

// The core resolves the flags for the target: a field left empty gets the target's default,
// so these values fill every field themselves (mode 1, vertical 0x20, horizontal 0x400).
TEST_F(MapTextTest, PositionFlagsPassThroughSixteenSignedBits) {
    clsAnnotation* annotation = AnnotationOn(NewLine());
    Late face = Script(FaceOf<IMapAnnotation>(annotation, IID_IMapAnnotation));
    // Only the low 16 bits count, and they are read as signed. 65536 + 1057 loses its high bit and
    // gives 1057. 32768 + 1057 is 0x8421, whose top bit is the sign, so it reads back as
    // 0xFFFF8421, that is -31711.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {1057, 1057}, {65536 + 1057, 1057}, {32768 + 1057, static_cast<std::int32_t>(0xFFFF8421u)}};
    for (auto [put, read] : cases) {
        face.put("PositionFlags", Long(put));
        EXPECT_EQ(face.get("PositionFlags").lVal, read) << put;
        // Null is passed because the delta is not wanted here. The core returns the flags
        // unsigned, so they are cast before comparing.
        EXPECT_EQ(static_cast<std::int32_t>(annotation->GetPositionFlags(nullptr)), read);
    }
}

TEST_F(MapTextTest, FlagsDecideAlignmentAndAngleWhileTheyAreSet) {
    clsAnnotation* annotation = AnnotationOn(NewLine());
    Late face = Script(FaceOf<IMapAnnotation>(annotation, IID_IMapAnnotation));
    // Bit 0: the flags give the alignment.
    ASSERT_EQ(annotation->GetPositionFlags(nullptr), 1057u);
    const std::int32_t horizontal = face.get("HAlignment").lVal;
    // Picks a value that surely differs from the present one, so that reading the old alignment
    // afterwards means the put had no effect.
    const std::int32_t other = horizontal == mapTextHAlignRight ? mapTextHAlignLeft : mapTextHAlignRight;
    // The put answers S_OK although nothing changes. A caller has to read the alignment back to
    // find out whether the flags overruled it.
    EXPECT_EQ(com::failure_of([&] { face.put("HAlignment", Long(other)); }), S_OK);
    EXPECT_EQ(face.get("HAlignment").lVal, horizontal);
    face.put("Angle", Variant(45.0));
    EXPECT_DOUBLE_EQ(face.get("Angle").dblVal, 45.0) << "no segment bit: the angle is free";

    // Bit 12: the angle follows the segment.
    face.put("PositionFlags", Long(1057 | 0x1000));
    // Whatever angle the segment gives is taken as the reference. Asking for 45 degrees more must
    // then leave it as it is, again with S_OK.
    const double angle = face.get("Angle").dblVal;
    EXPECT_EQ(com::failure_of([&] { face.put("Angle", Variant(angle + 45)); }), S_OK);
    EXPECT_DOUBLE_EQ(face.get("Angle").dblVal, angle);

    // Placed relative, not automatically: the alignment is the caller's again.
    face.put("PositionFlags", Long(0x422));
    face.put("HAlignment", Long(mapTextHAlignCentre));
    EXPECT_EQ(annotation->GetHAlignment(), TEXT_HALIGN_CENTRE);
}

TEST_F(MapTextTest, DeltaAndTargetOfAnAnnotation) {
    clsPolyline* line = NewLine();
    clsAnnotation* annotation = AnnotationOn(line);
    Late face = Script(FaceOf<IMapAnnotation>(annotation, IID_IMapAnnotation));

    // IMapObject's members come first on the face, as on every kind face.
    EXPECT_EQ(face.get("ID").lVal, annotation->GetID());
    // The target's own IMapObject face.
    Late target(face.get("Target"));
    ASSERT_TRUE(target);
    // Compared by ID, because the target arrives as a COM face and not as the core line.
    EXPECT_EQ(target.get("ID").lVal, line->GetID());

    // The delta crosses unscaled: what came out goes back in and nothing moves.
    const std::vector<clsDPoint> before = GeometryOf(*annotation);
    // If one direction were scaled by 1000 and the other not, putting back the value just read
    // would shift the annotation.
    const Variant delta = face.get("Delta");
    face.put("Delta", delta);
    EXPECT_EQ(GeometryOf(*annotation), before);
    face.put("Delta", PointArg(Spot(4000, -2000)));
    // The core hands out the delta through the out parameter of GetPositionFlags, so flags and
    // delta belong together and a put of one has to keep the other.
    clsDPoint offset;
    annotation->GetPositionFlags(&offset);
    EXPECT_EQ(offset.x, 4000.0) << "core units, as the point object holds them";
    EXPECT_EQ(PointOf(face.get("Delta")).y, -2000.0);
    EXPECT_NE(GeometryOf(*annotation), before) << "placed again against the target";

    // Anything but a point: E_FAIL, flags and delta kept.
    const std::uint32_t flags = annotation->GetPositionFlags(nullptr);
    // A rectangle object has no point face, so the put must fail before it changes anything. The
    // offset of 4000 from the last good put and the flags are both still there.
    EXPECT_EQ(com::failure_of([&] { face.put("Delta", Variant::adopt(static_cast<IUnknown*>(NewMapRectangle(
                                                           ::Rectangle(Spot(0, 0), 1, 1))))); }),
              E_FAIL);
    annotation->GetPositionFlags(&offset);
    EXPECT_EQ(offset.x, 4000.0);
    EXPECT_EQ(annotation->GetPositionFlags(nullptr), flags);
}

TEST_F(MapTextTest, AnAnnotationWithoutATargetAnswersNoTargetNotAnError) {
    const clsDPoint at = Spot(3000, 7000);
    // Built directly and not by a line's Annotate, so no target is recorded. Its flags are 0 as
    // well.
    clsAnnotation* annotation = Held(new clsAnnotation(UNASSIGNED_LONG, 0, 1, &at, ::Rectangle(at, 0, 0), "note", "",
                                                       0, clsTextStyle(), 0.0, 3, clsObjectKey(), 0, Spot(0, 0)));
    Ptr<IMapAnnotation> face = FaceOf<IMapAnnotation>(annotation, IID_IMapAnnotation);
    IMapObject* target = face.get();
    // S_FALSE still counts as success, so a script gets no error. The out pointer began as a live
    // face and must be null afterwards, or the caller would take it for a target.
    EXPECT_EQ(face->get_Target(&target), S_FALSE);
    EXPECT_EQ(target, nullptr);
    const Variant late = Script(face).get("Target");
    // By name the answer is an object variant holding null, which a script can test for "no
    // object". An empty variant would be of a different type.
    EXPECT_EQ(late.vt, com::VT_DISPATCH);
    EXPECT_EQ(late.pdispVal, nullptr);
    // Without a target the core keeps the flags; the member still succeeds.
    EXPECT_EQ(com::failure_of([&] { Script(face).put("PositionFlags", Long(5)); }), S_OK);
    EXPECT_EQ(annotation->GetPositionFlags(nullptr), 0u);
    EXPECT_EQ(com::bstr_to_utf8(Script(face).get("Text").bstrVal), "note") << "the text face's members";
}

// ---- The transfer face ----

TEST_F(MapTextTest, AnImporterGetsTheTransferFaceWhoseMethodsAreNotImplemented) {
    // The sink counts references and is released through Release at the end, not deleted.
    auto* sink = new clsImportSink;
    IMapImportSink* face = nullptr;
    ASSERT_EQ(sink->QueryInterface(IID_IMapImportSink, reinterpret_cast<void**>(&face)), S_OK);
    IMapTransferText* transfer = nullptr;
    // An importer names both the class and the interface it wants, and gets the transfer face at
    // once without seeing the text object.
    ASSERT_EQ(face->CreateObject(CLSID_MapText, IID_IMapTransferText, reinterpret_cast<void**>(&transfer), nullptr),
              S_OK);
    ASSERT_NE(transfer, nullptr);
    clsDrawnObject* made = DrawnObjectBehind(transfer);
    ASSERT_NE(made, nullptr);
    // The cast below is unchecked, so the class has to be confirmed first with a check that ends
    // the test.
    ASSERT_EQ(made->GetClassID(), CLASSID_TEXT);
    auto& text = static_cast<clsText&>(*made);
    text.SetText("Weir");
    // Geometry and style are recorded after the string is set, so that the laid-out text is the
    // state the calls must leave unchanged.
    const std::vector<clsDPoint> before = GeometryOf(text);
    clsTextStyle style;
    text.GetTextStyle(&style);

    // The arguments are ordinary values that a working method could act on, so unchanged geometry,
    // string, angle and font size show that the methods stop before they touch the text.
    const HRESULT results[] = {transfer->Reserved1(Spot(5000, 5000)), transfer->Reserved2(1),   transfer->Reserved3(2),
                               transfer->Reserved4(3),               transfer->Reserved5(4.0), transfer->Reserved6(5),
                               transfer->Reserved7({}),              transfer->Reserved8(6)};
    for (HRESULT hr : results) EXPECT_EQ(hr, com::E_NOTIMPL);
    EXPECT_EQ(GeometryOf(text), before);
    EXPECT_EQ(text.GetText(), "Weir");
    clsTextStyle after;
    text.GetTextStyle(&after);
    EXPECT_EQ(after.angle, style.angle);
    EXPECT_EQ(after.fontSize, style.fontSize);

    // The test owns three references, on the text, on the sink's face and on the sink, and gives
    // them back in the reverse order of getting them.
    transfer->Release();
    face->Release();
    sink->Release();
}

// ---- The type library ----

TEST(MapTextTypeLibrary, FacesAreRegisteredWithTheirMembersIdentifiersAndHelp) {
    struct Case {
        REFIID iid;
        std::size_t count;
        const char* last;
        DISPID lastID;
    };
    // IMapText adds 16 properties with get and put, 32 entries under the identifiers 27 to 42.
    // IMapAnnotation adds five more: PositionFlags and Delta with get and put, and Target with a
    // get only. That makes 63 + 5 = 68, with identifiers up to 45.
    for (const Case& c : {Case{IID_IMapText, 63, "FontStrikeout", 42}, Case{IID_IMapAnnotation, 68, "Target", 45}}) {
        const com::InterfaceDesc* itf = kindtest::RegisteredKindFace(c.iid);
        ASSERT_NE(itf, nullptr);
        SCOPED_TRACE(itf->name);
        ASSERT_EQ(itf->members.size(), c.count);
        const auto shared = MapObjectFuncDescs();
        // The size of IMapObject's own table is the index of the first member added after it, so
        // this finds Text without a fixed position.
        EXPECT_STREQ(itf->members[shared.size()].name, "Text");
        EXPECT_EQ(com::member_dispid(itf->members, shared.size()), 27);
        EXPECT_EQ(com::member_dispid(itf->members, shared.size() + 1), 27) << "the put shares the get's";
        EXPECT_STREQ(itf->members.back().name, c.last);
        EXPECT_EQ(com::member_dispid(itf->members, c.count - 1), c.lastID);
    }
    const com::InterfaceDesc* annotation = FindOrbelCoreInterface(IID_IMapAnnotation);
    std::vector<std::string> helps;
    // Members without a help string are left out. Text is one of them, which is why the list
    // starts with HAlignment although Text comes first in the table. The count is 15 * 2 + 2 + 1 =
    // 33, so Delta has none either.
    for (const com::FuncDesc& f : annotation->members)
        if (f.help) helps.push_back(std::string(f.name) + ": " + f.help);
    EXPECT_EQ(helps.size(), 33u) << "fifteen text properties get and put, PositionFlags get and put, Target";
    EXPECT_EQ(helps.front(), "HAlignment: Sets/returns the horizontal alignment.");
    EXPECT_EQ(helps.back(), "Target: Returns the annotation target.");

    // The enumerations, members in type-library order.
    std::vector<std::string> values;
    // The library's own order is kept and not sorted, so the comparison below also fixes the order
    // of the enumerations and of their members. mapTextTopLeft=4 stands before mapTextTopRight=3
    // for that reason.
    for (const com::EnumDesc& e : OrbelCoreTypeLib().enums) {
        const std::string_view name = e.name;
        if (name != "HAlignmentConstants" && name != "VAlignmentConstants" && name != "TextCornerConstants") continue;
        for (const com::EnumValue& v : e.values)
            values.push_back(std::string(v.name) + "=" + std::to_string(v.value) + " " + (v.help ? v.help : "-"));
    }
    EXPECT_EQ(values, (std::vector<std::string>{
                          "mapTextHAlignLeft=0 The alignment point is at the left of the text.",
                          "mapTextHAlignCentre=1 The alignment point is at the centre of the text.",
                          "mapTextHAlignRight=2 The alignment point is at the right of the text.",
                          "mapTextBottomLeft=1 blc",
                          "mapTextBottomRight=2 brc",
                          "mapTextTopLeft=4 tlc",
                          "mapTextTopRight=3 trc",
                          "mapTextVAlignDescender=0 The alignment point is on the the descender line.",
                          "mapTextVAlignBaseline=1 The alignment point is on the the base line.",
                          "mapTextVAlignMidAscender=2 The alignment point is on the the middle of the character "
                          "ascent.",
                          "mapTextVAlignTop=3 The alignment point is on the the top of the ascent.",
                      }));

    // Neither coclass is creatable; each names its face as default.
    for (const CLSID* clsid : {&CLSID_MapText, &CLSID_MapAnnotation}) {
        const com::CoClassDesc* coclass = com::find_coclass(OrbelCoreTypeLib(), *clsid);
        ASSERT_NE(coclass, nullptr);
        // A client cannot create these classes directly. A text comes from an importer's
        // CreateObject or is reached through an object that already exists.
        EXPECT_FALSE(coclass->creatable);
        const com::InterfaceDesc* face = com::default_interface(*coclass, false);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->iid, clsid == &CLSID_MapText ? IID_IMapText : IID_IMapAnnotation);
    }
}

}  // namespace
}  // namespace oatext_test
