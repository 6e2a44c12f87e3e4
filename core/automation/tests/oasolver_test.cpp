// MapSolver late-bound, as a script drives it: the stack protocol of each solve with the
// host's answers, the last errors of pops and short stacks, and solvers of their own per
// CreateSolver.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/automation/OADOC.h"
#include "core/automation/OASOLVER.h"
#include "core/document/COREDOC.h"
#include "core/objects/SOLVER.h"
#include "core/view/COREAPP.h"
#include "platform/com/late.h"

namespace oasolvertest {
namespace {

namespace com = platform::com;
using com::Late;
using com::Variant;

// The cast is needed because the value does not fit a positive 32-bit HRESULT; it becomes
// negative, as failures are.
constexpr HRESULT kInvalidObject = static_cast<HRESULT>(0x80040200u);

// A current document whose host answers as scripted, and a solver of its own.
class MapSolver : public ::testing::Test {
protected:
    void SetUp() override {
        previous = GetCoreApp()->SetDoc(&doc);
        // Reads accept at the time of each question, so a test can change the host's answer
        // between solves without setting a new handler.
        doc.SetHostQueryHandler([this](clsQueryInfo& q) {
            asked.push_back(q.code);
            q.answer1 = accept;
        });
        // The fixture keeps no pointer to the new solver and does not delete it; it is reached
        // only through the late-bound object.
        solver = Late(com::Ptr<com::IDispatch>::adopt(NewMapSolver(new clsSolver, true)));
        ASSERT_TRUE(solver);
    }
    void TearDown() override {
        // The object is released while its document is still the current one.
        solver = Late();
        GetCoreApp()->SetDoc(previous);
    }

    // The last value pushed ends on top and is the first to be popped.
    void Push(const std::vector<double>& values) const {
        for (double v : values) solver.call("Push", {Variant(v)});
    }
    // Pops everything left.
    std::vector<double> PopAll() const {
        // Asks for the size before each pop, because a pop from an empty stack sets the last
        // error. A pop that finds a value clears it, so read LastError first.
        std::vector<double> out;
        while (solver.get("StackSize").lVal > 0) out.push_back(solver.call("Pop").dblVal);
        return out;
    }
    std::int32_t LastError() const { return solver.get("LastError").lVal; }

    clsCoreDoc doc;
    clsCoreDoc* previous = nullptr;
    Late solver;
    bool accept = true;
    std::vector<std::int32_t> asked;
};

TEST_F(MapSolver, EachSolvesProtocol) {
    // Circles are pushed as x, y, radius and lines as two points. The bilateration row has radius
    // 5 about (0, 0) and (8, 0), which meet at (4, 3) and (4, -3); the hint (4, 10) is nearer the
    // first, so that one is on top. The incircle row's lines are y = 0, x = 0 and the one through
    // (4, 0) and (0, 3), giving centre (1, 1) and radius (3 + 4 - 5) / 2 = 1.
    const struct {
        const char* what;
        const char* solve;
        std::vector<double> pushed;
        bool accept;
        // The number of solutions, or -1 when the inputs are too few or the host refuses.
        std::int16_t answer;
        // In popping order, top first, so a point shows its y before its x: {3, 4, -3, 4} is (4,
        // 3), then (4, -3). For 1, -3, 2 the roots of x² - 3x + 2 come as 2, then 1.
        std::vector<double> popped;
        std::int32_t lastError;
        // The codes of the questions put to the host. Rows without a solution expect none, as do
        // those short of inputs.
        std::vector<std::int32_t> asked;
    } cases[] = {
        {"two roots", "SolveQuadratic", {1, -3, 2}, true, 2, {2, 1}, 0, {}},
        {"one root", "SolveQuadratic", {1, 2, 1}, true, 1, {-1}, 0, {}},
        {"no real root", "SolveQuadratic", {1, 0, 1}, true, 0, {}, 0, {}},
        {"quadratic short of inputs", "SolveQuadratic", {1, 2}, true, -1, {}, 0x680002, {}},
        {"two circles meeting twice, the one nearer the hint on top", "SolveLengthBilateration",
         {0, 0, 5, 8, 0, 5, 4, 10}, true, 2, {3, 4, -3, 4}, 0, {14}},
        {"two circles apart", "SolveLengthBilateration", {0, 0, 1, 8, 0, 1, 0, 0}, true, 0, {}, 0, {}},
        {"bilateration refused", "SolveLengthBilateration", {0, 0, 5, 8, 0, 5, 4, 10}, false, -1, {}, -24, {14}},
        {"three circles", "SolveLengthTrilateration", {3, -4, 5, -4, 3, 5, 0, 0, 6, 2, 2}, true, 1, {2, 2}, 0, {6}},
        {"trilateration refused", "SolveLengthTrilateration", {3, -4, 5, -4, 3, 5, 0, 0, 6, 2, 2}, false, -1, {},
         -24, {6}},
        {"trilateration short of inputs", "SolveLengthTrilateration", {1, 2, 3}, true, -1, {}, 0x680002, {}},
        {"the 3-4-5 triangle's incircle", "CalculateIncircle", {-1, 0, 2, 0, 8, -3, -4, 6, 0, -2, 0, 7}, true, 1,
         {1, 1, 1}, 0, {2}},
        {"two parallel lines", "CalculateIncircle", {0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 1}, true, 0, {}, 0, {}},
        {"incircle refused", "CalculateIncircle", {-1, 0, 2, 0, 8, -3, -4, 6, 0, -2, 0, 7}, false, -1, {}, -24, {2}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        accept = k.accept;
        asked.clear();
        // Removes what a failed case may have left, so the inputs are counted from an empty stack.
        solver.call("Clear");
        Push(k.pushed);
        const Variant answer = solver.call(k.solve);
        // The type is checked before iVal is read, since a variant's value fields share their
        // storage.
        ASSERT_EQ(answer.vt, com::VT_I2);
        EXPECT_EQ(answer.iVal, k.answer);
        // Comes before PopAll, whose pops would overwrite the error the solve left.
        EXPECT_EQ(LastError(), k.lastError);
        EXPECT_EQ(asked, k.asked);
        const std::vector<double> popped = PopAll();
        // Stops here on a different count, as the loop below indexes both lists.
        ASSERT_EQ(popped.size(), k.popped.size());
        for (std::size_t i = 0; i < popped.size(); ++i) EXPECT_NEAR(popped[i], k.popped[i], 1e-9) << i;
    }
}

TEST_F(MapSolver, PopsAndClearSetTheLastErrorAsTheyShould) {
    const Variant empty = solver.call("Pop");
    ASSERT_EQ(empty.vt, com::VT_R8);
    EXPECT_EQ(empty.dblVal, 0.0);
    // 6815745 is 0x680001, the empty pop; the short stack's 6815746 below is the 0x680002 of the
    // table above.
    EXPECT_EQ(LastError(), 6815745);
    // Values stay between calls; a pop that finds one clears the error.
    Push({4.5, -7.25});
    EXPECT_EQ(solver.get("StackSize").lVal, 2);
    EXPECT_EQ(solver.call("Pop").dblVal, -7.25);
    EXPECT_EQ(LastError(), 0);

    // Clear empties the stack and keeps the error.
    solver.call("Pop");
    // The first of these two pops takes the 4.5 and the second finds nothing, which sets the error
    // again. The pushes that follow do not clear it.
    solver.call("Pop");
    EXPECT_EQ(LastError(), 6815745);
    Push({1, 2, 3});
    solver.call("Clear");
    EXPECT_EQ(solver.get("StackSize").lVal, 0);
    EXPECT_EQ(LastError(), 6815745);

    // A short stack is consumed.
    Push({1, 2});
    // Two values where three are needed: the solve answers -1 and still takes both off the stack.
    EXPECT_EQ(solver.call("SolveQuadratic").iVal, -1);
    EXPECT_EQ(LastError(), 6815746);
    EXPECT_EQ(solver.get("StackSize").lVal, 0);
}

TEST_F(MapSolver, EverySolverOfTheDocumentHasAStackOfItsOwn) {
    const Late face(com::Ptr<com::IDispatch>::adopt(NewMapDocument(&doc)));
    const Variant first = face.call("CreateSolver");
    const Variant second = face.call("CreateSolver");
    ASSERT_EQ(first.vt, com::VT_DISPATCH);
    ASSERT_EQ(second.vt, com::VT_DISPATCH);
    // Each Late here is a new wrapper round the same object, so the pushed value is found again
    // through the next one.
    Late(first).call("Push", {Variant(1.0)});
    EXPECT_EQ(Late(first).get("StackSize").lVal, 1);
    EXPECT_EQ(Late(second).get("StackSize").lVal, 0);
}

TEST(MapSolverNone, EveryMemberWithoutASolverIsInvalid) {
    // The object itself is made without a solver behind it; the failure comes from its members,
    // not from its creation.
    const Late solver(com::Ptr<com::IDispatch>::adopt(NewMapSolver(nullptr, false)));
    ASSERT_TRUE(solver);
    const struct {
        const char* member;
        // Tells whether the member is read with get or invoked with call.
        bool property;
        std::vector<Variant> args;
    } cases[] = {
        {"Clear", false, {}},          {"Push", false, {Variant(1.0)}},
        {"Pop", false, {}},            {"StackSize", true, {}},
        {"LastError", true, {}},       {"SolveQuadratic", false, {}},
        {"SolveLengthBilateration", false, {}}, {"SolveLengthTrilateration", false, {}},
        {"CalculateIncircle", false, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.member);
        EXPECT_EQ(com::failure_of([&] { k.property ? solver.get(k.member) : solver.call(k.member, k.args); }),
                  kInvalidObject);
    }
}

}  // namespace
}  // namespace oasolvertest
