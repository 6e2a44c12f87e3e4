#include "core/objects/HDETECT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OADOC.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/PROXYSHP.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/USEROBJ.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/MARKSTG.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DXFORM.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// A raster stand-in: only its class ID matters to the hit test.
class RasterLike : public clsFeature {
public:
    using clsFeature::clsFeature;
    std::int32_t GetClassID() const override { return CLASSID_RASTER; }
};

// Hit queries over features the fixture keeps; the results list is the fixture's and is
// emptied before the features go.
class HitQueryTest : public ::testing::Test {
protected:
    ~HitQueryTest() override { results.RemoveAll(); }

    clsPolyline* Line(std::int32_t id, std::vector<clsDPoint> points, bool closed = false, std::int32_t area = 2) {
        auto* line = new clsPolyline(id, static_cast<std::int32_t>(points.size()), points.data(), closed);
        line->SetAreaID(area);
        owned.emplace_back(line);
        return line;
    }
    // Features given straight to the results, as a finished run leaves them.
    void Results(std::initializer_list<clsDrawnObject*> objects) {
        results.RemoveAll();
        for (clsDrawnObject* o : objects) results.Add(o);
    }
    std::vector<clsDrawnObject*> ResultObjects() const {
        std::vector<clsDrawnObject*> out;
        clsDrawnObject* o = nullptr;
        for (std::int32_t i = 0; results.GetAt(i, &o) == 0; ++i) out.push_back(o);
        return out;
    }
    // Begin, the list offered to the query, End.
    static void Run(clsHitQuery& query, clsFeatureList& from) {
        query.Begin();
        from.Query(&query);
        query.End();
    }

    std::vector<std::unique_ptr<clsDrawnObject>> owned;
    clsFeatureList results;
};

}  // namespace

TEST(HitDetection, ShapeTestsAgainstOneRectangle) {
    clsHitQuery q;
    q.SetRect(Rectangle(0, 0, 10, 10));  // (0, 0) to (10, 10)
    // Text box: the unit square turned by 30 degrees about the origin, scaled up.
    auto turned = [](double x, double y) {
        const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
        return clsDPoint(x * c - y * s, x * s + y * c);
    };
    const clsDPoint bigBox[4] = {turned(-20, -20), turned(40, -20), turned(40, 40), turned(-20, 40)};
    const clsDPoint crossingBox[4] = {turned(5, 5), turned(30, 5), turned(30, 30), turned(5, 30)};
    const clsDPoint farBox[4] = {turned(50, 50), turned(60, 50), turned(60, 60), turned(50, 60)};
    const std::vector<clsDPoint> square = {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}};
    const std::vector<clsDPoint> lShape = {{-5, 8}, {-5, -5}, {8, -5}};  // the closing edge crosses
    const clsDPoint inside(4, 4), outside(20, 20);

    struct Case {
        const char* what;
        std::function<bool()> test;
        bool hit;
    };
    const std::vector<Case> cases = {
        // Points and lines.
        {"segment crossing with both ends outside", [&] { const clsDPoint p[] = {{-5, 5}, {15, 6}}; return q.HitTestPolyline(p, 2, false); }, true},
        {"segment passing by", [&] { const clsDPoint p[] = {{-5, 12}, {15, 11}}; return q.HitTestPolyline(p, 2, false); }, false},
        {"closed square round the rectangle", [&] { return q.HitTestPolyline(square.data(), 4, true); }, false},
        {"open L whose closing edge would cross", [&] { return q.HitTestPolyline(lShape.data(), 3, false); }, false},
        {"closed L", [&] { return q.HitTestPolyline(lShape.data(), 3, true); }, true},
        {"closed single point inside", [&] { return q.HitTestPolyline(&inside, 1, true); }, true},
        {"closed single point outside", [&] { return q.HitTestPolyline(&outside, 1, true); }, false},
        {"open single point inside", [&] { return q.HitTestPolyline(&inside, 1, false); }, true},
        {"no points", [&] { return q.HitTestPolyline(nullptr, 0, true); }, false},
        // Rotated text boxes.
        {"turned box covering the rectangle", [&] { return q.HitTestText(bigBox); }, true},
        {"turned box with a corner inside", [&] { return q.HitTestText(crossingBox); }, true},
        {"turned box apart", [&] { return q.HitTestText(farBox); }, false},
        // Circles, by their outline.
        {"centre inside, huge radius", [&] { return q.HitTestCircle({5, 5}, 1e6); }, true},
        {"corners on both sides", [&] { return q.HitTestCircle({-3, -3}, 8); }, true},
        {"rectangle wholly inside, centre outside", [&] { return q.HitTestCircle({-5, 5}, 100); }, false},
        {"cuts one side, no corner inside", [&] { return q.HitTestCircle({5, -4}, 6); }, true},
        {"touches one side", [&] { return q.HitTestCircle({5, -4}, 4); }, true},
        {"apart", [&] { return q.HitTestCircle({5, -4}, 3.9); }, false},
        // Arcs. About (-3,-3) with radius 8 only the corner (0,0), at 45 degrees, lies inside
        // the circle, which cuts the bottom side at about 22 degrees and the left at 68.
        {"arc over the inside corner", [&] { return q.HitTestArc({-3, -3}, 8, Deg(30), Deg(60)); }, true},
        {"arc past the inside corner, through a crossing", [&] { return q.HitTestArc({-3, -3}, 8, Deg(60), Deg(80)); }, true},
        {"arc missing the inside corner and the crossings", [&] { return q.HitTestArc({-3, -3}, 8, Deg(70), Deg(85)); }, false},
        {"centre inside, any range", [&] { return q.HitTestArc({5, 5}, 50, Deg(0), Deg(1)); }, true},
        // About (5,-4) with radius 6 no corner lies inside; the circle cuts the bottom side at
        // about 42 and 138 degrees, and the cap between lies in the rectangle.
        {"arc through both crossings, ends outside", [&] { return q.HitTestArc({5, -4}, 6, Deg(30), Deg(150)); }, true},
        {"arc wholly inside the rectangle", [&] { return q.HitTestArc({5, -4}, 6, Deg(60), Deg(120)); }, true},
        {"arc on the far side", [&] { return q.HitTestArc({5, -4}, 6, Deg(-120), Deg(-60)); }, false},
        {"wrapping arc round the far side", [&] { return q.HitTestArc({5, -4}, 6, Deg(150), Deg(30)); }, false},
        {"wrapping arc through both crossings", [&] { return q.HitTestArc({5, -4}, 6, Deg(179), Deg(178)); }, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.test(), c.hit) << c.what;
}

TEST_F(HitQueryTest, ARunKeepsTheObjectsWhoseShapeIsHit) {
    // Three lines whose bounds all meet the rectangle; only two pass over it.
    clsPolyline* across = Line(1, {M(0, 5), M(10, 5)});
    clsPolyline* diagonal = Line(2, {M(3, 0), M(7, 10)});
    clsPolyline* corner = Line(3, {M(0, 7), M(3, 10)});  // misses (4..6, 4..6)
    auto* raster = new RasterLike(4, 2, std::vector<clsDPoint>{M(5.9, 5.9), M(20, 20)}.data(), false);
    raster->SetAreaID(2);
    owned.emplace_back(raster);
    // One point in the rectangle (a single-point list, which is never closed) and one beside it.
    clsPolyline* dot = Line(5, {M(5, 5)});
    clsPolyline* beside = Line(6, {M(6.5, 5)});
    clsFeatureList all;
    for (clsDrawnObject* o : std::initializer_list<clsDrawnObject*>{corner, across, diagonal, raster, dot, beside})
        all.Add(o);

    const std::int32_t saved = PolygonInteriorMode;
    PolygonInteriorMode = piNever;
    clsHitQuery query(&results);
    PolygonInteriorMode = saved;
    EXPECT_EQ(query.GetInteriorMode(), piNever);
    EXPECT_EQ(query.GetType(), HIT_QUERY_TYPE);

    query.SetRect(Rectangle(M(4, 4), M(6, 6)));
    clsList* hits = query.GetObjectList();
    Run(query, all);
    EXPECT_EQ(ResultObjects(), (std::vector<clsDrawnObject*>{across, diagonal, raster, dot}));
    // The hit list in the order hit (the order offered), without references.
    ASSERT_EQ(hits->GetCount(), 4);
    clsDrawnObject* first = nullptr;
    hits->GetAt(0, &first);
    EXPECT_EQ(first, across);
    EXPECT_EQ(across->GetRefCount(), 2);  // all and results

    // A second run starts with an empty hit list.
    results.RemoveAll();
    query.SetRect(Rectangle(M(0, 9.5), M(1, 10)));
    Run(query, all);
    EXPECT_EQ(ResultObjects(), (std::vector<clsDrawnObject*>{}));
    EXPECT_EQ(hits->GetCount(), 0);
    all.RemoveAll();
}

TEST_F(HitQueryTest, SubclassesFilterByClass) {
    clsPolyline* line = Line(1, {M(0, 5), M(10, 5)});
    auto* plain = new clsDrawnObject(2, 2, std::vector<clsDPoint>{M(0, 5), M(10, 5)}.data(), false);
    plain->SetAreaID(2);
    owned.emplace_back(plain);
    clsFeatureList all;
    all.Add(line);
    all.Add(plain);
    const Rectangle rect(M(4, 4), M(6, 6));

    struct Case {
        std::unique_ptr<clsHitQuery> query;
        std::int32_t type;
        std::vector<clsDrawnObject*> hit;
    };
    Case cases[] = {
        {std::make_unique<clsHitQuery>(), HIT_QUERY_TYPE, {line, plain}},
        {std::make_unique<clsTapHitQuery>(), TAP_HIT_QUERY_TYPE, {line}},
        {std::make_unique<clsDimensionHitQuery>(), DIMENSION_HIT_QUERY_TYPE, {}},
        {std::make_unique<clsClassHitQuery>(CLASSID_POLYLINE), HIT_QUERY_TYPE, {line}},
        {std::make_unique<clsClassHitQuery>(ANY_CLASS), HIT_QUERY_TYPE, {line, plain}},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.query->GetType(), c.type);
        c.query->SetRect(rect);
        Run(*c.query, all);
        std::vector<clsDrawnObject*> got;
        clsDrawnObject* o = nullptr;
        for (std::int32_t i = 0; c.query->GetResults()->GetAt(i, &o) == 0; ++i) got.push_back(o);
        EXPECT_EQ(got, c.hit) << std::hex << c.type;
        c.query->GetResults()->RemoveAll();
    }
    all.RemoveAll();
}

TEST_F(HitQueryTest, SearchNarrowsAndWidensToOneObject) {
    // Two vertical lines near the centre of a rectangle 1000 m wide, 10 m left and 14 m right.
    clsPolyline* left = Line(1, {M(-10, -1000), M(-10, 1000)});
    clsPolyline* right = Line(2, {M(14, -1000), M(14, 1000)});
    clsHitQuery query(&results);
    const Rectangle start(M(-500, -500), M(500, 500));
    query.SetRect(start);
    Results({left, right});
    clsHitSearch request;
    EXPECT_EQ(query.Search(&request), 0);
    EXPECT_EQ(request.found, left);
    EXPECT_EQ(ResultObjects(), (std::vector<clsDrawnObject*>{left}));
    const Rectangle r = query.GetRect();
    EXPECT_TRUE(r.Contains(M(-10, 0)));
    EXPECT_FALSE(r.Contains(M(14, 0)));
    EXPECT_DOUBLE_EQ(r.Centre().x, 0);  // shrunk and grown about the centre

    // Placed alike on both sides: never exactly one. The search ends on the last
    // rectangle that hit both, with no object found.
    clsPolyline* mirror = Line(3, {M(10, -1000), M(10, 1000)});
    query.SetRect(start);
    Results({left, mirror});
    request = clsHitSearch{};
    EXPECT_EQ(query.Search(&request), -1);
    EXPECT_EQ(request.found, nullptr);
    EXPECT_EQ(ResultObjects(), (std::vector<clsDrawnObject*>{left, mirror}));
    EXPECT_LT(query.GetRect().Width(), 2 * 10e6 + 12.0);
    EXPECT_GE(query.GetRect().Width(), 2 * 10e6);

    // The excluded object goes first; more wanted than there are writes back the count;
    // nothing left answers -4 with count 0.
    query.SetRect(start);
    Results({left, right});
    request = clsHitSearch{right, nullptr, 2};
    EXPECT_EQ(query.Search(&request), -1);
    EXPECT_EQ(request.count, 1);
    EXPECT_EQ(right->GetRefCount(), 0);
    request = clsHitSearch{left, nullptr, 1};
    EXPECT_EQ(query.Search(&request), -4);
    EXPECT_EQ(request.count, 0);
}

TEST_F(HitQueryTest, KeepHitsDropsWhatTheRectangleMisses) {
    clsPolyline* a = Line(1, {M(0, 0), M(10, 0)});
    clsPolyline* b = Line(2, {M(0, 5), M(10, 5)});
    clsHitQuery query(&results);
    EXPECT_EQ(query.KeepHits(), -4);  // no results
    Results({a, b});
    query.SetRect(Rectangle(M(4, 4), M(6, 6)));
    EXPECT_EQ(query.KeepHits(), 0);
    EXPECT_EQ(ResultObjects(), (std::vector<clsDrawnObject*>{b}));
    EXPECT_EQ(a->GetRefCount(), 0);
    EXPECT_EQ(b->GetRefCount(), 1);
    query.SetRect(Rectangle(M(4, 7), M(6, 8)));
    EXPECT_EQ(query.KeepHits(), -4);
    EXPECT_EQ(results.GetCount(), 0);
}

TEST_F(HitQueryTest, NearestVertexAndSegmentMarkTies) {
    // From the origin: a's nearest vertex (3, 4) and b's (0, -5) are both 5 m away; c's 6 m.
    clsPolyline* a = Line(1, {M(3, 4), M(30, 40)});
    clsPolyline* b = Line(2, {M(0, -5), M(-50, -5)});
    clsPolyline* c = Line(3, {M(6, 0), M(6, 60)}, false, 1);  // area 1 comes first
    clsHitQuery query(&results);
    const clsDPoint origin = M(0, 0);
    clsFeaturePoint record(origin);
    EXPECT_EQ(query.FindNearestVertex(&record), -4);

    Results({a, b});
    EXPECT_EQ(query.FindNearestVertex(&record), 0);
    EXPECT_EQ(record.feature, a);  // first in result order
    EXPECT_EQ(record.index, 0);
    EXPECT_EQ(record.distance, 5e6);
    EXPECT_EQ(record.flag, 1);

    // A strictly nearer answer met later clears the flag; c met first is replaced.
    Results({a, c});
    record = clsFeaturePoint(origin);
    EXPECT_EQ(query.FindNearestVertex(&record), 0);
    EXPECT_EQ(record.feature, a);
    EXPECT_EQ(record.flag, 0);

    // Left out: the other one answers.
    Results({a, b});
    record = clsFeaturePoint(origin);
    record.exclude = a;
    EXPECT_EQ(query.FindNearestVertex(&record), 0);
    EXPECT_EQ(record.feature, b);
    EXPECT_EQ(record.flag, 0);
    // The other-vertex search looks at a too, less its vertex 0.
    record = clsFeaturePoint(origin);
    record.exclude = a;
    EXPECT_EQ(query.FindNearestOtherVertex(&record, 0), 0);
    EXPECT_EQ(record.feature, b);

    // Segments: (0, 1) lies 1 m from d (along y = 0) and from e (along x = 1).
    clsPolyline* d = Line(4, {M(-10, 0), M(10, 0)});
    clsPolyline* e = Line(5, {M(1, -10), M(1, 10)});
    Results({d, e});
    record = clsFeaturePoint(M(-1, 1));
    EXPECT_EQ(query.FindNearestSegment(&record, false), 0);
    EXPECT_EQ(record.feature, d);
    EXPECT_EQ(record.index, 0);
    EXPECT_DOUBLE_EQ(record.distance, 1e6);
    EXPECT_EQ(record.point, M(-1, 0));  // the nearest point on the segment
    EXPECT_EQ(record.flag, 0);
    record = clsFeaturePoint(M(0, 1));
    EXPECT_EQ(query.FindNearestSegment(&record, false), 0);
    EXPECT_EQ(record.feature, d);
    EXPECT_EQ(record.flag, 1);
}

TEST_F(HitQueryTest, CoincidentVertices) {
    const clsDPoint at = M(5, 5);
    clsPolyline* endAt = Line(1, {at, M(9, 9)});
    clsPolyline* through = Line(2, {M(0, 0), at, M(9, 0)});
    clsPolyline* apart = Line(3, {M(0, 1), M(1, 1)});
    clsHitQuery query(&results);
    clsFeaturePoint record(at);

    Results({endAt, through, apart});
    EXPECT_EQ(query.FindCoincidentVertex(&record, false), 0);
    EXPECT_EQ(record.feature, endAt);
    EXPECT_EQ(record.index, 0);
    EXPECT_EQ(record.flag, 0);  // the search ended at the first match
    EXPECT_EQ(query.FindCoincidentVertex(&record, true), 0);
    EXPECT_EQ(record.feature, endAt);
    EXPECT_EQ(record.flag, 1);

    // Only inner vertices (or closed features) count as passing through.
    EXPECT_EQ(query.FindFeatureThroughPoint(&record, true), 0);
    EXPECT_EQ(record.feature, through);
    EXPECT_EQ(record.index, 1);
    EXPECT_EQ(record.flag, 0);

    std::unique_ptr<clsFeatureList> list(query.FindCoincidentVertices(&record, nullptr));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(record.feature, through);  // the last match
    EXPECT_EQ(record.flag, 1);
    list->RemoveAll();

    // Nothing matches: -3; every result left out: -4.
    Results({apart});
    EXPECT_EQ(query.FindCoincidentVertex(&record, true), -3);
    EXPECT_EQ(record.feature, nullptr);
    record.exclude = apart;
    EXPECT_EQ(query.FindCoincidentVertex(&record, true), -4);
    Results({});
    clsFeatureList given;
    EXPECT_EQ(query.FindCoincidentVertices(&record, &given), &given);
    EXPECT_EQ(query.FindCoincidentVertices(&record, nullptr), nullptr);
}

TEST_F(HitQueryTest, CoincidentEndVertexAndNearestEnd) {
    const clsDPoint at = M(5, 5);
    clsPolyline* startsAt = Line(1, {at, M(9, 9)});
    clsPolyline* endsAt = Line(2, {M(0, 0), M(3, 0), at});
    clsPolyline* ring = Line(3, {at, M(9, 0), M(9, 9)}, true);
    clsHitQuery query(&results);
    clsFeaturePoint record(at);

    // Closed features are passed over; the last match wins and a later match sets the flag.
    Results({startsAt, endsAt, ring});
    EXPECT_EQ(query.FindCoincidentEndVertex(&record), 0);
    EXPECT_EQ(record.feature, endsAt);
    EXPECT_EQ(record.index, 2);
    EXPECT_EQ(record.flag, 1);
    Results({ring});
    EXPECT_EQ(query.FindCoincidentEndVertex(&record), -3);
    record.exclude = ring;
    EXPECT_EQ(query.FindCoincidentEndVertex(&record), -4);

    // One result: its nearer end; the last on a tie; closed sets the flag.
    record = clsFeaturePoint(M(8, 8));
    Results({startsAt});
    EXPECT_EQ(query.FindNearestEnd(&record), 0);
    EXPECT_EQ(record.feature, startsAt);
    EXPECT_EQ(record.index, 1);
    EXPECT_EQ(record.point, M(9, 9));
    EXPECT_DOUBLE_EQ(record.distance, std::sqrt(2.0) * 1e6);
    EXPECT_EQ(record.flag, 0);
    record = clsFeaturePoint(M(7, 7));
    EXPECT_EQ(query.FindNearestEnd(&record), 0);
    EXPECT_EQ(record.index, 1);
    record = clsFeaturePoint(M(9, 5));
    Results({ring});
    EXPECT_EQ(query.FindNearestEnd(&record), 0);
    EXPECT_EQ(record.index, 2);  // (5, 5) and (9, 9) both 4 m away: the last vertex
    EXPECT_EQ(record.flag, 1);
    record.exclude = ring;
    EXPECT_EQ(query.FindNearestEnd(&record), -4);

    // Several results: the feature of the nearest vertex, (3, 0), then its nearer end.
    record = clsFeaturePoint(M(3, 1));
    Results({startsAt, endsAt});
    EXPECT_EQ(query.FindNearestEnd(&record), 0);
    EXPECT_EQ(record.feature, endsAt);
    EXPECT_EQ(record.index, 0);
    EXPECT_EQ(record.point, M(0, 0));
    Results({});
    EXPECT_EQ(query.FindNearestEnd(&record), -4);
}

TEST_F(HitQueryTest, FirstCrossedSegmentAndNearestSegmentCollection) {
    clsPolyline* a = Line(1, {M(0, 0), M(10, 0), M(10, 10), M(0, 10)}, true);  // closing edge not searched
    clsPolyline* b = Line(2, {M(-5, 5), M(5, 5)});
    clsHitQuery query(&results);
    query.SetRect(Rectangle(M(-1, 4), M(1, 6)));
    Results({a, b});
    clsHitSearch request;
    EXPECT_EQ(query.FindFirstCrossedSegment(&request), 0);
    EXPECT_EQ(request.found, b);
    EXPECT_EQ(request.count, 0);
    request.exclude = b;
    EXPECT_EQ(query.FindFirstCrossedSegment(&request), -4);

    // One entry per feature, in result order; the closing edge of a closed one counts here.
    clsList list(static_cast<std::int16_t>(sizeof(clsFeaturePoint)), nullptr);
    EXPECT_EQ(query.CollectNearestSegments(M(3, 6), &list, false), 0);
    ASSERT_EQ(list.GetCount(), 2);
    clsFeaturePoint entry;
    list.GetAt(0, &entry);
    EXPECT_EQ(entry.feature, a);
    EXPECT_EQ(entry.index, 3);
    EXPECT_DOUBLE_EQ(entry.distance, 3e6);
    list.GetAt(1, &entry);
    EXPECT_EQ(entry.feature, b);
    EXPECT_EQ(entry.point, M(3, 5));
    Results({});
    EXPECT_EQ(query.CollectNearestSegments(M(3, 6), &list, false), -4);
}

TEST(HitDetection, CircularArcsAreTestedByTheirCircleNotTheirPoints) {
    // A quarter arc of 100 m about the origin from east to north: its points are its two
    // ends, whose chord passes through (50, 50) while the arc passes through (70.7, 70.7).
    clsCircularArc quarter(1, M(0, 0), 100e6, 0, 0x40000000u);
    // Three quarters from north round through west and south to east: the end wraps.
    clsCircularArc wrapping(2, M(0, 0), 100e6, 0x40000000, 0xC0000000u);
    clsCircularArc circle(3, M(0, 0), 100e6, 0, 0);
    const double r = 100 / std::sqrt(2.0);
    auto around = [](const clsDPoint& c) { return Rectangle(c - M(1, 1), c + M(1, 1)); };

    struct Case {
        const char* what;
        clsCircularArc* arc;
        Rectangle rect;
        bool hit;
    };
    const Case cases[] = {
        {"quarter: on the arc, off the chord", &quarter, around(M(r, r)), true},
        {"quarter: on the chord, inside the circle", &quarter, around(M(50, 50)), false},
        {"quarter: on the circle outside the range", &quarter, around(M(-r, r)), false},
        {"quarter: at an end", &quarter, around(M(0, 100)), true},
        {"quarter: the centre", &quarter, around(M(0, 0)), true},
        {"wrapping: through the wrap at west", &wrapping, around(M(-100, 0)), true},
        {"wrapping: south-east, inside the range", &wrapping, around(M(r, -r)), true},
        {"wrapping: north-east, the gap", &wrapping, around(M(r, r)), false},
        {"circle: anywhere on it", &circle, around(M(-r, r)), true},
        {"circle: inside, away from the centre", &circle, around(M(30, 30)), false},
        {"circle: outside", &circle, around(M(90, 90)), false},
    };
    for (const Case& c : cases) {
        clsHitQuery query;
        query.SetRect(c.rect);
        bool proceed = false;
        EXPECT_EQ(query.HitTest(c.arc, &proceed), c.hit) << c.what;
        EXPECT_TRUE(proceed) << c.what;
    }
}

TEST(HitDetection, NTPolygonsByTheirRingsThenTheirInsideAsTheInteriorModeSays) {
    // A 100 m square with a 20 m square hole in its middle; and a closed polyline on the same
    // outline, whose inside is never tested.
    const std::vector<clsDPoint> points = {M(0, 0),   M(100, 0), M(100, 100), M(0, 100),
                                           M(40, 40), M(40, 60), M(60, 60),   M(60, 40)};
    const clsRingRange rings[] = {{0, 4}, {4, 4}};
    auto polygon = [&](std::uint16_t fill) {
        auto p = std::make_unique<clsNTPolygon>(1, rings, 2, 8, points.data());
        const std::int32_t sets[] = {4};
        p->GetPropertyRef()->SetSize(1, sets);
        clsProperty* property = p->GetProperties(4, 9);
        property->SetColor(0x0000FF);
        property->SetFillStyle(fill);
        return p;
    };
    const auto filled = polygon(0);
    const auto hollow = polygon(PROPERTY_NO_FILL);
    ASSERT_TRUE(filled->GetEffectiveProperty(4)->IsFilled());
    ASSERT_FALSE(hollow->GetEffectiveProperty(4)->IsFilled());
    clsPolyline outline(2, 4, points.data(), true);

    auto around = [](double x, double y) { return Rectangle(M(x - 1, y - 1), M(x + 1, y + 1)); };
    const Rectangle inSolid = around(20, 20), onOuterEdge = around(100, 50), onHoleEdge = around(40, 50),
                    inHole = around(50, 50), outside = around(150, 50);
    enum Filter { kNoSet, kSet };
    struct Case {
        const char* what;
        std::int32_t mode;
        Filter filter;
        clsDrawnObject* object;
        Rectangle rect;
        bool hit;
    };
    const Case cases[] = {
        // Edges, the hole's included, whatever the mode.
        {"outer edge, never", piNever, kSet, hollow.get(), onOuterEdge, true},
        {"hole edge, never", piNever, kSet, hollow.get(), onHoleEdge, true},
        {"apart, always", piAlways, kNoSet, filled.get(), outside, false},
        // The inside, by mode.
        {"inside, never", piNever, kNoSet, filled.get(), inSolid, false},
        {"inside, always, unfilled", piAlways, kSet, hollow.get(), inSolid, true},
        {"inside the hole, always", piAlways, kNoSet, filled.get(), inHole, false},
        {"inside, if solid, no property set", piIfSolid, kNoSet, hollow.get(), inSolid, true},
        {"inside, if solid, filled", piIfSolid, kSet, filled.get(), inSolid, true},
        {"inside, if solid, unfilled", piIfSolid, kSet, hollow.get(), inSolid, false},
        {"inside the hole, if solid, filled", piIfSolid, kSet, filled.get(), inHole, false},
        // A mode outside the enumeration tests no inside.
        {"inside, mode 0", 0, kNoSet, filled.get(), inSolid, false},
        // A closed polyline round the rectangle is not hit in any mode.
        {"polyline outline, always", piAlways, kNoSet, &outline, inSolid, false},
    };
    const std::int32_t saved = PolygonInteriorMode;
    for (const Case& c : cases) {
        PolygonInteriorMode = c.mode;
        clsHitQuery query;
        PolygonInteriorMode = saved;
        if (c.filter == kSet) query.SetPropertyFilter(4, 9);
        query.SetRect(c.rect);
        EXPECT_EQ(query.HitTest(c.object, nullptr), c.hit) << c.what;
    }
}

namespace {

// A rectangle of 1 m about a point given in metres.
Rectangle Around(double x, double y) { return Rectangle(M(x - 0.5, y - 0.5), M(x + 0.5, y + 0.5)); }

// A text with the stored box (insertion point at its first corner) and angle; no layout.
std::unique_ptr<clsText> BoxText(std::int32_t id, const clsDPoint corners[4], BinaryAngle angle) {
    const clsDPoint points[5] = {corners[0], corners[0], corners[1], corners[2], corners[3]};
    Rectangle bounds(corners[0], corners[0]);
    for (int i = 1; i < 4; ++i) bounds.Union(Rectangle(corners[i], corners[i]));
    clsTextStyle style;
    style.angle = angle;
    auto text = std::make_unique<clsText>(2, id, 5, points, bounds, "Box", "", 0, style, 0.0, 0);
    return text;
}

clsVectorShape* WithLine(clsVectorShape* shape, std::int32_t id, const clsDPoint& a, const clsDPoint& b) {
    shape->AddElement(NewLine({a, b}, false, id));
    return shape;
}

}  // namespace

TEST_F(HitQueryTest, TurnedTextsByTheirBoxUnturnedByTheirBounds) {
    // 40 m by 10 m from the origin, turned by 30 degrees; and the same box unturned.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    auto turned = [&](double x, double y) { return M(x * c - y * s, x * s + y * c); };
    const clsDPoint box[4] = {turned(0, 0), turned(40, 0), turned(40, 10), turned(0, 10)};
    const clsDPoint flat[4] = {M(0, 0), M(40, 0), M(40, 10), M(0, 10)};
    const auto turnedText = BoxText(1, box, Deg(30));
    const auto flatText = BoxText(2, flat, 0);
    const clsDPoint middle = turned(20, 5), onEdge = turned(20, 0);

    struct Case {
        const char* what;
        clsText* text;
        Rectangle rect;
        bool hit;
    };
    const Case cases[] = {
        {"turned: rectangle wholly inside the box", turnedText.get(), Around(middle.x / 1e6, middle.y / 1e6), true},
        {"turned: over an edge", turnedText.get(), Around(onEdge.x / 1e6, onEdge.y / 1e6), true},
        {"turned: inside the bounds, outside the box", turnedText.get(), Around(30, 3), false},
        {"turned: apart", turnedText.get(), Around(80, 80), false},
        // The candidate step has already compared an unturned box, which is its bounds.
        {"unturned: any rectangle", flatText.get(), Around(80, 80), true},
    };
    for (const Case& k : cases) {
        clsHitQuery query;
        query.SetRect(k.rect);
        EXPECT_EQ(query.HitTest(k.text, nullptr), k.hit) << k.what;
    }

    // In a run the bounds decide first: the turned text met only by its bounds is left out.
    clsFeatureList all;
    all.Add(turnedText.get());
    all.Add(flatText.get());
    clsHitQuery query(&results);
    query.SetRect(Around(30, 3));
    Run(query, all);
    EXPECT_EQ(ResultObjects(), std::vector<clsDrawnObject*>{flatText.get()});
    all.RemoveAll();
    results.RemoveAll();
}

TEST(HitDetection, SymbolsThroughTheMembersOfVectorAndTemplateShapes) {
    // The members in shape units (metres here), each away from the others once placed at
    // (100, 100) with scale 2 and a quarter turn, which takes (x, y) to (100 - 2y, 100 + 2x).
    auto fill = [](clsVectorShape* shape, clsShape* inner) {
        WithLine(shape, 1, M(5, -10), M(10, -10));  // placed: (120, 110) to (120, 120)
        const clsDPoint corners[4] = {M(2, 2), M(6, 2), M(6, 4), M(2, 4)};  // placed: x 92..96, y 104..112
        shape->AddElement(BoxText(2, corners, 0).release());
        shape->AddElement(new clsCircularArc(3, M(0, -10), 3e6, 0, 0));  // placed: about (120, 100), radius 6
        // East to north, placed north to west about (80, 100), radius 6.
        shape->AddElement(new clsCircularArc(4, M(0, 10), 3e6, 0, 0x40000000u));
        const clsDPoint ring[4] = {M(10, 10), M(14, 10), M(14, 14), M(10, 14)};  // placed: x 72..80, y 120..128
        const clsRingRange rings[] = {{0, 4}};
        shape->AddElement(new clsNTPolygon(5, rings, 1, 4, ring));
        // The inner shape's line (0, 0) to (2, 0) at (-6, -6): placed (112, 88) to (112, 92).
        shape->AddElement(new clsSymbol(6, M(-6, -6), inner, 1.0, 1.0));
        return shape;
    };
    HeldShape inner(WithLine(new clsVectorShape("Inner"), 1, M(0, 0), M(2, 0)));
    HeldShape vector(fill(new clsVectorShape("Vector"), inner.shape));
    HeldShape pattern(fill(new clsTemplateShape("Template"), inner.shape));
    const double diagonal = 6 / std::sqrt(2.0);

    struct Case {
        const char* what;
        Rectangle rect;
        bool hit;
    };
    const Case cases[] = {
        {"line", Around(120, 115), true},
        {"text box round the rectangle", Around(94, 108), true},
        {"circle's outline, radius scaled", Around(126, 100), true},
        {"inside the scaled circle, on the unscaled one", Around(123, 100), false},
        {"arc within its turned range", Around(80 - diagonal, 100 + diagonal), true},
        {"circle of the arc where the unturned range was", Around(80 + diagonal, 100 + diagonal), false},
        {"polygon edge", Around(72, 124), true},
        {"polygon inside: members have no inside", Around(76, 124), false},
        {"nested symbol, its own placing first", Around(112, 90), true},
        {"insertion point, no member near", Around(100, 100), true},
        {"nothing", Around(100, 130), false},
    };
    for (clsShape* shape : {vector.shape, pattern.shape}) {
        clsSymbol symbol(1, M(100, 100), shape, 2.0, 2.0, 0x40000000);
        for (const Case& k : cases) {
            clsHitQuery query;
            query.SetRect(k.rect);
            bool proceed = false;
            EXPECT_EQ(query.HitTest(&symbol, &proceed), k.hit) << shape->GetNameRef() << ": " << k.what;
            EXPECT_TRUE(proceed);
        }
    }
}

TEST(HitDetection, MarkersByTheirGroupsRecordThenExtentThenShape) {
    HeldShape tick(WithLine(new clsVectorShape("Tick"), 1, M(0, 0), M(10, 0)));
    constexpr std::uint32_t G1 = 1u << MARKER_GROUP_SHIFT, G2 = 2u << MARKER_GROUP_SHIFT;
    clsMarkStore store;
    ASSERT_EQ(store.CreateSimpleMarker(G1 | 1, M(5, 5)), G1 | 1);
    ASSERT_EQ(store.CreateSimpleMarker(G2 | 3, M(5, 5)), G2 | 3);  // its group is not hitable
    // Scale 2 and a quarter turn: the tick runs from (100, 100) up to (100, 120).
    ASSERT_EQ(store.CreateExtendedMark(G1 | 2, M(100, 100), 2.0, 0x40000000, tick.shape), G1 | 2);
    clsMarkerProperty groups[MARKER_GROUPS];
    groups[1].FlagWord = MARKER_VISIBLE | MARKER_HITABLE;
    groups[2].FlagWord = MARKER_VISIBLE;

    struct Case {
        const char* what;
        Rectangle rect;
        std::uint32_t serial;
    };
    const Case cases[] = {
        {"position in the rectangle, the other group refused", Around(5, 5), G1 | 1},
        {"the turned and scaled shape", Around(100, 115), G1 | 2},
        {"where the unturned shape would be", Around(115, 100), 0},
        {"nothing", Around(50, 50), 0},
    };
    for (const Case& c : cases) {
        clsHitQuery query;
        query.SetRect(c.rect);
        query.GetContext().SetHitableFilter(1);
        auto search = store.SearchMarkers(c.rect);
        EXPECT_EQ(query.HitTestMarkers(search.get(), groups), c.serial) << c.what;
    }
    clsHitQuery query;
    query.SetRect(Around(5, 5));
    EXPECT_EQ(query.HitTestMarkers(store.SearchMarkers(Around(5, 5)).get(), nullptr), 0u);  // no records
    EXPECT_EQ(query.HitTestMarkers(nullptr, groups), 0u);
}

TEST(HitDetection, SymbolsThroughBitmapProxyAndMissingShapes) {
    // A 16-pixel bitmap centred on its point; under a view of 1 m a pixel (y down) it covers
    // 8 m either way of the symbol's point whatever the symbol's scale and angle.
    auto* bitmapShape = new clsBitmapShape("Bitmap");
    bitmapShape->SetBounds(Rectangle(-8, -8, 16, 16));
    HeldShape bitmap(bitmapShape);
    const clsTransform view(1e-6, 0, 0, -1e-6, 0, 0);
    clsSymbol bitmapSymbol(1, M(100, 100), bitmap.shape, 2.0, 2.0, 0x40000000);
    const Rectangle extent = GetBitmapScreenExtent(bitmap.shape, M(100, 100), view);
    EXPECT_NEAR(extent.MinX(), 92e6, 1e-3);
    EXPECT_NEAR(extent.MinY(), 92e6, 1e-3);
    EXPECT_NEAR(extent.Width(), 16e6, 1e-3);
    EXPECT_NEAR(extent.Height(), 16e6, 1e-3);

    // A proxy choosing a line to the east only while the variable exceeds 5, and a line to
    // the north always.
    clsNamedVariant level("level", MakeDoubleVariant(10));
    auto* proxyShape = new clsProxyShape("Proxy");
    proxyShape->AddRule(WithLine(new clsVectorShape("East"), 1, M(10, 0), M(20, 0)),
                        clsShapeRuleCondition(&level, SHAPE_OP_GT, 5));
    proxyShape->AddRule(WithLine(new clsVectorShape("North"), 1, M(0, 10), M(0, 20)), clsShapeRuleCondition());
    HeldShape proxy(proxyShape);
    clsSymbol proxySymbol(2, M(100, 100), proxy.shape, 1.0, 1.0);

    struct Case {
        const char* what;
        clsSymbol* symbol;
        bool withView;
        double variable;
        Rectangle rect;
        bool hit;
    };
    const Case cases[] = {
        {"bitmap without a view: the point", &bitmapSymbol, false, 0, Around(100, 100), true},
        {"bitmap without a view: beside the point", &bitmapSymbol, false, 0, Around(105, 105), false},
        {"bitmap with a view: inside its extent", &bitmapSymbol, true, 0, Around(105, 105), true},
        {"bitmap with a view: outside its extent", &bitmapSymbol, true, 0, Around(110, 100), false},
        {"proxy: the first shape chosen", &proxySymbol, false, 10, Around(115, 100), true},
        {"proxy: the second shape chosen", &proxySymbol, false, 10, Around(100, 115), true},
        {"proxy: a shape its rules leave out", &proxySymbol, false, 0, Around(115, 100), false},
        {"proxy: the point, through a chosen shape", &proxySymbol, false, 0, Around(100, 100), true},
    };
    for (const Case& k : cases) {
        static_cast<clsVariant&>(level) = MakeDoubleVariant(k.variable);
        clsHitQuery query;
        if (k.withView) query.SetViewTransform(&view);
        query.SetRect(k.rect);
        EXPECT_EQ(query.HitTest(k.symbol, nullptr), k.hit) << k.what;
        EXPECT_EQ(k.symbol->GetShape(), k.symbol == &proxySymbol ? proxy.shape : bitmap.shape) << k.what;
    }

    // Without a shape (and without a document's default) the point decides.
    clsSymbol bare(3, M(100, 100));
    ASSERT_EQ(bare.GetShape(), nullptr);
    clsHitQuery query;
    query.SetRect(Around(100, 100));
    EXPECT_TRUE(query.HitTest(&bare, nullptr));
    query.SetRect(Around(102, 100));
    EXPECT_FALSE(query.HitTest(&bare, nullptr));

    // A shape known only by its name stands in for the default: here none, so the point
    // decides as for the bare symbol.
    HeldShape unresolved(new clsUnresolvedShape("Later"));
    clsSymbol waiting(4, M(100, 100), unresolved.shape, 1.0, 1.0);
    EXPECT_EQ(waiting.GetShape(), nullptr);
    EXPECT_EQ(waiting.GetHeldShape(), unresolved.shape);
    query.SetRect(Around(100, 100));
    EXPECT_TRUE(query.HitTest(&waiting, nullptr));
    query.SetRect(Around(102, 100));
    EXPECT_FALSE(query.HitTest(&waiting, nullptr));
}

TEST(HitDetection, ShapesThatReachThemselvesEndWithoutAHit) {
    // A shape whose only member is a symbol of the shape itself.
    HeldShape loop(new clsVectorShape("Loop"));
    auto* self = static_cast<clsVectorShape*>(loop.shape);
    auto* member = new clsSymbol(1, M(1, 1), self, 1.0, 1.0);
    self->AddElement(member);
    clsSymbol symbol(1, M(100, 100), self, 1.0, 1.0);
    clsHitQuery query;
    query.SetRect(Around(150, 150));
    EXPECT_FALSE(query.HitTest(&symbol, nullptr));
    query.SetRect(Around(100, 100));
    EXPECT_TRUE(query.HitTest(&symbol, nullptr));
    // The member holds a reference on its own shape: it goes first, or neither would.
    self->RemoveAllElements();
    delete member;
}

namespace {

// A component's outer object answering only the rectangle hit test, as it is told to.
class HitOuter final : public IMapSelfHitDetect {
public:
    bool writes = true;  // whether the answer is written
    VARIANT_BOOL answer = VARIANT_TRUE;
    HRESULT result = S_OK;
    int calls = 0;
    VARIANT_BOOL seenOnEntry = VARIANT_TRUE;
    Rectangle asked;
    ULONG count = 1;

    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IMapSelfHitDetect)) return E_NOINTERFACE;
        *out = static_cast<IMapSelfHitDetect*>(this);
        ++count;
        return S_OK;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }  // lives on the stack
    HRESULT HitTest(IMapPoint*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT HitTestRectangle(IMapRectangle* rectangle, VARIANT_BOOL* hit) override {
        ++calls;
        seenOnEntry = *hit;
        // Through the getters: what a component reads.
        double left = 0, bottom = 0, width = 0, height = 0;
        rectangle->get_Left(&left);
        rectangle->get_Bottom(&bottom);
        rectangle->get_Width(&width);
        rectangle->get_Height(&height);
        asked = Rectangle(left, bottom, width, height);
        if (writes) *hit = answer;
        return result;
    }
};

}  // namespace

TEST_F(HitQueryTest, UserObjectsAnswerThroughTheirOwnRectangleTest) {
    const clsDPoint points[2] = {M(0, 5), M(10, 5)};
    struct Case {
        const char* what;
        bool writes;
        VARIANT_BOOL answer;
        HRESULT result;
        bool hit, proceed;
    };
    const Case cases[] = {
        {"hit", true, VARIANT_TRUE, S_OK, true, true},
        {"no hit", true, VARIANT_FALSE, S_OK, false, true},
        {"failure without an answer", false, VARIANT_TRUE, E_FAIL, false, true},
        {"failure with an answer: the answer stands", true, VARIANT_TRUE, E_FAIL, true, true},
        {"S_FALSE with a hit stops the query", true, VARIANT_TRUE, S_FALSE, true, false},
        {"S_FALSE without a hit stops it too", true, VARIANT_FALSE, S_FALSE, false, false},
    };
    for (const Case& k : cases) {
        HitOuter outer;
        outer.writes = k.writes;
        outer.answer = k.answer;
        outer.result = k.result;
        clsUserObject user;
        user.AddPoints(2, points);
        user.SetOuter(&outer);
        clsHitQuery query;
        query.SetRect(Rectangle(M(20, 20), M(22, 23)));  // away from the points: only the answer counts
        bool proceed = true;
        EXPECT_EQ(query.HitTest(&user, &proceed), k.hit) << k.what;
        EXPECT_EQ(proceed, k.proceed) << k.what;
        EXPECT_EQ(outer.calls, 1) << k.what;
        EXPECT_EQ(outer.seenOnEntry, VARIANT_FALSE) << k.what;
        // The rectangle crosses in interface units.
        const double f = GetUnitFactor();
        ExpectBounds(outer.asked, 20e6 / f, 20e6 / f, 2e6 / f, 3e6 / f);
    }

    // Without the face the object is tested by its points.
    clsUserObject plain;
    plain.AddPoints(2, points);
    clsHitQuery query;
    query.SetRect(Around(5, 5));
    EXPECT_TRUE(query.HitTest(&plain, nullptr));
    query.SetRect(Around(5, 7));
    EXPECT_FALSE(query.HitTest(&plain, nullptr));

    // In a run, the first S_FALSE ends it: of two such objects only one is asked and kept.
    HitOuter first, second;
    first.result = second.result = S_FALSE;
    clsUserObject a, b;
    clsFeatureList all;
    std::int32_t id = 1;
    for (auto [user, outer] : {std::pair{&a, &first}, std::pair{&b, &second}}) {
        user->SetID(id++);
        user->SetAreaID(2);
        user->AddPoints(2, points);
        user->SetOuter(outer);
        all.Add(user);
    }
    clsHitQuery run(&results);
    run.SetRect(Around(5, 5));
    Run(run, all);
    EXPECT_EQ(first.calls + second.calls, 1);
    EXPECT_EQ(results.GetCount(), 1);
    all.RemoveAll();
    results.RemoveAll();
}

TEST(HitDetection, DimensionsByTheirLineThenGridLinesThenGridOutline) {
    // A floating dimension 30 m along x; its grid runs from -10 m to 40 m along it and 15 m
    // to either side.
    clsDimension dimension(0, clsFeaturePointRef(M(0, 0), nullptr), clsFeaturePointRef(M(30, 0), nullptr));
    clsDimensionGrid& grid = dimension.GetGrid();
    grid.SetLimit(-100e6, 100e6, -100e6, 100e6);
    grid.SetExtent(-15e6, -10e6, 15e6, 40e6);
    struct Case {
        clsDPoint at;
        bool withoutGrid;
        bool withGrid;
    };
    const Case cases[] = {
        {M(20, 0), true, true},     // the measured line
        {M(10, 8), false, true},    // the perpendicular at 10 m
        {M(25, 15), false, true},   // the outline's side
        {M(-10, 5), false, true},   // the outline's end
        {M(25, 8), false, false},   // inside the grid, on no line
        {M(50, 0), false, false},   // outside it
    };
    for (int withGrid = 0; withGrid < 2; ++withGrid) {
        if (withGrid) {
            ASSERT_NE(grid.SetParallels(0.0, 0.0), 0);
            ASSERT_NE(grid.SetPerpendiculars(10e6, 0.0), 0);
        }
        for (const Case& c : cases) {
            clsHitQuery query;
            query.SetRect(Rectangle(clsDPoint(c.at.x - 1e6, c.at.y - 1e6), 2e6, 2e6));
            EXPECT_EQ(query.HitTest(&dimension, nullptr), withGrid ? c.withGrid : c.withoutGrid)
                << c.at.x / 1e6 << "," << c.at.y / 1e6 << " grid " << withGrid;
        }
    }
    // One line alone (the base parallel) is no grid: the outline is not tested.
    grid.ClearLines();
    ASSERT_NE(grid.SetParallels(0.0, 0.0), 0);
    clsHitQuery query;
    query.SetRect(Rectangle(M(24, 14), 2e6, 2e6));
    EXPECT_FALSE(query.HitTestGrid(&dimension));
}
