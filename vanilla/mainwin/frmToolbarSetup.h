// The symbol palette set-up window: the palette's editor comes with the symbol palette. So far
// its signal box, which keeps the word it was told ("REMAPINI" after each opening, "REFRESH"
// before it is shown) for the set-up to act on.
#pragma once

#include <string>

#include "platform/forms/form.h"

class frmToolbarSetup : public platform::forms::Form {
public:
    explicit frmToolbarSetup(platform::forms::Module& module);

    // The last word the Signal box took, as it was written.
    std::string LastSignal;

protected:
    void createControls() override;
    void Signal_Change() override;
};
