// The enquiry window of one symbol: made by frmEnquiry::New for the kind "SymbolEnquiry".
// It shows the symbol's layer, serial number, last change and position (in the distance
// unit, positions editable only in CAPTURE), moves it to another layer or position under
// one "Change Symbol" undo step, and hands it to the symbol dialog for its shape, scale and
// angle; while it opened that dialog the two close together.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "vanilla/editing/frmEnquiry.h"

class frmSymbolEnquiry : public frmEnquiry {
public:
    explicit frmSymbolEnquiry(platform::forms::Module& module);

    // The frame "Position" with its edit boxes (the form controls' ObEdit) and their unit
    // captions, index 0 east, 1 north, 2 elevation.
    platform::forms::Frame& Frame3D1();
    platform::forms::HostedControl& xField();
    platform::forms::HostedControl& yField();
    platform::forms::HostedControl& zField();
    platform::forms::Label& lblUnits(std::int16_t index);
    platform::forms::ComboBox& cmbLayer();
    platform::forms::Label& lblID();
    platform::forms::Label& lblTimestamp();
    platform::forms::CommandButton& cmdEdit();
    platform::forms::CommandButton& cmdApply();
    platform::forms::CommandButton& cmdApplyClose();

    // An edit box's text ("" without its control) and its writing.
    static std::string FieldText(platform::forms::HostedControl& field);
    static void setFieldText(platform::forms::HostedControl& field, const std::string& text);

    bool PositionChanged = false;
    bool LayerChanged = false;
    // True while Apply changes the symbol, and after an Apply in which the symbol went away:
    // the form then keeps its last values.
    bool ApplyInProgress = false;
    // The enquired feature is no symbol: the next word closes the form.
    bool CloseOnSignal = false;
    // Set by the first unload; words after it are ignored.
    bool FormClosed = false;
    std::string UnknownElevationText;

    void InitSymbolEnquiry();
    void FillSymbolLayerCombo();
    void LoadSymbolEnquiry();
    void SetSymbolEnquiryButtons();
    void RefreshSymbolEnquiryUnits();
    void ApplySymbolEnquiry();

    void cmdApply_Click();
    void cmdApplyClose_Click();
    void cmdEdit_Click();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    struct Controls {
        platform::forms::Frame* Frame3D1 = nullptr;
        platform::forms::HostedControl* xField = nullptr;
        platform::forms::HostedControl* yField = nullptr;
        platform::forms::HostedControl* zField = nullptr;
        platform::forms::ControlArray<platform::forms::Label>* lblUnits = nullptr;
        platform::forms::ComboBox* cmbLayer = nullptr;
        platform::forms::Label* lblID = nullptr;
        platform::forms::Label* lblTimestamp = nullptr;
        platform::forms::CommandButton* cmdEdit = nullptr;
        platform::forms::CommandButton* cmdApply = nullptr;
        platform::forms::CommandButton* cmdApplyClose = nullptr;
    } c_;
    // The boxes wide enough for the east text's width, once it is longer than 8 characters.
    void WidenPositions();
};
