// The solver's stack, its last errors, the four solves and the host's say over the weak ones.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/SOLVER.h"
#include "core/view/COREAPP.h"

namespace {

constexpr double kSentinel = 99.0;  // pushed before the inputs: what a solve must not touch

using Solve = std::int32_t (clsSolver::*)();

// A current document whose host answers as scripted and records what it was asked.
class SolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = GetCoreApp()->SetDoc(&doc);
        doc.SetHostQueryHandler([this](clsQueryInfo& q) {
            asked.push_back(q);
            q.answer1 = answer1;
            q.answer2 = answer2;
        });
        solver.Push(kSentinel);
    }
    void TearDown() override { GetCoreApp()->SetDoc(previous); }

    void PushAll(const std::vector<double>& values) {
        for (double v : values) solver.Push(v);
    }
    // Pops down to the sentinel (which must be there, alone below the results).
    std::vector<double> Results() {
        std::vector<double> out;
        while (solver.StackSize() > 1) out.push_back(solver.Pop());
        EXPECT_EQ(solver.StackSize(), 1);
        EXPECT_EQ(solver.Pop(), kSentinel);
        return out;
    }

    clsCoreDoc doc;
    clsCoreDoc* previous = nullptr;
    clsSolver solver;
    std::vector<clsQueryInfo> asked;
    bool answer1 = true, answer2 = true;
};

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "result " << i;
}

// Inputs of each asking solve that the host is asked about, with its code and results.
struct AskingCase {
    const char* name;
    Solve solve;
    std::vector<double> inputs;
    std::int32_t code;
    std::int32_t answer;
    std::vector<double> results;  // in pop order
    double measured;
};

const std::vector<AskingCase>& AskingCases() {
    static const std::vector<AskingCase> cases{
        // Radius 5 round (0,0) and (8,0), reference above: (4,-3) pushed first, the nearer (4,3)
        // on top. The figure is the angle at (4,3) between the centres' directions.
        {"bilateration", &clsSolver::SolveLengthBilateration, {0, 0, 5, 8, 0, 5, 4, 10}, QUERY_SOLVER_BILATERATION,
         2, {3, 4, -3, 4}, 2 * std::atan(4.0 / 3.0) * 180 / std::numbers::pi},
        // The pairs' points nearest (2,2) are (0,0), (6,0) and (0,6); their centroid is (2,2),
        // two from the sides along the axes and sqrt 2 from the third.
        {"trilateration", &clsSolver::SolveLengthTrilateration, {3, -4, 5, -4, 3, 5, 0, 0, 6, 2, 2},
         QUERY_SOLVER_TRILATERATION, 1, {2, 2}, 2.0},
        // The 3-4-5 triangle (0,0), (4,0), (0,3), each side given by two points of its own
        // line: the incircle has centre (1,1) and radius 1; the smallest angle is at (4,0).
        {"incircle", &clsSolver::CalculateIncircle, {-1, 0, 2, 0, 8, -3, -4, 6, 0, -2, 0, 7}, QUERY_SOLVER_INCIRCLE, 1,
         {1, 1, 1}, std::atan(3.0 / 4.0) * 180 / std::numbers::pi},
    };
    return cases;
}

}  // namespace

TEST_F(SolverTest, PopAnswersTheTopOrReportsAnEmptyStack) {
    solver.Clear();
    EXPECT_EQ(solver.StackSize(), 0);
    EXPECT_EQ(solver.Pop(), 0.0);
    EXPECT_EQ(solver.LastError(), SOLVER_STACK_EMPTY);
    PushAll({1.5, -2.5});
    EXPECT_EQ(solver.StackSize(), 2);
    EXPECT_EQ(solver.Pop(), -2.5);
    EXPECT_EQ(solver.LastError(), 0);
    EXPECT_EQ(solver.Pop(), 1.5);
    EXPECT_EQ(solver.Pop(), 0.0);
    EXPECT_EQ(solver.LastError(), SOLVER_STACK_EMPTY);
}

TEST_F(SolverTest, QuadraticAndLinearRoots) {
    struct Case {
        double a, b, c;
        std::int32_t answer;
        std::vector<double> results;  // in pop order
    };
    const Case cases[] = {
        {1, -3, 2, 2, {2, 1}},
        {1, 2, 1, 1, {-1}},
        {1, 0, 1, 0, {}},
        {-2, 0, 8, 2, {-2, 2}},  // a < 0: the same formula, pushed in its own order
        {0, 2, -4, 1, {2}},      // a = 0: the linear root -c/b
        {0, -4, 0, 1, {0}},
        {0, 0, 5, 0, {}},  // no x at all
        {0, 0, 0, 0, {}},  // every x: no one root to give
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " x^2 + " << c.b << " x + " << c.c);
        PushAll({c.a, c.b, c.c});
        EXPECT_EQ(solver.SolveQuadratic(), c.answer);
        EXPECT_EQ(solver.LastError(), 0);
        const std::vector<double> got = Results();
        EXPECT_EQ(got, c.results);
        for (double v : got) EXPECT_TRUE(std::isfinite(v));
        solver.Push(kSentinel);
    }
    EXPECT_TRUE(asked.empty());
}

// Roots far apart in size: the one nearer zero keeps its digits (the formula alone, where -b
// and the square root cancel, gave 1.49e-8 for 1e-8 beside 1e8). The coefficients are
// a (x - r1)(x - r2), rounded as any caller's would be.
TEST_F(SolverTest, QuadraticRootsOfWidelyDifferentSize) {
    struct Case {
        double r1, r2, a;
    };
    const Case cases[] = {
        {1e-8, 1e8, 1},     {-1e-8, -1e8, 1},     {1e-8, -1e8, 1},   {-1e-8, 1e8, 1},
        {1e-12, 1e6, 3},    {2e-10, 5e10, -0.5},  {-3e-9, 7e9, -2},  {1e-150, 1e150, 1},
        {0.001, 1e15, 1e-6}, {1e8, 2e8, 1},       {0, 5e7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "roots " << c.r1 << " and " << c.r2 << ", a = " << c.a);
        PushAll({c.a, -c.a * (c.r1 + c.r2), c.a * c.r1 * c.r2});
        ASSERT_EQ(solver.SolveQuadratic(), 2);
        EXPECT_EQ(solver.LastError(), 0);
        // (-b - sqrt D) / 2a is pushed first: the lower root when a > 0, the higher when a < 0.
        const double low = std::fmin(c.r1, c.r2), high = std::fmax(c.r1, c.r2);
        const std::vector<double> want = c.a > 0 ? std::vector<double>{high, low} : std::vector<double>{low, high};
        const std::vector<double> got = Results();
        ASSERT_EQ(got.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(got[i], want[i], std::fabs(want[i]) * 1e-14) << "result " << i;
        solver.Push(kSentinel);
    }
}

TEST_F(SolverTest, EverySolveWithTooFewInputsPushesNothing) {
    struct Case {
        Solve solve;
        int inputs;
    };
    const Case cases[] = {{&clsSolver::SolveQuadratic, 3},
                          {&clsSolver::SolveLengthBilateration, 8},
                          {&clsSolver::SolveLengthTrilateration, 11},
                          {&clsSolver::CalculateIncircle, 12}};
    for (const Case& c : cases) {
        for (int n : {0, c.inputs - 1}) {
            solver.Clear();
            for (int i = 0; i < n; ++i) solver.Push(1.0);
            EXPECT_EQ((solver.*c.solve)(), -1) << c.inputs << " inputs wanted, " << n << " given";
            EXPECT_EQ(solver.LastError(), SOLVER_TOO_FEW_INPUTS);
            EXPECT_EQ(solver.StackSize(), 0);
        }
    }
    EXPECT_TRUE(asked.empty());
}

TEST_F(SolverTest, AcceptedSolvesPushTheirResultsAndShowTheHostTheirFigure) {
    for (const AskingCase& c : AskingCases()) {
        SCOPED_TRACE(c.name);
        asked.clear();
        PushAll(c.inputs);
        EXPECT_EQ((solver.*c.solve)(), c.answer);
        EXPECT_EQ(solver.LastError(), 0);
        ExpectNear(Results(), c.results, 1e-9);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].code, c.code);
        EXPECT_EQ(asked[0].value1, -1.0);
        EXPECT_NEAR(asked[0].value2, c.measured, 1e-9);
        solver.Push(kSentinel);
    }
}

TEST_F(SolverTest, OneAnswerOfTheHostIsEnoughAndNeitherRefuses) {
    struct Answers {
        bool first, second, accepted;
    };
    for (const Answers& a : {Answers{false, false, false}, Answers{true, false, true}, Answers{false, true, true}}) {
        answer1 = a.first;
        answer2 = a.second;
        for (const AskingCase& c : AskingCases()) {
            SCOPED_TRACE(testing::Message() << c.name << " with answers " << a.first << ", " << a.second);
            PushAll(c.inputs);
            EXPECT_EQ((solver.*c.solve)(), a.accepted ? c.answer : -1);
            EXPECT_EQ(solver.LastError(), a.accepted ? 0 : SOLVER_HOST_REFUSED);
            EXPECT_EQ(Results().size(), a.accepted ? c.results.size() : 0u);  // the inputs are gone either way
            solver.Push(kSentinel);
        }
    }
}

TEST_F(SolverTest, WithoutADocumentNobodyAcceptsButAnAcceptingHostDoes) {
    const AskingCase& c = AskingCases().front();
    GetCoreApp()->SetDoc(nullptr);
    PushAll(c.inputs);
    EXPECT_EQ((solver.*c.solve)(), -1);
    EXPECT_EQ(solver.LastError(), SOLVER_HOST_REFUSED);
    EXPECT_TRUE(Results().empty());

    // A document of its own whose host accepts (as the map control does for a host without
    // a sink for the event, shown with the control).
    clsCoreDoc plain;
    GetCoreApp()->SetDoc(&plain);
    plain.SetHostQueryHandler([](clsQueryInfo& q) { q.answer1 = q.answer2 = true; });
    solver.Push(kSentinel);
    PushAll(c.inputs);
    EXPECT_EQ((solver.*c.solve)(), c.answer);
    EXPECT_EQ(Results().size(), c.results.size());
    GetCoreApp()->SetDoc(nullptr);
}

TEST_F(SolverTest, BilaterationPointsAndMisses) {
    struct Case {
        const char* name;
        std::vector<double> inputs;
        std::int32_t answer;
        std::vector<double> results;
        double measured;
    };
    const Case cases[] = {
        // Below the centres' line (4,-3) is nearer and comes on top.
        {"nearer below", {0, 0, 5, 8, 0, 5, 4, -10}, 2, {-3, 4, 3, 4}, 2 * std::atan(4.0 / 3.0) * 180 / std::numbers::pi},
        // Equally far from both: the first found, (4,3), stays the nearer.
        {"tie", {0, 0, 5, 8, 0, 5, 4, 0}, 2, {3, 4, -3, 4}, 2 * std::atan(4.0 / 3.0) * 180 / std::numbers::pi},
        // Touching circles share one point; the directions are opposed, a straight angle.
        {"touching", {0, 0, 5, 10, 0, 5, 0, 0}, 1, {0, 5}, 0.0},
        {"apart", {0, 0, 5, 20, 0, 5, 0, 0}, 0, {}, 0.0},
        {"one inside the other", {0, 0, 5, 1, 0, 1, 0, 0}, 0, {}, 0.0},
        {"same circle", {2, 2, 5, 2, 2, 5, 0, 0}, 0, {}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        PushAll(c.inputs);
        EXPECT_EQ(solver.SolveLengthBilateration(), c.answer);
        EXPECT_EQ(solver.LastError(), 0);
        ExpectNear(Results(), c.results, 1e-9);
        ASSERT_EQ(asked.size(), c.answer == 0 ? 0u : 1u);  // a miss asks nobody
        if (!asked.empty()) {
            EXPECT_NEAR(asked[0].value2, c.measured, 1e-6);
        }
        solver.Push(kSentinel);
    }
}

TEST_F(SolverTest, TrilaterationWithExactLengthsAndWithAPairApart) {
    // All three circles pass through (3,4): the triangle has no area and its centroid is
    // that point, with nothing between it and the sides.
    PushAll({0, 0, 5, 6, 0, 5, 3, 10, 6, 3, 4.5});
    EXPECT_EQ(solver.SolveLengthTrilateration(), 1);
    ExpectNear(Results(), {4, 3}, 1e-9);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NEAR(asked[0].value2, 0.0, 1e-9);

    // The second and third circles do not meet.
    asked.clear();
    solver.Push(kSentinel);
    PushAll({0, 0, 5, 6, 0, 5, 30, 0, 1, 3, 4});
    EXPECT_EQ(solver.SolveLengthTrilateration(), 0);
    EXPECT_EQ(solver.LastError(), 0);
    EXPECT_TRUE(Results().empty());
    EXPECT_TRUE(asked.empty());
}

TEST_F(SolverTest, IncircleNeedsThreeLinesThatMakeATriangle) {
    struct Case {
        const char* name;
        std::vector<double> inputs;
    };
    const Case cases[] = {
        {"first two parallel", {0, 0, 1, 0, 0, 5, 1, 5, 0, 0, 0, 1}},
        {"last and first parallel", {0, 0, 1, 0, 0, 0, 0, 1, 3, 3, 4, 3}},
        {"one line without direction", {0, 0, 1, 0, 2, 2, 2, 2, 0, 0, 0, 1}},
        {"all through one point", {-1, 0, 1, 0, 0, -1, 0, 1, -1, -1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PushAll(c.inputs);
        EXPECT_EQ(solver.CalculateIncircle(), 0);
        EXPECT_EQ(solver.LastError(), 0);
        EXPECT_TRUE(Results().empty());
        solver.Push(kSentinel);
    }
    EXPECT_TRUE(asked.empty());
}

TEST(Circle, IntersectCountsAndStoresTheSharedPoints) {
    clsDPoint points[2];
    EXPECT_EQ(clsCircle(0, 0, 5).Intersect(clsCircle(8, 0, 5), points), 2);
    EXPECT_NEAR(points[0].x, 4, 1e-9);
    EXPECT_NEAR(std::fabs(points[0].y), 3, 1e-9);
    EXPECT_NEAR(points[1].y, -points[0].y, 1e-9);
    EXPECT_EQ(clsCircle(0, 0, 5).Intersect(clsCircle(10, 0, 5), points), 1);
    EXPECT_NEAR(points[0].x, 5, 1e-9);
    // Points closer than a millimetre's step in micro-units are still two points here.
    EXPECT_EQ(clsCircle(0, 0, 5).Intersect(clsCircle(9.99, 0, 5), points), 2);
    EXPECT_NEAR(points[0].y - points[1].y, 2 * std::sqrt(25 - 4.995 * 4.995), 1e-9);
    EXPECT_EQ(clsCircle(0, 0, 5).Intersect(clsCircle(11, 0, 5), points), 0);
    EXPECT_EQ(clsCircle(0, 0, 5).Intersect(clsCircle(1, 0, 1), points), 0);
}
