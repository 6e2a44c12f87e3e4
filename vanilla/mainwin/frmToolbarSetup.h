// "Symbol Palette Settings": which of the document's symbols stand on the symbol palette, the
// layer and attribute form of each and the button size. One instance, loaded by the first word
// written into its Signal box and kept loaded: Close only hides it. "REFRESH" (the Edit menu
// and the palette's own button) reloads it from the document and BARS.INI; "REMAPINI" (after
// each opening) rewrites the palette's definition for the document without showing anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"

class frmToolbarSetup : public platform::forms::Form {
public:
    explicit frmToolbarSetup(platform::forms::Module& module);

    // The symbols, one marked entry each (the form controls' ObList).
    platform::forms::HostedControl& lstSymbol();
    // Scratch: the symbols the palette's definition holds.
    platform::forms::ListBox& lstSorted();
    platform::forms::ComboBox& cmbLayer();
    platform::forms::ComboBox& cmbAttrib();
    platform::forms::PictureBox& picSymbol();
    platform::forms::TextBox& txtButtonSize();
    // The button size, 9 to 60 (the form controls' ObSpin).
    platform::forms::HostedControl& spnSymSize();
    platform::forms::CommandButton& btnApply();
    platform::forms::CommandButton& Command1();  // Apply & Close
    platform::forms::CommandButton& btnClose();
    platform::forms::CommandButton& Command3();  // Select All
    platform::forms::CommandButton& Command2();  // Select None
    platform::forms::PictureBox& pnlRight();
    platform::forms::PictureBox& pnlBottom();
    platform::forms::PictureBox& pnlButtons();

    // The most symbols the palette takes.
    static constexpr std::int16_t kMostSymbols = 45;
    // The palette's bar name in the toolbar library.
    static constexpr const char* kPaletteBarName = "Symbols";

    // The palette bar (none until known) and its Name, which names its section
    // "Toolbar." + barName of BARS.INI.
    platform::com::Late paletteBar;
    std::string barName;
    // Per list index: the symbol's layer ("" the current layer) and attribute form ("" the
    // layer's own).
    std::vector<std::string> symbolLayer, symbolForm;
    std::int16_t checkedCount = 0;
    // The definition held the "EditSymbolPalette" button when it was last read.
    bool hasEditButton = false;
    // Something was changed since the load; never cleared while the form is loaded.
    bool changed = false;
    // The last clicked symbol's index; -1 after the list is loaded.
    std::int16_t lastIndex = -1;
    double minimumWidth = 0, minimumHeight = 0;

    // The last word the Signal box took, as it was written.
    std::string LastSignal;

    // The palette bar, the size, the forms, the symbols and the layers from the document and
    // BARS.INI, the first symbol selected and previewed.
    void LoadSymbolPaletteSetup();
    void FillAttributeFormList();
    void FillLayerList();
    void LoadSymbolList();
    // The palette bar found again among the main window's bars, then its definition
    // rewritten; nothing without a "Symbols" bar or without the list control.
    void RemapIni();
    // The palette's definition from the dialog's state, and its bars rebuilt; nothing while
    // no palette bar is known.
    void WriteSymbolPalette();

    void ShowSymbolPicture(const std::string& name);
    void ShowSymbolLayer(std::int16_t index);
    void ShowSymbolAttributes(std::int16_t index);
    // Checks or unchecks the symbol; a 46th is refused with a message.
    void ToggleSymbol(std::int16_t index);
    void SelectAllSymbols();
    void SelectNoSymbols();
    // The first entry whose text is exactly `text`; 0 when none is.
    static std::int16_t FindListIndex(platform::forms::Object& list, const std::string& text);
    // The symbol name of a list entry (its text after the marker).
    std::string SymbolName(std::int16_t index);
    std::int16_t SymbolCount();

    void lstSymbol_Click();
    void cmbLayer_Click();
    void cmbAttrib_Click();
    void spnSymSize_Change(float value);
    void txtButtonSize_Change();
    void txtButtonSize_LostFocus();
    void btnApply_Click();
    void Command1_Click();
    void btnClose_Click();
    void Command2_Click();
    void Command3_Click();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    // The library's bar named "Symbols" among the main window's (the last one wins); false
    // when there is none.
    bool FindPaletteBar();
    void TakeBar(const platform::com::Variant& bar);
    void ReadButtonSize();

    struct Controls {
        platform::forms::HostedControl* lstSymbol = nullptr;
        platform::forms::ListBox* lstSorted = nullptr;
        platform::forms::ComboBox* cmbLayer = nullptr;
        platform::forms::ComboBox* cmbAttrib = nullptr;
        platform::forms::PictureBox* picSymbol = nullptr;
        platform::forms::TextBox* txtButtonSize = nullptr;
        platform::forms::HostedControl* spnSymSize = nullptr;
        platform::forms::CommandButton *btnApply = nullptr, *Command1 = nullptr, *btnClose = nullptr,
                                       *Command3 = nullptr, *Command2 = nullptr;
        platform::forms::PictureBox *pnlRight = nullptr, *pnlBottom = nullptr, *pnlButtons = nullptr;
    } c_;
};
