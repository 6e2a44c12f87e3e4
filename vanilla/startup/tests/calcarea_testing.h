// A stand-in for the area calculator window ("frmCalcArea"), loaded while it lives, keeping the
// words written into its Signal box.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/form.h"

class RecordingCalcArea : public platform::forms::Form {
public:
    RecordingCalcArea() : Form("frmCalcArea", platform::forms::ThisModule()) { Load(); }
    std::vector<std::string> words;

protected:
    void Signal_Change() override {
        if (!Signal().Text().empty()) words.push_back(Signal().Text());
        Signal().setText("");
    }
};
