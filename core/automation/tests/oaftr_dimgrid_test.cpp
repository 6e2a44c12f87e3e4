// The feature face's dimension grid, floating ends and targets as a script drives them: grid
// lines refused by the limit or already there, the extent and limit in interface units, the
// undo step of each change and the dimension's notifications, an end moved to a target and
// back by undo, the targets as a collection, and every member refused on other kinds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/tests/feature_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/DIMGRID.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace oaftr_dimgrid_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Variant;
using featuretest::FeatureFace;

Variant R(double value) { return Variant(value); }
Variant S(std::int16_t value) { return Variant(value); }
Variant L(std::int32_t value) { return Variant(value); }

HRESULT Fails(auto&& call) { return com::failure_of(call); }

// The stored positions of a grid list, in core units.
std::vector<double> Positions(const clsSortedList* list) {
    std::vector<double> out;
    for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
        clsGridLineEntry entry{};
        list->GetAt(i, &entry);
        out.push_back(entry.position);
    }
    return out;
}

// The extent as (chainage min, chainage max, smaller offset, larger offset), core units.
std::vector<double> Extent(const clsDimensionGrid& grid) {
    return {grid.GetExtentAlongMin(), grid.GetExtentAlongMax(), grid.GetExtentAcrossB(), grid.GetExtentAcrossA()};
}

// Two posts 100 mm apart and a dimension along +x from the foot of the first to the foot of
// the second (interface units are millimetres); a third line to move ends to.
class FeatureDimensionGrid : public ::testing::Test, protected featuretest::HeldDocument {
protected:
    void SetUp() override {
        ASSERT_EQ(GetUnitFactor(), 1000.0);
        west = HeldLine({P(0, 0), P(0, 50)});
        east = HeldLine({P(100, 0), P(100, 50)});
        spare = HeldLine({P(0, 80), P(40, 80), P(80, 80)});
        dim = Held(new clsDimension(0, Ref(west, 0), Ref(east, 0)));
        face = FeatureFace(dim);
    }
    clsPolyline* HeldLine(const std::vector<clsDPoint>& points) {
        return Held(new clsPolyline(0, static_cast<std::int32_t>(points.size()), points.data(), false));
    }
    clsUndoManager& Stack() { return current.doc.GetUndoManager(); }
    std::int32_t NewestLabel() {
        const clsUndoTransaction* t = Stack().GetNewest();
        return t ? t->GetLabel() : 0;
    }
    bool Bool(const char* name, std::initializer_list<Variant> args) {
        const Variant answer = face.call(name, args);
        EXPECT_EQ(answer.vt, com::VT_BOOL) << name;
        return answer.boolVal == com::VARIANT_TRUE;
    }
    std::vector<double> Parallels() const { return Positions(dim->GetGrid().GetParallels()); }
    std::vector<double> Perpendiculars() const { return Positions(dim->GetGrid().GetPerpendiculars()); }

    clsPolyline* west = nullptr;
    clsPolyline* east = nullptr;
    clsPolyline* spare = nullptr;
    clsDimension* dim = nullptr;
    Late face;
};

// ---- Grid lines ----

TEST_F(FeatureDimensionGrid, ParallelsWaitForALimitGoToTheirSideAndAreAddedOnce) {
    // The document's bounds gave the new dimension its base line only.
    EXPECT_EQ(Parallels(), std::vector<double>{0.0});
    EXPECT_FALSE(Bool("IsGridded", {}));
    const std::int32_t steps = Stack().GetCount();
    EXPECT_FALSE(Bool("GridParallel", {R(5), S(0)})) << "a new dimension's limit is empty";
    EXPECT_EQ(Stack().GetCount(), steps);

    face.call("SetGridLimit", {R(-10), R(110), R(-20), R(20)});
    struct Case {
        double offset;
        std::int16_t side;
        bool added;
    } cases[] = {
        {5, 0, true},    // left: -5
        {5, 0, false},   // there already
        {5, 1, true},    // right: +5
        {5, 7, false},   // any side but 0 is the right
        {20, 1, true},   // on the limit
        {25, 0, false},  // outside it
    };
    for (const Case& c : cases) {
        const std::int32_t before = Stack().GetCount();
        EXPECT_EQ(Bool("GridParallel", {R(c.offset), S(c.side)}), c.added) << c.offset << " side " << c.side;
        EXPECT_EQ(Stack().GetCount(), before + (c.added ? 1 : 0)) << c.offset << " side " << c.side;
        if (c.added) {
            EXPECT_EQ(NewestLabel(), UNDO_ADD_GRID_PARALLEL);
        }
    }
    EXPECT_EQ(Parallels(), (std::vector<double>{-5000, 0, 5000, 20000}));
    EXPECT_TRUE(Bool("IsGridded", {}));

    // One undo takes one line away.
    Stack().Undo();
    EXPECT_EQ(Parallels(), (std::vector<double>{-5000, 0, 5000}));
}

TEST_F(FeatureDimensionGrid, LinesThroughPointsAndPerpendicularsTakeInterfaceUnits) {
    face.call("SetGridLimit", {R(-10), R(110), R(-20), R(20)});
    struct Case {
        const char* member;
        std::vector<Variant> args;
        bool added;
        std::int32_t label;
    } cases[] = {
        {"GridPerpendicular", {R(40)}, true, UNDO_ADD_GRID_PERPENDICULAR},
        {"GridPerpendicular", {R(40)}, false, 0},
        {"GridPerpendicular", {R(120)}, false, 0},
        {"GridPerpendicularThrough", {R(60), R(7)}, true, UNDO_ADD_GRID_PERPENDICULAR},
        {"GridPerpendicularThrough", {R(70), R(30)}, false, 0},  // its offset is outside the limit
        {"GridParallelThrough", {R(50), R(8)}, true, UNDO_ADD_GRID_PARALLEL},   // left of the line
        {"GridParallelThrough", {R(50), R(-3)}, true, UNDO_ADD_GRID_PARALLEL},  // right of it
        {"GridParallelThrough", {R(130), R(4)}, false, 0},  // its chainage is outside the limit
    };
    for (const Case& c : cases) {
        const std::int32_t before = Stack().GetCount();
        const Variant answer = face.call(c.member, Late::Args(c.args));
        EXPECT_EQ(answer.boolVal, c.added ? com::VARIANT_TRUE : com::VARIANT_FALSE) << c.member;
        EXPECT_EQ(Stack().GetCount(), before + (c.added ? 1 : 0)) << c.member;
        if (c.added) {
            EXPECT_EQ(NewestLabel(), c.label) << c.member;
        }
    }
    EXPECT_EQ(Perpendiculars(), (std::vector<double>{40000, 60000}));
    EXPECT_EQ(Parallels(), (std::vector<double>{-8000, 0, 3000}));
}

TEST_F(FeatureDimensionGrid, ClearingLeavesTheBaseLineAsOneUndoStep) {
    face.call("SetGridLimit", {R(-10), R(110), R(-20), R(20)});
    ASSERT_TRUE(Bool("GridParallel", {R(5), S(1)}));
    ASSERT_TRUE(Bool("GridPerpendicular", {R(30)}));
    const std::int32_t steps = Stack().GetCount();

    face.call("ClearGrid");
    EXPECT_FALSE(Bool("IsGridded", {}));
    EXPECT_EQ(Parallels(), std::vector<double>{0.0});
    EXPECT_TRUE(Perpendiculars().empty());
    EXPECT_EQ(Stack().GetCount(), steps + 1);
    EXPECT_EQ(NewestLabel(), UNDO_CLEAR_GRID);

    Stack().Undo();
    EXPECT_EQ(Parallels(), (std::vector<double>{0, 5000}));
    EXPECT_EQ(Perpendiculars(), std::vector<double>{30000});
}

// ---- Extent, limit and the extent box ----

TEST_F(FeatureDimensionGrid, ExtentAndLimitAreEachOneUndoStep) {
    const clsDimensionGrid& grid = dim->GetGrid();
    // Corners projected onto the dimension: chainage, and the offset negative on the left.
    face.call("SetGridExtent", {R(90), R(-6), R(10), R(12)});
    EXPECT_EQ(Extent(grid), (std::vector<double>{10000, 90000, -12000, 6000}));
    EXPECT_EQ(NewestLabel(), UNDO_CHANGE_GRID_EXTENT);

    // perpMin, perpMax, parMin, parMax: chainages first, then offsets.
    face.call("ResetGridExtent", {R(-5), R(105), R(-15), R(25)});
    EXPECT_EQ(Extent(grid), (std::vector<double>{-5000, 105000, -15000, 25000}));

    // The limit clamps the extent.
    const std::int32_t before = Stack().GetCount();
    face.call("SetGridLimit", {R(0), R(100), R(-10), R(10)});
    EXPECT_EQ(Extent(grid), (std::vector<double>{0, 100000, -10000, 10000}));
    double limit[4] = {};
    grid.GetLimit(&limit[0], &limit[1], &limit[2], &limit[3]);
    EXPECT_EQ(std::vector<double>(limit, limit + 4), (std::vector<double>{0, 100000, -10000, 10000}));
    EXPECT_EQ(Stack().GetCount(), before + 1);
    EXPECT_EQ(NewestLabel(), UNDO_CHANGE_GRID_EXTENT);

    // Each step brings back the grid it found.
    Stack().Undo();
    EXPECT_EQ(Extent(grid), (std::vector<double>{-5000, 105000, -15000, 25000}));
    Stack().Undo();
    EXPECT_EQ(Extent(grid), (std::vector<double>{10000, 90000, -12000, 6000}));
}

TEST_F(FeatureDimensionGrid, ExtentVisibleIsStoredAsGivenWithNoUndo) {
    EXPECT_EQ(face.get("GridExtentVisible").iVal, 2) << "a new dimension's";
    const std::int32_t steps = Stack().GetCount();
    NotificationLog log(dim);
    face.put("GridExtentVisible", S(5));
    EXPECT_EQ(face.get("GridExtentVisible").iVal, 5);
    EXPECT_EQ(log.Codes(), std::vector<std::int32_t>{NOTIFY_DIMENSION_CHANGED});
    EXPECT_EQ(Stack().GetCount(), steps);
}

TEST_F(FeatureDimensionGrid, ARefusedLineIsOnlyAnnouncedAsComing) {
    NotificationLog log(dim);
    EXPECT_FALSE(Bool("GridParallel", {R(5), S(0)}));
    EXPECT_EQ(log.Codes(), std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING});

    log.Clear();
    face.call("SetGridLimit", {R(-10), R(110), R(-20), R(20)});
    EXPECT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, NOTIFY_DIMENSION_CHANGED}));
    log.Clear();
    EXPECT_TRUE(Bool("GridParallel", {R(5), S(0)}));
    EXPECT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, NOTIFY_DIMENSION_CHANGED}));
}

// ---- Ends and targets ----

TEST_F(FeatureDimensionGrid, AnEndMovesToATargetOfTheDocumentAndBackByUndo) {
    struct Case {
        const char* member;
        std::int32_t vertex;
        clsPolyline* before;
    } cases[] = {{"SetStartTarget", 0, west}, {"SetEndTarget", dim->GetRefCount() - 1, east}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const std::int32_t steps = Stack().GetCount();
        // Not in the document, or no such point: -1, nothing moved or recorded.
        for (const auto& args : {std::vector<Variant>{L(spare->GetAreaID()), L(spare->GetID() + 100), L(1)},
                                 std::vector<Variant>{L(spare->GetAreaID() + 100), L(spare->GetID()), L(1)},
                                 std::vector<Variant>{L(spare->GetAreaID()), L(spare->GetID()), L(3)}}) {
            EXPECT_EQ(face.call(c.member, Late::Args(args)).lVal, -1);
            EXPECT_EQ(dim->GetRef(c.vertex).GetKey(), c.before->GetKey());
            EXPECT_EQ(Stack().GetCount(), steps);
        }

        EXPECT_EQ(face.call(c.member, {L(spare->GetAreaID()), L(spare->GetID()), L(1)}).lVal, 0);
        EXPECT_EQ(dim->GetRef(c.vertex).GetKey(), spare->GetKey());
        EXPECT_EQ(dim->GetRef(c.vertex).GetVertexIndex(), 1);
        EXPECT_EQ(Vertex(dim, c.vertex == 0 ? 0 : dim->GetCount() - 1), P(40, 80));
        EXPECT_EQ(Stack().GetCount(), steps + 1);
        EXPECT_EQ(NewestLabel(), UNDO_SET_DIMENSION_TARGET);

        Stack().Undo();
        EXPECT_EQ(dim->GetRef(c.vertex).GetKey(), c.before->GetKey());
    }
}

TEST_F(FeatureDimensionGrid, FloatingEndsAndTargetsAsACollection) {
    // Attached at both ends: the two posts, in key order.
    EXPECT_FALSE(Bool("IsStartFloating", {}));
    EXPECT_FALSE(Bool("IsEndFloating", {}));
    Late targets(face.get("Targets"));
    EXPECT_EQ(targets.get("Count").lVal, 2);
    std::vector<std::int32_t> ids;
    targets.for_each([&](const Variant& item) { ids.push_back(Late(item).get("ID").lVal); });
    EXPECT_EQ(ids, (std::vector<std::int32_t>{west->GetID(), east->GetID()}));

    // Free at both ends: nothing to list, until an end is set.
    clsDimension* unattached = Held(new clsDimension(0, clsFeaturePointRef(P(0, 120), nullptr),
                                               clsFeaturePointRef(P(50, 120), nullptr)));
    Late loose = FeatureFace(unattached);
    EXPECT_EQ(loose.call("IsStartFloating").boolVal, com::VARIANT_TRUE);
    EXPECT_EQ(loose.call("IsEndFloating").boolVal, com::VARIANT_TRUE);
    EXPECT_EQ(Late(loose.get("Targets")).get("Count").lVal, 0);
    EXPECT_EQ(loose.call("SetStartTarget", {L(spare->GetAreaID()), L(spare->GetID() + 100), L(0)}).lVal, -1);
    EXPECT_EQ(loose.call("IsStartFloating").boolVal, com::VARIANT_TRUE) << "a missing target changes nothing";

    ASSERT_EQ(loose.call("SetEndTarget", {L(spare->GetAreaID()), L(spare->GetID()), L(2)}).lVal, 0);
    EXPECT_EQ(loose.call("IsStartFloating").boolVal, com::VARIANT_TRUE);
    EXPECT_EQ(loose.call("IsEndFloating").boolVal, com::VARIANT_FALSE);
    Late one(loose.get("Targets"));
    EXPECT_EQ(one.get("Count").lVal, 1);
    one.for_each([&](const Variant& item) { EXPECT_EQ(Late(item).get("ID").lVal, spare->GetID()); });
}

// ---- Other kinds ----

TEST_F(FeatureDimensionGrid, EveryMemberIsRefusedOnOtherKinds) {
    Late line = FeatureFace(spare);
    const std::int32_t steps = Stack().GetCount();
    struct Case {
        const char* member;
        std::vector<Variant> args;
    } cases[] = {
        {"IsGridded", {}},
        {"GridParallel", {R(5), S(0)}},
        {"GridParallelThrough", {R(1), R(2)}},
        {"GridPerpendicular", {R(5)}},
        {"GridPerpendicularThrough", {R(1), R(2)}},
        {"ClearGrid", {}},
        {"SetGridExtent", {R(0), R(0), R(1), R(1)}},
        {"ResetGridExtent", {R(0), R(1), R(0), R(1)}},
        {"SetGridLimit", {R(0), R(1), R(0), R(1)}},
        {"IsStartFloating", {}},
        {"IsEndFloating", {}},
        {"SetStartTarget", {L(west->GetAreaID()), L(west->GetID()), L(0)}},
        {"SetEndTarget", {L(west->GetAreaID()), L(west->GetID()), L(0)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fails([&] { line.call(c.member, Late::Args(c.args)); }), com::E_NOTIMPL) << c.member;
    EXPECT_EQ(Fails([&] { line.get("GridExtentVisible"); }), com::E_NOTIMPL);
    EXPECT_EQ(Fails([&] { line.put("GridExtentVisible", S(1)); }), com::E_NOTIMPL);
    EXPECT_EQ(Fails([&] { line.get("Targets"); }), com::E_NOTIMPL);
    EXPECT_EQ(Stack().GetCount(), steps);
}

}  // namespace
}  // namespace oaftr_dimgrid_test
