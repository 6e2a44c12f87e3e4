// The line whose vertex a tap would delete (the selected one of lines sharing the vertex,
// none for a line that would drop below two points), and the view's arcs from two angles.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"

namespace ptdeltest {
namespace {

constexpr double HIT = 100000;  // a tap's hit rectangle: 10 cm square

class PointDeletion : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        m_pDoc->MakeDefaultSelection();
    }
    void Tap(const clsDPoint& p) { m_pDoc->GetTapStack()->Push(clsTap(p, HIT, HIT)); }
};

TEST_F(PointDeletion, TheLineWithTheVertexUnderTheTap) {
    // Lines of three points that share the vertex (10, 10); a line of two points; a polygon.
    clsDrawnObject* first = Held(NewLine({M(0, 10), M(10, 10), M(20, 10)}));
    clsDrawnObject* second = Held(NewLine({M(10, 0), M(10, 10), M(10, 20)}));
    clsDrawnObject* shortLine = Held(NewLine({M(30, 0), M(30, 10)}));
    clsDrawnObject* withShort = Held(NewLine({M(40, 10), M(30, 10), M(40, 20)}));
    Held(Polygon({{M(50, 0), M(60, 0), M(60, 10), M(50, 10)}}).release());

    struct Case {
        std::string what;
        clsDPoint tap;
        std::vector<clsDrawnObject*> selected;
        clsDrawnObject* expected;
    };
    const Case cases[] = {
        {"shared, neither selected: the first found", M(10, 10), {}, first},
        {"shared, the second selected", M(10, 10), {second}, second},
        {"shared, the first selected", M(10, 10), {first}, first},
        {"shared, both selected: the first of them", M(10, 10), {second, first}, first},
        {"the end vertex of a longer line", M(20, 10), {}, first},
        {"the end vertex of a two-point line", M(30, 0), {}, nullptr},
        // The selected line has two points: nothing to delete, though the other has three.
        {"shared with a selected two-point line", M(30, 10), {shortLine}, nullptr},
        {"shared with an unselected two-point line", M(30, 10), {withShort}, withShort},
        {"near a line, off its vertices", M(15, 10.02), {}, nullptr},
        {"a polygon's vertex", M(60, 10), {}, nullptr},
        {"nothing there", M(100, 100), {}, nullptr},
    };
    for (const Case& c : cases) {
        m_pDoc->ClearSelection();
        for (clsDrawnObject* f : c.selected) m_pDoc->SelectFeature(f);
        m_pDoc->ClearTaps();
        Tap(c.tap);
        EXPECT_EQ(m_pDoc->FeatureForPointDeletion(0), c.expected) << c.what;
    }

    // An older tap is read by its index; an index with no tap finds nothing here.
    m_pDoc->ClearSelection();
    m_pDoc->ClearTaps();
    Tap(M(20, 10));
    Tap(M(100, 100));
    EXPECT_EQ(m_pDoc->FeatureForPointDeletion(1), first);
    EXPECT_EQ(m_pDoc->FeatureForPointDeletion(0), nullptr);
    EXPECT_EQ(m_pDoc->FeatureForPointDeletion(5), nullptr);
    // Asking changes nothing.
    EXPECT_EQ(m_pDoc->TapCount(), 2);
    EXPECT_EQ(first->GetCount(), 3);
}

TEST_F(PointDeletion, ArcsByAnglesRunFromTheHighAngleCounterClockwiseToTheLow) {
    struct Case {
        const char* what;
        BinaryAngle high, low;
        std::uint32_t sweep;
    };
    const Case cases[] = {
        {"low a quarter turn on: the shorter arc", 0, QUARTER, 0x40000000u},
        {"low three quarters on: the longer arc", 0, -QUARTER, 0xC0000000u},
        {"across the half turn", QUARTER + QUARTER / 2, -QUARTER - QUARTER / 2, 0x40000000u},
        {"backwards from north", QUARTER, 0, 0xC0000000u},
    };
    m_pDoc->SetUseTrueArcs(true);
    for (const Case& c : cases) {
        std::unique_ptr<clsFeature> made(m_pDoc->MakeArcByAngles(M(5, 5), 2e6, c.high, c.low));
        auto* arc = dynamic_cast<clsCircularArc*>(made.get());
        ASSERT_NE(arc, nullptr) << c.what;
        BinaryAngle start = 0;
        std::uint32_t sweep = 0;
        arc->GetAngles(&start, &sweep);
        EXPECT_EQ(start, c.high) << c.what;
        EXPECT_EQ(sweep, c.sweep) << c.what;
    }
    // Without true arcs the polyline follows the same arc: from high to low.
    m_pDoc->SetUseTrueArcs(false);
    std::unique_ptr<clsFeature> line(m_pDoc->MakeArcByAngles(M(0, 0), 1e6, 0, -QUARTER));
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetCount(), 64);
    clsDPoint a, middle, b;
    line->GetVertex(0, &a);
    line->GetVertex(32, &middle);
    line->GetVertex(63, &b);
    EXPECT_TRUE(Near(a, M(1, 0))) << a.x << " " << a.y;
    EXPECT_LT(middle.x, -0.5e6);  // through the west
    EXPECT_TRUE(Near(b, M(0, -1))) << b.x << " " << b.y;
}

}  // namespace
}  // namespace ptdeltest
