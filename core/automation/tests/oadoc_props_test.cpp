// The class, reference and font property members of MapDocument, called late-bound as a
// script calls them: what they store in the document and the application, which of them
// redraw, and what the collections they hand out hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OARENDER.h"
#include "core/document/COREDOC.h"
#include "core/document/tests/notice_recorder.h"
#include "core/objects/PMAP.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/FMAP.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;


// Test literals go through this so that they are 32-bit integers, the width the integer parameters
// here are called with; RefreshMarkup takes 16 bits and builds its variants by hand.
Variant Long(std::int32_t value) { return Variant(value); }
Variant Text(const char16_t* text) { return Variant(std::u16string_view(text)); }

// The values of a collection handed out as VT_DISPATCH, through For Each.
std::vector<std::int32_t> Integers(const Variant& collection) {
    // Reads lVal with no conversion, so it suits collections whose items are 32-bit integers. An
    // empty collection gives an empty vector.
    std::vector<std::int32_t> out;
    Late(collection).for_each([&](const Variant& v) { out.push_back(v.lVal); });
    return out;
}
// Unlike Integers this converts: the item arrives const, so a copy is coerced to a BSTR and then
// turned into UTF-8, which lets tests compare with plain byte strings.
std::vector<std::string> Strings(const Variant& collection) {
    std::vector<std::string> out;
    Late(collection).for_each([&](const Variant& v) {
        Variant text(v);
        EXPECT_EQ(text.change_type(com::VT_BSTR), S_OK);
        out.push_back(com::bstr_to_utf8(text.bstrVal));
    });
    return out;
}

// A wrong type is recorded as a failure but does not stop the test, and it then yields a null
// pointer, as does a VT_UNKNOWN holding null. Callers therefore assert on the result before using
// it.
Ptr<IMapProperty> PropertyOf(const Variant& value) {
    EXPECT_EQ(value.vt, com::VT_UNKNOWN);
    return value.vt == com::VT_UNKNOWN && value.punkVal ? Ptr<IMapProperty>::query(value.punkVal, IID_IMapProperty)
                                                        : Ptr<IMapProperty>();
}

// A document with its memory world, current for the test, a MapDocument over it and a
// recorder of what the document tells its listeners.
class DocumentPropertiesTest : public DocumentTest {
protected:
    // The base runs first because the MapDocument and the handler both need m_pDoc.
    void SetUp() override {
        DocumentTest::SetUp();
        face = Ptr<IMapDocument>::adopt(NewMapDocument(m_pDoc));
        ASSERT_TRUE(face);
        m_pDoc->AddHandler(&heard, &noticetest::Recorder::Hear);
    }
    // Undoes SetUp in reverse: the recorder is unhooked and the MapDocument released while m_pDoc
    // is still there, and the base teardown comes last.
    void TearDown() override {
        m_pDoc->RemoveHandler(&heard);
        face = nullptr;
        DocumentTest::TearDown();
    }
    Late Script() const { return Late(face.get()); }
    // A running total since SetUp. A test that wants the effect of one call takes the difference
    // of two readings.
    std::int32_t Redraws() const { return heard.Count(NOTIFY_REDRAW_ALL); }

    Ptr<IMapDocument> face;
    // The document is given this member's address as the handler's context, and the same address
    // removes it again.
    noticetest::Recorder heard;
};

}  // namespace

// The mask has five bits for each of five levels, 25 in all. Any bit put inside a group of five
// turns on the whole group, so what is read back can differ from what was put.
TEST_F(DocumentPropertiesTest, FilterMaskTurnsWholeLevelsOnAndRedrawsOnlyForANewOne) {
    struct Case {
        std::int32_t put;
        std::int32_t stored;
        bool redraws;
    };
    // In order, each from the mask the row before left; a new document shows every level.
    ASSERT_EQ(m_pDoc->GetMarkupFilterMask(), 0x1FFFFFFu);
    // Tracing the fourth row: 0x20 is bit 5, in level 1 (bits 5 to 9), which fills to 0x3E0; 0x400
    // is bit 10, in level 2 (bits 10 to 14), which fills to 0x7C00. In the last row bit 24 is the
    // top bit of level 4, so bits 20 to 24 come on and level 1 goes off.
    const Case cases[] = {
        {0, 0, false},                            // turning off sends nothing
        {1, 31, true},                            // level 0 comes on
        {0, 0, false},                            // turning off sends nothing
        {0x20 | 0x400, 0x3E0 | 0x7C00, true},     // levels 1 and 2
        {0x3E0, 0x3E0, false},                    // level 2 off, level 1 already on
        {1 << 24, 31 << 20, true},                // level 4 alone replaces the rest
    };
    // The rows cannot be reordered or run alone: whether a put redraws depends on the levels that
    // were on before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "put " << c.put);
        // Sampled for each row because the recorder keeps counting through the loop.
        const std::int32_t before = Redraws();
        Script().put("MarkupFilterMask", Long(c.put));
        EXPECT_EQ(Script().get("MarkupFilterMask").lVal, c.stored);
        // Checks the document as well as the property, so a getter that merely echoed the put
        // would not pass.
        EXPECT_EQ(m_pDoc->GetMarkupFilterMask(), static_cast<std::uint32_t>(c.stored));
        EXPECT_EQ(Redraws() - before, c.redraws ? 1 : 0);
    }
}

TEST_F(DocumentPropertiesTest, RefreshMarkupCountsTwoToThirtyAndIgnoresHighIndexes) {
    // A new document's counters stand at 2; each refresh steps level 2's alone, and after 30
    // the counter comes back to 2.
    const auto level2 = [&] { return (m_pDoc->GetMarkupWord() >> 10) & 31u; };
    // Each level has a five-bit counter in one word, level n starting at bit 5n, so level 2 is
    // read with a shift of 10 and a mask of 31.
    ASSERT_EQ(level2(), 2u);
    std::vector<std::uint32_t> seen, expected;
    // Gives 28 values, 3 to 30; the 2 and 3 appended after them bring the list to 30, one for each
    // call below, and show that counting goes on after the wrap.
    for (std::uint32_t v = 3; v <= 30; ++v) expected.push_back(v);
    expected.push_back(2);
    expected.push_back(3);
    for (int i = 0; i < 30; ++i) {
        Script().call("RefreshMarkup", {Variant(std::int16_t{2})});
        seen.push_back(level2());
    }
    EXPECT_EQ(seen, expected);
    // With level 2 masked out, the starting value 2 must remain at bits 0, 5, 15 and 20. A carry
    // out of level 2 on the wrap would show up in level 3 here.
    EXPECT_EQ(m_pDoc->GetMarkupWord() & ~(31u << 10), 2u | 2u << 5 | 2u << 15 | 2u << 20) << "other levels untouched";
    EXPECT_EQ(Redraws(), 30);

    const std::uint32_t word = m_pDoc->GetMarkupWord();
    // The levels are 0 to 4, so 5 is the first index past the end and -1 the nearest one below.
    // Such an index is no failure: the word stays as it was and no redraw is sent.
    for (std::int16_t index : {std::int16_t{5}, std::int16_t{6}, std::int16_t{-1}}) {
        Script().call("RefreshMarkup", {Variant(index)});
        EXPECT_EQ(m_pDoc->GetMarkupWord(), word) << index;
    }
    EXPECT_EQ(Redraws(), 30);
}

// Walks the document's reference properties from empty to three entries. Key 0 doubles as the
// start of a walk and as its end, so it cannot be a key of its own.
TEST_F(DocumentPropertiesTest, ReferencePropertiesAreRegisteredOnceAndWalkedByKey) {
    EXPECT_EQ(Script().call("GetNextReference", {Long(0)}).lVal, 0) << "an empty map";
    EXPECT_EQ(Integers(Script().get("PropertyReferences")), std::vector<std::int32_t>{});

    const Ptr<IMapProperty> first = PropertyOf(Script().call("RegisterReferenceProperty", {Long(20)}));
    ASSERT_TRUE(first);
    // Marks the stored property with a colour that the later lookups can recognise.
    ASSERT_EQ(first->put_Color(0x0000FF), S_OK);
    // A second registration keeps the stored property and its values.
    const Ptr<IMapProperty> again = PropertyOf(Script().call("RegisterReferenceProperty", {Long(20)}));
    ASSERT_TRUE(again);
    std::uint32_t colour = 0;
    ASSERT_EQ(again->get_Color(&colour), S_OK);
    EXPECT_EQ(colour, 0x0000FFu);
    // Looks in the document itself: registering also sets the sequence to PROPERTY_ANY_SEQUENCE.
    EXPECT_EQ(m_pDoc->GetReferenceProperties()->Lookup(20)->GetSequence(), PROPERTY_ANY_SEQUENCE);

    // Registered out of order, 20, 30, 10, so that a list in order of registration would not pass
    // for one in key order.
    Script().call("RegisterReferenceProperty", {Long(30)});
    Script().call("RegisterReferenceProperty", {Long(10)});
    EXPECT_EQ(Integers(Script().get("PropertyReferences")), (std::vector<std::int32_t>{10, 20, 30}));
    struct Step {
        std::int32_t from, next;
    };
    // From 0 the walk starts at the lowest key, and from the last key it answers 0. An
    // unregistered key also answers 0: 15 lies between 10 and 20, yet it does not lead on to 20.
    const Step steps[] = {{0, 10}, {10, 20}, {20, 30}, {30, 0}, {15, 0}, {99, 0}};
    for (const Step& s : steps) EXPECT_EQ(Script().call("GetNextReference", {Long(s.from)}).lVal, s.next) << s.from;

    EXPECT_EQ(Script().get("IsReferencePropertyRegistered", {Long(10)}).boolVal, VARIANT_TRUE);
    EXPECT_EQ(Script().get("IsReferencePropertyRegistered", {Long(11)}).boolVal, VARIANT_FALSE);
    const Ptr<IMapProperty> got = PropertyOf(Script().call("GetReferenceProperty", {Long(20)}));
    ASSERT_TRUE(got);
    ASSERT_EQ(got->get_Color(&colour), S_OK);
    EXPECT_EQ(colour, 0x0000FFu);
    // An unknown key is answered with a VT_UNKNOWN holding null, not with a failure or an empty
    // variant, so a caller has to test the pointer.
    const Variant missing = Script().call("GetReferenceProperty", {Long(11)});
    EXPECT_EQ(missing.vt, com::VT_UNKNOWN);
    EXPECT_EQ(missing.punkVal, nullptr);
    // The map never stores 0.
    EXPECT_EQ(Script().call("RegisterReferenceProperty", {Long(0)}).punkVal, nullptr);
    // Still 10, 20 and 30: the refused key 0 left no entry behind.
    EXPECT_EQ(Integers(Script().get("PropertyReferences")).size(), 3u);
}

TEST_F(DocumentPropertiesTest, ClassPropertyIsStoredOnceWithItsOverrideClearedOnEachCall) {
    // A pair no other test uses: the application outlives the test.
    constexpr std::int32_t SET = 731, CLASS = 0x7A0000;
    // The checks on defaults below hold only if nothing has stored this pair yet. Note the
    // argument order: the application takes the class first, the script member takes the set
    // first.
    ASSERT_EQ(GetCoreApp()->GetClassProperty(CLASS, SET), nullptr);
    const Ptr<IMapProperty> first = PropertyOf(Script().call("GetClassProperty", {Long(SET), Long(CLASS)}));
    ASSERT_TRUE(first);
    const clsProperty* stored = GetCoreApp()->GetClassProperty(CLASS, SET);
    ASSERT_NE(stored, nullptr);
    // A freshly built property serves as the yardstick, so the test does not spell out the default
    // values.
    const clsProperty defaults;
    EXPECT_EQ(stored->GetColor(), defaults.GetColor());
    EXPECT_EQ(stored->GetLineThickness(), defaults.GetLineThickness());
    EXPECT_EQ(stored->GetStyle(), defaults.GetStyle());
    EXPECT_EQ(stored->GetSequence(), PROPERTY_ANY_SEQUENCE);
    EXPECT_TRUE(stored->IsNull()) << "override cleared";

    // These writes go through the interface yet show in the stored pointer, so the object handed
    // out works on the application's property and not on a copy.
    ASSERT_EQ(first->put_Color(0x00FF00), S_OK);
    ASSERT_EQ(first->put_LineStyle(3), S_OK);  // overrides again
    EXPECT_FALSE(stored->IsNull());
    const Ptr<IMapProperty> second = PropertyOf(Script().call("GetClassProperty", {Long(SET), Long(CLASS)}));
    ASSERT_TRUE(second);
    // The same address means that the second call found the property and did not replace it.
    EXPECT_EQ(GetCoreApp()->GetClassProperty(CLASS, SET), stored) << "the same stored property";
    std::uint32_t colour = 0;
    ASSERT_EQ(second->get_Color(&colour), S_OK);
    EXPECT_EQ(colour, 0x00FF00u) << "the values written through the first";
    // Asking for the property has a side effect: the override set through the first object is
    // cleared again, while the colour written with it stays.
    EXPECT_TRUE(stored->IsNull());
    EXPECT_EQ(stored->GetSequence(), PROPERTY_ANY_SEQUENCE);
}

// Registering gathers set numbers without duplicates and in ascending order. Committing turns them
// into entries of the document's property map, and after that both members leave things as they
// are.
TEST_F(DocumentPropertiesTest, PropertySetsRegisterUntilCommittedAndCommitOnce) {
    Script().call("RegisterPropertySet", {Long(3)});
    Script().call("RegisterPropertySet", {Long(1)});
    Script().call("RegisterPropertySet", {Long(3)});
    EXPECT_EQ(Integers(Script().get("RegisteredPropertySets")), (std::vector<std::int32_t>{1, 3}));

    Script().call("CommitPropertySets");
    // Two sets were registered, but the map has three entries because it is filled up to the
    // highest number, 3, and so includes the gap at 2.
    const std::int16_t entries = m_pDoc->GetPropertyMap()->GetCount();
    EXPECT_EQ(entries, 3) << "sets 1, 2 and 3";
    // Set 8 comes too late: had it been taken, the second commit would have changed the count and
    // the list read below.
    Script().call("RegisterPropertySet", {Long(8)});
    Script().call("CommitPropertySets");
    EXPECT_EQ(m_pDoc->GetPropertyMap()->GetCount(), entries);
    EXPECT_EQ(Integers(Script().get("RegisteredPropertySets")), (std::vector<std::int32_t>{1, 2, 3}));
}

// The argument works both ways: the set number goes in and its sequence comes out in the same
// variable, so the test loads the variable again before each call.
TEST_F(DocumentPropertiesTest, CurrentSequenceReadsTheSetFromItsArgument) {
    Script().call("RegisterPropertySet", {Long(5)});
    std::int32_t value = 5;
    ASSERT_EQ(face->get_CurrentSequence(&value), S_OK);
    EXPECT_EQ(value, 1);
    Script().call("PropertyChanged", {Long(5)});
    value = 5;
    ASSERT_EQ(face->get_CurrentSequence(&value), S_OK);
    EXPECT_EQ(value, 2) << "a change steps the set's sequence";
    // Set 9 was never registered. That is not a failure: the call returns S_OK with 0xFFFF in
    // place of a sequence.
    value = 9;
    ASSERT_EQ(face->get_CurrentSequence(&value), S_OK);
    EXPECT_EQ(value, 0xFFFF) << "a set without a sequence";

    // Late-bound the set is 0.
    EXPECT_EQ(Script().get("CurrentSequence").lVal, 0xFFFF);
    // Once set 0 exists, the late-bound read finds it and answers its first sequence, 1.
    Script().call("RegisterPropertySet", {Long(0)});
    EXPECT_EQ(Script().get("CurrentSequence").lVal, 1);
}

TEST_F(DocumentPropertiesTest, FontsMapThroughTheDocumentsFontMap) {
    // NEW_FONT_CODE leaves the choice of code to the document, which takes 2 here; the next call
    // names its code, 10, itself.
    Script().call("MapFont", {Long(NEW_FONT_CODE), Text(u"Sans"), Text(u"Arial")});
    Script().call("MapFont", {Long(10), Text(u"Caf\u00e9"), Text(u"Courier New")});
    const clsFontMap* map = m_pDoc->GetFontMap();
    EXPECT_STREQ(map->GetPhysicalName(2), "Arial");
    EXPECT_STREQ(map->GetFontName(10), "Caf\xC3\xA9") << "texts reach the core as UTF-8";

    struct Case {
        const char* member;
        const char16_t* name;
        std::int32_t code;
    };
    // Lookups ignore case, as the rows sans and courier new show, and each member searches its own
    // kind of name: Arial is a physical name, so LogicalFontCode answers 0 for it, the answer for
    // a name not found. The Roman pair, which this test does not map, answers -1.
    const Case cases[] = {
        {"LogicalFontCode", u"sans", 2},          {"LogicalFontCode", u"ROMAN", -1},
        {"LogicalFontCode", u"Arial", 0},         {"LogicalFontCode", u"Caf\u00e9", 10},
        {"PhysicalFontCode", u"courier new", 10}, {"PhysicalFontCode", u"Times New Roman", -1},
        {"PhysicalFontCode", u"Sans", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Script().get(c.member, {Text(c.name)}).lVal, c.code) << c.member;
    // The names come in order of code, not alphabetically: Sans has 2 and the last name 10.
    EXPECT_EQ(Strings(Script().get("LogicalFonts")), (std::vector<std::string>{"Roman", "Sans", "Caf\xC3\xA9"}));

    // A code mapped again takes the new names.
    Script().call("MapFont", {Long(2), Text(u"Mono"), Text(u"Courier New")});
    // Remapping code 2 replaced both of its names, so Sans is gone. Courier New now stands under 2
    // and 10.
    EXPECT_EQ(Script().get("LogicalFontCode", {Text(u"Sans")}).lVal, 0);
    EXPECT_EQ(Script().get("PhysicalFontCode", {Text(u"Courier New")}).lVal, 2) << "the lowest code first";
    EXPECT_EQ(com::failure_of([&] { Script().get("PhysicalFonts"); }), E_NOTIMPL);
}

// A MapDocument can be made over no document. Creation succeeds, and it is each call that fails.
TEST(DocumentPropertiesWithoutDocument, EveryMemberIsAnInvalidObject) {
    const Ptr<IMapDocument> face = Ptr<IMapDocument>::adopt(NewMapDocument(nullptr));
    ASSERT_TRUE(face);
    const Late script(face.get());
    // The arguments have the types that the other tests pass with success, so the failure comes
    // from the absent document and not from a conversion.
    const std::vector<std::pair<const char*, std::vector<Variant>>> calls = {
        {"GetNextReference", {Long(0)}},
        {"RegisterReferenceProperty", {Long(1)}},
        {"GetClassProperty", {Long(1), Long(2)}},
        {"RefreshMarkup", {Variant(std::int16_t{0})}},
        {"MapFont", {Long(1), Text(u"a"), Text(u"b")}},
        {"CommitPropertySets", {}},
    };
    for (const auto& [name, args] : calls)
        EXPECT_EQ(com::failure_of([&] { script.call(name, args); }), E_INVALID_OBJECT) << name;
    // Property reads take the same path to failure as the method calls above.
    EXPECT_EQ(com::failure_of([&] { script.get("MarkupFilterMask"); }), E_INVALID_OBJECT);
    EXPECT_EQ(com::failure_of([&] { script.get("LogicalFonts"); }), E_INVALID_OBJECT);
}
