/*
 * Asks for a radius and has the map document make a circle with it. Form_Load notes the current
 * distance unit and starts the text at zero. The OK button checks the text, converts it to whole
 * millimetres, calls the document and closes the window on success. Signal_Change reacts to words
 * sent to the window, of which UNITS converts the typed radius and REFRESH sets it back to zero.
 * RadiusUnits records the unit of the text and must be renewed after a conversion, never before
 * it.
 */
#include "vanilla/editing/frmCircleRadius.h"

#include <cmath>
#include <string>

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
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using platform::com::Late;
using platform::com::Variant;

namespace {
constexpr const char* kCircleRadiusPlacement = "CircleRadius";
// The radii the window makes circles of, in millimetres.
constexpr double kLeastCircleRadius = 100;
constexpr double kGreatestCircleRadius = 300000;

units::cUnitsFunctions& CircleUnits() { return CONFIG_MODULE::UnitsLibrary(); }
}  // namespace

frmCircleRadius::frmCircleRadius(forms::Module& module) : Form("frmCircleRadius", module) {}

// The comma operator runs touch() before the pointer is read; the pointers are null until
// createControls has run. The other methods reach the edit box and the units label through these
// accessors.
forms::HostedControl& frmCircleRadius::radiusEdit() { return touch(), *c_.radiusEdit; }
forms::Label& frmCircleRadius::lblUnits() { return touch(), *c_.lblUnits; }
forms::CommandButton& frmCircleRadius::cmdCircleRadiusOK() { return touch(), *c_.cmdCircleRadiusOK; }
forms::CommandButton& frmCircleRadius::cmdCircleRadiusCancel() { return touch(), *c_.cmdCircleRadiusCancel; }

std::string frmCircleRadius::RadiusText() { return OBEDIT_MODULE::Text(radiusEdit()); }

void frmCircleRadius::setRadiusText(const std::string& text) { OBEDIT_MODULE::SetText(radiusEdit(), text); }

void frmCircleRadius::createControls() {
    setCaption("Circle Radius");
    Move(forms::kOmitted, forms::kOmitted, 3480, 1455);
    auto& label = add<forms::Label>("Label1");
    label.setCaption("Radius:");
    label.Move(120, 180, 735, 255);
    c_.radiusEdit = &add<forms::HostedControl>("radiusEdit", nullptr,
                                               [] { return m::MakeFormControl("ObEdit.ObEdit"); });
    c_.radiusEdit->setTypeName("ObEdit");
    c_.radiusEdit->Move(900, 120, 1335, 315);
    c_.lblUnits = &add<forms::Label>("lblUnits");
    c_.lblUnits->Move(2340, 180, 1000, 255);
    c_.cmdCircleRadiusOK = &add<forms::CommandButton>("cmdCircleRadiusOK");
    c_.cmdCircleRadiusOK->setCaption("OK");
    c_.cmdCircleRadiusOK->Move(720, 600, 1095, 375);
    c_.cmdCircleRadiusOK->setDefault(true);
    c_.cmdCircleRadiusCancel = &add<forms::CommandButton>("cmdCircleRadiusCancel");
    c_.cmdCircleRadiusCancel->setCaption("Cancel");
    c_.cmdCircleRadiusCancel->Move(1920, 600, 1095, 375);
    c_.cmdCircleRadiusCancel->setCancel(true);
    c_.cmdCircleRadiusOK->Click = [this] { cmdCircleRadiusOK_Click(); };
    c_.cmdCircleRadiusCancel->Click = [this] { Unload(); };
}

void frmCircleRadius::Form_Load() {
    Refreshes = 0;
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    // Centres the window over the main form when there is one. A main form at 1000 with a width of
    // 9000 puts this window, 3480 wide, at 1000 + 4500 - 1740 = 3760.
    if (m::CurrentMainForm) {
        forms::Form& main = *m::CurrentMainForm;
        Move(main.Left() + main.Width() / 2 - Width() / 2, main.Top() + main.Height() / 2 - Height() / 2);
    }
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    // Has to be set here, because RefreshUnits(false) writes the zero without noting a unit.
    RadiusUnits = CircleUnits().GetDistanceUnits();
    RefreshUnits(false);
    // A saved placement wins over the centring.
    std::string further;
    m::Position(*this, kCircleRadiusPlacement, further);
}

// The cancel argument is left alone, so this window does not stop its own unload.
void frmCircleRadius::Form_Unload(std::int16_t&) {
    m::SavePosition(*this, kCircleRadiusPlacement, "");
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmCircleRadius::RefreshUnits(bool converting) {
    CircleUnits().SetDistanceUnitsLabel(lblUnits());
    // RadiusUnits still holds the old unit at this point: "2" written in metres is read as 2000
    // millimetres even though the current unit has already changed.
    const double millimetres = converting ? CircleUnits().FromGivenDistanceUnits(RadiusText(), RadiusUnits) : 0;
    setRadiusText(CircleUnits().FromMillimetersTxt(millimetres));
    if (converting) RadiusUnits = CircleUnits().GetDistanceUnits();
}

void frmCircleRadius::cmdCircleRadiusOK_Click() {
    units::cUnitsFunctions& u = CircleUnits();
    // The limits are given in the unit of the text. A failed check returns with the window still
    // open and the text in place.
    if (!NUMCHECK_MODULE::CheckNumericInput(radiusEdit(), false, u.FromMillimeters(kLeastCircleRadius),
                                            u.FromMillimeters(kGreatestCircleRadius), true, "Radius"))
        return;
    // Fractions of a millimetre are cut off, not rounded: 1234.7 becomes 1234.
    const double radius =
        std::floor(u.ToMillimeters(phrasebook::TypeConversion().xval(Variant::from_utf8(RadiusText()))));
    // The document answers with a code, and 0 is the one value that closes the window. After any
    // other the radius stays in the box for another try.
    std::int32_t code = vb::CLng(ENGINECALL::Engine([&] {
        return Late(m::MapDocument).call("TapsToCircle", {Variant(std::int32_t{1}), Variant(radius)});
    }));
    m::StandardErrorHandler(code);
    if (code == 0) Unload();
}

void frmCircleRadius::Signal_Change() {
    // Neither read nor emptied: the word is simply not heard.
    if (m::AreaUnloading) return;
    // Upper case makes the comparisons below independent of how the sender wrote the word.
    const std::string word = vb::UCase(Signal().Text());
    // Clearing the text at the end can raise this handler again; that second call stops here.
    if (word.empty()) return;
    if (word == "UNITS") {
        RefreshUnits(true);
    } else if (word == "REFRESH") {
        ++Refreshes;
        RefreshUnits(false);
    } else {
        // An unknown word is passed on for handling, and is then cleared below like the known
        // ones.
        m::UnhandledSignal("CircleRadius", *this);
    }
    Signal().setText("");
}
