// What the tolerance window's tests share: the real main window shown at a known place as the
// active view with metres as the distance unit, and afterwards the unit, the views, aForm, the
// answer, the tolerance window and the dimension form all put back.
#pragma once

#include <gtest/gtest.h>

#include "lib/units/UNITS.h"
#include "platform/forms/app.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/editing/frmTolerance.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace tolerance_testing {

class ToleranceTest : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        window_->Move(600, 450, 12000, 9000);
        window_->Show();
        TREVAST_MODULE::SetActiveViewForm(window_.get());
        units().SetDistanceUnits(units::DISTANCE_METERS);
    }
    void TearDown() override {
        units().SetDistanceUnits(units::DISTANCE_METERS);
        TREVAST_MODULE::SetActiveViewForm(nullptr);
        TREVAST_MODULE::aForm = nullptr;
        TREVAST_MODULE::ToleranceAccepted = false;
        Window().Unload();
        Dimension().Unload();
        MainWindowTest::TearDown();
    }
    static units::cUnitsFunctions& units() { return CONFIG_MODULE::UnitsLibrary(); }
    static frmTolerance& Window() { return platform::forms::ThisModule().instance<frmTolerance>(); }
    static frmDimension& Dimension() { return platform::forms::ThisModule().instance<frmDimension>(); }
};

}  // namespace tolerance_testing
