// Tap snapping: the modes on the tap stack, the snap query's cases as one table, its
// candidate bounds, the snapping flag during the run, and intersection candidates against
// GEOS's intersections of the features around the tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_SNAP.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/geos_testing.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/GLOBALS.h"

namespace snaptest {
namespace {

// Only points and flags, with no feature behind them, so a table row can hold its shapes and Add
// can make fresh features from them for each case. For a polygon, Add looks at the points alone
// and ignores closed.
struct Shape {
    std::vector<clsDPoint> points;
    bool closed = false;
    bool polygon = false;  // an NT polygon of one ring
};

Shape LineOf(std::vector<clsDPoint> points, bool closed = false) { return Shape{std::move(points), closed, false}; }
Shape PolygonOf(std::vector<clsDPoint> points) { return Shape{std::move(points), true, true}; }

// A square of the given half side round a point.
Rectangle Around(const clsDPoint& p, double half) { return Rectangle(clsDPoint(p.x - half, p.y - half), 2 * half, 2 * half); }

// Gives the tests a document to fill through Add and one way to set up a query. The order of the
// Add calls matters, because candidates come back in that order and it decides between equally
// near ones.
class Snapping : public DocumentTest {
protected:
    // Builds the feature that a shape describes, hands it to Held and returns the same pointer, so
    // that a test can later compare it with a candidate's feature.
    clsDrawnObject* Add(const Shape& s) {
        if (s.polygon) {
            auto* polygon = new clsNTPolygon();
            polygon->AddRingPoints(s.points.data(), static_cast<std::int32_t>(s.points.size()));
            return Held(polygon);
        }
        return Held(new clsPolyline(0, static_cast<std::int32_t>(s.points.size()), s.points.data(), s.closed));
    }
    // A query as the view sets one up round a tap.
    static void Prepare(clsSnapQuery& query, const clsDPoint& tap, double queryHalf, double acceptHalf,
                        std::int32_t modes) {
        // Around turns a half side into a corner and a full side: a tap at M(5, 5) with a half
        // side of one metre gives the square from M(4, 4) to M(6, 6).
        query.SetRect(Around(tap, queryHalf));
        // The two rectangles are separate on purpose. The query rectangle decides what becomes a
        // candidate, and the accept rectangle decides whether the chosen candidate may be the
        // answer.
        query.SetAcceptRect(Around(tap, acceptHalf));
        query.SetSnapModes(modes);
    }
};

}  // namespace

TEST_F(Snapping, ModesAreKeptOnTheTapStackAsGiven) {
    EXPECT_EQ(m_pDoc->GetTapSnappingModes(), 0);
    // The -1 sets every bit and 0x7fffffff all but the sign bit, so any masking of unknown modes
    // would show. The 0 comes last, after nonzero modes, to show that modes can be cleared again.
    for (std::int32_t modes : {snapVertex | snapIntersection | snapPreview, -1, 0x7fffffff, 0}) {
        EXPECT_TRUE(m_pDoc->SetTapSnappingModes(modes));
        EXPECT_EQ(m_pDoc->GetTapSnappingModes(), modes);
        EXPECT_EQ(m_pDoc->GetTapStack()->GetTapSnappingModes(), modes);
    }
}

// Each row runs in a document of its own and checks four things: the answer, the point written
// out, the candidates in order, and that each candidate names a feature.
TEST_F(Snapping, CasesTable) {
    struct Case {
        const char* name;
        std::vector<Shape> shapes;  // added in this order
        std::int32_t modes;
        double acceptHalf;  // metres; the query rectangle is 2 m square round the tap
        std::int32_t answer;
        clsDPoint snapped;
        std::vector<clsDPoint> candidates;
    };
    const clsDPoint tap = M(5, 5);
    // Its first vertex is 0.5 m left of the tap and 0.2 m above it, so it lies inside the query
    // square (4 to 6) but outside an accept square of half side 0.2 (4.8 to 5.2). The other end,
    // at x = 8, is outside both.
    const Shape shortLine = LineOf({M(4.5, 5.2), M(8, 5.2)});
    // Both ends lie outside the query square. The nearest point, M(5, 4.5), is 0.5 m from the tap;
    // the midpoint, M(6, 4.5), is about 1.12 m away and exactly on the square's edge, which still
    // counts as inside.
    const Shape lowLine = LineOf({M(3, 4.5), M(9, 4.5)});
    // Its closing side runs along x = 4.5, nearest the tap; its vertices lie outside.
    const std::vector<clsDPoint> ring{M(4.5, 8), M(0, 8), M(0, 2), M(4.5, 2)};
    // In the row with a vertex and a crossing, the vertex is about 0.54 m from the tap and the
    // crossing M(5.6, 5.2) about 0.63 m, so the vertex wins. The upright line has no vertex in the
    // square and therefore gives its crossing, although its nearest point M(5.6, 5) is closer to
    // the tap.
    const std::vector<Case> cases = {
        {"modes 0 collect nothing", {shortLine}, 0, 1, SNAP_NONE, clsDPoint(), {}},
        {"snapPreview alone collects nothing", {shortLine}, snapPreview, 1, SNAP_NONE, clsDPoint(), {}},
        {"snapFree alone answers the tap", {shortLine}, snapFree, 1, SNAP_ONE, tap, {}},
        {"a vertex in the query rectangle", {shortLine}, snapVertex, 1, SNAP_ONE, M(4.5, 5.2), {M(4.5, 5.2)}},
        {"a vertex outside the accept rectangle is taken but refused",
         {shortLine},
         snapVertex,
         0.2,
         SNAP_NONE,
         M(4.5, 5.2),
         {M(4.5, 5.2)}},
        {"snapFree takes the tap when no candidate lies in the accept rectangle",
         {shortLine},
         snapVertex | snapFree,
         0.2,
         SNAP_ONE,
         tap,
         {M(4.5, 5.2)}},
        {"of equally near vertices the first found",
         {LineOf({M(5, 5.5), M(9, 9)}), LineOf({M(5, 4.5), M(9, 1)})},
         snapVertex,
         1,
         SNAP_MANY,
         M(5, 5.5),
         {M(5, 5.5), M(5, 4.5)}},
        {"a feature with a vertex gives neither a crossing nor an edge",
         {shortLine, LineOf({M(5.6, 3), M(5.6, 8)})},
         snapVertex | snapIntersection | snapSegment,
         1,
         SNAP_MANY,
         M(4.5, 5.2),
         {M(4.5, 5.2), M(5.6, 5.2)}},
        {"two lines crossing: a crossing on each",
         {LineOf({M(3, 3), M(7, 7)}), LineOf({M(3, 7), M(7, 3)})},
         snapIntersection,
         1,
         SNAP_MANY,
         M(5, 5),
         {M(5, 5), M(5, 5)}},
        {"the nearest point of a segment", {lowLine}, snapSegment, 1, SNAP_ONE, M(5, 4.5), {M(5, 4.5)}},
        {"the midpoint of the nearest segment", {lowLine}, snapMidpoint, 1, SNAP_ONE, M(6, 4.5), {M(6, 4.5)}},
        {"both: the nearest point unless the midpoint is nearer",
         {lowLine},
         snapMidpoint | snapSegment,
         1,
         SNAP_ONE,
         M(5, 4.5),
         {M(5, 4.5)}},
        {"the closing side of a ring is its nearest segment", {PolygonOf(ring)}, snapMidpoint, 1, SNAP_ONE, M(4.5, 5), {M(4.5, 5)}},
        {"so is a closed line's", {LineOf(ring, true)}, snapMidpoint, 1, SNAP_ONE, M(4.5, 5), {M(4.5, 5)}},
        {"an open line has no closing side: its nearest point lies outside",
         {LineOf(ring)},
         snapMidpoint,
         1,
         SNAP_NONE,
         clsDPoint(),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the document, so that features of earlier rows cannot become candidates. The
        // calls stay paired: gtest's own SetUp ran before the body, and its TearDown ends the last
        // one made here.
        TearDown();
        SetUp();
        for (const Shape& s : c.shapes) Add(s);
        clsSnapQuery query;
        Prepare(query, tap, 1 * METRE, c.acceptHalf * METRE, c.modes);
        // Starts as a point that no row places on a shape, so a Snap that left its output
        // unwritten would be noticed, even in the rows that answer SNAP_NONE.
        clsDPoint snapped(-1, -1);
        EXPECT_EQ(query.Snap(tap, &snapped), c.answer);
        // Checked apart from the answer, because a refused vertex gives SNAP_NONE and is still
        // written out as the snapped point.
        EXPECT_TRUE(snapped == c.snapped) << snapped.x << ", " << snapped.y;
        // Must be an ASSERT: the loop below uses the query's count to index the row's candidates
        // and would run past their end if the counts differed.
        ASSERT_EQ(query.GetCandidateCount(), static_cast<std::int32_t>(c.candidates.size()));
        for (std::int32_t i = 0; i < query.GetCandidateCount(); ++i) {
            EXPECT_TRUE(query.GetCandidate(i).point == c.candidates[static_cast<std::size_t>(i)]) << i;
            EXPECT_NE(query.GetCandidate(i).feature, nullptr);
        }
    }
}

TEST_F(Snapping, CandidateBoundsAndTheFirstCandidate) {
    Add(LineOf({M(5, 5.5), M(9, 9)}));
    // Its first vertex lies exactly on the left edge of the query square, x = 4, and must still be
    // collected. At about 1.12 m it is farther from the tap than the other line's vertex, at 0.5
    // m.
    Add(LineOf({M(4, 4.5), M(9, 1)}));
    clsSnapQuery query;
    // Before any run there are no candidates, and both calls must say so with null instead of an
    // empty rectangle or point.
    EXPECT_EQ(query.GetCandidateBounds(), nullptr);
    EXPECT_EQ(query.TakeFirstCandidate(), nullptr);
    Prepare(query, M(5, 5), METRE, METRE, snapVertex);
    clsDPoint snapped;
    ASSERT_EQ(query.Snap(M(5, 5), &snapped), SNAP_MANY);
    const Rectangle* bounds = query.GetCandidateBounds();
    ASSERT_NE(bounds, nullptr);
    // The vertices M(5, 5.5) and M(4, 4.5) are one metre apart in x and in y. The bounds measure
    // one unit more each way, since they count the units at both ends.
    ExpectBounds(*bounds, 4 * METRE, 4.5 * METRE, METRE + 1, METRE + 1);
    const clsDPoint* first = query.TakeFirstCandidate();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(*first == M(5, 5.5));

    // A second run starts afresh: no candidate is kept from the first.
    Prepare(query, M(20, 20), METRE, METRE, snapVertex);
    EXPECT_EQ(query.Snap(M(20, 20), &snapped), SNAP_NONE);
    EXPECT_EQ(query.GetCandidateCount(), 0);
    EXPECT_EQ(query.GetCandidateBounds(), nullptr);
}

TEST_F(Snapping, TheSnappingFlagIsRaisedForTheRunOnly) {
    // Notes the flag each time the query examines a feature, then lets the base class do its work,
    // so the run itself goes on as usual.
    struct Watching : clsSnapQuery {
        std::vector<bool> seen;
        bool Examine(clsDrawnObject* object) override {
            seen.push_back(TapInProgress());
            return clsSnapQuery::Examine(object);
        }
    };
    Add(LineOf({M(4.5, 5.2), M(8, 5.2)}));
    Watching query;
    Prepare(query, M(5, 5), METRE, METRE, snapVertex);
    // If the flag were already up here, the checks that follow would prove nothing about the run
    // raising it.
    ASSERT_FALSE(TapInProgress());
    clsDPoint snapped;
    EXPECT_EQ(query.Snap(M(5, 5), &snapped), SNAP_ONE);
    // A single entry shows both that the one line was examined once and that the flag was up at
    // that moment.
    EXPECT_EQ(query.seen, std::vector<bool>{true});
    EXPECT_FALSE(TapInProgress());
    // Raised by the caller already, it stays raised.
    SetTapInProgress(true);
    // The run has to put back the value it found. One that simply cleared the flag at its end
    // would lower it under a caller who is still busy with a tap.
    query.Snap(M(5, 5), &snapped);
    EXPECT_TRUE(TapInProgress());
    // Lowered by hand, because the run leaves the flag as the caller set it and later tests expect
    // it down.
    SetTapInProgress(false);
}

TEST_F(Snapping, WithoutACurrentDocumentNothingIsFound) {
    Add(LineOf({M(4.5, 5.2), M(8, 5.2)}));
    // SetDoc hands back the document that was current. It has to be kept, since the last line
    // makes it current again before the fixture is torn down.
    clsCoreDoc* mine = GetCoreApp()->SetDoc(nullptr);
    clsSnapQuery query;
    Prepare(query, M(5, 5), METRE, METRE, snapVertex | snapFree);
    clsDPoint snapped;
    // The line's vertex lies inside the square and would win if it were found. The answer comes
    // from snapFree instead, which needs no document. EXPECT, not ASSERT, lets a failure still
    // reach the line that restores the document.
    EXPECT_EQ(query.Snap(M(5, 5), &snapped), SNAP_ONE);
    EXPECT_TRUE(snapped == M(5, 5));
    EXPECT_EQ(query.GetCandidateCount(), 0);
    GetCoreApp()->SetDoc(mine);
}

namespace {

// Where a point lies along the points (the rings of a polygon: each ring's points from its
// first index): vertex index plus fraction, or -1 when it lies on none of its segments.
double PositionAlong(const std::vector<std::vector<clsDPoint>>& rings, const std::vector<std::int32_t>& firsts,
                     bool closed, const clsDPoint& p) {
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const auto& q = rings[r];
        // Four points make three segments when open and four when closed; the extra one runs from
        // the last point back to the first, which the modulo below provides.
        const std::size_t segments = closed ? q.size() : q.size() - 1;
        for (std::size_t k = 0; k < segments; ++k) {
            const clsDPoint& a = q[k];
            const clsDPoint& b = q[(k + 1) % q.size()];
            const double len = a.Distance(b);
            // The projection of p on the segment as a fraction of its length. From (0, 0) to (10,
            // 0), the point (4, 0) gives 40 / 100 = 0.4.
            const double t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (len * len);
            if (t < -1e-9 || t > 1 + 1e-9) continue;
            // The projection alone accepts points far to the side of the segment, so the distance
            // is checked too, with two units of play for rounding.
            if (a.Interpolate(b, t).Distance(p) > 2.0) continue;
            // The ring's first index keeps positions of later rings behind those of earlier ones.
            // With a second ring starting at 4, the middle of its second side is 4 + 1 + 0.5 =
            // 5.5.
            return firsts[r] + static_cast<double>(k) + t;
        }
    }
    return -1;
}

}  // namespace

TEST_F(Snapping, IntersectionCandidatesAreTheFirstGeosIntersectionsAlongEachFeature) {
    // Lines and two polygons round the tap; each feature's candidate is the first of its
    // intersections with the others (GEOS's) inside the query rectangle, along the feature.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> at(0.0, 20.0);
    std::vector<std::vector<std::vector<clsDPoint>>> rings;  // per feature
    std::vector<bool> closed;
    std::vector<clsDrawnObject*> features;
    for (int i = 0; i < 14; ++i) {
        std::vector<clsDPoint> line;
        // Line i gets 2 to 5 points, scattered over 20 m each way while the query square covers 3
        // to 17, so crossings can fall inside it and outside it.
        for (int k = 0; k < 2 + i % 4; ++k) line.push_back(M(at(rng), at(rng)));
        features.push_back(Add(LineOf(line)));
        // As stored: whole millimetres.
        rings.push_back({PointsOf(features.back())});
        closed.push_back(false);
    }
    // With 3 the outer ring gets narrower and crosses the first one. The hole keeps the same three
    // corners in the opposite order, so the two polygons share its whole outline.
    for (double d : {0.0, 3.0}) {
        auto* polygon = new clsNTPolygon();
        const std::vector<clsDPoint> outer{M(4 + d, 4), M(16 - d, 5), M(15 - d, 15), M(5 + d, 14)};
        const std::vector<clsDPoint> hole{M(8 + d, 8), M(11 - d, 8), M(10, 11)};
        polygon->AddRingPoints(outer.data(), 4);
        polygon->AddRingPoints(hole.data(), 3);
        features.push_back(Held(polygon));
        const std::vector<clsDPoint> stored = PointsOf(polygon);
        // PointsOf gives the rings as one run, the four outer points first. They are taken apart
        // again so that no segment is imagined between the outer ring and the hole.
        rings.push_back({{stored.begin(), stored.begin() + 4}, {stored.begin() + 4, stored.end()}});
        closed.push_back(true);
    }
    const clsDPoint tap = M(10, 10);
    const Rectangle rect = Around(tap, 7 * METRE);
    clsSnapQuery query;
    Prepare(query, tap, 7 * METRE, 7 * METRE, snapIntersection);
    clsDPoint snapped;
    query.Snap(tap, &snapped);

    geostest::GeosBase geos;
    GEOSContextHandle_t h = geos.Handle();
    // The caller owns the result and destroys it. A polygon is reduced to its boundary, because
    // intersecting areas would give areas and not the places where the outlines cross.
    auto outline = [&](std::size_t i) {
        if (!closed[i]) return geos.Line(rings[i][0]);
        GEOSGeometry* polygon = geos.Polygon(rings[i]);
        GEOSGeometry* boundary = GEOSBoundary_r(h, polygon);
        geos.Destroy(polygon);
        return boundary;
    };
    std::size_t expectedCount = 0;
    for (std::size_t i = 0; i < features.size(); ++i) {
        SCOPED_TRACE(i);
        // The first of feature i's intersections with the others in the rectangle.
        std::vector<std::int32_t> firsts;
        std::int32_t first = 0;
        for (const auto& r : rings[i]) {
            firsts.push_back(first);
            first += static_cast<std::int32_t>(r.size());
        }
        // Stands for no crossing found. Real positions are at most the number of points, so the
        // later test against 1e299 tells the two apart.
        double best = 1e300;
        clsDPoint bestPoint;
        GEOSGeometry* mine = outline(i);
        for (std::size_t j = 0; j < features.size(); ++j) {
            if (j == i) continue;
            GEOSGeometry* theirs = outline(j);
            GEOSGeometry* meet = GEOSIntersection_r(h, mine, theirs);
            for (int g = 0; g < GEOSGetNumGeometries_r(h, meet); ++g) {
                // A part belongs to the geometry it is taken from, so only the whole intersection
                // is destroyed below.
                const GEOSGeometry* part = GEOSGetGeometryN_r(h, meet, g);
                // Outlines that run along each other, as the two holes do, meet in lines. Those
                // parts have no single place and are passed over.
                if (GEOSGeomTypeId_r(h, part) != GEOS_POINT) continue;
                double x = 0, y = 0;
                GEOSGeomGetX_r(h, part, &x);
                GEOSGeomGetY_r(h, part, &y);
                const clsDPoint p(x, y);
                // This test comes before the comparison of positions: an earlier crossing outside
                // the square must not hide a later one inside it.
                if (!rect.Contains(p)) continue;
                const double along = PositionAlong(rings[i], firsts, closed[i], p);
                if (along >= 0 && along < best) {
                    best = along;
                    bestPoint = p;
                }
            }
            geos.Destroy(meet);
            geos.Destroy(theirs);
        }
        geos.Destroy(mine);
        std::vector<clsDPoint> got;
        for (std::int32_t c = 0; c < query.GetCandidateCount(); ++c)
            if (query.GetCandidate(c).feature == features[i]) got.push_back(query.GetCandidate(c).point);
        if (best > 1e299) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ++expectedCount;
        // A feature gives one candidate, however many crossings it has in the square.
        ASSERT_EQ(got.size(), 1u);
        // Crossings met near an open end are rounded to the millimetre.
        EXPECT_LT(got[0].Distance(bestPoint), 710.0) << got[0].x << ", " << got[0].y;
    }
    // With the checks per feature this rules out surplus candidates, such as one that names none
    // of the features.
    EXPECT_EQ(static_cast<std::size_t>(query.GetCandidateCount()), expectedCount);
    // Guards the test itself: a scatter of lines with hardly any crossings would pass the loop
    // above without testing much.
    EXPECT_GT(expectedCount, 8u);
}

}  // namespace snaptest
