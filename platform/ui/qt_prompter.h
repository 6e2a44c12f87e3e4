// The GUI's prompter: real message boxes (QMessageBox). Needs a QApplication.
#pragma once

#include "platform/ui/prompter.h"
#include "platform/ui/qt_export.h"

namespace platform::ui {

class PLATFORM_UI_QT_API QtPrompter : public Prompter {
public:
    int messageBox(const MessageBoxRequest& request) override;
    void beep() override;
};

}  // namespace platform::ui
