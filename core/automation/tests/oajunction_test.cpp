// MapJunction over a small line network, and the traversal members that hand junctions out,
// called late-bound as a script would.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "core/automation/OABASE.h"
#include "core/automation/OATRAVERSE.h"
#include "core/document/GRAF.h"
#include "core/document/tests/network_testing.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace oajunction_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;
using network_testing::NetworkTest;

// Three lines meeting at o (0,0): east to e (10,0), north to n (0,10), and on from e to f
// (20,0); the traversal starts at o.
class JunctionTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        Line("oe", {M(0, 0), M(10, 0)});
        Line("on", {M(0, 0), M(0, 10)});
        Line("ef", {M(10, 0), M(20, 0)});
        auto trace = std::make_unique<clsNetworkTrace>(trfDefault);
        ASSERT_TRUE(trace->StartAt(M(0, 0)));
        walk = trace.get();
        traverse = Ptr<IMapTraverse>::adopt(NewMapTraverse(trace.release()));
        ASSERT_TRUE(traverse);
    }
    // The traversal goes before the document and its lines.
    void TearDown() override {
        traverse = {};
        NetworkTest::TearDown();
    }
    Late Traverse() const { return Late(static_cast<IDispatch*>(traverse.get())); }

    Ptr<IMapTraverse> traverse;
    clsNetworkTrace* walk = nullptr;  // owned by the traversal
};

TEST_F(JunctionTest, TheTraversalOwnsItsTraceAndStoresItsFeedback) {
    EXPECT_EQ(GetTraceOfMapTraverse(traverse.get()), walk);
    EXPECT_EQ(GetTraceOfMapTraverse(nullptr), nullptr);
    Traverse().call("SetVisualFeedback", {Variant(true), Variant(std::int32_t{7}), Variant(std::int32_t{9})});
    EXPECT_TRUE(walk->IsVisualFeedbackOn());
    EXPECT_EQ(walk->GetStepDelay(), 7);
    EXPECT_EQ(walk->GetJunctionDelay(), 9);
}

}  // namespace
}  // namespace oajunction_test
