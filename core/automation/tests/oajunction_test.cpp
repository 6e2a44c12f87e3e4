// MapJunction over a small line network, and the traversal members that hand junctions out,
// called late-bound as a script would.
#include "core/automation/OAJUNCTION.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OATRAVERSE.h"
#include "core/document/GRAF.h"
#include "core/automation/tests/traverse_testing.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace oajunction_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;
using traverse_testing::TraverseTest;

Variant Long(std::int32_t value) { return Variant(value); }

// Three lines: oe east from o (0,0) to e (10,0), on north from o to n (0,10), ef on east
// from e to f (20,0). The traversal starts at o.
class JunctionTest : public TraverseTest {
protected:
    void SetUp() override {
        TraverseTest::SetUp();
        oe = Line("oe", {M(0, 0), M(10, 0)});
        on = Line("on", {M(0, 0), M(0, 10)});
        ef = Line("ef", {M(10, 0), M(20, 0)});
        StartAt(M(0, 0));
    }
    Late Junction(const char* which) const {
        Late junction(Traverse().get(which));
        EXPECT_TRUE(junction) << which;
        return junction;
    }
    // The path of the graph junction along the feature.
    static const clsGraphPath* PathAlong(const clsGraphJunction* junction, const clsDrawnObject* feature) {
        for (const clsGraphPath* p = junction->NextPath(nullptr); p; p = junction->NextPath(p))
            if (p->GetFeature() == feature) return p;
        return nullptr;
    }

    clsDrawnObject* oe = nullptr;
    clsDrawnObject* on = nullptr;
    clsDrawnObject* ef = nullptr;
};

TEST_F(JunctionTest, TheTraversalOwnsItsTraceAndStoresItsFeedback) {
    EXPECT_EQ(GetTraceOfMapTraverse(traverse.get()), walk);
    EXPECT_EQ(GetTraceOfMapTraverse(nullptr), nullptr);
    Traverse().call("SetVisualFeedback", {Variant(true), Long(7), Long(9)});
    EXPECT_TRUE(walk->IsVisualFeedbackOn());
    EXPECT_EQ(walk->GetStepDelay(), 7);
    EXPECT_EQ(walk->GetJunctionDelay(), 9);
}

TEST_F(JunctionTest, CurrentAndRootJunctionsFollowTheWalk) {
    const clsGraphJunction* root = walk->GetRootJunction();
    EXPECT_EQ(Junction("RootJunction").get("ID").lVal, root->GetID());
    EXPECT_EQ(Junction("CurrentJunction").get("ID").lVal, root->GetID());
    // Each read is a new object over the same junction.
    EXPECT_NE(Traverse().get("RootJunction").pdispVal, Traverse().get("RootJunction").pdispVal);

    ASSERT_EQ(walk->TraversePath(PathAlong(root, oe)->GetID()), TRAVERSE_STEPPED);
    EXPECT_EQ(Junction("CurrentJunction").get("ID").lVal, walk->GetCurrentJunction()->GetID());
    EXPECT_EQ(Junction("RootJunction").get("ID").lVal, root->GetID());
    const Variant node = Junction("CurrentJunction").get("Node");
    EXPECT_DOUBLE_EQ(X(node), ToInterfaceUnits(M(10, 0).x));
    EXPECT_DOUBLE_EQ(Y(node), 0.0);

    // A traversal not started has neither.
    Ptr<IMapTraverse> idle = Ptr<IMapTraverse>::adopt(NewMapTraverse(new clsNetworkTrace(trfDefault)));
    ASSERT_TRUE(idle);
    Late lateIdle(static_cast<IDispatch*>(idle.get()));
    EXPECT_EQ(lateIdle.get("CurrentJunction").vt, com::VT_DISPATCH);
    EXPECT_EQ(lateIdle.get("CurrentJunction").pdispVal, nullptr);
    EXPECT_EQ(lateIdle.get("RootJunction").pdispVal, nullptr);
}

TEST_F(JunctionTest, TheCursorWalksThePathsAndRoundAgain) {
    const clsGraphJunction* root = walk->GetRootJunction();
    Late o = Junction("RootJunction");
    EXPECT_FALSE(o.call("IsTerminal").boolVal);
    EXPECT_EQ(o.get("PathCount").iVal, 2);
    EXPECT_EQ(o.get("UntraversedPathCount").iVal, 2);
    EXPECT_EQ(o.get("StubPathCount").iVal, 0);
    EXPECT_EQ(o.get("CurrentPath").lVal, 0);

    // In chain order, then past the last: false and no cursor, and the next starts again.
    std::vector<std::int32_t> chain;
    for (const clsGraphPath* p = root->NextPath(nullptr); p; p = root->NextPath(p)) chain.push_back(p->GetID());
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_TRUE(o.call("FirstPath").boolVal);
    EXPECT_EQ(o.get("CurrentPath").lVal, chain[0]);
    EXPECT_TRUE(o.call("NextPath").boolVal);
    EXPECT_EQ(o.get("PathID").lVal, chain[1]);
    EXPECT_FALSE(o.call("NextPath").boolVal);
    EXPECT_EQ(o.get("CurrentPath").lVal, 0);
    EXPECT_TRUE(o.call("NextPath").boolVal);
    EXPECT_EQ(o.get("CurrentPath").lVal, chain[0]);

    // By ID: a path of the junction, then one it does not have, which clears the cursor.
    o.put("CurrentPath", Long(chain[1]));
    EXPECT_EQ(o.get("CurrentPath").lVal, chain[1]);
    o.put("CurrentPath", Long(chain[0] + chain[1] + 1000));
    EXPECT_EQ(o.get("CurrentPath").lVal, 0);
    EXPECT_TRUE(o.call("IncludesPath", {Long(chain[0])}).boolVal);
    EXPECT_FALSE(o.call("IncludesPath", {Long(-1)}).boolVal);
    // Never equal, even to its own ID.
    EXPECT_FALSE(o.call("IsEqualTo", {o.get("ID")}).boolVal);
    EXPECT_FALSE(o.call("IsEqualTo", {Long(-1)}).boolVal);
}

TEST_F(JunctionTest, ThePathMembersReadTheCursorsPath) {
    const clsGraphJunction* root = walk->GetRootJunction();
    const clsGraphPath* north = PathAlong(root, on);
    ASSERT_NE(north, nullptr);
    Late o = Junction("RootJunction");
    o.put("CurrentPath", Long(north->GetID()));

    EXPECT_EQ(Late(o.get("PathFeature")).get("ID").lVal, on->GetID());
    EXPECT_TRUE(o.call("PathIsKindOf", {Long(on->GetClassID())}).boolVal);
    EXPECT_FALSE(o.call("PathIsKindOf", {Long(-12345)}).boolVal);
    EXPECT_FALSE(o.get("PathIsStub").boolVal);
    EXPECT_DOUBLE_EQ(o.get("PathLength").dblVal, north->GetLength());  // internal units
    EXPECT_DOUBLE_EQ(o.get("PathStartDirection").dblVal, 90.0);
    EXPECT_DOUBLE_EQ(o.get("PathEndDirection").dblVal, 90.0);
    EXPECT_DOUBLE_EQ(o.get("PathStartIndex").dblVal, 0.0);
    EXPECT_DOUBLE_EQ(o.get("PathEndIndex").dblVal, 1.0);
    EXPECT_DOUBLE_EQ(Y(o.get("PathStart")), 0.0);
    EXPECT_DOUBLE_EQ(Y(o.get("PathEnd")), ToInterfaceUnits(M(0, 10).y));

    // Untraced: no far junction yet, and no failure.
    EXPECT_FALSE(o.get("PathIsTraced").boolVal);
    const Variant none = o.get("PathNextJunction");
    EXPECT_EQ(none.vt, com::VT_DISPATCH);
    EXPECT_EQ(none.pdispVal, nullptr);

    // The flag and the data belong to the graph's path: the walk sees them.
    o.put("PathData", Long(42));
    EXPECT_EQ(north->GetData(), 42);
    EXPECT_EQ(o.get("PathData").lVal, 42);
    o.put("PathIsTraversed", Variant(true));
    EXPECT_TRUE(north->IsTraversed());
    EXPECT_EQ(o.get("UntraversedPathCount").iVal, 1);
    ASSERT_EQ(walk->Traverse(), TRAVERSE_STEPPED);  // so along oe, the only one left
    EXPECT_EQ(walk->GetArrivalPath(), PathAlong(root, oe));

    // Traced now: its far junction is the walk's current one, itself a window with a cursor.
    o.put("CurrentPath", Long(walk->GetArrivalPath()->GetID()));
    EXPECT_TRUE(o.get("PathIsTraced").boolVal);
    Late e(o.get("PathNextJunction"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e.get("ID").lVal, walk->GetCurrentJunction()->GetID());
    EXPECT_EQ(e.get("CurrentPath").lVal, 0);
    EXPECT_DOUBLE_EQ(o.get("PathStartDirection").dblVal, 0.0);
}

TEST_F(JunctionTest, ATerminalJunctionAndNoCursorGiveTheNeutralAnswers) {
    // Along oe and on along ef to the dead end at f.
    const clsGraphJunction* root = walk->GetRootJunction();
    ASSERT_EQ(walk->TraversePath(PathAlong(root, oe)->GetID()), TRAVERSE_STEPPED);
    ASSERT_EQ(walk->Traverse(), TRAVERSE_TERMINAL);
    Late f = Junction("CurrentJunction");
    EXPECT_TRUE(f.call("IsTerminal").boolVal);
    EXPECT_EQ(f.get("PathCount").iVal, 0);
    EXPECT_FALSE(f.call("FirstPath").boolVal);
    EXPECT_FALSE(f.call("NextPath").boolVal);
    EXPECT_DOUBLE_EQ(X(f.get("Node")), ToInterfaceUnits(M(20, 0).x));

    // What every path member answers without a cursor, on the terminal and on a junction
    // with paths whose cursor was never set.
    for (Late j : {f, Junction("RootJunction")}) {
        EXPECT_EQ(j.get("CurrentPath").lVal, 0);
        EXPECT_EQ(j.get("PathID").lVal, 0);
        EXPECT_TRUE(j.get("PathIsStub").boolVal);
        EXPECT_FALSE(j.get("PathIsTraced").boolVal);
        EXPECT_FALSE(j.get("PathIsTraversed").boolVal);
        EXPECT_FALSE(j.call("PathIsKindOf", {Long(oe->GetClassID())}).boolVal);
        EXPECT_EQ(j.get("PathLength").dblVal, 0.0);
        EXPECT_EQ(j.get("PathStartDirection").dblVal, 0.0);
        EXPECT_EQ(j.get("PathEndDirection").dblVal, 0.0);
        EXPECT_EQ(j.get("PathStartIndex").dblVal, 1e308);
        EXPECT_EQ(j.get("PathEndIndex").dblVal, 1e308);
        EXPECT_EQ(j.get("PathData").lVal, 0);
        EXPECT_EQ(j.get("PathNextJunction").pdispVal, nullptr);
        EXPECT_EQ(X(j.get("PathStart")), 0.0);
        EXPECT_EQ(Y(j.get("PathEnd")), 0.0);
        // The feature: S_FALSE and nothing; the setters change nothing.
        Ptr<IMapJunction> raw;
        ASSERT_EQ(j.object()->QueryInterface(IID_IMapJunction, raw.put_void()), S_OK);
        IMapFeature* feature = reinterpret_cast<IMapFeature*>(1);
        EXPECT_EQ(raw->get_PathFeature(&feature), S_FALSE);
        EXPECT_EQ(feature, nullptr);
        j.put("PathData", Long(5));
        j.put("PathIsTraversed", Variant(true));
        EXPECT_EQ(j.get("PathData").lVal, 0);
    }
    for (const clsGraphPath* p = root->NextPath(nullptr); p; p = root->NextPath(p)) EXPECT_EQ(p->GetData(), 0);
}

// A junction kept past what it shows answers Invalid object and touches nothing freed (the
// sanitizer build watches): past going back, past its traversal, past its document.
TEST_F(JunctionTest, AJunctionOutlivingItsGraphIsAnInvalidObject) {
    const clsGraphJunction* root = walk->GetRootJunction();
    ASSERT_EQ(walk->TraversePath(PathAlong(root, oe)->GetID()), TRAVERSE_STEPPED);
    Late e = Junction("CurrentJunction");
    e.call("FirstPath");
    Late o = Junction("RootJunction");
    ASSERT_EQ(walk->Backtrack(), TRAVERSE_AT_ROOT);  // e's junction goes with the subtree
    const std::vector<std::string> members = {"ID", "PathCount", "CurrentPath", "PathLength", "PathFeature"};
    for (const std::string& name : members)
        EXPECT_EQ(com::failure_of([&] { e.get(name); }), E_INVALID_OBJECT) << name;
    EXPECT_EQ(o.get("ID").lVal, root->GetID());

    traverse = {};
    for (const std::string& name : members)
        EXPECT_EQ(com::failure_of([&] { o.get(name); }), E_INVALID_OBJECT) << name;
    EXPECT_EQ(com::failure_of([&] { o.call("FirstPath"); }), E_INVALID_OBJECT);
    EXPECT_EQ(com::failure_of([&] { o.put("PathData", Long(1)); }), E_INVALID_OBJECT);
}

TEST_F(JunctionTest, ATraversalAndItsJunctionsFailOnceTheDocumentWent) {
    Late o = Junction("RootJunction");
    Late walker = Traverse();
    GetCoreApp()->SetDoc(m_pPrevious);
    m_pWorld.reset();
    delete m_pDoc;
    m_pDoc = nullptr;
    EXPECT_EQ(com::failure_of([&] { o.get("ID"); }), E_INVALID_OBJECT);
    EXPECT_EQ(com::failure_of([&] { walker.get("CurrentJunction"); }), E_INVALID_OBJECT);
    EXPECT_EQ(com::failure_of([&] { walker.call("GetRouteAsMapPaths"); }), E_INVALID_OBJECT);
    EXPECT_EQ(GetTraceOfMapTraverse(traverse.get()), nullptr);
}

}  // namespace
}  // namespace oajunction_test
