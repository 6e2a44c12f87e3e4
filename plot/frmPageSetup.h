// The designer's "Page Setup" dialog: the paper (a standard size of the page's table or
// "Custom"), its orientation and the four margins of the page it is given through Target,
// all in millimetres. OK validates and writes and leaves the dialog open; Cancel closes it.
#pragma once

#include <cstdint>
#include <string>

#include "pagecomposer/PCLIB.h"
#include "platform/com/object.h"
#include "platform/forms/form.h"

namespace platform::forms {
class ComboBox;
class CommandButton;
class Frame;
class OptionButton;
class TextBox;
}  // namespace platform::forms

namespace plot {

class frmPageSetup : public platform::forms::Form {
public:
    static constexpr const char* kFormName = "frmPageSetup";
    // The list entry of a paper of the user's own size.
    static constexpr const char* kCustom = "Custom";
    static constexpr std::int32_t kCustomTag = 256;
    static constexpr double kMinPaper = 100, kMaxPaper = 1500;

    // Validation messages: OK and Cancel with the warning icon.
    static constexpr unsigned kValidationBox = 1 | 48;

    explicit frmPageSetup(platform::forms::Module& module);
    // Makes the designer's page command open this form by its name.
    static void Register();

    // Keeps the page and shows its values.
    void Target(pagecomposer::IPlotPage* page);
    pagecomposer::IPlotPage* Page() const { return m_pPage.get(); }

    // The list from the page's standard table, then "Custom".
    void FillPaperList();
    void ShowPageValues();
    // Validates the boxes in order (a message and the focus at the first bad one) and writes
    // the page; false when it stopped.
    bool ApplyPageValues();

    platform::forms::Frame& fraPaper();
    platform::forms::Frame& fraMargins();
    platform::forms::ComboBox& cmbPaper();
    platform::forms::TextBox& txtWidth();
    platform::forms::TextBox& txtHeight();
    platform::forms::OptionButton& optPortrait();
    platform::forms::OptionButton& optLandscape();
    platform::forms::TextBox& txtMarginTop();
    platform::forms::TextBox& txtMarginLeft();
    platform::forms::TextBox& txtMarginBottom();
    platform::forms::TextBox& txtMarginRight();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    void cmbPaper_Click();
    void ShowCustomExtent();
    void ShowStandardExtent(std::int32_t code);
    void SwapExtent();

    platform::com::Ptr<pagecomposer::IPlotPage> m_pPage;
    // The page's standard table as read at load: "name:code=width,height|" for each paper.
    std::string m_strPaperTable;

    platform::forms::Frame* fraPaper_ = nullptr;
    platform::forms::Frame* fraMargins_ = nullptr;
    platform::forms::ComboBox* cmbPaper_ = nullptr;
    platform::forms::TextBox* txtWidth_ = nullptr;
    platform::forms::TextBox* txtHeight_ = nullptr;
    platform::forms::OptionButton* optPortrait_ = nullptr;
    platform::forms::OptionButton* optLandscape_ = nullptr;
    platform::forms::TextBox* txtMarginTop_ = nullptr;
    platform::forms::TextBox* txtMarginLeft_ = nullptr;
    platform::forms::TextBox* txtMarginBottom_ = nullptr;
    platform::forms::TextBox* txtMarginRight_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
    platform::forms::CommandButton* cmdCancel_ = nullptr;
};

}  // namespace plot
