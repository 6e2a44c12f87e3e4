// The input panel that TextIP opens beside the control being edited: one edit box (the form
// controls' pen-capable ObEdit), the limits of a numeric entry, and OK, Cancel and Clear.
// What may be typed and when OK may be pressed come from TextIP's shared settings
// (TEXTIP_MODULE): typed letters change case as the flags ask, refused keys beep, and OK is
// enabled only while the text is valid. The panel is owned by the main window; it hides
// itself on OK and Cancel and leaves its answer in Result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"

namespace platform::forms {
class Module;
}

class frmPopupIP : public platform::forms::Form {
public:
    explicit frmPopupIP(platform::forms::Module& module);

    // The controls, made at each load (each touches the form first).
    platform::forms::HostedControl& bedIP();
    platform::forms::Label& lblMinLabel();
    platform::forms::Label& lblMinVal();
    platform::forms::Label& lblMaxLabel();
    platform::forms::Label& lblMaxVal();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();
    platform::forms::CommandButton& cmdClear();

    // "OK" or the word of the Cancel button; "Cancel" from each load on.
    std::string Result;
    // What the Cancel button leaves in Result ("Cancel" at each load; the numeric pop-up's
    // is "CANCEL", so that its caller can tell the button from the close box).
    std::string CancelWord;
    // A further check of the text before OK is enabled (none at each load).
    std::function<bool(const std::string&)> Check;

    // The edit box's text.
    std::string EditText();
    void setEditText(const std::string& text);
    // The edit box's own window, where typed characters arrive (0 without the control).
    std::uintptr_t EditWindow();

    // Places the controls for the panel's width and the edit box's MultiLine, and sets the
    // panel's height to fit them.
    void Arrange();
    // OK enabled as the current text is valid.
    void UpdateOK();

    // A typed character as the shared settings take it: case changed, or 0 (with a beep)
    // when it is refused. Backspace always passes.
    void bedIP_KeyPress(std::int16_t& keyAscii);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Signal_Change() override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClear_Click();

    struct Made {
        platform::forms::HostedControl* bedIP = nullptr;
        platform::forms::Label* lblMinLabel = nullptr;
        platform::forms::Label* lblMinVal = nullptr;
        platform::forms::Label* lblMaxLabel = nullptr;
        platform::forms::Label* lblMaxVal = nullptr;
        platform::forms::CommandButton* cmdOK = nullptr;
        platform::forms::CommandButton* cmdCancel = nullptr;
        platform::forms::CommandButton* cmdClear = nullptr;
    } c_;
};
