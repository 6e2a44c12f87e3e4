// The feature face's members beyond geometry, driven by name as scripts drive them: display
// and reference properties, a symbol's shape, scales and last position, the tags and their
// notices, and a raster's export through the test image module.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/tests/feature_testing.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/RASTER.h"
#include "core/view/COREAPP.h"
#include "core/view/DIB.h"
#include "core/view/tests/image_module.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace oaftr_props_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// Coordinates are in document units, a thousand to one interface unit: P(6000, 500) comes back
// through the face as X 6.0 and Y 0.5. The third coordinate stays unassigned.
clsDPoint P(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION); }
Variant L(std::int32_t value) { return Variant(value); }

// GetInterface leaves a counted reference in out and adopt takes it over without adding another,
// so the Ptr's release balances it. A failed call is recorded and the function still returns,
// since an ASSERT cannot be used where a value is returned.
Ptr<IMapFeature> FaceOf(clsDrawnObject* object) {
    void* out = nullptr;
    EXPECT_EQ(object->GetInterface(IID_IMapFeature, &out), S_OK);
    return Ptr<IMapFeature>::adopt(static_cast<IMapFeature*>(out));
}
// The Ptr that FaceOf returns is a temporary living to the end of the full expression, so the
// pointer given to query is still held while the dispatch interface is fetched.
Late LateFace(clsDrawnObject* object) { return Late(Ptr<IDispatch>::query(FaceOf(object).get(), com::IID_IDispatch)); }

// Gives the code a late-bound call failed with, or S_OK when it went through, so that a test can
// compare a refusal as a value.
HRESULT Fails(auto&& call) { return com::failure_of(call); }

// The notices an object sends, in order, with what the tag notices carry.
struct Heard {
    std::vector<std::int32_t> codes;
    void* markupParameter = nullptr;
    // Copied by value out of the notice, so a test can read the marks after the sender's call has
    // returned. Both tag fields keep the latest notice of their kind, while codes keeps the whole
    // sequence.
    clsTrackingMarks marks{nullptr, 0};

    // Static, to fit the handler signature; the Heard arrives as context, the pointer given to
    // AddHandler. That same address is what RemoveHandler is called with.
    static void Listen(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* heard = static_cast<Heard*>(context);
        heard->codes.push_back(code);
        if (code == NOTIFY_MARKUP_FILTER_CHANGED) heard->markupParameter = parameter;
        if (code == NOTIFY_TRACKING_MARKS) heard->marks = *static_cast<clsTrackingMarks*>(parameter);
    }
};

// The boxes the core error reporter shows from now on; the one expected is answered.
class Reports {
public:
    // The count is taken at construction, so a Reports must be made before the call it watches.
    // With no expected text nothing is announced to the prompter, which suits a call that should
    // show no box.
    explicit Reports(const char* expected = nullptr)
        : m_nBefore(platform::testing::scriptedPrompter().boxes().size()) {
        if (expected) platform::testing::scriptedPrompter().expect(platform::ui::IDOK, expected);
    }
    // Starts at the count taken at construction, so boxes from earlier steps are left out. In a
    // loop over two objects, the second pass skips the box the first one caused and again sees one
    // text.
    std::vector<std::string> Texts() const {
        const auto& boxes = platform::testing::scriptedPrompter().boxes();
        std::vector<std::string> texts;
        for (std::size_t i = m_nBefore; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
        return texts;
    }

private:
    std::size_t m_nBefore;
};

constexpr const char* kIllegal = "clsIMapFeatureImpl::GetLastPoint called in illegal context.";

// Exactly one box must have come: none, or a second one beside the matching text, makes this
// false. It therefore also catches a message shown twice.
bool Mentions(const std::vector<std::string>& texts, const std::string& what) {
    return texts.size() == 1 && texts[0].find(what) != std::string::npos;
}

// The document and its world come from HeldDocument as current. Objects made by the helpers pass
// through Held, which gives the same pointer back with its own type.
class FeaturePropsTest : public ::testing::Test, protected featuretest::HeldDocument {
protected:
    clsPolyline* NewLine() {
        const clsDPoint points[] = {P(2000, 3000), P(5000, 3000), P(5000, 9000)};
        return Held(new clsPolyline(0, 3, points, false));
    }
    clsSymbol* NewSymbol() { return Held(new clsSymbol(0, P(6000, 500))); }
    // The dictionary must take the shape (Add answers 0) before a symbol can find it by name. The
    // tests do not delete it afterwards.
    clsShape* NewShape(const char* name) {
        auto* shape = new clsVectorShape(name);
        EXPECT_EQ(current.doc.GetShapeDictionary()->Add(shape), 0);
        return shape;
    }
};

// ---- Display and reference properties ----

// Entries for the property sets 1 to 5, all Null as a new list makes them.
void GiveEntries(clsDrawnObject* object) {
    // Set n sits at index n - 1 here, and the count is 5. Later checks lean on both: a count still
    // at 5 shows that no entry was added, and set 4 starts out at index 3.
    const std::int32_t ids[] = {1, 2, 3, 4, 5};
    object->GetPropertyRef()->SetSize(5, ids);
}

TEST_F(FeaturePropsTest, GetPropertyHandsOutTheObjectsOwnRecordWithTheSequenceStored) {
    clsPolyline* line = NewLine();
    GiveEntries(line);
    Late face = LateFace(line);
    struct Case {
        std::int16_t sequence;
        std::uint8_t stored;
    };
    // Only the low six bits are kept.
    const Case cases[] = {{5, 5}, {64, 0}, {63 + 64, 63}, {-1, 63}};
    // 64 has just bit six set and leaves 0; 127 is 64 + 63 and leaves 63; -1 has every bit set and
    // leaves 63 too. All passes use the same line, so the entry is Null just in the first one; the
    // later passes show the sequence being stored anew over an existing record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        const Variant got = face.call("GetProperty", {L(2), Variant(c.sequence)});
        ASSERT_EQ(got.vt, com::VT_UNKNOWN);
        auto property = Ptr<IMapProperty>::query(got.punkVal, IID_IMapProperty);
        ASSERT_TRUE(property);
        clsProperty* record = line->GetOwnProperty(2);
        ASSERT_NE(record, nullptr) << "the Null entry was reset and is the object's own";
        EXPECT_FALSE(record->IsNull());
        EXPECT_EQ(record->GetSequence(), c.stored);
        // The object works on the record in place: what it writes the object has at once,
        // and a second object over the same record sees it too.
        ASSERT_EQ(property->put_Color(0x0000FF), S_OK);
        EXPECT_EQ(record->GetColor(), 0x0000FFu);
        // Writing through the second object and reading through the first shows that neither works
        // on a private copy of the colour. The variant holding punkVal is a temporary that lasts
        // until the query is done.
        auto second = Ptr<IMapProperty>::query(face.call("GetProperty", {L(2), Variant(c.sequence)}).punkVal,
                                               IID_IMapProperty);
        ASSERT_EQ(second->put_Color(0xFF0000), S_OK);
        std::uint32_t colour = 0;
        ASSERT_EQ(property->get_Color(&colour), S_OK);
        EXPECT_EQ(colour, 0xFF0000u);
    }
}

TEST_F(FeaturePropsTest, GetPropertyResetsANullEntryToAnEmptyPropertyAndKeepsAnOwnOne) {
    clsPolyline* line = NewLine();
    GiveEntries(line);
    clsProperty red;
    red.SetColor(0x0000FF);
    ASSERT_NE(line->SetReferenceProperty(1, red), nullptr);
    ASSERT_NE(line->SetReferenceProperty(2, red), nullptr);
    // The red left in the fields is what gives the last check its force: if GetProperty merely
    // lifted the Null state without resetting the record, set 2 would come back red.
    line->GetPropertyRef()->Set(2, nullptr);  // Null again, its fields as they were
    Late face = LateFace(line);
    face.call("GetProperty", {L(1), Variant(std::int16_t{1})});
    face.call("GetProperty", {L(2), Variant(std::int16_t{1})});
    EXPECT_EQ(line->GetOwnProperty(1)->GetColor(), 0x0000FFu) << "an own entry is used as it is";
    EXPECT_EQ(line->GetOwnProperty(2)->GetColor(), clsProperty().GetColor()) << "a Null one starts empty";
}

TEST_F(FeaturePropsTest, GetPropertyOfAReferenceWithSequenceZeroMarksItChanged) {
    clsPolyline* line = NewLine();
    GiveEntries(line);
    ASSERT_NE(line->SetReferenceProperty(3, clsProperty(7u)), nullptr);
    // Cleared first, so that a changed mark seen below can come from GetProperty alone.
    line->GetOwnProperty(3)->SetChanged(false);
    Late face = LateFace(line);
    // The nonzero sequence has to be tried before 0. The call with 0 sets the mark, and after it
    // this check could no longer pass.
    face.call("GetProperty", {L(3), Variant(std::int16_t{4})});
    EXPECT_FALSE(line->GetOwnProperty(3)->IsChanged()) << "a sequence other than 0 leaves it";
    face.call("GetProperty", {L(3), Variant(std::int16_t{0})});
    EXPECT_TRUE(line->GetOwnProperty(3)->IsChanged());
    EXPECT_TRUE(line->GetOwnProperty(3)->IsReference());
}

TEST_F(FeaturePropsTest, GetPropertyOfASetWithoutAnEntryGivesAnObjectOverNoRecord) {
    clsPolyline* line = NewLine();
    GiveEntries(line);
    Late face = LateFace(line);
    const Variant got = face.call("GetProperty", {L(9), Variant(std::int16_t{0})});
    ASSERT_EQ(got.vt, com::VT_UNKNOWN);
    auto property = Ptr<IMapProperty>::query(got.punkVal, IID_IMapProperty);
    ASSERT_TRUE(property) << "S_OK and an object, as for any set";
    // A recognisable start value: if the failing getter wrote anything to its out parameter, even
    // 0, the comparison below would show it.
    std::uint32_t colour = 0x12345678;
    EXPECT_TRUE(FAILED(property->get_Color(&colour)));
    EXPECT_EQ(colour, 0x12345678u) << "nothing is read";
    EXPECT_TRUE(FAILED(property->put_Color(0)));
    EXPECT_EQ(line->GetPropertyRef()->GetCount(), 5) << "no entry is added";
}

TEST_F(FeaturePropsTest, AMapPropertyKeptPastItsDocumentAnswersAFailure) {
    // Declared outside the block and released by hand, so this one reference outlives the line,
    // the world and the document.
    IMapProperty* kept = nullptr;
    {
        auto doc = std::make_unique<clsCoreDoc>();
        memworld::MemoryWorld world(*doc);
        // SetDoc returns the document it replaces. That one is put back before the block ends, or
        // the application would go on pointing at a destroyed document. The world is declared
        // after the document it was built on and so is destroyed before it.
        clsCoreDoc* previous = GetCoreApp()->SetDoc(doc.get());
        const clsDPoint points[] = {P(0, 0), P(1000, 0)};
        auto* line = new clsPolyline(0, 2, points, false);
        ASSERT_EQ(AddToDoc(*doc, world, line), 0);
        GiveEntries(line);
        ASSERT_EQ(FaceOf(line)->GetProperty(1, 0, &kept), S_OK);
        GetCoreApp()->SetDoc(previous);
    }
    std::uint32_t colour = 0;
    EXPECT_TRUE(FAILED(kept->get_Color(&colour)));
    EXPECT_TRUE(FAILED(kept->put_Color(0)));
    kept->Release();
}

// A script's new feature goes with its last reference: a MapProperty kept past it finds no
// record rather than freed memory.
TEST_F(FeaturePropsTest, AMapPropertyKeptPastItsFeatureAnswersAFailure) {
    // The document's sets are given before the feature is made, because put_Color below must
    // succeed on set 2, and a set without an entry would yield an object over no record. That
    // success proves there was a record to lose.
    const std::int32_t sets[] = {2, 3};
    current.doc.GetPropertyMap()->SetSize(2, sets);
    auto document = Ptr<IMapDocument>::adopt(NewMapDocument(&current.doc));
    IMapProperty* kept = nullptr;
    {
        IUnknown* made = nullptr;
        ASSERT_EQ(document->NewFeature(CLASSID_POLYLINE, &made), S_OK);
        // The query takes a reference of its own, so after made is released the Ptr holds the
        // feature alone, and the end of the block lets the feature go while kept lives on.
        auto feature = Ptr<IMapFeature>::query(made, IID_IMapFeature);
        made->Release();
        ASSERT_EQ(feature->GetProperty(2, 0, &kept), S_OK);
        ASSERT_EQ(kept->put_Color(0x0000FF), S_OK);
    }
    std::uint32_t colour = 0;
    EXPECT_TRUE(FAILED(kept->get_Color(&colour)));
    EXPECT_TRUE(FAILED(kept->put_Color(0)));
    kept->Release();
}

// The object's list rebuilt (the document's property sets committed anew): the MapProperty
// reaches the entry of its set in the new list.
TEST_F(FeaturePropsTest, AMapPropertyFollowsItsEntryWhenTheListIsRebuilt) {
    clsPolyline* line = NewLine();
    GiveEntries(line);
    IMapProperty* property = nullptr;
    ASSERT_EQ(FaceOf(line)->GetProperty(4, 0, &property), S_OK);
    // The order is reversed on purpose: set 4 moves from index 3 to index 5. An object that had
    // remembered its index would now write to set 6, and one that had remembered the record's
    // address would reach a freed entry.
    const std::int32_t ids[] = {9, 8, 7, 6, 5, 4};
    line->GetPropertyRef()->FreeEntries();
    line->GetPropertyRef()->SetSize(6, ids);
    ASSERT_EQ(property->put_Color(0xFF0000), S_OK);
    EXPECT_EQ(line->GetPropertyRef()->GetAt(5, nullptr)->GetColor(), 0xFF0000u);
    // A list without the set: no record.
    const std::int32_t others[] = {1};
    line->GetPropertyRef()->FreeEntries();
    line->GetPropertyRef()->SetSize(1, others);
    std::uint32_t colour = 0;
    EXPECT_TRUE(FAILED(property->get_Color(&colour)));
    property->Release();
}

TEST_F(FeaturePropsTest, SetReferencePropertiesSkipsAPairWithAZeroMemberAndKeepsTheRest) {
    clsPolyline* line = NewLine();
    GiveEntries(line);
    Late face = LateFace(line);
    // Pair 3 has no set, pair 5 no reference; 9 has no entry: nothing is added for it.
    face.call("SetReferenceProperties", {L(1), L(11), L(2), L(12), L(0), L(13), L(9), L(14), L(5), L(0)});
    struct Case {
        std::int32_t set;
        std::uint32_t reference;  // 0: still the Null entry
    };
    // Sets 3 and 4 are named by no pair, and set 5 comes with reference 0, so these entries stay
    // Null and GetOwnProperty answers null for them.
    const Case cases[] = {{1, 11}, {2, 12}, {3, 0}, {4, 0}, {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const clsProperty* own = line->GetOwnProperty(c.set);
        if (c.reference == 0) {
            EXPECT_EQ(own, nullptr);
            continue;
        }
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->IsReference());
        EXPECT_EQ(own->GetReference(), c.reference);
    }
    EXPECT_EQ(line->GetPropertyRef()->GetCount(), 5);

    // One pair alone: the same, and a set the object has no entry for changes nothing.
    face.call("SetReferenceProperty", {L(4), L(21)});
    EXPECT_EQ(line->GetOwnProperty(4)->GetReference(), 21u);
    // The unknown set is ignored without a failure, so a script cannot tell from the result that
    // nothing was stored; the count after it shows that no entry came in.
    EXPECT_EQ(Fails([&] { face.call("SetReferenceProperty", {L(77), L(21)}); }), S_OK);
    EXPECT_EQ(line->GetPropertyRef()->GetCount(), 5);
}

// ---- Symbol members by kind ----

TEST_F(FeaturePropsTest, TheSymbolMembersAnswerOtherKindsNeutrallyOrRefuse) {
    auto* text = Held(new clsText(0, "label", P(3000, 7000)));
    clsPolyline* line = NewLine();
    for (clsDrawnObject* object : std::vector<clsDrawnObject*>{text, line}) {
        SCOPED_TRACE(object->GetClassID());
        Late face = LateFace(object);
        const Variant name = face.get("ShapeName");
        EXPECT_EQ(name.vt, com::VT_BSTR);
        EXPECT_EQ(name.bstrVal, nullptr);
        EXPECT_EQ(face.get("ScaleX").dblVal, 1.0);
        EXPECT_EQ(face.get("ScaleY").dblVal, 1.0);
        // Both puts are accepted and have no effect: the scale read afterwards is still 1.0. Shape
        // differs from these members, as reading it is refused with E_NOTIMPL.
        face.put("ScaleX", Variant(3.0));
        face.put("ShapeName", Variant::from_utf8("Default"));
        EXPECT_EQ(face.get("ScaleX").dblVal, 1.0);
        EXPECT_EQ(Fails([&] { face.get("Shape"); }), com::E_NOTIMPL);

        Reports reports(kIllegal);
        // The call still yields a point object after the message, so a script can read X and Y as
        // 0 and Z as the unassigned value instead of meeting a null result.
        Late point(Ptr<IDispatch>::query(face.call("LastPosition", {L(0)}).punkVal, com::IID_IDispatch));
        EXPECT_TRUE(Mentions(reports.Texts(), "GetLastPoint called in illegal context"));
        EXPECT_EQ(point.get("X").dblVal, 0.0);
        EXPECT_EQ(point.get("Y").dblVal, 0.0);
        EXPECT_EQ(point.get("Z").dblVal, UNASSIGNED_DOUBLE);
    }
    EXPECT_EQ(Fails([&] { LateFace(line).call("Dump", {Variant::from_utf8("x.txt")}); }), E_FAIL);
}

TEST_F(FeaturePropsTest, LastPositionOfAnUnchangedSymbolIsTheEmptyPoint) {
    clsSymbol* symbol = NewSymbol();
    Late face = LateFace(symbol);
    {
        Reports reports;
        Late point(Ptr<IDispatch>::query(face.call("LastPosition", {L(0)}).punkVal, com::IID_IDispatch));
        EXPECT_TRUE(reports.Texts().empty());
        EXPECT_EQ(point.get("X").dblVal, 0.0);
        EXPECT_EQ(point.get("Y").dblVal, 0.0);
        EXPECT_EQ(point.get("Z").dblVal, UNASSIGNED_DOUBLE);
    }
    // A point undo record keeps the position before the change on the symbol; it comes back
    // in interface units.
    const clsPointUndo record(&current.doc, symbol, P(6000, 500), 0);
    Late stored(Ptr<IDispatch>::query(face.call("LastPosition", {L(0)}).punkVal, com::IID_IDispatch));
    EXPECT_DOUBLE_EQ(stored.get("X").dblVal, 6.0);
    EXPECT_DOUBLE_EQ(stored.get("Y").dblVal, 0.5);
    // Any other index: the message, and the empty point still.
    Reports reports(kIllegal);
    Late other(Ptr<IDispatch>::query(face.call("LastPosition", {L(1)}).punkVal, com::IID_IDispatch));
    EXPECT_TRUE(Mentions(reports.Texts(), "GetLastPoint called in illegal context"));
    EXPECT_EQ(other.get("X").dblVal, 0.0);
}

TEST_F(FeaturePropsTest, EachScalePutKeepsTheOtherFactorAndTellsOfTheChange) {
    clsSymbol* symbol = NewSymbol();
    Late face = LateFace(symbol);
    Heard heard;
    symbol->AddHandler(&heard, &Heard::Listen);
    face.put("ScaleX", Variant(2.5));
    EXPECT_EQ(symbol->GetScaleX(), 2.5);
    EXPECT_EQ(symbol->GetScaleY(), 1.0);
    // The pair goes from (2.5, 1.0) to (2.5, -4.0): a put that wrote both factors afresh would
    // bring X back to 1.0. The negative value also shows that the sign is kept.
    face.put("ScaleY", Variant(-4.0));
    EXPECT_EQ(symbol->GetScaleX(), 2.5);
    EXPECT_EQ(symbol->GetScaleY(), -4.0);
    EXPECT_EQ(face.get("ScaleX").dblVal, 2.5) << "no unit conversion";
    EXPECT_EQ(face.get("ScaleY").dblVal, -4.0);
    // Counts one code among those heard, so other notices may come between. Two puts must give two
    // changes, neither merged nor doubled.
    EXPECT_EQ(std::count(heard.codes.begin(), heard.codes.end(), NOTIFY_SYMBOL_CHANGED), 2);
    // The symbol holds the address of a local, so the handler has to be removed before heard goes
    // out of scope.
    symbol->RemoveHandler(&heard);
}

TEST_F(FeaturePropsTest, ShapeNameSetsTheNamedShapeOrFallsBackToTheDefaultWithOneMessage) {
    clsShape* church = NewShape("Church");
    clsSymbol* symbol = NewSymbol();
    Late face = LateFace(symbol);
    EXPECT_EQ(com::bstr_to_utf8(face.get("ShapeName").bstrVal), DEFAULT_SHAPE_NAME) << "no shape: the default";

    face.put("ShapeName", Variant::from_utf8("church"));  // names compare without case
    EXPECT_EQ(symbol->GetShape(), church);
    EXPECT_EQ(com::bstr_to_utf8(face.get("ShapeName").bstrVal), "Church");

    Reports reports("No matching shape found: Nowhere");
    // An unknown name is not a failure to the caller: the put answers S_OK, the message box alone
    // tells of it, and Church is replaced by the default shape.
    EXPECT_EQ(Fails([&] { face.put("ShapeName", Variant::from_utf8("Nowhere")); }), S_OK);
    EXPECT_TRUE(Mentions(reports.Texts(), "No matching shape found: Nowhere"));
    EXPECT_EQ(symbol->GetShape(), current.doc.GetDefaultShape());
}

TEST_F(FeaturePropsTest, ShapeCrossesAsTheEngineShapesOwnObjectAndRefusesForeignOnes) {
    clsShape* church = NewShape("Church");
    clsShape* mill = NewShape("Mill");
    clsSymbol* symbol = NewSymbol();
    symbol->SetShape(church);
    Ptr<IMapFeature> face = FaceOf(symbol);
    Late late = LateFace(symbol);

    const Variant got = late.get("Shape");
    ASSERT_EQ(got.vt, com::VT_UNKNOWN);
    // Compares engine pointers, so an interface over a copy of the shape would not pass.
    EXPECT_EQ(clsShape::FromInterface(got.punkVal), church);

    void* millFace = nullptr;
    ASSERT_EQ(mill->QueryInterface(com::IID_IUnknown, &millFace), S_OK);
    // QueryInterface left a counted reference in millFace; the variant adopts it and releases it,
    // so there is no Release here, unlike for the foreign point below.
    late.put("Shape", Variant::adopt(static_cast<IUnknown*>(millFace)));
    EXPECT_EQ(symbol->GetShape(), mill);

    // A foreign object, or none: E_FAIL and the shape kept.
    IMapPoint* foreign = NewMapPoint(P(0, 0));
    EXPECT_EQ(face->put_Shape(foreign), E_FAIL);
    foreign->Release();
    EXPECT_EQ(face->put_Shape(nullptr), E_FAIL);
    EXPECT_EQ(symbol->GetShape(), mill);
}

TEST_F(FeaturePropsTest, ASymbolWithoutAnyShapeHasNoShapeToHandOut) {
    // No document, so no default shape either.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    {
        // The symbol lives on the stack, and the face is declared after it so that its reference
        // is dropped first. The inner block ends both before the document is put back.
        clsSymbol bare(0, P(0, 0));
        Ptr<IMapFeature> face = FaceOf(&bare);
        // Starts as a pointer that is not null and is never followed, so the null seen afterwards
        // proves that the failing getter cleared its out parameter.
        IUnknown* shape = reinterpret_cast<IUnknown*>(&bare);
        EXPECT_EQ(face->get_Shape(&shape), E_FAIL);
        EXPECT_EQ(shape, nullptr);
        BSTR name = nullptr;
        EXPECT_EQ(face->get_ShapeName(&name), S_OK);
        EXPECT_EQ(name, nullptr);
        // Nothing to fall back to: the message, and the symbol as it was.
        Reports reports("No matching shape found: Church");
        EXPECT_EQ(face->put_ShapeName(com::BStr::adopt(com::bstr_from_utf8("Church")).get()), S_OK);
        EXPECT_EQ(bare.GetHeldShape(), nullptr);
    }
    GetCoreApp()->SetDoc(previous);
}

// ---- State and tags ----

TEST_F(FeaturePropsTest, TagsAreStoredAsGivenAndOnlyTheMarkupFilterTellsOfItself) {
    clsPolyline* line = NewLine();
    Late face = LateFace(line);
    Heard heard;
    line->AddHandler(&heard, &Heard::Listen);
    EXPECT_EQ(face.get("ClientData").lVal, 0x7fffffff) << "never set";
    EXPECT_EQ(face.get("MarkupFilter").lVal, 0);

    face.put("ClientData", L(-5));
    EXPECT_EQ(face.get("ClientData").lVal, -5);
    EXPECT_TRUE(heard.codes.empty());

    face.put("MarkupFilter", L(0x40000001));
    EXPECT_EQ(line->GetMarkupFilter(), 0x40000001);
    // Comparing the whole list shows that the filter sent one notice and that the ClientData put
    // before it sent none.
    EXPECT_EQ(heard.codes, std::vector<std::int32_t>{NOTIFY_MARKUP_FILTER_CHANGED});
    EXPECT_EQ(heard.markupParameter, line);

    face.call("DestroyTrackingMarks", {Variant(std::int16_t{12})});
    EXPECT_EQ(heard.codes.back(), NOTIFY_TRACKING_MARKS);
    EXPECT_EQ(heard.marks.object, line);
    EXPECT_EQ(heard.marks.group, 12);
    line->RemoveHandler(&heard);
}

TEST_F(FeaturePropsTest, LockedAndUpdatableAreWhatTheDocumentReports) {
    current.world.MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
    clsPolyline* plain = NewLine();
    clsPolyline* locked = NewLine();
    // The lock is stored in a property record, so the line needs its entries before
    // LOCK_PROPERTY_SET can be looked up and locked.
    GiveEntries(locked);
    locked->GetProperties(LOCK_PROPERTY_SET, PROPERTY_ANY_SEQUENCE)->SetLocked(true);
    const clsDPoint points[] = {P(2000, 3000), P(5000, 3000)};
    auto* readOnly = new clsPolyline(0, 2, points, false);
    // The area is set before Held puts the line into the document, and the area itself was made at
    // the top of the test.
    readOnly->SetAreaID(memworld::MemoryWorld::READ_ONLY_AREA);
    Held(readOnly);
    struct Case {
        const char* what;
        clsDrawnObject* object;
        VARIANT_BOOL locked;
        VARIANT_BOOL updatable;
    };
    // The two answers are independent: a lock does not make an object less updatable, and a
    // read-only area does not make it count as locked.
    const Case cases[] = {
        {"plain", plain, com::VARIANT_FALSE, com::VARIANT_TRUE},
        {"locked by its property", locked, com::VARIANT_TRUE, com::VARIANT_TRUE},
        {"outside the writeable region", readOnly, com::VARIANT_FALSE, com::VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Late face = LateFace(c.object);
        EXPECT_EQ(face.get("IsLocked").boolVal, c.locked);
        EXPECT_EQ(face.call("IsUpdatable").boolVal, c.updatable);
    }
}

// ---- Raster export ----

void AnswerCache(std::int32_t code, void* parameter, void*, void* context, bool*) {
    // The raster asks for its tile cache by notice: parameter is the address of a pointer to fill
    // in, and context is the cache given to AddHandler. Other codes are left unanswered.
    if (code == NOTIFY_RASTER_GET_TILE_CACHE)
        *static_cast<clsRasterTileCache**>(parameter) = static_cast<clsRasterTileCache*>(context);
}

// Keeps the test image module open and listed for one test. The destructor body empties the list
// before the m_Module member is destroyed, so no entry outlasts the opened module. RemoveAll drops
// every listed module, not just this one.
class ListedExportModule {
public:
    ListedExportModule() {
        EXPECT_TRUE(m_Module.Open(IMAGE_TEST_MODULE)) << m_Module.error();
        GetModuleManager()->AddModule("Image", 1, "TESTIMAGE", 0, "TESTIMAGE", image_test::CLSID_TestImage);
    }
    ~ListedExportModule() { GetModuleManager()->RemoveAll(); }
    ListedExportModule(const ListedExportModule&) = delete;
    ListedExportModule& operator=(const ListedExportModule&) = delete;
    image_test::Log& Log() { return m_Module.log(); }

private:
    image_test::LoadedModule m_Module;
};

TEST_F(FeaturePropsTest, ExportHandsARasterOfOneEightOrTwentyFourBitsToTheImageModule) {
    ListedExportModule module;
    // Declared before the rasters, so it is destroyed after them and the pointer their handlers
    // hold stays valid throughout.
    clsRasterTileCache cache(nullptr);
    const std::string file = (platform::testing::testHome() / "out.bmp").string();
    struct Case {
        std::int32_t bits;
        HRESULT answer;
    };
    // A tile of 4 bits can be created, as the ASSERT on Create demands for all four depths, so its
    // E_FAIL comes from Export refusing the depth.
    const Case cases[] = {{1, S_OK}, {8, S_OK}, {24, S_OK}, {4, E_FAIL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const clsDPoint corners[4] = {P(0, 0), P(8000, 0), P(8000, 4000), P(0, 4000)};
        clsRaster raster(1, 4, corners, "source.bmp");
        raster.SetImageSize(8, 4);
        raster.SetTileSize(8, 4);
        raster.AddHandler(&cache, &AnswerCache);
        // One tile of 8 by 4 pixels covers the whole image. It carries the raster's own number and
        // is handed over with AddTile, with no delete here.
        auto* tile = new clsRasterTile(8, 4, 0, 0, 1, raster.GetRasterNumber(), 0);
        std::vector<std::uint8_t> pixels(clsDIB::RowBytes(8, c.bits) * 4, 0x11);
        ASSERT_EQ(tile->Create(8, 4, c.bits, nullptr, pixels.data()), 0);
        raster.AddTile(tile);

        // The log runs on through the passes, so the calls are counted as a difference: 1 for a
        // depth that is taken, 0 for 4 bits, where the module must not be reached.
        const std::int32_t before = module.Log().exports;
        EXPECT_EQ(Fails([&] { LateFace(&raster).call("Export", {Variant::from_utf8(file)}); }), c.answer);
        EXPECT_EQ(module.Log().exports - before, c.answer == S_OK ? 1 : 0);
        // After a refusal the log still holds the file and raster of the pass before, so they are
        // compared just for an export that went through.
        if (c.answer == S_OK) {
            EXPECT_EQ(module.Log().exportFile, file);
            EXPECT_EQ(module.Log().exportRaster, &raster);
        }
    }
    // The module's failure is the member's; any other kind is refused with E_FAIL too.
    const clsDPoint corners[4] = {P(0, 0), P(8000, 0), P(8000, 4000), P(0, 4000)};
    clsRaster raster(1, 4, corners, "source.bmp");
    raster.AddHandler(&cache, &AnswerCache);
    auto* tile = new clsRasterTile(8, 4, 0, 0, 1, raster.GetRasterNumber(), 0);
    std::vector<std::uint8_t> pixels(clsDIB::RowBytes(8, 8) * 4, 0x11);
    ASSERT_EQ(tile->Create(8, 4, 8, nullptr, pixels.data()), 0);
    raster.AddTile(tile);
    // The tile here has 8 bits, a depth accepted above, so the E_FAIL that follows is the module's
    // own answer passed on.
    module.Log().exportAnswer = E_FAIL;
    EXPECT_EQ(Fails([&] { LateFace(&raster).call("Export", {Variant::from_utf8(file)}); }), E_FAIL);
    EXPECT_EQ(Fails([&] { LateFace(NewLine()).call("Export", {Variant::from_utf8(file)}); }), E_FAIL);
}

}  // namespace
}  // namespace oaftr_props_test
