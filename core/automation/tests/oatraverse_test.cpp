// MapTraverse over a small line network, called late-bound as a script would: the walking
// members and their result codes, directions in degrees, routes as points, as polylines
// added as one undoable step and from the taps, the trace rules, and a traversal whose
// document went.
#include "core/automation/OATRAVERSE.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAJUNCTION.h"
#include "core/automation/OAPATH.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/collections_testing.h"
#include "core/automation/tests/feature_testing.h"
#include "core/automation/tests/traverse_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/document/TAPSTACK.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/view/COREAPP.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace oatraverse_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Variant;
using traverse_testing::TraverseTest;

// The parameter types choose the Variant constructor, so S(0) carries a 16-bit integer where a
// bare 0 would carry an int. The late-bound calls below use these helpers to state the argument's
// type as well as its value.
Variant L(std::int32_t value) { return Variant(value); }
Variant D(double value) { return Variant(value); }
Variant S(std::int16_t value) { return Variant(value); }
Variant B(bool value) { return Variant(value); }

// ab east from a (0,0) to b (10,0); at b, bc north to c (10,10) and bd east to d (20,0).
class TraverseMembers : public TraverseTest {
protected:
    // The base fixture is set up first because Line works on what it prepares. The end of ab and
    // the starts of bc and bd are the same point, (10,0), and that shared point is what makes b a
    // junction with three ways out.
    void SetUp() override {
        TraverseTest::SetUp();
        ab = Line("ab", {M(0, 0), M(10, 0)});
        bc = Line("bc", {M(10, 0), M(10, 10)});
        bd = Line("bd", {M(10, 0), M(20, 0)});
    }
    // Where the walk stands, in metres; "none" without a current junction.
    std::string Here() const {
        // The single node is wrapped in a vector so that Metres writes it in the form used for
        // routes, such as "10,0".
        const clsGraphJunction* j = walk->GetCurrentJunction();
        return j ? Metres(std::vector<clsDPoint>{j->GetNode()}) : "none";
    }
    // A route's points in metres; "nothing" for no collection.
    static std::string RoutePoints(const Variant& answer) {
        // EXPECT_EQ records a failure but lets the function run on, so the next line still has to
        // return before pdispVal is used from a variant of another type.
        EXPECT_EQ(answer.vt, com::VT_DISPATCH);
        if (answer.vt != com::VT_DISPATCH || !answer.pdispVal) return "nothing";
        const Late points(answer);
        std::vector<clsDPoint> found;
        const std::int32_t n = points.get("Count").lVal;
        // Points are indexed from 0 to Count - 1, unlike the paths of GetRouteAsMapPaths, whose
        // first item the tests further down fetch with 1.
        for (std::int32_t i = 0; i < n; ++i) {
            const Variant p = points.call("Item", {L(i)});
            // Coordinates arrive in the client's unit and are turned into core units here, so
            // Metres treats them like points taken straight from the graph and the expected
            // strings can be shared with Here().
            found.emplace_back(ToCoreUnits(X(p)), ToCoreUnits(Y(p)));
        }
        return Metres(found);
    }
    // Reads the answer as a 32-bit integer, so it suits only members that answer a code. Members
    // that answer an object go through RoutePoints or are examined as a Variant.
    std::int32_t Code(const char* member, std::initializer_list<Variant> args = {}) const {
        return Traverse().call(member, args).lVal;
    }
    std::int32_t FeatureCount() const {
        std::int32_t n = 0;
        // The callback captures nothing, so it can be passed as a plain function pointer, and the
        // counter reaches it through the void pointer. Returning 0 lets the enumeration go on to
        // the next feature.
        m_pDoc->GetWorldDataSource()->ForEachFeature(
            [](clsDrawnObject*, void* count) -> std::int32_t {
                ++*static_cast<std::int32_t*>(count);
                return 0;
            },
            &n, memworld::Plane(), -1);
        return n;
    }
    // Earlier taps are cleared first, so a case sees its own taps only. Pushing in list order
    // leaves the last point of the list on top of the stack.
    void Tap(const std::vector<clsDPoint>& oldestFirst) {
        m_pDoc->ClearTaps();
        for (const clsDPoint& p : oldestFirst) m_pDoc->GetTapStack()->Push(clsTap(p, 100000, 100000));
    }

    // Set by SetUp and not deleted by this fixture. They serve to recognise a line by its address,
    // as when a path's feature is compared with bc.
    clsDrawnObject* ab = nullptr;
    clsDrawnObject* bc = nullptr;
    clsDrawnObject* bd = nullptr;
};

// One walk, step by step: each member's code and where it leaves the walk.
TEST_F(TraverseMembers, TheWalkingMembersAnswerTheirCodesAndMoveAsTheyReport) {
    StartAt(M(0, 0));
    // The rows are one continuous walk, so each starts where the row before left it and the order
    // matters. For example, the second Traverse finds no path at c because bc, the only line
    // there, was just walked; Backtrack must then return to b before TraverseRight can reach d.
    struct Step {
        const char* member;
        std::vector<Variant> args;
        std::int32_t code;
        const char* here;
    } const steps[] = {
        {"Backtrack", {}, TRAVERSE_NOTHING_TO_BACKTRACK, "0,0"},
        {"TraversePath", {L(987654)}, TRAVERSE_NOT_A_PATH, "0,0"},
        {"Traverse", {}, TRAVERSE_STEPPED, "10,0"},
        {"TraverseLeft", {}, TRAVERSE_TERMINAL, "10,10"},  // arrived heading east: north
        {"Traverse", {}, TRAVERSE_NO_PATH_LEFT, "10,10"},
        {"Backtrack", {}, TRAVERSE_STEPPED, "10,0"},
        {"TraverseRight", {}, TRAVERSE_TERMINAL, "20,0"},
        {"Backtrack", {}, TRAVERSE_STEPPED, "10,0"},
        {"Backtrack", {}, TRAVERSE_AT_ROOT, "0,0"},
        {"Backtrack", {}, TRAVERSE_NOTHING_TO_BACKTRACK, "0,0"},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++i << " " << s.member);
        EXPECT_EQ(Traverse().call(s.member, s.args).lVal, s.code);
        EXPECT_EQ(Here(), s.here);
    }
}

TEST_F(TraverseMembers, TraversePathFollowsThePathOfThatIdentifierAndResetGoesBackToTheRoot) {
    StartAt(M(10, 0));
    const clsGraphJunction* root = walk->GetRootJunction();
    const clsGraphPath* north = nullptr;
    // Passing nullptr asks for the junction's first path, and passing a path asks for the one
    // after it, until null ends the loop.
    for (const clsGraphPath* p = root->NextPath(nullptr); p; p = root->NextPath(p))
        if (p->GetFeature() == bc) north = p;
    // This has to be fatal, since north is dereferenced for its identifier below.
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(Code("TraversePath", {L(north->GetID())}), TRAVERSE_TERMINAL);
    EXPECT_EQ(Here(), "10,10");

    Traverse().call("Reset");
    EXPECT_EQ(Here(), "10,0");
    // The step count is checked besides the position: with steps left over, Backtrack would have
    // something to undo even though the walk stands at its root.
    EXPECT_EQ(walk->GetStepCount(), 0);
    EXPECT_EQ(Code("Backtrack"), TRAVERSE_NOTHING_TO_BACKTRACK);
    // The marks went too: the same path can be followed again.
    EXPECT_EQ(Code("TraversePath", {L(north->GetID())}), TRAVERSE_TERMINAL);
}

// From b, whose paths head west (a), north (c) and east (d): directions are degrees, and
// at the root the unrelative turns take east.
TEST_F(TraverseMembers, TurnsCompareDegreesWithEachPathsDirection) {
    // The degrees are the heading the turn is measured from, counted anticlockwise from east. Left
    // takes the path furthest to the left of it and right the one furthest to the right, while the
    // path straight back is passed over here. With 180, heading west, a lies ahead, c is 90 to the
    // right and d straight back: left reaches a and right reaches c.
    StartAt(M(10, 0));
    struct Case {
        const char* member;
        double degrees;
        const char* reached;
    } const cases[] = {
        {"TraverseLeftRelative", 0, "10,10"},    {"TraverseRightRelative", 0, "20,0"},
        {"TraverseLeftRelative", 90, "0,0"},     {"TraverseRightRelative", 90, "20,0"},
        {"TraverseLeftRelative", -90, "20,0"},   {"TraverseRightRelative", -90, "0,0"},
        {"TraverseLeftRelative", 180, "0,0"},    {"TraverseRightRelative", 180, "10,10"},
        {"TraverseLeftRelative", 450, "0,0"},  // a whole turn more is the same direction
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.member << " " << k.degrees);
        // Without the reset a case would start at the far end of the previous one, with that path
        // already marked as walked.
        Traverse().call("Reset");
        EXPECT_EQ(Code(k.member, {D(k.degrees)}), TRAVERSE_TERMINAL);
        EXPECT_EQ(Here(), k.reached);
    }
    // No step has been taken, so there is no arrival heading. The results match those for 0
    // degrees in the table above: north to the left, east to the right.
    const std::pair<const char*, const char*> atRoot[] = {{"TraverseLeft", "10,10"}, {"TraverseRight", "20,0"}};
    for (const auto& [member, reached] : atRoot) {
        SCOPED_TRACE(member);
        Traverse().call("Reset");
        EXPECT_EQ(Code(member), TRAVERSE_TERMINAL);
        EXPECT_EQ(Here(), reached);
    }
}

TEST_F(TraverseMembers, RoutesComeAsPointsFromTheRootOrAJunctionOfTheWalk) {
    StartAt(M(0, 0));
    // "nothing" stands for a null object, not for a collection with no points in it.
    EXPECT_EQ(RoutePoints(Traverse().call("Route")), "nothing") << "before any step";
    ASSERT_EQ(Code("Traverse"), TRAVERSE_STEPPED);
    EXPECT_EQ(RoutePoints(Traverse().call("Route")), "0,0 10,0") << "one path";
    // Remembered while the walk stands at b, because the later calls name this junction after the
    // walk has moved on to c.
    const std::int32_t b = walk->GetCurrentJunction()->GetID();
    EXPECT_EQ(RoutePoints(Traverse().call("RouteFrom", {L(b)})), "nothing") << "from where it stands";
    ASSERT_EQ(Code("TraverseLeft"), TRAVERSE_TERMINAL);
    EXPECT_EQ(RoutePoints(Traverse().call("Route")), "0,0 10,0 10,10");
    EXPECT_EQ(RoutePoints(Traverse().call("RouteFrom", {L(b)})), "10,0 10,10");
    EXPECT_EQ(RoutePoints(Traverse().call("RouteFrom", {L(987654)})), "nothing") << "no such junction";
    // The collection owns its points: they outlive the walk going back.
    const Variant kept = Traverse().call("Route");
    // Going back one step and then resetting empties the walk, so the three points read from the
    // kept collection cannot come from the walk's present state.
    ASSERT_EQ(Code("Backtrack"), TRAVERSE_STEPPED);
    traverse->Reset();
    EXPECT_EQ(RoutePoints(kept), "0,0 10,0 10,10");
}

TEST_F(TraverseMembers, NoRouteMakesNoPolylineAndAnswersFalse) {
    StartAt(M(0, 0));
    const std::int32_t features = FeatureCount();
    const std::int32_t steps = m_pDoc->GetUndoManager().GetCount();
    // The out pointer starts as a non-null value that is never dereferenced. Finding nullptr
    // afterwards proves that the method wrote to it, which a pointer that began as null could not
    // show.
    IMapFeature* made = reinterpret_cast<IMapFeature*>(this);
    EXPECT_EQ(traverse->RouteToPolyline(com::VARIANT_FALSE, &made), S_FALSE);
    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(Code("Traverse"), TRAVERSE_STEPPED);
    // Set again because the first call cleared it.
    made = reinterpret_cast<IMapFeature*>(this);
    EXPECT_EQ(traverse->RouteFromToPolyline(987654, com::VARIANT_FALSE, &made), S_FALSE) << "no such junction";
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(FeatureCount(), features);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCount(), steps);
    // Late-bound it is Nothing.
    const Variant none = Traverse().call("RouteFromToPolyline", {L(walk->GetCurrentJunction()->GetID()), B(false)});
    EXPECT_EQ(none.vt, com::VT_DISPATCH);
    EXPECT_EQ(none.pdispVal, nullptr);
}

TEST_F(TraverseMembers, ARoutePolylineEntersTheDocumentAsOneUndoableStep) {
    StartAt(M(0, 0));
    ASSERT_EQ(Code("Traverse"), TRAVERSE_STEPPED);
    const std::int32_t b = walk->GetCurrentJunction()->GetID();
    ASSERT_EQ(Code("TraverseLeft"), TRAVERSE_TERMINAL);
    // Both counts are taken before the table below, whose initialisers already make the polylines.
    const std::int32_t features = FeatureCount();
    const std::int32_t steps = m_pDoc->GetUndoManager().GetCount();

    // The calls run while the array is initialised, in row order, so both polylines are in the
    // document before the loop examines the first.
    struct Case {
        const char* what;
        Variant answer;
        const char* points;
        bool closed;
    } const cases[] = {
        {"from the root, closed", Traverse().call("RouteToPolyline", {B(true)}), "0,0 10,0 10,10", true},
        {"from b, open", Traverse().call("RouteFromToPolyline", {L(b), B(false)}), "10,0 10,10", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(k.answer.vt, com::VT_DISPATCH);
        clsDrawnObject* line = FeatureBehind(k.answer.pdispVal);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(m_pDoc->HoldsFeature(line));
        EXPECT_EQ(line->GetClassID(), CLASSID_POLYLINE);
        std::vector<clsDPoint> points(static_cast<std::size_t>(line->GetCount()));
        line->GetPoints(points.data(), 0, line->GetCount());
        EXPECT_EQ(Metres(points), k.points);
        // Closing is a property of the line and adds no point: the closed route still lists three
        // points, without a second 0,0 at the end.
        EXPECT_EQ(line->IsClosed(), k.closed);
    }
    EXPECT_EQ(FeatureCount(), features + 2);
    // Fatal, because the next line reads the transaction at index steps, which is the first of the
    // two new ones and exists only if the count grew.
    ASSERT_EQ(m_pDoc->GetUndoManager().GetCount(), steps + 2);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetAt(steps)->GetLabel(), UNDO_CREATE_FEATURE);

    // One undo takes one polyline back.
    ASSERT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
    EXPECT_EQ(FeatureCount(), features + 1);
    ASSERT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
    EXPECT_EQ(FeatureCount(), features);
}

// A listener that lets no area take a new feature.
void RefuseEveryArea(std::int32_t code, void* parameter, void*, void*, bool*) {
    // The parameter is cast only under this code, since other notifications may carry something
    // else.
    if (code == NOTIFY_ASSIGN_FEATURE) static_cast<clsAssignmentNotice*>(parameter)->areas->RemoveAll();
}

// Refused, the polyline waits on the document's pending list, which frees it; the client
// gets none.
TEST_F(TraverseMembers, ARefusedRoutePolylineIsNone) {
    StartAt(M(0, 0));
    ASSERT_EQ(Code("Traverse"), TRAVERSE_STEPPED);
    const std::int32_t features = FeatureCount();
    // With no default area and the handler emptying the offered list, no area is left to take the
    // polyline.
    m_pWorld->SetDefaultArea(UNASSIGNED_LONG);
    // Only the address of this variable is used, as the key under which the handler is added and
    // later removed.
    int refuser = 0;
    m_pDoc->AddHandler(&refuser, &RefuseEveryArea);
    IMapFeature* made = reinterpret_cast<IMapFeature*>(this);
    EXPECT_EQ(traverse->RouteToPolyline(com::VARIANT_FALSE, &made), S_FALSE);
    m_pDoc->RemoveHandler(&refuser);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(FeatureCount(), features);
    m_pDoc->FlushPendingFeatures();
}

TEST_F(TraverseMembers, RoutesFromTapsAnswerTheSearchesCodes) {
    StartAt(M(0, 0));
    // One step is taken first so that there is a walk to lose: the refused cases must leave it at
    // b with a step count of 1.
    ASSERT_EQ(Code("Traverse"), TRAVERSE_STEPPED);
    // The third row is refused for its flag alone, as the same two taps without ROUTE_CLOSED give
    // the route found at the end. In the fourth, (5,5) lies 5 metres from both ab and bc, so it
    // touches no line.
    struct Case {
        const char* what;
        std::vector<clsDPoint> taps;
        std::int16_t flags;
        std::int32_t code;
    } const refused[] = {
        {"no taps", {}, 0, -15},
        {"one tap", {M(0, 0)}, 0, -15},
        {"closed needs three", {M(0, 0), M(10, 10)}, ROUTE_CLOSED, -15},
        {"a tap off the network", {M(0, 0), M(5, 5)}, 0, ROUTE_TAP_OFF_NETWORK},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.what);
        Tap(k.taps);
        EXPECT_EQ(Code("BuildRouteFromTaps", {S(k.flags)}), k.code);
        // The walk is as it was.
        EXPECT_EQ(Here(), "10,0");
        EXPECT_EQ(walk->GetStepCount(), 1);
    }
    // The route found becomes the walk.
    Tap({M(0, 0), M(10, 10)});
    EXPECT_EQ(Code("BuildRouteFromTaps", {S(0)}), ROUTE_FOUND);
    EXPECT_EQ(RoutePoints(Traverse().call("Route")), "0,0 10,0 10,10");
    EXPECT_EQ(Here(), "10,10");
}

TEST_F(TraverseMembers, TraceRulesReachTheGraph) {
    StartAt(M(0, 0));
    EXPECT_EQ(Traverse().get("TraceRules").iVal, trfDefault);
    // 3 combines trfTX and trfClean. Ending with 0 shows that a put replaces the earlier flags and
    // does not add to them.
    for (std::int16_t rules : {std::int16_t{3}, std::int16_t{trfTX | trfVirtual}, std::int16_t{0}}) {
        SCOPED_TRACE(rules);
        Traverse().put("TraceRules", S(rules));
        EXPECT_EQ(Traverse().get("TraceRules").vt, com::VT_I2);
        EXPECT_EQ(Traverse().get("TraceRules").iVal, rules);
        EXPECT_EQ(walk->GetGraph().GetTraceRules(), rules);
    }
    // Checks that the rule changes how the graph looks up nodes, beyond being stored and read
    // back.
    Traverse().put("TraceRules", S(trfVirtual));
    EXPECT_EQ(walk->GetGraph().GetNodeQueryFlags(), GRAPHQ_SEGMENT_HITS);
}

TEST(TraverseLibrary, TraceRulesFlagsIsPublished) {
    // The whole list is compared, so an added, renamed or reordered name fails. trfVirtual, which
    // the test above sets, is not among the published names.
    EXPECT_EQ(featuretest::PublishedEnumeration("TraceRulesFlags"),
              (std::vector<std::pair<std::string, std::int32_t>>{{"trfDefault", 0}, {"trfTX", 1}, {"trfClean", 2}}));
}

TEST_F(TraverseMembers, EveryMemberOfATraversalWhoseDocumentWentIsAnInvalidObject) {
    StartAt(M(0, 0));
    ASSERT_EQ(Code("Traverse"), TRAVERSE_STEPPED);
    // Taken while the document still lives, because the calls below need an object that outlasts
    // it.
    const Late walker = Traverse();
    // The application is pointed back at the previous document before this one is deleted, so it
    // is not left holding a deleted document. Clearing m_pDoc afterwards does the same for the
    // fixture.
    GetCoreApp()->SetDoc(m_pPrevious);
    m_pWorld.reset();
    delete m_pDoc;
    m_pDoc = nullptr;
    // Each row passes arguments of the number and types its member takes, so that E_INVALID_OBJECT
    // comes from the missing document and not from a badly formed call.
    const std::pair<const char*, std::vector<Variant>> calls[] = {
        {"SetVisualFeedback", {B(true), L(1), L(1)}},
        {"Reset", {}},
        {"Traverse", {}},
        {"TraversePath", {L(1)}},
        {"TraverseLeftRelative", {D(0)}},
        {"TraverseRightRelative", {D(0)}},
        {"TraverseLeft", {}},
        {"TraverseRight", {}},
        {"Backtrack", {}},
        {"RouteFrom", {L(1)}},
        {"Route", {}},
        {"RouteFromToPolyline", {L(1), B(false)}},
        {"RouteToPolyline", {B(false)}},
        {"BuildRouteFromTaps", {S(0)}},
        {"GetRouteAsMapPaths", {}},
    };
    for (const auto& [member, args] : calls)
        EXPECT_EQ(com::failure_of([&] { walker.call(member, args); }), E_INVALID_OBJECT) << member;
    // The property is tried apart from the table because reading and writing it are separate kinds
    // of late-bound call.
    EXPECT_EQ(com::failure_of([&] { walker.get("TraceRules"); }), E_INVALID_OBJECT);
    EXPECT_EQ(com::failure_of([&] { walker.put("TraceRules", S(1)); }), E_INVALID_OBJECT);
}

// ---- Kept past the document ----

// A traversal of the hosted control's document, started at the first line's start and walked
// along it, and what it hands out, kept while the document lives, loses that line and goes:
// every member on an object of its own. The traversal and its junctions answer "Invalid
// object" once the document is gone; the route's paths and points are copies and answer on.
class KeptTraversal : public collectionstest::KeptObjectsTest {
protected:
    // Each call starts a fresh traversal, and walks holds a reference to it. Without that, a
    // junction or route fetched through a temporary Late could outlive the traversal it came from.
    Variant Walked() {
        walks.push_back(document.call("TraceNetworkAt", {Variant(10.0), Variant(10.0)}));
        Late(walks.back()).call("Traverse");
        return walks.back();
    }
    std::vector<Variant> walks;  // what the junctions read: the script keeps them
};

TEST_P(KeptTraversal, TheTraversal) {
    // Checked first and fatally: if no traversal can be started, the member checks would have no
    // object to work on. TryEveryMember is given a function, not this object, so it can ask for a
    // new one whenever it needs it.
    ASSERT_EQ(Walked().vt, com::VT_DISPATCH) << "a junction at the line's end";
    TryEveryMember(IID_IMapTraverse, [&] { return Walked(); }, {{"Direction", Variant(90.0)}});
}

TEST_P(KeptTraversal, ItsJunctions) {
    TryEveryMember(IID_IMapJunction, [&] { return Late(Walked()).get("CurrentJunction"); }, {});
}

TEST_P(KeptTraversal, ItsRoute) {
    // The extra last argument states the different expectation for copies: members answer S_OK
    // where those of the traversal and its junctions would fail. Index is 1 because the paths are
    // counted from 1.
    TryEveryMember(IID_IMapPaths, [&] { return Late(Walked()).call("GetRouteAsMapPaths"); },
                   {{"Index", Variant(std::int32_t{1})}}, {collectionstest::EveryMemberAnswering(IID_IMapPaths, S_OK)});
}

TEST_P(KeptTraversal, ItsRoutesPath) {
    // The path is fetched through two temporaries, the traversal and the route collection, so it
    // also shows that a path answers after its collection has been released.
    TryEveryMember(IID_IMapPath,
                   [&] { return Late(Late(Walked()).call("GetRouteAsMapPaths")).call("Item", {Variant(std::int32_t{1})}); },
                   {}, {collectionstest::EveryMemberAnswering(IID_IMapPath, S_OK)});
}

// Runs each of the four tests above once for every state in kKeptStates, with KeptStateName
// supplying the readable part of the test's name.
INSTANTIATE_TEST_SUITE_P(States, KeptTraversal, ::testing::ValuesIn(collectionstest::kKeptStates),
                         collectionstest::KeptStateName);

}  // namespace
}  // namespace oatraverse_test
