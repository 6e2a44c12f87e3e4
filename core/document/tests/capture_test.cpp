// Taps to new polylines and polygons.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"

namespace capture {
namespace {

constexpr std::int32_t AREA = 7;

// Taps and the expected points use the same helper P, so they can be compared directly. The
// document is declared before the world that is built on it.
struct Capture : ::testing::Test {
    void Tap(const std::vector<clsDPoint>& points) {
        for (const clsDPoint& p : points) doc.GetTapStack()->Push(clsTap(p, 1000, 1000));
    }
    // The one feature the document holds, or none.
    clsDrawnObject* Only() {
        clsDrawnObject* found = nullptr;
        for (std::int32_t id = 1; id < 10; ++id)
            if (clsDrawnObject* f = doc.TryFindFeature(id, AREA, nullptr)) found = f;
        return found;
    }
    // Gives the points of all rings in one run, so for a polygon an added hole would show up here
    // too.
    static std::vector<clsDPoint> PointsOf(const clsDrawnObject* f) {
        std::vector<clsDPoint> out(static_cast<std::size_t>(f->GetCount()));
        for (std::int32_t i = 0; i < f->GetCount(); ++i) f->GetPoint(i, &out[static_cast<std::size_t>(i)]);
        return out;
    }
    // Operation codes heard, begun and ended.
    std::vector<std::int32_t> operations;
    // Begun and ended notices both carry the operation's code, so one complete operation leaves
    // its code twice.
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == NOTIFY_OPERATION_BEGUN || code == NOTIFY_OPERATION_ENDED)
            static_cast<Capture*>(context)->operations.push_back(*static_cast<std::int32_t*>(parameter));
    }
    clsCoreDoc doc;
    memworld::MemoryWorld world{doc, AREA};
};

}  // namespace

// A last tap on the first closes the line and is dropped, provided that two points remain: a, b, a
// becomes a closed line of a and b. Two taps at one place stay an open line with both points.
TEST_F(Capture, TapsMakePolylinesOpenOrClosed) {
    const clsDPoint a = P(0, 0), b = P(10, 0), c = P(10, 10), d = P(0, 10);
    struct Case {
        const char* what;
        std::vector<clsDPoint> taps;
        bool closed;
        std::vector<clsDPoint> points;
    } const cases[] = {
        {"two taps", {a, b}, false, {a, b}},
        {"two taps at one place", {a, a}, false, {a, a}},
        {"three taps back to the first", {a, b, a}, true, {a, b}},
        {"a square and a fifth on the first", {a, b, c, d, a}, true, {a, b, c, d}},
        {"a square left open", {a, b, c, d}, false, {a, b, c, d}},
    };
    // With a new document for each case the line made is always feature 1 and its undo step the
    // only one.
    for (const Case& k : cases) {
        clsCoreDoc fresh;
        memworld::MemoryWorld freshWorld{fresh, AREA};
        for (const clsDPoint& p : k.taps) fresh.GetTapStack()->Push(clsTap(p, 1000, 1000));
        // The argument limits how many taps are used; this large value takes the whole stack.
        ASSERT_EQ(fresh.TapsToPolyline(0x7fffffff), DOC_DONE) << k.what;
        clsDrawnObject* line = fresh.TryFindFeature(1, AREA, nullptr);
        ASSERT_NE(line, nullptr) << k.what;
        EXPECT_EQ(line->GetClassID(), CLASSID_POLYLINE) << k.what;
        EXPECT_EQ(line->IsClosed(), k.closed) << k.what;
        EXPECT_EQ(PointsOf(line), k.points) << k.what;
        EXPECT_EQ(fresh.GetTapStack()->GetCount(), static_cast<std::int32_t>(k.taps.size())) << "taps stay";
        EXPECT_EQ(fresh.GetUndoManager().GetCount(), 1) << k.what;
        EXPECT_EQ(fresh.GetUndoManager().GetCurrentCode(), 10302) << k.what;
    }
}

TEST_F(Capture, TooFewTapsOpenNothing) {
    doc.AddHandler(this, &Capture::Hear);
    // Two taps are enough for a polyline but not for a polygon or a ring, so the polyline call is
    // made to fail through its argument of 1.
    Tap({P(0, 0), P(5, 5)});
    EXPECT_EQ(doc.TapsToNTPolygon(0x7fffffff), CAPTURE_TOO_FEW);
    EXPECT_EQ(doc.TapsToPolyline(1), CAPTURE_TOO_FEW) << "n counts, not the stack";
    clsNTPolygon polygon;
    EXPECT_EQ(doc.TapsToNTPolygonRing(&polygon, 0x7fffffff), CAPTURE_TOO_FEW);
    EXPECT_EQ(doc.PointsToNTPolygon(nullptr), CAPTURE_TOO_FEW);
    // The refusal comes before an operation is opened, so there is no begun notice without its end
    // and no empty undo step.
    EXPECT_TRUE(operations.empty());
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 0);
    doc.RemoveHandler(this);
}

// Three ways to make polygon rings, each with its own operation code and a single undo step.
TEST_F(Capture, PolygonsTakeTheTapsAsTheyAreAndOneUndoEach) {
    doc.AddHandler(this, &Capture::Hear);
    // The last point repeats the first. A polyline would drop it and close, but the polygon keeps
    // all four points.
    const std::vector<clsDPoint> ring{P(0, 0), P(30, 0), P(30, 30), P(0, 0)};
    Tap(ring);
    ASSERT_EQ(doc.TapsToNTPolygon(0x7fffffff), DOC_DONE);
    auto* polygon = dynamic_cast<clsNTPolygon*>(Only());
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetRingCount(), 1);
    EXPECT_EQ(PointsOf(polygon), ring) << "a last tap on the first stays";
    EXPECT_EQ(doc.GetUndoManager().GetCurrentCode(), 10418);

    // A hole from four more taps goes after the points there are; one undo takes it away.
    doc.ClearTaps();
    const std::vector<clsDPoint> hole{P(10, 10), P(20, 10), P(20, 20), P(10, 20)};
    Tap(hole);
    ASSERT_EQ(doc.TapsToNTPolygonRing(polygon, 0x7fffffff), DOC_DONE);
    ASSERT_EQ(polygon->GetRingCount(), 2);
    // The rings share one run of points: the outer one takes indexes 0 to 3, so the hole starts at
    // 4 and ends at 7.
    EXPECT_EQ(polygon->GetRing(1).first, 4);
    EXPECT_EQ(polygon->GetRing(1).count, 4);
    EXPECT_EQ(doc.GetUndoManager().GetCurrentCode(), 10419);
    ASSERT_EQ(doc.GetUndoManager().Undo(), 0);
    // Read through the same pointer as before, so the undo changes the polygon in place.
    EXPECT_EQ(polygon->GetRingCount(), 1);
    EXPECT_EQ(PointsOf(polygon), ring);

    // From a point list, under its own operation code.
    clsGenericPointList list;
    for (const clsDPoint& p : hole) list.AddPoint(p);
    ASSERT_EQ(doc.PointsToNTPolygon(&list), DOC_DONE);
    // In order: polygon from taps, ring from taps, polygon from a list. The undo in between adds
    // no code.
    EXPECT_EQ(operations, (std::vector<std::int32_t>{222, 222, 224, 224, 223, 223}));
    // The two creations; the hole's undone step no longer counts.
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 2);
    // Undoing the creations leaves the document empty.
    doc.GetUndoManager().Undo();
    doc.GetUndoManager().Undo();
    EXPECT_EQ(doc.GetFeatureCount(), 0);
    doc.RemoveHandler(this);
}

}  // namespace capture
