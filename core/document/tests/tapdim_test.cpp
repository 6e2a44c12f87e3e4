// Dimensions from taps through the network trace, their undo step and the refusal of an
// equal one; symbols at taps, partly refused; the area of the selection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/document/tests/dimension_testing.h"
#include "core/document/tests/line_edit_testing.h"
#include "core/objects/DIM.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"

namespace tapdimtest {
namespace {

using dimension_testing::DimensionTest;
using dimension_testing::Shifted;

constexpr std::int32_t INSERT = clsCoreDoc::DIM_MODE_INSERT_VERTICES;
constexpr std::int32_t TO_END = clsCoreDoc::DIM_MODE_TO_FEATURE_END;
constexpr std::int32_t NETWORK = clsCoreDoc::DIM_MODE_NETWORK;
// The always bit is passed together with the plain network bit, so rows using it ask for both.
constexpr std::int32_t ALWAYS_NETWORK = clsCoreDoc::DIM_MODE_NETWORK | clsCoreDoc::DIM_MODE_ALWAYS_NETWORK;
// The largest 32-bit value, so as a limit it never cuts down the number of taps used.
constexpr std::int32_t ALL_TAPS = 0x7fffffff;

// Fixture that also listens to the operations the document opens, so that a test can require that
// creating a dimension opens none.
class TapDimensions : public DimensionTest {
protected:
    void SetUp() override {
        DimensionTest::SetUp();
        begun.doc = m_pDoc;
        m_pDoc->AddHandler(&begun, &line_edit_testing::OperationsHeard::Hear);
    }
    void TearDown() override {
        // The document was given the address of begun, so the listener is taken off first, before
        // the base fixture tears down.
        m_pDoc->RemoveHandler(&begun);
        DimensionTest::TearDown();
    }
    line_edit_testing::OperationsHeard begun;
};

// Describe gives a kind, then feature name and vertex index for each point. A base chain names
// each vertex once, while net names both ends of each leg, so a0 to a1 to a2 reads "net a0 a1 a1
// a2".
TEST_F(TapDimensions, FromTapsByTheirCountAndTheMode) {
    struct Case {
        const char* what;
        std::vector<clsDPoint> taps;
        std::int32_t mode;
        std::string dimension;
        std::int32_t status;
        // Shows whether vertices were put into a, which starts with 3. Taps at 5, 10 and 15 m with
        // INSERT add two, because 10 m is a vertex already; that gives 5 and makes the tapped
        // indices 1, 2 and 3.
        std::size_t pointsOfA;
    };
    // a runs along x from 0 to 20 m, b up from its end.
    const Case cases[] = {
        {"no tap", {}, 0, "none", -15, 3},
        {"one tap", {M(0, 0)}, ALWAYS_NETWORK, "none", -15, 3},
        // At a's end b starts too: of vertices at one distance the later in key order.
        {"two taps", {M(0, 0), M(20, 0)}, 0, "dim a0 b0", 0, 3},
        {"two taps, network always", {M(0, 0), M(10, 0)}, ALWAYS_NETWORK, "dim a0 a1", 0, 3},
        {"three along one feature", {M(0, 0), M(10, 0), M(20, 0)}, 0, "base a0 a1 a2", 0, 3},
        {"three along one feature, network allowed", {M(0, 0), M(10, 0), M(20, 0)}, NETWORK, "base a0 a1 a2", 0, 3},
        {"three along one feature, network always", {M(0, 0), M(10, 0), M(20, 0)}, ALWAYS_NETWORK,
         "net a0 a1 a1 a2", 0, 3},
        {"over two features", {M(0, 0), M(20, 0), M(20, 10)}, 0, "none", -21, 3},
        {"over two features, network allowed", {M(0, 0), M(20, 0), M(20, 10)}, NETWORK, "net a0 a2 b0 b1", 0, 3},
        {"a tap off the network", {M(0, 0), M(50, 50), M(20, 0)}, NETWORK, "none", -21, 3},
        {"between vertices", {M(5, 0), M(10, 0), M(15, 0)}, 0, "none", -21, 3},
        {"between vertices, inserting", {M(5, 0), M(10, 0), M(15, 0)}, INSERT, "base a1 a2 a3", 0, 5},
        // A repeated tap leaves two waypoints: one path, measured straight or on to the end.
        {"one path", {M(0, 0), M(10, 0), M(10, 0)}, 0, "dim a0 a1", 0, 3},
        {"one path on to the end", {M(0, 0), M(10, 0), M(10, 0)}, TO_END, "base a0 a1 a2", 0, 3},
    };
    for (const Case& c : cases) {
        // Lines of earlier cases stay in the document, so each case moves its lines and taps by
        // the same new offset and does not meet the old ones.
        origin += 1000;
        clsDrawnObject* a = Line("a", Shifted({M(0, 0), M(10, 0), M(20, 0)}, origin));
        Line("b", Shifted({M(20, 0), M(20, 10)}, origin));
        Tap(Shifted(c.taps, origin));
        // Steps pile up over the cases, so the count is compared with this one: one more when a
        // dimension was made, else the same.
        const std::int32_t steps = Undo().GetCount();
        clsDimension* made = m_pDoc->CreateDimension(c.mode);
        EXPECT_EQ(Describe(made), c.dimension) << c.what;
        EXPECT_EQ(m_pDoc->GetErrorStatus(), c.status) << c.what;
        EXPECT_EQ(PointsOf(a).size(), c.pointsOfA) << c.what;
        EXPECT_EQ(m_pDoc->TapCount(), static_cast<std::int32_t>(c.taps.size())) << c.what;
        EXPECT_EQ(Undo().GetCount(), steps + (made ? 1 : 0)) << c.what;
        if (!made) continue;
        EXPECT_EQ(made->GetAreaID(), SYSTEM_AREA_ID) << c.what;
        EXPECT_TRUE(m_pDoc->HoldsFeature(made)) << c.what;
        EXPECT_TRUE(m_pDoc->GetDimensionList()->Contains(made)) << c.what;
        EXPECT_TRUE(made->IsValid()) << c.what;
    }
    // No operation is opened, not even by the trace.
    EXPECT_TRUE(begun.begun.empty());
}

TEST_F(TapDimensions, ARouteOverARingsSeamStaysOneStraightRun) {
    // The route arrives at the ring's first vertex as its position 4 and leaves it as 0: the
    // same place, so the dimension is made along the one feature, not over the network.
    Line("r", {M(0, 0), M(10, 0), M(10, 10), M(0, 10)}, true);
    // The taps lie on vertices 3, 0 and 1, so the route crosses from the ring's last vertex to its
    // first.
    Tap({M(0, 10), M(0, 0), M(10, 0)});
    clsDimension* made = m_pDoc->CreateDimension(NETWORK);
    EXPECT_EQ(Describe(made), "base r3 r0 r1");
    ASSERT_NE(made, nullptr);
    // Two sides of 10 m give 20 m, and the measurement counts in millionths of a metre.
    EXPECT_DOUBLE_EQ(made->GetMeasurement(), 20e6);
}

TEST_F(TapDimensions, OneUndoTakesTheDimensionAndLeavesTheVerticesPutIn) {
    clsDrawnObject* a = Line("a", {M(0, 0), M(1, 0), M(2, 0)});
    // The second tap lies halfway between vertices 1 and 2, so INSERT puts a vertex there. It
    // becomes a2 and the former a2 moves to a3.
    Tap({M(0, 0), M(1.5, 0)});
    clsDimension* made = m_pDoc->CreateDimension(INSERT);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Describe(made), "dim a0 a2");
    ASSERT_EQ(Undo().GetCount(), 1);
    EXPECT_EQ(Undo().GetCurrentCode(), clsCoreDoc::UNDO_CREATE_DIMENSION);
    EXPECT_EQ(Undo().GetText(), "Create dimension");
    // The single record is that of the dimension. The inserted vertex has none, which is why the
    // undo below leaves the line with four points.
    EXPECT_EQ(Undo().GetNewest()->GetCount(), 1);
    EXPECT_TRUE(begun.begun.empty());

    // An equal one is refused and nothing more is recorded.
    EXPECT_EQ(m_pDoc->CreateDimension(INSERT), nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), clsCoreDoc::NO_DIMENSION);
    EXPECT_EQ(Undo().GetCount(), 1);
    EXPECT_EQ(m_pDoc->GetDimensionList()->GetCount(), 1);

    EXPECT_EQ(Undo().Undo(), 0);
    // Undo marks the dimension deleted and leaves it pending instead of destroying it, so made may
    // still be read here.
    EXPECT_TRUE(made->IsMarkedDeleted());
    EXPECT_TRUE(m_pDoc->IsPending(made));
    EXPECT_TRUE(Same(PointsOf(a), {M(0, 0), M(1, 0), M(1.5, 0), M(2, 0)}));
    // The one undone no longer stands in the way.
    clsDimension* again = m_pDoc->CreateDimension(INSERT);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), 0);
    EXPECT_EQ(Describe(again), "dim a0 a2");
}

TEST_F(TapDimensions, AVertexTheEditCheckRefusesLeavesTheRefusalAndNothingMade) {
    clsDrawnObject* locked = ReadOnlyLine("r", {M(0, 0), M(1, 0), M(2, 0)});
    // Taken before the attempt, so that the end can show no vertex slipped in although INSERT
    // asked for one.
    const LineState before = LineStateOf(locked);
    Tap({M(0, 0), M(1.5, 0)});
    EXPECT_EQ(m_pDoc->CreateDimension(INSERT), nullptr);
    // The edit check's own status is kept and not replaced by NO_DIMENSION, the answer to an equal
    // dimension or a failed add.
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    EXPECT_EQ(Undo().GetCount(), 0);
    EXPECT_TRUE(RestoredLine(before, locked));
}

TEST_F(TapDimensions, ADimensionTheWorldRefusesIsNotMade) {
    Line("a", {M(0, 0), M(10, 0)});
    Tap({M(0, 0), M(10, 0)});
    // Switched on only after the line is in, so that the failure hits the dimension alone.
    m_pWorld->Dataset(0).failAdd = true;
    EXPECT_EQ(m_pDoc->CreateDimension(0), nullptr);
    m_pWorld->Dataset(0).failAdd = false;
    EXPECT_EQ(m_pDoc->GetErrorStatus(), clsCoreDoc::NO_DIMENSION);
    EXPECT_EQ(Undo().GetCount(), 0);
    EXPECT_EQ(m_pDoc->GetDimensionList()->GetCount(), 0);
}

class TapSymbols : public TapDimensions {
protected:
    void SetUp() override {
        TapDimensions::SetUp();
        // The fixture keeps this pointer just to compare shapes with it and does not delete it
        // after handing it to the dictionary.
        gate = new clsVectorShape("Gate");
        m_pDoc->GetShapeDictionary()->Add(gate);
    }
    // The symbols the document holds, by their points in metres.
    std::vector<clsSymbol*> HeldSymbols() const {
        std::vector<clsSymbol*> symbols;
        // Tries the IDs 1 to 19 in the default area, so the result comes in rising ID order, which
        // the tests rely on. A symbol with an ID of 20 or more would be overlooked, so a test that
        // makes more features needs a higher bound.
        for (std::int32_t id = 1; id < 20; ++id)
            if (auto* s = dynamic_cast<clsSymbol*>(m_pDoc->TryFindFeature(id, m_pWorld->GetDefaultArea(), nullptr)))
                symbols.push_back(s);
        return symbols;
    }
    clsShape* gate = nullptr;
};

TEST_F(TapSymbols, OneAtEachTapUsedNewestFirst) {
    struct Case {
        const char* what;
        std::int32_t taps;
        std::int32_t limit;
        const char* shape;
        std::int32_t made;
        std::int32_t status;
    };
    // An unknown name and a null name still make symbols, with the default shape. A limit of zero
    // or less answers -15, just as having no tap does.
    const Case cases[] = {
        {"every tap", 5, ALL_TAPS, "Gate", 5, 0},
        {"the newest tap", 5, 1, "Gate", 1, 0},
        {"a shape of no name", 2, ALL_TAPS, "Nothing", 2, 0},
        {"no name", 2, ALL_TAPS, nullptr, 2, 0},
        {"no tap", 0, ALL_TAPS, "Gate", 0, -15},
        {"a limit of none", 3, 0, "Gate", 0, -15},
        {"a limit below none", 3, -1, "Gate", 0, -15},
    };
    for (const Case& c : cases) {
        std::vector<clsDPoint> taps;
        // Taps lie at x = 0, 1, 2 m and so on, so a symbol's position tells which tap it came
        // from.
        for (std::int32_t i = 0; i < c.taps; ++i) taps.push_back(M(i, 0));
        Tap(taps);
        begun.begun.clear();
        const std::int32_t steps = Undo().GetCount();
        const std::size_t heldBefore = HeldSymbols().size();
        clsSymbol* last = m_pDoc->CreateSymbolsAtTaps(c.shape, 2.0, 3.0, QUARTER, c.limit);
        EXPECT_EQ(m_pDoc->GetErrorStatus(), c.status) << c.what;
        // Used taps leave the stack: 5 taps with a limit of 1 leave 4.
        EXPECT_EQ(m_pDoc->TapCount(), c.taps - c.made) << c.what;
        const std::vector<clsSymbol*> held = HeldSymbols();
        ASSERT_EQ(held.size(), heldBefore + static_cast<std::size_t>(c.made)) << c.what;
        if (c.made == 0) {
            EXPECT_EQ(last, nullptr) << c.what;
            EXPECT_TRUE(begun.begun.empty()) << c.what;
            EXPECT_EQ(Undo().GetCount(), steps) << c.what;
            // This skips ClearTaps as well. The limit rows leave their 3 taps behind, and Tap
            // starts afresh, since the last row again expects 3 and not 6.
            continue;
        }
        EXPECT_EQ(begun.begun, std::vector<std::int32_t>{clsCoreDoc::OPERATION_CREATE_SYMBOLS}) << c.what;
        EXPECT_EQ(Undo().GetCount(), steps + 1) << c.what;
        EXPECT_EQ(Undo().GetText(), "Create Symbol") << c.what;
        // Placed newest tap first: IDs rise as the taps go back in time.
        for (std::int32_t k = 0; k < c.made; ++k) {
            const clsSymbol* s = held[heldBefore + static_cast<std::size_t>(k)];
            // With 5 taps, k = 0 is the tap at 4 m and k = 4 the one at 0 m.
            EXPECT_EQ(Vertex(s, 0), M(c.taps - 1 - k, 0)) << c.what;
            EXPECT_EQ(s->GetShape(), c.shape && std::string(c.shape) == "Gate" ? gate : m_pDoc->GetDefaultShape())
                << c.what;
            EXPECT_EQ(s->GetScaleX(), 2.0) << c.what;
            EXPECT_EQ(s->GetAngle(), QUARTER) << c.what;
        }
        EXPECT_EQ(last, held.back()) << c.what;
        m_pDoc->ClearTaps();
    }
}

TEST_F(TapSymbols, ASymbolRefusedLeavesItsCodeWhileTheOthersStand) {
    // Symbols may go only where x < 2.5 m.
    memworld::SetRectangleRegion(m_pWorld->Dataset(0).TextAndSymbolRegion(), Rectangle(M(-10, -10), M(2.5, 10)));
    // Used newest first, the taps at 4 and 3 m are refused, then those at 2, 1 and 0 m are placed.
    Tap({M(0, 0), M(1, 0), M(2, 0), M(3, 0), M(4, 0)});
    clsSymbol* last = m_pDoc->CreateSymbolsAtTaps("Gate", 1.0, 1.0, 0, ALL_TAPS);
    // The later successes do not clear the code of the earlier refusals, and the refused taps are
    // used up like the others.
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    EXPECT_EQ(m_pDoc->TapCount(), 0);
    const std::vector<clsSymbol*> held = HeldSymbols();
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(last, held.back());
    EXPECT_EQ(Vertex(last, 0), M(0, 0));
    // The two refused symbols end up pending rather than held.
    EXPECT_EQ(m_pDoc->GetPendingCount(), 2);
    // One step takes back the three placed.
    ASSERT_EQ(Undo().GetCount(), 1);
    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_TRUE(HeldSymbols().empty());

    // Every one refused: none placed.
    Tap({M(3, 0), M(4, 0)});
    EXPECT_EQ(m_pDoc->CreateSymbolsAtTaps("Gate", 1.0, 1.0, 0, ALL_TAPS), nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    EXPECT_TRUE(HeldSymbols().empty());
}

TEST_F(TapDimensions, TheAreaOfTheSelection) {
    clsDrawnObject* square = Held(static_cast<clsDrawnObject*>(Polygon({Square(0, 0, 10, METRE)}).release()));
    clsDrawnObject* corner = Line("open", {M(20, 0), M(30, 0), M(30, 10)});
    clsDrawnObject* closed = Line("closed", {M(40, 0), M(42, 0), M(42, 2), M(40, 2)}, true);
    EXPECT_EQ(m_pDoc->CalculateArea(true), 0.0);
    m_pDoc->SelectFeature(square);
    m_pDoc->SelectFeature(corner);
    m_pDoc->SelectFeature(closed);
    // The 10 by 10 m square and the 2 by 2 m closed line make 104 square metres, each counting
    // 1e12. With false the open line adds nothing.
    EXPECT_DOUBLE_EQ(m_pDoc->CalculateArea(false), 104e12);
    // With true the open line counts as if its last point were joined to its first: a triangle of
    // 10 * 10 / 2 = 50 square metres on top of the 104.
    EXPECT_DOUBLE_EQ(m_pDoc->CalculateArea(true), 154e12);
}

}  // namespace
}  // namespace tapdimtest
