// The dialog "Print Template": a printer, an orientation, a template of PRINT.CFG and a number
// of copies; OK makes the printer the default printer and hands the plot request to the plot
// viewer. The main window's File > Print shows its one instance above itself, not modal;
// there is no cancel button, the close box closes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"

namespace platform::forms {
class Module;
class PrinterObject;
}

class frmSelectTemplate : public platform::forms::Form {
public:
    explicit frmSelectTemplate(platform::forms::Module& module);

    platform::forms::ComboBox& cmbTemplate();
    platform::forms::ComboBox& cmbPrinter();
    platform::forms::OptionButton& optLandscape();
    platform::forms::OptionButton& optPortrait();
    platform::forms::TextBox& txtCopies();
    // The form controls' ObSpin, 1 to 100.
    platform::forms::HostedControl& spnCopies();
    platform::forms::CommandButton& cmdOK();

    // PRINT.CFG of the home folder, "Landscape" chosen (which loads its templates), then the
    // printers, the templates and the OK button.
    void Init();
    // Every printer of the system's list by device name, the program's printer selected; the
    // program's printer then follows the default printer.
    void LoadPrinters();
    // The keys of the orientation's section of PRINT.CFG in file order; "Default" (any case)
    // names the entry to select instead of being one (else the first is selected).
    void LoadTemplates();
    // OK is enabled while a template and a printer are chosen.
    void UpdateUI();
    // WIN.INI [windows] device becomes "device,driver,port"; then every top-level window is
    // told the setting changed (1,000 ms at most each).
    void SetDefaultPrinter(const platform::forms::PrinterObject& printer);
    // The copies box follows the spin control; a number typed there goes to the spin control,
    // anything else beeps and shows the spin control's value again.
    void spnCopies_Change(float value);
    void txtCopies_Validate(bool& cancel);
    // The printer made the default, the template's variant for the open map views (or "/D")
    // and the request handed to the plot viewer; too many views are told instead. Closes.
    void cmdOK_Click();

    // The template file of the orientation's key (empty when none), its variant for n views:
    // "_" and n before the extension, looked for in the home folder.
    std::string TemplateFile(const std::string& orientation, const std::string& name) const;
    static std::string TemplateVariant(const std::string& fileName, std::int32_t views);
    // The loaded main windows, floating views and detail-sheet windows.
    static std::int32_t OpenMapViews();
    // The plot viewer's arguments for the template argument, copies, user and scale.
    static std::vector<std::string> PageshowArguments(const std::string& templateArgument, const std::string& copies,
                                                      const std::string& user, double scale);

    // The path of PRINT.CFG while the dialog is open.
    std::string PrintConfigPath;

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    std::string Orientation() const;

    struct Controls {
        platform::forms::ComboBox* cmbTemplate = nullptr;
        platform::forms::ComboBox* cmbPrinter = nullptr;
        platform::forms::OptionButton* optLandscape = nullptr;
        platform::forms::OptionButton* optPortrait = nullptr;
        platform::forms::TextBox* txtCopies = nullptr;
        platform::forms::HostedControl* spnCopies = nullptr;
        platform::forms::CommandButton* cmdOK = nullptr;
    } c_;
};
