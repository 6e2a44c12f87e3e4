// The crossing finder: its cases as one table, random polylines against an all-pairs check,
// random segments against GEOS's noding, a batch past 32,767 segments, the hooks, batches.
#include "core/document/CROSSING.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "core/objects/tests/geos_testing.h"
#include "core/objects/tests/objects_testing.h"

namespace crossingtest {
namespace {

// One AddPolyline call held as data; Resolve passes the fields on unchanged. A position counts
// from first, so a polyline with first 10, crossed half way along its first segment, is recorded
// at 10.5.
struct Polyline {
    std::vector<clsDPoint> points;
    bool closed = false;
    bool active = true;
    std::int32_t owner = 0;
    std::int32_t first = 0;  // first vertex index
};

// The defaults ask for the plain test. Configure hands every field but findAll to a setter;
// findAll is an argument of ResolveCrossings, so it travels through Resolve instead.
struct Options {
    bool parallel = false;
    bool endRules = false;
    bool self = false;
    bool activeMeet = true;
    double keyTolerance = 0.0;
    double intersectTolerance = 0.0;
    bool findAll = true;
};

// A record as the tables give it: owner, position, point in metres.
struct Rec {
    std::int32_t owner;
    // Vertex index plus the fraction along the segment starting there. Under the end rules it can
    // fall below the first index or above the last one.
    double position;
    double x, y;
};

// Sets each of these options outright, so a case runs with the defaults of Options and not with
// the finder's own.
void Configure(clsCrossingFinder& f, const Options& o) {
    f.SetTestParallel(o.parallel);
    f.SetUseEndRules(o.endRules);
    f.SetCheckSelfCrossings(o.self);
    f.SetActiveMeetEachOther(o.activeMeet);
    f.SetKeyTolerance(o.keyTolerance);
    f.SetIntersectTolerance(o.intersectTolerance);
}

// Adds the polylines as one batch and sweeps it. The sweep has to come after EndBatch, because
// ResolveCrossings refuses to run while a batch is open. The result tells whether crossings were
// found.
bool Resolve(clsCrossingFinder& f, const std::vector<Polyline>& lines, bool findAll) {
    f.BeginBatch();
    for (const Polyline& l : lines)
        EXPECT_EQ(0, f.AddPolyline(l.points.data(), static_cast<std::int32_t>(l.points.size()), l.first, l.closed,
                                   l.active, l.owner));
    f.EndBatch();
    return f.ResolveCrossings(findAll);
}

// Keeps the finder's order, which SameRecords relies on, and scales the points back to metres.
std::vector<Rec> RecordsOf(const clsCrossingFinder& f) {
    std::vector<Rec> out;
    for (std::int32_t i = 0; i < f.GetCrossingCount(); ++i) {
        const clsSweepSegment& r = f.GetCrossing(i);
        out.push_back({r.owner, r.position, r.point.x / METRE, r.point.y / METRE});
    }
    return out;
}

::testing::AssertionResult SameRecords(const std::vector<Rec>& got, const std::vector<Rec>& want) {
    // Called only on a mismatch. std::to_string usually prints six decimals, so two values that
    // differ by, say, 1e-8 fail the comparison and still look the same in this text.
    auto text = [](const std::vector<Rec>& rs) {
        std::string s;
        for (const Rec& r : rs)
            s += "{" + std::to_string(r.owner) + ", " + std::to_string(r.position) + ", (" + std::to_string(r.x) + ", " +
                 std::to_string(r.y) + ")} ";
        return s;
    };
    bool same = got.size() == want.size();
    // Compares index by index, so order counts. The size check comes first and keeps want[i] in
    // range. A NaN fails too, since no comparison with it is true.
    for (std::size_t i = 0; same && i < got.size(); ++i)
        same = got[i].owner == want[i].owner && std::fabs(got[i].position - want[i].position) < 1e-9 &&
               std::fabs(got[i].x - want[i].x) < 1e-9 && std::fabs(got[i].y - want[i].y) < 1e-9;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << text(got) << "\nwant " << text(want);
}

Polyline Open(std::vector<clsDPoint> points, std::int32_t owner, bool active = true) {
    return Polyline{std::move(points), false, active, owner, 0};
}
Polyline Closed(std::vector<clsDPoint> points, std::int32_t owner, bool active = true) {
    return Polyline{std::move(points), true, active, owner, 0};
}

}  // namespace

// Each case gives polylines and options to a new finder and states the whole crossing set in
// order. An empty list of records also means that ResolveCrossings must return false.
TEST(CrossingFinder, CasesTable) {
    struct Case {
        const char* name;
        std::vector<Polyline> lines;
        Options options;
        // That order is by owner, taken as unsigned, then by rising position. A new case has to
        // list its records the same way.
        std::vector<Rec> records;  // the crossings set, in the default order
        // A segment with length makes two events. The first case has two segments and one, so 6;
        // the ring whose first point is repeated has four real segments, so 8.
        std::int32_t events;       // -1: not checked
    };
    Options self;
    self.self = true;
    Options parallel;
    parallel.parallel = true;
    Options endRules;
    endRules.endRules = true;
    // The open ends in the table stop 0.5 m short of the ground line, well within this metre.
    endRules.intersectTolerance = METRE;
    // Separate from the intersect tolerance: it decides whether the sweep brings the pair together
    // at all. With 0 here the same near end yields no record.
    endRules.keyTolerance = 2 * METRE;
    Options endRulesNoKeys = endRules;
    endRulesNoKeys.keyTolerance = 0;
    Options firstRun;
    // The case using this has one crossing at y 0 and another at y 10. The sweep climbs in y, so
    // it stops with the lower pair and never reports the upper one.
    firstRun.findAll = false;
    // Segments 0 and 2 cross at (5, 5), half way along each, which gives positions 0.5 and 2.5 on
    // the same owner. When closed, the added side from (0, 10) to (0, 0) only touches its
    // neighbours.
    const std::vector<clsDPoint> bowTie{M(0, 0), M(10, 10), M(10, 0), M(0, 10)};
    // Ten metres long from the origin, so a position on it is x / 10: a meeting at x 5 is 0.5.
    const std::vector<clsDPoint> ground{M(0, 0), M(10, 0)};
    // Positions beyond an open end are counted differently at the two ends. A 10 m segment
    // starting 0.5 m short gives -0.5 / 10 = -0.05. One ending 0.5 m short is met at fraction 10.5
    // / 10 = 1.05, and 1 is added on top of the segment's index: 0 + 1 + 1.05 = 2.05 for a single
    // segment, 1 + 1 + 1.05 = 3.05 for the second of two.
    const std::vector<Case> cases = {
        {"two polylines that cross once: one record each, on its own polyline",
         {Open({M(0, 0), M(10, 0), M(10, 10)}, 1), Open({M(5, -5), M(5, 15)}, 2)},
         {},
         {{1, 0.5, 5, 0}, {2, 0.25, 5, 0}},
         6},
        {"two passive polylines never meet",
         {Open({M(0, 0), M(10, 10)}, 1, false), Open({M(0, 10), M(10, 0)}, 2, false)},
         {},
         {},
         -1},
        {"a passive and an active one do",
         {Open({M(0, 0), M(10, 10)}, 1, false), Open({M(0, 10), M(10, 0)}, 2)},
         {},
         {{1, 0.5, 5, 5}, {2, 0.5, 5, 5}},
         -1},
        {"a polyline does not meet itself without self crossings", {Open(bowTie, 5)}, {}, {}, -1},
        {"with them, neighbouring segments are not tested", {Open(bowTie, 5)}, self, {{5, 0.5, 5, 5}, {5, 2.5, 5, 5}}, -1},
        {"nor the closing pair of a ring", {Closed(bowTie, 5)}, self, {{5, 0.5, 5, 5}, {5, 2.5, 5, 5}}, -1},
        {"a ring with its first point again closes without a self meeting",
         {Closed({M(0, 0), M(10, 10), M(10, 0), M(0, 10), M(0, 0)}, 5)},
         self,
         {{5, 0.5, 5, 5}, {5, 2.5, 5, 5}},
         8},
        {"repeated points make no events; vertex indexes still count them",
         {Open({M(0, 0), M(0, 0), M(10, 0)}, 1), Open({M(5, -5), M(5, 5)}, 2)},
         {},
         {{1, 1.5, 5, 0}, {2, 0.5, 5, 0}},
         4},
        {"a crossing at a vertex is one record on each polyline",
         {Open({M(0, 0), M(5, 0), M(10, 5)}, 1), Open({M(5, -5), M(5, 5)}, 2)},
         {},
         {{1, 1.0, 5, 0}, {2, 0.5, 5, 0}},
         -1},
        {"a ring met at its first vertex places it there, not at its end",
         {Closed({M(0, 0), M(10, 0), M(10, 10), M(0, 10)}, 1), Open({M(-5, -5), M(5, 5)}, 2)},
         {},
         {{1, 0.0, 0, 0}, {2, 0.5, 0, 0}},
         -1},
        {"the first index offsets the positions",
         {Polyline{{M(0, 0), M(10, 0)}, false, true, 1, 10}, Open({M(5, -5), M(5, 5)}, 2)},
         {},
         {{1, 10.5, 5, 0}, {2, 0.5, 5, 0}},
         -1},
        {"owners are ordered unsigned",
         {Open({M(0, 0), M(10, 0)}, -1), Open({M(5, -5), M(5, 5)}, 1)},
         {},
         {{1, 0.5, 5, 0}, {-1, 0.5, 5, 0}},
         -1},
        {"without find all the sweep stops after the first run of keys that found one",
         {Open(ground, 1), Open({M(2, -1), M(2, 1)}, 2), Open({M(0, 10), M(10, 10)}, 3), Open({M(5, 9), M(5, 11)}, 4)},
         firstRun,
         {{1, 0.2, 2, 0}, {2, 0.5, 2, 0}},
         -1},
        {"collinear segments overlapping meet nowhere in the plain test",
         {Open(ground, 1), Open({M(5, 0), M(20, 0)}, 2)},
         {},
         {},
         -1},
        {"with parallel tests the ends on the other are crossings, each once",
         {Open(ground, 1), Open({M(5, 0), M(20, 0)}, 2)},
         parallel,
         {{1, 0.5, 5, 0}, {1, 1.0, 10, 0}, {2, 0.0, 5, 0}, {2, 1.0 / 3.0, 10, 0}},
         -1},
        {"parallel segments apart do not meet", {Open(ground, 1), Open({M(0, 1), M(10, 1)}, 2)}, parallel, {}, -1},
        {"an open start short of a line meets it before its first vertex",
         {Open(ground, 1), Open({M(5, 0.5), M(5, 10.5)}, 2)},
         endRules,
         {{1, 0.5, 5, 0}, {2, -0.05, 5, 0}},
         -1},
        {"an open end short of a line meets it after its last vertex",
         {Open(ground, 1), Open({M(0, 20), M(5, 10.5), M(5, 0.5)}, 2)},
         endRules,
         {{1, 0.5, 5, 0}, {2, 1.0 + 1.0 + 10.5 / 10.0, 5, 0}},
         -1},
        {"the key tolerance lets the near end be tested at all",
         {Open(ground, 1), Open({M(5, 0.5), M(5, 10.5)}, 2)},
         endRulesNoKeys,
         {},
         -1},
        {"a single segment reaches past either end",
         {Open(ground, 1), Open({M(5, 10.5), M(5, 0.5)}, 2)},
         endRules,
         {{1, 0.5, 5, 0}, {2, 1.0 + 10.5 / 10.0, 5, 0}},
         -1},
        {"a last segment does not reach behind its start, nor a first past its end",
         {Open(ground, 1), Open({M(10, 20), M(5, 0.5), M(5, 10.5)}, 2)},
         endRules,
         {},
         -1},
        {"a ring short of a line has no open end to reach it",
         {Open({M(0, 0), M(10, 0)}, 1, false), Closed({M(5, 0.5), M(8, 5), M(2, 5)}, 2)},
         endRules,
         {},
         -1},
        {"segments with an end on the other touch",
         {Open(ground, 1), Open({M(5, 0), M(5, 5)}, 2)},
         {},
         {{1, 0.5, 5, 0}, {2, 0.0, 5, 0}},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so neither options nor crossings carry over.
        clsCrossingFinder f;
        Configure(f, c.options);
        EXPECT_EQ(Resolve(f, c.lines, c.options.findAll), !c.records.empty());
        if (c.events >= 0) {
            EXPECT_EQ(f.GetEventCount(), c.events);
        }
        EXPECT_TRUE(SameRecords(RecordsOf(f), c.records));
    }
}

namespace {

// ---- An independent all-pairs check on the metre grid, where every meeting is exact ----

struct GridSegment {
    clsDPoint a, b;
    std::int32_t polyline;  // index into the polylines
    std::int32_t index;     // vertex index
    // Gives a shared vertex one position whichever side it is met from. If vertex 3 repeats vertex
    // 2, the segment from 1 has next 3, the index of the next segment with length. The last
    // segment of a ring points back to the first one used, and that of an open polyline takes
    // index + 1.
    double next;            // where a meeting at b lies: the next segment's index, or index + 1
};

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The meeting points of two segments with their fractions along each.
std::vector<std::tuple<clsDPoint, double, double>> Meetings(const GridSegment& s, const GridSegment& t) {
    std::vector<std::tuple<clsDPoint, double, double>> out;
    const double rx = s.b.x - s.a.x, ry = s.b.y - s.a.y;
    const double qx = t.b.x - t.a.x, qy = t.b.y - t.a.y;
    const double d = Cross(rx, ry, qx, qy);
    const double wx = t.a.x - s.a.x, wy = t.a.y - s.a.y;
    if (d != 0) {
        // For (0, 0)-(10, 0) and (5, -5)-(5, 5): r is (10, 0), q is (0, 10), d is 100 and w is (5,
        // -5), so u = 50 / 100 and v = 50 / 100, half way on both.
        const double u = Cross(wx, wy, qx, qy) / d;
        const double v = Cross(wx, wy, rx, ry) / d;
        if (u < 0 || u > 1 || v < 0 || v > 1) return out;
        // An end met is that end exactly.
        clsDPoint p(s.a.x + u * rx, s.a.y + u * ry);
        if (v == 0) p = t.a;
        if (v == 1) p = t.b;
        if (u == 0) p = s.a;
        if (u == 1) p = s.b;
        out.emplace_back(p, u, v);
        return out;
    }
    if (Cross(wx, wy, rx, ry) != 0) return out;  // parallel, apart
    // Collinear: every end of either within the other.
    auto along = [](const clsDPoint& a, const clsDPoint& b, const clsDPoint& p) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        return ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    };
    // An overlap is reported by its two ends, not as a stretch. For 0..10 and 5..20 on one line, 0
    // and 20 fall outside the other segment; 10 stays with u 1 and v 1/3, and 5 with u 0.5 and v
    // 0.
    for (const clsDPoint& p : {s.a, s.b, t.a, t.b}) {
        const double u = along(s.a, s.b, p), v = along(t.a, t.b, p);
        if (u < 0 || u > 1 || v < 0 || v > 1) continue;
        // An end common to both segments is in the list twice and must be reported once.
        if (std::any_of(out.begin(), out.end(), [&](const auto& m) { return std::get<0>(m).x == p.x && std::get<0>(m).y == p.y; }))
            continue;
        out.emplace_back(p, u, v);
    }
    return out;
}

// Splits the polylines into segments with length, keeping them grouped by polyline in input order.
// Indexes are those of the vertices, so a dropped repeated point still counts in the positions.
std::vector<GridSegment> SegmentsOf(const std::vector<Polyline>& lines) {
    std::vector<GridSegment> out;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto& p = lines[l].points;
        const auto n = static_cast<std::int32_t>(p.size());
        // A ring has one more segment, from the last point to the first, which the % n below
        // reaches. With no points the count is 0 or -1 and nothing is added.
        const std::int32_t count = lines[l].closed ? n : n - 1;
        std::vector<std::int32_t> used;
        for (std::int32_t i = 0; i < count; ++i)
            if (!(p[i].x == p[(i + 1) % n].x && p[i].y == p[(i + 1) % n].y)) used.push_back(i);
        // Done in a second pass because next needs the following segment that has length, which is
        // not known while the first pass is still picking them.
        for (std::size_t k = 0; k < used.size(); ++k) {
            const std::int32_t i = used[k];
            double next = i + 1;
            if (k + 1 < used.size()) next = used[k + 1];
            else if (lines[l].closed) next = used[0];
            out.push_back({p[i], p[(i + 1) % n], static_cast<std::int32_t>(l), i, next});
        }
    }
    return out;
}

// (polyline, position, other polyline, other position) of every meeting of two polylines,
// each place of a pair once.
using Meeting = std::tuple<std::int32_t, double, std::int32_t, double>;

// Tries every pair of segments with no sweep or ordering, so it shares no logic with the finder.
// The cost is quadratic, which keeps the input small.
std::vector<Meeting> AllPairs(const std::vector<Polyline>& lines) {
    const std::vector<GridSegment> segments = SegmentsOf(lines);
    // Comparing with exactly 1 works because an end met on the grid gives that very fraction. The
    // end of one segment and the start of the next then yield the same number, and the set drops
    // the second.
    auto position = [](const GridSegment& s, double f) { return f == 1 ? s.next : s.index + f; };
    std::set<Meeting> seen;
    std::vector<Meeting> out;
    for (std::size_t i = 0; i < segments.size(); ++i)
        for (std::size_t j = i + 1; j < segments.size(); ++j) {
            const GridSegment& s = segments[i];
            const GridSegment& t = segments[j];
            // Matches the finder in the test that uses this, which is left without self crossings.
            if (s.polyline == t.polyline) continue;
            for (const auto& [p, u, v] : Meetings(s, t)) {
                const Meeting m{s.polyline, position(s, u), t.polyline, position(t, v)};
                // Only this direction needs to be in the set. Segments come grouped by polyline
                // and i is below j, so s belongs to the lower polyline and a mirrored entry cannot
                // arise here.
                if (!seen.insert(m).second) continue;
                out.push_back(m);
                out.emplace_back(t.polyline, position(t, v), s.polyline, position(s, u));
            }
        }
    return out;
}

// Random walks on the metre grid: short steps, some of them none (a repeated point), some
// closed; shared ends and collinear stretches are common.
std::vector<Polyline> GridWalks(std::uint32_t seed, int count, int maxPoints, bool closedToo) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> at(0, 40), step(-4, 4), points(2, maxPoints);
    std::vector<Polyline> out;
    for (int i = 0; i < count; ++i) {
        Polyline l;
        l.owner = i;
        l.closed = closedToo && i % 4 == 0;
        clsDPoint p = M(at(rng), at(rng));
        const int n = points(rng);
        for (int k = 0; k < n; ++k) {
            l.points.push_back(p);
            // The step after the last point is drawn and not used. Leaving it out would shift the
            // random sequence and change every later polyline.
            p = clsDPoint(p.x + step(rng) * METRE, p.y + step(rng) * METRE);
        }
        out.push_back(l);
    }
    return out;
}

}  // namespace

TEST(CrossingFinder, RandomPolylinesAgreeWithAllPairs) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::vector<Polyline> lines = GridWalks(seed, 120, 10, true);
        clsCrossingFinder f(CompareAlongRuns);
        // Needed because the check reports the ends of collinear overlaps, which the plain test of
        // the finder leaves out.
        f.SetTestParallel(true);
        ASSERT_TRUE(Resolve(f, lines, true));
        std::vector<Meeting> got;
        for (std::int32_t i = 0; i < f.GetCrossingCount(); ++i) {
            const clsSweepSegment& r = f.GetCrossing(i);
            // The finder numbers the polylines of a batch from 1, the check from 0.
            got.emplace_back(r.polyline - 1, r.position, r.otherPolyline - 1, r.otherPosition);
            EXPECT_TRUE(r.segment.Contains(r.point));
        }
        const std::vector<Meeting> want = AllPairs(lines);
        // Guards against a run that agrees only because the walks hardly meet.
        EXPECT_GT(want.size(), 500u);
        EXPECT_EQ(got.size(), want.size());
        // Each meeting of the check is one record of the finder's.
        std::vector<bool> used(got.size(), false);
        // Order does not matter here. Each expected meeting claims a record not yet taken, so
        // together with the equal sizes the two lists match one to one.
        for (const Meeting& w : want) {
            std::size_t k = 0;
            for (; k < got.size(); ++k)
                if (!used[k] && std::get<0>(got[k]) == std::get<0>(w) && std::get<2>(got[k]) == std::get<2>(w) &&
                    std::fabs(std::get<1>(got[k]) - std::get<1>(w)) < 1e-9 &&
                    std::fabs(std::get<3>(got[k]) - std::get<3>(w)) < 1e-9)
                    break;
            if (k == got.size()) {
                ADD_FAILURE() << "no record of polyline " << std::get<0>(w) << " at " << std::get<1>(w)
                              << " meeting polyline " << std::get<2>(w) << " at " << std::get<3>(w);
                // Without a match k is the size of used, so the marking below must be skipped.
                continue;
            }
            used[k] = true;
        }
    }
}

TEST(CrossingFinder, RandomSegmentsMeetWhereGeosNodesThem) {
    // Single segments, each its own polyline: every crossing is a node of GEOS's noding, at
    // the position its record gives, and every node GEOS adds is a crossing.
    std::vector<Polyline> lines;
    for (Polyline& l : GridWalks(7, 1600, 2, false)) {
        if (l.points[0] == l.points[1]) continue;
        // Numbered again because lines without length were dropped: the owner has to be the index
        // into lines, which the lookup by r.owner below depends on.
        l.owner = static_cast<std::int32_t>(lines.size());
        lines.push_back(l);
    }
    clsCrossingFinder f;
    f.SetTestParallel(true);
    ASSERT_TRUE(Resolve(f, lines, true));

    geostest::GeosBase geos;
    std::vector<GEOSGeometry*> parts;
    // The ends that were put in, to tell them later from the nodes that GEOS adds.
    std::set<std::pair<double, double>> ends;
    for (const Polyline& l : lines) {
        parts.push_back(geos.Line(l.points));
        for (const clsDPoint& p : l.points) ends.insert({p.x, p.y});
    }
    GEOSContextHandle_t h = geos.Handle();
    // The collection takes over the geometries in parts, so destroying it frees them as well; they
    // must not be destroyed one by one.
    GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(), static_cast<unsigned>(parts.size()));
    GEOSGeometry* noded = GEOSNode_r(h, all);
    ASSERT_NE(noded, nullptr);
    std::vector<clsDPoint> nodes;
    for (int i = 0; i < GEOSGetNumGeometries_r(h, noded); ++i) {
        // Borrowed from noded, hence never freed here, and the coordinates are copied out before
        // noded is destroyed.
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, GEOSGetGeometryN_r(h, noded, i));
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(h, seq, &n);
        // The lines are straight, so noding cuts them into pieces whose first and last points are
        // the nodes. Nodes shared by several pieces are stored several times, which does not
        // affect a search.
        for (unsigned k : {0u, n - 1}) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(h, seq, k, &x, &y);
            nodes.emplace_back(x, y);
        }
    }
    geos.Destroy(noded);
    geos.Destroy(all);

    auto near = [](const clsDPoint& a, const clsDPoint& b) { return std::hypot(a.x - b.x, a.y - b.y) < 1.0; };
    // Whether a point of the list (sorted by x) lies within a micron.
    auto among = [&near](const std::vector<clsDPoint>& sorted, const clsDPoint& p) {
        // Starts at the first x not below p.x - 1 and stops past p.x + 1, so it looks at a narrow
        // strip only. A list not sorted by x would make it miss points.
        auto it = std::lower_bound(sorted.begin(), sorted.end(), p.x - 1.0,
                                   [](const clsDPoint& q, double x) { return q.x < x; });
        for (; it != sorted.end() && it->x <= p.x + 1.0; ++it)
            if (near(*it, p)) return true;
        return false;
    };
    auto byX = [](const clsDPoint& a, const clsDPoint& b) { return a.x < b.x; };
    std::sort(nodes.begin(), nodes.end(), byX);
    std::vector<clsDPoint> crossings;
    for (std::int32_t i = 0; i < f.GetCrossingCount(); ++i) {
        const clsSweepSegment& r = f.GetCrossing(i);
        const auto& seg = lines[static_cast<std::size_t>(r.owner)].points;
        // The polyline is a single segment with first index 0, so its position is directly the
        // fraction between the two ends.
        const clsDPoint at = seg[0].Interpolate(seg[1], r.position);
        EXPECT_TRUE(near(at, r.point)) << r.owner << " at " << r.position;
        EXPECT_TRUE(among(nodes, r.point)) << "no GEOS node at (" << r.point.x << ", " << r.point.y << ")";
        crossings.push_back(r.point);
    }
    // The second list must be sorted as well before the loop below searches it.
    std::sort(crossings.begin(), crossings.end(), byX);
    std::size_t added = 0;
    for (const clsDPoint& n : nodes) {
        if (ends.count({n.x, n.y})) continue;
        // Counts ends of pieces, not distinct places: two segments crossing inside both make four
        // pieces that end there, so that node counts four times.
        ++added;
        EXPECT_TRUE(among(crossings, n)) << "GEOS node (" << n.x << ", " << n.y << ") is no crossing";
    }
    EXPECT_GT(added, 200u);
}

TEST(CrossingFinder, ABatchOfFortyThousandSegments) {
    // One zigzag of 40,000 segments up the y axis, each crossed half way by a line: vertex
    // indexes and segment numbers far past 16 bits.
    constexpr int kSegments = 40000;
    std::vector<clsDPoint> zigzag;
    // x goes 0, 2, 0, 2 while y climbs by one, so segment k passes x 1 at y k + 0.5.
    for (int i = 0; i <= kSegments; ++i) zigzag.push_back(M((i % 2) * 2, i));
    const std::vector<clsDPoint> line{M(1, -1), M(1, kSegments + 1)};
    clsCrossingFinder f;
    f.BeginBatch();
    ASSERT_EQ(0, f.AddPolyline(zigzag.data(), kSegments + 1, 0, false, true, 1));
    ASSERT_EQ(0, f.AddPolyline(line.data(), 2, 0, false, true, 2));
    f.EndBatch();
    // Two events for each of the 40,000 segments and two for the line.
    EXPECT_EQ(f.GetEventCount(), 2 * (kSegments + 1));
    ASSERT_TRUE(f.ResolveCrossings(true));
    ASSERT_EQ(f.GetCrossingCount(), 2 * kSegments);
    for (std::int32_t k = 0; k < kSegments; ++k) {
        // Direct indexing rests on the default order: the zigzag's records first, by position,
        // then the line's. Both polylines run upwards, so record k of each is the same crossing.
        const clsSweepSegment& onZigzag = f.GetCrossing(k);
        ASSERT_EQ(onZigzag.owner, 1);
        EXPECT_NEAR(onZigzag.position, k + 0.5, 1e-9);
        EXPECT_NEAR(onZigzag.point.y, (k + 0.5) * METRE, 1e-3);
        const clsSweepSegment& onLine = f.GetCrossing(kSegments + k);
        ASSERT_EQ(onLine.owner, 2);
        // The line starts at y -1 and is kSegments + 2 long, so y k + 0.5 lies k + 1.5 along it;
        // for k 0 that is 1.5 / 40002.
        EXPECT_NEAR(onLine.position, (k + 1.5) / (kSegments + 2), 1e-12);
    }
}

TEST(CrossingFinder, ClassifyChoosesTheRecordsAndAddCrossingReceivesThem) {
    // A finder that answers every pair with one mask, and keeps what it was asked and given.
    struct Hooked : clsCrossingFinder {
        explicit Hooked(std::int32_t m) : mask(m) {}
        // Bit 1 asks for the record of the segment being added, bit 2 for that of the one already
        // active, so 3 gives both and 0 neither.
        std::int32_t mask;
        std::vector<std::pair<std::int32_t, std::int32_t>> asked;  // owners, the added one first
        std::vector<std::int32_t> given;
        std::int32_t Classify(const clsSweepEvent& a, const clsSweepEvent& b) override {
            asked.emplace_back(a.owner, b.owner);
            return mask;
        }
        void AddCrossing(const clsSweepSegment& c) override {
            given.push_back(c.owner);
            // Passed on so that the finder still handles the record itself; the override only
            // notes the owner.
            clsCrossingFinder::AddCrossing(c);
        }
    };
    using Asked = std::vector<std::pair<std::int32_t, std::int32_t>>;
    struct Case {
        const char* name;
        std::vector<Polyline> lines;
        bool activeMeet;
        bool parallel;
        std::int32_t mask;
        // Empty where the finder itself rules the pair out, two passive polylines or active ones
        // kept apart: Classify is then not called at all, whatever the mask.
        Asked asked;
        std::vector<std::int32_t> given;
    };
    // Crosses at (5, 5); the line added second starts lower, so the sweep adds it first.
    const std::vector<clsDPoint> up{M(0, 1), M(10, 11)};
    // Its low end is at y 0 and that of up at y 1, so owner 2 is active when owner 1 arrives. That
    // is why the table expects {1, 2}.
    const std::vector<clsDPoint> down{M(0, 10), M(10, 0)};
    const std::vector<Case> cases = {
        {"3 gives both, the added segment's first", {Open(up, 1), Open(down, 2)}, true, false, 3, {{1, 2}}, {1, 2}},
        {"1 gives the added segment's", {Open(up, 1), Open(down, 2)}, true, false, 1, {{1, 2}}, {1}},
        {"2 gives the active segment's", {Open(up, 1), Open(down, 2)}, true, false, 2, {{1, 2}}, {2}},
        {"0 gives none", {Open(up, 1), Open(down, 2)}, true, false, 0, {{1, 2}}, {}},
        {"active polylines kept apart are not asked", {Open(up, 1), Open(down, 2)}, false, false, 3, {}, {}},
        {"kept apart, an active one still meets a passive one",
         {Open(up, 1), Open(down, 2, false)},
         false,
         false,
         3,
         {{1, 2}},
         {1, 2}},
        {"a passive pair is never asked", {Open(up, 1, false), Open(down, 2, false)}, true, false, 3, {}, {}},
        {"collinear segments end to end meet once",
         {Open({M(0, 0), M(10, 0)}, 1), Open({M(10, 0), M(20, 0)}, 2)},
         true,
         true,
         3,
         {{2, 1}},
         {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hooked f(c.mask);
        f.SetActiveMeetEachOther(c.activeMeet);
        f.SetTestParallel(c.parallel);
        EXPECT_EQ(Resolve(f, c.lines, true), !c.given.empty());
        EXPECT_EQ(f.asked, c.asked);
        EXPECT_EQ(f.given, c.given);
    }
}

TEST(CrossingFinder, BatchesNestAndTheSweepRunsOncePerBatch) {
    const clsDPoint a[] = {M(0, 0), M(10, 10)};
    const clsDPoint b[] = {M(0, 10), M(10, 0)};
    clsCrossingFinder f;
    EXPECT_EQ(-1, f.AddPolyline(a, 2, 0, false, true, 1));  // no batch open
    f.BeginBatch();
    EXPECT_EQ(-1, f.AddPolyline(a, -1, 0, false, true, 1));
    // A null array is refused only when it claims points; with a count of 0, as in the next call,
    // it is accepted and adds nothing.
    EXPECT_EQ(-1, f.AddPolyline(nullptr, 2, 0, false, true, 1));
    EXPECT_EQ(0, f.AddPolyline(nullptr, 0, 0, false, true, 1));
    EXPECT_EQ(0, f.AddPolyline(a, 1, 0, true, true, 1));  // one point: no segment
    EXPECT_EQ(0, f.AddPolyline(a, 2, 0, false, true, 1));
    f.BeginBatch();  // inner: keeps what is there
    EXPECT_EQ(0, f.AddPolyline(b, 2, 0, false, true, 2));
    f.EndBatch();
    EXPECT_TRUE(f.InBatch());
    EXPECT_FALSE(f.ResolveCrossings(true));  // not inside the batch
    f.EndBatch();
    EXPECT_FALSE(f.InBatch());
    // Two events each for a and b. The refused calls, the empty polyline and the single point left
    // none behind.
    EXPECT_EQ(f.GetEventCount(), 4);
    EXPECT_TRUE(f.ResolveCrossings(true));
    EXPECT_EQ(f.GetCrossingCount(), 2);
    EXPECT_TRUE(f.ResolveCrossings(true));  // consumed: runs nothing, keeps the set
    EXPECT_EQ(f.GetCrossingCount(), 2);
    f.EndBatch();  // unmatched: nothing changes
    EXPECT_EQ(f.GetCrossingCount(), 2);

    // A new batch starts empty, and numbers its polylines from 1 again.
    f.BeginBatch();
    f.AddPolyline(b, 2, 0, false, true, 7);
    f.AddPolyline(a, 2, 0, false, true, 8);
    f.EndBatch();
    EXPECT_EQ(f.GetCrossingCount(), 0);
    ASSERT_TRUE(f.ResolveCrossings(true));
    EXPECT_EQ(f.GetCrossing(0).owner, 7);
    // b was added first this time, so it is number 1 and a number 2. Numbers running on from the
    // first batch would be higher.
    EXPECT_EQ(f.GetCrossing(0).polyline, 1);
    EXPECT_EQ(f.GetCrossing(0).otherPolyline, 2);
    EXPECT_FALSE(f.GetCrossing(0).touching);
}

TEST(CrossingFinder, CoordinatesThatAreNoNumbersMeetNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Only the first segment of each polyline is finite and ordinary, and these two cross at (5,
    // 5). The values near 1e308 are finite themselves, but the difference between 1e308 and -1e308
    // overflows to infinity.
    const clsDPoint a[] = {M(0, 0), M(10, 10), {nan, 5}, {inf, 0}, {1e308, -1e308}, {-1e308, 1e308}};
    const clsDPoint b[] = {M(0, 10), M(10, 0), {5, nan}, {-inf, 3}, {1e308, 1e308}};
    clsCrossingFinder f(CompareCrossingPoints);
    f.SetTestParallel(true);
    f.SetUseEndRules(true);
    f.BeginBatch();
    // Closed, so the last point is joined to the first and the odd values also reach a segment
    // with an ordinary end.
    f.AddPolyline(a, 6, 0, true, true, 1);
    f.AddPolyline(b, 5, 0, true, false, 2);
    f.EndBatch();
    f.ResolveCrossings(true);
    bool foundCentre = false;
    for (std::int32_t i = 0; i < f.GetCrossingCount(); ++i) {
        const clsSweepSegment& r = f.GetCrossing(i);
        // Whatever else the extreme segments yield, a record must not carry a NaN or an infinity
        // out of the finder.
        EXPECT_TRUE(std::isfinite(r.point.x) && std::isfinite(r.point.y) && std::isfinite(r.position));
        if (r.point == M(5, 5)) foundCentre = true;
    }
    EXPECT_TRUE(foundCentre);  // the finite crossing is still there
}

}  // namespace crossingtest
