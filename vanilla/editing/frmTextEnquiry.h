// The enquiry window of one text feature or annotation ("Text Feature"): its text, layer,
// serial number and last change; the text edited in place and the layer changed, applied in
// one "Change Text" undo step, or the text editor opened on the feature. Made by
// frmEnquiry::New for the kind "TextEnquiry".
#pragma once

#include <cstdint>

#include "vanilla/editing/frmEnquiry.h"

namespace platform::forms {
class Label;
class CommandButton;
class Frame;
}

class frmTextEnquiry : public frmEnquiry {
public:
    explicit frmTextEnquiry(platform::forms::Module& module);

    // The user confirmed a new text / picked a layer.
    bool TextChanged = false;
    bool LayerChanged = false;
    // While the changes are written: refreshes are passed over meanwhile.
    bool Applying = false;
    // The unload has run: signals are ignored from then on.
    bool Unloaded = false;
    // A refresh found the feature is no text any more: the form goes after the word.
    bool CloseRequested = false;

    platform::forms::Label& lblText();
    platform::forms::ComboBox& cmbLayer();
    platform::forms::Label& lblID();
    platform::forms::Label& lblTimestamp();
    platform::forms::CommandButton& cmdEdit();
    platform::forms::CommandButton& cmdApplyClose();
    platform::forms::CommandButton& cmdApply();
    platform::forms::Frame& pnlLower();

    // The form shows the feature again; the changes not applied are dropped.
    void RefreshFeature();
    // Writes the changed text and layer in one "Change Text" undo step.
    void Apply();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void Initialise();
    void SetButtons();
    void EditInPlace();
    void FitToText();
    void OpenEditor();

    struct Controls {
        platform::forms::Label* lblText = nullptr;
        platform::forms::CommandButton* cmdEdit = nullptr;
        platform::forms::CommandButton* cmdApplyClose = nullptr;
        platform::forms::CommandButton* cmdApply = nullptr;
        platform::forms::Frame* pnlLower = nullptr;
    } c_;
    FeatureRows rows_;
};
