// What the designer's property dialogs of one graphic share: the graphic taken from the main
// window's shared reference as the dialog loads and held until it unloads, the main window as
// the owner meanwhile, OK (the default button) running the dialog's apply and Cancel (the
// cancel button) closing it, the name check every apply begins with, the messages of a
// refused value, and the list of the template's view frames a scale bar or north arrow
// targets. A dialog loaded without a graphic shows nothing and its OK writes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "pagecomposer/PCLIB.h"
#include "platform/com/object.h"
#include "platform/forms/form.h"

namespace platform::forms {
class ComboBox;
class CommandButton;
class Control;
class ListControl;
class TextBox;
}  // namespace platform::forms

namespace plot {

class clsGraphicProps : public platform::forms::Form {
public:
    static constexpr const char* kBlankName = "A non-blank name must be supplied";
    static constexpr const char* kNameExists = "A graphic with the given name already exists.";
    static constexpr const char* kNoTarget = "<No/Unknown Target>";
    // OK and Cancel with the information icon.
    static constexpr unsigned kMessageBox = 1 | 64;

    // The graphic being edited (empty when none was shared as the dialog loaded).
    platform::com::Ptr<pagecomposer::IPlotGraphic> Graphic() const { return m_pGraphic; }

    platform::forms::TextBox& txtName();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();

    // Shows the graphic's values again; nothing without a graphic.
    void ShowValues();
    // Validates and writes the dialog's values; false when a value stopped it or no graphic
    // is held.
    bool Apply();

    // The name rule: not empty or blanks only, and no other graphic of the template with
    // that name (the graphic's own name in another case passes). A refused name gets its
    // message and the box the focus; whether it passed.
    static bool CheckGraphicName(const std::string& name, pagecomposer::IPlotGraphic* graphic,
                                 platform::forms::Control& nameBox);
    // A message of a refused value, with OK and Cancel and the information icon.
    static void Message(const std::string& text);
    // The graphic's name ("" when it has none to give).
    static std::string NameOf(pagecomposer::IPlotGraphic* graphic);

protected:
    clsGraphicProps(std::string name, platform::forms::Module& module);

    // Builds the name box, OK and Cancel at the form's own places; the dialog adds the rest.
    void addCommonControls(double nameTop, double buttonsTop, double width);
    // The dialog's own parts: its lists filled once at load, its values shown, its writes
    // after the name check (the name as typed or stripped, as the dialog says).
    virtual void FillLists() {}
    virtual void ShowGraphicValues() = 0;
    virtual bool ApplyValues() = 0;
    // Whether OK closes the dialog once its apply succeeded.
    virtual bool ClosesOnOK() const { return false; }

    // The target-view list: "<No/Unknown Target>" tagged -1, then every view frame of the
    // open template tagged 0, in the template's order.
    static void FillTargetViews(platform::forms::ComboBox& list);
    // Its entry for the graphic's target: the first entry, then the target's name when the
    // graphic has a target the list holds.
    void ShowTargetView(platform::forms::ComboBox& list);
    // Writes the chosen target: "" for the first entry, else the entry's name; a list
    // without a selection writes nothing.
    void ApplyTargetView(platform::forms::ComboBox& list);
    // The tag of the selected entry; false when none is selected.
    static bool SelectedTag(platform::forms::ListControl& list, std::int32_t& tag);

    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;

    platform::com::Ptr<pagecomposer::IPlotGraphic> m_pGraphic;

private:
    void cmdOK_Click();

    platform::forms::TextBox* txtName_ = nullptr;
    platform::forms::CommandButton *cmdOK_ = nullptr, *cmdCancel_ = nullptr;
};

}  // namespace plot
