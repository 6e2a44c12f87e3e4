#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/objects/DIMGRID.h"
#include "core/objects/tests/objects_testing.h"

namespace {

using GridLine = std::pair<std::int32_t, double>;  // handle, position

std::vector<GridLine> LinesOf(const clsList* list) {
    std::vector<GridLine> out;
    if (!list) return out;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        clsGridLineEntry e{};
        list->GetAt(i, &e);
        out.emplace_back(e.handle, e.position);
    }
    return out;
}

// The base segment of the tests: 100 mm long from S, heading (0.6, 0.8); to its right is
// (0.8, -0.6).
const clsDPoint S(1e6, 2e6);
const clsSegment BASE(S, clsDPoint(S.x + 60e3, S.y + 80e3));

// The point at chainage c and offset o of that frame.
clsDPoint FrameAt(double c, double o) { return clsDPoint(S.x + 0.6 * c + 0.8 * o, S.y + 0.8 * c - 0.6 * o); }

std::vector<clsSegment> SegmentsOf(const clsList* list) {
    std::vector<clsSegment> out(list ? static_cast<std::size_t>(list->GetCount()) : 0);
    for (std::size_t i = 0; i < out.size(); ++i) list->GetAt(static_cast<std::int32_t>(i), &out[i]);
    return out;
}

std::vector<clsDPoint> ListedPoints(const clsList* list) {
    std::vector<clsDPoint> out(list ? static_cast<std::size_t>(list->GetCount()) : 0);
    for (std::size_t i = 0; i < out.size(); ++i) list->GetAt(static_cast<std::int32_t>(i), &out[i]);
    return out;
}

// A grid whose limit admits ±50 mm across and -50 to 150 mm along, with the extent of the
// edge case: 10 mm either side, from 5 mm behind S to 30 mm along.
void Frame(clsDimensionGrid& grid) {
    grid.SetLimit(-50e3, 150e3, -50e3, 50e3);
    grid.SetExtent(-10e3, -5e3, 10e3, 30e3);
}

}  // namespace

TEST(DimensionGrid, LinesAreAddedOnlyWithinTheLimitAndOncePerPosition) {
    clsDimensionGrid grid;
    EXPECT_TRUE(grid.IsExtentEmpty());
    EXPECT_EQ(grid.GetLineCount(), 0);
    EXPECT_EQ(grid.GetNextHandle(), 1);
    EXPECT_EQ(grid.GetLines(), nullptr);

    // A new grid's limit is all 0: only the base line passes.
    EXPECT_EQ(grid.SetParallels(5, 0), 0);
    EXPECT_EQ(grid.SetParallels(0, 0), 1);
    grid.SetLimit(0, 100, -20, 20);
    EXPECT_EQ(grid.SetParallels(5, 0), 2);

    struct Case {
        const char* what;
        bool parallel;
        double position, other;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case refused[] = {
        {"offset already taken", true, 5, 50},
        {"offset beyond the limit", true, 20.5, 0},
        {"chainage of a parallel beyond the limit", true, 6, 100.5},
        {"chainage before the limit", false, -0.5, 0},
        {"offset of a perpendicular beyond the limit", false, 30, -21},
        {"not a number", true, nan, 0},
        {"not a number", false, 30, nan},
    };
    for (const Case& c : refused) {
        const std::int32_t h = c.parallel ? grid.SetParallels(c.position, c.other) : grid.SetPerpendiculars(c.position, c.other);
        EXPECT_EQ(h, 0) << c.what;
    }
    EXPECT_EQ(grid.GetNextHandle(), 3) << "refusals use no handle";

    // Both kinds draw from one counter; closed ranges; a chainage equal to a parallel's
    // offset is another list's position.
    EXPECT_EQ(grid.SetPerpendiculars(100, 20), 3);
    EXPECT_EQ(grid.SetPerpendiculars(5, -20), 4);
    EXPECT_EQ(grid.SetParallels(-20, 0), 5);
    EXPECT_EQ(grid.GetLineCount(), 5);
    EXPECT_EQ(LinesOf(grid.GetParallels()), (std::vector<GridLine>{{5, -20}, {1, 0}, {2, 5}})) << "by offset";
    EXPECT_EQ(LinesOf(grid.GetPerpendiculars()), (std::vector<GridLine>{{4, 5}, {3, 100}})) << "by chainage";

    grid.RemoveLine(99);
    EXPECT_EQ(grid.GetLineCount(), 5) << "unknown handle";
    grid.RemoveLine(4);
    grid.RemoveLine(2);
    EXPECT_EQ(LinesOf(grid.GetParallels()), (std::vector<GridLine>{{5, -20}, {1, 0}}));
    EXPECT_EQ(LinesOf(grid.GetPerpendiculars()), (std::vector<GridLine>{{3, 100}}));
    EXPECT_EQ(grid.SetParallels(5, 0), 6) << "a removed position is free again";

    grid.ClearLines();
    EXPECT_EQ(grid.GetLineCount(), 0);
    EXPECT_EQ(grid.SetParallels(0, 0), 7) << "handles are never reused";
}

TEST(DimensionGrid, ExtentIsOrderedAndClampedIntoTheLimit) {
    struct Case {
        const char* what;
        double limit[4];   // along min, along max, across min, across max
        double extent[4];  // across 1, along 1, across 2, along 2
        double want[4];    // across A, along min, across B, along max
    };
    const Case cases[] = {
        {"no limit", {0, 0, 0, 0}, {-10, -5, 10, 30}, {10, -5, -10, 30}},
        {"given the other way round", {0, 0, 0, 0}, {10, 30, -10, -5}, {10, -5, -10, 30}},
        {"both ranges clamp", {0, 20, -8, 8}, {-10, -5, 10, 30}, {8, 0, -8, 20}},
        {"an empty along range does not clamp", {7, 7, -8, 8}, {-10, -5, 10, 30}, {8, -5, -8, 30}},
        {"an empty across range does not clamp", {0, 20, 3, 3}, {-10, -5, 10, 30}, {10, 0, -10, 20}},
        {"wholly outside", {0, 20, 0, 8}, {-30, -9, -20, -1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        clsDimensionGrid grid;
        grid.SetLimit(c.limit[0], c.limit[1], c.limit[2], c.limit[3]);
        grid.SetExtent(c.extent[0], c.extent[1], c.extent[2], c.extent[3]);
        EXPECT_EQ(grid.GetExtentAcrossA(), c.want[0]) << c.what;
        EXPECT_EQ(grid.GetExtentAlongMin(), c.want[1]) << c.what;
        EXPECT_EQ(grid.GetExtentAcrossB(), c.want[2]) << c.what;
        EXPECT_EQ(grid.GetExtentAlongMax(), c.want[3]) << c.what;
    }

    // A limit set later clamps the extent already there.
    clsDimensionGrid grid;
    grid.SetExtent(-10, -5, 10, 30);
    EXPECT_FALSE(grid.IsExtentEmpty());
    grid.SetLimit(0, 25, -4, 50);
    EXPECT_EQ(grid.GetExtentAcrossA(), 10);
    EXPECT_EQ(grid.GetExtentAlongMin(), 0);
    EXPECT_EQ(grid.GetExtentAcrossB(), -4);
    EXPECT_EQ(grid.GetExtentAlongMax(), 25);
}

TEST(DimensionGrid, RebuildLaysCornersAndInnerLinesInTheSegmentsFrame) {
    clsDimensionGrid grid;
    Frame(grid);
    // Parallels on an edge (-10) or outside (12) and perpendiculars on an edge (30) or
    // outside (40) stay stored but draw nothing.
    for (double o : {4e3, -10e3, 0.0, 12e3}) EXPECT_NE(grid.SetParallels(o, 0), 0);
    for (double c : {10e3, 30e3, 40e3}) EXPECT_NE(grid.SetPerpendiculars(c, 0), 0);
    grid.Rebuild(BASE);

    // Corner 0 lies 5 mm back along the segment from S and 10 mm to its right.
    const clsDPoint* corners = grid.GetCorners();
    EXPECT_TRUE(NearPoint(corners[0], clsDPoint(S.x + 5e3, S.y - 10e3), 1e-6));
    EXPECT_TRUE(NearPoint(corners[0], FrameAt(-5e3, 10e3), 1e-6));
    EXPECT_TRUE(NearPoint(corners[1], FrameAt(30e3, 10e3), 1e-6));
    EXPECT_TRUE(NearPoint(corners[2], FrameAt(30e3, -10e3), 1e-6));
    EXPECT_TRUE(NearPoint(corners[3], FrameAt(-5e3, -10e3), 1e-6));
    const Rectangle r = grid.GetExtentRect();
    EXPECT_NEAR(r.MinX(), FrameAt(-5e3, -10e3).x, 1e-6);
    EXPECT_NEAR(r.MaxX(), FrameAt(30e3, 10e3).x, 1e-6);
    EXPECT_NEAR(r.MinY(), FrameAt(-5e3, 10e3).y, 1e-6);
    EXPECT_NEAR(r.MaxY(), FrameAt(30e3, -10e3).y, 1e-6);

    // Parallels in offset order, then the perpendiculars.
    const std::vector<clsSegment> lines = SegmentsOf(grid.GetLines());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(NearPoint(lines[0].GetStart(), FrameAt(-5e3, 0), 1e-6));
    EXPECT_TRUE(NearPoint(lines[0].GetEnd(), FrameAt(30e3, 0), 1e-6));
    EXPECT_TRUE(NearPoint(lines[1].GetStart(), FrameAt(-5e3, 4e3), 1e-6));
    EXPECT_TRUE(NearPoint(lines[1].GetEnd(), FrameAt(30e3, 4e3), 1e-6));
    EXPECT_TRUE(NearPoint(lines[2].GetStart(), FrameAt(10e3, -10e3), 1e-6));
    EXPECT_TRUE(NearPoint(lines[2].GetEnd(), FrameAt(10e3, 10e3), 1e-6));

    // Two parallels and one perpendicular: two crossings, each once per order of the pair.
    EXPECT_TRUE(grid.GetCrossings()->IsEmpty());
    grid.BuildCrossings();
    const std::vector<clsDPoint> crossings = ListedPoints(grid.GetCrossings());
    ASSERT_EQ(crossings.size(), 4u);
    for (const clsDPoint& want : {FrameAt(10e3, 0), FrameAt(10e3, 4e3)})
        EXPECT_EQ(std::count_if(crossings.begin(), crossings.end(),
                                [&](const clsDPoint& p) { return bool(NearPoint(p, want, 1e-6)); }),
                  2);
}

TEST(DimensionGrid, RebuildRecomputesOnlyForAnotherSegmentOrAfterAChange) {
    clsDimensionGrid grid;
    grid.BuildCrossings();  // before any rebuild: nothing to build from
    EXPECT_EQ(grid.GetCrossings(), nullptr);

    Frame(grid);
    grid.SetParallels(0, 0);
    grid.SetParallels(4e3, 0);
    grid.SetPerpendiculars(10e3, 0);
    grid.Rebuild(BASE);
    grid.BuildCrossings();
    ASSERT_EQ(grid.GetCrossings()->GetCount(), 4);

    // The same segment, also within precision: nothing is done, the crossings stay.
    grid.Rebuild(BASE);
    grid.Rebuild(clsSegment(clsDPoint(S.x + 400, S.y), clsDPoint(S.x + 60e3, S.y + 80e3 - 400)));
    EXPECT_EQ(grid.GetCrossings()->GetCount(), 4);
    grid.BuildCrossings();
    EXPECT_EQ(grid.GetCrossings()->GetCount(), 4) << "built already";

    // Each change of positions invalidates: the same segment then recomputes.
    const auto changes = {
        +[](clsDimensionGrid& g) { g.SetParallels(-4e3, 0); },
        +[](clsDimensionGrid& g) { g.SetPerpendiculars(20e3, 0); },
        +[](clsDimensionGrid& g) { g.SetExtent(-9e3, -5e3, 9e3, 30e3); },
        +[](clsDimensionGrid& g) { g.SetLimit(-60e3, 150e3, -50e3, 50e3); },
        +[](clsDimensionGrid& g) { g.RemoveLine(1); },
        +[](clsDimensionGrid& g) { g.AdjustForReverse(clsSegment(S, FrameAt(20e3, 0))); },
    };
    for (auto change : changes) {
        grid.BuildCrossings();
        ASSERT_FALSE(grid.GetCrossings()->IsEmpty());
        change(grid);
        grid.Rebuild(BASE);
        EXPECT_TRUE(grid.GetCrossings()->IsEmpty());
    }
    // Another segment recomputes.
    grid.BuildCrossings();
    ASSERT_FALSE(grid.GetCrossings()->IsEmpty());
    grid.Rebuild(clsSegment(S, clsDPoint(S.x + 120e3, S.y + 160e3)));
    EXPECT_TRUE(grid.GetCrossings()->IsEmpty());

    // A zero-length base at the origin is not mistaken for the emptied cache.
    clsDimensionGrid origin;
    origin.SetParallels(0, 0);
    const clsDPoint o;
    origin.Rebuild(clsSegment(o, o));
    ASSERT_NE(origin.GetLines(), nullptr);
    EXPECT_EQ(origin.GetLines()->GetCount(), 0) << "the extent is empty: no line inside it";
}

TEST(DimensionGrid, AdjustForReverseMirrorsThePositionsAndKeepsHandlesAndExtent) {
    clsDimensionGrid grid;
    Frame(grid);
    const std::int32_t p4 = grid.SetParallels(4e3, 0);
    const std::int32_t pm2 = grid.SetParallels(-2e3, 0);
    const std::int32_t c30 = grid.SetPerpendiculars(30e3, 0);
    const std::int32_t c10 = grid.SetPerpendiculars(10e3, 0);

    grid.AdjustForReverse(BASE);  // 100 mm long
    EXPECT_EQ(LinesOf(grid.GetParallels()), (std::vector<GridLine>{{p4, -4e3}, {pm2, 2e3}}));
    EXPECT_EQ(LinesOf(grid.GetPerpendiculars()), (std::vector<GridLine>{{c30, 70e3}, {c10, 90e3}}));
    EXPECT_EQ(grid.GetExtentAcrossA(), 10e3);
    EXPECT_EQ(grid.GetExtentAlongMin(), -5e3);
    EXPECT_EQ(grid.GetExtentAcrossB(), -10e3);
    EXPECT_EQ(grid.GetExtentAlongMax(), 30e3);

    grid.RemoveLine(c30);
    EXPECT_EQ(LinesOf(grid.GetPerpendiculars()), (std::vector<GridLine>{{c10, 90e3}}));

    // A grid with no lines turns round to no lines.
    clsDimensionGrid empty;
    empty.AdjustForReverse(BASE);
    EXPECT_EQ(empty.GetLineCount(), 0);
}

TEST(DimensionGrid, AssignMakesAWholeIndependentCopy) {
    clsDimensionGrid source;
    Frame(source);
    source.SetParallels(0, 0);
    source.SetPerpendiculars(10e3, 0);

    clsDimensionGrid target;
    target.SetParallels(0, 0);
    target.Rebuild(BASE);
    ASSERT_EQ(target.GetLines()->GetCount(), 0);
    target.Assign(source);
    EXPECT_EQ(LinesOf(target.GetParallels()), LinesOf(source.GetParallels()));
    EXPECT_EQ(LinesOf(target.GetPerpendiculars()), LinesOf(source.GetPerpendiculars()));
    EXPECT_EQ(target.GetNextHandle(), 3);
    EXPECT_EQ(target.GetExtentAlongMax(), 30e3);
    double alongMin = 0, alongMax = 0, acrossMin = 0, acrossMax = 0;
    target.GetLimit(&alongMin, &alongMax, &acrossMin, &acrossMax);
    EXPECT_EQ(alongMin, -50e3);
    EXPECT_EQ(alongMax, 150e3);
    EXPECT_EQ(acrossMin, -50e3);
    EXPECT_EQ(acrossMax, 50e3);
    // Invalidated: the same segment rebuilds with the copied lines.
    target.Rebuild(BASE);
    EXPECT_EQ(target.GetLines()->GetCount(), 2);

    source.ClearLines();
    EXPECT_EQ(target.GetLineCount(), 2) << "the lists are the target's own";

    // A grid that never had lines copies as none: the target's lines go too.
    clsDimensionGrid fresh;
    target.Assign(fresh);
    EXPECT_EQ(target.GetLineCount(), 0);
    EXPECT_EQ(target.GetNextHandle(), 1);
    EXPECT_TRUE(target.IsExtentEmpty());
}
