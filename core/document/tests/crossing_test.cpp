#include "core/document/CROSSING.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

struct TestRun {
    std::vector<clsDPoint> points;
    bool closed;
    bool marked;
};

// Segments of a run as the finder forms them, for the all-pairs count.
std::vector<std::pair<clsDPoint, clsDPoint>> SegmentsOf(const TestRun& r) {
    std::vector<std::pair<clsDPoint, clsDPoint>> out;
    const std::size_t n = r.points.size();
    if (n < 2) return out;
    const std::size_t segs = (r.closed && n > 2) ? n : n - 1;
    for (std::size_t k = 0; k < segs; ++k) out.emplace_back(r.points[k], r.points[(k + 1) % n]);
    return out;
}

// Parametric test, written apart from the finder's: both parameters within [0, 1].
bool SegmentsMeet(const clsDPoint& p1, const clsDPoint& p2, const clsDPoint& q1, const clsDPoint& q2) {
    const double rx = p2.x - p1.x, ry = p2.y - p1.y;
    const double sx = q2.x - q1.x, sy = q2.y - q1.y;
    const double d = rx * sy - ry * sx;
    if (d == 0) return false;  // random input never runs parallel
    const double t = ((q1.x - p1.x) * sy - (q1.y - p1.y) * sx) / d;
    const double u = ((q1.x - p1.x) * ry - (q1.y - p1.y) * rx) / d;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

std::size_t AllPairsCount(const std::vector<TestRun>& runs) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < runs.size(); ++i)
        for (std::size_t j = i + 1; j < runs.size(); ++j) {
            if (runs[i].marked == runs[j].marked) continue;
            for (const auto& s : SegmentsOf(runs[i]))
                for (const auto& t : SegmentsOf(runs[j]))
                    if (SegmentsMeet(s.first, s.second, t.first, t.second)) ++count;
        }
    return count;
}

std::vector<TestRun> RandomRuns(std::mt19937& rng, int runs, int maxPoints, double extent, double step) {
    std::uniform_real_distribution<double> pos(0.0, extent);
    std::uniform_real_distribution<double> delta(-step, step);
    std::uniform_int_distribution<int> npts(2, maxPoints);
    std::vector<TestRun> out;
    for (int r = 0; r < runs; ++r) {
        TestRun run;
        run.closed = (r % 3) == 0;
        run.marked = (r % 2) == 0;
        clsDPoint p(pos(rng), pos(rng));
        const int n = npts(rng);
        for (int k = 0; k < n; ++k) {
            run.points.push_back(p);
            p = clsDPoint(p.x + delta(rng), p.y + delta(rng));
        }
        out.push_back(run);
    }
    return out;
}

std::int32_t RunAll(clsCrossingFinder& f, const std::vector<TestRun>& runs) {
    f.BeginBatch();
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(0, f.AddRing(runs[i].points.data(), static_cast<std::int32_t>(runs[i].points.size()),
                               runs[i].closed, runs[i].marked, static_cast<std::int32_t>(i)));
    f.EndBatch();
    return f.ResolveCrossings(1);
}

}  // namespace

TEST(CrossingFinder, MatchesAllPairsCountOnRandomRuns) {
    struct Case {
        unsigned seed;
        int runs;
        int maxPoints;
        double extent;
        double step;
    };
    const Case cases[] = {
        {1, 400, 2, 1000.0, 150.0},    // single segments
        {2, 60, 12, 1000.0, 200.0},    // polylines and rings, open and closed
        {3, 200, 5, 100.0, 300.0},     // long segments, dense crossings
        {4, 2, 300, 1000.0, 400.0},    // two long runs
    };
    for (const Case& c : cases) {
        std::mt19937 rng(c.seed);
        const auto runs = RandomRuns(rng, c.runs, c.maxPoints, c.extent, c.step);
        clsCrossingFinder f;
        const std::int32_t delivered = RunAll(f, runs);
        const std::size_t pairs = AllPairsCount(runs);
        EXPECT_GT(pairs, 0u) << "seed " << c.seed;
        EXPECT_EQ(2 * pairs, static_cast<std::size_t>(delivered)) << "seed " << c.seed;
        EXPECT_EQ(delivered, f.GetResultCount());

        // Each crossing is reported once from each side, with the same point, the positions
        // swapped and the point on the segment each record names.
        for (std::int32_t i = 0; i < f.GetResultCount(); ++i) {
            const clsCrossingRecord& r = f.GetResult(i);
            EXPECT_NE(r.marked, runs[static_cast<std::size_t>(r.otherRun)].marked);
            EXPECT_EQ(r.runID, r.run);
            const auto& pts = runs[static_cast<std::size_t>(r.run)].points;
            const auto seg = static_cast<std::size_t>(r.position);
            EXPECT_EQ(pts[seg].x, r.segmentStart.x);
            EXPECT_EQ(pts[(seg + 1) % pts.size()].x, r.segmentEnd.x);
            const double frac = r.position - static_cast<double>(seg);
            EXPECT_NEAR(r.segmentStart.x + frac * (r.segmentEnd.x - r.segmentStart.x), r.point.x, 1e-6);
            EXPECT_NEAR(r.segmentStart.y + frac * (r.segmentEnd.y - r.segmentStart.y), r.point.y, 1e-6);
        }
        // The default order runs along each run.
        for (std::int32_t i = 1; i < f.GetResultCount(); ++i)
            EXPECT_FALSE(CompareAlongRuns(f.GetResult(i), f.GetResult(i - 1)));
    }
}

TEST(CrossingFinder, LatticeWithSharedStartsMatchesAllPairs) {
    // Verticals and horizontals that start at the same x: each pair is found exactly once,
    // whichever side the sweep comes from; x = 0 touches the horizontals' starts.
    std::vector<TestRun> runs;
    for (int i = 0; i < 10; ++i) runs.push_back({{{double(i), -1.0}, {double(i), 10.0}}, false, i % 2 == 0});
    for (int j = 0; j < 10; ++j) runs.push_back({{{0.0, j + 0.5}, {9.5, j + 0.5}}, false, j % 2 == 1});
    clsCrossingFinder f;
    const std::int32_t delivered = RunAll(f, runs);
    EXPECT_EQ(2 * AllPairsCount(runs), static_cast<std::size_t>(delivered));
    EXPECT_EQ(100, delivered);  // half of the 100 crossings join opposite sides
}

TEST(CrossingFinder, RunsOfOneSideDoNotMeet) {
    // Two crossing segments, both unmarked, then both marked: nothing.
    const clsDPoint a[] = {{0, 0}, {10, 10}};
    const clsDPoint b[] = {{0, 10}, {10, 0}};
    for (bool marked : {false, true}) {
        clsCrossingFinder f;
        f.BeginBatch();
        f.AddRing(a, 2, false, marked, 1);
        f.AddRing(b, 2, false, marked, 2);
        f.EndBatch();
        EXPECT_EQ(0, f.ResolveCrossings(1));
    }
}

TEST(CrossingFinder, ScanLineAcrossSquareWithHoleInPointOrder) {
    // A 10 x 10 square with a 2 x 2 hole, cut by a horizontal scan at y = 5.
    const clsDPoint square[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const clsDPoint hole[] = {{4, 4}, {6, 4}, {6, 6}, {4, 6}};
    const clsDPoint scan[] = {{-1, 5}, {11, 5}};
    clsCrossingFinder f(CompareCrossingPoints);
    f.BeginBatch();
    ASSERT_EQ(0, f.AddRing(scan, 2, false, true, -1));
    ASSERT_EQ(0, f.AddRing(square, 4, true, false, 0));
    ASSERT_EQ(0, f.AddRing(hole, 4, true, false, 0));
    f.EndBatch();
    ASSERT_EQ(8, f.ResolveCrossings(0));  // no touches here: mode 0 loses nothing

    std::vector<clsCrossingRecord> onScan;
    for (std::int32_t i = 0; i < f.GetResultCount(); ++i)
        if (f.GetResult(i).runID == -1) onScan.push_back(f.GetResult(i));
    ASSERT_EQ(4u, onScan.size());
    const double xs[] = {10, 6, 4, 0};  // y equal, so x descending
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(xs[k], onScan[k].point.x);
        EXPECT_DOUBLE_EQ(5.0, onScan[k].point.y);
        EXPECT_DOUBLE_EQ((xs[k] + 1.0) / 12.0, onScan[k].position);  // segment 0 plus fraction
        EXPECT_EQ(0, onScan[k].otherRunID);
        EXPECT_FALSE(onScan[k].touching);
    }
    // The square's crossing at (10, 5) lies half way along its segment 2, (10, 10) -> (10, 0).
    for (std::int32_t i = 0; i < f.GetResultCount(); ++i) {
        const clsCrossingRecord& r = f.GetResult(i);
        if (r.runID == 0 && r.point.x == 10.0) {
            EXPECT_DOUBLE_EQ(2.5, r.position);
        }
        if (r.runID == 0 && r.point.x == 0.0) {
            EXPECT_DOUBLE_EQ(0.5, r.position);
        }
    }
}

TEST(CrossingFinder, VerticesAndEndsCountOnce) {
    struct Case {
        const char* name;
        std::vector<clsDPoint> ring;
        bool closed;
        std::vector<clsDPoint> line;
        int expectedOnLine;  // records on the line with mode 1
    };
    const Case cases[] = {
        // The scan meets two vertices of a diamond, each shared by two segments.
        {"diamond", {{0, 1}, {1, 0}, {0, -1}, {-1, 0}}, true, {{-2, 0}, {2, 0}}, 2},
        // The closing vertex of a ring (its first point) counts once as well.
        {"first vertex", {{-1, 0}, {0, 1}, {1, 0}, {0, -1}}, true, {{-2, 0}, {2, 0}}, 2},
        // A repeated first point at the end adds nothing.
        {"repeated first", {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}}, true, {{-2, 0}, {2, 0}}, 2},
        // The ends of an open run count, its inner vertex once.
        {"open ends", {{0, 0}, {5, 5}, {10, 0}}, false, {{-1, 0}, {11, 0}, {11, 5}, {5, 5}}, 3},
        // Collinear overlap: the ends of the shared stretch.
        {"overlap", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {{5, 0}, {20, 0}}, 2},
        // A line ending on an edge touches once.
        {"end on edge", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {{5, 5}, {5, 10}}, 1},
    };
    for (const Case& c : cases) {
        clsCrossingFinder f;
        f.BeginBatch();
        f.AddRing(c.ring.data(), static_cast<std::int32_t>(c.ring.size()), c.closed, false, 7);
        f.AddRing(c.line.data(), static_cast<std::int32_t>(c.line.size()), false, true, 8);
        f.EndBatch();
        f.ResolveCrossings(1);
        int onLine = 0;
        for (std::int32_t i = 0; i < f.GetResultCount(); ++i) {
            const clsCrossingRecord& r = f.GetResult(i);
            if (r.runID != 8) continue;
            ++onLine;
            EXPECT_TRUE(r.touching) << c.name;
            EXPECT_EQ(7, r.otherRunID) << c.name;
        }
        EXPECT_EQ(c.expectedOnLine, onLine) << c.name;
        EXPECT_EQ(0, f.ResolveCrossings(0)) << c.name;  // touches only
    }
}

TEST(CrossingFinder, BatchesNestAndRefuseOutside) {
    const clsDPoint a[] = {{0, 0}, {10, 10}};
    const clsDPoint b[] = {{0, 10}, {10, 0}};
    clsCrossingFinder f;
    EXPECT_EQ(-1, f.AddRing(a, 2, false, true, 1));  // no batch open
    f.BeginBatch();
    EXPECT_EQ(-1, f.AddRing(a, -1, false, true, 1));
    EXPECT_EQ(-1, f.AddRing(nullptr, 2, false, true, 1));
    EXPECT_EQ(0, f.AddRing(nullptr, 0, false, true, 1));
    EXPECT_EQ(0, f.AddRing(a, 1, false, true, 1));  // one point: no segment
    EXPECT_EQ(0, f.AddRing(a, 2, false, true, 1));
    f.BeginBatch();  // inner: keeps what is there
    EXPECT_EQ(0, f.AddRing(b, 2, false, false, 2));
    f.EndBatch();
    EXPECT_TRUE(f.InBatch());
    EXPECT_EQ(0, f.GetCrossingCount());  // found only at the outermost end
    f.EndBatch();
    EXPECT_FALSE(f.InBatch());
    EXPECT_EQ(2, f.GetCrossingCount());
    f.EndBatch();  // unmatched: nothing changes
    EXPECT_EQ(2, f.GetCrossingCount());

    // A new batch starts empty.
    f.BeginBatch();
    f.AddRing(a, 2, false, true, 1);
    f.EndBatch();
    EXPECT_EQ(0, f.GetCrossingCount());
    EXPECT_EQ(0, f.ResolveCrossings(1));
}

TEST(CrossingFinder, CoordinatesThatAreNoNumbersMeetNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const clsDPoint a[] = {{0, 0}, {10, 10}, {nan, 5}, {inf, 0}, {1e308, -1e308}, {-1e308, 1e308}};
    const clsDPoint b[] = {{0, 10}, {10, 0}, {5, nan}, {-inf, 3}, {1e308, 1e308}};
    clsCrossingFinder f(CompareCrossingPoints);
    f.BeginBatch();
    f.AddRing(a, 6, true, true, 1);
    f.AddRing(b, 5, true, false, 2);
    f.EndBatch();
    f.ResolveCrossings(1);
    bool foundCentre = false;
    for (std::int32_t i = 0; i < f.GetResultCount(); ++i) {
        const clsCrossingRecord& r = f.GetResult(i);
        EXPECT_TRUE(std::isfinite(r.point.x) && std::isfinite(r.point.y) && std::isfinite(r.position));
        if (r.point.x == 5.0 && r.point.y == 5.0) foundCentre = true;
    }
    EXPECT_TRUE(foundCentre);  // the finite crossing is still there
}

TEST(CrossingFinder, HookReceivesRecordsInOrder) {
    struct Collector : clsCrossingFinder {
        Collector() : clsCrossingFinder(CompareCrossingPoints) {}
        std::vector<double> ys;
        void Deliver(const clsCrossingRecord& r) override { ys.push_back(r.point.y); }
    };
    const clsDPoint v[] = {{0, 0}, {0, 10}};
    const clsDPoint zig[] = {{-1, 1}, {1, 2}, {-1, 3}, {1, 9}};
    Collector c;
    c.BeginBatch();
    c.AddRing(v, 2, false, true, 1);
    c.AddRing(zig, 4, false, false, 2);
    c.EndBatch();
    EXPECT_EQ(6, c.ResolveCrossings(1));
    EXPECT_EQ(0, c.GetResultCount());  // the override collects instead
    ASSERT_EQ(6u, c.ys.size());
    for (std::size_t i = 1; i < c.ys.size(); ++i) EXPECT_GE(c.ys[i - 1], c.ys[i]);
    EXPECT_DOUBLE_EQ(6.0, c.ys[0]);
    EXPECT_DOUBLE_EQ(1.5, c.ys[5]);
}

TEST(CrossingFinder, OptionsAndPairDecisionsTable) {
    // A finder that answers every meeting with one decision and keeps what it was asked.
    struct Deciding : clsCrossingFinder {
        explicit Deciding(std::int32_t d) : decision(d) {}
        std::int32_t decision;
        std::vector<std::pair<std::int32_t, std::int32_t>> asked;
        std::int32_t DecidePair(std::int32_t first, std::int32_t second) override {
            asked.emplace_back(first, second);
            return decision;
        }
    };
    struct Run {
        std::vector<clsDPoint> points;
        bool closed;
        bool marked;
        std::int32_t id;
    };
    using Asked = std::vector<std::pair<std::int32_t, std::int32_t>>;
    struct Case {
        const char* name;
        std::vector<Run> runs;  // in adding order
        bool markedMeet;
        bool self;
        std::int32_t decision;
        Asked asked;                         // one question per meeting
        std::vector<std::int32_t> delivered;  // run IDs of the delivered records, in order
    };
    const std::vector<clsDPoint> up{{0, 0}, {10, 10}};
    const std::vector<clsDPoint> down{{0, 10}, {10, 0}};
    // Segments 0 and 2 cross at (5, 5); the closed one adds a closing side that meets nothing.
    const std::vector<clsDPoint> bowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    const std::vector<clsDPoint> vee{{0, 0}, {5, 5}, {10, 0}};
    const std::vector<clsDPoint> triangle{{20, 0}, {30, 0}, {25, 5}};
    // Crosses the line at x 7.5 and 12.5 and ends on it at x 20: three meetings.
    const std::vector<clsDPoint> line{{0, 0}, {30, 0}};
    const std::vector<clsDPoint> zigzag{{5, -5}, {10, 5}, {15, -5}, {20, 0}};
    const std::vector<Case> cases = {
        {"marked runs do not meet by default", {{up, false, true, 1}, {down, false, true, 2}}, false, false, 3, {}, {}},
        {"marked runs meet with the option", {{up, false, true, 1}, {down, false, true, 2}}, true, false, 3,
         {{1, 2}}, {1, 2}},
        {"unmarked runs never meet", {{up, false, false, 1}, {down, false, false, 2}}, true, true, 3, {}, {}},
        {"a marked run does not meet itself without self crossings", {{bowTie, false, true, 5}}, true, false, 3, {}, {}},
        {"self crossings need marked runs to meet", {{bowTie, false, true, 5}}, false, true, 3, {}, {}},
        {"a marked run meets itself", {{bowTie, false, true, 5}}, true, true, 3, {{5, 5}}, {5, 5}},
        {"a closed marked run meets itself", {{bowTie, true, true, 5}}, true, true, 3, {{5, 5}}, {5, 5}},
        {"an unmarked run never meets itself", {{bowTie, false, false, 5}}, true, true, 3, {}, {}},
        {"segments that follow one another do not meet", {{vee, false, true, 6}, {triangle, true, true, 7}}, true, true, 3,
         {}, {}},
        {"decision 0 delivers nothing", {{up, false, true, 1}, {down, false, false, 2}}, false, false, 0, {{1, 2}}, {}},
        {"decision 1 delivers the first-added run's record", {{up, false, true, 1}, {down, false, false, 2}}, false, false,
         1, {{1, 2}}, {1}},
        {"decision 2 delivers the other's", {{up, false, true, 1}, {down, false, false, 2}}, false, false, 2, {{1, 2}},
         {2}},
        {"the run added first is asked first, marked or not", {{down, false, false, 2}, {up, false, true, 1}}, false,
         false, 1, {{2, 1}}, {2}},
        {"one question per meeting, touches included", {{line, false, true, 1}, {zigzag, false, false, 2}}, false, false,
         2, {{1, 2}, {1, 2}, {1, 2}}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deciding f(c.decision);
        f.SetMarkedMeetEachOther(c.markedMeet);
        f.SetSelfCrossings(c.self);
        f.BeginBatch();
        for (const Run& r : c.runs)
            ASSERT_EQ(0, f.AddRing(r.points.data(), static_cast<std::int32_t>(r.points.size()), r.closed, r.marked, r.id));
        f.EndBatch();
        const std::int32_t delivered = f.ResolveCrossings(1);
        EXPECT_EQ(f.asked, c.asked);
        std::vector<std::int32_t> ids;
        for (std::int32_t i = 0; i < f.GetResultCount(); ++i) ids.push_back(f.GetResult(i).runID);
        EXPECT_EQ(ids, c.delivered);
        EXPECT_EQ(delivered, static_cast<std::int32_t>(c.delivered.size()));
    }
}
