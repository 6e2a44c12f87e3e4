// "Select Comm Port": the user picks the serial port a device kind is to use. The list holds
// every port of COM1 to COM4 and the usable ones of COM5 to COM9; only a port that opens now
// can be chosen.
#pragma once

#include <cstdint>

#include "platform/forms/form.h"

namespace platform::forms {
class CommandButton;
class HostedControl;
class Label;
class Module;
}  // namespace platform::forms

class frmCommPortSelect : public platform::forms::Form {
public:
    explicit frmCommPortSelect(platform::forms::Module& module);

    platform::forms::Label& lblCaption();
    // The form controls' combo box, a drop-down list; an entry's item data is its port when
    // the port opens now, 0 when an extension of the program has it, -1 when it is unavailable.
    platform::forms::HostedControl& cboPort();
    platform::forms::CommandButton& cmdOK();

    // Lists the ports, asks modally above the main window and unloads; the port chosen with
    // OK, 0 when the window was closed without one.
    std::int16_t SelectCommPort(std::int16_t owner);

    // Hides the form when the selected entry's port can be chosen; nothing otherwise.
    void cmdOK_Click();

protected:
    void createControls() override;
    void Form_Load() override;

private:
    struct Controls {
        platform::forms::Label* lblCaption = nullptr;
        platform::forms::HostedControl* cboPort = nullptr;
        platform::forms::CommandButton* cmdOK = nullptr;
    } c_;
};
