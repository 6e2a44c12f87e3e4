// The dimension form's divide and parallel cards on the real main window, engine and document:
// dimensions made from taps (by the Taps menu and by mouse messages on the map control), the
// cards' fields and buttons operated, what they make read back from the document and judged
// against GEOS; the default layer the divide card pushes for the engine's call and gives back
// on every path; the checks of both fields in a "." and a "," locale; the tolerance window of
// the parallel; the refreshes; the cards' pictures.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/loader.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/tests/vb_testing.h"
#include "platform/win/metrics.h"
#include "platform/win/window.h"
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
namespace dimension_divide_test {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
namespace layers = LAYERS_MODULE;
using com::Late;
using com::Variant;

constexpr std::int32_t kSymbolClass = 0xB0000;
constexpr std::int32_t kPolylineClass = 0xA0000;
constexpr const char* kLineLayer = "General Line Detail";

units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }

struct XY {
    double x, y;
};

// GEOS on one segment: the point at `along` (GEOSInterpolate) and the offset curve (left
// positive), both rounded to the engine's millimetre as the document's points are.
struct Geos {
    Geos(XY a, XY b) : handle(GEOS_init_r()) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(handle, 2, 2);
        GEOSCoordSeq_setXY_r(handle, seq, 0, a.x, a.y);
        GEOSCoordSeq_setXY_r(handle, seq, 1, b.x, b.y);
        line = GEOSGeom_createLineString_r(handle, seq);
    }
    ~Geos() {
        GEOSGeom_destroy_r(handle, line);
        GEOS_finish_r(handle);
    }
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;
    XY Interpolate(double along) const {
        GEOSGeometry* at = GEOSInterpolate_r(handle, line, along);
        XY p{};
        GEOSGeomGetX_r(handle, at, &p.x);
        GEOSGeomGetY_r(handle, at, &p.y);
        GEOSGeom_destroy_r(handle, at);
        return {std::round(p.x), std::round(p.y)};
    }
    std::vector<XY> Offset(double left) const {
        GEOSGeometry* curve = GEOSOffsetCurve_r(handle, line, left, 0, GEOSBUF_JOIN_MITRE, 5.0);
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(handle, curve);
        unsigned int size = 0;
        GEOSCoordSeq_getSize_r(handle, seq, &size);
        std::vector<XY> points;
        for (unsigned int i = 0; i < size; ++i) {
            XY p{};
            GEOSCoordSeq_getXY_r(handle, seq, i, &p.x, &p.y);
            points.push_back({std::round(p.x), std::round(p.y)});
        }
        GEOSGeom_destroy_r(handle, curve);
        return points;
    }
    GEOSContextHandle_t handle;
    GEOSGeometry* line = nullptr;
};

XY PointOf(const Late& feature, std::int32_t index) {
    const Late p = ENGINECALL::ObjectOf(feature.call("Points", {Variant(index)}));
    return {vb::CDbl(p.get("X")), vb::CDbl(p.get("Y"))};
}

std::int32_t LayerOf(const Late& feature) {
    return FEATURES_MODULE::GetFeatureLayer(feature, vb::CLng(feature.get("ID")), vb::CLng(feature.get("AreaID")));
}

// The dimension as the card reaches it, every call passed on; at Divide the default layer and
// the override stack's depth are noted, and the call fails when asked to.
class WatchedDimension final : public ProxyDocument<WatchedDimension> {
public:
    WatchedDimension(com::Ptr<com::IDispatch> real, bool fail) : ProxyDocument(std::move(real)), fail_(fail) {}
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS*, com::VARIANT*) {
        if (name != "Divide") return std::nullopt;
        layerAtCall = layers::GetCurrentLayer();
        depthAtCall = layers::OverrideDepth;
        ++calls;
        if (fail_) return com::E_FAIL;
        return std::nullopt;
    }
    std::int32_t layerAtCall = 0;
    std::int16_t depthAtCall = 0;
    int calls = 0;

private:
    bool fail_;
};

class DivideCard : public dimension_testing::DimensionCardTest {
protected:
    // The type conversion keeps the separators it read first on the thread: they are read
    // again from the pinned locale, and once more from the restored one after the test.
    explicit DivideCard(vb::Locale locale = vb::testing::dotLocale()) : locale_(std::move(locale)) { Reread(); }
    ~DivideCard() override { Reread(); }
    static void Reread() { const_cast<phrasebook::LocaleSettings&>(phrasebook::localeSettings()) = {}; }
    void SetUp() override {
        SetUpWindow("DEFINE VECTOR Peg\r\nCIRCLE 0,0 1\r\nEND\r\nDEFINE VECTOR Station\r\nCIRCLE 0,0 2\r\nEND\r\n",
                    {"0, ''", "-15, 'No tap to divide'"});
        ASSERT_EQ(phrasebook::TypeConversion().decimalSeparator(), locale_.decimalSeparator);
    }
    static Late Document() { return Late(m::MapDocument); }
    static void TapAt(double x, double y) { Document().call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); }
    static std::int32_t TapCount() { return vb::CLng(Document().get("TapCount")); }
    // A line joined from two taps (Taps > Join), the dimension between its ends from two taps
    // on them (Taps > Dimension), the form on it showing the card of the word.
    frmDimension& Dimension(XY a, XY b, const char* card) {
        TapAt(a.x, a.y);
        TapAt(b.x, b.y);
        window_->MenuEntry("mnuTapsJoin").Click.raise(-1);
        TapAt(a.x, a.y);
        TapAt(b.x, b.y);
        window_->MenuEntry("mnuTapsDimension").Click.raise(-1);
        frmDimension& form = Form();
        EXPECT_TRUE(form.loaded() && form.Dimension);
        form.FillShapeLists();
        form.Signal().setText(card);
        return form;
    }
    static std::vector<Late> Features(std::int32_t classID) {
        return mainwin_testing::DocumentFeatures(Document(), classID);
    }
    // The features of the class that were not there before.
    static std::vector<Late> MadeSince(const std::vector<Late>& before, std::int32_t classID) {
        std::set<std::int32_t> old;
        for (const Late& f : before) old.insert(vb::CLng(f.get("ID")));
        std::vector<Late> made;
        for (const Late& f : Features(classID))
            if (!old.count(vb::CLng(f.get("ID")))) made.push_back(f);
        return made;
    }
    static void Type(forms::HostedControl& field, const std::string& text) { frmDimension::setEditText(field, text); }
    // A button pressed or an option chosen, as a click does.
    template <class C>
    static void Click(C& control) {
        control.setValue(true);
    }
    // Modal forms answered: the tolerance window by the test, message boxes by the scripted
    // prompter.
    static void Answer(std::function<void(frmTolerance&)> tolerance) {
        forms::setModalShowHook([tolerance](forms::Form& shown) {
            if (auto* t = dynamic_cast<frmTolerance*>(&shown); t && tolerance) return tolerance(*t);
            if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) return vanilla_testing::answerMessageBoxByPrompter(*box);
            ADD_FAILURE() << "unexpected modal form " << shown.Name();
            shown.Hide();
        });
    }
    platform::ui::ScriptedPrompter& Boxes() { return platform::testing::scriptedPrompter(); }

    // ---- bodies run in both locales ----

    // The parallel made from the card's fields: typed in metres with the locale's separator,
    // on either side; the engine's feature against GEOS's offset curve (left positive).
    void ParallelsAgreeWithGeos(bool comma) {
        const struct {
            const char* name;
            XY a, b;
            const char *dot, *comma;  // the offset as typed
            bool left;
            double offset;  // millimetres, left positive
        } cases[] = {
            {"east, 1.5 m to the left", {1000, 2000}, {100000, 2000}, "1.5", "1,5", true, 1500},
            {"east, to the right", {1000, 2000}, {100000, 2000}, "2.25", "2,25", false, -2250},
            {"slanting, to the left", {0, 0}, {60000, 80000}, "2.5", "2,5", true, 2500},
            {"slanting, to the right, a millimetre", {0, 0}, {60000, 80000}, "0.001", "0,001", false, -1},
            {"a long way off", {1000, 2000}, {61000, 47000}, "123.456", "123,456", true, 123456},
        };
        double shift = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            shift += 1e6;
            const XY a{c.a.x, c.a.y + shift}, b{c.b.x, c.b.y + shift};
            frmDimension& form = Dimension(a, b, "Parallel");
            const std::vector<Late> before = Features(kPolylineClass);
            Type(form.parallelOffsetField(), comma ? c.comma : c.dot);
            Click(c.left ? form.parallelSideLeft() : form.parallelSideRight());
            EXPECT_TRUE(form.Modified);
            Click(form.cmdApplyParallel());
            EXPECT_FALSE(form.Modified);
            const std::vector<Late> made = MadeSince(before, kPolylineClass);
            ASSERT_EQ(made.size(), 1u);
            const Geos geos(a, b);
            std::vector<XY> expected = geos.Offset(c.offset);
            ASSERT_EQ(expected.size(), 2u);
            // GEOS may give a right-hand curve end first.
            if (std::hypot(expected[0].x - a.x, expected[0].y - a.y) > std::hypot(expected[1].x - a.x, expected[1].y - a.y))
                std::swap(expected[0], expected[1]);
            ASSERT_EQ(vb::CLng(made[0].get("Count")), 2);
            for (std::int32_t i = 0; i < 2; ++i) {
                const XY p = PointOf(made[0], i);
                EXPECT_NEAR(p.x, expected[static_cast<std::size_t>(i)].x, 1e-6) << i;
                EXPECT_NEAR(p.y, expected[static_cast<std::size_t>(i)].y, 1e-6) << i;
            }
        }
    }

    // The units must be a whole number of at least 2, the offset a number; the message names
    // the field, nothing is made and Apply && Close keeps the form; a good entry goes through.
    void TheFieldsAreChecked(bool comma) {
        frmDimension& form = Dimension({1000, 2000}, {100000, 2000}, "Divide");
        const std::string real =
            "'Units' input value has been entered as a real number when an integer value was expected.";
        const struct {
            const char* typed;
            std::string message;  // empty: accepted
        } units[] = {
            {"1", "'Units' input value is below the minimum allowed."},
            {"0", "'Units' input value is below the minimum allowed."},
            {"-3", "'Units' input value is below the minimum allowed."},
            {comma ? "2,5" : "2.5", real},
            {"abc", "'Units' input value is not numeric."},
            {"", "'Units' input value is not numeric."},
            {"2", ""},
        };
        for (const auto& u : units) {
            SCOPED_TRACE(std::string("units ") + u.typed);
            for (forms::CommandButton* button : {&form.cmdDivideApply(), &form.cmdDivideApplyClose()}) {
                SCOPED_TRACE(button->Name());
                form.Show();
                const std::size_t symbols = Features(kSymbolClass).size();
                const std::size_t shown = Boxes().boxes().size();
                Type(form.bedUnits(), u.typed);
                if (!u.message.empty()) answerNextMessage(1, u.message);
                Click(*button);
                EXPECT_EQ(Boxes().pending(), 0u);
                EXPECT_EQ(Boxes().boxes().size(), shown + (u.message.empty() ? 0 : 1));
                EXPECT_EQ(Features(kSymbolClass).size(), symbols + (u.message.empty() ? 1 : 0));
                EXPECT_EQ(form.Visible(), !u.message.empty() || button == &form.cmdDivideApply());
            }
        }
        form.Signal().setText("Parallel");
        const struct {
            const char* typed;
            bool accepted;
        } offsets[] = {{"x", false}, {"1,5x", false}, {"", false}, {comma ? "-0,5" : "-0.5", true}};
        for (const auto& o : offsets) {
            SCOPED_TRACE(std::string("offset ") + o.typed);
            form.Show();
            const std::size_t lines = Features(kPolylineClass).size();
            Type(form.parallelOffsetField(), o.typed);
            if (!o.accepted) answerNextMessage(1, "'Offset' input value is not numeric. Please enter another value.");
            Click(form.cmdApplyCloseParallel());
            EXPECT_EQ(Boxes().pending(), 0u);
            EXPECT_EQ(Features(kPolylineClass).size(), lines + (o.accepted ? 1 : 0));
            EXPECT_EQ(form.Visible(), !o.accepted);
        }
    }

private:
    vb::Locale locale_;
    vb::testing::PinnedLocale pin_{locale_};
};

class DivideCardComma : public DivideCard {
protected:
    DivideCardComma() : DivideCard(vb::testing::commaLocale()) {}
};

// The division points of dimensions of several directions and units: one symbol of the chosen
// shape at each k/n of the length, where GEOS interpolates, on the layer the shape's kind
// gives; the default layer as it was afterwards; points clear modified, so Apply then beeps.
TEST_F(DivideCard, DivisionPointsLieWhereGeosInterpolates) {
    const struct {
        const char* name;
        XY a, b;
        const char* units;
        const char* shape;
        bool onStations;  // else the current layer
    } cases[] = {
        {"99 m east in 7", {1000, 2000}, {100000, 2000}, "7", "Peg", false},
        {"100 m north-east in the fewest units", {0, 0}, {60000, 80000}, "2", "Peg", false},
        {"75 m slanting in 13", {1000, 2000}, {61000, 47000}, "13", "Peg", false},
        {"west and down in 3, station symbols", {90000, 50000}, {10000, 7000}, "3", "Station", true},
    };
    double shift = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shift += 1e6;
        const XY a{c.a.x, c.a.y + shift}, b{c.b.x, c.b.y + shift};
        frmDimension& form = Dimension(a, b, "Divide");
        ASSERT_EQ(form.Caption(), "Dimension - Divide");
        EXPECT_TRUE(form.optPointsOnLine().Value());
        const std::int32_t current = layers::GetCurrentLayer();
        const std::int16_t depth = layers::OverrideDepth;
        const std::vector<Late> before = Features(kSymbolClass);
        Type(form.bedUnits(), c.units);
        VALUE_MODULE::SelectListText(form.dividePointChoice(), c.shape);
        ASSERT_EQ(form.dividePointChoice().Text(), c.shape);
        Click(form.cmdDivideApply());
        EXPECT_FALSE(form.Modified);
        EXPECT_EQ(layers::GetCurrentLayer(), current);
        EXPECT_EQ(layers::OverrideDepth, depth);

        const auto n = static_cast<std::int32_t>(vb::CLng(Variant::from_utf8(c.units)));
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        std::vector<Late> made = MadeSince(before, kSymbolClass);
        ASSERT_EQ(made.size(), static_cast<std::size_t>(n - 1));
        // In order along the dimension.
        const auto along = [&](const Late& f) {
            const XY p = PointOf(f, 0);
            return (p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y);
        };
        std::sort(made.begin(), made.end(), [&](const Late& l, const Late& r) { return along(l) < along(r); });
        const Geos geos(a, b);
        for (std::int32_t k = 1; k < n; ++k) {
            SCOPED_TRACE(k);
            const Late& symbol = made[static_cast<std::size_t>(k - 1)];
            const XY expected = geos.Interpolate(k * length / n);
            const XY p = PointOf(symbol, 0);
            EXPECT_NEAR(p.x, expected.x, 1e-6);
            EXPECT_NEAR(p.y, expected.y, 1e-6);
            EXPECT_EQ(vb::CStr(symbol.get("ShapeName")), c.shape);
            EXPECT_EQ(LayerOf(symbol), c.onStations ? layers::StationsLayerID : current);
        }
        // Points leave nothing modified: the next Apply beeps and makes nothing.
        const std::int32_t beeps = win::beepCount();
        Click(form.cmdDivideApply());
        EXPECT_EQ(win::beepCount() - beeps, 1);
        EXPECT_EQ(MadeSince(before, kSymbolClass).size(), static_cast<std::size_t>(n - 1));
    }
}

// The layer the engine's call sees and what is left afterwards: the shape's layer for points,
// the chosen item's layer for division lines, none pushed for an item of layer 0; an engine
// error, answered as a code or raised as a failure, leaves the stack as it was.
TEST_F(DivideCard, TheTemporaryLayerIsGivenBackOnEveryPath) {
    const std::int32_t lineLayer = layers::GetOrCreateLayer(kLineLayer);
    frmDimension& form = Dimension({1000, 2000}, {100000, 2000}, "Divide");
    ASSERT_EQ(form.divideLineChoice().Text(), kLineLayer);
    // An item whose layer id is 0.
    form.divideLineChoice().AddItem("No Layer");
    form.divideLineChoice().setItemData(form.divideLineChoice().NewIndex(), 0);
    const Late real = form.Dimension;
    const std::int32_t current = layers::GetCurrentLayer();
    const struct {
        const char* name;
        bool lines;
        const char* choice;  // the shape or the line layer's item
        bool fail;
        std::int32_t layer;  // seen by the call
        std::int16_t pushed;
        const char* message;  // the standard report of the result; none when empty
        bool raised;
    } cases[] = {
        {"points of a station shape", false, "Station", false, layers::StationsLayerID, 1, "", false},
        {"points of another shape", false, "Peg", false, current, 1, "", false},
        {"division lines on their layer, no tap", true, kLineLayer, false, lineLayer, 1, "No tap to divide", false},
        {"division lines on an item of layer 0", true, "No Layer", false, current, 0, "No tap to divide", false},
        {"points, the engine failing", false, "Station", true, layers::StationsLayerID, 1, "", true},
        {"division lines, the engine failing", true, kLineLayer, true, lineLayer, 1, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto watched = com::make_object<WatchedDimension>(com::Ptr<com::IDispatch>::retain_raw(real.object()), c.fail);
        form.Dimension = Late(com::Ptr<com::IDispatch>::retain_raw(watched.get()));
        Click(c.lines ? form.optDivisionLines() : form.optPointsOnLine());
        VALUE_MODULE::SelectListText(c.lines ? form.divideLineChoice() : form.dividePointChoice(), c.choice);
        Type(form.bedUnits(), "4");
        const std::int16_t depth = layers::OverrideDepth;
        if (*c.message) answerNextMessage(1, c.message);
        if (c.raised)
            EXPECT_THROW(form.ApplyDivide(), vb::VbError);
        else
            form.ApplyDivide();
        EXPECT_EQ(Boxes().pending(), 0u);
        EXPECT_EQ(watched->calls, 1);
        EXPECT_EQ(watched->layerAtCall, c.layer);
        EXPECT_EQ(watched->depthAtCall, depth + c.pushed);
        EXPECT_EQ(layers::OverrideDepth, depth);
        EXPECT_EQ(layers::GetCurrentLayer(), current);
    }
    form.Dimension = real;
}

// Division lines cut the tapped line square to the dimension at the division points: the
// new lines on the chosen layer, the line's length shared between them; the card stays
// modified, so Apply divides again without an edit (here without a tap, which the engine
// reports). The line cut runs beside the dimension, so that the dimension itself is not
// changed (its own line cut would refresh the card).
TEST_F(DivideCard, DivisionLinesCutTheTappedLine) {
    const std::int32_t lineLayer = layers::GetOrCreateLayer(kLineLayer);
    constexpr XY a{1000, 2000}, b{91000, 2000};  // 90 m east
    TapAt(a.x, a.y + 5000);
    TapAt(b.x, b.y + 5000);
    window_->MenuEntry("mnuTapsJoin").Click.raise(-1);
    const std::vector<Late> beside = Features(kPolylineClass);
    ASSERT_EQ(beside.size(), 1u);
    frmDimension& form = Dimension(a, b, "Divide");
    const std::vector<Late> before = Features(kPolylineClass);
    Click(form.optDivisionLines());
    VALUE_MODULE::SelectListText(form.divideLineChoice(), kLineLayer);
    Type(form.bedUnits(), "3");
    const std::int32_t current = layers::GetCurrentLayer();
    TapAt(46000, 7000);
    Click(form.cmdDivideApply());
    EXPECT_TRUE(form.Modified);
    EXPECT_EQ(layers::GetCurrentLayer(), current);
    const std::vector<Late> made = MadeSince(before, kPolylineClass);
    ASSERT_EQ(made.size(), 2u);
    // Each cut line's ends, west first, as x pairs; all on the line's y.
    std::vector<std::pair<double, double>> spans;
    for (const Late& cut : {beside[0], made[0], made[1]}) {
        ASSERT_EQ(vb::CLng(cut.get("Count")), 2);
        const XY p = PointOf(cut, 0), q = PointOf(cut, 1);
        EXPECT_NEAR(p.y, 7000, 1e-6);
        EXPECT_NEAR(q.y, 7000, 1e-6);
        spans.push_back({std::min(p.x, q.x), std::max(p.x, q.x)});
    }
    for (const Late& cut : made) EXPECT_EQ(LayerOf(cut), lineLayer);
    std::sort(spans.begin(), spans.end());
    const std::vector<std::pair<double, double>> thirds = {{1000, 31000}, {31000, 61000}, {61000, 91000}};
    EXPECT_EQ(spans, thirds);

    const std::int32_t beeps = win::beepCount();
    answerNextMessage(1, "No tap to divide");
    Click(form.cmdDivideApply());
    EXPECT_EQ(Boxes().pending(), 0u);
    EXPECT_EQ(win::beepCount(), beeps);
}

// The division lines' layer list: the document's layers with their ids, "General Line
// Detail" chosen when there is one, else the first; REFRESHLAYERS fills it again.
TEST_F(DivideCard, TheLineLayerList) {
    // A document without the layer (one it brought renamed).
    if (std::int32_t brought = layers::GetLayerByName(kLineLayer)) layers::RenameLayer(brought, "Line Detail");
    ASSERT_EQ(layers::GetLayerByName(kLineLayer), 0);
    frmDimension& form = Dimension({1000, 2000}, {100000, 2000}, "Divide");
    forms::ComboBox& list = form.divideLineChoice();
    ASSERT_GT(list.ListCount(), 1);
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(list.Text(), list.List(0));
    for (std::int16_t i = 0; i < list.ListCount(); ++i) EXPECT_EQ(list.ItemData(i), layers::GetLayerByName(list.List(i)));
    const std::int16_t count = list.ListCount();
    const std::int32_t made = layers::GetOrCreateLayer(kLineLayer);
    form.Signal().setText("RefreshLayers");
    EXPECT_EQ(list.ListCount(), count + 1) << "filled again, not added to";
    EXPECT_EQ(list.Text(), kLineLayer);
    EXPECT_EQ(list.ItemData(list.ListIndex()), made);
}

TEST_F(DivideCard, ParallelsAgreeWithGeos) { ParallelsAgreeWithGeos(false); }
TEST_F(DivideCardComma, ParallelsAgreeWithGeos) { ParallelsAgreeWithGeos(true); }
TEST_F(DivideCard, TheFieldsAreChecked) { TheFieldsAreChecked(false); }
TEST_F(DivideCardComma, TheFieldsAreChecked) { TheFieldsAreChecked(true); }

// An offset of 0 goes to the engine as it is, without a tolerance question when the hook
// accepts it.
TEST_F(DivideCard, AZeroOffsetIsPassedOn) {
    constexpr XY a{1000, 2000}, b{100000, 2000};
    frmDimension& form = Dimension(a, b, "Parallel");
    const std::vector<Late> before = Features(kPolylineClass);
    EXPECT_EQ(frmDimension::EditText(form.parallelOffsetField()), Units().FromMillimetersTxt(0));
    Click(form.parallelSideRight());
    Click(form.cmdApplyParallel());
    EXPECT_FALSE(form.Modified);
    const std::vector<Late> made = MadeSince(before, kPolylineClass);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(PointOf(made[0], 0).x, a.x, 1e-6);
    EXPECT_NEAR(PointOf(made[0], 0).y, a.y, 1e-6);
    EXPECT_NEAR(PointOf(made[0], 1).x, b.x, 1e-6);
    EXPECT_NEAR(PointOf(made[0], 1).y, b.y, 1e-6);
}

// The hook refusing the offset brings up the tolerance window on its parallel card: Reject
// makes nothing and leaves the card modified, Accept makes the parallel.
TEST_F(DivideCard, TheParallelPassesTheToleranceCheck) {
    frmDimension& form = Dimension({1000, 2000}, {100000, 2000}, "Parallel");
    HOOKS_MODULE::ToleranceCheckAnswer = false;
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "Accept" : "Reject");
        const std::vector<Late> before = Features(kPolylineClass);
        Type(form.parallelOffsetField(), "3");
        std::string card;
        Answer([&](frmTolerance& t) {
            card = t.CurrentCard();
            t.Button(accept ? "Command7" : "Command8").setValue(true);
        });
        Click(form.cmdApplyParallel());
        EXPECT_EQ(card, "Parallel");
        EXPECT_EQ(MadeSince(before, kPolylineClass).size(), accept ? 1u : 0u);
        EXPECT_EQ(form.Modified, !accept);
    }
}

// The refreshes and the load: "Points on line" and "Left" chosen; the units back to "  0" and
// the offset to zero, except during a units change, which keeps the units and re-expresses
// the offset in the new units.
TEST_F(DivideCard, TheRefreshesAndAUnitsChange) {
    frmDimension& form = Dimension({1000, 2000}, {100000, 2000}, "Divide");
    EXPECT_TRUE(form.optPointsOnLine().Value());
    EXPECT_TRUE(form.parallelSideLeft().Value());
    EXPECT_EQ(frmDimension::EditText(form.bedUnits()), "  0");
    Type(form.bedUnits(), "5");
    form.Signal().setText("Units");
    EXPECT_EQ(frmDimension::EditText(form.bedUnits()), "5");
    form.Signal().setText("Divide");
    EXPECT_EQ(frmDimension::EditText(form.bedUnits()), "  0");

    form.Signal().setText("Parallel");
    EXPECT_EQ(form.Caption(), "Dimension - Parallel");
    Type(form.parallelOffsetField(), "1.25");
    Units().SetDistanceUnits(units::DISTANCE_MILLIMETERS);
    form.Signal().setText("Units");
    EXPECT_EQ(frmDimension::EditText(form.parallelOffsetField()), Units().FromMillimetersTxt(1250));
    EXPECT_EQ(form.parallelUnitsLabel().Caption(), "mm");
    form.Signal().setText("Parallel");
    EXPECT_EQ(frmDimension::EditText(form.parallelOffsetField()), Units().FromMillimetersTxt(0));
}

// As a user works: clicks on the map make two taps joined into a line, two more on its ends
// and Taps > Dimension the dimension; the divide card's field typed and Apply clicked put the
// division points where GEOS interpolates them.
TEST_F(DivideCard, ClicksOnTheMapMakeTheDimensionTheCardDivides) {
    platform::sys::useManualClock(true);
    struct RealClock {
        ~RealClock() { platform::sys::useManualClock(false); }
    } realClock;
    const auto click = [&](int x, int y) { mainwin_testing::ClickMap(*window_, x, y); };
    window_->tvxView().Move(0, 0, 6000, 4500);
    window_->View().call("ZoomTo", {Variant(100.0), Variant(20000.0), Variant(20000.0)});
    Document().put("TapSnappingModes", Variant(std::int32_t{1}));
    click(100, 200);
    click(300, 100);
    ASSERT_EQ(TapCount(), 2);
    window_->MenuEntry("mnuTapsJoin").Click.raise(-1);
    Document().put("TapSnappingModes", Variant(std::int32_t{2}));
    click(100, 200);
    click(300, 100);
    ASSERT_EQ(TapCount(), 2);
    window_->MenuEntry("mnuTapsDimension").Click.raise(-1);
    frmDimension& form = Form();
    ASSERT_TRUE(form.loaded() && form.Dimension);
    form.FillShapeLists();
    form.Signal().setText("Divide");
    const XY a = PointOf(form.Dimension, 0), b = PointOf(form.Dimension, 1);
    const std::vector<Late> before = Features(kSymbolClass);
    Type(form.bedUnits(), "4");
    Click(form.cmdDivideApply());
    const std::vector<Late> made = MadeSince(before, kSymbolClass);
    ASSERT_EQ(made.size(), 3u);
    const Geos geos(a, b);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    for (std::int32_t k = 1; k < 4; ++k) {
        const XY expected = geos.Interpolate(k * length / 4);
        bool found = false;
        for (const Late& symbol : made) {
            const XY p = PointOf(symbol, 0);
            found = found || (std::abs(p.x - expected.x) <= 1e-6 && std::abs(p.y - expected.y) <= 1e-6);
        }
        EXPECT_TRUE(found) << k;
    }
}

// The two cards as the user sees them.
TEST_F(DivideCard, TheCardsPictures) {
    layers::GetOrCreateLayer(kLineLayer);
    frmDimension& form = Dimension({1000, 2000}, {100000, 2000}, "Divide");
    form.FillDivideLineLayers();
    VALUE_MODULE::SelectListText(form.dividePointChoice(), "Peg");
    form.ShowUnitsCaptions();
    form.Move(0, 0);
    for (const char* word : {"Divide", "Parallel"}) {
        form.Signal().setText(word);
        forms::doEvents();
        const std::string name = std::string("dimension_") + (word[0] == 'D' ? "divide" : "parallel") + "_card";
        forms::PictureBox& card = word[0] == 'D' ? form.divideCard() : form.parallelCard();
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(card.widget()), name)) << name;
    }
}

}  // namespace dimension_divide_test
