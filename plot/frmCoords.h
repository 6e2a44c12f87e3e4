// The navigation window's position dialog: east in txtEast, north in txtNorth, in metres, OK
// and Cancel; the caller gives the caption. The tag reads "CANCEL" from the load and "OK" once
// OK found both boxes numeric.
#pragma once

#include <optional>
#include <string>

#include "platform/forms/form.h"

namespace platform::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace platform::forms

namespace plot {

class frmCoords : public platform::forms::Form {
public:
    explicit frmCoords(platform::forms::Module& module);

    // Map units (ground millimetres) as metres with two decimals in the user's decimal
    // separator, no thousands separator and no digit before the separator under one metre.
    static std::string MetresText(double mapUnits);
    // A box's metres as map units: the user's decimal separator is read (so what MetresText
    // wrote reads back as it was), and "." too; nothing when the text is no number.
    static std::optional<double> MapUnits(const std::string& text);

    platform::forms::TextBox& txtEast();
    platform::forms::TextBox& txtNorth();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();

protected:
    void createControls() override;
    void Form_Load() override;

private:
    void cmdOK_Click();

    platform::forms::Label* lblEast_ = nullptr;
    platform::forms::Label* lblNorth_ = nullptr;
    platform::forms::TextBox* txtEast_ = nullptr;
    platform::forms::TextBox* txtNorth_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
    platform::forms::CommandButton* cmdCancel_ = nullptr;
};

}  // namespace plot
