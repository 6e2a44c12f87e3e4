// The symbol dialog: creates symbols of the chosen shape at the taps, or edits the symbol
// handed over in TargetFeature, with two scale percentages (a spinner and a size in the
// distance unit for each axis, optionally locked together) and a rotation angle set on a
// small dial. One instance while the program runs; Close unloads it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"

namespace platform::forms {
class Module;
}

class frmSymbolCreateEdit : public platform::forms::Form {
public:
    explicit frmSymbolCreateEdit(platform::forms::Module& module);

    // The last word the Signal box took, as it was written.
    std::string LastSignal;

    // The frame "Shape".
    platform::forms::ComboBox& cmbShapes();
    platform::forms::OptionButton& optOutline();
    platform::forms::OptionButton& optBitmap();
    platform::forms::OptionButton& optShowAll();
    platform::forms::PictureBox& picSymbol();
    // The frame "Scale": percentages, their ObSpin spinners, sizes in the distance unit.
    platform::forms::Frame& frmScale();
    platform::forms::TextBox& txtHorizontal();
    platform::forms::TextBox& txtVertical();
    platform::forms::HostedControl& spnHoriz();
    platform::forms::HostedControl& spnVert();
    platform::forms::TextBox& txtWidth();
    platform::forms::TextBox& txtHeight();
    // index 0 beside the width, 1 beside the height.
    platform::forms::Label& lblUnits(int index);
    platform::forms::CheckBox& chkUniform();
    // The frame "Orientation": the dial, its spinner and the two tap buttons.
    platform::forms::Frame& frmOrient();
    platform::forms::PictureBox& picRotate();
    platform::forms::HostedControl& spnRotate();
    platform::forms::CommandButton& cmdOrientate();
    platform::forms::CommandButton& cmdOrientateScale();
    platform::forms::CommandButton& cmdApply();
    platform::forms::CommandButton& cmdClose();

    // The symbol being edited; none in create mode.
    platform::com::Late EditedSymbol;
    bool EditMode = false;
    // The dialog holds changes that Apply has not yet written to EditedSymbol.
    bool ChangedFlag = false;
    // Degrees counter-clockwise.
    double SymbolAngle = 0;
    bool ShapeIsOutline = false;
    // The chosen shape's bounds in millimetres at scale 1.
    double ShapeWidth = 0;
    double ShapeHeight = 0;
    // The dial's outline: eight points in the dial's own units.
    struct OutlinePoint {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };
    std::array<OutlinePoint, 8> Outline{};
    // The pointer on the dial.
    bool Dragging = false;
    bool PressedOnDial = false;
    // True while SyncScaleFields runs: the box changes it makes do not start it again.
    bool Syncing = false;

    // The shape names of the vector shape dictionary the option buttons admit, the reserved
    // instrument and sketch names left out; "<No Shapes Defined>" and Apply and Close
    // disabled when none is left. The shown name stays chosen when it is still listed.
    void FillShapeList();
    void AddShapeIfShown(const std::string& name);
    // The shape picked in the list: the scale and orientation area follows whether it is an
    // outline, the angle goes back to 0, the preview, the dial and the sizes follow.
    void cmbShapes_Click();
    void ShowShapePreview(const std::string& name);
    // The edited symbol's shape, angle and scales into the controls; nothing left to commit.
    void LoadEditedSymbol();
    void ResetSymbolScales();
    // Apply is enabled unless the edited symbol lies in a read-only area.
    void ApplyReadOnlyState();
    // Symbols of the form's shape, scales and angle at every tap; the taps go on success.
    void CreateSymbolsFromForm();
    // The form's shape, scales and angle written to the edited symbol as one undo item.
    void UpdateEditedSymbol();
    static bool IsNonNegativeNumber(const std::string& text);
    void cmdApply_Click();
    void cmdClose_Click();

    // The scale and orientation controls.
    void InitSymbolForm();
    void ApplyMaxSymbolScale();
    void RefreshSymbolUnits();
    void BuildShapeOutline(const std::string& name);
    void DrawRotationIndicator();
    // 0 horizontal box, 1 vertical box, 2 width box, 3 height box, 4 a new shape.
    void SyncScaleFields(std::int16_t mode);

    // The open document's vector shape dictionary (none without a document).
    static platform::com::Late ShapeDictionary();
    // A spinner's MaxValue (0 without its control).
    static float SpinMaximum(platform::forms::HostedControl& spin);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    struct Controls {
        platform::forms::ComboBox* cmbShapes = nullptr;
        platform::forms::OptionButton* optOutline = nullptr;
        platform::forms::OptionButton* optBitmap = nullptr;
        platform::forms::OptionButton* optShowAll = nullptr;
        platform::forms::PictureBox* picSymbol = nullptr;
        platform::forms::Frame* frmScale = nullptr;
        platform::forms::TextBox* txtHorizontal = nullptr;
        platform::forms::TextBox* txtVertical = nullptr;
        platform::forms::HostedControl* spnHoriz = nullptr;
        platform::forms::HostedControl* spnVert = nullptr;
        platform::forms::TextBox* txtWidth = nullptr;
        platform::forms::TextBox* txtHeight = nullptr;
        std::array<platform::forms::Label*, 2> lblUnits{};
        platform::forms::CheckBox* chkUniform = nullptr;
        platform::forms::Frame* frmOrient = nullptr;
        platform::forms::PictureBox* picRotate = nullptr;
        platform::forms::HostedControl* spnRotate = nullptr;
        platform::forms::CommandButton* cmdOrientate = nullptr;
        platform::forms::CommandButton* cmdOrientateScale = nullptr;
        platform::forms::CommandButton* cmdApply = nullptr;
        platform::forms::CommandButton* cmdClose = nullptr;
    } c_;
    // The scale and orientation controls' events, wired at load.
    void wireScaleControls();
    // Pending edit changes offered for Apply before the mode changes.
    void OfferCommit();
    // Both percentages numbers ("H. Scale", "V. Scale"), then both non-zero.
    bool ScalesValid();
    bool ScalesNonZero();

public:
    // The scale and orientation controls' handlers (wired by wireScaleControls).
    void picRotate_MouseDown(std::int16_t button, std::int16_t shift, float x, float y);
    void picRotate_MouseMove(std::int16_t button, std::int16_t shift, float x, float y);
    void picRotate_MouseUp(std::int16_t button, std::int16_t shift, float x, float y);
    // On the angle text: the angle typed in the current angle unit.
    void picRotate_DblClick();
    // A step of the rotation spinner by its change amount (negative for down).
    void spnRotate_Spin(bool up, float change);
    void txtHorizontal_Change();
    void txtVertical_Change();
    void txtWidth_Change();
    void txtHeight_Change();
    // Leaving a percentage box: the spinner takes its number, clamped into its bounds.
    void txtHorizontal_LostFocus();
    void txtVertical_LostFocus();
    void txtHorizontal_DblClick();
    void txtVertical_DblClick();
    void txtWidth_DblClick();
    void txtHeight_DblClick();
    void spnHoriz_Change(float value);
    void spnVert_Change(float value);
    void chkUniform_Click();
    // The angle (and with Scale the width) from the last two taps.
    void cmdOrientate_Click();
    void cmdOrientateScale_Click();

private:
    void PercentageChanged(platform::forms::TextBox& box, std::int16_t invalidMode, std::int16_t validMode);
    void SizeChanged(platform::forms::TextBox& box, std::int16_t invalidMode, std::int16_t validMode);
    void AskIntoBox(platform::forms::TextBox& box, const char* title);
};
