// The transform dialog "Transform Selection": rotates, then scales the graphics selected in
// the open template about the centre of the selection, on copies when "Leave Original" is
// ticked. Each box keeps in step with its spin (the form controls' ObSpin) as it loses the
// focus. A double click on "Rotation:" held for two seconds repeats Apply every 10 ms.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/form.h"

namespace platform::forms {
class CheckBox;
class CommandButton;
class HostedControl;
class Label;
class TextBox;
class Timer;
}  // namespace platform::forms

namespace plot {

class frmTransform : public platform::forms::Form {
public:
    explicit frmTransform(platform::forms::Module& module);
    // Makes the dialog known to the shell by its form name (Edit > Transform opens it).
    static void Register();
    static constexpr const char* kFormName = "frmTransform";

    static constexpr const char* kCannotRotate =
        "Selection contains picture frames or view objects which cannot be rotated.";
    // The timer's interval while the label is held, and between repeated applications.
    static constexpr std::int32_t kHoldMs = 2000, kRepeatMs = 10;

    platform::forms::Label& Label1();
    platform::forms::Label& Label2();
    platform::forms::TextBox& txtRotation();
    platform::forms::TextBox& txtScale();
    // The form controls' ObSpin (without a control when its library is not registered).
    platform::forms::HostedControl& spnRotation();
    platform::forms::HostedControl& spnScale();
    platform::forms::CheckBox& chkLeave();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();
    platform::forms::Timer& tmrCookie();

    // The scale in per cent: the number before a last "%", else the number of the whole text.
    double GetScaleValue();
    // Whether the rotation may be applied to the selection: no view frame or picture is
    // rotated by more than 0.
    bool CanRotate();
    // Apply: the message when the selection cannot be rotated; else copies first when
    // "Leave Original" is ticked, the rotation above 0, then a scale other than 100.
    void ApplyTransform();

protected:
    void createControls() override;

private:
    void txtRotation_LostFocus();
    void txtScale_LostFocus();
    void Label2_DblClick();
    void Label2_MouseUp();
    void tmrCookie_Timer();
    float SpinValue(platform::forms::HostedControl& spin);

    platform::forms::Label* Label1_ = nullptr;
    platform::forms::Label* Label2_ = nullptr;
    platform::forms::TextBox* txtRotation_ = nullptr;
    platform::forms::TextBox* txtScale_ = nullptr;
    platform::forms::HostedControl* spnRotation_ = nullptr;
    platform::forms::HostedControl* spnScale_ = nullptr;
    platform::forms::CheckBox* chkLeave_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
    platform::forms::CommandButton* cmdCancel_ = nullptr;
    platform::forms::Timer* tmrCookie_ = nullptr;
};

}  // namespace plot
