/*
 * Measures an area in square millimetres, either of the document's selection or of the ring its
 * taps form, and keeps a running total beside it. A click on an option or a REFRESH stores a fresh
 * measurement, ShowAreas puts the stored figures on the labels through the units library, and plus
 * and minus move the stored figure into or out of the total. Measuring and showing are separate
 * steps, so code that changes a value has to call ShowAreas afterwards. Calls to the map engine
 * run inside ENGINECALL::Engine, and point coordinates are copied into plain rings before any
 * arithmetic.
 */
#include "vanilla/editing/frmCalcArea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lib/units/UNITS.h"
#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

namespace calc_area {

// Form_Load restores and Form_Unload saves the window position under this one key; the two must
// stay the same for the position to be found again.
constexpr const char* kPlacement = "AreaCalculator";
// Passed to the engine's IsKindOf to pick the polylines out of the selection.
constexpr std::int32_t kPolylineClass = 0xA0000;
// The form's least width and its height, twips (where the marker lines stand).
constexpr double kMinWidth = 3285;
// The height is fixed, not a minimum: Form_Resize sets any other height back to it, while the
// width is only held from below.
constexpr double kHeight = 2790;
// Room kept right of the value labels, pixels, besides their unit labels.
constexpr double kTotalRoom = 13;
// Larger than kTotalRoom because lblSelArea starts 900 twips in from the left, behind its "Area:"
// caption, while lblArea starts at 0. At 15 twips to the pixel those 900 twips alone take 60 of
// the 100 pixels.
constexpr double kMeasureRoom = 100;

using Ring = std::vector<std::pair<double, double>>;

// Half the magnitude of the shoelace sum over the closed ring, the oldest point's edge
// first. Coordinates are taken from the first point so that a small ring far out on the
// grid keeps its digits.
double Shoelace(const Ring& ring) {
    // Fewer than three points enclose nothing; the test also keeps front() and back() off an empty
    // ring.
    if (ring.size() < 3) return 0;
    const double ox = ring.front().first, oy = ring.front().second;
    double sum = 0;
    // Starting with the last point as the predecessor closes the ring, so callers need not repeat
    // the first point; if they do, the extra edge has no length and adds nothing.
    double px = ring.back().first - ox, py = ring.back().second - oy;
    for (const auto& [x, y] : ring) {
        const double cx = x - ox, cy = y - oy;
        // For the square (0,0), (10,0), (10,10), (0,10) the four terms are 0, 0, 100 and 100; half
        // of 200 is the area 100.
        sum += px * cy - py * cx;
        px = cx;
        py = cy;
    }
    // The sign of the sum only tells the direction of travel, so it is dropped. In a ring that
    // crosses itself, parts running in opposite directions cancel each other.
    return std::fabs(sum) / 2;
}

// Copies the engine's point list, indexed from 0, into a ring in list order. An empty list gives
// an empty ring, which Shoelace measures as 0.
Ring PointsOf(const Late& points) {
    Ring ring;
    const std::int32_t count = vb::CLng(points.get("Count"));
    ring.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const Late point = ENGINECALL::ObjectOf(points.call("Item", {Variant(i)}));
        ring.emplace_back(vb::CDbl(point.get("X")), vb::CDbl(point.get("Y")));
    }
    return ring;
}

units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }

// A null container puts the label directly on the form. Positions are in twips, and each label
// gets the same height of 255.
forms::Label& MakeLabel(forms::Form& form, const char* name, forms::Control* container, const char* caption,
                        double left, double top, double width) {
    auto& label = form.add<forms::Label>(name, container);
    label.setCaption(caption);
    label.Move(left, top, width, 255);
    return label;
}

}  // namespace calc_area

namespace ca = calc_area;

frmCalcArea::frmCalcArea(forms::Module& module) : Form("frmCalcArea", module) {}

// In this and the accessors below, touch() runs before the pointer is followed, since the pointers
// in c_ are null until createControls has filled them. The form's own handlers use c_ directly and
// so rely on the controls being there.
forms::Frame& frmCalcArea::AreaFrame() { return touch(), *c_.AreaFrame; }
forms::OptionButton& frmCalcArea::SelectedArea() { return touch(), *c_.SelectedArea; }
forms::OptionButton& frmCalcArea::TapsArea() { return touch(), *c_.TapsArea; }
forms::CheckBox& frmCalcArea::chkIncOpen() { return touch(), *c_.chkIncOpen; }
forms::CommandButton& frmCalcArea::cmdPlus() { return touch(), *c_.cmdPlus; }
forms::CommandButton& frmCalcArea::cmdMinus() { return touch(), *c_.cmdMinus; }
forms::CommandButton& frmCalcArea::cmdReset() { return touch(), *c_.cmdReset; }
forms::Label& frmCalcArea::lblArea() { return touch(), *c_.lblArea; }
forms::Label& frmCalcArea::lblSelArea() { return touch(), *c_.lblSelArea; }
forms::Label& frmCalcArea::lblDisplayUnits() { return touch(), *c_.lblDisplayUnits; }
forms::Label& frmCalcArea::lblAreaUnits() { return touch(), *c_.lblAreaUnits; }
forms::Label& frmCalcArea::lblDisplaySqrd() { return touch(), *c_.lblDisplaySqrd; }
forms::Label& frmCalcArea::lblAreaSqrd() { return touch(), *c_.lblAreaSqrd; }
forms::LineShape& frmCalcArea::lnMinWidth() { return touch(), *c_.lnMinWidth; }
forms::LineShape& frmCalcArea::lnMinHeight() { return touch(), *c_.lnMinHeight; }

void frmCalcArea::createControls() {
    setCaption("Area Calculator");
    c_.AreaFrame = &add<forms::Frame>("AreaFrame");
    c_.AreaFrame->Move(120, 60, 2955, 750);
    c_.SelectedArea = &add<forms::OptionButton>("SelectedArea", c_.AreaFrame);
    c_.SelectedArea->setCaption("Selected Area");
    c_.SelectedArea->Move(120, 180, 2700, 255);
    c_.TapsArea = &add<forms::OptionButton>("TapsArea", c_.AreaFrame);
    c_.TapsArea->setCaption("Taps Area");
    c_.TapsArea->Move(120, 450, 2700, 255);
    c_.SelectedArea->setValue(true);
    c_.chkIncOpen = &add<forms::CheckBox>("chkIncOpen");
    c_.chkIncOpen->setCaption("Include open polylines");
    c_.chkIncOpen->Move(240, 870, 2800, 255);

    // The measurement, then the total, each value right-aligned against its unit.
    c_.Label2 = &ca::MakeLabel(*this, "Label2", nullptr, "Area:", 120, 1230, 700);
    c_.lblSelArea = &ca::MakeLabel(*this, "lblSelArea", nullptr, "0", 900, 1230, 1200);
    c_.lblAreaUnits = &ca::MakeLabel(*this, "lblAreaUnits", nullptr, "m", 2100, 1230, 300);
    c_.lblAreaSqrd = &ca::MakeLabel(*this, "lblAreaSqrd", nullptr, "2", 2400, 1170, 120);
    c_.lblArea = &ca::MakeLabel(*this, "lblArea", nullptr, "0", 0, 1590, 2200);
    c_.lblDisplayUnits = &ca::MakeLabel(*this, "lblDisplayUnits", nullptr, "m", 2200, 1590, 300);
    c_.lblDisplaySqrd = &ca::MakeLabel(*this, "lblDisplaySqrd", nullptr, "2", 2500, 1530, 120);
    for (forms::Label* value : {c_.lblSelArea, c_.lblArea}) value->setAlignment(1);
    c_.lblArea->setFontBold(true);
    // Unit labels take the width of their text, which is why Form_Resize reads their widths
    // instead of assuming them.
    for (forms::Label* unit : {c_.lblAreaUnits, c_.lblDisplayUnits}) unit->setAutoSize(true);
    for (forms::Label* squared : {c_.lblAreaSqrd, c_.lblDisplaySqrd}) {
        squared->setFontSize(6);
        squared->setAutoSize(true);
    }

    const auto button = [&](const char* name, const char* caption, double left, double width) {
        auto& b = add<forms::CommandButton>(name);
        b.setCaption(caption);
        b.Move(left, 1950, width, 375);
        return &b;
    };
    c_.cmdPlus = button("cmdPlus", "+", 120, 495);
    c_.cmdMinus = button("cmdMinus", "-", 690, 495);
    c_.cmdReset = button("cmdReset", "Zero", 1260, 1000);
    c_.cmdPlus->setFontBold(true);
    c_.cmdMinus->setFontBold(true);

    // The two hidden lines carry the size limits: Form_Resize reads the least width from X1 of
    // this one and the height from Y1 of the other, so moving a line changes the limit.
    c_.lnMinWidth = &add<forms::LineShape>("lnMinWidth");
    c_.lnMinWidth->setX1(ca::kMinWidth);
    c_.lnMinWidth->setX2(ca::kMinWidth);
    c_.lnMinWidth->setY1(0);
    c_.lnMinWidth->setY2(120);
    c_.lnMinHeight = &add<forms::LineShape>("lnMinHeight");
    c_.lnMinHeight->setX1(0);
    c_.lnMinHeight->setX2(120);
    c_.lnMinHeight->setY1(ca::kHeight);
    c_.lnMinHeight->setY2(ca::kHeight);
    c_.lnMinWidth->setVisible(false);
    c_.lnMinHeight->setVisible(false);

    // Handlers are attached only after the initial option is set and all the controls exist, so
    // SelectedArea_Click cannot run during the set-up and reach a label that is still null.
    c_.SelectedArea->Click = [this] { SelectedArea_Click(); };
    c_.TapsArea->Click = [this] { TapsArea_Click(); };
    c_.chkIncOpen->Click = [this] { chkIncOpen_Click(); };
    c_.cmdPlus->Click = [this] { cmdPlus_Click(); };
    c_.cmdMinus->Click = [this] { cmdMinus_Click(); };
    c_.cmdReset->Click = [this] { cmdReset_Click(); };
    // Comes last because Form_Resize needs the marker lines and the labels. Left and top are
    // omitted, leaving the position to Form_Load.
    Move(forms::kOmitted, forms::kOmitted, ca::kMinWidth, ca::kHeight);
}

void frmCalcArea::Form_Load() {
    Refreshes = 0;
    // The window object outlives its loads: nothing measured before counts.
    Total = 0;
    TapsAreaValue = 0;
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    // Centres the window on the main one: with a main top of 1000 and height of 8000, a height of
    // 2790 gives 1000 + 4000 - 1395 = 3605. This precedes m::Position, so a placement applied
    // there has the last word.
    if (m::CurrentMainForm && m::CurrentMainForm->loaded()) {
        forms::Form& main = *m::CurrentMainForm;
        setTop(main.Top() + main.Height() / 2 - Height() / 2);
        setLeft(main.Left() + main.Width() / 2 - Width() / 2);
    }
    if (m::OpMode == 0) {
        // Nothing is selected in VIEW: the taps are what there is to measure.
        c_.SelectedArea->setEnabled(false);
        c_.chkIncOpen->setEnabled(false);
        c_.TapsArea->setValue(true);
    }
    Total = 0;
    SelectionAreaValue = SelectionArea();
    ShowAreas();
    std::string further;
    m::Position(*this, ca::kPlacement, further);
}

void frmCalcArea::Form_Resize() {
    const double px = SCREEN_MODULE::TwipsPerPixelX();
    if (Width() < c_.lnMinWidth->X1()) setWidth(c_.lnMinWidth->X1());
    if (Height() != c_.lnMinHeight->Y1()) setHeight(c_.lnMinHeight->Y1());
    const double width = Width();
    forms::Label& total = *c_.lblArea;
    // With a width of 3285, unit labels of 300 and 120 and 15 twips to the pixel, the value gets
    // 3285 - (420 + 195) = 2670. The unit then starts at 2700 and the raised 2 at 3030. The floor
    // of 0 keeps wide unit labels from producing a negative width.
    total.setWidth(std::max(0.0, width - (c_.lblDisplayUnits->Width() + c_.lblDisplaySqrd->Width() + ca::kTotalRoom * px)));
    c_.lblDisplayUnits->setLeft(total.Left() + total.Width() + 2 * px);
    c_.lblDisplaySqrd->setLeft(c_.lblDisplayUnits->Left() + c_.lblDisplayUnits->Width() + 2 * px);
    forms::Label& measure = *c_.lblSelArea;
    measure.setWidth(std::max(0.0, width - (c_.lblAreaUnits->Width() + c_.lblAreaSqrd->Width() + ca::kMeasureRoom * px)));
    c_.lblAreaUnits->setLeft(measure.Left() + measure.Width() + px);
    c_.lblAreaSqrd->setLeft(c_.lblAreaUnits->Left() + c_.lblAreaUnits->Width() + px);
}

// The cancel argument is left untouched, so this handler never holds up an unload.
void frmCalcArea::Form_Unload(std::int16_t&) {
    m::SavePosition(*this, ca::kPlacement, "");
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmCalcArea::Signal_Change() {
    // Neither read nor emptied: the features it would measure may be going.
    if (m::AreaUnloading) return;
    // Words are matched without regard to case. An empty text is ignored, which also covers a
    // change caused by the emptying at the end of this method.
    const std::string word = vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "UNITS") {
        // A new unit can change the width of the self-sizing unit labels, so the row is laid out
        // again once the texts are in.
        ShowAreas();
        Form_Resize();
    } else if (word == "REFRESH") {
        // Only the chosen source is measured; the other keeps its stored value until its own
        // option is clicked or it is measured elsewhere.
        ++Refreshes;
        if (c_.SelectedArea->Value())
            SelectionAreaValue = SelectionArea();
        else
            TapsAreaValue = ComputeTapsArea();
        ShowAreas();
    } else {
        m::UnhandledSignal("frmCalcArea", *this);
    }
    // Emptied after an unknown word too, so that sending the same word again is a change once
    // more.
    Signal().setText("");
}

double frmCalcArea::SelectionArea() {
    if (!m::MapDocument) return 0;
    // A grey box counts as ticked.
    const bool withOpen = VALUE_MODULE::GetCheck(*c_.chkIncOpen, Variant(true));
    const Late document(m::MapDocument);
    return ENGINECALL::Engine([&] {
        double area = vb::CDbl(document.call("CalculateArea", {Variant(false)}));
        if (!withOpen) return area;
        // Read only: the polylines are measured from their points, never closed for it.
        const Late selection = ENGINECALL::ObjectOf(document.get("Selection"));
        if (!selection) return area;
        // Rewinds the selection before the walk; Next then hands out the features until it returns
        // no object, which ends the loop.
        selection.call("First");
        for (;;) {
            const Late feature = ENGINECALL::ObjectOf(selection.call("Next"));
            if (!feature) break;
            if (!vb::CBool(feature.call("IsKindOf", {Variant(ca::kPolylineClass)}))) continue;
            const Late points = ENGINECALL::ObjectOf(feature.get("PointsList"));
            // Closed polylines are skipped because the engine's figure already holds them; adding
            // them here would count them twice.
            if (!points || vb::CBool(points.get("Closed"))) continue;
            area += ca::Shoelace(ca::PointsOf(points));
        }
        return area;
    });
}

double frmCalcArea::ComputeTapsArea() {
    if (!m::MapDocument) return 0;
    const Late document(m::MapDocument);
    return ENGINECALL::Engine([&] {
        const std::int32_t taps = vb::CLng(document.get("TapCount"));
        // Tap 0 is the newest: the ring runs from the oldest, as the taps were made.
        ca::Ring ring;
        ring.reserve(static_cast<std::size_t>(std::max(taps, 0)));
        // With three taps this reads indexes 2, 1 and 0. Without taps the loop does not run and
        // the area is 0.
        for (std::int32_t i = taps - 1; i >= 0; --i) {
            const Late tap = ENGINECALL::ObjectOf(document.call("TapsRetrieve", {Variant(i)}));
            ring.emplace_back(vb::CDbl(tap.get("X")), vb::CDbl(tap.get("Y")));
        }
        return ca::Shoelace(ring);
    });
}

double frmCalcArea::CurrentArea() { return SelectedArea().Value() ? SelectionAreaValue : TapsAreaValue; }

// Formats the stored values without measuring anything. Both figures stay in square millimetres,
// so a change of unit needs no conversion of the total.
void frmCalcArea::ShowAreas() {
    c_.lblArea->setCaption(ca::Units().FromSqrMillimetersTxt(Total));
    c_.lblSelArea->setCaption(ca::Units().FromSqrMillimetersTxt(CurrentArea()));
    ca::Units().SetDistanceUnitsShortLabel(*c_.lblDisplayUnits);
    ca::Units().SetDistanceUnitsShortLabel(*c_.lblAreaUnits);
}

void frmCalcArea::SelectedArea_Click() {
    if (c_.SelectedArea->Value()) SelectionAreaValue = SelectionArea();
    ShowAreas();
}

void frmCalcArea::TapsArea_Click() {
    if (c_.TapsArea->Value()) TapsAreaValue = ComputeTapsArea();
    ShowAreas();
}

void frmCalcArea::chkIncOpen_Click() {
    // The selection is measured even while the taps are chosen; the figure shown then stays that
    // of the taps.
    SelectionAreaValue = SelectionArea();
    ShowAreas();
}

void frmCalcArea::cmdPlus_Click() {
    // Adds the stored measurement as shown, without taking it afresh, so pressing twice counts the
    // area twice.
    Total += CurrentArea();
    ShowAreas();
}

void frmCalcArea::cmdMinus_Click() {
    // The total has no floor: subtracting more than was added leaves it negative.
    Total -= CurrentArea();
    ShowAreas();
}

void frmCalcArea::cmdReset_Click() {
    // Clears the total and measures the selection again; the stored taps area is kept.
    Total = 0;
    SelectionAreaValue = SelectionArea();
    ShowAreas();
}
