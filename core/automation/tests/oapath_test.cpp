// A route handed out as MapPaths: the copies it holds, Item and For Each, paths outliving
// the collection and the traversal, and the pool that recycles released paths.
#include "core/automation/OAPATH.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OATRAVERSE.h"
#include "core/document/GRAF.h"
#include "core/automation/tests/traverse_testing.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace oapath_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;
using traverse_testing::TraverseTest;

// ab east from a (0,0) to b (10,0), then bc north to c (10,10); the traversal starts at a.
class PathsTest : public TraverseTest {
protected:
    void SetUp() override {
        TraverseTest::SetUp();
        ab = Line("ab", {M(0, 0), M(10, 0)});
        bc = Line("bc", {M(10, 0), M(10, 10)});
        StartAt(M(0, 0));
    }
    // Walks a to b to c and hands out the route.
    Late WalkedRoute() {
        EXPECT_EQ(walk->Traverse(), TRAVERSE_STEPPED);
        EXPECT_EQ(walk->Traverse(), TRAVERSE_TERMINAL);
        Late paths(Traverse().call("GetRouteAsMapPaths"));
        EXPECT_TRUE(paths);
        return paths;
    }

    clsDrawnObject* ab = nullptr;
    clsDrawnObject* bc = nullptr;
};

TEST_F(PathsTest, NoRouteGivesNoCollection) {
    const Variant none = Traverse().call("GetRouteAsMapPaths");
    EXPECT_EQ(none.vt, com::VT_DISPATCH);
    EXPECT_EQ(none.pdispVal, nullptr);
}

TEST_F(PathsTest, TheRouteIsItsPathsInOrderCountedFromOne) {
    Late paths = WalkedRoute();
    ASSERT_EQ(paths.get("Count").lVal, 2);
    struct Expected {
        const clsDrawnObject* feature;
        clsDPoint start, end;
    };
    const Expected expected[] = {{ab, M(0, 0), M(10, 0)}, {bc, M(10, 0), M(10, 10)}};
    for (std::int32_t i = 1; i <= 2; ++i) {
        const Expected& want = expected[i - 1];
        Late path(paths.call("Item", {Variant(i)}));
        ASSERT_TRUE(path) << i;
        EXPECT_EQ(path.get("featureID").lVal, want.feature->GetID()) << i;
        EXPECT_EQ(path.get("AreaID").lVal, want.feature->GetAreaID()) << i;
        EXPECT_DOUBLE_EQ(path.get("StartIdx").dblVal, 0.0) << i;
        EXPECT_DOUBLE_EQ(path.get("EndIdx").dblVal, 1.0) << i;
        EXPECT_DOUBLE_EQ(X(path.get("StartPoint")), ToInterfaceUnits(want.start.x)) << i;
        EXPECT_DOUBLE_EQ(Y(path.get("EndPoint")), ToInterfaceUnits(want.end.y)) << i;
    }
    // Out of range: nothing, and no failure.
    for (std::int32_t index : {0, 3, -1}) {
        const Variant none = paths.call("Item", {Variant(index)});
        EXPECT_EQ(none.vt, com::VT_DISPATCH) << index;
        EXPECT_EQ(none.pdispVal, nullptr) << index;
    }
    // For Each gives the same paths in the same order.
    std::vector<std::int32_t> features;
    paths.for_each([&](const Variant& path) { features.push_back(Late(path).get("featureID").lVal); });
    EXPECT_EQ(features, (std::vector<std::int32_t>{ab->GetID(), bc->GetID()}));
}

// A line walked against the way it was drawn: the path runs from its last vertex back to
// its first.
TEST_F(PathsTest, APathWalkedAgainstItsLineRunsBackAlongIt) {
    clsDrawnObject* back = Line("back", {M(50, 0), M(40, 0)});
    StartAt(M(40, 0));
    ASSERT_EQ(walk->Traverse(), TRAVERSE_TERMINAL);
    Late paths(Traverse().call("GetRouteAsMapPaths"));
    ASSERT_TRUE(paths);
    ASSERT_EQ(paths.get("Count").lVal, 1);
    Late path(paths.call("Item", {Variant(std::int32_t{1})}));
    EXPECT_EQ(path.get("featureID").lVal, back->GetID());
    EXPECT_DOUBLE_EQ(path.get("StartIdx").dblVal, 1.0);
    EXPECT_DOUBLE_EQ(path.get("EndIdx").dblVal, 0.0);
    EXPECT_DOUBLE_EQ(X(path.get("StartPoint")), ToInterfaceUnits(M(40, 0).x));
    EXPECT_DOUBLE_EQ(X(path.get("EndPoint")), ToInterfaceUnits(M(50, 0).x));
}

TEST_F(PathsTest, APathOutlivesItsCollectionAndTheTraversal) {
    Variant second;
    {
        Late paths = WalkedRoute();
        second = paths.call("Item", {Variant(std::int32_t{2})});
    }
    traverse = {};
    Late path(second);
    EXPECT_EQ(path.get("featureID").lVal, bc->GetID());
    EXPECT_DOUBLE_EQ(path.get("EndIdx").dblVal, 1.0);
    EXPECT_DOUBLE_EQ(Y(path.get("EndPoint")), ToInterfaceUnits(M(10, 10).y));
}

TEST_F(PathsTest, AReleasedPathIsReusedForTheNext) {
    Late paths = WalkedRoute();
    IDispatch* first = nullptr;
    {
        const Variant path = paths.call("Item", {Variant(std::int32_t{1})});
        first = path.pdispVal;
        EXPECT_EQ(Late(path).get("featureID").lVal, ab->GetID());
    }
    const std::size_t spares = SpareMapPathCount();
    EXPECT_GE(spares, 1u);
    // The spare comes back holding the next path's values, its only reference the caller's.
    const Variant next = paths.call("Item", {Variant(std::int32_t{2})});
    EXPECT_EQ(next.pdispVal, first);
    EXPECT_EQ(SpareMapPathCount(), spares - 1);
    EXPECT_EQ(Late(next).get("featureID").lVal, bc->GetID());
    next.pdispVal->AddRef();
    EXPECT_EQ(next.pdispVal->Release(), 1u);
    // Two alive at once are two objects.
    const Variant other = paths.call("Item", {Variant(std::int32_t{1})});
    EXPECT_NE(other.pdispVal, next.pdispVal);
}

}  // namespace
}  // namespace oapath_test
