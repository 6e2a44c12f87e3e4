// The navigation window's scale dialog "Enter New Scale": "1:" and the box txtScale, OK alone.
// The tag reads "CANCEL" from the load and "OK" once OK is pressed; OK is enabled only while the
// box holds a number from 50 to 1000000.
#pragma once

#include <optional>
#include <string>

#include "platform/forms/form.h"

namespace platform::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace platform::forms

namespace plot {

class frmScale : public platform::forms::Form {
public:
    explicit frmScale(platform::forms::Module& module);

    static constexpr double kLeast = 50, kMost = 1000000;
    // The box's scale as OK is enabled for it: a number of the user's locale from 50 to
    // 1000000; nothing otherwise. The navigation window reads the box with it too.
    static std::optional<double> ScaleValue(const std::string& text);

    platform::forms::Label& lblScale();
    platform::forms::TextBox& txtScale();
    platform::forms::CommandButton& cmdOK();

protected:
    void createControls() override;
    void Form_Load() override;

private:
    void txtScale_Change();

    platform::forms::Label* lblScale_ = nullptr;
    platform::forms::TextBox* txtScale_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
};

}  // namespace plot
