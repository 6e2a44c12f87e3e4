// The designer's "Grid Setup" dialog: the page grid's interval in millimetres, its major
// line count, the two line styles and the colour swatch, for the grid it is given through
// Target. OK validates and writes and leaves the dialog open; Cancel closes it (Esc does not).
#pragma once

#include <cstdint>

#include "pagecomposer/PCLIB.h"
#include "platform/com/object.h"
#include "platform/forms/form.h"

namespace platform::forms {
class ComboBox;
class CommandButton;
class Label;
class TextBox;
}  // namespace platform::forms

namespace plot {

class frmGridSetup : public platform::forms::Form {
public:
    static constexpr const char* kFormName = "frmGridSetup";
    static constexpr double kMinInterval = 1, kMaxInterval = 100;
    static constexpr double kMinMajor = 0, kMaxMajor = 100;

    // Validation messages: OK and Cancel with the information icon.
    static constexpr unsigned kValidationBox = 1 | 64;

    explicit frmGridSetup(platform::forms::Module& module);
    // Makes the designer's grid command open this form by its name.
    static void Register();

    // Keeps the grid and shows its values.
    void Target(pagecomposer::IPlotGrid* grid);
    pagecomposer::IPlotGrid* Grid() const { return m_pGrid.get(); }

    void FillStyleLists();
    void ShowGridValues();
    // Validates the boxes in order (a message and the focus at the first bad one) and writes
    // the grid; false when it stopped.
    bool ApplyGridValues();

    platform::forms::TextBox& txtInterval();
    platform::forms::TextBox& txtMajor();
    platform::forms::ComboBox& cmbMinor();
    platform::forms::ComboBox& cmbMajor();
    platform::forms::Label& lblColour();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    bool hasSignalBox() const override { return false; }

private:
    void lblColour_Click();

    platform::com::Ptr<pagecomposer::IPlotGrid> m_pGrid;

    platform::forms::TextBox* txtInterval_ = nullptr;
    platform::forms::TextBox* txtMajor_ = nullptr;
    platform::forms::ComboBox* cmbMinor_ = nullptr;
    platform::forms::ComboBox* cmbMajor_ = nullptr;
    platform::forms::Label* lblColour_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
    platform::forms::CommandButton* cmdCancel_ = nullptr;
};

}  // namespace plot
