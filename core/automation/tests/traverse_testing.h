// Shared by the traversal object tests: a current document with named lines and a MapTraverse
// that owns a network trace started at a point.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/automation/OABASE.h"
#include "core/automation/OATRAVERSE.h"
#include "core/document/GRAF.h"
#include "core/document/tests/network_testing.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace traverse_testing {

class TraverseTest : public network_testing::NetworkTest {
protected:
    // The traversal, its trace started at the point (the lines drawn first).
    void StartAt(const clsDPoint& point) {
        auto trace = std::make_unique<clsNetworkTrace>(trfDefault);
        ASSERT_TRUE(trace->StartAt(point));
        walk = trace.get();
        traverse = platform::com::Ptr<IMapTraverse>::adopt(NewMapTraverse(trace.release()));
        ASSERT_TRUE(traverse);
    }
    // The traversal goes before the document and its lines.
    void TearDown() override {
        traverse = {};
        NetworkTest::TearDown();
    }
    platform::com::Late Traverse() const { return platform::com::Late(static_cast<IDispatch*>(traverse.get())); }
    // A MapPoint's interface coordinates.
    static double X(const VARIANT& point) { return platform::com::Late(point).get("X").dblVal; }
    static double Y(const VARIANT& point) { return platform::com::Late(point).get("Y").dblVal; }

    platform::com::Ptr<IMapTraverse> traverse;
    clsNetworkTrace* walk = nullptr;  // owned by the traversal
};

}  // namespace traverse_testing
