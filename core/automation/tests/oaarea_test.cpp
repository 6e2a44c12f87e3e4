// MapArea: its members over a document's area, early- and late-bound; the sheet notices the
// document hears; the edge flags of a feature's ends; neighbours as Integers; the coverage
// shown in place; and objects a client keeps past the area.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/automation/OAAREA.h"
#include "core/automation/OABASE.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/collections_testing.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/tests/area_testing.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace oaarea_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

constexpr std::int32_t AREA = 5;
constexpr std::int32_t NOTIFY_SHEET_CHANGED = 0x2000D;
// The sheet in core units: 1000 x 4000 to 5000 x 6000 in interface units.
const Rectangle kSheet(1e6, 4e6, 4e6, 2e6);

// A borrowed object as a late-bound argument.
Variant Arg(IUnknown* object) {
    if (object) object->AddRef();
    return Variant::adopt(object);
}

// An area of the memory world with its MapArea, and what the document tells its receivers
// about sheets (sheet changes and redraws, with the rectangle they carry).
class AreaMembers : public DocumentTest {
protected:
    struct Notice {
        std::int32_t code;
        Rectangle bounds;
        Rectangle after;  // a sheet change's second rectangle, the new bounds
    };

    void SetUp() override {
        DocumentTest::SetUp();
        area = m_pWorld->MakeArea(AREA);
        area->SetSheetBounds(kSheet);
        face = Ptr<IMapArea>::adopt(NewMapArea(m_pDoc, area));
        ASSERT_TRUE(face);
        m_pDoc->AddHandler(this, &AreaMembers::Heard);
    }
    void TearDown() override {
        m_pDoc->RemoveHandler(this);
        face.reset();
        DocumentTest::TearDown();
    }
    Late late() const { return Late(face.get()); }
    // Another area of the document with its sheet given in core units.
    clsArea* Sheet(std::int32_t id, const Rectangle& sheet) {
        clsArea* made = m_pWorld->MakeArea(id);
        made->SetSheetBounds(sheet);
        return made;
    }

    clsArea* area = nullptr;
    Ptr<IMapArea> face;
    std::vector<Notice> heard;

private:
    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if ((code != NOTIFY_SHEET_CHANGED && code != NOTIFY_REDRAW) || !parameter) return;
        const auto* rects = static_cast<Rectangle*>(parameter);
        static_cast<AreaMembers*>(context)->heard.push_back(
            {code, rects[0], code == NOTIFY_SHEET_CHANGED ? rects[1] : Rectangle()});
    }
};

TEST_F(AreaMembers, NextFeatureIDsComeFromTheCounterOrThePool) {
    struct Case {
        const char* name;
        bool pool;
        std::vector<std::int32_t> puts;  // before the reads
        std::vector<std::int32_t> reads;
    };
    const Case cases[] = {
        {"a fresh counter starts at 1, each read takes one", false, {}, {1, 2, 3}},
        {"a value below the counter is ignored", false, {10, 5}, {10, 11}},
        {"a value above the counter is taken", false, {10, 20}, {20, 21}},
        {"a pool hands out its lowest free IDs and ignores puts", true, {20}, {1, 2}},
    };
    std::int32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ptr<IMapArea> other = Ptr<IMapArea>::adopt(NewMapArea(m_pDoc, m_pWorld->MakeArea(++id, c.pool)));
        for (std::int32_t value : c.puts) Late(other.get()).put("NextFeatureID", Variant(value));
        std::vector<std::int32_t> reads;
        for (std::size_t i = 0; i < c.reads.size(); ++i) reads.push_back(Late(other.get()).get("NextFeatureID").lVal);
        EXPECT_EQ(reads, c.reads);
    }
    // What is no feature ID is refused and the counter goes on: the unassigned mark would
    // restart it at 1, a negative value wrap it.
    Ptr<IMapArea> counted = Ptr<IMapArea>::adopt(NewMapArea(m_pDoc, m_pWorld->MakeArea(++id, false)));
    EXPECT_EQ(Late(counted.get()).get("NextFeatureID").lVal, 1);
    for (const std::int32_t refused : {0x7FFFFFFF, -1, 0})
        EXPECT_EQ(counted->put_NextFeatureID(refused), E_INVALIDARG) << refused;
    EXPECT_EQ(Late(counted.get()).get("NextFeatureID").lVal, 2);
}

// Each sheet change stores the new bounds and tells the document once, with the old bounds
// and then the new (the views redraw both); a redraw of the annotation carries the sheet as it
// stands. Values in interface units.
TEST_F(AreaMembers, SheetChangesTellTheDocumentWithTheOldBounds) {
    struct Case {
        const char* name;
        std::function<void(const Late&)> change;
        Rectangle sheet;                   // afterwards, core units
        std::vector<std::int32_t> codes;   // heard, each with the sheet as it was before
    };
    const Case cases[] = {
        {"SheetLeft", [](const Late& a) { a.put("SheetLeft", Variant(-2.0)); }, Rectangle(-2000, 4e6, 4e6, 2e6),
         {NOTIFY_SHEET_CHANGED}},
        {"SheetBottom", [](const Late& a) { a.put("SheetBottom", Variant(3.5)); }, Rectangle(1e6, 3500, 4e6, 2e6),
         {NOTIFY_SHEET_CHANGED}},
        {"SheetWidth 500 is 500000 units", [](const Late& a) { a.put("SheetWidth", Variant(500.0)); },
         Rectangle(1e6, 4e6, 500000, 2e6), {NOTIFY_SHEET_CHANGED}},
        {"SheetHeight, negative kept", [](const Late& a) { a.put("SheetHeight", Variant(-7.0)); },
         Rectangle(1e6, 4e6, 4e6, -7000), {NOTIFY_SHEET_CHANGED}},
        {"SetSheetBounds",
         [](const Late& a) {
             Ptr<IMapRectangle> r = Ptr<IMapRectangle>::adopt(NewMapRectangle(Rectangle(10, 20, 30, 40)));
             a.call("SetSheetBounds", {Arg(r.get())});
         },
         Rectangle(10, 20, 30, 40), {NOTIFY_SHEET_CHANGED}},
        {"Expand within the sheet changes nothing",
         [](const Late& a) {
             a.call("ExpandSheetToEnclose", {Variant(1000.0), Variant(4000.0), Variant(4000.0), Variant(2000.0)});
         },
         kSheet, {}},
        {"Expand past the sheet grows it",
         [](const Late& a) {
             a.call("ExpandSheetToEnclose", {Variant(4000.0), Variant(5000.0), Variant(2000.0), Variant(3000.0)});
         },
         Rectangle(1e6, 4e6, 5e6, 4e6), {NOTIFY_SHEET_CHANGED}},
        {"SetAnnotation redraws the sheet",
         [](const Late& a) {
             a.call("SetAnnotation", {Variant::from_utf8("Sheet 7"), Variant(std::int16_t{3}),
                                      Variant(std::int16_t{2}), Variant(4.0), Variant(0.5)});
         },
         kSheet, {NOTIFY_REDRAW}},
    };
    // The document's base sheet spans the other areas' sheets: with the default area's sheet
    // empty, it is this one's once the document has heard.
    m_pDoc->GetArea(memworld::MemoryWorld::DEFAULT_AREA)->SetSheetBounds(Rectangle());
    const auto base = [this] { return m_pDoc->GetArea(SYSTEM_AREA_ID)->GetSheetBounds(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area->SetSheetBounds(kSheet);
        m_pDoc->GetArea(SYSTEM_AREA_ID)->SetSheetBounds(kSheet);
        heard.clear();
        c.change(late());
        ExpectSameRect(area->GetSheetBounds(), c.sheet);
        ExpectSameRect(base(), c.sheet);
        std::vector<std::int32_t> codes;
        for (const Notice& n : heard) {
            codes.push_back(n.code);
            ExpectSameRect(n.bounds, kSheet);
            if (n.code == NOTIFY_SHEET_CHANGED) ExpectSameRect(n.after, c.sheet);
        }
        EXPECT_EQ(codes, c.codes);
    }
    // The annotation settings, the height in core units.
    EXPECT_EQ(AnnotationOf(*area), (AreaAnnotation{"Sheet 7", 3, 2, 4000.0, 0.5}));
}

TEST_F(AreaMembers, SheetAndFeatureBoundsReadInInterfaceUnits) {
    area->SetFeatureBounds(Rectangle(2e6, 4.5e6, 1e6, 5e5));
    const Late a = late();
    EXPECT_EQ(a.get("SheetLeft").dblVal, 1000.0);
    EXPECT_EQ(a.get("SheetBottom").dblVal, 4000.0);
    EXPECT_EQ(a.get("SheetWidth").dblVal, 4000.0);
    EXPECT_EQ(a.get("SheetHeight").dblVal, 2000.0);
    EXPECT_EQ(a.get("FeaturesLeft").dblVal, 2000.0);
    EXPECT_EQ(a.get("FeaturesBottom").dblVal, 4500.0);
    EXPECT_EQ(a.get("FeaturesWidth").dblVal, 1000.0);
    EXPECT_EQ(a.get("FeaturesHeight").dblVal, 500.0);

    // Copies in core units: changing one leaves the area alone.
    IMapRectangle* sheet = nullptr;
    ASSERT_EQ(face->GetSheetBounds(&sheet), S_OK);
    const Ptr<IMapRectangle> heldSheet = Ptr<IMapRectangle>::adopt(sheet);
    Rectangle copy;
    ASSERT_TRUE(EngineRectangleOf(sheet, &copy));
    ExpectSameRect(copy, kSheet);
    const Variant features = a.call("GetFeatureBounds");
    ASSERT_TRUE(EngineRectangleOf(features.punkVal, &copy));
    ExpectSameRect(copy, area->GetFeatureBounds());

    struct Case {
        double x, y, width, height;
        bool encloses;
    };
    const Case cases[] = {
        {1000, 4000, 4000, 2000, true},  // the sheet itself: edges count
        {2000, 4500, 10, 10, true},
        {999.999, 4500, 10, 10, false},  // a micro-unit past the west edge
        {4000, 5000, 1001, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.call("SheetEncloses", {Variant(c.x), Variant(c.y), Variant(c.width), Variant(c.height)}).boolVal,
                  ToVariantBool(c.encloses))
            << c.x << " " << c.width;
}

// Only the engine's own rectangle is read; anything else changes nothing and tells nobody.
TEST_F(AreaMembers, SetSheetBoundsRefusesAForeignRectangle) {
    EXPECT_EQ(face->SetSheetBounds(nullptr), E_FAIL);
    Ptr<IMapArea> other = Ptr<IMapArea>::adopt(NewMapArea(m_pDoc, area));
    EXPECT_EQ(com::failure_of([&] { late().call("SetSheetBounds", {Arg(other.get())}); }), E_FAIL);
    ExpectSameRect(area->GetSheetBounds(), kSheet);
    EXPECT_TRUE(heard.empty());
}

TEST_F(AreaMembers, ValuesRoundTripAsStored) {
    struct Case {
        const char* name;
        Variant put;
        std::function<void(const Variant&)> check;  // of the value read back
    };
    const double date = 45000.5;  // noon, so no time zone moves the day
    const Case cases[] = {
        {"SheetName", Variant::from_utf8("North 12"),
         [](const Variant& v) { EXPECT_EQ(com::bstr_to_utf8(v.bstrVal), "North 12"); }},
        {"Scale", Variant(std::int32_t{0}), [](const Variant& v) { EXPECT_EQ(v.lVal, 0); }},
        {"CharacteristicSize", Variant(std::int16_t{-300}), [](const Variant& v) {
             EXPECT_EQ(v.vt, com::VT_I2);
             EXPECT_EQ(v.iVal, -300);
         }},
        {"Timestamp", Variant::from_date(date), [&](const Variant& v) {
             EXPECT_EQ(v.vt, com::VT_DATE);
             EXPECT_DOUBLE_EQ(v.dblVal, date);
         }},
        {"ReadOnly", Variant(true), [](const Variant& v) { EXPECT_EQ(v.boolVal, com::VARIANT_TRUE); }},
        {"DrawsOutlineAndGrid", Variant(false), [](const Variant& v) { EXPECT_EQ(v.boolVal, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        late().put(c.name, c.put);
        c.check(late().get(c.name));
    }
    EXPECT_EQ(area->GetSheetName(), "North 12");
    EXPECT_EQ(area->GetCharacteristicSize(), -300);
    EXPECT_TRUE(area->IsReadOnly());
    EXPECT_FALSE(area->GetDrawsOutlineAndGrid());
    EXPECT_EQ(static_cast<std::time_t>(area->GetTimestamp().GetValue()), OleDateToTime(date));
    // Dates the stamp cannot hold are refused, the stamp kept: 1 Jan 1900, 1 Jan 2200.
    for (const double outside : {1.0, 109574.0}) {
        EXPECT_EQ(face->put_Timestamp(outside), E_INVALIDARG) << outside;
        EXPECT_EQ(static_cast<std::time_t>(area->GetTimestamp().GetValue()), OleDateToTime(date));
    }

    // Any non-zero boolean is true, and goes out as -1.
    EXPECT_EQ(face->put_ReadOnly(0), S_OK);
    EXPECT_EQ(face->put_ReadOnly(5), S_OK);
    VARIANT_BOOL readOnly = 0;
    EXPECT_EQ(face->get_ReadOnly(&readOnly), S_OK);
    EXPECT_EQ(readOnly, com::VARIANT_TRUE);

    // What only the engine sets.
    area->SetFileName("sheet5.dat");
    EXPECT_EQ(com::bstr_to_utf8(late().get("FileName").bstrVal), "sheet5.dat");
    EXPECT_EQ(com::bstr_to_utf8(late().get("NUSLAnnotation").bstrVal), "");
    area->SetNUSLAnnotation("NUSL 3");
    EXPECT_EQ(com::bstr_to_utf8(late().get("NUSLAnnotation").bstrVal), "NUSL 3");
    EXPECT_EQ(late().get("IsSystemArea").boolVal, 0);
    Ptr<IMapArea> system = Ptr<IMapArea>::adopt(NewMapArea(m_pDoc, m_pDoc->GetArea(SYSTEM_AREA_ID)));
    EXPECT_EQ(Late(system.get()).get("IsSystemArea").boolVal, com::VARIANT_TRUE);
    EXPECT_EQ(late().get("AreaID").lVal, AREA);
}

// Exact comparisons with the sheet's edges; near is the first point, far the last (the first
// again for a closed feature).
TEST_F(AreaMembers, FeatureEdgeFlagsTellWhichEdgesTheEndsLieOn) {
    // Points to the micro-unit (precision 0), so that one inside the edge stays there.
    const auto P = [](double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); };
    const clsDPoint sw = P(1e6, 4e6), ne = P(5e6, 6e6), inside = P(3e6, 5e6);
    struct Case {
        const char* name;
        std::vector<clsDPoint> points;
        bool closed;
        std::int16_t flags;
    };
    const Case cases[] = {
        {"closed from the south-west corner", {sw, inside, P(5e6, 4e6)}, true, 170},
        {"open, south-west to north-east", {sw, inside, ne}, false,
         feNearSouth | feNearWest | feFarNorth | feFarEast},
        {"a micro-unit inside the west edge", {P(1e6 + 1, 4e6), inside}, false, feNearSouth},
        {"a micro-unit inside the corners", {P(1e6 + 1, 4e6 + 1), P(5e6 - 1, 6e6 - 1)}, false, 0},
        {"on the east edge past the sheet", {inside, P(5e6, 9e6)}, false, feFarEast},
        {"no points", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Added to an empty line, whose working list keeps every micro-unit.
        auto line = Line({}, c.closed);
        line->AddPoints(static_cast<std::int32_t>(c.points.size()), c.points.data());
        IUnknown* wrapper = nullptr;
        ASSERT_EQ(GetObjectInterface(line.get(), com::IID_IUnknown, reinterpret_cast<void**>(&wrapper)), S_OK);
        const Ptr<IUnknown> held = Ptr<IUnknown>::adopt(wrapper);
        EXPECT_EQ(late().get("FeatureEdgeFlags", {Arg(wrapper)}).iVal, c.flags);
    }
    std::int16_t flags = 99;
    EXPECT_EQ(face->get_FeatureEdgeFlags(nullptr, &flags), E_FAIL);
    EXPECT_EQ(face->get_FeatureEdgeFlags(face.get(), &flags), E_FAIL) << "no feature";
    EXPECT_EQ(flags, 99);
}

TEST_F(AreaMembers, NeighboursComeAsIntegersOfAreaIDs) {
    Sheet(6, Rectangle(1e6, 6e6, 4e6, 2e6));   // north
    Sheet(7, Rectangle(2e6, 2e6, 1e6, 2e6));   // south, narrower
    Sheet(8, Rectangle(5e6, 4e6, 1e6, 2e6));   // east
    Sheet(9, Rectangle(1e6, 6e6 + 1, 4e6, 2e6));  // a micro-unit above the north one's edge

    std::vector<std::int32_t> seen;
    const Variant northAndSouth = late().call("NeighboursOf", {Variant(std::int16_t{noNorth | noSouth})});
    Late(northAndSouth).for_each([&](const Variant& v) {
        EXPECT_EQ(v.vt, com::VT_I4);
        seen.push_back(v.lVal);
    });
    EXPECT_EQ(seen, (std::vector<std::int32_t>{6, 7}));

    IIntegers* all = nullptr;
    ASSERT_EQ(face->NeighboursOf(noNorth | noSouth | noEast | noWest, &all), S_OK);
    const Ptr<IIntegers> heldAll = Ptr<IIntegers>::adopt(all);
    EXPECT_EQ(collectionstest::ValuesOf(all), (std::vector<std::int32_t>{6, 7, 8}));

    struct Case {
        std::int32_t id;
        bool neighbour;
    };
    const Case cases[] = {{6, true}, {8, true}, {9, false}, {AREA, false}, {SYSTEM_AREA_ID, false}, {77, false}};
    for (const Case& c : cases)
        EXPECT_EQ(late().call("IsNeighbourOf", {Variant(c.id)}).boolVal, ToVariantBool(c.neighbour)) << c.id;
}

TEST_F(AreaMembers, CoverageNeighboursAreThoseWhoseCoveragesMeet) {
    memworld::SetRectangleRegion(area->GetCoverage(), kSheet);
    clsArea* touching = Sheet(6, Rectangle(5e6, 4e6, 1e6, 2e6));
    memworld::SetRectangleRegion(touching->GetCoverage(), Rectangle(5e6, 4.5e6, 1e6, 1e6));
    clsArea* apart = Sheet(7, Rectangle(5e6, 4e6, 1e6, 2e6));
    memworld::SetRectangleRegion(apart->GetCoverage(), Rectangle(5.5e6, 4.5e6, 1e5, 1e5));

    IIntegers* met = nullptr;
    ASSERT_EQ(face->NeighboursOfCoverage(&met), S_OK);
    const Ptr<IIntegers> heldMet = Ptr<IIntegers>::adopt(met);
    const auto values = collectionstest::ValuesOf(met);
    ASSERT_TRUE(values);
    // The core lists an area once for each place where the coverages meet.
    EXPECT_EQ(std::set<std::int32_t>(values->begin(), values->end()), (std::set<std::int32_t>{6}));
    EXPECT_EQ(late().call("IsNeighbourOfCoverage", {Variant(std::int32_t{6})}).boolVal, com::VARIANT_TRUE);
    EXPECT_EQ(late().call("IsNeighbourOfCoverage", {Variant(std::int32_t{7})}).boolVal, 0);
}

// The coverage is the area's own region, not a copy.
TEST_F(AreaMembers, CoverageShowsTheAreasOwnRegion) {
    const Variant coverage = late().get("Coverage");
    ASSERT_EQ(coverage.vt, com::VT_DISPATCH);
    EXPECT_EQ(GetRegionOfMapPolyRegion(coverage.pdispVal), &area->GetCoverage());
    EXPECT_EQ(Late(coverage).get("IsEmpty").boolVal, com::VARIANT_TRUE);
    memworld::SetRectangleRegion(*GetRegionOfMapPolyRegion(coverage.pdispVal), kSheet);
    EXPECT_FALSE(area->GetCoverage().IsEmpty()) << "changed through the object";
    area->GetCoverage().Empty();
    EXPECT_EQ(Late(coverage).get("IsEmpty").boolVal, com::VARIANT_TRUE) << "and seen by it";
}

// A MapArea and its coverage kept past the area's unloading find it missing: every member
// answers "Invalid object" and reads no freed memory.
TEST_F(AreaMembers, ObjectsKeptPastTheAreaAreInvalid) {
    const Variant coverage = late().get("Coverage");
    auto line = Line({clsDPoint(1e6, 4e6), clsDPoint(2e6, 5e6)});
    IUnknown* wrapper = nullptr;
    ASSERT_EQ(GetObjectInterface(line.get(), com::IID_IUnknown, reinterpret_cast<void**>(&wrapper)), S_OK);
    const Ptr<IUnknown> heldWrapper = Ptr<IUnknown>::adopt(wrapper);
    ASSERT_EQ(m_pWorld->Dataset(0).UnloadArea(AREA), DS_OK);
    ASSERT_EQ(m_pDoc->GetArea(AREA), nullptr);
    area = nullptr;

    EXPECT_EQ(GetRegionOfMapPolyRegion(coverage.pdispVal), nullptr);
    EXPECT_EQ(MapAreaTarget(face.get()), nullptr);
    try {
        Late(coverage).get("IsEmpty");
        ADD_FAILURE() << "no failure";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.hr(), E_INVALID_OBJECT);
        EXPECT_EQ(e.description(), "Invalid object");
    }

    const Ptr<IMapRectangle> rect = Ptr<IMapRectangle>::adopt(NewMapRectangle(kSheet));
    const Variant d(1.0);
    const Variant s(std::int16_t{1});
    const Variant l(std::int32_t{1});
    struct Call {
        const char* name;
        std::vector<Variant> args = {};
        bool put = false;
        Variant value = {};
    };
    const std::vector<Call> calls = {
        {"SheetName"}, {"SheetName", {}, true, Variant::from_utf8("x")}, {"FileName"}, {"GetSheetBounds"},
        {"SetSheetBounds", {Arg(rect.get())}}, {"Coverage"}, {"SheetLeft"}, {"SheetLeft", {}, true, d},
        {"SheetBottom"}, {"SheetBottom", {}, true, d}, {"SheetWidth"}, {"SheetWidth", {}, true, d},
        {"SheetHeight"}, {"SheetHeight", {}, true, d}, {"ExpandSheetToEnclose", {d, d, d, d}},
        {"SheetEncloses", {d, d, d, d}}, {"GetFeatureBounds"}, {"FeaturesLeft"}, {"FeaturesBottom"},
        {"FeaturesWidth"}, {"FeaturesHeight"}, {"Scale"}, {"Scale", {}, true, l}, {"Timestamp"},
        {"Timestamp", {}, true, Variant::from_date(1.0)}, {"ReadOnly"}, {"ReadOnly", {}, true, Variant(true)},
        {"DrawsOutlineAndGrid"}, {"DrawsOutlineAndGrid", {}, true, Variant(true)}, {"IsSystemArea"},
        {"NeighboursOf", {s}}, {"IsNeighbourOf", {l}}, {"NeighboursOfCoverage"}, {"IsNeighbourOfCoverage", {l}},
        {"SetAnnotation", {Variant::from_utf8("t"), s, s, d, d}}, {"CharacteristicSize"},
        {"CharacteristicSize", {}, true, s}, {"AreaID"}, {"NextFeatureID"}, {"NextFeatureID", {}, true, l},
        {"NUSLAnnotation"}, {"FeatureEdgeFlags", {Arg(wrapper)}},
    };
    // An object made without an area answers the same.
    const Ptr<IMapArea> orphan = Ptr<IMapArea>::adopt(NewMapArea(m_pDoc, nullptr));
    for (IMapArea* gone : {face.get(), orphan.get()}) {
        for (const Call& c : calls) {
            const HRESULT hr = com::failure_of([&] {
                if (c.put) Late(gone).put(c.name, c.value);
                else Late(gone).get(c.name, c.args);
            });
            EXPECT_EQ(hr, E_INVALID_OBJECT) << c.name << (c.put ? " put" : "");
        }
    }
    EXPECT_TRUE(heard.empty()) << "nothing was told";
}

}  // namespace
}  // namespace oaarea_test
