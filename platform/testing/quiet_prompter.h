// A prompter that answers every box with OK and shows nothing, for fuzz targets: they feed
// damaged input on purpose, and the reports it draws must not stop the run.
#pragma once

#include "platform/ui/prompter.h"

namespace platform::testing {

class QuietPrompter : public platform::ui::Prompter {
public:
    int messageBox(const platform::ui::MessageBoxRequest&) override { return platform::ui::IDOK; }
    void beep() override {}
};

}  // namespace platform::testing
