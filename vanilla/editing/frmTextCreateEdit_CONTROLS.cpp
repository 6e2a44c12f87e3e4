// The text editor's style controls: the alignment picker, the rotation dial with its spinner
// and "Orientate To Taps", and the height box with its two spinners. Every change made
// through them sets the editor's dirty flag; the editor's own loads clear it afterwards.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;

namespace {

constexpr std::int16_t kAlignPoints = 9;
// Both limits are in millimetres. The box's Change handler clamps with them directly, while the
// spinners and the height prompt convert them to the current units first.
constexpr double kLeastHeightMM = 100;
constexpr double kMostHeightMM = 1000000;
constexpr std::int32_t kBlack = 0;
constexpr std::int32_t kFrameColour = 0x808080;
constexpr std::int32_t kWindowColour = 0xFFFFFF;
// Where the dial ends and the printed angle begins.
constexpr double kDialEdge = 160;

units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }

// Two decimals, used alike for the spinners' result and for the limits of the height prompt.
std::string HeightText(double value) { return vb::Format(com::Variant(value), "0.00"); }

}  // namespace

void frmTextCreateEdit::InitStyleControls() {
    touch();
    wireStyleControls();
    Angle = 0;
    AlignIndex = 1;
    Dragging = false;
    PressedOnDial = false;
    c_.lblUnits->setCaption(vb::CStr(Units().GetDistanceUnitsTxtShort()));
    forms::PictureBox& dial = *c_.picRotate;
    dial.setFontName("Arial");
    dial.setFontBold(false);
    dial.setFontSize(8.5);
    dial.setForeColor(kBlack);
    // On the button face (silver itself) the wide silver bar would not show.
    dial.setBackColor(kWindowColour);
    dial.canvas().setBackColor(kWindowColour);
    // Gives the dial its own coordinates: x runs from -100 to 358 and y upwards from -100 to 100,
    // so the bar turns about (0, 0) and the room on the right is left for the printed angle.
    // picRotate_MouseMove relies on the mouse positions arriving in this same scale.
    dial.Scale(-100, 100, 358, -100);
    // kAlignX and kAlignY are pixel positions, so the mouse positions compared with them have to
    // arrive in pixels too.
    c_.picAlign->setScaleMode(forms::vbPixels);
    c_.picAlign->setBackColor(kEraseColour);
    c_.picAlign->canvas().setBackColor(kEraseColour);
    picAlign_Paint();
    DrawDial();
}

void frmTextCreateEdit::wireStyleControls() {
    c_.picAlign->MouseDown = [this](std::int16_t, std::int16_t, float x, float y) { picAlign_MouseDown(x, y); };
    c_.picAlign->Paint = [this] { picAlign_Paint(); };
    c_.picRotate->MouseDown = [this](std::int16_t, std::int16_t, float x, float y) { picRotate_MouseDown(x, y); };
    c_.picRotate->MouseMove = [this](std::int16_t, std::int16_t, float x, float y) { picRotate_MouseMove(x, y); };
    c_.picRotate->MouseUp = [this](std::int16_t, std::int16_t, float, float) { picRotate_MouseUp(); };
    c_.picRotate->DblClick = [this] { picRotate_DblClick(); };
    c_.picRotate->Paint = [this] { DrawDial(); };
    // The spinner's events arrive by name; case is ignored and other events are passed over.
    c_.spnRotate->ObjectEvent = [this](const std::string& event, std::vector<com::Variant>&) {
        if (vb::StrComp(event, "SpinUp", vb::CompareMethod::Text) == 0) spnRotate_Spin(true);
        else if (vb::StrComp(event, "SpinDown", vb::CompareMethod::Text) == 0) spnRotate_Spin(false);
    };
    c_.cmdToTaps->Click = [this] { cmdToTaps_Click(); };
    c_.txtHeight->Change = [this] { txtHeight_Change(); };
    c_.txtHeight->DblClick = [this] { txtHeight_DblClick(); };
    c_.spnHeight->handle(&forms::HostedControl::ObjectEvent,
                         [this](std::int16_t index, const std::string& event, std::vector<com::Variant>&) {
                             if (vb::StrComp(event, "SpinUp", vb::CompareMethod::Text) == 0)
                                 spnHeight_Spin(index, true);
                             else if (vb::StrComp(event, "SpinDown", vb::CompareMethod::Text) == 0)
                                 spnHeight_Spin(index, false);
                         });
}

// ---- the alignment picker ----

void frmTextCreateEdit::MarkAlignPoint(std::int16_t index, std::int32_t colour) {
    // An index outside 0..8 marks nothing.
    if (index < 0 || index >= kAlignPoints) return;
    forms::Canvas& canvas = c_.picAlign->canvas();
    // A 5 by 5 square without its four corners. For index 5 (column 1, row 2) the centre is x = 5
    // + 33 = 38, y = 23 - 18 = 5, so the mark lies within 36..40 by 3..7.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (std::abs(dx) != 2 || std::abs(dy) != 2) canvas.PSet(kAlignX(index) + dx, kAlignY(index) + dy, colour);
}

// The old marker has to be erased before AlignIndex is overwritten, since the index is what tells
// where it stands. Dirty is left to the caller; picAlign_MouseDown sets it.
void frmTextCreateEdit::SetAlignIndex(std::int16_t index) {
    touch();
    MarkAlignPoint(AlignIndex, kEraseColour);
    AlignIndex = index;
    MarkAlignPoint(AlignIndex, kMarkColour);
}

void frmTextCreateEdit::picAlign_MouseDown(float x, float y) {
    for (std::int16_t k = 0; k < kAlignPoints; ++k) {
        // The rows are 9 pixels apart, so the squares of neighbouring rows overlap and the lowest
        // index wins: at x = 5, y = 18 index 0 (y = 23) is taken before index 1 (y = 14) is tried.
        if (std::abs(x - kAlignX(k)) < 6 && std::abs(y - kAlignY(k)) < 6) {
            // A click on the current point is no change and must not set Dirty.
            if (k == AlignIndex) return;
            Dirty = true;
            SetAlignIndex(k);
            return;
        }
    }
}

void frmTextCreateEdit::picAlign_Paint() {
    // The picker's picture: a text's frame whose corners and mid-points are the anchors.
    forms::Canvas& canvas = c_.picAlign->canvas();
    canvas.Cls();
    canvas.setDrawWidth(1);
    // The frame runs from (5, 5) to (71, 23), and the second line crosses it at y = 14. The marker
    // comes last so that neither covers it.
    canvas.Line(kAlignX(0), kAlignY(2), kAlignX(8), kAlignY(0), kFrameColour, true);
    canvas.Line(kAlignX(0), kAlignY(1), kAlignX(8), kAlignY(1), kFrameColour);
    MarkAlignPoint(AlignIndex, kMarkColour);
}

// ---- the rotation dial ----

double frmTextCreateEdit::AngleStep() {
    // ToDegrees reads radians as a bearing (90 degrees less the angle): a step is a size, so
    // 0.02 radian goes over as a plain size of angle.
    return Units().GetAngleUnits() == units::ANGLE_RADIANS ? Units().R2D(0.02) : Units().ToDegrees(1);
}

void frmTextCreateEdit::DrawDial() {
    touch();
    forms::PictureBox& dial = *c_.picRotate;
    forms::Canvas& canvas = dial.canvas();
    canvas.Cls();
    canvas.setDrawWidth(10);
    std::int32_t colour = kEraseColour;
    const double theta = Units().PI() * Angle / 180;
    const double c = std::cos(theta), s = std::sin(theta);
    for (const double y : {0.0, -12.0}) {
        const double x1 = -85, x2 = 85;
        canvas.Line(x1 * c - y * s, x1 * s + y * c, x2 * c - y * s, x2 * s + y * c, colour);
        canvas.setDrawWidth(2);
        colour = kBlack;
    }
    canvas.setCurrentX(150);
    canvas.setCurrentY(40);
    dial.Print(Units().FromDegreesTxt(Angle));
}

void frmTextCreateEdit::picRotate_MouseDown(float x, float) {
    // PressedOnDial outlasts the release of the button, because picRotate_DblClick asks where the
    // press was; Dragging ends with MouseUp.
    PressedOnDial = x < kDialEdge;
    if (PressedOnDial) Dragging = true;
}

void frmTextCreateEdit::picRotate_MouseMove(float x, float y) {
    if (!Dragging) return;
    // The pointer's direction from the dial's centre, anticlockwise since y points up: (50, 50)
    // gives 45 degrees.
    const double degrees = VALUE_MODULE::Atn2(y, x) * 180 / Units().PI();
    const double step = AngleStep();
    Angle = Units().NormAngle(degrees, 0, 360);
    // Rounds to the nearest whole step: with a step of 1, 44.6 gives 45 and 359.7 gives 360.
    Angle = std::floor(Angle / step + 0.5) * step;
    DrawDial();
    Dirty = true;
}

void frmTextCreateEdit::picRotate_MouseUp() { Dragging = false; }

void frmTextCreateEdit::picRotate_DblClick() {
    // A double-click on the dial itself turns it; only the printed angle beside it is typed.
    if (PressedOnDial) return;
    com::Variant value = com::Variant::from_utf8(Units().FromDegreesTxt(Angle));
    std::string format = "N";
    // The prompt starts from the angle as printed, in the current units. If it answers false,
    // Angle and Dirty stay as they were.
    if (!TEXTIP_MODULE::TextIP("Enter New Angle", format, 0, Units().FromDegrees(360), value, c_.picRotate,
                               c_.frmOAndA))
        return;
    Angle = Units().ToDegrees(vb::Val(vb::CStr(value)));
    Dirty = true;
    DrawDial();
}

void frmTextCreateEdit::spnRotate_Spin(bool up) {
    const double step = AngleStep();
    Angle += up ? step : -step;
    // No wrap at the top: stepping past 360 gives an equivalent angle above it.
    if (Angle < 0) Angle += 360;
    // Snapping after the step brings an angle between steps onto the grid: with a step of 1, 44.6
    // goes up to 45.6 and lands on 46. Down from 0 gives -1, then 359.
    Angle = std::floor(Angle / step + 0.5) * step;
    DrawDial();
    Dirty = true;
}

void frmTextCreateEdit::cmdToTaps_Click() {
    const com::Late document(TREVAST_MODULE::MapDocument);
    std::int32_t taps = 0;
    // Without a document the count stays 0, so the message is shown.
    if (document) taps = vb::CLng(ENGINECALL::Engine([&] { return document.get("TapCount"); }));
    if (taps < 2) {
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kTwoTapsMessage), 64);
        return;
    }
    bool clear = true;
    // Kept as TapsAngle returns it, not rounded to AngleStep.
    Angle = TREVAST_MODULE::TapsAngle(clear);
    DrawDial();
    Dirty = true;
}

// ---- the height ----

void frmTextCreateEdit::txtHeight_Change() {
    // An empty box reads as 0 and so counts as 100 mm. Only HeightMM is clamped; the box keeps
    // what was typed, so a number can be entered digit by digit.
    HeightMM = std::clamp(Units().ToMillimeters(vb::Val(c_.txtHeight->Text())), kLeastHeightMM, kMostHeightMM);
    Dirty = true;
}

void frmTextCreateEdit::txtHeight_DblClick() {
    std::string format = "N";
    const double least = vb::Val(HeightText(Units().FromMillimeters(kLeastHeightMM)));
    const double most = vb::Val(HeightText(Units().FromMillimeters(kMostHeightMM)));
    // The box itself is handed to the prompt, so HeightMM and Dirty are left to its Change event.
    TEXTIP_MODULE::TextIP("Enter New Text Height", format, least, most, *c_.txtHeight, c_.txtHeight, c_.frmCategory);
}

void frmTextCreateEdit::spnHeight_Spin(std::int16_t index, bool up) {
    // In the current units: spinner 0 steps by 0.1, spinner 1 by 1.
    const double step = 0.9 * index + 0.1;
    double value = vb::Val(c_.txtHeight->Text()) + (up ? step : -step);
    value = std::clamp(value, Units().FromMillimeters(kLeastHeightMM), Units().FromMillimeters(kMostHeightMM));
    // HeightMM and Dirty are not set here; both follow from the box's Change event, so that event
    // has to stay wired.
    c_.txtHeight->setText(HeightText(value));
}

void frmTextCreateEdit::RefreshStyleUnits() {
    touch();
    c_.txtHeight->setText(Units().FromMillimetersTxt(HeightMM));
    c_.lblUnits->setCaption(vb::CStr(Units().GetDistanceUnitsTxtShort()));
    DrawDial();
}
