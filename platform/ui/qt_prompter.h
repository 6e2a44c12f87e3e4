// The GUI's prompter: real message boxes (QMessageBox). Needs a QApplication.
#pragma once

#include "platform/ui/prompter.h"

namespace platform::ui {

class QtPrompter : public Prompter {
public:
    int messageBox(const MessageBoxRequest& request) override;
    void beep() override;
};

}  // namespace platform::ui
