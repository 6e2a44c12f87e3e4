// Snapping a placed vertex onto a neighbour's vertex: the nearest one to the rectangle's
// centre, coincident vertices and vetoed features left out, and a required snap that finds
// nothing taking the last undo step back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/PROPERTY.h"

namespace vsnap {
namespace {

// A host that keeps the words of every snap request and vetoes the features it is told to.
struct Host {
    std::vector<std::vector<std::int32_t>> asked;
    std::vector<std::int32_t> vetoed;
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code != NOTIFY_DOCUMENT_REQUEST) return;
        auto* self = static_cast<Host*>(context);
        auto* request = static_cast<clsValidationRequest*>(parameter);
        if (request->operation != VALIDATE_SNAP || !request->words) return;
        self->asked.push_back(*request->words);
        for (std::int32_t id : self->vetoed)
            if ((*request->words)[4] == id) request->operation = 0;
    }
};

// An undo step whose undoing is counted.
struct CountedUndo : clsUndoRecord {
    explicit CountedUndo(int* count) : undone(count) {}
    std::int32_t Undo() override {
        ++*undone;
        return 0;
    }
    int* undone;
};

class VertexSnap : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        m_pDoc->AddHandler(&host, &Host::Hear);
    }
    void TearDown() override {
        m_pDoc->RemoveHandler(&host);
        SelectionTest::TearDown();
    }
    // The feature's own set-2 style, good for every sequence, requiring snapping or not.
    static void RequireSnap(clsDrawnObject* f, bool on) {
        clsProperty property = *f->GetEffectiveProperty(2);
        property.SetSnapRequired(on);
        property.SetSequence(PROPERTY_ANY_SEQUENCE);
        f->GetPropertyRef()->Set(2, &property);
    }
    // A metre square round the point.
    static Rectangle Around(double x, double y) { return Rectangle((x - 0.5) * 1e6, (y - 0.5) * 1e6, 1e6, 1e6); }
    static clsDPoint VertexOf(const clsDrawnObject* f, std::int32_t i) {
        clsDPoint p;
        f->GetVertex(i, &p);
        return p;
    }

    Host host;
};

TEST_F(VertexSnap, TakesTheNearestVertexOfAnotherFeatureButNotOneItLiesOn) {
    clsDrawnObject* placed = HeldLine(0, 0);  // its vertex 1 at (10, 0)
    // Lies on the placed vertex, and has one nearer the centre than the third's.
    clsDrawnObject* on = Held(NewLine({M(10, 0), M(10.2, 0.1), M(30, 30)}));
    clsDrawnObject* far = Held(NewLine({M(10.3, 0.3), M(40, 40)}));
    EXPECT_TRUE(m_pDoc->SnapFeatureVertex(placed, 1, Around(10, 0), false));
    const clsDPoint p = VertexOf(placed, 1);
    EXPECT_EQ(p.x, M(10.2, 0.1).x);
    EXPECT_EQ(p.y, M(10.2, 0.1).y);
    EXPECT_EQ(p.z, UNASSIGNED_DOUBLE);
    EXPECT_EQ(p.precision, 3);
    // A candidate feature is put to the host once, with its first vertex better than the best
    // so far: never the coincident one. The farther feature is asked only when met first.
    ASSERT_GE(host.asked.size(), 1u);
    bool askedOn = false;
    for (const auto& words : host.asked) {
        ASSERT_EQ(words.size(), 6u);
        EXPECT_EQ(std::vector<std::int32_t>(words.begin(), words.begin() + 3),
                  (std::vector<std::int32_t>{placed->GetAreaID(), placed->GetID(), 1}));
        const std::vector<std::int32_t> tail(words.begin() + 3, words.end());
        EXPECT_TRUE(tail == (std::vector<std::int32_t>{on->GetAreaID(), on->GetID(), 1}) ||
                    tail == (std::vector<std::int32_t>{far->GetAreaID(), far->GetID(), 0}));
        askedOn = askedOn || tail[1] == on->GetID();
    }
    EXPECT_TRUE(askedOn);
}

TEST_F(VertexSnap, AVetoedFeatureGivesNoneOfItsVertices) {
    clsDrawnObject* placed = HeldLine(0, 0);
    clsDrawnObject* near = Held(NewLine({M(10.1, 0), M(10.05, 0.05), M(30, 30)}));
    Held(NewLine({M(10.3, 0.3), M(40, 40)}));
    host.vetoed = {near->GetID()};
    EXPECT_TRUE(m_pDoc->SnapFeatureVertex(placed, 1, Around(10, 0), false));
    EXPECT_EQ(VertexOf(placed, 1).x, M(10.3, 0).x);
    EXPECT_EQ(VertexOf(placed, 1).y, M(0, 0.3).y);
}

TEST_F(VertexSnap, WithNothingToSnapToOnlyARequiredSnapFails) {
    struct Case {
        bool required;
        bool undo;
        bool vetoAll;
        bool result;
        int undone;
    };
    for (const Case c : {Case{false, true, false, true, 0}, Case{true, false, false, false, 0},
                         Case{true, true, false, false, 1}, Case{true, true, true, false, 1}}) {
        SCOPED_TRACE(testing::Message() << c.required << c.undo << c.vetoAll);
        clsDrawnObject* placed = HeldLine(0, 100 * (c.required + 2 * c.undo + 4 * c.vetoAll));
        const double y = VertexOf(placed, 1).y / 1e6;
        RequireSnap(placed, c.required);
        // The only other feature is vetoed, or lies beyond the rectangle.
        clsDrawnObject* other = Held(NewLine({M(10.2, c.vetoAll ? y : y + 5), M(50, y + 50)}));
        host.vetoed = {c.vetoAll ? other->GetID() : -1};
        int undone = 0;
        m_pDoc->GetUndoManager().AddAsTransaction(10001, new CountedUndo(&undone));
        EXPECT_EQ(m_pDoc->SnapFeatureVertex(placed, 1, Around(10, y), c.undo), c.result);
        EXPECT_EQ(undone, c.undone);
        EXPECT_EQ(VertexOf(placed, 1).x, M(10, 0).x);
    }
}

TEST_F(VertexSnap, AThreeDimensionalVertexKeepsItsHeight) {
    clsDrawnObject* placed = Held(NewLine({clsDPoint(0, 0, 7e6), clsDPoint(10e6, 0, 8e6)}));
    ASSERT_TRUE(placed->Is3D());
    Held(NewLine({clsDPoint(10.2e6, 0, 99e6), clsDPoint(40e6, 40e6, 1e6)}));
    EXPECT_TRUE(m_pDoc->SnapFeatureVertex(placed, 1, Around(10, 0), false));
    EXPECT_EQ(VertexOf(placed, 1).x, 10.2e6);
    EXPECT_EQ(VertexOf(placed, 1).z, 8e6);
}

}  // namespace
}  // namespace vsnap
