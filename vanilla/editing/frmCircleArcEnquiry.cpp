/*
 * Shows one circle or arc of the engine in editable boxes and writes the edits back. Form_Load
 * sizes and translates the window, then Initialise takes the feature and Display fills the boxes.
 * Typing or picking a layer only raises the three Changed flags. Apply checks the texts, converts
 * them to millimetres and degrees and hands the writing step to ApplyChanges. Signals arrive
 * through Signal_Change, which lends Display, ReexpressUnits and two smaller steps to the shared
 * handler. Texts are always tied to the units noted in TextDistanceUnits and TextAngleUnits, so
 * those two must change together with the texts.
 */
#include "vanilla/editing/frmCircleArcEnquiry.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/editing/OBEDIT_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/NUMCHECK_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using platform::com::Variant;

namespace circle_arc_enquiry {

// Display compares the feature's ClassID with this value and shows nothing of a feature that has
// another one.
constexpr std::int32_t kCircularArcClass = 0x520000;
constexpr std::int32_t kChangeCircleArcTag = -13;
// The compound feature window reads its placement under the same key, so the position saved here
// also decides where that window opens.
constexpr const char* kPlacement = "Enquiry";
constexpr std::int16_t kInformation = 64;
// The radius a circle may be given, millimetres.
constexpr double kSmallestRadius = 100;
constexpr double kLargestRadius = 300000;

// The design layout, twips.
constexpr double kMargin = 120;
constexpr double kCaptionWidth = 1200;
constexpr double kFieldWidth = 1500;
constexpr double kFieldHeight = 315;
constexpr double kUnitsWidth = 1300;
constexpr double kRadiusTop = 1230;
constexpr double kFrameTop = 1680;
constexpr double kFrameWidth = 4440;
constexpr double kFrameHeight = 1140;
constexpr double kButtonTop = 2940;
constexpr double kButtonWidth = 1440;
constexpr double kButtonHeight = 375;

units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }
double XVal(const std::string& text) { return phrasebook::TypeConversion().xval(Variant::from_utf8(text)); }

}  // namespace circle_arc_enquiry

namespace cae = circle_arc_enquiry;

frmCircleArcEnquiry::frmCircleArcEnquiry(forms::Module& module) : frmEnquiry(module, "CircleArcEnquiry") {}

std::string frmCircleArcEnquiry::FieldText(forms::HostedControl& field) { return OBEDIT_MODULE::Text(field); }

void frmCircleArcEnquiry::setFieldText(forms::HostedControl& field, const std::string& text) {
    OBEDIT_MODULE::SetText(field, text);
}

void frmCircleArcEnquiry::createControls() {
    setCaption("Circle/Arc");
    rows_ = AddFeatureRows();
    const auto caption = [this](const char* name, forms::Control* container, const char* text, double left,
                                double top, double width) -> forms::Label& {
        auto& label = add<forms::Label>(name, container);
        label.setCaption(text);
        label.Move(left, top, width, 255);
        return label;
    };
    const auto edit = [this](const char* name, forms::Control* container, double left, double top,
                             const std::function<void()>& changed) -> forms::HostedControl& {
        auto& field =
            add<forms::HostedControl>(name, container, [] { return m::MakeFormControl("ObEdit.ObEdit"); });
        field.setTypeName("ObEdit");
        field.Move(left, top, cae::kFieldWidth, cae::kFieldHeight);
        // Other events of the control are ignored, and the name is compared without regard to
        // case. The callback is captured by copy because the handler outlives this call; a
        // reference would dangle once createControls returns.
        field.ObjectEvent = [changed](const std::string& event, std::vector<Variant>&) {
            if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0) changed();
        };
        return field;
    };
    // The columns add up from the left: fields start at 120 + 1200 + 120 = 1440 and unit labels at
    // 1440 + 1500 + 90 = 3030.
    const double fieldLeft = cae::kMargin + cae::kCaptionWidth + 120;
    const double unitsLeft = fieldLeft + cae::kFieldWidth + 90;

    caption("Label4", nullptr, "Radius:", cae::kMargin, cae::kRadiusTop + 30, cae::kCaptionWidth);
    // RadiusChanged is kept apart from GeometryChanged so that Apply can leave the radius alone
    // when just an angle was edited.
    c_.bedRadius = &edit("bedRadius", nullptr, fieldLeft, cae::kRadiusTop, [this] {
        GeometryChanged = true;
        RadiusChanged = true;
    });
    c_.lblDistanceUnits = &caption("lblDistanceUnits", nullptr, "", unitsLeft, cae::kRadiusTop + 30, cae::kUnitsWidth);

    c_.fmeArc = &add<forms::Frame>("fmeArc");
    c_.fmeArc->setCaption(" Arc Angles");
    c_.fmeArc->Move(cae::kMargin, cae::kFrameTop, cae::kFrameWidth, cae::kFrameHeight);
    c_.lblAngleUnits = &addArray<forms::Label>("lblAngleUnits", c_.fmeArc);
    // Positions inside the frame count from the frame's own left edge, so its offset is taken off:
    // 1440 becomes 1320 and 3030 becomes 2910. That keeps the angle fields in line with the radius
    // field above.
    const double inLeft = fieldLeft - cae::kMargin, inUnits = unitsLeft - cae::kMargin;
    caption("Label5", c_.fmeArc, "Start:", cae::kMargin, 330, cae::kCaptionWidth);
    c_.bedStartAngle = &edit("bedStartAngle", c_.fmeArc, inLeft, 300, [this] { GeometryChanged = true; });
    caption("Label6", c_.fmeArc, "Sweep:", cae::kMargin, 730, cae::kCaptionWidth);
    c_.bedSweepAngle = &edit("bedSweepAngle", c_.fmeArc, inLeft, 700, [this] { SweepEdited(); });
    // Element 0 comes with the array and element 1 has to be loaded. The tops work out as 330 and
    // 730, level with the "Start:" and "Sweep:" captions.
    for (std::int16_t i = 0; i < 2; ++i) {
        forms::Label& units = i == 0 ? (*c_.lblAngleUnits)(0) : c_.lblAngleUnits->Load(i);
        units.setContainer(*c_.fmeArc);
        units.Move(inUnits, 330 + i * 400, cae::kUnitsWidth, 255);
        units.setVisible(true);
    }

    c_.cmdApply = &add<forms::CommandButton>("cmdApply");
    c_.cmdApply->setCaption("Apply");
    const double right = cae::kMargin + cae::kFrameWidth;
    // Both buttons are placed back from the frame's right edge at 120 + 4440 = 4560: Apply at 1560
    // and Apply & Close at 3120, with a gap of 120 between them.
    c_.cmdApply->Move(right - 2 * cae::kButtonWidth - 120, cae::kButtonTop, cae::kButtonWidth, cae::kButtonHeight);
    c_.cmdApplyClose = &add<forms::CommandButton>("cmdApplyClose");
    c_.cmdApplyClose->setCaption("Apply && Close");
    c_.cmdApplyClose->Move(right - cae::kButtonWidth, cae::kButtonTop, cae::kButtonWidth, cae::kButtonHeight);
    // The design size is the client area's: the borders come on top at load.
    Move(forms::kOmitted, forms::kOmitted, right + cae::kMargin, cae::kButtonTop + cae::kButtonHeight + cae::kMargin);

    rows_.cmbLayer->Click = [this] { LayerChanged = true; };
    c_.cmdApply->Click = [this] {
        if (GeometryChanged || LayerChanged) Apply();
    };
    // With no flag raised the window closes without calling Apply, so a mere look at a feature
    // writes nothing.
    c_.cmdApplyClose->Click = [this] {
        if (GeometryChanged || LayerChanged) Apply();
        Unload();
    };
}

// In these accessors the comma operator runs touch() before the control pointer is read. The order
// matters because the pointers in c_ are null until createControls has filled them.
forms::ComboBox& frmCircleArcEnquiry::cmbLayer() { return touch(), *rows_.cmbLayer; }
forms::Label& frmCircleArcEnquiry::lblID() { return touch(), *rows_.lblID; }
forms::Label& frmCircleArcEnquiry::lblTimestamp() { return touch(), *rows_.lblTimestamp; }
forms::HostedControl& frmCircleArcEnquiry::bedRadius() { return touch(), *c_.bedRadius; }
forms::HostedControl& frmCircleArcEnquiry::bedStartAngle() { return touch(), *c_.bedStartAngle; }
forms::HostedControl& frmCircleArcEnquiry::bedSweepAngle() { return touch(), *c_.bedSweepAngle; }
forms::Label& frmCircleArcEnquiry::lblDistanceUnits() { return touch(), *c_.lblDistanceUnits; }
forms::Label& frmCircleArcEnquiry::lblAngleUnits(std::int16_t index) { return touch(), (*c_.lblAngleUnits)(index); }
forms::Frame& frmCircleArcEnquiry::fmeArc() { return touch(), *c_.fmeArc; }
forms::CommandButton& frmCircleArcEnquiry::cmdApply() { return touch(), *c_.cmdApply; }
forms::CommandButton& frmCircleArcEnquiry::cmdApplyClose() { return touch(), *c_.cmdApplyClose; }

void frmCircleArcEnquiry::Form_Load() {
    // The difference between outer and inner size is added once. If Width is 4680 and ScaleWidth
    // 4560, the new width is 4800, which leaves the full 4680 inside for the layout.
    Move(forms::kOmitted, forms::kOmitted, Width() + (Width() - ScaleWidth()), Height() + (Height() - ScaleHeight()));
    // Translation comes before Initialise, so the title with the area's name and the texts of the
    // feature are set afterwards and are not translated.
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    Initialise();
    std::string further;
    m::Position(*this, cae::kPlacement, further);
}

void frmCircleArcEnquiry::Initialise() {
    Feature = FeatureToShow();
    // Both flags are reset before Display runs: it returns early while Applying is set, and it
    // raises NotACircle itself, which a later reset would wipe out.
    Applying = false;
    NotACircle = false;
    FillLayerList(*rows_.cmbLayer, Feature);
    Display();
    if (Feature) setCaption(TitleInArea("Circle/Arc", Feature));
    Unloading = false;
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
}

void frmCircleArcEnquiry::EnableByReadOnlyState() { EnableUnlessReadOnly(Feature, {c_.cmdApply, c_.cmdApplyClose}); }

// Reads the feature afresh and overwrites all the boxes, so whatever was typed and not applied is
// lost. Apply also uses it to fall back to the stored values when the feature may not be updated.
void frmCircleArcEnquiry::Display() {
    // Runs before the early returns, so the buttons follow the read-only state even when the
    // fields are not refreshed.
    EnableByReadOnlyState();
    if (Applying || !Feature) return;
    // A feature of another class leaves the boxes as they were and only raises NotACircle. The
    // window is not unloaded from here; Signal_Change passes the flag on to TakeEnquiryWord.
    if (vb::CLng(ENGINECALL::Engine([&] { return Feature.get("ClassID"); })) != cae::kCircularArcClass) {
        NotACircle = true;
        return;
    }
    ShowFeatureRows(rows_, Feature);
    double startAngle = 0;
    ENGINECALL::Engine([&] {
        ShownRadius = vb::CDbl(Feature.get("Radius"));
        ShownSweep = vb::CDbl(Feature.get("SweepAngle"));
        startAngle = vb::CDbl(Feature.get("StartAngle"));
    });
    // A sweep of 0 is the full circle.
    const bool arc = ShownSweep != 0;
    // A stored start of 30 with a sweep of 60 hands 90 to DegreesToBearing. Apply does the
    // reverse, so the two formulas must be changed together.
    ShownStart = arc ? cae::Units().DegreesToBearing(startAngle + ShownSweep) : 0;
    // The enabled state must be set before the texts are written: SweepEdited ignores a disabled
    // box, so putting the 0 of a full circle into it brings up no message. Apply later reads the
    // frame's state to tell an arc from a circle.
    for (forms::Control* control :
         std::initializer_list<forms::Control*>{c_.fmeArc, c_.bedSweepAngle, c_.bedStartAngle})
        control->setEnabled(arc);
    TextDistanceUnits = cae::Units().GetDistanceUnits();
    TextAngleUnits = cae::Units().GetAngleUnits();
    setFieldText(*c_.bedRadius, cae::Units().FromMillimetersTxt(ShownRadius));
    setFieldText(*c_.bedSweepAngle, cae::Units().FromDegreesTxt(ShownSweep));
    setFieldText(*c_.bedStartAngle, cae::Units().FromDegreesTxt(ShownStart));
    ShowUnitCaptions();
    // The flags are cleared last because writing the texts above can raise Change, which would
    // mark the feature as edited by the user.
    GeometryChanged = false;
    RadiusChanged = false;
    LayerChanged = false;
}

void frmCircleArcEnquiry::ShowUnitCaptions() {
    cae::Units().SetDistanceUnitsLabel(*c_.lblDistanceUnits);
    const std::string angleUnits = cae::Units().GetAngleUnitsTxt();
    for (std::int16_t i = 0; i < 2; ++i) (*c_.lblAngleUnits)(i).setCaption(angleUnits);
}

// Runs on each Change of the sweep box, whether it comes from typing or from the code writing the
// text.
void frmCircleArcEnquiry::SweepEdited() {
    if (!c_.bedSweepAngle->Enabled()) return;
    const std::string text = FieldText(*c_.bedSweepAngle);
    // An emptied box returns before the flag is raised, so clearing the text to type a new value
    // is not yet an edit and brings no message.
    if (text.empty()) return;
    GeometryChanged = true;
    if (UnitsChanging) return;
    // The text is turned into degrees first, so the test holds in whichever angle unit is current.
    // With degrees as the unit, 36 returns here, while 0 and 360 go on to the message.
    const double sweep = cae::Units().ToDegrees(cae::XVal(text));
    if (sweep != 0 && sweep != 360) return;
    const std::string message = std::string("By setting the Sweep Angle to ") + (sweep != 0 ? "360" : "0") +
                                " the arc will be turned into" + " a circle.  This will occur if Apply is pressed.";
    m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(message), cae::kInformation);
}

// Converts what stands in the boxes, not the Shown values, so edits that have not been applied
// survive a change of units.
void frmCircleArcEnquiry::ReexpressUnits() {
    // Stays set while the boxes are rewritten; otherwise a sweep of 0 or 360 would bring up the
    // circle message again.
    UnitsChanging = true;
    const units::cUnitsFunctions& u = cae::Units();
    const std::int16_t distanceUnits = u.GetDistanceUnits();
    const std::int16_t angleUnits = u.GetAngleUnits();
    // The old text is read in the unit it was written in and passes through millimetres: "5"
    // written in metres becomes 5000 and is then written in the new unit.
    const double radius = u.FromGivenDistanceUnits(FieldText(*c_.bedRadius), TextDistanceUnits);
    setFieldText(*c_.bedRadius, u.FromMillimetersTxt(radius));
    // The start is a bearing before and after, so just its unit changes and no bearing conversion
    // is applied.
    for (forms::HostedControl* angle : {c_.bedStartAngle, c_.bedSweepAngle})
        setFieldText(*angle, u.FromDegreesTxt(u.FromGivenAngleUnits(FieldText(*angle), TextAngleUnits)));
    ShowUnitCaptions();
    // Noted only after the conversions, which still needed the old units to read the old texts.
    TextDistanceUnits = distanceUnits;
    TextAngleUnits = angleUnits;
    UnitsChanging = false;
}

void frmCircleArcEnquiry::Apply() {
    if (!Feature) return;
    // A feature that may not be updated is shown again from its stored values, which drops the
    // edits.
    if (!Updatable(Feature, true)) {
        Display();
        return;
    }
    using NUMCHECK_MODULE::CheckNumericInput;
    using NUMCHECK_MODULE::kNoLimit;
    // The limits are converted to the unit of the text: with metres they are 0.1 and 300. A failed
    // check returns with texts and flags untouched, so the entry can be corrected.
    if (!CheckNumericInput(*c_.bedRadius, false, cae::Units().FromMillimeters(cae::kSmallestRadius),
                           cae::Units().FromMillimeters(cae::kLargestRadius), true, "Radius"))
        return;
    if (!CheckNumericInput(*c_.bedStartAngle, false, kNoLimit, kNoLimit, true, "Start Angle")) return;
    if (!CheckNumericInput(*c_.bedSweepAngle, false, kNoLimit, kNoLimit, true, "Sweep Angle")) return;

    // A move alone is the recode's own step, outside "Change Circle/Arc".
    const bool geometry = GeometryChanged;
    // ApplyChanges receives the writing and the redisplay as two steps, together with Applying,
    // which makes Display return early while it is set.
    ApplyChanges(
        cae::kChangeCircleArcTag, SelectedLayer(*rows_.cmbLayer), Applying,
        [&] {
            if (!geometry) return;
            // An untouched radius is not written, so the stored value is not replaced by one read
            // back from its displayed text.
            const bool radius = RadiusChanged;
            const bool arc = c_.fmeArc->Enabled();
            const units::cUnitsFunctions& u = cae::Units();
            const double newRadius = u.ToMillimeters(cae::XVal(FieldText(*c_.bedRadius)));
            // The engine start depends on the sweep, so the two are written together. If the typed
            // start comes out as 90, a sweep of 60 gives a start of 30 and a sweep of 120 gives
            // -30: the typed end stays put and the other one moves.
            const double sweep = u.ToDegrees(cae::XVal(FieldText(*c_.bedSweepAngle)));
            // The start as typed is the bearing of the arc's other end; the engine's start
            // is kept as it comes out, not brought into a turn.
            const double start = u.BearingToDegrees(u.ToDegrees(cae::XVal(FieldText(*c_.bedStartAngle)))) - sweep;
            ENGINECALL::Engine([&] {
                // All values are worked out beforehand, so just the property writes stand between
                // BeginChange and EndChange.
                Feature.call("BeginChange");
                if (radius) Feature.put("Radius", Variant(newRadius));
                // For a full circle the angle boxes are disabled and its stored angles are left as
                // they are.
                if (arc) {
                    Feature.put("StartAngle", Variant(start));
                    Feature.put("SweepAngle", Variant(sweep));
                }
                Feature.call("EndChange");
            });
        },
        [this] { Display(); }, geometry);
    // Cleared here as well, because Display leaves the flags alone when it returns early.
    GeometryChanged = false;
    RadiusChanged = false;
    LayerChanged = false;
}

void frmCircleArcEnquiry::Form_Unload(std::int16_t& cancel) {
    // The feature is released once, on the first pass. From then on Display and Apply return at
    // their test for an empty Feature.
    if (!Unloading) {
        Unloading = true;
        Feature = {};
    }
    TOPMOST_MODULE::HideTopmost(*this);
    m::SavePosition(*this, cae::kPlacement, "");
    frmEnquiry::Form_Unload(cancel);
}

// Supplies the name of this window, its two state flags and the steps for showing, filling the
// layer list, enabling the buttons and changing units. TakeEnquiryWord decides which step a word
// calls for.
void frmCircleArcEnquiry::Signal_Change() {
    TakeEnquiryWord({"CircleEnqForm", NotACircle, Unloading, [this] { Display(); },
                     [this] { FillLayerList(*rows_.cmbLayer, Feature); }, [this] { EnableByReadOnlyState(); },
                     [this] { ReexpressUnits(); }});
}
