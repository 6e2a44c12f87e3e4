// The dimension builders: the feature chosen under a tap, the dimension between two taps,
// along one feature and along a route, the vertices they put in and the refusals that change
// nothing, the joining of route paths, and the test for an equal dimension.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/document/SELECTN.h"
#include "core/document/tests/dimension_testing.h"
#include "core/objects/DIM.h"
#include "core/objects/DIM_NET.h"
#include "core/objects/FEATURE.h"

namespace dimbuildtest {
namespace {

using dimension_testing::DimensionTest;
using dimension_testing::Shifted;

// A route by hand: each path a feature with its start and end positions.
struct Leg {
    clsDrawnObject* feature;
    // A position counts vertices, with the fraction as the way along the segment: 1.5 lies midway
    // between vertices 1 and 2. A start greater than the end runs the feature backwards, as in 3
    // to 1.5.
    double start;
    double end;
};

// The route owns its paths, but each path keeps the caller's feature pointer, so the features have
// to outlive the route.
clsCoreDoc::clsGraphRoute RouteOf(const std::vector<Leg>& legs) {
    clsCoreDoc::clsGraphRoute route;
    for (const Leg& leg : legs)
        route.push_back(std::make_unique<clsGraphPath>(leg.feature, clsPathPosition::FromDouble(leg.start),
                                                       clsPathPosition::FromDouble(leg.end)));
    return route;
}

using DimensionBuilders = DimensionTest;

// Each case selects its features, names the modification object, and asks for the feature under
// one tap. Selection counts first, then distance to the nearest vertex, and the modification
// object decides between equals.
TEST_F(DimensionBuilders, TheFeatureUnderATapPrefersTheSelectionAndKeepsTheModificationObjectOnATie) {
    // Vertices 0.1 m and 0.3 m from the tap, and a line across it whose vertices lie 10 m away.
    clsDrawnObject* nearer = Line("near", {M(0.1, 0), M(0.1, 5)});
    clsDrawnObject* farther = Line("far", {M(0.3, 0), M(0.3, 5)});
    // This line passes 0.2 m from the tap at (0, 0), closer than the 0.3 m of "far", yet loses
    // when unselected because distance is taken to its vertices.
    clsDrawnObject* across = Line("across", {M(-10, 0.2), M(10, 0.2)});
    // Two more at one distance for the tie, below the tap.
    clsDrawnObject* left = Line("left", {M(100, -0.2), M(100, -5)});
    // Left and right both start at (100, -0.2), so a tap at (100, 0) is 0.2 m from each. With
    // nothing selected, the expected winner is right, the one added later.
    clsDrawnObject* right = Line("right", {M(100, -0.2), M(105, -5)});
    struct Case {
        clsDPoint tap;
        std::vector<clsDrawnObject*> selected;
        // Null leaves the modification object as selecting left it. In the third row it is the
        // farther line, and the nearer one still wins: it breaks ties but does not outweigh
        // distance.
        clsDrawnObject* focus;
        std::string chosen;
    };
    const Case cases[] = {
        {M(0, 0), {}, nullptr, "near"},
        {M(0, 0), {farther}, farther, "far"},
        {M(0, 0), {nearer, farther}, farther, "near"},
        // A selected feature wins whatever its distance; unselected it is too far.
        {M(0, 0), {across}, across, "across"},
        {M(100, 0), {}, nullptr, "right"},
        {M(100, 0), {left, right}, left, "left"},
        {M(100, 0), {left, right}, right, "right"},
    };
    for (const Case& c : cases) {
        // Without this, the previous case's selection would carry over. The row after "across" has
        // an empty selection and would otherwise start with that line still selected.
        m_pDoc->ClearSelection();
        for (clsDrawnObject* f : c.selected) m_pDoc->SelectFeature(f);
        if (c.focus) m_pDoc->SetModObject(c.focus);
        clsPointPair nearest;
        clsDrawnObject* found = m_pDoc->FeatureNearestTap(clsTap(c.tap, dimension_testing::TAP_SIZE,
                                                                 dimension_testing::TAP_SIZE), &nearest);
        // The checks below use the feature, so a null result has to end the test here.
        ASSERT_NE(found, nullptr);
        // The expected text takes the returned index, so this fixes which feature was chosen and
        // not which vertex. The two ends of "across" are equally far from the tap, and either one
        // passes.
        EXPECT_EQ(Describe(Ref(found, nearest.index)), c.chosen + std::to_string(nearest.index)) << c.tap.x << " " << c.selected.size();
        EXPECT_EQ(nearest.found, Vertex(found, nearest.index));
    }
    m_pDoc->ClearSelection();
    clsPointPair untouched;
    // No line comes within reach of (50, 50). The result is then null and the caller's pair keeps
    // its unassigned index.
    EXPECT_EQ(m_pDoc->FeatureNearestTap(clsTap(M(50, 50), 1e6, 1e6), &untouched), nullptr);
    EXPECT_EQ(untouched.index, UNASSIGNED_LONG);
}

TEST_F(DimensionBuilders, TwoTaps) {
    struct Case {
        const char* what;
        // The rows give positions near x = 0. Both the lines and the taps are shifted by the
        // case's origin before use.
        std::vector<clsDPoint> taps;  // tapping order, on lines a and b of the case
        std::int32_t mode;
        std::string dimension;
        std::int32_t status;
        // Line a starts with 3 vertices, so the count shows how many went in. Taps at 0.5 and 1.5
        // m make it 0, 0.5, 1, 1.5, 2: five vertices, with the taps at indices 1 and 3.
        std::size_t pointsOfA;
    };
    constexpr std::int32_t FEATURE = clsCoreDoc::DIM_MODE_FEATURE_REQUIRED;
    constexpr std::int32_t INSERT = clsCoreDoc::DIM_MODE_INSERT_VERTICES;
    // In each row a dimension goes with status 0 and "none" goes with -21. Line a runs along y = 0
    // and b along y = 1, so (2, 1) is b's vertex 1.
    const Case cases[] = {
        {"on vertices", {M(0, 0), M(2, 1)}, FEATURE, "dim a0 b1", 0, 3},
        {"in open space", {M(50, 50), M(60, 50)}, 0, "dim (50,50) (60,50)", 0, 3},
        {"in open space, features needed", {M(50, 50), M(60, 50)}, FEATURE, "none", -21, 3},
        {"one in open space, features needed", {M(0, 0), M(60, 50)}, FEATURE, "none", -21, 3},
        {"one in open space", {M(0, 0), M(60, 50)}, 0, "dim a0 (60,50)", 0, 3},
        {"between vertices", {M(0.5, 0), M(0, 1)}, 0, "none", -21, 3},
        {"between vertices, inserting", {M(0.5, 0), M(0, 1)}, INSERT, "dim a1 b0", 0, 4},
        // Beside the line the reference takes the vertex put in, not the tap.
        {"beside a segment, inserting", {M(0.5, 0.03), M(0, 1)}, INSERT, "dim a1 b0", 0, 4},
        // Both into one line: each index found after both went in.
        {"two on one line, inserting", {M(0.5, 0), M(1.5, 0)}, INSERT, "dim a1 a3", 0, 5},
        {"one vertex twice", {M(1, 0), M(1, 0)}, 0, "none", -21, 3},
        {"one place twice in open space", {M(50, 50), M(50, 50)}, 0, "none", -21, 3},
    };
    for (const Case& c : cases) {
        // Moving each case 1000 m on keeps its taps away from the earlier lines, which stay in the
        // document. Describe subtracts the same origin: in the second case a free tap at x = 2050
        // m reads as 50.
        origin += 1000;
        // The names repeat from case to case without clashing, since the fixture files them under
        // each line's area and ID.
        clsDrawnObject* a = Line("a", Shifted({M(0, 0), M(1, 0), M(2, 0)}, origin));
        Line("b", Shifted({M(0, 1), M(2, 1)}, origin));
        Tap(Shifted(c.taps, origin));
        // The builder takes its two points from the document's tap stack, so the taps have to be
        // pushed first. The dimension comes back owned by the caller.
        const std::unique_ptr<clsDimension> made = m_pDoc->BuildTwoTapDimension(c.mode);
        const std::string text = Describe(made.get());
        EXPECT_EQ(text, c.dimension) << c.what;
        EXPECT_EQ(m_pDoc->GetErrorStatus(), c.status) << c.what;
        EXPECT_EQ(PointsOf(a).size(), c.pointsOfA) << c.what;
        if (made) {
            EXPECT_TRUE(made->IsValid()) << c.what;
        }
        // This holds for the inserting rows too: vertices put in by the builder leave no step on
        // the undo stack.
        EXPECT_EQ(Undo().GetCount(), 0) << c.what;
    }
}

TEST_F(DimensionBuilders, TheStartIsTheOlderTapAndTheIDArea1s) {
    Line("a", {M(0, 0), M(10, 0)});
    Tap({M(10, 0), M(0, 0)});
    // Asking for the next ID uses it up, which is why the dimension is expected at next + 1. Any
    // other ID drawn from this area between here and the build would break the check.
    const std::int32_t next = m_pDoc->NextFeatureID(SYSTEM_AREA_ID);
    const std::unique_ptr<clsDimension> made = m_pDoc->BuildTwoTapDimension(0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Describe(made.get()), "dim a1 a0");
    EXPECT_EQ(made->GetID(), next + 1);
    // Coordinates run at 1e6 units to the metre, so the 10 m line measures 10e6.
    EXPECT_DOUBLE_EQ(made->GetMeasurement(), 10e6);
}

TEST_F(DimensionBuilders, AVertexTheEditCheckRefusesLeavesEveryFeatureAsItWas) {
    clsDrawnObject* locked = ReadOnlyLine("r", {M(0, 0), M(1, 0), M(2, 0)});
    clsDrawnObject* open = Line("a", {M(0, 10), M(1, 10), M(2, 10)});
    // Both states are taken before the first attempt and compared after the last, so one
    // comparison covers the tap, feature and network builders.
    const LineState lockedBefore = LineStateOf(locked);
    const LineState openBefore = LineStateOf(open);
    // The open line's tap would insert too: nothing goes in before every check passed.
    Tap({M(0.5, 10), M(0.5, 0)});
    // The first tap falls halfway along a segment of the open line, the second halfway along one
    // of the locked line. The refusal of the second has to stop the first as well.
    EXPECT_EQ(m_pDoc->BuildTwoTapDimension(clsCoreDoc::DIM_MODE_INSERT_VERTICES), nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    // Without the insertion bit nothing is checked: no dimension, nothing refused.
    EXPECT_EQ(m_pDoc->BuildTwoTapDimension(0), nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), clsCoreDoc::NO_DIMENSION);
    // At its vertices the locked line is only measured.
    Tap({M(0, 0), M(2, 0)});
    const std::unique_ptr<clsDimension> measured = m_pDoc->BuildTwoTapDimension(0);
    EXPECT_EQ(Describe(measured.get()), "dim r0 r2");

    const clsCoreDoc::clsGraphRoute along = RouteOf({{locked, 0, 1.5}});
    // The open leg runs from vertex to vertex and needs nothing put in. Just the locked leg's end
    // at 1.5 asks for a vertex, so the refusal comes from there.
    const clsCoreDoc::clsGraphRoute network = RouteOf({{open, 0, 2}, {locked, 0, 1.5}});
    EXPECT_EQ(m_pDoc->BuildFeatureDimension(along, clsCoreDoc::DIM_MODE_INSERT_VERTICES), nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    EXPECT_EQ(m_pDoc->BuildNetworkDimension(network, clsCoreDoc::DIM_MODE_INSERT_VERTICES), nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    EXPECT_TRUE(RestoredLine(lockedBefore, locked));
    EXPECT_TRUE(RestoredLine(openBefore, open));
}

// The references come from the route: the first leg's start, its end as the via point, and the
// last leg's end. When the second leg has no length, as in 2>1 then 1>1, a plain dimension of two
// references remains.
TEST_F(DimensionBuilders, AlongOneFeature) {
    struct Case {
        const char* what;
        bool closed;
        std::vector<std::pair<double, double>> legs;
        std::int32_t mode;
        std::string dimension;
        std::int32_t status;
        // The line starts with 4 vertices, and a joint shared by two legs gets one vertex. Legs
        // 0.5>1.5 and 1.5>2.5 therefore add three, giving 7 points with the route at indices 1, 3
        // and 5.
        std::size_t points;
    };
    constexpr std::int32_t INSERT = clsCoreDoc::DIM_MODE_INSERT_VERTICES;
    // With this bit the far reference is the feature's own end in the direction of the first leg,
    // whatever the route's end: 0>1 leads on to vertex 3, and 2>1 leads back to vertex 0.
    constexpr std::int32_t TO_END = clsCoreDoc::DIM_MODE_TO_FEATURE_END;
    const Case cases[] = {
        {"start, via, end", false, {{0, 1}, {1, 2}}, 0, "base f0 f1 f2", 0, 4},
        {"one path", false, {{0, 1}}, 0, "dim f0 f1", 0, 4},
        {"back along one path", false, {{2, 1}, {1, 1}}, 0, "dim f2 f1", 0, 4},
        {"on to the end ahead", false, {{0, 1}, {1, 2}}, TO_END, "base f0 f1 f3", 0, 4},
        {"on to the end behind", false, {{2, 1}}, TO_END, "base f2 f1 f0", 0, 4},
        {"on to the end from its end", false, {{3, 2}}, TO_END, "base f3 f2 f0", 0, 4},
        {"a stub", false, {{1, 1}}, 0, "none", -21, 4},
        {"a stub on to the end", false, {{1, 1}}, TO_END, "none", -21, 4},
        {"between vertices", false, {{0.5, 1}, {1, 2}}, 0, "none", -21, 4},
        {"between vertices, inserting", false, {{0.5, 1}, {1, 2}}, INSERT, "base f1 f2 f3", 0, 5},
        // The far end too: without its vertex the dimension would have no path.
        {"far end between vertices, inserting", false, {{0, 1}, {1, 2.5}}, INSERT, "base f0 f1 f3", 0, 5},
        {"all between vertices, inserting", false, {{0.5, 1.5}, {1.5, 2.5}}, INSERT, "base f1 f3 f5", 0, 7},
        // A closed feature's end is the via point: a straight dimension to it.
        {"round a ring on to the end", true, {{0, 1}, {1, 2}}, TO_END, "dim f0 f1", 0, 4},
        {"round a ring", true, {{0, 1}, {1, 2}}, 0, "base f0 f1 f2", 0, 4},
    };
    double dx = 0;
    for (const Case& c : cases) {
        dx += 1000;
        clsDrawnObject* f = Line("f", Shifted({M(0, 0), M(10, 0), M(20, 0), M(30, 0)}, dx), c.closed);
        std::vector<Leg> legs;
        for (auto [start, end] : c.legs) legs.push_back({f, start, end});
        // Leg positions count the vertices before anything is put in, while the expected indices
        // count them afterwards. A start at 0.5 becomes f1 and pushes old vertices 1 and 2 to f2
        // and f3.
        const clsCoreDoc::clsGraphRoute route = RouteOf(legs);
        const std::unique_ptr<clsDimension> made = m_pDoc->BuildFeatureDimension(route, c.mode);
        EXPECT_EQ(Describe(made.get()), c.dimension) << c.what;
        EXPECT_EQ(m_pDoc->GetErrorStatus(), c.status) << c.what;
        EXPECT_EQ(PointsOf(f).size(), c.points) << c.what;
        if (made) {
            EXPECT_TRUE(made->IsValid()) << c.what;
            EXPECT_GE(made->GetCount(), 2) << c.what;
        }
    }
}

TEST_F(DimensionBuilders, OnToTheEndMeasuresTheFeatureFromTheFirstTapThroughTheSecond) {
    clsDrawnObject* f = Line("f", {M(0, 0), M(10, 0), M(20, 0), M(20, 10)});
    const std::unique_ptr<clsDimension> made =
        m_pDoc->BuildFeatureDimension(RouteOf({{f, 0, 1}}), clsCoreDoc::DIM_MODE_TO_FEATURE_END);
    ASSERT_NE(made, nullptr);
    // The route stops at vertex 1, yet the dimension's points must equal the whole feature's. Its
    // length is 10 + 10 + 10 = 30 m, where a straight line between the ends would give about 22.4
    // m.
    EXPECT_TRUE(Same(PointsOf(made.get()), PointsOf(f)));
    EXPECT_DOUBLE_EQ(made->GetMeasurement(), 30e6);
}

// Two paths become one when the first ends where the second starts and that place lies inside a
// segment. A joint at a vertex, such as 0>1 and 1>2, stays.
TEST_F(DimensionBuilders, RoutePathsJoinOnlyInsideSegmentsOfOnePart) {
    clsDrawnObject* a = Line("a", {M(0, 0), M(10, 0), M(20, 0), M(30, 0)});
    clsDrawnObject* b = Line("b", {M(15, 0), M(15, 10)});
    struct Case {
        std::vector<Leg> legs;
        std::string merged;
    };
    // A gap of 1e-9 between two positions still counts as one place, while 1.5 against 1.6 does
    // not. Direction does not matter, so 3>1.5 and 1.5>0 join into 3>0.
    const Case cases[] = {
        {{{a, 0, 1.5}, {a, 1.5, 3}}, "a 0>3"},
        {{{a, 0, 1}, {a, 1, 2}}, "a 0>1, a 1>2"},
        {{{a, 0, 1.5}, {a, 1.5, 2.5}, {a, 2.5, 3}}, "a 0>3"},
        {{{a, 0, 1.5}, {a, 1.5 + 1e-9, 3}}, "a 0>3"},
        {{{a, 0, 1.5}, {a, 1.6, 3}}, "a 0>1.5, a 1.6>3"},
        {{{a, 0, 1.5}, {b, 0, 1}}, "a 0>1.5, b 0>1"},
        {{{a, 3, 1.5}, {a, 1.5, 0}}, "a 3>0"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        const clsCoreDoc::clsGraphRoute route = RouteOf(c.legs);
        clsCoreDoc::clsGraphRoute merged;
        clsCoreDoc::MergeRoutePaths(route, &merged);
        std::string text;
        for (const auto& p : merged) {
            char step[64];
            // The %g format drops trailing zeros, so whole positions print as "3" and match the
            // short texts of the table.
            std::snprintf(step, sizeof step, "%s%s %g>%g", text.empty() ? "" : ", ",
                          p->GetFeature() == a ? "a" : "b", p->GetStartPosition().AsDouble(),
                          p->GetEndPosition().AsDouble());
            text += step;
        }
        EXPECT_EQ(text, c.merged);
        // Copies: the route's own paths stay as they were.
        for (std::size_t i = 0; i < route.size(); ++i) EXPECT_EQ(route[i]->GetEndPosition().AsDouble(), c.legs[i].end);
    }
}

// Each path gives two references, its start and its end, so a route over two features reads as
// four. The length is the sum along the paths: 30 m of a and 10 m of b make 40.
TEST_F(DimensionBuilders, OverTheNetwork) {
    struct Case {
        const char* what;
        std::vector<std::tuple<char, double, double>> legs;
        std::int32_t mode;
        std::string dimension;
        std::int32_t status;
        std::size_t pointsOfA;
        // The rows that expect no dimension hold 0 here, and the loop moves on before reading it.
        double length;  // metres
    };
    // The bit also changes how joints inside segments are treated. For 0>1.5 and 1.5>3 it puts a
    // vertex at 15 m, so the route reads a0 a2 a2 a4; without it the two paths merge into a0 a3.
    constexpr std::int32_t INSERT = clsCoreDoc::DIM_MODE_INSERT_VERTICES;
    // a runs 0..30 along x, b up from a's end, c up from inside a's last segment.
    const Case cases[] = {
        {"two features", {{'a', 0, 3}, {'b', 0, 1}}, 0, "net a0 a3 b0 b1", 0, 4, 40},
        {"joints inside segments merged away", {{'a', 0, 1.5}, {'a', 1.5, 3}, {'b', 0, 1}}, 0, "net a0 a3 b0 b1", 0, 4,
         40},
        {"joints inside segments kept", {{'a', 0, 1.5}, {'a', 1.5, 3}, {'b', 0, 1}}, INSERT,
         "net a0 a2 a2 a4 b0 b1", 0, 5, 40},
        {"an end inside a segment", {{'a', 0, 2.5}, {'c', 0, 1}}, 0, "none", -21, 4, 0},
        // The line that ends there gets the vertex as well as the one that starts there.
        {"an end inside a segment, inserting", {{'a', 0, 2.5}, {'c', 0, 1}}, INSERT, "net a0 a3 c0 c1", 0, 5, 35},
        {"no path", {}, 0, "none", -21, 4, 0},
    };
    double dx = 0;
    for (const Case& c : cases) {
        dx += 1000;
        std::map<char, clsDrawnObject*> lines{
            {'a', Line("a", Shifted({M(0, 0), M(10, 0), M(20, 0), M(30, 0)}, dx))},
            {'b', Line("b", Shifted({M(30, 0), M(30, 10)}, dx))},
            {'c', Line("c", Shifted({M(25, 0), M(25, 10)}, dx))},
        };
        std::vector<Leg> legs;
        // The letters have to be among the map's keys, because the lookup would add a null feature
        // for an unknown one.
        for (auto [name, start, end] : c.legs) legs.push_back({lines[name], start, end});
        const clsCoreDoc::clsGraphRoute route = RouteOf(legs);
        const std::unique_ptr<clsDimension> made = m_pDoc->BuildNetworkDimension(route, c.mode);
        EXPECT_EQ(Describe(made.get()), c.dimension) << c.what;
        EXPECT_EQ(m_pDoc->GetErrorStatus(), c.status) << c.what;
        EXPECT_EQ(PointsOf(lines['a']).size(), c.pointsOfA) << c.what;
        if (!made) continue;
        EXPECT_TRUE(made->IsValid()) << c.what;
        EXPECT_DOUBLE_EQ(made->GetMeasurement(), c.length * 1e6) << c.what;
    }
}

// The document holds one straight and one along-the-ring dimension between vertices 0 and 2.
// Candidates are then compared with them without being added themselves.
TEST_F(DimensionBuilders, AnEqualDimensionIsOneOfTheClassWithTheEndsEitherWayAndTheLength) {
    // A quadrilateral ring whose two ways from vertex 0 to vertex 2 differ in length.
    clsDrawnObject* ring = Line("r", {M(0, 0), M(20, 0), M(20, 10), M(0, 30)}, true);
    // Its vertex 0 lies at the same place as the ring's vertex 0. A match therefore has to come
    // from the feature referred to, not from equal coordinates.
    clsDrawnObject* other = Line("o", {M(0, 0), M(0, -10)});
    auto* held = Held(new clsDimension(0, Ref(ring, 0), Ref(ring, 2)));
    // By vertex 1 the way is 20 + 10 = 30 m. By vertex 3 it is 30 m plus about 28.3 m, so the same
    // ends give another length.
    auto* along = Held(new clsNetworkDimensionBase(0, Ref(ring, 0), Ref(ring, 1), Ref(ring, 2)));
    struct Case {
        const char* what;
        std::unique_ptr<clsDimension> made;
        bool exists;
    };
    Case cases[] = {
        {"the same", std::make_unique<clsDimension>(0, Ref(ring, 0), Ref(ring, 2)), true},
        {"reversed", std::make_unique<clsDimension>(0, Ref(ring, 2), Ref(ring, 0)), true},
        {"another end", std::make_unique<clsDimension>(0, Ref(ring, 0), Ref(ring, 1)), false},
        {"another feature's vertex there", std::make_unique<clsDimension>(0, Ref(other, 0), Ref(ring, 2)), false},
        {"along the same way", std::make_unique<clsNetworkDimensionBase>(0, Ref(ring, 0), Ref(ring, 1), Ref(ring, 2)),
         true},
        {"along the other way",
         std::make_unique<clsNetworkDimensionBase>(0, Ref(ring, 0), Ref(ring, 3), Ref(ring, 2)), false},
    };
    for (Case& c : cases) EXPECT_EQ(m_pDoc->DimensionExists(c.made.get()), c.exists) << c.what;
    EXPECT_FALSE(m_pDoc->DimensionExists(nullptr));
    // One undone and waiting to go no longer counts.
    held->MarkDeleted();
    // The along-the-ring dimension is still held and has the same two ends, but it differs in
    // class and length, so it does not stand in for the marked one.
    EXPECT_FALSE(m_pDoc->DimensionExists(cases[0].made.get()));
    (void)along;
}

}  // namespace
}  // namespace dimbuildtest
