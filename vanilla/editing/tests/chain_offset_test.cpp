// The dimension form's chain and offset card on the real main window, engine and document:
// dimensions made from taps through the Taps menu, the points the card places judged against
// GEOS, "From Tap" and its way back, the tie-out with the tolerance window answered, the
// reference-measurement warning, the card's refresh, its checks and the symbol lists.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <QComboBox>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/com/loader.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "platform/win/loop.h"
#include "platform/win/keystate.h"
#include "platform/win/window.h"
#include "platform/window/host.h"
#include "platform/window/messages.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/editing/tests/dimension_testing.h"
#include "vanilla/editing/frmTolerance.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/services/frmMsgBox.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/proxy_document.h"

// Named: the unity build joins this file with others that have names of their own.
namespace chain_offset_test {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

constexpr std::int32_t kSymbol = 0xB0000;
constexpr const char* kWarning =
    "Warning: You have already made reference measurements on this alignment before you performed the tie-out.";

units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }

struct XY {
    double x, y;
};

// The point GEOS finds: along the line through the dimension's ends (drawn out far beyond
// both, so that a chainage past an end is on it) by GEOSInterpolate, then the offset square to
// it, left a quarter turn counter-clockwise from the dimension's direction; rounded to the
// engine's millimetre as the document's points are.
XY GeosPoint(XY a, XY b, double along, double offset, bool left) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
    constexpr double kReach = 1e7;
    GEOSContextHandle_t handle = GEOS_init_r();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(handle, 2, 2);
    GEOSCoordSeq_setXY_r(handle, seq, 0, a.x - kReach * ux, a.y - kReach * uy);
    GEOSCoordSeq_setXY_r(handle, seq, 1, b.x + kReach * ux, b.y + kReach * uy);
    GEOSGeometry* line = GEOSGeom_createLineString_r(handle, seq);
    GEOSGeometry* foot = GEOSInterpolate_r(handle, line, kReach + along);
    XY p{};
    GEOSGeomGetX_r(handle, foot, &p.x);
    GEOSGeomGetY_r(handle, foot, &p.y);
    GEOSGeom_destroy_r(handle, foot);
    GEOSGeom_destroy_r(handle, line);
    GEOS_finish_r(handle);
    const double side = left ? 1 : -1;
    return {std::round(p.x - side * offset * uy), std::round(p.y + side * offset * ux)};
}

class ChainOffset : public dimension_testing::DimensionCardTest {
protected:
    void SetUp() override {
        // A shape of the user's in the document's symbol file.
        SetUpWindow("DEFINE VECTOR Peg\r\nCIRCLE 0,0 1\r\nEND\r\n" + extraShapes,
                    {"0, ''", "-21, 'No dimension from the taps'"});
    }
    std::string extraShapes;
    static Late Document() { return Late(m::MapDocument); }
    static void TapAt(double x, double y) { Document().call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); }
    static std::int32_t TapCount() { return vb::CLng(Document().get("TapCount")); }
    static XY Tap(std::int32_t index) {
        const Late tap = ENGINECALL::ObjectOf(Document().call("TapsRetrieve", {Variant(index)}));
        return {vb::CDbl(tap.get("X")), vb::CDbl(tap.get("Y"))};
    }
    // A line joined from two taps (Taps > Join), then the dimension between its ends from two
    // taps on them through Taps > Dimension, the form on it with its lists. (A dimension's ends
    // are points of features; the document makes no second one between the same two points.)
    frmDimension& Dimension(XY a, XY b) {
        TapAt(a.x, a.y);
        TapAt(b.x, b.y);
        window_->MenuEntry("mnuTapsJoin").Click.raise(-1);
        EXPECT_EQ(TapCount(), 0);
        TapAt(a.x, a.y);
        TapAt(b.x, b.y);
        window_->MenuEntry("mnuTapsDimension").Click.raise(-1);
        frmDimension& form = Form();
        EXPECT_TRUE(form.loaded() && form.Dimension);
        form.FillShapeLists();
        return form;
    }
    static double Ground(frmDimension& form) { return vb::CDbl(form.Dimension.get("GroundMeasurement")); }
    // Modal forms answered: the input panel, the tolerance window, message boxes by the
    // scripted prompter.
    void Answer(std::function<void(frmPopupIP&)> panel, std::function<void(frmTolerance&)> tolerance = {}) {
        forms::setModalShowHook([panel, tolerance](forms::Form& shown) {
            if (auto* p = dynamic_cast<frmPopupIP*>(&shown); p && panel) return panel(*p);
            if (auto* t = dynamic_cast<frmTolerance*>(&shown); t && tolerance) return tolerance(*t);
            if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) return vanilla_testing::answerMessageBoxByPrompter(*box);
            ADD_FAILURE() << "unexpected modal form " << shown.Name();
            shown.Hide();
        });
    }
    static std::function<void(frmPopupIP&)> Typed(const std::string& text) {
        return [text](frmPopupIP& panel) {
            panel.bedIP().put("Text", Variant::from_utf8(text));
            panel.cmdOK().setValue(true);
        };
    }
    // The tie-out as the user enters it: a double click on the alignment value, the number
    // typed into the input panel (in the current units).
    void TieOut(frmDimension& form, const std::string& typed) {
        Answer(Typed(typed));
        form.alignmentLabel().DblClick.raise(-1);
    }
    static void Fields(frmDimension& form, const std::string& chain, const std::string& offset, bool fromStart,
                       bool left) {
        frmDimension::setEditText(form.chainEdit(), chain);
        frmDimension::setEditText(form.offsetEdit(), offset);
        (fromStart ? form.chainFromStart() : form.chainFromEnd()).setValue(true);
        (left ? form.chainLeftSide() : form.chainRightSide()).setValue(true);
    }
    std::vector<Late> Symbols() {
        return mainwin_testing::DocumentFeatures(Document(), kSymbol);
    }
    platform::ui::ScriptedPrompter& Boxes() { return platform::testing::scriptedPrompter(); }
};

// The points the card places, as GEOS finds them: chainages from the start scaled by map
// length / ground measurement, from the end counted on from the end point unscaled (beyond
// it, or back towards the start), the offset to either side; "Tap" leaves a tap, a shape a
// symbol with its row.
TEST_F(ChainOffset, ThePlacedPointsAgreeWithGeos) {
    constexpr XY east0{1000, 2000}, east1{100000, 2000};      // 99 m towards the east
    constexpr XY slant0{1000, 2000}, slant1{61000, 47000};    // 75 m towards the north-east
    const struct {
        const char* name;
        XY a, b;
        const char* ground;  // typed at the tie-out, metres; none when empty
        const char *chain, *offset;
        bool fromStart, left;
        const char* symbol;
        double along;  // the point's chainage along the dimension, millimetres
        XY at;         // where the edge case puts it; (0, 0) when GEOS alone judges
    } cases[] = {
        {"100 m on the ground over 99 m: 50 m falls at 49.5 m", east0, east1, "100", "50", "0", true, false, "Tap",
         49500, {50500, 2000}},
        {"the same, 1.5 m to the left", east0, east1, "100", "50", "1.5", true, true, "Tap", 49500, {50500, 3500}},
        {"from the end, 2 m beyond it", east0, east1, "", "2", "0", false, false, "Tap", 101000, {102000, 2000}},
        {"from the end, back towards the start, unscaled", east0, east1, "100", "-2", "3", false, false, "Tap", 97000,
         {98000, -1000}},
        {"a slanting dimension, to the right", slant0, slant1, "", "25.123", "4.321", true, false, "Tap", 25123, {}},
        {"a slanting dimension from the end, to the left", slant0, slant1, "80", "-10.5", "2.25", false, true, "Tap",
         64500, {}},
        {"a slanting dimension scaled from the start", slant0, slant1, "80", "40", "1", true, true, "Tap", 37500, {}},
        {"a shape makes a symbol", east0, east1, "", "10", "2", true, true, "Peg", 10000, {11000, 4000}},
    };
    double shift = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's dimension a kilometre north of the last one's.
        shift += 1e6;
        const XY a{c.a.x, c.a.y + shift}, b{c.b.x, c.b.y + shift};
        frmDimension& form = Dimension(a, b);
        if (*c.ground) TieOut(form, c.ground);
        Fields(form, c.chain, c.offset, c.fromStart, c.left);
        VALUE_MODULE::SelectListText(form.symbolChoice(), c.symbol);
        ASSERT_EQ(form.symbolChoice().Text(), c.symbol);
        const std::size_t symbolsBefore = Symbols().size();
        form.ApplyChainOffset();
        EXPECT_FALSE(form.Modified);
        // The chainage GEOS is asked at: from the start scaled by map length / ground
        // measurement, from the end counted on from the length.
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double chain = vb::CDbl(Variant::from_utf8(c.chain)) * 1000;
        const double ground = *c.ground ? vb::CDbl(Variant::from_utf8(c.ground)) * 1000 : -1;
        const double along = c.fromStart ? (ground > 0 ? chain * length / ground : chain) : length + chain;
        EXPECT_NEAR(along, c.along, 1e-6) << "the case's own chainage";
        const XY expected = GeosPoint(a, b, along, std::abs(vb::CDbl(Variant::from_utf8(c.offset))) * 1000, c.left);
        if (c.at.x != 0 || c.at.y != 0) {
            EXPECT_NEAR(expected.x, c.at.x, 1e-6) << "the case's own numbers";
            EXPECT_NEAR(expected.y, c.at.y + shift, 1e-6);
        }
        XY placed{};
        if (std::string(c.symbol) == "Tap") {
            ASSERT_EQ(TapCount(), 1);
            EXPECT_EQ(Symbols().size(), symbolsBefore) << "a tap, not a feature";
            placed = Tap(0);
        } else {
            EXPECT_EQ(TapCount(), 0);
            const std::vector<Late> symbols = Symbols();
            ASSERT_EQ(symbols.size(), symbolsBefore + 1);
            const Late& made = symbols.back();
            EXPECT_EQ(vb::CStr(made.get("ShapeName")), c.symbol);
            const Late p = ENGINECALL::ObjectOf(made.call("Points", {Variant(std::int32_t{0})}));
            placed = {vb::CDbl(p.get("X")), vb::CDbl(p.get("Y"))};
            // Its row in the area table, on the current layer.
            EXPECT_EQ(FEATURES_MODULE::GetFeatureLayer(made, vb::CLng(made.get("ID")), vb::CLng(made.get("AreaID"))),
                      LAYERS_MODULE::GetCurrentLayer());
        }
        EXPECT_NEAR(placed.x, expected.x, 1e-6);
        EXPECT_NEAR(placed.y, expected.y, 1e-6);
        Document().call("TapsClear");
    }
}

// "From Tap" fills the fields from the newest tap, and the same fields applied place the
// point on the tap again: on either side, on the ground scale, and counted from the end.
TEST_F(ChainOffset, FromTapAndBackLandsOnTheTap) {
    const struct {
        const char* name;
        XY a, b, tap;
        const char* ground;
        bool fromStart;
        const char *chain, *offset;
        bool left;
    } cases[] = {
        {"right of the dimension", {1000, 2000}, {100000, 2000}, {40000, -1000}, "", true, "39.000", "03.000", false},
        {"left of it", {1000, 2000}, {100000, 2000}, {40000, 5000}, "", true, "39.000", "03.000", true},
        {"on the ground scale", {1000, 2000}, {100000, 2000}, {40000, -1000}, "198", true, "78.000", "03.000", false},
        {"from the end", {1000, 2000}, {100000, 2000}, {40000, -1000}, "198", false, "-60.000", "03.000", false},
        {"beyond the start", {1000, 2000}, {100000, 2000}, {-4000, 1000}, "", true, "-05.000", "01.000", false},
        {"a slanting dimension", {1000, 2000}, {61000, 47000}, {18000, 21000}, "", true, "25.000", "05.000", true},
    };
    double shift = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shift += 1e6;
        frmDimension& form = Dimension({c.a.x, c.a.y + shift}, {c.b.x, c.b.y + shift});
        if (*c.ground) TieOut(form, c.ground);
        // The other side and start at first, so that the button has to set them.
        Fields(form, "1", "1", c.fromStart, !c.left);
        TapAt(c.tap.x, c.tap.y + shift);
        form.Modified = false;
        form.cmdInverseCO().setValue(true);
        EXPECT_EQ(frmDimension::EditText(form.chainEdit()), c.chain);
        EXPECT_EQ(frmDimension::EditText(form.offsetEdit()), c.offset);
        EXPECT_EQ(form.chainLeftSide().Value(), c.left);
        EXPECT_EQ(form.chainRightSide().Value(), !c.left);
        EXPECT_TRUE(form.Modified) << "the fields' changes";
        form.ApplyChainOffset();
        ASSERT_EQ(TapCount(), 2);
        EXPECT_NEAR(Tap(0).x, c.tap.x, 1e-6);
        EXPECT_NEAR(Tap(0).y, c.tap.y + shift, 1e-6);
        Document().call("TapsClear");
    }
    // Without a tap the button does nothing.
    frmDimension& form = Form();
    Fields(form, "7", "8", true, true);
    form.cmdInverseCO().setValue(true);
    EXPECT_EQ(frmDimension::EditText(form.chainEdit()), "7");
    EXPECT_EQ(frmDimension::EditText(form.offsetEdit()), "8");
    EXPECT_TRUE(form.chainLeftSide().Value());
}

// The document as the card reaches it, with an error status after every call.
class FailingDocument final : public ProxyDocument<FailingDocument> {
public:
    using ProxyDocument::ProxyDocument;
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS*, com::VARIANT* result) {
        if (name != "ErrorStatus") return std::nullopt;
        result->vt = com::VT_I4;
        result->lVal = -1;
        return com::S_OK;
    }
};

// An engine error of the chainage is reported through the standard report and the fields stay
// as they were.
TEST_F(ChainOffset, FromTapReportsTheEnginesError) {
    frmDimension& form = Dimension({1000, 2000}, {100000, 2000});
    DBMGR_MODULE::ConfigDB->execute("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (-1, 'No chainage there')");
    TapAt(40000, -1000);
    Fields(form, "7", "8", true, true);
    const com::Ptr<com::IDispatch> real = m::MapDocument;
    const auto failing = com::make_object<FailingDocument>(real);
    m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(failing.get());
    answerNextMessage(1, "No chainage there");
    form.cmdInverseCO().setValue(true);
    m::MapDocument = real;
    EXPECT_EQ(Boxes().pending(), 0u);
    EXPECT_EQ(frmDimension::EditText(form.chainEdit()), "7");
    EXPECT_EQ(frmDimension::EditText(form.offsetEdit()), "8");
    EXPECT_TRUE(form.chainLeftSide().Value());
}

// The tie-out: typed in the current units, stored in millimetres on the dimension. With the
// tolerance check answering False the alignment card comes up with the three lengths; Cancel
// (Reject) leaves the ground measurement as it was, Accept stores it; Cancel in the input
// panel changes nothing either.
TEST_F(ChainOffset, TheTieOutPassesTheToleranceCheck) {
    frmDimension& form = Dimension({1000, 2000}, {61000, 47000});  // 75 m
    EXPECT_EQ(Ground(form), -1.0);

    Answer([](frmPopupIP& panel) {
        EXPECT_EQ(vb::CStr(panel.bedIP().get("Text")), "0000.000") << "the start text without a measurement";
        panel.cmdCancel().setValue(true);
    });
    form.alignmentLabel().DblClick.raise(-1);
    EXPECT_EQ(Ground(form), -1.0);

    HOOKS_MODULE::ToleranceCheckAnswer = false;
    const struct {
        const char* name;
        bool accept;
        double ground;
    } answers[] = {{"Cancel", false, -1.0}, {"Accept", true, 76500}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.name);
        std::string card, measured, map, difference;
        Answer(Typed("76.5"), [&](frmTolerance& t) {
            card = t.CurrentCard();
            measured = t.alignmentLabel().Caption();
            map = t.measurementLabel().Caption();
            difference = t.differenceLabel().Caption();
            t.Button(a.accept ? "Command3" : "Command4").setValue(true);
        });
        form.alignmentLabel().DblClick.raise(-1);
        EXPECT_EQ(card, "Alignment");
        EXPECT_EQ(measured, "76.500");
        EXPECT_EQ(map, "75.000");
        EXPECT_EQ(difference, "1.500");
        EXPECT_EQ(Ground(form), a.ground);
    }
    form.RefreshChainOffsetCard();
    EXPECT_EQ(form.alignmentLabel().Caption(), "76.50");
    EXPECT_TRUE(form.alignmentUnitsLabel().Visible());

    // The hook accepting: no window; the start text is the stored measurement.
    HOOKS_MODULE::ToleranceCheckAnswer = true;
    std::string start;
    Answer([&](frmPopupIP& panel) {
        start = vb::CStr(panel.bedIP().get("Text"));
        panel.bedIP().put("Text", Variant::from_utf8("75.25"));
        panel.cmdOK().setValue(true);
    });
    form.alignmentLabel().DblClick.raise(-1);
    EXPECT_EQ(start, "76.50");
    EXPECT_EQ(Ground(form), 75250);
}

// The tie-out in millimetres: the start text shows the stored measurement in the unit it is
// read in, so that confirming it keeps the measurement.
TEST_F(ChainOffset, TheTieOutIsShownAndReadInTheCurrentUnits) {
    frmDimension& form = Dimension({1000, 2000}, {61000, 47000});
    TieOut(form, "76.5");
    ASSERT_EQ(Ground(form), 76500);
    Units().SetDistanceUnits(units::DISTANCE_MILLIMETERS);
    form.RefreshChainOffsetCard();
    EXPECT_EQ(form.alignmentLabel().Caption(), "76500.00");
    std::string start;
    Answer([&](frmPopupIP& panel) {
        start = vb::CStr(panel.bedIP().get("Text"));
        panel.cmdOK().setValue(true);
    });
    form.alignmentLabel().DblClick.raise(-1);
    EXPECT_EQ(start, "76500.00");
    EXPECT_EQ(Ground(form), 76500);
}

// A point placed from the start before the tie-out warns at the tie-out; one from the end,
// or none, does not.
TEST_F(ChainOffset, AReferenceMeasurementBeforeTheTieOutWarns) {
    const struct {
        const char* name;
        bool place, fromStart, warned;
    } cases[] = {
        {"a point from the start", true, true, true},
        {"a point from the end", true, false, false},
        {"no point", false, true, false},
    };
    double shift = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shift += 1e6;
        frmDimension& form = Dimension({1000, 2000 + shift}, {100000, 2000 + shift});
        if (c.place) {
            Fields(form, "10", "1", c.fromStart, false);
            form.ApplyChainOffset();
            Document().call("TapsClear");
        }
        const std::size_t shown = Boxes().boxes().size();
        if (c.warned) answerNextMessage(1, kWarning);
        TieOut(form, "100");
        EXPECT_EQ(Boxes().boxes().size(), shown + (c.warned ? 1 : 0));
        if (c.warned) {
            EXPECT_EQ(Boxes().boxes().back().text, kWarning);
            EXPECT_EQ(Boxes().pending(), 0u);
        }
        EXPECT_EQ(Ground(form), 100000);
    }
}

// The refresh: the caption, both fields back to zero in the current units (re-expressed in
// the new units during a units change), the side controls enabled, and the ground
// measurement or "Not Set" (also for 0).
TEST_F(ChainOffset, TheRefreshShowsTheCard) {
    frmDimension& form = Dimension({1000, 2000}, {100000, 2000});
    const struct {
        const char* name;
        double ground;  // put on the dimension, millimetres
        const char* shown;
        bool unitShown;
    } grounds[] = {
        {"none", -1, "Not Set", false},
        {"a ground measurement", 99123.4, "99.123", true},
        {"zero", 0, "Not Set", false},
        {"a long one", 1234567.891, "1234.568", true},
        {"whole metres", 76500, "76.50", true},
    };
    for (const auto& g : grounds) {
        SCOPED_TRACE(g.name);
        form.Dimension.put("GroundMeasurement", Variant(g.ground));
        Fields(form, "12.5", "3", true, true);
        form.offsetEdit().setEnabled(false);
        form.Frame1().setEnabled(false);
        form.RefreshChainOffsetCard();
        EXPECT_EQ(form.Caption(), "Dimension - Chain & Offset");
        EXPECT_EQ(frmDimension::EditText(form.chainEdit()), "00.000");
        EXPECT_EQ(frmDimension::EditText(form.offsetEdit()), "00.000");
        EXPECT_TRUE(form.offsetEdit().Enabled());
        EXPECT_TRUE(form.Frame1().Enabled());
        EXPECT_EQ(form.alignmentLabel().Caption(), g.shown);
        EXPECT_EQ(form.alignmentUnitsLabel().Visible(), g.unitShown);
    }
    // During a change from metres to millimetres the typed values keep their meaning.
    Fields(form, "12.5", "0.25", true, true);
    form.PreviousDistanceUnits = units::DISTANCE_METERS;
    Units().SetDistanceUnits(units::DISTANCE_MILLIMETERS);
    form.ConvertingUnits = true;
    form.RefreshChainOffsetCard();
    form.ConvertingUnits = false;
    EXPECT_EQ(frmDimension::EditText(form.chainEdit()), "12500");
    EXPECT_EQ(frmDimension::EditText(form.offsetEdit()), "250");
}

// A chain or offset that is no number is named in the message and nothing is placed.
TEST_F(ChainOffset, ANonNumericFieldIsNamedAndNothingIsPlaced) {
    frmDimension& form = Dimension({1000, 2000}, {100000, 2000});
    const struct {
        const char *chain, *offset, *named;
    } cases[] = {{"abc", "1", "Chain"}, {"1", "1,5x", "Offset"}, {"", "1", "Chain"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        Fields(form, c.chain, c.offset, true, false);
        const std::string message =
            std::string("'") + c.named + "' input value is not numeric. Please enter another value.";
        answerNextMessage(1, message);
        EXPECT_FALSE(form.ValidateChainOffsetInput());
        answerNextMessage(1, message);
        form.ApplyChainOffset();
        EXPECT_EQ(Boxes().pending(), 0u);
        EXPECT_EQ(TapCount(), 0);
    }
    Fields(form, "-1.5", "2e1", true, false);
    EXPECT_TRUE(form.ValidateChainOffsetInput()) << "decimals, signs and exponents pass";
}

// The three symbol lists: the divide list the document's shapes, the other two "Tap" first
// and selected; a drop-down of the card's list is recorded; filled again, the selection is
// "Tap" again.
TEST_F(ChainOffset, TheSymbolListsOfferTheTapFirst) {
    frmDimension& form = Dimension({1000, 2000}, {100000, 2000});
    for (forms::ComboBox* list : {&form.symbolChoice(), &form.cboPlusSymbol()}) {
        ASSERT_GE(list->ListCount(), 2);
        EXPECT_EQ(list->List(0), "Tap");
        EXPECT_EQ(list->Text(), "Tap");
        bool peg = false;
        for (std::int16_t i = 1; i < list->ListCount(); ++i) peg = peg || list->List(i) == "Peg";
        EXPECT_TRUE(peg);
    }
    EXPECT_EQ(form.dividePointChoice().ListCount(), form.symbolChoice().ListCount() - 1);
    EXPECT_EQ(form.dividePointChoice().ListIndex(), 0);
    VALUE_MODULE::SelectListText(form.symbolChoice(), "Peg");
    // Dropping the list down records where it stood and counts as a change.
    form.Modified = false;
    static_cast<QComboBox*>(form.symbolChoice().widget())->showPopup();
    static_cast<QComboBox*>(form.symbolChoice().widget())->hidePopup();
    EXPECT_EQ(form.SymbolIndexAtDropDown, form.symbolChoice().ListIndex());
    EXPECT_NE(form.SymbolIndexAtDropDown, 0);
    EXPECT_TRUE(form.Modified);
    form.FillShapeLists();
    EXPECT_EQ(form.symbolChoice().Text(), "Tap");
    EXPECT_EQ(form.symbolChoice().ListCount(), form.dividePointChoice().ListCount() + 1) << "not added twice";
}

class ChainOffsetTapShape : public ChainOffset {
protected:
    void SetUp() override {
        extraShapes = "DEFINE VECTOR Tap\r\nCIRCLE 0,0 1\r\nEND\r\n";
        ChainOffset::SetUp();
    }
};

// A document shape named "Tap" is listed once, where the document has it, and still selected.
TEST_F(ChainOffsetTapShape, ADocumentTapShapeIsListedOnce) {
    frmDimension& form = Dimension({1000, 2000}, {100000, 2000});
    int taps = 0;
    for (std::int16_t i = 0; i < form.symbolChoice().ListCount(); ++i) taps += form.symbolChoice().List(i) == "Tap";
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(form.symbolChoice().Text(), "Tap");
    EXPECT_EQ(form.symbolChoice().ListCount(), form.dividePointChoice().ListCount());
}

// As a user works: two clicks on the map control make two taps joined into a line (Taps >
// Join), two more on its ends and Taps > Dimension make the dimension between them and open
// the form on it; a point placed from the start at half the dimension's length lands half way
// along it; a third click and "From Tap" read that tap back.
TEST_F(ChainOffset, ClicksOnTheMapMakeTheDimensionTheCardWorksOn) {
    platform::sys::useManualClock(true);
    struct RealClock {
        ~RealClock() { platform::sys::useManualClock(false); }
    } realClock;
    ASSERT_TRUE(win::IsWindow(static_cast<win::HWND>(window_->tvxView().controlWindow())));
    const auto click = [&](int x, int y) { mainwin_testing::ClickMap(*window_, x, y); };
    // A view of 400 by 300 pixels; taps where the pointer is, unsnapped.
    window_->tvxView().Move(0, 0, 6000, 4500);
    window_->View().call("ZoomTo", {Variant(100.0), Variant(20000.0), Variant(20000.0)});
    Document().put("TapSnappingModes", Variant(std::int32_t{1}));
    click(100, 200);
    click(300, 100);
    ASSERT_EQ(TapCount(), 2);
    const XY b = Tap(0), a = Tap(1);
    window_->MenuEntry("mnuTapsJoin").Click.raise(-1);
    ASSERT_EQ(TapCount(), 0);
    // The clicks again, on the line's ends, snapped to its vertices.
    Document().put("TapSnappingModes", Variant(std::int32_t{2}));
    click(100, 200);
    click(300, 100);
    ASSERT_EQ(TapCount(), 2);
    // The line's ends, its points rounded to the millimetre.
    EXPECT_NEAR(Tap(1).x, a.x, 0.5);
    EXPECT_NEAR(Tap(1).y, a.y, 0.5);
    EXPECT_NEAR(Tap(0).x, b.x, 0.5);
    EXPECT_NEAR(Tap(0).y, b.y, 0.5);
    const XY start = Tap(1), end = Tap(0);
    window_->MenuEntry("mnuTapsDimension").Click.raise(-1);
    frmDimension& form = Form();
    ASSERT_TRUE(form.loaded() && form.Dimension);
    EXPECT_EQ(TapCount(), 0);
    const Late first = ENGINECALL::ObjectOf(form.Dimension.call("Points", {Variant(std::int32_t{0})}));
    EXPECT_NEAR(vb::CDbl(first.get("X")), start.x, 1e-6);
    EXPECT_NEAR(vb::CDbl(first.get("Y")), start.y, 1e-6);
    form.FillShapeLists();

    const double length = vb::CDbl(form.Dimension.get("Length"));
    EXPECT_NEAR(length, std::hypot(end.x - start.x, end.y - start.y), 1e-6);
    const std::string half = Units().FromMillimetersTxt(length / 2);
    Fields(form, half, "0", true, false);
    form.ApplyChainOffset();
    ASSERT_EQ(TapCount(), 1);
    const XY middle = GeosPoint(start, end, vb::CDbl(Variant::from_utf8(half)) * 1000, 0, false);
    EXPECT_NEAR(Tap(0).x, middle.x, 1e-6);
    EXPECT_NEAR(Tap(0).y, middle.y, 1e-6);

    Document().put("TapSnappingModes", Variant(std::int32_t{1}));
    click(200, 300);
    ASSERT_EQ(TapCount(), 2);
    const XY third = Tap(0);
    form.cmdInverseCO().setValue(true);
    const double ux = (end.x - start.x) / length, uy = (end.y - start.y) / length;
    const double along = (third.x - start.x) * ux + (third.y - start.y) * uy;
    const double across = (third.x - start.x) * -uy + (third.y - start.y) * ux;  // left positive
    EXPECT_EQ(frmDimension::EditText(form.chainEdit()), Units().FromMillimetersTxt(along));
    EXPECT_EQ(frmDimension::EditText(form.offsetEdit()), Units().FromMillimetersTxt(std::abs(across)));
    EXPECT_EQ(form.chainLeftSide().Value(), across > 0);
}

// The card as the user sees it after a tie-out: zero in both fields, the ground measurement
// with its unit, the tap offered.
TEST_F(ChainOffset, TheCardsPicture) {
    frmDimension& form = Dimension({1000, 2000}, {61000, 47000});
    TieOut(form, "76.5");
    form.RefreshChainOffsetCard();
    // The unit captions as the form writes them when it is activated.
    for (forms::Label* label : {&form.chainUnitsLabel(), &form.offsetUnitsLabel(), &form.alignmentUnitsLabel()})
        Units().SetDistanceUnitsLabel(*label);
    forms::PictureBox& card = form.chainOffsetCard();
    card.setVisible(true);
    card.setEnabled(true);
    form.Show();
    forms::doEvents();
    EXPECT_TRUE(
        platform::testing::matchesGolden(platform::testing::grabFromWidget(card.widget()), "dimension_chain_card"));
}

}  // namespace chain_offset_test
