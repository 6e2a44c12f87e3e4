// What the dimension cards' tests share: the real main window over its document, shown, with
// the form controls' edit boxes for the cards' fields, the Errors rows the cards' results are
// reported by and the user's units in metres and degrees; afterwards the units, the tolerance
// answers and the dimension form as they were.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

#include "lib/units/UNITS.h"
#include "platform/forms/app.h"
#include "platform/testing/testing.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace dimension_testing {

class DimensionCardTest : public mainwin_testing::MainWindowTest {
protected:
    // shapes: the user's symbol file, which the document reads when it is made (none for "").
    // errorRows: "number, 'message'" rows of the configuration's Errors table.
    void SetUpWindow(std::string_view shapes, std::initializer_list<const char*> errorRows) {
        if (!shapes.empty()) {
            const std::filesystem::path symbols = platform::testing::testHome() / "symbols";
            std::filesystem::create_directories(symbols);
            std::ofstream(symbols / "orbelgis.sym", std::ios::binary) << shapes;
        }
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(mainwin_testing::RegisterServerModule(FORMWIDGETS_MODULE_FILE));
        OpenWindowDocument();
        window_->Move(0, 0, 12000, 9000);
        window_->Show();
        for (const char* row : errorRows)
            DBMGR_MODULE::ConfigDB->execute(std::string("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (") +
                                            row + ")");
        units::cUnitsFunctions& u = Units();
        keptDistance_ = u.CurrentDistanceUnits();
        keptAngle_ = u.CurrentAngleUnits();
        u.setCurrentDistanceUnits(units::DISTANCE_METERS);
        u.setCurrentAngleUnits(units::ANGLE_DEGREES);
    }
    void TearDown() override {
        HOOKS_MODULE::ToleranceCheckAnswer = true;
        TREVAST_MODULE::ToleranceAccepted = false;
        Units().setCurrentDistanceUnits(keptDistance_);
        Units().setCurrentAngleUnits(keptAngle_);
        if (Form().loaded()) Form().Unload();
        MainWindowTest::TearDown();
    }

    static frmDimension& Form() { return platform::forms::ThisModule().instance<frmDimension>(); }
    static units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }

private:
    units::DistanceType keptDistance_ = units::DISTANCE_METERS;
    units::AngleType keptAngle_ = units::ANGLE_DEGREES;
};

}  // namespace dimension_testing
