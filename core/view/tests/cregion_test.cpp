#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/objects/tests/geos_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/FLIST.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PREGION.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/CREGION.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;

namespace {

using Pts = std::vector<clsDPoint>;

PointRun RunOf(Pts& points) { return PointRun{points.data(), static_cast<std::int32_t>(points.size())}; }

clsPointRing Box(double x0, double y0, double x1, double y1) { return clsPointRing(Rectangle(M(x0, y0), M(x1, y1))); }

// 0..10 m square with a hole 4..6 m.
std::unique_ptr<clsPolyRegion> Holed() {
    auto region = std::make_unique<clsPolyRegion>(Box(0, 0, 10, 10));
    EXPECT_TRUE(region->SubtractRing(Box(4, 4, 6, 6)));
    return region;
}

Rectangle RectM(double x0, double y0, double x1, double y1) { return Rectangle(M(x0, y0), M(x1, y1)); }

}  // namespace

// ---- Containment and touch ----

TEST(ClipRegion, PolylinesAgainstARegionWithAHole) {
    const auto region = Holed();
    const clsClipRegion clip(region.get());
    struct Case {
        const char* name;
        Pts points;
        bool closed;
        std::int32_t in;
        bool touches;
    };
    const Case cases[] = {
        {"inside, clear of the boundary", {M(1, 1), M(3, 1), M(3, 3)}, false, CLIP_INSIDE, true},
        {"crosses the boundary once", {M(2, 2), M(12, 2)}, false, CLIP_CROSSES, true},
        {"in the hole", {M(4.5, 4.5), M(5.5, 5.5)}, false, CLIP_OUTSIDE, false},
        {"far away", {M(20, 20), M(30, 30)}, false, CLIP_OUTSIDE, false},
        {"inside, ends on the boundary", {M(2, 2), M(2, 0)}, false, CLIP_INSIDE, true},
        {"inside, touches the hole at a vertex", {M(3, 3), M(4, 4), M(3, 5)}, false, CLIP_INSIDE, true},
        {"outside, ends on the boundary", {M(12, -2), M(10, 5)}, false, CLIP_CROSSES, true},
        {"through a corner of the region", {M(-1, -1), M(1, 1)}, false, CLIP_CROSSES, true},
        {"along an edge", {M(0, 2), M(0, 8)}, false, CLIP_INSIDE, true},
        {"across the hole", {M(3, 5), M(7, 5)}, false, CLIP_CROSSES, true},
        {"ring round the hole", {M(3, 3), M(7, 3), M(7, 7), M(3, 7)}, true, CLIP_INSIDE, true},
        {"ring round the region", {M(-1, -1), M(11, -1), M(11, 11), M(-1, 11)}, true, CLIP_OUTSIDE, false},
        {"closing side crosses", {M(8, 2), M(12, 2), M(12, 8)}, true, CLIP_CROSSES, true},
        {"the same open stays out", {M(12, 2), M(12, 8)}, false, CLIP_OUTSIDE, false},
        {"one point inside", {M(1, 1)}, false, CLIP_INSIDE, true},
        // Its first segment ends within the precision of the edge: judged by its long one.
        {"leaves the edge by a short step", {M(10, 2), M(10.001, 2), M(20, 8)}, false, CLIP_CROSSES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pts points = c.points;
        EXPECT_EQ(clip.PolylineInUpdateRegion(RunOf(points), c.closed), c.in);
        clsPolyline line(1, static_cast<std::int32_t>(points.size()), points.data(), c.closed);
        EXPECT_EQ(clip.FeatureInUpdateRegion(&line), c.in);
        EXPECT_EQ(clip.FeatureTouchesRegion(&line), c.touches);
    }
}

TEST(ClipRegion, RectanglesAgainstARegionWithAHole) {
    const auto region = Holed();
    const clsClipRegion clip(region.get());
    struct Case {
        const char* name;
        Rectangle r;
        std::int32_t in;
        bool touches;
    };
    const Case cases[] = {
        {"inside", RectM(1, 1, 3, 3), CLIP_INSIDE, true},
        {"over an edge", RectM(8, 2, 12, 3), CLIP_CROSSES, true},
        {"in the hole", RectM(4.5, 4.5, 5.5, 5.5), CLIP_OUTSIDE, false},
        {"far away", RectM(20, 20, 30, 30), CLIP_OUTSIDE, false},
        {"sharing an edge from inside", RectM(0, 0, 2, 2), CLIP_INSIDE, true},
        {"sharing an edge from outside", RectM(-2, 2, 0, 4), CLIP_CROSSES, true},
        // Round the whole region: no corner in it and no edge crossing it, so outside. Round
        // the hole, from inside: it holds ground the region leaves out, so it crosses.
        {"round the region", RectM(-1, -1, 11, 11), CLIP_OUTSIDE, false},
        {"round the hole", RectM(3, 3, 7, 7), CLIP_CROSSES, true},
        {"given upside down", Rectangle(M(3, 3), M(1, 1)), CLIP_INSIDE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clip.RectInUpdateRegion(c.r), c.in);
        EXPECT_EQ(clip.RectTouchesRegion(c.r), c.touches);
    }
}

TEST(ClipRegion, NoRegionAndARegionWithoutRings) {
    Pts points{M(1, 1), M(3, 3)};
    clsPolyline line(1, 2, points.data(), false);
    clsText text(1, "a", M(1, 1));
    const clsPolyRegion empty;
    const clsClipRegion none(nullptr), hollow(&empty);
    EXPECT_EQ(none.PolylineInUpdateRegion(RunOf(points), 0), CLIP_NO_REGION);
    EXPECT_EQ(none.RectInUpdateRegion(RectM(0, 0, 1, 1)), CLIP_NO_REGION);
    EXPECT_EQ(none.FeatureInUpdateRegion(&line), CLIP_NO_REGION);
    EXPECT_EQ(none.ClipFeature(&line, nullptr), CLIP_NO_REGION);
    EXPECT_FALSE(none.RectTouchesRegion(RectM(0, 0, 1, 1)));
    EXPECT_FALSE(none.FeatureTouchesRegion(&line));
    // A region without rings: nothing lies in it, nothing touches it, whatever the bounds
    // (its bounds are the all-zero rectangle).
    EXPECT_EQ(hollow.PolylineInUpdateRegion(RunOf(points), 0), CLIP_OUTSIDE);
    EXPECT_EQ(hollow.RectInUpdateRegion(RectM(-1, -1, 1, 1)), CLIP_OUTSIDE);
    EXPECT_EQ(hollow.FeatureInUpdateRegion(&text), CLIP_OUTSIDE);
    EXPECT_FALSE(hollow.RectTouchesRegion(RectM(-1, -1, 1, 1)));
    EXPECT_FALSE(hollow.FeatureTouchesRegion(&text));
    EXPECT_GE(GetClipRegionBufferCapacity(), 250);
}

// The feature tests' shared buffer grows to the longest line and is made again after the
// library end frees it.
TEST(ClipRegion, SharedBufferGrowsAndIsMadeAgain) {
    const auto region = Holed();
    FreeClipRegionBuffer();
    EXPECT_EQ(GetClipRegionBufferCapacity(), 0);
    const clsClipRegion clip(region.get());
    EXPECT_EQ(GetClipRegionBufferCapacity(), 250);
    // A zigzag of 1,000 points between the hole and the outer edge, then the same pushed
    // over the edge at its last point.
    Pts zigzag;
    for (int i = 0; i < 1000; ++i) zigzag.push_back(M(0.5 + 9.0 * i / 999, i % 2 == 0 ? 1.0 : 3.0));
    clsPolyline inside(1, 1000, zigzag.data(), false);
    EXPECT_EQ(clip.FeatureInUpdateRegion(&inside), CLIP_INSIDE);
    EXPECT_GE(GetClipRegionBufferCapacity(), 1000);
    zigzag.back() = M(11, 2);
    clsPolyline over(2, 1000, zigzag.data(), false);
    EXPECT_EQ(clip.FeatureInUpdateRegion(&over), CLIP_CROSSES);
    FreeClipRegionBuffer();
    EXPECT_EQ(GetClipRegionBufferCapacity(), 0);
    const clsClipRegion again(region.get());
    EXPECT_EQ(GetClipRegionBufferCapacity(), 250);
    EXPECT_EQ(again.FeatureInUpdateRegion(&inside), CLIP_INSIDE);
}

TEST(ClipRegion, TextsAndSymbolsByTheirPositionAndOtherKindsReported) {
    const auto region = Holed();
    const clsClipRegion clip(region.get());
    clsText onBoundary(1, "edge", M(10, 5)), outside(2, "out", M(12, 5)), inHole(3, "hole", M(5, 5));
    clsSymbol symbol(4, M(1, 1));
    EXPECT_EQ(clip.FeatureInUpdateRegion(&onBoundary), CLIP_INSIDE);
    EXPECT_TRUE(clip.FeatureTouchesRegion(&onBoundary));
    EXPECT_EQ(clip.FeatureInUpdateRegion(&outside), CLIP_OUTSIDE);
    EXPECT_FALSE(clip.FeatureTouchesRegion(&outside));
    EXPECT_EQ(clip.FeatureInUpdateRegion(&inHole), CLIP_OUTSIDE);
    EXPECT_EQ(clip.FeatureInUpdateRegion(&symbol), CLIP_INSIDE);

    const auto polygon = Polygon({{M(1, 1), M(3, 1), M(3, 3)}});
    scriptedPrompter().expect(1, "clsClipRegion::Contains called for non-implemented type");
    EXPECT_EQ(clip.FeatureInUpdateRegion(polygon.get()), CLIP_UNSUPPORTED);
    scriptedPrompter().expect(1, "clsClipRegion::Contains called for non-implemented type");
    EXPECT_FALSE(clip.FeatureTouchesRegion(polygon.get()));
    scriptedPrompter();
    EXPECT_EQ(clip.ClipFeature(polygon.get(), nullptr), CLIP_UNSUPPORTED);
}

// ---- Clipping features of a document ----

namespace {

constexpr std::int32_t AREA = 2;

class ClipFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        m_pPrevious = GetCoreApp()->SetDoc(&m_Doc);
        m_Doc.GetUndoManager().SetStackSize(0);
    }
    void TearDown() override { GetCoreApp()->SetDoc(m_pPrevious); }

    clsPolyline* Held(const Pts& points, bool closed = false) {
        clsPolyline* line = NewLine(points, closed);
        line->SetAreaID(AREA);
        EXPECT_EQ(m_Doc.AddFeature(line), DOC_DONE);
        return line;
    }

    // One undo, then the line the key names (null when it is not back).
    clsDrawnObject* UndoneLine(const clsObjectKey& key) {
        m_Doc.GetUndoManager().Undo();
        return m_Doc.TryFindFeature(key.GetID(), key.GetAreaID(), nullptr);
    }

    // The 0x60009 notices a feature sends.
    struct HandOvers {
        static void Hear(std::int32_t code, void* parameter, void*, void* self, bool*) {
            if (code != NOTIFY_POINTS_HANDED_OVER) return;
            const auto* r = static_cast<clsFeatureHandOverRecord*>(parameter);
            static_cast<HandOvers*>(self)->records.push_back({r->first, r->count, r->second});
        }
        struct Seen {
            std::int32_t first, count;
            clsFeature* copy;
        };
        std::vector<Seen> records;
    };

    clsCoreDoc m_Doc;
    memworld::MemoryWorld m_World{m_Doc, AREA};
    clsCoreDoc* m_pPrevious = nullptr;
};

}  // namespace

TEST_F(ClipFeatures, OpenLinesKeepTheirInsidePiecesAndUndoAsOneStep) {
    const auto region = Holed();
    const clsClipRegion clip(region.get());
    struct Case {
        const char* name;
        Pts line;
        std::int32_t result;
        std::vector<Pts> kept;  // the copies in order, then the line itself
    };
    const Case cases[] = {
        {"enters and leaves once", {M(-2, 2), M(12, 2)}, CLIP_CROSSES, {{M(0, 2), M(10, 2)}}},
        {"enters and leaves twice",
         {M(-2, 2), M(2, 2), M(2, 12), M(8, 12), M(8, 2), M(12, 2)},
         CLIP_CROSSES,
         {{M(0, 2), M(2, 2), M(2, 10)}, {M(8, 10), M(8, 2), M(10, 2)}}},
        {"across the hole", {M(3, 5), M(7, 5)}, CLIP_CROSSES, {{M(3, 5), M(4, 5)}, {M(6, 5), M(7, 5)}}},
        {"through a corner, out again", {M(-1, -1), M(1, 1), M(-1, 3)}, CLIP_CROSSES, {{M(0, 0), M(1, 1), M(0, 2)}}},
        {"inside, touching the boundary", {M(2, 2), M(0, 3), M(2, 4)}, CLIP_INSIDE, {{M(2, 2), M(0, 3), M(2, 4)}}},
        {"out by a short step past the edge", {M(5, 2), M(10.001, 2), M(20, 8)}, CLIP_CROSSES, {{M(5, 2), M(10, 2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t before = m_Doc.GetFeatureCount();
        clsPolyline* line = Held(c.line);
        HandOvers heard;
        line->AddHandler(&heard, &HandOvers::Hear);
        clsFeatureList kept;
        EXPECT_EQ(clip.ClipFeature(line, &kept), c.result);
        line->RemoveHandler(&heard);

        ASSERT_EQ(kept.GetCount(), static_cast<std::int32_t>(c.kept.size()));
        EXPECT_EQ(m_Doc.GetFeatureCount(), before + kept.GetCount());
        EXPECT_EQ(heard.records.size(), c.kept.size() - 1);
        EXPECT_TRUE(Same(PointsOf(line), c.kept.back()));
        for (std::size_t i = 0; i + 1 < c.kept.size(); ++i) {
            clsDrawnObject* copy = heard.records[i].copy;
            EXPECT_TRUE(kept.Contains(copy));
            EXPECT_TRUE(m_Doc.HoldsFeature(copy));
            EXPECT_NE(copy->GetID(), line->GetID());
            EXPECT_EQ(copy->GetAreaID(), AREA);
            EXPECT_EQ(heard.records[i].count, static_cast<std::int32_t>(c.kept[i].size()));
            EXPECT_TRUE(Same(PointsOf(copy), c.kept[i]));
        }
        for (std::int32_t i = 0; i < kept.GetCount(); ++i) {
            clsDrawnObject* piece = nullptr;
            kept.GetAt(i, &piece);
            EXPECT_EQ(clip.FeatureInUpdateRegion(piece), CLIP_INSIDE);
        }
        if (c.result == CLIP_CROSSES) {
            EXPECT_EQ(m_Doc.GetUndoManager().GetCurrentCode(), UNDO_CLIP_FEATURE);
            m_Doc.GetUndoManager().Undo();
            EXPECT_EQ(m_Doc.GetFeatureCount(), before + 1);
            EXPECT_TRUE(Same(PointsOf(line), c.line));
        }
    }
}

TEST_F(ClipFeatures, LinesOutsideAreDeletedUndoably) {
    const auto region = Holed();
    const clsClipRegion clip(region.get());
    for (const Pts& points : {Pts{M(20, 2), M(30, 2)}, Pts{M(4.5, 4.5), M(5.5, 5.5)}, Pts{M(12, -2), M(10, 5), M(12, 8)}}) {
        clsPolyline* line = Held(points);
        const clsObjectKey key = line->GetKey();
        clsFeatureList kept;
        EXPECT_EQ(clip.ClipFeature(line, &kept), CLIP_OUTSIDE);
        EXPECT_EQ(kept.GetCount(), 0);
        EXPECT_EQ(m_Doc.GetFeatureCount(), 0);
        EXPECT_EQ(m_Doc.GetUndoManager().GetText(), "Delete Features");
        clsDrawnObject* back = UndoneLine(key);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(Same(PointsOf(back), points));
        m_Doc.DestroyFeature(back->GetAreaID(), back->GetID());
    }
}

TEST_F(ClipFeatures, ClosedRings) {
    const auto region = Holed();
    const clsClipRegion clip(region.get());
    // Crossed twice: one open line inside, from one crossing round to the other.
    clsPolyline* ring = Held({M(8, 2), M(12, 2), M(12, 8), M(8, 8)}, true);
    clsFeatureList kept;
    EXPECT_EQ(clip.ClipFeature(ring, &kept), CLIP_CROSSES);
    EXPECT_FALSE(ring->IsClosed());
    EXPECT_TRUE(Same(PointsOf(ring), {M(10, 8), M(8, 8), M(8, 2), M(10, 2)}));
    EXPECT_EQ(kept.GetCount(), 1);
    m_Doc.GetUndoManager().Undo();
    EXPECT_TRUE(ring->IsClosed());
    EXPECT_TRUE(Same(PointsOf(ring), {M(8, 2), M(12, 2), M(12, 8), M(8, 8)}));

    // Crossed twice, starting inside: the piece kept runs over the place where the ring
    // started.
    clsPolyline* wide = Held({M(2, 8), M(2, 12), M(8, 12), M(8, 8)}, true);
    EXPECT_EQ(clip.ClipFeature(wide, &kept), CLIP_CROSSES);
    EXPECT_EQ(kept.GetCount(), 1);
    EXPECT_TRUE(Same(PointsOf(wide), {M(8, 10), M(8, 8), M(2, 8), M(2, 10)}));

    // Crossed four times (over the hole): a new feature for the first piece, the ring keeps
    // the second, which runs round to where the ring was opened.
    clsPolyline* overHole = Held({M(3, 4.5), M(7, 4.5), M(7, 5.5), M(3, 5.5)}, true);
    EXPECT_EQ(clip.ClipFeature(overHole, &kept), CLIP_CROSSES);
    ASSERT_EQ(kept.GetCount(), 2);
    EXPECT_TRUE(Same(PointsOf(overHole), {M(4, 5.5), M(3, 5.5), M(3, 4.5), M(4, 4.5)}));
    for (std::int32_t i = 0; i < 2; ++i) {
        clsDrawnObject* piece = nullptr;
        kept.GetAt(i, &piece);
        if (piece != overHole) {
            EXPECT_TRUE(Same(PointsOf(piece), {M(6, 4.5), M(7, 4.5), M(7, 5.5), M(6, 5.5)}));
        }
    }

    // Inside and touching the boundary: kept whole and closed.
    clsPolyline* touching = Held({M(1, 1), M(3, 0), M(3, 3)}, true);
    EXPECT_EQ(clip.ClipFeature(touching, &kept), CLIP_INSIDE);
    EXPECT_TRUE(touching->IsClosed());
    EXPECT_EQ(touching->GetCount(), 3);
}

TEST_F(ClipFeatures, WithoutADocumentNothingChanges) {
    GetCoreApp()->SetDoc(nullptr);
    const auto region = Holed();
    Pts points{M(-2, 2), M(12, 2)};
    clsPolyline line(1, 2, points.data(), false);
    scriptedPrompter().expect(1, "Region clipping needs a current document.");
    EXPECT_EQ(clsClipRegion(region.get()).ClipFeature(&line, nullptr), CLIP_NO_DOCUMENT);
    scriptedPrompter();
    EXPECT_TRUE(Same(PointsOf(&line), points));
}

// Lines that meet the region at a single point keep nothing there. The square's right edge
// leans out by 1 mm over its 10 m, so a vertex at x = 10 m lies within a millimetre inside
// it and the line's crossings either side of that vertex are one point with it: a ring cut
// open at the first of them would keep a piece of that one point.
TEST_F(ClipFeatures, LinesTouchingTheRegionAtOnePointKeepNothingThere) {
    Pts leaning{M(0, 0), M(10, 0), M(10.001, 10), M(0, 10)};
    const clsPolyRegion region(clsPointRing(leaning.data(), 4));
    const clsClipRegion clip(&region);
    struct Case {
        const char* name;
        Pts line;
        bool closed;
        std::int32_t result;
        Pts kept;  // what the line keeps; none: deleted
        int messages;
    };
    const Case cases[] = {
        {"through a corner at a vertex", {M(12, 8), M(10.001, 10), M(8, 12)}, false, CLIP_OUTSIDE, {}, 0},
        {"through a corner in mid-segment", {M(12.001, 8), M(8.001, 12)}, false, CLIP_OUTSIDE, {}, 0},
        {"at a doubled vertex", {M(-2, 2), M(0, 5), M(0, 5), M(-2, 8)}, false, CLIP_OUTSIDE, {}, 0},
        {"dipping in at a vertex", {M(12, 2), M(10, 5), M(12, 8)}, false, CLIP_OUTSIDE, {}, 0},
        {"ring dipping in at a vertex", {M(12, 8), M(12, 2), M(10, 5)}, true, CLIP_OUTSIDE, {}, 1},
        {"ring dipping in at a vertex, and crossing",
         {M(12, 2), M(10, 5), M(12, 6), M(12, 7), M(8, 7), M(8, 9), M(12, 9)},
         true,
         CLIP_CROSSES,
         {M(10.001, 7), M(8, 7), M(8, 9), M(10.001, 9)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsPolyline* line = Held(c.line, c.closed);
        const clsObjectKey key = line->GetKey();
        HandOvers heard;
        line->AddHandler(&heard, &HandOvers::Hear);
        for (int i = 0; i < c.messages; ++i) scriptedPrompter().expect(1, "Region clipping created single point poly!");
        clsFeatureList kept;
        EXPECT_EQ(clip.ClipFeature(line, &kept), c.result);
        EXPECT_EQ(scriptedPrompter().pending(), 0u);
        EXPECT_TRUE(heard.records.empty());
        if (c.kept.empty()) {
            EXPECT_EQ(kept.GetCount(), 0);
            EXPECT_EQ(m_Doc.GetFeatureCount(), 0);
            EXPECT_EQ(m_Doc.GetUndoManager().GetText(), "Delete Features");
        } else {
            EXPECT_EQ(kept.GetCount(), 1);
            EXPECT_EQ(m_Doc.GetFeatureCount(), 1);
            EXPECT_TRUE(Same(PointsOf(line), c.kept));
            EXPECT_EQ(m_Doc.GetUndoManager().GetCurrentCode(), UNDO_CLIP_FEATURE);
        }
        clsDrawnObject* back = UndoneLine(key);
        ASSERT_NE(back, nullptr);
        back->RemoveHandler(&heard);
        EXPECT_TRUE(Same(PointsOf(back), c.line));
        EXPECT_EQ(back->IsClosed(), c.closed);
        m_Doc.DestroyFeature(back->GetAreaID(), back->GetID());
    }
}

// ---- Against GEOS ----

namespace {

class Geos : public geostest::GeosBase {
public:
    // Length of the line inside the polygon (boundary included), and how the line lies:
    // 1 covered by it, 0 apart, 2 otherwise.
    std::pair<double, std::int32_t> Clip(const GEOSGeometry* polygon, const Pts& points, bool closed) const {
        GEOSGeometry* line = Line(points, closed);
        GEOSGeometry* inside = GEOSIntersection_r(Handle(), line, polygon);
        double length = 0;
        GEOSLength_r(Handle(), inside, &length);
        const std::int32_t where = GEOSCoveredBy_r(Handle(), line, polygon) == 1 ? 1
                                   : GEOSDisjoint_r(Handle(), line, polygon) == 1 ? 0
                                                                                  : 2;
        Destroy(inside);
        Destroy(line);
        return {length, where};
    }
    double RingArea(const Pts& ring) const {
        GEOSGeometry* g = Polygon({ring});
        double area = 0;
        GEOSArea_r(Handle(), g, &area);
        Destroy(g);
        return area;
    }
    double IntersectionArea(const Pts& ring, const Rectangle& r) const {
        GEOSGeometry* a = Polygon({ring});
        GEOSGeometry* b = Polygon({{r.BottomLeft(), r.TopLeft(), r.TopRight(), r.BottomRight()}});
        GEOSGeometry* i = GEOSIntersection_r(Handle(), a, b);
        double area = 0;
        GEOSArea_r(Handle(), i, &area);
        Destroy(i);
        Destroy(a);
        Destroy(b);
        return area;
    }
};

// A star of n points round the centre, radii between r0 and r1 metres, counter-clockwise.
Pts Star(std::mt19937_64& rng, double cx, double cy, double r0, double r1, int n) {
    std::uniform_real_distribution<double> radius(r0, r1);
    Pts ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = radius(rng);
        ring.push_back(M(std::round((cx + r * std::cos(a)) * 1000) / 1000, std::round((cy + r * std::sin(a)) * 1000) / 1000));
    }
    return ring;
}

// Signed area by the shoelace.
double ShoelaceArea(const PointRun& ring) {
    double sum = 0;
    for (std::int32_t i = 0; i < ring.count; ++i) {
        const clsDPoint& a = ring.points[i];
        const clsDPoint& b = ring.points[(i + 1) % ring.count];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

// Along the points, and round to the first for a closed feature.
double LengthOf(const clsDrawnObject* f) {
    const Pts points = PointsOf(f);
    double length = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) length += points[i].Distance(points[i + 1]);
    if (f->IsClosed() && points.size() > 2) length += points.back().Distance(points.front());
    return length;
}

}  // namespace

// Random lines, open and closed, clipped to a random star with a star-shaped hole: the
// pieces kept have GEOS's length of the line inside the region (within the millimetre the
// crossings are rounded to), each lies inside by the feature test, and the feature test
// agrees with GEOS on how the line lay; each new piece is announced once, and one undo
// brings the line back.
TEST_F(ClipFeatures, RandomLinesKeepGeosIntersection) {
    std::mt19937_64 rng(20261218);
    Geos geos;
    const Pts outer = Star(rng, 0, 0, 40, 100, 24);
    const Pts hole = Star(rng, 0, 0, 10, 30, 12);
    clsPointRing outerRing(outer.data(), static_cast<std::int32_t>(outer.size()));
    clsPointRing holeRing(hole.data(), static_cast<std::int32_t>(hole.size()));
    clsPolyRegion region(outerRing);
    ASSERT_TRUE(region.SubtractRing(holeRing));
    GEOSGeometry* polygon = geos.Polygon({outer, hole});
    const clsClipRegion clip(&region);

    // Half the lines span the region, half are short ones here and there (inside, in the
    // hole, outside, or over one edge).
    std::uniform_real_distribution<double> coordinate(-120, 120), step(-12, 12);
    int failures = 0;
    for (int trial = 0; trial < 300 && failures < 5; ++trial) {
        const bool closed = trial % 3 == 0;
        const bool shortLine = trial % 2 == 1;
        const double cx = coordinate(rng), cy = coordinate(rng);
        Pts points;
        for (int i = 0; i < 3 + trial % 6; ++i) {
            const double x = shortLine ? cx + step(rng) : coordinate(rng);
            const double y = shortLine ? cy + step(rng) : coordinate(rng);
            points.push_back(M(std::round(x * 1000) / 1000, std::round(y * 1000) / 1000));
        }
        clsPolyline* line = Held(points, closed);
        const Pts stored = PointsOf(line);
        const auto [expected, where] = geos.Clip(polygon, stored, closed);
        EXPECT_EQ(clip.FeatureInUpdateRegion(line), where) << "trial " << trial;

        const std::int32_t before = m_Doc.GetFeatureCount() - 1;
        const clsObjectKey key = line->GetKey();
        HandOvers heard;
        line->AddHandler(&heard, &HandOvers::Hear);
        clsFeatureList kept;
        const std::int32_t result = clip.ClipFeature(line, &kept);
        if (result != CLIP_OUTSIDE) line->RemoveHandler(&heard);
        // One notice per new piece: every piece kept but the line itself.
        EXPECT_EQ(static_cast<std::int32_t>(heard.records.size()), std::max(kept.GetCount() - 1, 0)) << "trial " << trial;
        double length = 0;
        bool allInside = true;
        for (std::int32_t i = 0; i < kept.GetCount(); ++i) {
            clsDrawnObject* piece = nullptr;
            kept.GetAt(i, &piece);
            length += LengthOf(piece);
            allInside = allInside && clip.FeatureInUpdateRegion(piece) == CLIP_INSIDE;
        }
        const bool good = std::fabs(length - expected) <= 2 * MILLIMETRE * (1 + kept.GetCount()) && allInside &&
                          (result == CLIP_OUTSIDE) == (kept.GetCount() == 0);
        EXPECT_TRUE(good) << "trial " << trial << ": result " << result << ", " << kept.GetCount() << " pieces of length "
                          << length << " against GEOS " << expected;
        if (!good) ++failures;
        // One undo takes back whatever the clip did.
        if (result != CLIP_INSIDE) {
            clsDrawnObject* back = UndoneLine(key);
            ASSERT_NE(back, nullptr) << "trial " << trial;
            EXPECT_EQ(m_Doc.GetFeatureCount(), before + 1) << "trial " << trial;
            back->RemoveHandler(&heard);
            EXPECT_TRUE(Same(PointsOf(back), stored)) << "trial " << trial;
            EXPECT_EQ(back->IsClosed(), closed) << "trial " << trial;
        }
    }
    geos.Destroy(polygon);
}

// ---- Rectangle clips ----

TEST(ClipRects, RectangleToRectangle) {
    const Rectangle clip(0, 0, 10, 10);
    struct Case {
        const char* name;
        Rectangle r;
        std::int32_t result;
        Rectangle out;
    };
    const Case cases[] = {
        {"inside", Rectangle(2, 2, 3, 3), 1, Rectangle(2, 2, 3, 3)},
        {"the same", Rectangle(0, 0, 10, 10), 1, Rectangle(0, 0, 10, 10)},
        {"overlapping", Rectangle(5, -5, 10, 10), 2, Rectangle(5, 0, 5, 5)},
        {"along an edge", Rectangle(10, 2, 5, 3), 2, Rectangle(10, 2, 0, 3)},
        {"at a corner", Rectangle(10, 10, 5, 5), 0, Rectangle(0, 0, 0, 0)},
        {"apart", Rectangle(20, 20, 5, 5), 0, Rectangle(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rectangle out;
        EXPECT_EQ(ClipRectToRect(clip, c.r, &out), c.result);
        ExpectSameRect(out, c.out);
    }
}

TEST(ClipRects, RingToRectangle) {
    const Rectangle window(M(0, 0), M(10, 10));
    PointRun out{AllocPointArray(2), 2};  // a small array that must grow
    auto clipped = [&](Pts ring) {
        out.count = std::max(out.count, 2);
        EXPECT_EQ(ClipRingToRect(window, RunOf(ring), &out), 2);
        return Pts(out.points, out.points + out.count);
    };
    // Inside: the same ring, its closing repeat left out (each edge gives its end).
    EXPECT_TRUE(Same(clipped({M(1, 1), M(2, 1), M(2, 2), M(1, 1)}), {M(2, 1), M(2, 2), M(1, 1)}));
    // Round the window: the window's corners.
    const Pts round = clipped({M(-5, -5), M(15, -5), M(15, 15), M(-5, 15)});
    EXPECT_NEAR(std::fabs(ShoelaceArea(PointRun{const_cast<clsDPoint*>(round.data()), static_cast<std::int32_t>(round.size())})),
                1e14, 1);

    // Random stars, some wholly off to a side: the clipped ring has GEOS's area.
    std::mt19937_64 rng(7);
    Geos geos;
    std::uniform_real_distribution<double> centre(-10, 20);
    for (int trial = 0; trial < 200; ++trial) {
        const Pts star = Star(rng, centre(rng), centre(rng), 1, 12, 5 + trial % 40);
        const Pts got = clipped(star);
        const double area = got.empty() ? 0.0 : std::fabs(ShoelaceArea(PointRun{const_cast<clsDPoint*>(got.data()),
                                                                               static_cast<std::int32_t>(got.size())}));
        EXPECT_NEAR(area, geos.IntersectionArea(star, window), 1e-6 * 1e14) << "trial " << trial;
    }
    FreePointArray(out.points);
}

// The out array grows by 100 points at a time, from a capacity of 100, past 300 points.
TEST(ClipRects, RingToRectangleGrowsPastAHundredPoints) {
    const Rectangle window(M(0, 0), M(10, 10));
    Geos geos;
    // A circle of 350 points inside: every point comes out, each edge giving its end.
    Pts circle;
    for (int i = 0; i < 350; ++i)
        circle.push_back(M(std::round((5 + 4 * std::cos(2 * M_PI * i / 350)) * 1000) / 1000,
                           std::round((5 + 4 * std::sin(2 * M_PI * i / 350)) * 1000) / 1000));
    PointRun out{AllocPointArray(100), 100};
    EXPECT_EQ(ClipRingToRect(window, RunOf(circle), &out), 2);
    Pts want(circle.begin() + 1, circle.end());
    want.push_back(circle.front());
    EXPECT_TRUE(Same(Pts(out.points, out.points + out.count), want));

    // A star of 400 points over the window's edges, into an array whose count says 100
    // although it held 350: GEOS's area.
    std::mt19937_64 rng(41);
    Pts star = Star(rng, 5, 5, 3, 9, 400);
    out.count = 100;
    EXPECT_EQ(ClipRingToRect(window, RunOf(star), &out), 2);
    EXPECT_GT(out.count, 200);
    EXPECT_NEAR(std::fabs(ShoelaceArea(out)), geos.IntersectionArea(star, window), 1e-6 * 1e14);
    FreePointArray(out.points);
}

// ---- The region sweep's near pass ----

namespace {

// The region sweep with the near pass done by walking every ring segment, as a plain
// reference for the indexed pass: the same reach test, the same stretches in the same order.
class WalkedSweep : public clsRegionSweep {
public:
    std::vector<clsSweepSegment> Walk(const clsPolyRegion& region, const Pts& points, bool closed) {
        BeginBatch();
        double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
        double reach = PrecisionStep[DEFAULT_PRECISION];
        for (const clsDPoint& p : points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            reach = std::max(reach, p.GetPrecisionStep());
        }
        for (std::int32_t i = 0; i < region.GetRingCount(); ++i) {
            PointRun ring;
            region.GetRing(&ring, i);
            const std::int32_t n = ring.count;
            std::vector<bool> near(static_cast<std::size_t>(n));
            std::int32_t far = -1;
            for (std::int32_t j = 0; j < n; ++j) {
                const clsDPoint& a = ring.points[j];
                const clsDPoint& b = ring.points[(j + 1) % n];
                const double margin = 2 * std::max({reach, a.GetPrecisionStep(), b.GetPrecisionStep()});
                near[static_cast<std::size_t>(j)] =
                    !(std::min(a.x, b.x) - maxX > margin || minX - std::max(a.x, b.x) > margin ||
                      std::min(a.y, b.y) - maxY > margin || minY - std::max(a.y, b.y) > margin);
                if (!near[static_cast<std::size_t>(j)]) far = j;
            }
            if (far < 0) {
                AddRing(ring, true, false, REGION_RUN);
                continue;
            }
            Pts stretch;
            for (std::int32_t step = 1; step <= n; ++step) {
                const std::int32_t j = (far + step) % n;
                if (near[static_cast<std::size_t>(j)]) {
                    if (stretch.empty()) stretch.push_back(ring.points[j]);
                    stretch.push_back(ring.points[(j + 1) % n]);
                } else if (!stretch.empty()) {
                    AddPolyline(stretch.data(), static_cast<std::int32_t>(stretch.size()), 0, false, false, REGION_RUN);
                    stretch.clear();
                }
            }
        }
        AddPolyline(points.data(), static_cast<std::int32_t>(points.size()), 0, closed, true, TEST_RUN);
        EndBatch();
        ResolveCrossings();
        std::vector<clsSweepSegment> records;
        for (std::int32_t i = 0; i < GetCrossingCount(); ++i) records.push_back(GetCrossing(i));
        return records;
    }
};

}  // namespace

TEST(ClipRegion, SweepMeetsTheRingsAsAWalkOfEverySegmentDoes) {
    // Star rings with a star hole, and rings whose first segment lies in the middle of the
    // stretch a line reaches; lines long and short, open and closed, over all of it.
    std::mt19937_64 rng(67);
    std::uniform_real_distribution<double> unit(0, 1);
    auto star = [&](double cx, double cy, double r0, double r1, int n, int start) {
        Pts ring;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * (k + start) / n, r = r0 + unit(rng) * (r1 - r0);
            ring.push_back(M(std::round((cx + r * std::cos(a)) * 1000) / 1000, std::round((cy + r * std::sin(a)) * 1000) / 1000));
        }
        return clsPointRing(ring.data(), static_cast<std::int32_t>(ring.size()));
    };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "region " << round);
        clsPolyRegion region(star(50, 50, 30, 45, 60 + 100 * round, round * 7));
        ASSERT_TRUE(region.SubtractRing(star(50, 50, 8, 15, 20 + 30 * round, 3)));
        if (round % 2) {
            ASSERT_TRUE(region.UnionRing(star(110, 50, 5, 20, 40, 20)));
        }
        for (int k = 0; k < 400; ++k) {
            const double stride = k % 4 == 0 ? 40 : 3;
            double x = unit(rng) * 140 - 10, y = unit(rng) * 110 - 10;
            Pts line;
            for (int n = 2 + static_cast<int>(unit(rng) * 8); n > 0; --n) {
                line.push_back(M(std::round(x * 1000) / 1000, std::round(y * 1000) / 1000));
                x += (unit(rng) - 0.5) * stride;
                y += (unit(rng) - 0.5) * stride;
            }
            const bool closed = k % 5 == 0;
            clsRegionSweep sweep;
            sweep.Run(region, line.data(), static_cast<std::int32_t>(line.size()), closed);
            const std::vector<clsSweepSegment> want = WalkedSweep().Walk(region, line, closed);
            ASSERT_EQ(sweep.GetRecords().size(), want.size()) << k;
            for (std::size_t i = 0; i < want.size(); ++i) {
                const clsSweepSegment& got = sweep.GetRecords()[i];
                EXPECT_EQ(got.position, want[i].position) << k;
                EXPECT_EQ(got.point.x, want[i].point.x) << k;
                EXPECT_EQ(got.point.y, want[i].point.y) << k;
                EXPECT_EQ(got.otherPolyline, want[i].otherPolyline) << k;
                EXPECT_EQ(got.otherPosition, want[i].otherPosition) << k;
                EXPECT_EQ(got.touching, want[i].touching) << k;
            }
        }
    }
}

TEST(ClipRegion, AnswersFollowTheRegionAsItChanges) {
    // The region keeps what it learnt of its rings between questions; each change must
    // show in the next answer of a clip region made over it.
    clsPolyRegion region(Box(0, 0, 10, 10));
    Pts line{M(2, 5), M(8, 5)};
    auto where = [&]() { return clsClipRegion(&region).PolylineInUpdateRegion(RunOf(line), 0); };
    EXPECT_EQ(where(), CLIP_INSIDE);
    ASSERT_TRUE(region.SubtractRing(Box(4, 4, 6, 6)));
    EXPECT_EQ(where(), CLIP_CROSSES);
    ASSERT_TRUE(region.UnionRing(Box(3, 3, 7, 7)));
    EXPECT_EQ(where(), CLIP_INSIDE);
    ASSERT_TRUE(region.GrowBy(-M(2.5, 0).x));
    EXPECT_EQ(where(), CLIP_CROSSES);
    region.Empty();
    EXPECT_EQ(where(), CLIP_OUTSIDE);
    ASSERT_TRUE(region.Assign(*Holed()));
    EXPECT_EQ(where(), CLIP_CROSSES);
}
