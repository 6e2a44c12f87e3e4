// The area calculator on the real main window and document: taps made on the engine's tap
// stack, features added and selected as the user's commands do, the form's controls operated;
// areas judged against GEOS, the stored rows read back from the SQLite file.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/frmCalcArea.h"
#include "vanilla/editing/tests/enquiry_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using Ring = std::vector<std::pair<double, double>>;

// Named for this file: the folder's tests compile in unity batches.
units::cUnitsFunctions& AreaUnits() { return CONFIG_MODULE::UnitsLibrary(); }

// GEOSArea of the polygon whose shell is the ring (closed here).
double GeosArea(const Ring& ring) {
    GEOSContextHandle_t handle = GEOS_init_r();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(handle, static_cast<unsigned>(ring.size() + 1), 2);
    for (std::size_t i = 0; i <= ring.size(); ++i) {
        const auto& [x, y] = ring[i % ring.size()];
        GEOSCoordSeq_setXY_r(handle, seq, static_cast<unsigned>(i), x, y);
    }
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(handle, seq);
    GEOSGeometry* polygon = GEOSGeom_createPolygon_r(handle, shell, nullptr, 0);
    double area = -1;
    EXPECT_EQ(GEOSArea_r(handle, polygon, &area), 1);
    GEOSGeom_destroy_r(handle, polygon);
    GEOS_finish_r(handle);
    return area;
}

// A simple ring of 3 to 12 whole-millimetre points: a star about a centre, its corners at
// increasing angles, either way round.
Ring RandomRing(std::mt19937& random) {
    std::uniform_int_distribution<int> corners(3, 12);
    std::uniform_real_distribution<double> radius(2000, 40000), centre(-1e6, 1e6);
    const int n = corners(random);
    const double cx = std::round(centre(random)), cy = std::round(centre(random));
    const bool clockwise = random() % 2 == 0;
    Ring ring;
    for (int i = 0; i < n; ++i) {
        const double angle = (clockwise ? -1 : 1) * 2 * M_PI * (i + 0.5 * std::uniform_real_distribution<double>(0, 1)(random)) / n;
        const double r = radius(random);
        ring.emplace_back(std::round(cx + r * std::cos(angle)), std::round(cy + r * std::sin(angle)));
    }
    return ring;
}

class CalcArea : public enquiry_testing::EnquiryWindowTest {
protected:
    void SetUp() override {
        EnquiryWindowTest::SetUp();
        // CAPTURE: the selection can be measured.
        m::OpMode = 3;
        AreaUnits().setCurrentDistanceUnits(units::DISTANCE_METERS);
    }
    void TearDown() override {
        if (forms::ThisModule().instance<frmCalcArea>().loaded()) forms::ThisModule().instance<frmCalcArea>().Unload();
        m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
        AreaUnits().setCurrentDistanceUnits(units::DISTANCE_METERS);
        EnquiryWindowTest::TearDown();
    }
    frmCalcArea& Calculator() {
        frmCalcArea& calculator = forms::ThisModule().instance<frmCalcArea>();
        if (!calculator.loaded()) calculator.Show();
        return calculator;
    }
    void Tap(double x, double y) { document.call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); }
    void Taps(const Ring& ring) {
        document.call("TapsClear");
        for (const auto& [x, y] : ring) Tap(x, y);
    }
    void Select(const Late& feature) {
        document.call("SelectFeature", {feature.get("AreaID"), feature.get("ID")});
    }
    static bool Closed(const Late& feature) { return vb::CBool(Late(feature.get("PointsList")).get("Closed")); }
    static std::string Text(const Variant& value) {
        if (value.vt == com::VT_NULL) return "Null";
        try {
            return vb::CStr(value);
        } catch (const vb::VbError&) {
            return "vt" + std::to_string(value.vt);
        }
    }
    static std::string AreaText(double sqrmm) { return AreaUnits().FromSqrMillimetersTxt(sqrmm); }

    // All that measuring could have written: the stored file, the area table as the program
    // reads it, the engine's changed features and its undo history.
    std::string Written() {
        // The stored rows of every table, as the file holds them.
        std::string out;
        const std::string dump = docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, ".dump");
        for (std::size_t at = 0; at < dump.size();) {
            const std::size_t end = std::min(dump.find('\n', at), dump.size());
            if (dump.compare(at, 12, "INSERT INTO ") == 0) out += dump.substr(at, end - at) + "\n";
            at = end + 1;
        }
        auto rows = AREAS_MODULE::AreaTableDatabase(AREAS_MODULE::CurrentAreaID)
                        .open_recordset(AREAS_MODULE::AreaTableName(AREAS_MODULE::CurrentAreaID),
                                        platform::dao::Database::Kind::Snapshot);
        for (; !rows->eof(); rows->move_next())
            for (int i = 0; i < rows->fields().count(); ++i) out += "|" + Text(rows->fields().at(i).value());
        const Late changed = ENGINECALL::ObjectOf(document.get("ChangedFeatures"));
        out += "\nchanged " + (changed ? vb::CStr(changed.get("Count")) : std::string("none"));
        const Late undo = ENGINECALL::ObjectOf(document.get("Undo"));
        out += "\nundo " + vb::CStr(undo.get("Serial")) + " " + W().mnuEditUndo().Caption();
        return out;
    }
};

// The taps area in both directions, far out on the grid, and for too few taps; the shown text
// is the units service's.
TEST_F(CalcArea, TheTapsAreaIsTheRingOfAllTaps) {
    const struct {
        const char* name;
        Ring taps;
        double area;
    } cases[] = {
        {"three taps", {{0, 0}, {1000, 0}, {0, 1000}}, 500000},
        {"the same the other way", {{0, 1000}, {1000, 0}, {0, 0}}, 500000},
        {"a square", {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, 4e6},
        {"far out on the grid", {{7e8, 3e8}, {7e8 + 1000, 3e8}, {7e8, 3e8 + 1000}}, 500000},
        {"two taps", {{0, 0}, {1000, 0}}, 0},
        {"one tap", {{1000, 1000}}, 0},
        {"none", {}, 0},
    };
    frmCalcArea& calculator = Calculator();
    calculator.TapsArea().setValue(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each tap tells the loaded calculator to measure afresh.
        Taps(c.taps);
        EXPECT_EQ(calculator.TapsAreaValue, c.area);
        EXPECT_EQ(calculator.lblSelArea().Caption(), AreaText(c.area));
        EXPECT_EQ(calculator.Signal().Text(), "");
    }
}

// 100 random simple rings tapped: the taps area is GEOS's area of the ring.
TEST_F(CalcArea, TheTapsAreaIsGeosAreaOfTheRing) {
    std::mt19937 random(152);
    for (int i = 0; i < 100; ++i) {
        const Ring ring = RandomRing(random);
        Taps(ring);
        const double geos = GeosArea(ring);
        EXPECT_NEAR(frmCalcArea::ComputeTapsArea(), geos, geos * 1e-12) << "ring " << i;
    }
}

// Plus twice and Minus once with a measurement of 10 leave 10; Zero clears the total.
TEST_F(CalcArea, PlusMinusAndZeroKeepTheTotal) {
    frmCalcArea& calculator = Calculator();
    calculator.TapsArea().setValue(true);
    Taps({{0, 0}, {10, 0}, {0, 2}});
    ASSERT_EQ(calculator.TapsAreaValue, 10);
    calculator.cmdPlus().setValue(true);
    calculator.cmdPlus().setValue(true);
    EXPECT_EQ(calculator.Total, 20);
    calculator.cmdMinus().setValue(true);
    EXPECT_EQ(calculator.Total, 10);
    EXPECT_EQ(calculator.lblArea().Caption(), AreaText(10));
    calculator.cmdReset().setValue(true);
    EXPECT_EQ(calculator.Total, 0);
    EXPECT_EQ(calculator.lblArea().Caption(), AreaText(0));
    // Closing loses the total; the next load starts from nothing.
    calculator.cmdPlus().setValue(true);
    calculator.Unload();
    EXPECT_EQ(Calculator().Total, 0);
    EXPECT_EQ(calculator.lblArea().Caption(), AreaText(0));
}

// Closed features count as the engine measures them; an open polyline only with the box
// ticked or grey, as the triangle of its points, and it stays open. No selection measures 0.
TEST_F(CalcArea, OpenPolylinesCountOnlyWhenAsked) {
    const Late square = Line({{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}}, true);
    const Late open = Line({{10000, 0}, {12000, 0}, {10000, 1000}}, false);
    frmCalcArea& calculator = Calculator();
    EXPECT_EQ(calculator.SelectionAreaValue, 0);
    Select(square);
    Select(open);
    const struct {
        std::int16_t box;
        double area;
    } cases[] = {{0, 9e6}, {1, 9e6 + 1e6}, {2, 9e6 + 1e6}, {0, 9e6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        calculator.chkIncOpen().setValue(c.box);
        EXPECT_DOUBLE_EQ(calculator.SelectionAreaValue, c.area);
        EXPECT_EQ(calculator.lblSelArea().Caption(), AreaText(c.area));
        EXPECT_FALSE(Closed(open));
        EXPECT_TRUE(Closed(square));
    }
}

// A selection of open and closed polylines measures the sum of GEOS's areas of the polygons
// made from their points.
TEST_F(CalcArea, TheSelectionAreaIsGeosAreaOfEachPolygon) {
    std::mt19937 random(118);
    double expected = 0;
    for (int i = 0; i < 20; ++i) {
        const Ring ring = RandomRing(random);
        Select(Line(ring, i % 3 == 0));
        expected += GeosArea(ring);
    }
    frmCalcArea& calculator = Calculator();
    calculator.chkIncOpen().setValue(1);
    EXPECT_NEAR(calculator.SelectionAreaValue, expected, expected * 1e-9);
    EXPECT_NEAR(calculator.SelectionArea(), expected, expected * 1e-9);
}

// Measuring with open polylines writes nothing: not the stored rows, not the changed
// features, not the undo history; in a writable document or a read-only one.
TEST_F(CalcArea, IncludingOpenPolylinesWritesNothing) {
    const Late square = Line({{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}}, true);
    const Late open = Line({{10000, 0}, {12000, 0}, {10000, 1000}}, false);
    const Late other = Line({{20000, 0}, {24000, 0}, {24000, 1000}, {20000, 3000}}, false);
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        if (readOnly) m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 1);
        document.call("SelectionClear");
        for (const Late* feature : {&square, &open, &other}) Select(*feature);
        ASSERT_EQ(vb::CLng(document.get("SelectionSize")), 3);
        const std::string before = Written();
        frmCalcArea& calculator = Calculator();
        calculator.chkIncOpen().setValue(1);
        const int refreshes = calculator.Refreshes;
        calculator.Signal().setText("REFRESH");
        // No feature changed: the engine reported none back.
        EXPECT_EQ(calculator.Refreshes, refreshes + 1);
        calculator.cmdReset().setValue(true);
        EXPECT_DOUBLE_EQ(calculator.SelectionAreaValue, 9e6 + 1e6 + 8e6);
        calculator.chkIncOpen().setValue(0);
        EXPECT_EQ(Written(), before);
        EXPECT_FALSE(Closed(open));
        EXPECT_FALSE(Closed(other));
        calculator.Unload();
    }
}

// In VIEW the selection cannot be measured: its option and the box are off and the taps are
// measured at once.
TEST_F(CalcArea, InViewTheTapsAreMeasuredAtOnce) {
    Taps({{0, 0}, {1000, 0}, {0, 1000}});
    m::OpMode = 0;
    frmCalcArea& calculator = Calculator();
    EXPECT_FALSE(calculator.SelectedArea().Enabled());
    EXPECT_FALSE(calculator.chkIncOpen().Enabled());
    EXPECT_TRUE(calculator.TapsArea().Value());
    EXPECT_EQ(calculator.TapsAreaValue, 500000);
    EXPECT_EQ(calculator.lblSelArea().Caption(), AreaText(500000));

    // Taps made by clicks on the map are measured as they come.
    document.call("TapsClear");
    const double side = 100 * pixel;
    // The control decides on a click once the double-click time is past.
    platform::sys::useManualClock(true);
    for (const auto& [x, y] : Ring{{5000, 5000}, {5000 + side, 5000}, {5000 + side, 5000 + side}})
        mainwin_testing::ClickMapAt(W(), x, y);
    platform::sys::useManualClock(false);
    ASSERT_EQ(vb::CLng(document.get("TapCount")), 3);
    EXPECT_NEAR(calculator.TapsAreaValue, side * side / 2, side * side / 50);
    EXPECT_EQ(calculator.lblSelArea().Caption(), AreaText(calculator.TapsAreaValue));
}

// UNITS redraws both values in the new unit and lays the unit labels out again; the form is
// never narrower than its least width and always its one height.
TEST_F(CalcArea, UnitsAndResizeLayTheLabelsOut) {
    frmCalcArea& calculator = Calculator();
    calculator.TapsArea().setValue(true);
    Taps({{0, 0}, {1000, 0}, {0, 1000}});
    calculator.cmdPlus().setValue(true);
    const std::string metres = AreaText(500000);
    ASSERT_EQ(calculator.lblArea().Caption(), metres);
    AreaUnits().setCurrentDistanceUnits(units::DISTANCE_FEET);
    ASSERT_NE(AreaText(500000), metres);
    calculator.Signal().setText("Units");
    EXPECT_EQ(calculator.Signal().Text(), "");
    EXPECT_EQ(calculator.lblArea().Caption(), AreaText(500000));
    EXPECT_EQ(calculator.lblSelArea().Caption(), AreaText(500000));
    EXPECT_EQ(calculator.lblAreaUnits().Caption(), *AreaUnits().distanceUnitsShortLabelText());
    EXPECT_EQ(calculator.lblDisplayUnits().Caption(), *AreaUnits().distanceUnitsShortLabelText());

    const double px = SCREEN_MODULE::TwipsPerPixelX();
    const struct {
        double width, height, expectedWidth;
    } sizes[] = {{1000, 5000, 3285}, {6000, 1000, 6000}, {3285, 2790, 3285}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.width);
        calculator.Move(forms::kOmitted, forms::kOmitted, s.width, s.height);
        EXPECT_EQ(calculator.Width(), s.expectedWidth);
        EXPECT_EQ(calculator.Height(), 2790);
        EXPECT_EQ(calculator.lblArea().Width(),
                  s.expectedWidth - (calculator.lblDisplayUnits().Width() + calculator.lblDisplaySqrd().Width() + 13 * px));
        EXPECT_EQ(calculator.lblDisplayUnits().Left(), calculator.lblArea().Left() + calculator.lblArea().Width() + 2 * px);
        EXPECT_EQ(calculator.lblSelArea().Width(),
                  s.expectedWidth - (calculator.lblAreaUnits().Width() + calculator.lblAreaSqrd().Width() + 100 * px));
        EXPECT_EQ(calculator.lblAreaSqrd().Left(),
                  calculator.lblAreaUnits().Left() + calculator.lblAreaUnits().Width() + px);
    }
}

// While an area is being unloaded a word is neither heard nor emptied.
TEST_F(CalcArea, WordsWaitWhileAnAreaUnloads) {
    frmCalcArea& calculator = Calculator();
    calculator.TapsArea().setValue(true);
    m::AreaUnloading = true;
    Taps({{0, 0}, {1000, 0}, {0, 1000}});
    EXPECT_EQ(calculator.Signal().Text(), "REFRESH");
    EXPECT_EQ(calculator.TapsAreaValue, 0);
    m::AreaUnloading = false;
}

TEST_F(CalcArea, TheWindowLooksAsItsGolden) {
    Select(Line({{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}}, true));
    frmCalcArea& calculator = Calculator();
    calculator.cmdPlus().setValue(true);
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(calculator.widget()), "calc_area"));
}

}  // namespace
