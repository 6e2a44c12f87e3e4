// MapProperty driven late-bound as scripts drive it: how each member maps onto the display
// property record, the colour, style and scale conversions, reference properties, node marks,
// and what an object whose record or owner is gone answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OARENDER.h"
#include "core/document/COREDOC.h"
#include "core/objects/PMAP.h"
#include "core/objects/PROPERTY.h"
#include "core/view/COREAPP.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

// File-local names live in their own namespace: the tests compile in unity batches.
namespace oamapprop_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

constexpr std::uint32_t TAG = 7;

Late LateOf(IMapProperty* property) {
    Late late(static_cast<com::IDispatch*>(property));
    if (property) property->Release();
    return late;
}

// Any numeric result as a number; booleans read -1 or 0, colours their 32 bits signed.
double Number(const Variant& v) {
    switch (v.vt) {
        case com::VT_BOOL: return v.boolVal;
        case com::VT_I2: return v.iVal;
        case com::VT_I4: return v.lVal;
        case com::VT_R8: return v.dblVal;
        default: ADD_FAILURE() << "unexpected type " << v.vt; return 0;
    }
}
constexpr double Colour(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

// A current document whose reference-property map holds TAG: red, line style 2, thickness 5,
// priority 9, node marks 1 (16 in place).
class MapPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = GetCoreApp()->SetDoc(&doc);
        clsProperty referenced(0x0000FF, 5, 2, 3, 1, 2, 3, clsPropertyFlags{});
        referenced.SetPriority(9);
        referenced.ResetNodeMarks(1);
        doc.GetReferenceProperties()->Set(TAG, &referenced);
    }
    void TearDown() override { GetCoreApp()->SetDoc(previous); }

    Late Over(clsProperty* property) { return LateOf(NewMapProperty(property, &doc)); }

    clsCoreDoc doc;
    clsCoreDoc* previous = nullptr;
};

struct Read {
    const char* member;
    double expected;
    std::optional<std::int32_t> index = std::nullopt;
};
struct Case {
    const char* what;
    std::function<void(const Late&)> act;
    std::vector<Read> reads;
};

TEST_F(MapPropertyTest, MembersMapOntoTheRecord) {
    const Variant yes(true), no(false);
    auto put = [](const char* member, Variant value) {
        return [=](const Late& p) { p.put(member, value); };
    };
    const std::vector<Case> cases = {
        {"transparent colour", put("Color", Variant(std::int32_t(0xFF000000u))),
         {{"Color", Colour(0xFF000000u)}, {"UseForSymbols", 0}}},
        {"red", put("Color", Variant(std::int32_t{0x0000FF})), {{"Color", 0x0000FF}, {"UseForSymbols", -1}}},
        {"components keep their top five bits", put("Color", Variant(std::int32_t{0x123456})), {{"Color", 0x103050}}},
        {"a full component stays full", put("Color", Variant(std::int32_t{0xFF07FF})), {{"Color", 0xFF00FF}}},
        {"system colours count as transparent", put("Color", Variant(std::int32_t(0x80000005u))),
         {{"Color", Colour(0xFF000000u)}, {"UseForSymbols", 0}}},
        {"UseForSymbols off", put("UseForSymbols", no), {{"Color", Colour(0xFF000000u)}}},
        {"line and fill style together", put("LineStyle", Variant(std::int16_t{0x57})),
         {{"LineStyleOnly", 7}, {"FillStyle", 5}, {"LineStyle", 0x57}}},
        {"styles are masked", put("FillStyle", Variant(std::int32_t{0x3F})), {{"FillStyle", 31}, {"LineStyleOnly", 0}}},
        {"priority below 0", put("Priority", Variant(std::int16_t{-5})), {{"Priority", 0}}},
        {"priority above 255", put("Priority", Variant(std::int16_t{300})), {{"Priority", 255}}},
        {"fill colour keeps its colour when made transparent",
         [&](const Late& p) {
             p.put("FillBackColor", Variant(std::int32_t{0x00FF00}));
             p.put("FillBackColorTransparent", yes);
         },
         {{"FillBackColor", Colour(0xFF00FF00u)}, {"FillBackColorTransparent", -1}}},
        {"minimum scale at or below", put("MinScale", Variant(1234.0)), {{"MinScale", 1200}}},
        {"maximum scale at or above", put("MaxScale", Variant(1234.0)), {{"MaxScale", 1250}}},
        {"a scale on a step", [](const Late& p) { p.call("SetScales", {Variant(50.0), Variant(50.0)}); },
         {{"MinScale", 50}, {"MaxScale", 50}}},
        {"below the first step", [](const Late& p) { p.call("SetScales", {Variant(10.0), Variant(10.0)}); },
         {{"MinScale", 0}, {"MaxScale", 50}}},
        {"a representative fraction", put("MinScale", Variant(0.0005)), {{"MinScale", 2000}}},
        {"a negative scale counts by its size", put("MinScale", Variant(-0.02)), {{"MinScale", 50}}},
        {"past the last step the last step", put("MaxScale", Variant(1e12)), {{"MaxScale", 7500000}}},
        {"a reference", put("Reference", Variant(std::int32_t{TAG})), {{"Reference", TAG}, {"Sequence", 63}}},
        {"a reference keeps its tag",
         [](const Late& p) {
             p.put("Reference", Variant(std::int32_t{TAG}));
             p.put("Color", Variant(std::int32_t{0x00FF00}));
             p.put("LineThickness", Variant(std::int16_t{12}));
             p.put("UseForSymbols", Variant(false));
             p.call("SetVisuals", {Variant(std::int32_t{0xFF}), Variant(std::int32_t{1}), Variant(std::int16_t{3}),
                                   Variant(std::int32_t{4}), Variant(std::int32_t{0}), Variant(std::int32_t{0}),
                                   Variant(true)});
         },
         {{"Reference", TAG}, {"LineStyleOnly", 1}, {"FillStyle", 4}}},
        {"Null makes a reference literal",
         [](const Late& p) {
             p.put("Reference", Variant(std::int32_t{TAG}));
             p.call("Null");
         },
         {{"Reference", 0}}},
        {"marks in place", put("NodeMarkArraySize", Variant(std::int32_t{5})), {{"NodeMarkArraySize", 16}}},
        {"a mark array",
         [](const Late& p) {
             p.put("NodeMark", Variant(std::int16_t{2}), std::vector<Variant>{Variant(std::int32_t{15})});
             p.put("NodeMarkArraySize", Variant(std::int32_t{40}));
             p.put("NodeMark", Variant(std::int16_t{3}), std::vector<Variant>{Variant(std::int32_t{39})});
             p.put("NodeMark", Variant(std::int16_t{3}), std::vector<Variant>{Variant(std::int32_t{40})});
         },
         {{"NodeMarkArraySize", 40}, {"NodeMark", 2, 15}, {"NodeMark", 3, 39}, {"NodeMark", 0, 40}}},
        {"marks keep two bits", [](const Late& p) {
             p.put("NodeMark", Variant(std::int16_t{7}), std::vector<Variant>{Variant(std::int32_t{1})});
         },
         {{"NodeMark", 3, 1}, {"NodeMark", 0, 0}}},
        {"an index counts by its low 16 bits", [](const Late& p) {
             p.put("NodeMark", Variant(std::int16_t{2}), std::vector<Variant>{Variant(std::int32_t{0x10003})});
         },
         {{"NodeMark", 2, 3}}},
        {"reset marks", [](const Late& p) { p.call("ResetNodeMarks", {Variant(std::int16_t{2})}); },
         {{"NodeMark", 2, 0}, {"NodeMark", 2, 15}}},
        {"rendering type 1 keeps the style",
         [](const Late& p) {
             p.put("Style", Variant(std::int32_t{77}));
             p.put("RenderingAttrType", Variant(std::int32_t{1}));
         },
         {{"Style", 77}, {"RenderingAttrType", 1}}},
        {"rendering type 0 clears it",
         [](const Late& p) {
             p.put("Style", Variant(std::int32_t{77}));
             p.put("RenderingAttrType", Variant(std::int32_t{0}));
         },
         {{"Style", 0}, {"RenderingAttrType", 0}}},
        {"bitmaps in their order",
         [](const Late& p) {
             p.call("SetBitmaps", {Variant(std::int16_t{1}), Variant(std::int16_t{2}), Variant(std::int16_t{7})});
         },
         {{"NearNodeBitmapNumber", 1}, {"FarNodeBitmapNumber", 2}, {"NodeBitmapNumber", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsProperty record;
        Late p = Over(&record);
        c.act(p);
        for (const Read& r : c.reads) {
            SCOPED_TRACE(r.member);
            const Variant got = r.index ? p.get(r.member, {Variant(*r.index)}) : p.get(r.member);
            EXPECT_EQ(Number(got), r.expected);
        }
    }
}

// What the members leave in the record's flags, which no member reads back.
TEST_F(MapPropertyTest, StylePutsClearNullAndTheSetMethodsLeaveIt) {
    clsProperty record;
    record.SetNull(true);
    Late p = Over(&record);
    p.call("SetProperties", {Variant(std::int32_t{0xFF}), Variant(std::int16_t{0x21}), Variant(std::int16_t{4}),
                             Variant(false)});
    EXPECT_TRUE(record.IsNull());
    EXPECT_EQ(record.GetLineStyle(), 0x21);
    EXPECT_EQ(record.GetLineThickness(), 4);
    EXPECT_FALSE(record.IsVisible());
    p.call("SetFlags", {Variant(true), Variant(false), Variant(true), Variant(true)});
    EXPECT_TRUE(record.IsSelectable());
    EXPECT_FALSE(record.IsHitable());
    EXPECT_TRUE(record.IsLocked());
    EXPECT_TRUE(record.IsSnapRequired());
    EXPECT_TRUE(record.IsNull());
    const std::pair<const char*, Variant> stylePuts[] = {{"LineStyle", Variant(std::int16_t{1})},
                                                         {"FillStyle", Variant(std::int32_t{1})},
                                                         {"LineStyleOnly", Variant(std::int32_t{1})}};
    for (const auto& [member, value] : stylePuts) {
        record.SetNull(true);
        p.put(member, value);
        EXPECT_FALSE(record.IsNull()) << member;
    }
}

TEST_F(MapPropertyTest, ResetNodeMarksRefusesAValueThatIsNoShort) {
    clsProperty record;
    Late p = Over(&record);
    p.put("NodeMark", Variant(std::int16_t{1}), std::vector<Variant>{Variant(std::int32_t{4})});
    for (const Variant& bad : {Variant::from_utf8("many"), Variant(std::int32_t{70000})}) {
        EXPECT_EQ(com::failure_of([&] { p.call("ResetNodeMarks", {bad}); }), E_FAIL);
        EXPECT_EQ(record.GetNodeMark(4), 1) << "marks unchanged";
    }
    record.SetNodeMark(2, 3);
    p.call("ResetNodeMarks");  // missing: 0
    EXPECT_EQ(record.GetNodeMark(2), 0);
    EXPECT_EQ(record.GetNodeMark(4), 0);
}

TEST_F(MapPropertyTest, DereferenceTakesTheReferencedPropertysFields) {
    struct {
        const char* what;
        std::vector<Variant> args;
        int markAfter;
    } const cases[] = {
        {"without an argument the marks come too", {}, 1},
        {"True keeps them", {Variant(true)}, 2},
        {"a value that is no number counts as 0", {Variant::from_utf8("x")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsProperty record;
        record.ResetNodeMarks(2);
        record.SetMinScale(5000);
        Late p = Over(&record);
        p.put("Reference", Variant(std::int32_t{TAG}));
        p.call("Dereference", c.args);
        EXPECT_EQ(Number(p.get("Reference")), 0);
        EXPECT_EQ(Number(p.get("Color")), 0x0000FF);
        EXPECT_EQ(Number(p.get("LineThickness")), 5);
        EXPECT_EQ(Number(p.get("Priority")), 9);
        EXPECT_EQ(Number(p.get("MinScale")), 5000) << "scale steps are not taken over";
        EXPECT_EQ(Number(p.get("NodeMark", {Variant(std::int32_t{3})})), c.markAfter);
        EXPECT_TRUE(record.IsChanged());
    }

    // A tag the document lacks resets the record; a literal record is left alone.
    clsProperty record;
    record.SetPriority(4);
    Late p = Over(&record);
    p.call("Dereference");
    EXPECT_EQ(Number(p.get("Priority")), 4);
    p.put("Reference", Variant(std::int32_t{99}));
    p.call("Dereference");
    EXPECT_EQ(Number(p.get("Priority")), 0);
    EXPECT_EQ(Number(p.get("Reference")), 0);
    EXPECT_EQ(Number(p.get("FillStyle")), 15);
    EXPECT_EQ(Number(p.get("Sequence")), 0);
}

TEST_F(MapPropertyTest, GetReferencedGivesTheDocumentsProperty) {
    clsProperty record;
    Late p = Over(&record);
    EXPECT_EQ(p.call("GetReferenced").vt, com::VT_DISPATCH);
    EXPECT_EQ(p.call("GetReferenced").pdispVal, nullptr) << "a literal record";
    p.put("Reference", Variant(std::int32_t{99}));
    EXPECT_EQ(p.call("GetReferenced").pdispVal, nullptr) << "a tag the document lacks";

    p.put("Reference", Variant(std::int32_t{TAG}));
    Late referenced(p.call("GetReferenced"));
    ASSERT_TRUE(referenced);
    EXPECT_EQ(Number(referenced.get("Color")), 0x0000FF);
    referenced.put("Priority", Variant(std::int16_t{20}));
    EXPECT_EQ(doc.GetReferenceProperties()->Lookup(TAG)->GetPriority(), 20) << "the document's own entry";
}

TEST_F(MapPropertyTest, TwoObjectsOverOneRecordSeeEachOtherAtOnce) {
    clsProperty record;
    Late a = Over(&record);
    Late b = Over(&record);
    a.put("Color", Variant(std::int32_t{0x0000FF}));
    b.put("Priority", Variant(std::int16_t{12}));
    a.put("NodeMarkArraySize", Variant(std::int32_t{20}));
    EXPECT_EQ(Number(b.get("Color")), 0x0000FF);
    EXPECT_EQ(Number(a.get("Priority")), 12);
    EXPECT_EQ(Number(b.get("NodeMarkArraySize")), 20);
}

// Every member checks for its record first: gone, it answers "Invalid object" and touches
// nothing. Under ASan this also shows no member reaches the freed record.
TEST(MapPropertyOwner, AGoneOwnerOrNoRecordIsAnInvalidObject) {
    auto* owner = new clsCoreDoc;
    clsProperty* record = owner->GetAreaAnnotationProperty();
    Late kept = LateOf(NewMapProperty(record, owner));
    kept.put("Priority", Variant(std::int16_t{3}));
    EXPECT_EQ(Number(kept.get("Priority")), 3);
    delete owner;

    clsProperty detachedRecord;
    IMapProperty* detached = NewMapProperty(&detachedRecord);
    DetachRenderService(detached);
    Late none = LateOf(detached);
    for (const Late* p : {&kept, &none}) {
        EXPECT_EQ(com::failure_of([&] { p->get("Color"); }), E_INVALID_OBJECT);
        EXPECT_EQ(com::failure_of([&] { p->put("Priority", Variant(std::int16_t{1})); }), E_INVALID_OBJECT);
        EXPECT_EQ(com::failure_of([&] { p->call("ResetNodeMarks", {Variant::from_utf8("x")}); }), E_INVALID_OBJECT);
        EXPECT_EQ(com::failure_of([&] { p->call("Dereference"); }), E_INVALID_OBJECT);
        EXPECT_EQ(com::failure_of([&] { p->call("GetReferenced"); }), E_INVALID_OBJECT);
        EXPECT_EQ(com::failure_of([&] { p->call("Null"); }), E_INVALID_OBJECT);
    }
    EXPECT_EQ(detachedRecord.GetPriority(), 0);
    EXPECT_FALSE(detachedRecord.IsNull());
}

}  // namespace
}  // namespace oamapprop_test
