// The route search through taps: the early answers that change nothing, the choice of path,
// backing out of waypoints met out of turn, closed routes, the step interval, the question
// and the interrupt keys; a search on a trace that has walked before; and on random
// networks, routes checked against a breadth-first search and against every simple path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/document/GRAF.h"
#include "core/document/TAPSTACK.h"
#include "core/document/tests/network_testing.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/view/INTERRUPT.h"
#include "platform/win/keystate.h"

namespace grafroutetest {
namespace {

using network_testing::NetworkTest;

// A tap's hit rectangle: 1 m square.
constexpr double TAP_SIZE = 1e6;

// A network trace whose question is answered as the test says, and counted.
class AskedTrace : public clsNetworkTrace {
public:
    explicit AskedTrace(std::uint16_t mode, int answer = -1) : clsNetworkTrace(mode), m_nAnswer(answer) {}
    std::vector<std::string> asked;

protected:
    int Ask(const char* question) override {
        asked.emplace_back(question);
        return m_nAnswer;
    }

private:
    int m_nAnswer;
};

class RouteSearch : public NetworkTest {
protected:
    void TearDown() override {
        trace.reset();
        NetworkTest::TearDown();
    }
    // The taps, oldest first.
    const clsTapStack* Tap(const std::vector<clsDPoint>& points) {
        m_pDoc->ClearTaps();
        for (const clsDPoint& p : points) m_pDoc->GetTapStack()->Push(clsTap(p, TAP_SIZE, TAP_SIZE));
        return m_pDoc->GetTapStack();
    }
    AskedTrace& Trace(std::uint16_t mode = trfDefault, int answer = -1) {
        trace = std::make_unique<AskedTrace>(mode, answer);
        return *trace;
    }
    std::int32_t Search(const std::vector<clsDPoint>& taps, std::uint16_t flags = 0, std::int32_t interval = 1000,
                        const char* question = nullptr) {
        return trace->BuildRouteFromTaps(Tap(taps), flags, interval, question);
    }
    // The nodes of the route from the root, in metres: its start, then each path's end.
    std::string Nodes() const {
        const auto route = trace->GetRoute(trace->GetRootJunction(), false);
        if (route.empty()) return "none";
        std::vector<clsDPoint> nodes{route.front()->GetStartPoint()};
        for (const auto& p : route) nodes.push_back(p->GetEndPoint());
        return Metres(nodes);
    }
    std::unique_ptr<AskedTrace> trace;
};

// Lines round the square a (0,0), b (10,0), c (10,10), d (0,10), and a spur from b to e (20,0).
class SquareRoutes : public RouteSearch {
protected:
    void SetUp() override {
        RouteSearch::SetUp();
        Line("ab", {M(0, 0), M(5, 0), M(10, 0)});
        Line("bc", {M(10, 0), M(10, 10)});
        Line("cd", {M(10, 10), M(0, 10)});
        Line("da", {M(0, 10), M(0, 0)});
        Line("be", {M(10, 0), M(20, 0)});
    }
};

TEST_F(SquareRoutes, TooFewTapsOrWaypointsAnswerBeforeAnythingChanges) {
    struct Case {
        std::vector<clsDPoint> taps;
        std::uint16_t flags;
    };
    const Case cases[] = {
        {{}, 0},
        {{M(0, 0)}, 0},
        {{M(0, 0), M(10, 10)}, ROUTE_CLOSED},
        // Repeats go before the count.
        {{M(0, 0), M(0, 0)}, 0},
        {{M(0, 0), M(10, 10), M(10, 10)}, ROUTE_CLOSED},
    };
    for (const Case& c : cases) {
        AskedTrace& t = Trace();
        EXPECT_EQ(Search(c.taps, c.flags), CAPTURE_TOO_FEW) << c.taps.size();
        EXPECT_EQ(t.GetRootJunction(), nullptr);
        EXPECT_EQ(t.GetGraph().GetStopPoints()->GetCount(), 0);
    }
}

TEST_F(SquareRoutes, ATapOnNoFeatureAnswersAtOnceAndLeavesTheWalkAsItWas) {
    AskedTrace& t = Trace();
    ASSERT_TRUE(t.StartAt(M(10, 10)));
    t.Traverse();
    const clsGraphJunction* root = t.GetRootJunction();
    const clsGraphJunction* current = t.GetCurrentJunction();
    for (const auto& taps : {std::vector<clsDPoint>{M(50, 50), M(0, 0), M(10, 0)},
                             std::vector<clsDPoint>{M(0, 0), M(10, 0), M(50, 50)},
                             std::vector<clsDPoint>{M(0, 0), M(5, 5), M(10, 0)}}) {
        EXPECT_EQ(Search(taps), ROUTE_TAP_OFF_NETWORK);
        EXPECT_EQ(t.GetRootJunction(), root);
        EXPECT_EQ(t.GetCurrentJunction(), current);
        EXPECT_EQ(t.GetStepCount(), 1);
        EXPECT_EQ(Metres(t.GetGraph().GetStopPoints()), "10,10");
    }
}

TEST_F(SquareRoutes, NoJunctionAtTheFirstWaypointLeavesTheWalkResetWithoutARoot) {
    // The inside vertex of ab is a waypoint, but without trfTX no junction.
    AskedTrace& t = Trace();
    EXPECT_EQ(Search({M(5, 0), M(10, 10)}), DOC_FAILED);
    EXPECT_EQ(t.GetRootJunction(), nullptr);
    EXPECT_EQ(t.GetCurrentJunction(), nullptr);
    EXPECT_EQ(Metres(t.GetGraph().GetStopPoints()), "5,0 10,10");
    // With trfTX there is one, and the route runs on from inside the line.
    AskedTrace& tx = Trace(trfTX);
    EXPECT_EQ(Search({M(5, 0), M(10, 10)}), ROUTE_FOUND);
    EXPECT_EQ(Nodes(), "5,0 10,0 10,10");
    EXPECT_EQ(tx.GetStepCount(), 2);
}

TEST_F(SquareRoutes, AWaypointInsideALineEndsThePathThereAndTheLineGoesOn) {
    // Without trfTX the node query sees only line ends; the waypoint is a node all the same.
    Trace();
    EXPECT_EQ(Search({M(0, 10), M(5, 0), M(20, 0)}), ROUTE_FOUND);
    EXPECT_EQ(Nodes(), "0,10 0,0 5,0 10,0 20,0");
    const std::unique_ptr<clsPolyline> line = trace->RouteToPolyline(trace->GetRootJunction(), false);
    EXPECT_EQ(Metres(PointsOf(line.get())), "0,10 0,0 5,0 10,0 20,0");
}

TEST_F(SquareRoutes, AWaypointMetOutOfTurnIsBackedOutOf) {
    // From a towards e the straightest way is along ab, but b is the last waypoint: the route
    // goes round by d and c to e, and only then to b.
    Line("ce", {M(10, 10), M(20, 0)});
    Trace();
    EXPECT_EQ(Search({M(0, 0), M(20, 0), M(10, 0)}), ROUTE_FOUND);
    EXPECT_EQ(Nodes(), "0,0 0,10 10,10 20,0 10,0");
    // The path along ab was tried and given up.
    const clsGraphJunction* root = trace->GetRootJunction();
    for (const clsGraphPath* p = root->NextPath(nullptr); p; p = root->NextPath(p))
        EXPECT_TRUE(p->IsTraversed()) << DescribePath(p);
}

TEST_F(RouteSearch, APathOnTheTargetsFeatureGoesFirstWhateverItsDirection) {
    // From (0,0) U heads straight at the target (20,0) and ends nowhere; T, the only line
    // with a vertex at the target, leaves westwards and comes round to it.
    Line("T", {M(0, 0), M(-5, 0), M(-5, 10), M(20, 10), M(20, 0)});
    Line("U", {M(0, 0), M(10, 0), M(10, -10)});
    AskedTrace& t = Trace();
    EXPECT_EQ(Search({M(0, 0), M(20, 0)}), ROUTE_FOUND);
    EXPECT_EQ(Nodes(), "0,0 20,0");
    EXPECT_EQ(t.GetStepCount(), 1);
    const clsGraphJunction* root = t.GetRootJunction();
    for (const clsGraphPath* p = root->NextPath(nullptr); p; p = root->NextPath(p))
        EXPECT_EQ(p->IsTraversed(), NameOf(p->GetFeature()) == "T") << DescribePath(p);
}

TEST_F(SquareRoutes, AClosedRouteComesBackToItsFirstWaypoint) {
    Trace();
    EXPECT_EQ(Search({M(0, 0), M(10, 0), M(10, 10)}, ROUTE_CLOSED), ROUTE_FOUND);
    EXPECT_EQ(Nodes(), "0,0 10,0 10,10 0,10 0,0");
    const std::string around = Nodes();
    // First and last taps alike: no copy of the first is appended (a second arrival at a
    // would find no way on).
    Trace();
    EXPECT_EQ(Search({M(0, 0), M(10, 0), M(10, 10), M(0, 0)}, ROUTE_CLOSED), ROUTE_FOUND);
    EXPECT_EQ(Nodes(), around);
    const std::unique_ptr<clsNTPolygon> polygon = trace->RouteToNTPolygon();
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(Metres(PointsOf(polygon.get())), "0,0 5,0 10,0 10,10 0,10 0,0");
}

TEST_F(SquareRoutes, NoRouteWhenTheTargetCannotBeReached) {
    Line("far", {M(50, 0), M(60, 0)});
    AskedTrace& t = Trace();
    EXPECT_EQ(Search({M(0, 0), M(50, 0)}), ROUTE_NOT_FOUND);
    // The walk is back at its root, every path tried.
    EXPECT_EQ(t.GetStepCount(), 0);
    EXPECT_EQ(t.GetCurrentJunction(), t.GetRootJunction());
    EXPECT_EQ(t.GetRootJunction()->GetUntraversedPathCount(), 0);
}

TEST_F(SquareRoutes, ASearchAfterAnEarlierWalkFindsWhatAFreshTraceFinds) {
    // Beside the square, a T of three lines meeting at j (10,20), with ends a (0,20), c (20,20)
    // and d (10,30). On the trace of an earlier walk or search, a search starting elsewhere or
    // where that one did takes the junctions it left behind for no dead ends.
    Line("aj", {M(0, 20), M(10, 20)});
    Line("jc", {M(10, 20), M(20, 20)});
    Line("jd", {M(10, 20), M(10, 30)});
    const std::function<void()> walkFromA = [this] {
        ASSERT_TRUE(trace->StartAt(M(0, 20)));
        ASSERT_EQ(trace->Traverse(), TRAVERSE_STEPPED);
        ASSERT_EQ(trace->Traverse(), TRAVERSE_TERMINAL);
    };
    const auto searchFrom = [this](std::vector<clsDPoint> taps) {
        return std::function<void()>([this, taps] { ASSERT_EQ(Search(taps), ROUTE_FOUND); });
    };
    struct Case {
        const char* name;
        std::function<void()> first;
        std::vector<clsDPoint> taps;
    };
    const Case cases[] = {
        {"walk from a, then d to c", walkFromA, {M(10, 30), M(20, 20)}},
        {"a to c, then d to c", searchFrom({M(0, 20), M(20, 20)}), {M(10, 30), M(20, 20)}},
        {"a to c, then c to a", searchFrom({M(0, 20), M(20, 20)}), {M(20, 20), M(0, 20)}},
        {"a to c, then a to d", searchFrom({M(0, 20), M(20, 20)}), {M(0, 20), M(10, 30)}},
        {"a to d, then a to d", searchFrom({M(0, 20), M(10, 30)}), {M(0, 20), M(10, 30)}},
        // Round the square the other way from where the first search went.
        {"square a to c, then c to a", searchFrom({M(0, 0), M(10, 10)}), {M(10, 10), M(0, 0)}},
        {"square b to d, then d to e", searchFrom({M(10, 0), M(0, 10)}), {M(0, 10), M(20, 0)}},
        // From the same start, on to b past c, which the first search reached another way.
        {"square a by b to c, then a by d and c to b", searchFrom({M(0, 0), M(10, 0), M(10, 10)}),
         {M(0, 0), M(0, 10), M(10, 10), M(10, 0)}},
    };
    for (const Case& c : cases) {
        Trace();
        EXPECT_EQ(Search(c.taps), ROUTE_FOUND) << c.name << " (fresh)";
        const std::string fresh = Nodes();
        const std::int32_t freshSteps = trace->GetStepCount();
        Trace();
        c.first();
        EXPECT_EQ(Search(c.taps), ROUTE_FOUND) << c.name;
        EXPECT_EQ(Nodes(), fresh) << c.name;
        EXPECT_EQ(trace->GetStepCount(), freshSteps) << c.name;
        EXPECT_EQ(trace->GetCurrentJunction()->GetNode(), c.taps.back()) << c.name;
    }
}

TEST_F(RouteSearch, AlongSegmentsATapOffAVertexResolvesToTheNearestPointOfItsLine) {
    Line("L", {M(0, 0), M(20, 0)});
    Trace();
    EXPECT_EQ(Search({M(5, 0.2), M(15, -0.2)}), ROUTE_TAP_OFF_NETWORK);
    Trace(trfVirtual);
    EXPECT_EQ(Search({M(5, 0.2), M(15, -0.2)}), ROUTE_FOUND);
    EXPECT_EQ(Metres(PointsOf(trace->RouteToPolyline(trace->GetRootJunction(), false).get())), "5,0 15,0");
}

// A chain of 100 lines of a metre each along the x axis.
class LongChain : public RouteSearch {
protected:
    void SetUp() override {
        RouteSearch::SetUp();
        for (int i = 0; i < 100; ++i) Line("c" + std::to_string(i), {M(i, 0), M(i + 1, 0)});
    }
    const std::vector<clsDPoint> ends{M(0, 0), M(100, 0)};
};

TEST_F(LongChain, TheIntervalStopsOrAsksEverySoManySteps) {
    struct Case {
        std::int32_t interval;
        int answer;
        std::int32_t result, steps;
        std::size_t asked;
    };
    const Case cases[] = {
        {-50, -1, ROUTE_STOPPED, 50, 0},
        {-1000, -1, ROUTE_FOUND, 100, 0},
        // The core's question service answers -1: only No stops.
        {0, -1, ROUTE_FOUND, 100, 10},
        {30, -1, ROUTE_FOUND, 100, 3},
        {30, 6, ROUTE_FOUND, 100, 3},
        {7, ANSWER_NO, ROUTE_STOPPED, 7, 1},
    };
    for (const Case& c : cases) {
        AskedTrace& t = Trace(trfDefault, c.answer);
        EXPECT_EQ(Search(ends, 0, c.interval), c.result) << c.interval;
        EXPECT_EQ(t.GetStepCount(), c.steps) << c.interval;
        EXPECT_EQ(t.asked.size(), c.asked) << c.interval;
    }
    AskedTrace& t = Trace();
    Search(ends, 0, 40, "Go on?");
    EXPECT_EQ(t.asked, std::vector<std::string>({"Go on?", "Go on?"}));
    Search(ends, 0, 100);
    EXPECT_EQ(t.asked.back(), "No route found yet. Continue searching?");
    // The stub service itself.
    clsNetworkTrace plain(trfDefault);
    EXPECT_EQ(plain.BuildRouteFromTaps(Tap(ends), 0, 1, nullptr), ROUTE_FOUND);
}

// The interrupt keys for one test.
struct InterruptKeys {
    explicit InterruptKeys(const char* codes) { ParseInterruptKeycodes(codes); }
    ~InterruptKeys() { ParseInterruptKeycodes(nullptr); }
};

TEST_F(LongChain, AnInterruptKeyHeldDownStopsTheSearch) {
    const InterruptKeys codes("27,3");
    auto keys = std::make_unique<platform::win::KeyStateTable>();
    keys->press(platform::win::VK_ESCAPE);
    auto previous = platform::win::installKeyStateSource(std::move(keys));
    AskedTrace& t = Trace();
    EXPECT_EQ(Search(ends, 0, 1000), ROUTE_STOPPED);
    EXPECT_EQ(t.GetStepCount(), 1);
    platform::win::installKeyStateSource(std::move(previous));
    EXPECT_EQ(Search(ends, 0, 1000), ROUTE_FOUND);
}

// ---- Random networks ----

// Nodes on a grid of 4 x 4, 10 m apart; each edge to a neighbour (and some diagonals) is a
// line of its own, some with a bend, some running from its far end.
struct Network {
    static constexpr int SIDE = 4;
    std::vector<std::pair<int, int>> edges;  // node numbers
    std::vector<std::vector<int>> next;      // neighbours by node

    static clsDPoint NodePoint(int n) { return M(10.0 * (n % SIDE), 10.0 * (n / SIDE)); }

    static Network Random(std::mt19937& random) {
        Network net;
        net.next.assign(SIDE * SIDE, {});
        std::bernoulli_distribution keep(0.55), diagonal(0.15);
        for (int n = 0; n < SIDE * SIDE; ++n) {
            const int x = n % SIDE, y = n / SIDE;
            if (x + 1 < SIDE && keep(random)) net.Add(n, n + 1);
            if (y + 1 < SIDE && keep(random)) net.Add(n, n + SIDE);
            if (x + 1 < SIDE && y + 1 < SIDE && diagonal(random)) net.Add(n, n + SIDE + 1);
        }
        return net;
    }
    void Add(int a, int b) {
        edges.emplace_back(a, b);
        next[a].push_back(b);
        next[b].push_back(a);
    }
    bool Reaches(int from, int to) const {
        std::vector<bool> seen(next.size(), false);
        std::queue<int> queue;
        queue.push(from);
        seen[from] = true;
        while (!queue.empty()) {
            const int n = queue.front();
            queue.pop();
            if (n == to) return true;
            for (int m : next[n])
                if (!seen[m]) {
                    seen[m] = true;
                    queue.push(m);
                }
        }
        return false;
    }
    // A simple path from the first waypoint to the last that meets the waypoints, and no
    // other, in their order.
    bool HasRouteThrough(const std::vector<int>& waypoints) const {
        std::vector<bool> on(next.size(), false);
        std::function<bool(int, std::size_t)> walk = [&](int n, std::size_t k) {
            if (k == waypoints.size() - 1) return true;
            on[n] = true;
            for (int m : next[n]) {
                if (on[m]) continue;
                const auto w = std::find(waypoints.begin(), waypoints.end(), m);
                if (w != waypoints.end() && w - waypoints.begin() != static_cast<long>(k + 1)) continue;
                if (walk(m, w != waypoints.end() ? k + 1 : k)) {
                    on[n] = false;
                    return true;
                }
            }
            on[n] = false;
            return false;
        };
        return walk(waypoints.front(), 0);
    }
};

class RandomNetworks : public RouteSearch {
protected:
    // The network's lines into the document, each known by its edge.
    void Build(const Network& net, std::mt19937& random) {
        std::bernoulli_distribution bend(0.3), reversed(0.5);
        for (std::size_t i = 0; i < net.edges.size(); ++i) {
            auto [a, b] = net.edges[i];
            if (reversed(random)) std::swap(a, b);
            const clsDPoint p = Network::NodePoint(a), q = Network::NodePoint(b);
            std::vector<clsDPoint> points{p};
            if (bend(random)) points.push_back(clsDPoint((p.x + q.x) / 2 + 2e6, (p.y + q.y) / 2 - 1e6));
            points.push_back(q);
            edgeOf[Line("e" + std::to_string(i), points)] = net.edges[i];
        }
    }
    static int NodeAt(const clsDPoint& p) {
        for (int n = 0; n < Network::SIDE * Network::SIDE; ++n)
            if (Network::NodePoint(n) == p) return n;
        return -1;
    }
    // The route follows whole lines of the network from node to node, never meets a node
    // twice, and meets the waypoints, and no other, in their order. Empty when it does.
    std::string CheckRoute(const std::vector<int>& waypoints) const {
        const auto route = trace->GetRoute(trace->GetRootJunction(), false);
        if (route.empty()) return "no route";
        std::vector<int> nodes{NodeAt(route.front()->GetStartPoint())};
        for (const auto& path : route) {
            const auto edge = edgeOf.find(path->GetFeature());
            if (edge == edgeOf.end()) return "a path off the network";
            const int from = NodeAt(path->GetStartPoint()), to = NodeAt(path->GetEndPoint());
            if (from != nodes.back()) return "paths that do not join";
            if (std::minmax(from, to) != std::minmax(edge->second.first, edge->second.second))
                return "a path along part of its line";
            nodes.push_back(to);
        }
        if (std::set<int>(nodes.begin(), nodes.end()).size() != nodes.size()) return "a node met twice";
        std::vector<int> met;
        for (int n : nodes)
            if (std::find(waypoints.begin(), waypoints.end(), n) != waypoints.end()) met.push_back(n);
        if (met != waypoints) return "waypoints out of order";
        return "";
    }
    std::map<const clsDrawnObject*, std::pair<int, int>> edgeOf;
};

TEST_F(RandomNetworks, RoutesAreFoundExactlyWhereTheNetworkHasThem) {
    std::mt19937 random(20240611);
    int found = 0, refused = 0, foundThrough = 0;
    for (int round = 0; round < 200; ++round) {
        const Network net = Network::Random(random);
        Build(net, random);
        // Distinct nodes that lines reach, two to four of them.
        std::vector<int> used;
        for (int n = 0; n < Network::SIDE * Network::SIDE; ++n)
            if (!net.next[n].empty()) used.push_back(n);
        std::shuffle(used.begin(), used.end(), random);
        const std::size_t count = std::min<std::size_t>(used.size(), 2 + round % 3);
        if (count < 2) {
            edgeOf.clear();
            continue;
        }
        const std::vector<int> waypoints(used.begin(), used.begin() + static_cast<long>(count));
        std::vector<clsDPoint> taps;
        for (int n : waypoints) taps.push_back(Network::NodePoint(n));

        Trace();
        const std::int32_t result = Search(taps);
        const bool expected = count == 2 ? net.Reaches(waypoints[0], waypoints[1]) : net.HasRouteThrough(waypoints);
        ASSERT_EQ(result, expected ? ROUTE_FOUND : ROUTE_NOT_FOUND) << "round " << round;
        if (expected) {
            ASSERT_EQ(CheckRoute(waypoints), "") << "round " << round;
            ++found;
            if (count > 2) ++foundThrough;
        } else {
            ++refused;
        }

        trace.reset();
        for (const auto& [line, edge] : edgeOf) m_pDoc->DestroyFeature(line->GetAreaID(), line->GetID());
        edgeOf.clear();
        names.clear();
    }
    // Both answers were put to the test.
    EXPECT_GT(found, 50);
    EXPECT_GT(foundThrough, 10);
    EXPECT_GT(refused, 20);
}

}  // namespace
}  // namespace grafroutetest
