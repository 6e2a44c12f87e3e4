// Intersection points from taps: the five forms, the selected lines preferred, the host's
// questions and what a refusal or an ambiguity answers, and the error triangle of three
// crossing features against a direct computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/DIM.h"
#include "core/objects/POLYLINE.h"

namespace isecttest {
namespace {

constexpr double HIT = 100000;  // a tap's hit rectangle: 10 cm square

// A place of its own for each group of cases, well away from the origin, in metres.
clsDPoint Site(int site, double x, double y) { return M(site * 1000.0 + x, 1000.0 + y); }

// Where two lines, each through two points, cross: computed here without the engine.
clsDPoint Crossing(const clsDPoint& a, const clsDPoint& b, const clsDPoint& c, const clsDPoint& d) {
    const double d1x = b.x - a.x, d1y = b.y - a.y, d2x = d.x - c.x, d2y = d.y - c.y;
    const double t = ((c.x - a.x) * d2y - (c.y - a.y) * d2x) / (d1x * d2y - d1y * d2x);
    return clsDPoint(a.x + t * d1x, a.y + t * d1y);
}

clsDPoint Rounded(const clsDPoint& p) { return clsDPoint(std::round(p.x), std::round(p.y)); }

struct Question {
    std::int32_t code;
    double value1;
    double value2;
};

class Intersect : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        m_pDoc->MakeDefaultSelection();
        m_pDoc->SetHostQueryHandler([this](clsQueryInfo& q) {
            asked.push_back({q.code, q.value1, q.value2});
            if (accepting < 0 || static_cast<std::int32_t>(asked.size()) <= accepting) q.answer2 = true;
        });
    }
    // Taps at the points, the first the oldest.
    void Tap(const std::vector<clsDPoint>& taps) {
        m_pDoc->ClearTaps();
        for (const clsDPoint& p : taps) m_pDoc->GetTapStack()->Push(clsTap(p, HIT, HIT));
    }
    clsDrawnObject* AddLine(const std::vector<clsDPoint>& points, bool closed = false) {
        return Held(NewLine(points, closed));
    }

    std::vector<Question> asked;
    std::int32_t accepting = -1;  // the host confirms this many questions; -1 every one
};

TEST_F(Intersect, FormsAndTheirAnswers) {
    // Site 1: two diagonals and a level line crossing under one tap, all crossed by a
    // vertical under another.
    clsDrawnObject* rising = AddLine({Site(1, -10, -10), Site(1, 10, 10)});
    clsDrawnObject* falling = AddLine({Site(1, -10, 10), Site(1, 10, -10)});
    clsDrawnObject* upright = AddLine({Site(1, 5, -20), Site(1, 5, 20)});
    AddLine({Site(1, -10, 0), Site(1, 10, 0)});  // through the same tap, never selected
    // Site 2: two parallel lines.
    AddLine({Site(2, 0, 0), Site(2, 10, 0)});
    AddLine({Site(2, 0, 10), Site(2, 10, 10)});
    // Site 3: a line crossed twice within a tap by a zigzag.
    AddLine({Site(3, -1, 0), Site(3, 1, 0)});
    AddLine({Site(3, -0.02, -0.01), Site(3, 0, 0.01), Site(3, 0.02, -0.01)});
    // Site 4: two lines crossing between the units.
    const clsDPoint a0 = Site(4, 0, 0), a1 = Site(4, 7, 3), b0 = Site(4, 0, 2), b1 = Site(4, 3, 0);
    AddLine({a0, a1});
    AddLine({b0, b1});
    const clsDPoint site4 = Rounded(Crossing(a0, a1, b0, b1));
    const double site4Angle = (std::atan(3.0 / 7) + std::atan(2.0 / 3)) * 180 / 3.14159265358979;
    // Site 5: three lines through one point; a tap 7 cm up and right of it lies on the
    // diagonal only, though the others pass within its doubled rectangle.
    AddLine({Site(5, -1, 0), Site(5, 1, 0)});
    AddLine({Site(5, 0, -1), Site(5, 0, 1)});
    AddLine({Site(5, -1, -1), Site(5, 1, 1)});
    // Site 6: a line, and a vee, for the line through two taps.
    AddLine({Site(6, -1, 0), Site(6, 1, 0)});
    AddLine({Site(6, 9, 1), Site(6, 10, -1), Site(6, 11, 1)});
    // Site 7: a closed square whose closing side runs from (0, 10) back to (0, 0), and a
    // line to cross that side's line; a floating dimension beside them.
    AddLine({Site(7, 0, 0), Site(7, 10, 0), Site(7, 10, 10), Site(7, 0, 10)}, true);
    AddLine({Site(7, -5, 5), Site(7, -1, 5)});
    Held(new clsDimension(0, clsFeaturePointRef(Site(7, -3, -10), nullptr), clsFeaturePointRef(Site(7, -3, -2), nullptr)));
    // Site 8: eleven lines through one point.
    for (int k = 0; k < 11; ++k) {
        const double turn = k * 3.14159265358979 / 11;
        AddLine({Site(8, -std::cos(turn), -std::sin(turn)), Site(8, std::cos(turn), std::sin(turn))});
    }

    const clsDPoint empty;
    struct Case {
        std::string what;
        std::vector<clsDPoint> taps;
        std::int32_t n;
        std::vector<clsDrawnObject*> selected;
        std::int32_t accepting;
        std::int32_t status;
        clsDPoint point;
        std::vector<Question> asked;
    };
    const std::vector<Case> cases = {
        {"no tap", {}, 2, {}, -1, -15, empty, {}},
        // Two taps, two lines each.
        {"the selected line's crossing wins", {Site(1, 0, 0), Site(1, 5, 15)}, 2, {rising}, -1, 0, Site(1, 5, 5),
         {{QUERY_INTERSECTION, -1.0, 45.0}}},
        {"the other one selected", {Site(1, 0, 0), Site(1, 5, 15)}, 2, {falling}, -1, 0, Site(1, 5, -5),
         {{QUERY_INTERSECTION, -1.0, 45.0}}},
        {"both lines of a pair selected win over one", {Site(1, 0, 0), Site(1, 5, 15)}, 2, {falling, upright}, -1, 0,
         Site(1, 5, -5), {{QUERY_INTERSECTION, -1.0, 45.0}}},
        {"two crossings in the best category, one below", {Site(1, 0, 0), Site(1, 5, 15)}, 2, {rising, falling}, -1, -27,
         empty, {}},
        {"two crossings, nothing selected", {Site(1, 0, 0), Site(1, 5, 15)}, 2, {}, -1, -27, empty, {}},
        {"the host refuses", {Site(1, 0, 0), Site(1, 5, 15)}, 2, {rising}, 0, -24, empty,
         {{QUERY_INTERSECTION, -1.0, 45.0}}},
        {"parallel lines", {Site(2, 5, 0), Site(2, 5, 10)}, 2, {}, -1, -27, empty, {}},
        {"a tap on nothing", {Site(2, 5, 0), Site(2, 5, 5)}, 2, {}, -1, -19, empty, {}},
        {"more than ten lines under a tap", {Site(8, 0, 0), Site(7, -3, 5)}, 2, {}, -1, -19, empty, {}},
        {"the closing side of a closed line", {Site(7, 0.02, 5), Site(7, -3, 5)}, 2, {}, -1, 0, Site(7, 0, 5),
         {{QUERY_INTERSECTION, -1.0, 90.0}}},
        {"a dimension where no line lies", {Site(7, -3, -6), Site(7, -2, 5)}, 2, {}, -1, 0, Site(7, -3, 5),
         {{QUERY_INTERSECTION, -1.0, 90.0}}},
        // Features crossing near one tap.
        {"one tap, two lines crossing once", {site4}, 2, {}, -1, 0, site4, {{QUERY_INTERSECTION, -1.0, site4Angle}}},
        {"two taps and three features", {Site(1, 0, 0), site4}, 3, {}, -1, -27, empty, {}},
        {"one tap, two lines crossing twice", {Site(3, 0, 0)}, 2, {}, -1, -27, empty, {}},
        {"one tap on the diagonal alone", {Site(5, 0.07, 0.07)}, 2, {}, -1, -27, empty, {}},
        {"three lines in the doubled rectangle", {Site(5, 0.07, 0.07)}, 3, {}, -1, 0, Site(5, 0, 0),
         {{QUERY_INTERSECTION, -1.0, -1}, {QUERY_INTERSECTION, -1.0, -1}, {QUERY_INTERSECTION, -1.0, -1},
          {QUERY_TRILATERATION, -1.0, 0.0}}},
        {"three lines, the triangle refused", {Site(5, 0.07, 0.07)}, 3, {}, 3, -24, empty,
         {{QUERY_INTERSECTION, -1.0, -1}, {QUERY_INTERSECTION, -1.0, -1}, {QUERY_INTERSECTION, -1.0, -1},
          {QUERY_TRILATERATION, -1.0, 0.0}}},
        {"three taps and three features read the newest", {Site(2, 5, 0), Site(1, 0, 0), Site(5, 0.07, 0.07)}, 3, {}, -1,
         0, Site(5, 0, 0),
         {{QUERY_INTERSECTION, -1.0, -1}, {QUERY_INTERSECTION, -1.0, -1}, {QUERY_INTERSECTION, -1.0, -1},
          {QUERY_TRILATERATION, -1.0, 0.0}}},
        {"one tap and one feature", {site4}, 1, {}, -1, -5, empty, {}},
        {"two taps and four features", {Site(1, 0, 0), site4}, 4, {}, -1, -5, empty, {}},
        // The line through two taps across the feature at the third.
        {"across a line", {Site(6, -0.5, -2), Site(6, 0.5, 2), Site(6, 0.3, 0)}, 2, {}, -1, 0, Site(6, 0, 0),
         {{QUERY_INTERSECTION, -1.0, std::atan(4.0) * 180 / 3.14159265358979}}},
        {"across a vee: the crossing nearer the tap", {Site(6, 8, 0), Site(6, 12, 0), Site(6, 9.45, 0.1)}, 2, {}, -1, 0,
         Site(6, 9.5, 0), {{QUERY_INTERSECTION, -1.0, std::atan(2.0) * 180 / 3.14159265358979}}},
        {"a line that misses the feature", {Site(6, -0.5, -2), Site(6, 0.5, -2), Site(6, 0.3, 0)}, 2, {}, -1, -27, empty,
         {}},
        {"no feature at the third tap", {Site(6, -0.5, -2), Site(6, 0.5, 2), Site(6, 0.3, 5)}, 2, {}, -1, -19, empty, {}},
        // Four taps: the newest four, two lines.
        {"four taps", {Site(9, 0, 0), Site(9, 4, 0), Site(9, 1, -1), Site(9, 1, 1)}, 2, {}, -1, 0, Site(9, 1, 0),
         {{QUERY_INTERSECTION, -1.0, 90.0}}},
        {"five taps: the oldest is not read", {Site(2, 0, 0), Site(9, 0, 0), Site(9, 4, 0), Site(9, 1, -1), Site(9, 1, 1)}, 0, {},
         -1, 0, Site(9, 1, 0), {{QUERY_INTERSECTION, -1.0, 90.0}}},
        {"four taps between the units", {a0, a1, b0, b1}, 2, {}, -1, 0, site4, {{QUERY_INTERSECTION, -1.0, site4Angle}}},
        {"four taps, refused", {Site(9, 0, 0), Site(9, 4, 0), Site(9, 1, -1), Site(9, 1, 1)}, 2, {}, 0, -24, empty,
         {{QUERY_INTERSECTION, -1.0, 90.0}}},
        {"four taps on parallel lines", {Site(9, 0, 0), Site(9, 4, 0), Site(9, 0, 1), Site(9, 4, 1)}, 2, {}, -1, -27, empty,
         {}},
    };
    for (const Case& c : cases) {
        m_pDoc->ClearSelection();
        for (clsDrawnObject* f : c.selected) m_pDoc->SelectFeature(f);
        Tap(c.taps);
        asked.clear();
        accepting = c.accepting;
        m_pDoc->SetErrorStatus(12345);
        clsDPoint out(7, 7);
        const clsDPoint point = m_pDoc->Intersect(&out, c.n);
        EXPECT_EQ(m_pDoc->GetErrorStatus(), c.status) << c.what;
        // Whole units, the empty point's height and precision; the empty point on failure.
        EXPECT_EQ(point.x, c.point.x) << c.what;
        EXPECT_EQ(point.y, c.point.y) << c.what;
        EXPECT_TRUE(IsNullOrdinate(point.z)) << c.what;
        EXPECT_EQ(point.precision, DEFAULT_PRECISION) << c.what;
        EXPECT_EQ(out.x, point.x) << c.what;
        EXPECT_EQ(out.y, point.y) << c.what;
        ASSERT_EQ(asked.size(), c.asked.size()) << c.what;
        for (std::size_t i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i].code, c.asked[i].code) << c.what << " question " << i;
            EXPECT_EQ(asked[i].value1, c.asked[i].value1) << c.what << " question " << i;
            // -1 stands for an angle the case does not pin down.
            if (c.asked[i].value2 >= 0) {
                EXPECT_NEAR(asked[i].value2, c.asked[i].value2, 1e-6) << c.what << " " << i;
            }
            if (asked[i].code == QUERY_INTERSECTION) {
                EXPECT_GE(asked[i].value2, 0.0) << c.what;
                EXPECT_LE(asked[i].value2, 90.0) << c.what;
            }
        }
        // The taps stay for the host.
        EXPECT_EQ(m_pDoc->TapCount(), static_cast<std::int32_t>(c.taps.size())) << c.what;
    }
    // The out point may be left out.
    Tap({site4});
    EXPECT_EQ(m_pDoc->Intersect(nullptr, 2).x, site4.x);
}

TEST_F(Intersect, TheErrorTriangleOfThreeFeatures) {
    // Three lines that nearly meet: their crossings a few centimetres apart.
    const clsDPoint a0 = Site(1, -1, 0), a1 = Site(1, 1, 0.003);
    const clsDPoint b0 = Site(1, -0.6, -1), b1 = Site(1, 0.6, 1);
    const clsDPoint c0 = Site(1, 0.8, -1), c1 = Site(1, -0.7, 1);
    AddLine({a0, a1});
    AddLine({b0, b1});
    AddLine({c0, c1});
    const double unit = GetUnitFactor();
    SetUnitFactor(1000);
    Tap({Site(1, 0, 0)});
    const clsDPoint got = m_pDoc->Intersect(nullptr, 3);
    SetUnitFactor(unit);
    ASSERT_EQ(m_pDoc->GetErrorStatus(), 0);

    // The crossings of the pairs in the order found, the centroid cut down to a unit, and
    // its distance from each side's line.
    std::vector<clsDPoint> corners;
    std::vector<std::vector<clsDPoint>> features = {{a0, a1}, {b0, b1}, {c0, c1}};
    for (int k = 0; k < 3; ++k) {
        const auto& f = features[static_cast<std::size_t>(k)];
        const auto& g = features[static_cast<std::size_t>((k + 1) % 3)];
        corners.push_back(Crossing(f[0], f[1], g[0], g[1]));
    }
    const double cx = (corners[0].x + corners[1].x + corners[2].x) / 3;
    const double cy = (corners[0].y + corners[1].y + corners[2].y) / 3;
    const clsDPoint centre(std::floor(cx), std::floor(cy));
    // (The centroid lies more than half a unit above a whole y: cut down, not rounded.)
    EXPECT_EQ(got.x, centre.x);
    EXPECT_EQ(got.y, centre.y);
    double largest = 0.0;
    for (const auto& [i, j] : std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}}) {
        const clsDPoint& p = corners[static_cast<std::size_t>(i)];
        const clsDPoint& q = corners[static_cast<std::size_t>(j)];
        const double cross = (q.x - p.x) * (got.y - p.y) - (q.y - p.y) * (got.x - p.x);
        largest = std::max(largest, std::fabs(cross) / std::hypot(q.x - p.x, q.y - p.y));
    }
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[3].code, QUERY_TRILATERATION);
    EXPECT_EQ(asked[3].value1, -1.0);
    EXPECT_GT(largest, 100.0);  // a triangle of some size, not a point
    // In interface units (micro-units over the unit factor).
    EXPECT_NEAR(asked[3].value2, largest / 1000, 1e-6 * largest);
    // Each crossing was asked about with its angle between 0 and 90 degrees.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(asked[static_cast<std::size_t>(k)].code, QUERY_INTERSECTION);
        EXPECT_GT(asked[static_cast<std::size_t>(k)].value2, 0.0);
        EXPECT_LE(asked[static_cast<std::size_t>(k)].value2, 90.0);
    }
}

TEST(PointDistance, IsTheStraightDistance) {
    EXPECT_EQ(PointDistance(0, 0, 3, 4), 5.0);
    EXPECT_EQ(PointDistance(3, 4, 0, 0), 5.0);
    EXPECT_EQ(PointDistance(-1, -1, -1, -1), 0.0);
    EXPECT_EQ(PointDistance(1e9, 2e9, 1e9 + 6, 2e9 - 8), 10.0);
}

}  // namespace
}  // namespace isecttest
