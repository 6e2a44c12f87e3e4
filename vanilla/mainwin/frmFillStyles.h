// The fill-style bitmaps window of Edit > Fill Styles: the engine's 32 fill styles, each
// entry drawn by the window with a sample of its pattern, and the replacement of a style's
// bitmap for the open document and, when asked, for later starts ([SystemBitmaps]).
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/form.h"

namespace platform::forms {
class CheckBox;
class CommandButton;
class CommonDialog;
class HostedControl;
class PictureBox;
}  // namespace platform::forms

class frmFillStyles : public platform::forms::Form {
public:
    static constexpr std::int16_t kStyleCount = 32;
    static constexpr std::int16_t kSolid = 0, kTransparent = 15;

    explicit frmFillStyles(platform::forms::Module& module);

    // The list (an ObList of the form controls); entry k holds style k, its ItemData k.
    platform::forms::HostedControl& lstFillStyles();
    platform::forms::CommonDialog& CommonDialog1();
    platform::forms::PictureBox& picButtons();
    platform::forms::CheckBox& chkSaveToINI();
    platform::forms::CommandButton& cmdBrowse();
    platform::forms::CommandButton& cmdClose();

    // The list text of a style: two commands of the list's text language that size the entry
    // after the style's bitmap (16 to 80 pixels high) and hand its drawing to UserDraw.
    std::string FillStyleItemText(std::int16_t style);
    // The list's UserDraw: the sample of the entry's style, framed, with its number.
    void DrawFillStyleItem(std::int32_t hDC, std::int32_t index, std::int32_t left, std::int32_t top,
                           std::int32_t right, std::int32_t bottom);
    // Replaces the bitmap of the selected style from a file the user chooses.
    void EditFillStyle();
    // A HIMETRIC size to screen pixels, in place.
    static void PictureSizeToPixels(std::int32_t& width, std::int32_t& height);
    static std::int32_t HimetricToPixels(std::int32_t value, std::int32_t dpi);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    std::string EntryText(std::int16_t style);
    struct Controls {
        platform::forms::HostedControl* lstFillStyles = nullptr;
        platform::forms::CommonDialog* CommonDialog1 = nullptr;
        platform::forms::PictureBox* picButtons = nullptr;
        platform::forms::CheckBox* chkSaveToINI = nullptr;
        platform::forms::CommandButton* cmdBrowse = nullptr;
        platform::forms::CommandButton* cmdClose = nullptr;
    } c_;
};
