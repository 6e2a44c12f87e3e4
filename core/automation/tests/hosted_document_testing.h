// A control in the offscreen test host, with an advised event sink, its view and the
// automation document of that view: for members whose effects the control reports as events.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/automation/OADOC.h"
#include "core/automation/OARENDER.h"
#include "core/view/OCX.h"
#include "core/view/tests/ocx_testing.h"
#include "platform/com/object.h"

namespace hosteddoc {

namespace com = platform::com;

class HostedDocumentTest : public ocxtest::ControlTest {
protected:
    void SetUp() override {
        ocxtest::ControlTest::SetUp();
        advised = ocxtest::Advised(sink);
        IMapView* view = nullptr;
        ASSERT_EQ(advised->control->get_View(&view), S_OK);
        mapView = com::Ptr<IMapView>::adopt(view);
        IMapDocument* made = nullptr;
        ASSERT_EQ(mapView->get_Document(&made), S_OK);
        face = com::Ptr<IMapDocument>::adopt(made);
    }
    void TearDown() override {
        face = {};
        mapView = {};
        advised.reset();
    }
    // The operation codes the control told of, begun and ended.
    std::vector<std::pair<com::DISPID, std::int32_t>> Operations() const {
        std::vector<std::pair<com::DISPID, std::int32_t>> out;
        for (const auto& e : sink.events)
            if (e.id == OPERATION_START || e.id == OPERATION_END) out.emplace_back(e.id, e.args[0].lVal);
        return out;
    }

    static constexpr com::DISPID PROTECTION_VIOLATION = 26, OPERATION_START = 37, OPERATION_END = 38;

    ocxtest::RecordingSink sink;  // first: it outlives the control
    std::unique_ptr<ocxtest::AdvisedControl> advised;
    com::Ptr<IMapView> mapView;
    com::Ptr<IMapDocument> face;
};

}  // namespace hosteddoc
