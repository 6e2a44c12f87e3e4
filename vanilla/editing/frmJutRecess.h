// The jut/recess window: a rectangular step, as deep as the offset the user types, out of or
// into the line between the two newest taps, to the left or right, merged into the line or
// made a line of its own by the map document. The window checks the offset, asks before it
// builds on two coincident taps, and consumes the taps with each application made; it stays
// open for the next one unless "Apply && Close" succeeded.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/form.h"

namespace platform::forms {
class CheckBox;
class CommandButton;
class Frame;
class HostedControl;
class Label;
class OptionButton;
template <class T>
class ControlArray;
}  // namespace platform::forms

class frmJutRecess : public platform::forms::Form {
public:
    explicit frmJutRecess(platform::forms::Module& module);

    // The offset last typed, in millimetres.
    double OffsetMM = 0;
    // Whether the application just run made its jut.
    bool Succeeded = false;

    platform::forms::HostedControl& Offset();
    platform::forms::Label& lblUnits();
    platform::forms::ControlArray<platform::forms::OptionButton>& rdoSide();
    platform::forms::CheckBox& chkMerge();
    platform::forms::Label& lblMerge();
    platform::forms::CommandButton& Apply();
    platform::forms::CommandButton& ApplyClose();

    // The offset text, and the text put into the edit (nothing without the form controls).
    std::string OffsetText();
    void setOffsetText(const std::string& text);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void Apply_Click();
    void Offset_Change();

    struct {
        platform::forms::HostedControl* Offset = nullptr;
        platform::forms::Label* lblUnits = nullptr;
        platform::forms::Frame* Frame3D1 = nullptr;
        platform::forms::ControlArray<platform::forms::OptionButton>* rdoSide = nullptr;
        platform::forms::CheckBox* chkMerge = nullptr;
        platform::forms::Label* lblMerge = nullptr;
        platform::forms::CommandButton* Apply = nullptr;
        platform::forms::CommandButton* ApplyClose = nullptr;
    } c_;
};
