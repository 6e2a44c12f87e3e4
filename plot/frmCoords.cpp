/*
 * Asks for a position in metres and converts its text to map units and back, a thousand units to
 * the metre. createControls builds the form, Form_Load sets the tag, and OK accepts the boxes only
 * when MapUnits can read both. The two buttons hide the form and do not unload it, so its boxes
 * and tag can still be read afterwards.
 */
#include "plot/frmCoords.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/interaction.h"
#include "platform/vb/locale.h"
#include "plot/SHELL_MODULE.h"

namespace plot {

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;

namespace {

// The whole text as a number in the program's own form ("." as decimal point), blanks around.
std::optional<double> pointForm(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    // Blank text ends here, before npos could enter the pointer arithmetic below.
    if (first == std::string::npos) return std::nullopt;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+') ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The end check refuses trailing text such as "12.5m"; isfinite refuses "inf" and "nan", which
    // from_chars reads as numbers.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

frmCoords::frmCoords(forms::Module& module) : Form("frmCoords", module) {}

// touch() runs before the pointer is read, as the pointers are null until createControls has
// filled them.
forms::TextBox& frmCoords::txtEast() { return touch(), *txtEast_; }
forms::TextBox& frmCoords::txtNorth() { return touch(), *txtNorth_; }
forms::CommandButton& frmCoords::cmdOK() { return touch(), *cmdOK_; }
forms::CommandButton& frmCoords::cmdCancel() { return touch(), *cmdCancel_; }

std::string frmCoords::MetresText(double mapUnits) {
    // Room for the longest double written in full.
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", mapUnits / 1000.0);
    std::string out = text;
    // -4 units print as "-0.00". The sign goes first, so that the next step gives ".00", as for a
    // true zero.
    if (out == "-0.00") out = "0.00";
    if (out.starts_with("0.")) out.erase(0, 1);
    else if (out.starts_with("-0.")) out.erase(1, 1);
    const std::string& separator = vb::userLocale().decimalSeparator;
    const std::size_t point = out.find('.');
    // The separator is swapped last because the steps above look for ".". With a comma, 1234567
    // units become "1234,57".
    if (!separator.empty() && separator != "." && point != std::string::npos) out.replace(point, 1, separator);
    return out;
}

std::optional<double> frmCoords::MapUnits(const std::string& text) {
    const std::string& separator = vb::userLocale().decimalSeparator;
    // A text with "." in a locale of another separator is the program's own form: the
    // locale's conversion would take the point for a thousands separator.
    const bool point = separator != "." && text.find('.') != std::string::npos;
    if (!point) {
        try {
            const com::Variant v = com::Variant::from_utf8(text);
            if (vb::IsNumeric(v)) return vb::CDbl(v) * 1000.0;
        } catch (const std::exception&) {
        }
    }
    // In a comma locale "12.5" skips the conversion above and gives 12500 here. A text whose
    // conversion threw also gets this second try.
    if (std::optional<double> metres = pointForm(text)) return *metres * 1000.0;
    return std::nullopt;
}

void frmCoords::createControls() {
    setCaption("----------------------");
    Move(forms::kOmitted, forms::kOmitted, 3600, 1800);
    lblEast_ = &add<forms::Label>("lblEast");
    lblEast_->setCaption("E:");
    lblEast_->Move(120, 165, 360, 255);
    txtEast_ = &add<forms::TextBox>("txtEast");
    txtEast_->Move(480, 120, 1800, 315);
    lblNorth_ = &add<forms::Label>("lblNorth");
    lblNorth_->setCaption("N:");
    lblNorth_->Move(120, 645, 360, 255);
    txtNorth_ = &add<forms::TextBox>("txtNorth");
    txtNorth_->Move(480, 600, 1800, 315);
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->setDefault(true);
    cmdOK_->Move(2400, 120, 1000, 375);
    cmdOK_->Click = [this] { cmdOK_Click(); };
    cmdCancel_ = &add<forms::CommandButton>("cmdCancel");
    cmdCancel_->setCaption("Cancel");
    cmdCancel_->setCancel(true);
    cmdCancel_->Move(2400, 600, 1000, 375);
    cmdCancel_->Click = [this] { Hide(); };
}

void frmCoords::Form_Load() { setTag("CANCEL"); }

// Checks east before north and stops at the first bad box with the form still open. The converted
// values are dropped, so whoever reads the boxes has to convert them again.
void frmCoords::cmdOK_Click() {
    // OK and Cancel with the information icon; the button chosen changes nothing.
    constexpr unsigned kStyle = 1 + 64;
    if (!MapUnits(txtEast_->Text())) {
        vb::MsgBox("East coordinate is not a numeric value", kStyle);
        SHELL_MODULE::FocusControl(*txtEast_);
        return;
    }
    if (!MapUnits(txtNorth_->Text())) {
        vb::MsgBox("North coordinate is not a numeric value", kStyle);
        SHELL_MODULE::FocusControl(*txtNorth_);
        return;
    }
    // The tag is set before Hide, so that code resuming once the form is hidden finds the result.
    setTag("OK");
    Hide();
}

}  // namespace plot
