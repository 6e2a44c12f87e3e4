// The symbol dialog's scale frame, rotation indicator and tap buttons: a percentage, its
// spinner and a size in map units that agree for each axis (locked together by "Uniform
// Scaling"), the shape's outline drawn turned by the angle, and the angle or the scale taken
// from the last two taps.
#include <algorithm>
#include <cmath>
#include <string>

#include "lib/units/UNITS.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/editing/frmSymbolCreateEdit.h"
#include "vanilla/mainwin/OBCTRLS_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using platform::com::Late;
using platform::com::Variant;

namespace {

// The longer side of a shape is drawn 140 dial units long. A square's corner then lies 70 * 1.414,
// about 99, from the centre, so it stays within the dial's 100 at whatever angle it is turned to.
constexpr double kOutlineHalf = 70;
constexpr std::int32_t kBlack = 0x000000;
constexpr std::int32_t kLightGrey = 0xC0C0C0;
constexpr std::int32_t kWindowBackground = static_cast<std::int32_t>(0x80000005u);
// Presses left of this are on the dial; right of it is the angle text.
constexpr double kDialEdge = 160;
constexpr double kAngleTextX = 150, kAngleTextY = 40;
// A rotation step in degrees below this is ignored. The test also keeps 0 and negative steps away
// from SnapTo, which divides by the step.
constexpr double kLeastSpinStep = 0.1;
constexpr std::size_t kLongestPercentage = 8;

units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }
phrasebook::TypeConversion Conversion() { return phrasebook::TypeConversion(); }

// These three conversions go through the phrase book's converter, and the texts of the boxes are
// read with them. The numeric test below is a separate check, made where a text may hold no
// number.
double Xval(const std::string& text) { return Conversion().xval(Variant::from_utf8(text)); }
double XDbl(const std::string& text) { return Conversion().XDbl(Variant::from_utf8(text)); }
float XSng(const std::string& text) { return Conversion().XSng(Variant::from_utf8(text)); }

// A text the conversion refuses with an error counts as no number, so callers can test whatever a
// box holds without catching anything themselves.
bool IsNumber(const std::string& text) {
    try {
        return vb::IsNumeric(Variant::from_utf8(text));
    } catch (const vb::VbError&) {
        return false;
    }
}

// The language's Int(value / step + 0.5) * step: Int rounds towards minus infinity.
double SnapTo(double value, double step) { return std::floor(value / step + 0.5) * step; }

// One unit of the current angle unit in degrees (0.02 of a radian when angles are radians),
// as an amount: the units library reads radians from north, so a step is the difference of
// two readings, not the reading of the step.
double SnapStep() {
    // With radians a step comes to about 1.146 degrees (0.02 * 180 / pi). The absolute value is
    // needed because a unit that runs the other way round gives a negative difference.
    const double step = Units().GetAngleUnits() == units::ANGLE_RADIANS ? 0.02 : 1;
    return std::fabs(Units().ToDegrees(step) - Units().ToDegrees(0));
}

// The nearest whole number, halves to the even one (the rounding mode is the default).
double RoundHalfEven(double value) { return std::nearbyint(value); }

// Sizes are held and computed in millimetres; this turns them into the current distance unit as
// they go into a box, and ToMillimeters brings typed sizes back.
std::string SizeText(double millimetres) { return Units().FromMillimetersTxt(millimetres); }

// Callers test the text with IsNumber first; nothing here handles a text that is no number.
void SetSpinTo(forms::HostedControl& spin, const std::string& text) {
    spin.put("Value", Variant(XSng(text)));
}

Late Document() { return Late(m::MapDocument); }

std::int32_t TapCount() {
    return ENGINECALL::Engine([] { return vb::CLng(Document().get("TapCount")); });
}

}  // namespace

// Prepares the dial and then fills the controls that depend on the units, the read-only state, the
// shape list and the configured maximum. The angle is set to 0 before RefreshSymbolUnits because
// that call already draws the dial.
void frmSymbolCreateEdit::InitSymbolForm() {
    forms::PictureBox& dial = picRotate();
    dial.setFontName("Arial");
    dial.setFontSize(8.5);
    dial.setFontBold(false);
    // Left, top, right, bottom: the point (0, 0) becomes the centre of the dial, y grows upwards,
    // and the strip from x = 100 to 358 is room for the angle text. The upward y is what makes
    // positive angles turn counter-clockwise in the drawing.
    dial.Scale(-100, 100, 358, -100);
    // The window background, on which the light grey lines show.
    dial.setBackColor(kWindowBackground);
    dial.canvas().setBackColor(kWindowBackground);
    SymbolAngle = 0;
    RefreshSymbolUnits();
    ApplyReadOnlyState();
    FillShapeList();
    ApplyMaxSymbolScale();
}

// The maximum goes to both spinners, and SpinMaximum reads it back wherever a percentage is
// checked. A setting of "150.7" gives 150, a missing one 200, and one that does not start with a
// number gives 0.
void frmSymbolCreateEdit::ApplyMaxSymbolScale() {
    const std::string text = INIFILE_MODULE::GetINIFileString("General", "MaxSymbolScale", "200");
    // The whole number of the setting: its leading digits, as the language's Val reads them.
    const double most = std::trunc(vb::Val(text));
    for (forms::HostedControl* spin : {&spnHoriz(), &spnVert()}) spin->put("MaxValue", Variant(static_cast<float>(most)));
}

// Modes 0 and 1 keep the percentages and write the sizes anew, so after a change of unit the
// symbol keeps its scale and its sizes are shown in the new unit. The dial is redrawn because its
// text is in the current angle unit.
void frmSymbolCreateEdit::RefreshSymbolUnits() {
    for (int i = 0; i < 2; ++i) Units().SetDistanceUnitsShortLabel(lblUnits(i));
    SyncScaleFields(0);
    SyncScaleFields(1);
    DrawRotationIndicator();
}

// Fits the shape's bounds into the dial with their proportions kept and remembers them as the
// sizes at 100 percent. A shape of 40 by 20 gives x = 70 and y = 35, so its corners lie at (-70,
// -35) to (70, 35).
void frmSymbolCreateEdit::BuildShapeOutline(const std::string& name) {
    double w = 0, h = 0;
    ENGINECALL::Engine([&] {
        const Late bounds = ENGINECALL::ObjectOf(ShapeDictionary().call("ShapeBounds", {Variant::from_utf8(name)}));
        w = vb::CDbl(bounds.get("W"));
        h = vb::CDbl(bounds.get("H"));
    });
    const double longest = std::max(w, h);
    // Both sides are 0 here, and the proportions below would divide by 0. The dial is cleared
    // instead.
    if (longest == 0) {
        picRotate().canvas().Cls();
        return;
    }
    ShapeWidth = w;
    ShapeHeight = h;
    const float a = static_cast<float>(kOutlineHalf * w / longest), b = static_cast<float>(kOutlineHalf * h / longest);
    const double x = RoundHalfEven(a), y = RoundHalfEven(b);
    // Joined in this order the points give the left, top, right and bottom edges, then one
    // diagonal, the top edge again and the other diagonal. DrawRotationIndicator relies on the
    // order to find the bottom edge.
    const double corners[8][2] = {{-x, -y}, {-x, y}, {x, y}, {x, -y}, {-x, -y}, {x, y}, {-x, y}, {x, -y}};
    for (std::size_t i = 0; i < Outline.size(); ++i)
        Outline[i] = {static_cast<std::int32_t>(corners[i][0]), static_cast<std::int32_t>(corners[i][1])};
    DrawRotationIndicator();
}

// Redraws the whole dial from Outline and SymbolAngle, both when the angle changes and on Paint,
// so whoever changes either must call it. Each point is turned about (0, 0): at 90 degrees (70,
// 35) goes to (-35, 70).
void frmSymbolCreateEdit::DrawRotationIndicator() {
    forms::PictureBox& dial = picRotate();
    forms::Canvas& canvas = dial.canvas();
    canvas.Cls();
    canvas.setDrawWidth(2);
    const double t = Units().PI() * SymbolAngle / 180;
    const double c = std::cos(t), s = std::sin(t);
    const auto turnedX = [&](const OutlinePoint& p) { return p.x * c - p.y * s; };
    const auto turnedY = [&](const OutlinePoint& p) { return p.x * s + p.y * c; };
    double fromX = turnedX(Outline[0]), fromY = turnedY(Outline[0]);
    for (std::size_t i = 1; i < Outline.size(); ++i) {
        const double toX = turnedX(Outline[i]), toY = turnedY(Outline[i]);
        // The line to the fifth point closes the rectangle along its bottom edge.
        canvas.Line(fromX, fromY, toX, toY, i == 4 ? kBlack : kLightGrey);
        fromX = toX;
        fromY = toY;
    }
    // The text position and the text colour must be set before Print, which takes both from the
    // current state. The lines above carry their own colours. The angle is black for an outline
    // shape and grey for others.
    canvas.setCurrentX(kAngleTextX);
    canvas.setCurrentY(kAngleTextY);
    dial.setForeColor(ShapeIsOutline ? kBlack : kLightGrey);
    dial.Print(Units().FromDegreesTxt(SymbolAngle));
}

// ---- the pointer on the indicator ----

void frmSymbolCreateEdit::picRotate_MouseDown(std::int16_t, std::int16_t, float x, float) {
    // The answer is kept after the button is released, because the double click brings no
    // coordinates and picRotate_DblClick needs to know where the press was.
    PressedOnDial = x < kDialEdge;
    if (PressedOnDial) Dragging = true;
}

void frmSymbolCreateEdit::picRotate_MouseMove(std::int16_t, std::int16_t, float x, float y) {
    if (!Dragging) return;
    const double a = VALUE_MODULE::Atn2(y, x) * 180 / Units().PI();
    SymbolAngle = SnapTo(Units().NormAngle(a, 0, 360), SnapStep());
    DrawRotationIndicator();
    ChangedFlag = true;
}

void frmSymbolCreateEdit::picRotate_MouseUp(std::int16_t, std::int16_t, float, float) { Dragging = false; }

// Asks for the angle as text in the current angle unit, with limits in that unit too. The typed
// text comes back in value and is turned into degrees; if TextIP returns false, the angle and
// ChangedFlag stay as they were.
void frmSymbolCreateEdit::picRotate_DblClick() {
    if (PressedOnDial) return;
    Variant value = Variant::from_utf8(Units().FromDegreesTxt(SymbolAngle));
    std::string format = "N";
    if (!TEXTIP_MODULE::TextIP("Enter Rotation", format, 0, Units().FromDegrees(360), value, &picRotate(), &frmOrient()))
        return;
    SymbolAngle = Units().ToDegrees(Conversion().xval(value));
    ChangedFlag = true;
    DrawRotationIndicator();
}

// ---- the rotation spinner ----

void frmSymbolCreateEdit::spnRotate_Spin(bool up, float change) {
    // The change amount counts in snap steps and is negative for down, so d is positive in both
    // directions when the sign matches the event.
    const double s = SnapStep();
    const double d = up ? change * s : -change * s;
    if (d < kLeastSpinStep) return;
    SymbolAngle += up ? d : -d;
    // No wrap at the top: stepping past 360 gives the equivalent angles above it.
    if (SymbolAngle < 0) SymbolAngle += 360;
    // Snapping to multiples of the whole step lines odd angles up. With a step of 5, 42 goes up to
    // 47 and snaps to 45; going down it becomes 37 and snaps to 35.
    SymbolAngle = SnapTo(SymbolAngle, d);
    DrawRotationIndicator();
    ChangedFlag = true;
}

// ---- the scale boxes ----

void frmSymbolCreateEdit::PercentageChanged(forms::TextBox& box, std::int16_t invalidMode, std::int16_t validMode) {
    std::string text = box.Text();
    // An emptied box is left alone so that the user can clear it and type a new number; the other
    // fields keep their values meanwhile.
    if (text.empty()) return;
    if (!IsNonNegativeNumber(text)) {
        SyncScaleFields(invalidMode);
        return;
    }
    if (text.size() > kLongestPercentage) {
        // The shortened text runs this handler again.
        box.setText(text.substr(0, kLongestPercentage));
        return;
    }
    // Both spinners carry the same maximum.
    const float most = SpinMaximum(spnHoriz());
    // A percentage equal to the maximum is accepted. With a maximum of 200, "250" is replaced by
    // "200", and the handler run for that text does the syncing and sets ChangedFlag.
    if (most < XDbl(text)) {
        box.setText(vb::CStr(Variant(most)));
        return;
    }
    SyncScaleFields(validMode);
    ChangedFlag = true;
}

// The counterpart for the size boxes: here invalidMode rebuilds the size from the percentage.
// There is no maximum test at this point, since SyncScaleFields compares the resulting percentage
// in modes 2 and 3.
void frmSymbolCreateEdit::SizeChanged(forms::TextBox& box, std::int16_t invalidMode, std::int16_t validMode) {
    const std::string text = box.Text();
    if (text.empty()) return;
    if (!IsNonNegativeNumber(text)) {
        SyncScaleFields(invalidMode);
        return;
    }
    SyncScaleFields(validMode);
    ChangedFlag = true;
}

// The two modes of each handler are a pair for one axis: 0 and 2 for horizontal and width, 1 and 3
// for vertical and height. Swapping them would overwrite the box being typed in.
void frmSymbolCreateEdit::txtHorizontal_Change() { PercentageChanged(txtHorizontal(), 2, 0); }
void frmSymbolCreateEdit::txtVertical_Change() { PercentageChanged(txtVertical(), 3, 1); }
void frmSymbolCreateEdit::txtWidth_Change() { SizeChanged(txtWidth(), 0, 2); }
void frmSymbolCreateEdit::txtHeight_Change() { SizeChanged(txtHeight(), 1, 3); }

void frmSymbolCreateEdit::txtHorizontal_LostFocus() { OBCTRLS_MODULE::SetSpinValue(spnHoriz(), txtHorizontal()); }
void frmSymbolCreateEdit::txtVertical_LostFocus() { OBCTRLS_MODULE::SetSpinValue(spnVert(), txtVertical()); }

// No sync is called here: a new text in the box runs its Change handler, which checks it and
// brings the other fields along.
void frmSymbolCreateEdit::AskIntoBox(forms::TextBox& box, const char* title) {
    std::string format = "N";
    TEXTIP_MODULE::TextIP(title, format, TEXTIP_MODULE::kNoLimit, TEXTIP_MODULE::kNoLimit, box, &box, &frmScale());
}

void frmSymbolCreateEdit::txtHorizontal_DblClick() { AskIntoBox(txtHorizontal(), "Enter Horizontal"); }
void frmSymbolCreateEdit::txtVertical_DblClick() { AskIntoBox(txtVertical(), "Enter Vertical"); }
void frmSymbolCreateEdit::txtWidth_DblClick() { AskIntoBox(txtWidth(), "Enter Width"); }
void frmSymbolCreateEdit::txtHeight_DblClick() { AskIntoBox(txtHeight(), "Enter New Height"); }

// The spinners write into the percentage boxes, and the boxes' Change handlers carry the value on
// to the sizes.
void frmSymbolCreateEdit::spnHoriz_Change(float value) { OBCTRLS_MODULE::SetSpinText(txtHorizontal(), value); }
void frmSymbolCreateEdit::spnVert_Change(float value) { OBCTRLS_MODULE::SetSpinText(txtVertical(), value); }

// Ticking the box makes the vertical percentage take over the horizontal one. Clearing it alters
// nothing, as the axes may differ from then on.
void frmSymbolCreateEdit::chkUniform_Click() {
    if (VALUE_MODULE::GetCheck(chkUniform())) SyncScaleFields(0);
}

// ---- keeping the percentages and sizes in step ----

void frmSymbolCreateEdit::SyncScaleFields(std::int16_t mode) {
    if (Syncing) return;
    Syncing = true;
    // The destructor clears the flag on each way out, including the early return in modes 2 and 3
    // and an exception. A flag left set would stop all later syncing.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{Syncing};

    const bool uniform = VALUE_MODULE::GetCheck(chkUniform());
    forms::TextBox &horizontal = txtHorizontal(), &vertical = txtVertical();
    forms::TextBox &width = txtWidth(), &height = txtHeight();
    switch (mode) {
    case 0:
    case 1: {
        // A percentage changed: its size follows, and with uniform scaling the other axis too.
        const bool across = mode == 0;
        forms::TextBox& changed = across ? horizontal : vertical;
        forms::TextBox& other = across ? vertical : horizontal;
        // For a shape of 40 by 20 mm, a horizontal 150 gives f = 1.5 and a width of 60 mm. With
        // uniform scaling the vertical box gets 150 as well and the height becomes 30 mm.
        const double f = Xval(changed.Text()) / 100;
        (across ? width : height).setText(SizeText(f * (across ? ShapeWidth : ShapeHeight)));
        if (uniform) {
            other.setText(changed.Text());
            (across ? height : width).setText(SizeText(f * (across ? ShapeHeight : ShapeWidth)));
            if (IsNumber(other.Text())) SetSpinTo(across ? spnVert() : spnHoriz(), other.Text());
        }
        break;
    }
    case 2:
    case 3: {
        // A size changed: its percentage follows, unless it needs more than the maximum.
        const bool across = mode == 2;
        forms::TextBox& size = across ? width : height;
        forms::TextBox& percentage = across ? horizontal : vertical;
        const double extent = across ? ShapeWidth : ShapeHeight, otherExtent = across ? ShapeHeight : ShapeWidth;
        const double typed = Units().ToMillimeters(Xval(size.Text()));
        // A shape without extent on this axis has no ratio to its typed size, so the percentage is
        // set to 100 rather than divided by 0.
        if (extent == 0) {
            percentage.setText(STDFMT_MODULE::StdFmtMsg("100.00"));
        } else {
            const double p = typed * 100 / extent;
            // With a width of 40 mm and a maximum of 200, a typed 100 mm would need 250 percent.
            // The size is then written back from the percentage still in its box, and the return
            // leaves the percentages, the spinners and the other axis untouched.
            if (SpinMaximum(across ? spnHoriz() : spnVert()) < static_cast<float>(p)) {
                size.setText(SizeText(Xval(percentage.Text()) / 100 * extent));
                return;
            }
            percentage.setText(Conversion().XFormat(Variant(p), "0.00"));
        }
        // The other size is scaled by the same ratio: 50 mm typed for a shape of 40 by 20 gives 25
        // mm. It is computed from the typed size, not from the percentage rounded to two places.
        if (uniform) {
            (across ? vertical : horizontal).setText(percentage.Text());
            (across ? height : width).setText(SizeText(extent == 0 ? otherExtent : typed * otherExtent / extent));
        }
        break;
    }
    // A new shape starts at 100 percent on both axes. Where the size boxes are disabled they show
    // "N/A"; the text survives because Syncing keeps the Change handlers from replacing it.
    case 4: {
        const std::string hundred = Conversion().XFormat(Variant(100.0), "000.00");
        horizontal.setText(hundred);
        vertical.setText(hundred);
        if (width.Enabled()) {
            width.setText(SizeText(ShapeWidth));
            height.setText(SizeText(ShapeHeight));
        } else {
            width.setText("N/A");
            height.setText("N/A");
        }
        break;
    }
    default:
        break;
    }
    // The spinners take the percentages before these are rounded to whole numbers below, and the
    // sizes are not computed again. A size that needs 37.50 percent therefore stays as typed while
    // its box ends up showing 38; 36.50 would show 36.
    if (IsNumber(horizontal.Text())) SetSpinTo(spnHoriz(), horizontal.Text());
    if (IsNumber(vertical.Text())) SetSpinTo(spnVert(), vertical.Text());
    // A box that holds no number is left as it is.
    for (forms::TextBox* box : {&horizontal, &vertical})
        if (IsNumber(box->Text())) box->setText(vb::CStr(Variant(RoundHalfEven(Xval(box->Text())))));
}

// ---- the angle and scale from the taps ----

void frmSymbolCreateEdit::cmdOrientate_Click() {
    if (TapCount() < 2) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Two taps are needed to define an^norientation base-line"), 64);
        return;
    }
    bool clear = true;
    SymbolAngle = m::TapsAngle(clear);
    DrawRotationIndicator();
    ChangedFlag = true;
}

void frmSymbolCreateEdit::cmdOrientateScale_Click() {
    if (TapCount() < 2) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Two taps are needed to define an^norientation/scale base-line"), 64);
        return;
    }
    // No ratio can be formed from a percentage that is no number or 0, nor a scale from a
    // shape without width: refused before any tap is used.
    const std::string horizontalText = txtHorizontal().Text(), verticalText = txtVertical().Text();
    if (!IsNumber(horizontalText) || !IsNumber(verticalText) || XDbl(horizontalText) == 0 || ShapeWidth == 0) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Scale values must be non-zero!"), 48);
        return;
    }
    // The angle and the distance come from the same taps, so the angle is read first with its flag
    // false, and the distance call, the last to need them, passes true.
    bool keep = false, clearNewest = true;
    SymbolAngle = m::TapsAngle(keep);
    const double length = m::TapsDistance(clearNewest, 2);
    // The ratio comes from the texts read before the horizontal box is rewritten. From 50 and 100
    // it is 2; a length of 30 on a shape 40 wide gives 75 horizontally and so 150 vertically.
    const double ratio = XDbl(verticalText) / XDbl(horizontalText);
    txtHorizontal().setText(Conversion().XFormat(Variant(length * 100 / ShapeWidth), "0.00"));
    // The horizontal box is read again because its Change handler may have rounded it or cut it to
    // the maximum. With uniform scaling that handler has already set the vertical box.
    if (!VALUE_MODULE::GetCheck(chkUniform()))
        txtVertical().setText(vb::CStr(Variant(XDbl(txtHorizontal().Text()) * ratio)));
    DrawRotationIndicator();
    ChangedFlag = true;
}

// ---- the events ----

void frmSymbolCreateEdit::wireScaleControls() {
    forms::PictureBox& dial = *c_.picRotate;
    dial.MouseDown = [this](std::int16_t b, std::int16_t s, float x, float y) { picRotate_MouseDown(b, s, x, y); };
    dial.MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) { picRotate_MouseMove(b, s, x, y); };
    dial.MouseUp = [this](std::int16_t b, std::int16_t s, float x, float y) { picRotate_MouseUp(b, s, x, y); };
    dial.DblClick = [this] { picRotate_DblClick(); };
    dial.Paint = [this] { DrawRotationIndicator(); };
    // Hosted controls report all their events by name through one handler, with the values as
    // arguments. Other names, and events without an argument, are ignored.
    c_.spnRotate->ObjectEvent = [this](const std::string& event, std::vector<Variant>& args) {
        if ((event == "SpinUp" || event == "SpinDown") && !args.empty())
            spnRotate_Spin(event == "SpinUp", vb::CSng(args[0]));
    };
    c_.spnHoriz->ObjectEvent = [this](const std::string& event, std::vector<Variant>& args) {
        if (event == "Change" && !args.empty()) spnHoriz_Change(vb::CSng(args[0]));
    };
    c_.spnVert->ObjectEvent = [this](const std::string& event, std::vector<Variant>& args) {
        if (event == "Change" && !args.empty()) spnVert_Change(vb::CSng(args[0]));
    };
    c_.txtHorizontal->Change = [this] { txtHorizontal_Change(); };
    c_.txtVertical->Change = [this] { txtVertical_Change(); };
    c_.txtWidth->Change = [this] { txtWidth_Change(); };
    c_.txtHeight->Change = [this] { txtHeight_Change(); };
    c_.txtHorizontal->DblClick = [this] { txtHorizontal_DblClick(); };
    c_.txtVertical->DblClick = [this] { txtVertical_DblClick(); };
    c_.txtWidth->DblClick = [this] { txtWidth_DblClick(); };
    c_.txtHeight->DblClick = [this] { txtHeight_DblClick(); };
    c_.chkUniform->Click = [this] { chkUniform_Click(); };
    c_.cmdOrientate->Click = [this] { cmdOrientate_Click(); };
    c_.cmdOrientateScale->Click = [this] { cmdOrientateScale_Click(); };
    c_.txtHorizontal->LostFocus = [this] { txtHorizontal_LostFocus(); };
    c_.txtVertical->LostFocus = [this] { txtVertical_LostFocus(); };
}
