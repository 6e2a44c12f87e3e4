// The GUI's prompter: real message boxes (QMessageBox), input boxes (QInputDialog), file and
// colour dialogs and a printer list. Needs a QApplication. Its dialogs are Qt's own, never
// the desktop's native ones, so they look and answer alike on every desktop.
#pragma once

#include "platform/ui/prompter.h"
#include "platform/ui/qt_export.h"

namespace platform::ui {

class PLATFORM_UI_QT_API QtPrompter : public Prompter {
public:
    int messageBox(const MessageBoxRequest& request) override;
    void beep() override;
    // A Qt (not the desktop's native) file dialog, so that the extra controls can be added
    // (named "extraCombo" and "extraCheck", in the order of the request).
    FileDialogAnswer fileDialog(const FileDialogRequest& request) override;
    // The default text comes up selected, so typing replaces it.
    std::optional<std::string> inputBox(const InputBoxRequest& request) override;
    // A QColorDialog; its custom-colour part is always open.
    ColorDialogAnswer colorDialog(const ColorDialogRequest& request) override;
    // A plain list of the printers ("printerList"), the current one selected (the first when
    // the current one is not listed).
    PrinterDialogAnswer printerDialog(const PrinterDialogRequest& request) override;
    // A dialog ("fontDialog") holding a Qt font dialog without its own buttons, a colour
    // button ("fontColour", opening a QColorDialog) shown with the effects part, OK and Cancel.
    // Qt's size box takes whole points: a size the user leaves as it came keeps its fraction.
    FontDialogAnswer fontDialog(const FontDialogRequest& request) override;
};

}  // namespace platform::ui
