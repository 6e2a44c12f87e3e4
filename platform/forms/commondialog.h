// The common dialog control: its Open and Save As dialogs, the colour dialog and the printer
// set-up. It has no window of its own on the form: a show asks the installed prompter
// (platform/ui), so tests answer it as they answer message boxes. With explorer-style
// multiple selection (flags 0x80200) several files come back as one text, the folder and
// then each name, separated by NUL characters; one file comes back as its full path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/control.h"
#include "platform/forms/export.h"

namespace platform::forms {

class PLATFORM_FORMS_API CommonDialog : public Control {
public:
    // The open-file flags the callers pass (the prompter receives them as given).
    static constexpr std::int32_t cdlOFNAllowMultiselect = 0x200;
    static constexpr std::int32_t cdlOFNExplorer = 0x80000;
    // The dialog's read-only box is shown unless HideReadOnly is set; it starts ticked with
    // ReadOnly set, and the show leaves ReadOnly as the user left the box.
    static constexpr std::int32_t cdlOFNReadOnly = 0x1;
    static constexpr std::int32_t cdlOFNHideReadOnly = 0x4;
    // Save As asks through a message box before a name that exists is replaced.
    static constexpr std::int32_t cdlOFNOverwritePrompt = 0x2;
    // The dialog itself refuses a name whose folder, or which itself, does not exist.
    static constexpr std::int32_t cdlOFNPathMustExist = 0x800;
    static constexpr std::int32_t cdlOFNFileMustExist = 0x1000;
    // The colour dialog starts from Color; its custom-colour part is open at once.
    static constexpr std::int32_t cdlCCRGBInit = 0x1;
    static constexpr std::int32_t cdlCCFullOpen = 0x2;

    // The font dialog lists screen fonts, printer fonts or both; with effects it offers
    // underline, strike-out and the colour.
    static constexpr std::int32_t cdlCFScreenFonts = 0x1;
    static constexpr std::int32_t cdlCFPrinterFonts = 0x2;
    static constexpr std::int32_t cdlCFEffects = 0x100;

    CommonDialog(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "CommonDialog"; }

    std::string FileName() const { return fileName_; }
    void setFileName(const std::string& f) { fileName_ = f; }
    // The name of the chosen file without its folder ("" after a multiple selection).
    std::string FileTitle() const { return fileTitle_; }
    // "description|pattern|description|pattern..."
    std::string Filter() const { return filter_; }
    void setFilter(const std::string& f) { filter_ = f; }
    std::int16_t FilterIndex() const { return filterIndex_; }
    void setFilterIndex(std::int16_t i) { filterIndex_ = i; }
    // Given to a chosen single name that has no extension of its own; "ext", ".ext" and
    // "*.ext" all give "name.ext".
    std::string DefaultExt() const { return defaultExt_; }
    void setDefaultExt(const std::string& e) { defaultExt_ = e; }
    std::string DialogTitle() const { return dialogTitle_; }
    void setDialogTitle(const std::string& t) { dialogTitle_ = t; }
    std::string InitDir() const { return initDir_; }
    void setInitDir(const std::string& d) { initDir_ = d; }
    std::int32_t Flags() const { return flags_; }
    void setFlags(std::int32_t f) { flags_ = f; }
    // A cancel raises 32755 when set; otherwise it changes nothing.
    bool CancelError() const { return cancelError_; }
    void setCancelError(bool c) { cancelError_ = c; }
    // The characters the selection may take with its closing NUL (1 to 32767; 380 else); a
    // longer selection raises 20476, as the dialog's buffer would, and leaves FileName empty.
    std::int16_t MaxFileSize() const { return maxFileSize_; }
    void setMaxFileSize(std::int16_t n);
    // The colour dialog's colour, 0x00BBGGRR; a system colour (0x800000xx) starts the dialog
    // from the colour it stands for. A cancel leaves it as it was.
    std::int32_t Color() const { return color_; }
    void setColor(std::int32_t c) { color_ = c; }
    // The font dialog's font: its face, size in points (fractions kept), style and effects;
    // Color is its colour. A cancel leaves them all as they were.
    std::string FontName() const { return fontName_; }
    void setFontName(const std::string& n) { fontName_ = n; }
    double FontSize() const { return fontSize_; }
    // Above 0 and at most 2048 points (380 otherwise).
    void setFontSize(double s);
    bool FontBold() const { return fontBold_; }
    void setFontBold(bool b) { fontBold_ = b; }
    bool FontItalic() const { return fontItalic_; }
    void setFontItalic(bool b) { fontItalic_ = b; }
    bool FontUnderline() const { return fontUnderline_; }
    void setFontUnderline(bool b) { fontUnderline_ = b; }
    bool FontStrikethru() const { return fontStrikethru_; }
    void setFontStrikethru(bool b) { fontStrikethru_ = b; }

    // Shows the file-open dialog.
    void ShowOpen();
    // Shows the save-as dialog (one file). With cdlOFNOverwritePrompt a name that exists
    // asks whether to replace it; No goes back to the dialog.
    void ShowSave();
    // Shows the colour dialog.
    void ShowColor();
    // Shows the font dialog.
    void ShowFont();
    // Shows the printer set-up: the platform's printer list, the default printer chosen; a
    // choice becomes the default printer (WIN.INI [windows] "device").
    void ShowPrinter();
    // 1 ShowOpen, 2 ShowSave, 3 ShowColor, 4 ShowFont, 5 ShowPrinter; the help dialog (6)
    // comes with the code that uses it, and any other number raises 380 too.
    void setAction(std::int16_t action);

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<CommonDialog>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    void show(bool save);
    // Whether the user lets an existing file be replaced (Yes on the message box).
    bool replaceConfirmed(const std::string& path) const;
    std::string fileName_, fileTitle_, filter_, defaultExt_, dialogTitle_, initDir_;
    std::int16_t filterIndex_ = 0;
    std::int32_t flags_ = 0;
    bool cancelError_ = false;
    std::int16_t maxFileSize_ = 260;
    std::int32_t color_ = 0;
    std::string fontName_;
    double fontSize_ = 8;
    bool fontBold_ = false, fontItalic_ = false, fontUnderline_ = false, fontStrikethru_ = false;
};

}  // namespace platform::forms
