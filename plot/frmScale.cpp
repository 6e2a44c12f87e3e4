/*
 * Asks for the number after "1:" of a scale and checks it as it is typed. Each edit runs
 * txtScale_Change, which enables or disables OK by whether ScaleValue finds a value. The outcome
 * stays in the form's tag for the opener to read.
 */
#include "plot/frmScale.h"

#include <exception>

#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"

namespace plot {

namespace forms = platform::forms;
namespace com = platform::com;

frmScale::frmScale(forms::Module& module) : Form("frmScale", module) {}

forms::Label& frmScale::lblScale() { return touch(), *lblScale_; }
forms::TextBox& frmScale::txtScale() { return touch(), *txtScale_; }
forms::CommandButton& frmScale::cmdOK() { return touch(), *cmdOK_; }

void frmScale::createControls() {
    setCaption("Enter New Scale");
    Move(forms::kOmitted, forms::kOmitted, 3300, 1500);
    lblScale_ = &add<forms::Label>("lblScale");
    lblScale_->setCaption("1:");
    lblScale_->Move(120, 165, 300, 255);
    txtScale_ = &add<forms::TextBox>("txtScale");
    txtScale_->Move(420, 120, 2640, 315);
    txtScale_->Change = [this] { txtScale_Change(); };
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->setDefault(true);
    cmdOK_->Move(1980, 600, 1080, 375);
    cmdOK_->Click = [this] {
        setTag("OK");
        Hide();
    };
}

// Set at load, so a way out other than OK leaves "CANCEL" in place.
void frmScale::Form_Load() { setTag("CANCEL"); }

std::optional<double> frmScale::ScaleValue(const std::string& text) {
    const com::Variant value = com::Variant::from_utf8(text);
    try {
        if (platform::vb::IsNumeric(value)) {
            // A conversion that throws is caught below and counts as no value, the same as text
            // that is no number.
            const double scale = platform::vb::CDbl(value);
            // Both limits are valid: "50" gives 50, "49.9" gives nothing.
            if (scale >= kLeast && scale <= kMost) return scale;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void frmScale::txtScale_Change() { cmdOK_->setEnabled(ScaleValue(txtScale_->Text()).has_value()); }

}  // namespace plot
