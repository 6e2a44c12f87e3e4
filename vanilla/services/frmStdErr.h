// The standard error dialog: where an error happened (module, routine), what it was, and one
// button per way out the caller offers, each carrying its letter in its tag. ShowStdErr of
// the main module fills and shows it; a button leaves its letter in Choice and in the
// dialog's tag and hides the dialog, which ends the modal show ("X" asks first). It beeps and
// centres itself on the screen when it loads, re-flows its description into lines that fit,
// and a double click on the message fits its height to the description.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

class frmStdErr : public platform::forms::Form {
public:
    explicit frmStdErr(platform::forms::Module& module);

    // The controls, made at each load (each touches the form first).
    platform::forms::PictureBox& picIcon();
    platform::forms::Label& lblMessage();
    platform::forms::Label& Label2();
    platform::forms::Label& lblDescription();
    platform::forms::PictureBox& pnlBottomStuff();
    platform::forms::Label& Label3();
    platform::forms::Label& lblModule();
    platform::forms::Label& Label1();
    platform::forms::Label& lblRoutine();
    platform::forms::PictureBox& Panel3D2();
    platform::forms::ControlArray<platform::forms::CommandButton>& cmd();
    platform::forms::ControlArray<platform::forms::LineShape>& linTopOfDetail();

    // The letter of the button last chosen; empty until one is.
    std::string Choice;
    // Set while the description is re-flowed.
    bool Reflowing = false;

    // The caption of cmd(0) as designed; a button whose letter has no caption keeps it.
    static constexpr const char* kDesignCaption = "----------";
    // Where the row of buttons starts in the strip, and the gap between two buttons (8 pixels).
    static constexpr double kRowLeft = 90;
    static constexpr double kButtonGap = 8 * platform::forms::kTwipsPerPixel;

    // Lays the loaded buttons out in one row from the strip's left edge, the first element
    // rightmost, widening the strip, the lower area and the dialog when the row needs it.
    void ArrangeButtons();
    // The width in twips of `text` on one line in the dialog's own font.
    double TextWidth(const std::string& text);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    void cmd_Click(std::int16_t index);
    void lblDescription_Change();
    void lblMessage_DblClick();
    void drawIcon();

    struct Made {
        platform::forms::PictureBox* picIcon = nullptr;
        platform::forms::Label* lblMessage = nullptr;
        platform::forms::Label* Label2 = nullptr;
        platform::forms::Label* lblDescription = nullptr;
        platform::forms::PictureBox* pnlBottomStuff = nullptr;
        platform::forms::Label* Label3 = nullptr;
        platform::forms::Label* lblModule = nullptr;
        platform::forms::Label* Label1 = nullptr;
        platform::forms::Label* lblRoutine = nullptr;
        platform::forms::PictureBox* Panel3D2 = nullptr;
        platform::forms::ControlArray<platform::forms::CommandButton>* cmd = nullptr;
        platform::forms::ControlArray<platform::forms::LineShape>* linTopOfDetail = nullptr;
    } c_;
};
