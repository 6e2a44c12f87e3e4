// The text editor: one modeless window above the main window that creates text features at
// the tap ("Create": one per Apply; "CreateOneShot": one, then it closes) or writes its
// settings into the text feature it edits ("Edit", the feature the caller put in
// TargetFeature). The style controls (alignment picker, rotation dial, height box and its
// spinners) live in frmTextCreateEdit_CONTROLS.cpp; the modes, the Signal words and Apply in
// frmTextCreateEdit.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/com/late.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"

namespace platform::forms {
class TextBox;
class Label;
class CheckBox;
class ComboBox;
class Frame;
class OptionButton;
class PictureBox;
class CommandButton;
class HostedControl;
}

class frmTextCreateEdit : public platform::forms::Form {
public:
    explicit frmTextCreateEdit(platform::forms::Module& module);

    // The last word the Signal box took, as it was written.
    std::string LastSignal;
    // The text feature being edited (none in both create modes, and after an unload).
    platform::com::Late Feature;
    // A one-shot request's position (millimetres), used when no tap is on the stack.
    bool HasOneShotPosition = false;
    double OneShotX = 0;
    double OneShotY = 0;

    // The editor's state.
    bool EditMode = false;
    bool OneShot = false;
    bool UCaseAtLoad = false;
    bool TextEntered = false;
    bool Dirty = false;

    // The style values: the alignment index 0..8 (column = index div 3: left, centre, right;
    // row = index mod 3: descender, mid-ascender, top), the angle in degrees, the height last
    // typed in millimetres, and the dial's mouse state.
    std::int16_t AlignIndex = 1;
    double Angle = 0;
    double HeightMM = 100;
    bool PressedOnDial = false;
    bool Dragging = false;

    // The controls.
    platform::forms::Label& lblText();
    platform::forms::Label& lblAbbr();
    platform::forms::CheckBox& chkNoAbbr();
    platform::forms::CheckBox& chkRetainStyle();
    platform::forms::CheckBox& chkUCase();
    platform::forms::ComboBox& cboFont();
    platform::forms::ComboBox& cboCategory();
    platform::forms::Frame& frmCategory();
    platform::forms::ControlArray<platform::forms::OptionButton>& optTextType();
    platform::forms::Frame& Frame3D1();
    platform::forms::TextBox& txtHeight();
    platform::forms::Label& lblUnits();
    platform::forms::ControlArray<platform::forms::HostedControl>& spnHeight();
    platform::forms::Frame& frmOAndA();
    platform::forms::PictureBox& picRotate();
    platform::forms::HostedControl& spnRotate();
    platform::forms::CommandButton& cmdToTaps();
    platform::forms::PictureBox& picAlign();
    platform::forms::CommandButton& cmdApply();
    platform::forms::CommandButton& cmdClose();
    platform::forms::Frame& pnlLower();

    // The alignment pair of an index, and the index of a feature's pair (baseline counts as
    // the middle row).
    static std::int16_t HAlignOf(std::int16_t index);
    static std::int16_t VAlignOf(std::int16_t index);
    static std::int16_t AlignIndexOf(std::int16_t hAlign, std::int16_t vAlign);

    // The style controls' side, for the editor: set them up at load, select an alignment
    // index (old marker erased, new one marked), redraw the dial after the angle was set, and
    // show the height and the units caption in the current units.
    void InitStyleControls();
    void SetAlignIndex(std::int16_t index);
    void DrawDial();
    void RefreshStyleUnits();

    // What Apply reads from the form: the text (the abbreviation when one is shown and not
    // ignored), its style, and whether every check passed.
    struct TextSettings {
        std::string text;
        std::string fontName;
        double fontSize = 0;
        bool upperCase = false;
        double angle = 0;
        std::int16_t hAlign = 0;
        std::int16_t vAlign = 0;
        bool ok = false;
    };
    TextSettings GatherSettings();
    // Apply: creates a text at the tap in the create modes (then closes in one-shot mode),
    // writes the settings into the edited feature in edit mode while there are changes.
    void cmdApply_Click();
    bool CreateFeature();
    void UpdateFeature();
    // A picked standard text entry ("text", TAB, "[abbreviation]" ...) and its category; an
    // empty entry or the no-match line (-999) changes nothing.
    void TakeStandardText(const std::string& entry, std::int32_t category);
    // Fills a category's font, height and upper case from TextCategories (-1: nothing).
    void ApplyCategory(std::int32_t category);
    // The Name of the first category of the font and size; "Miscellaneous" for none.
    static std::string CategoryForFont(const std::string& fontName, double fontSize, bool hasFeature);
    // Opens the standard text picker with the text as prefix and answers the entry chosen
    // (empty for none) and its category: the picker frmDescText unless a test sets another.
    void OpenStandardTextPicker(std::string& entry, std::int32_t& category);
    inline static std::function<void(frmTextCreateEdit&, std::string& entry, std::int32_t& category)>
        PickStandardText;

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void wireControls();
    void CommitPrompt();
    void ApplyReadOnlyState();
    void lblText_DblClick();
    void chkRetainStyle_Click();
    void FillCategories();
    void ResetForNext();
    void BeginEdit();
    void LoadFeatureStyle();

    struct Controls {
        platform::forms::Label* lblText = nullptr;
        platform::forms::Label* Label1 = nullptr;
        platform::forms::Label* lblAbbr = nullptr;
        platform::forms::CheckBox* chkNoAbbr = nullptr;
        platform::forms::CheckBox* chkRetainStyle = nullptr;
        platform::forms::CheckBox* chkUCase = nullptr;
        platform::forms::ComboBox* cboFont = nullptr;
        platform::forms::ComboBox* cboCategory = nullptr;
        platform::forms::Frame* frmCategory = nullptr;
        platform::forms::ControlArray<platform::forms::OptionButton>* optTextType = nullptr;
        platform::forms::Frame* Frame3D1 = nullptr;
        platform::forms::TextBox* txtHeight = nullptr;
        platform::forms::Label* lblUnits = nullptr;
        platform::forms::Label* Label5 = nullptr;
        platform::forms::ControlArray<platform::forms::HostedControl>* spnHeight = nullptr;
        platform::forms::Frame* frmOAndA = nullptr;
        platform::forms::PictureBox* picRotate = nullptr;
        platform::forms::HostedControl* spnRotate = nullptr;
        platform::forms::CommandButton* cmdToTaps = nullptr;
        platform::forms::PictureBox* picAlign = nullptr;
        platform::forms::CommandButton* cmdApply = nullptr;
        platform::forms::CommandButton* cmdClose = nullptr;
        platform::forms::Frame* pnlLower = nullptr;
    } c_;

public:
    // ---- the style controls' own side (frmTextCreateEdit_CONTROLS.cpp) ----
    // The nine alignment points in picAlign's pixels (y down), and the marker's colours.
    static constexpr int kAlignX(std::int16_t index) { return 5 + 33 * (index / 3); }
    static constexpr int kAlignY(std::int16_t index) { return 23 - 9 * (index % 3); }
    static constexpr std::int32_t kMarkColour = 0xFF;
    static constexpr std::int32_t kEraseColour = 0xC0C0C0;
    // The messages of the style controls.
    static constexpr const char* kTwoTapsMessage = "Two taps are needed to define an^norientation base-line";
    // The 21 pixels around an alignment point in a colour.
    void MarkAlignPoint(std::int16_t index, std::int32_t colour);
    // The angle's step in degrees: 0.02 radian in radians, else one unit (degree or gon).
    static double AngleStep();
    // The events of the style controls, as the controls raise them.
    void picAlign_MouseDown(float x, float y);
    void picAlign_Paint();
    void picRotate_MouseDown(float x, float y);
    void picRotate_MouseMove(float x, float y);
    void picRotate_MouseUp();
    void picRotate_DblClick();
    void spnRotate_Spin(bool up);
    void cmdToTaps_Click();
    void txtHeight_Change();
    void txtHeight_DblClick();
    void spnHeight_Spin(std::int16_t index, bool up);

private:
    void wireStyleControls();
};
