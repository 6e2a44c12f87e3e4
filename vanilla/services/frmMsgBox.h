// The program's own message box. The main module drives it through its globals (MsgBoxText,
// MsgBoxTitle, MsgBoxStyle, MsgBoxAnswer), the Signal box ("Refresh" lays it out) and the
// modal topmost show; a button or an access key leaves its answer in MsgBoxAnswer and hides
// the dialog, which is kept for the next message.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

class frmMsgBox : public platform::forms::Form {
public:
    explicit frmMsgBox(platform::forms::Module& module);

    // The controls, made at each load (each touches the form first).
    platform::forms::ControlArray<platform::forms::CommandButton>& cmdButton();
    platform::forms::ControlArray<platform::forms::PictureBox>& picIcon();
    platform::forms::Label& labMessage();

    // The buttons, icons and their answers and captions as designed.
    static constexpr int kButtons = 8;
    static constexpr int kIcons = 5;
    static constexpr std::array<double, kButtons> kAnswers = {1, 3, 4, 5, 6, 7, 2, 8};
    static constexpr std::array<const char*, kButtons> kCaptions = {"&OK",  "&Abort",  "&Retry",  "&Ignore",
                                                                    "&YES", "&NO", "&Cancel", "Yes to All"};

    // Which buttons the current style shows.
    std::array<bool, kButtons> ButtonShown{};
    // The first shown button; -1 until the layout has run.
    std::int16_t FocusButton = -1;

    // Lays the dialog out from the main module's globals: the text wrapped at 60 characters
    // (written back to MsgBoxText), the caption, the buttons and the icon of the style, the
    // size, and the place over the splash window or the main window.
    void LayoutMessage();
    // The caption's access key, upper-cased; empty when it has none.
    static std::string AccessKeyOf(std::string_view caption);
    // Answers with the first shown button of the first seven whose access key is the typed
    // character; MsgBoxAnswer stays -1 and the dialog open when none is.
    void AnswerByKey(std::int16_t keyAscii);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_GotFocus() override;
    void Form_KeyPress(std::int16_t& keyAscii) override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void cmdButton_Click(std::int16_t index);
    void focusFirstButton();
    void drawIcons();

    struct Made {
        platform::forms::ControlArray<platform::forms::CommandButton>* cmdButton = nullptr;
        platform::forms::ControlArray<platform::forms::PictureBox>* picIcon = nullptr;
        platform::forms::Label* labMessage = nullptr;
    } c_;
};
