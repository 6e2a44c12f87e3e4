// The view frame's property dialog: three pages in a tab strip ("Size && Scale", "Grid",
// "Rendering"), each with its own Apply writing only its own properties to the frame. The
// frame comes from the main window's shared reference as the dialog loads; the areas of
// the Rendering page from the main window's plot-server link.
#pragma once

#include <cstdint>
#include <string>

#include "pagecomposer/PCLIB.h"
#include "platform/com/object.h"
#include "platform/forms/form.h"

namespace platform::forms {
class CheckBox;
class ComboBox;
class CommandButton;
class Frame;
class HostedControl;
class Image;
class Label;
class PictureBox;
class TabStrip;
class TextBox;
template <class C>
class ControlArray;
}  // namespace platform::forms

namespace plot {

class frmViewProps : public platform::forms::Form {
public:
    explicit frmViewProps(platform::forms::Module& module);
    ~frmViewProps() override;
    // Makes the dialog known to the shell by its form name, the one a view frame's class id
    // opens.
    static void Register();

    // The bounds each Apply checks, inclusive.
    static constexpr double kMinScale = 50, kMaxScale = 10000000;
    static constexpr double kMinPaper = 1, kMaxPaper = 10000;
    static constexpr double kMinInterval = 0.01, kMaxInterval = 10000;
    static constexpr double kMinThinLine = 0, kMaxThinLine = 2;
    static constexpr double kMinSymbolScaling = 1, kMaxSymbolScaling = 20;
    // The tick characters of an area entry (images 1 and 2 of the list's icon strip).
    static constexpr char kUnticked = '\x01', kTicked = '\x02';
    static constexpr const char* kFromView = "<From View>";
    static constexpr const char* kNoServer = "<No Server>";

    // Shell.
    platform::forms::TabStrip& Tabs();
    platform::forms::ControlArray<platform::forms::PictureBox>& picPage();
    platform::forms::Image& picIcons();
    // Size & Scale.
    platform::forms::TextBox& txtName();
    platform::forms::ComboBox& cmbBinding();
    platform::forms::ComboBox& cmbPlotScale();
    platform::forms::Label& lblAtScale();
    platform::forms::TextBox& txtMapWidth();
    platform::forms::TextBox& txtMapHeight();
    platform::forms::TextBox& txtPaperWidth();
    platform::forms::TextBox& txtPaperHeight();
    platform::forms::TextBox& txtRotation();
    platform::forms::CommandButton& cmdApply();
    platform::forms::CommandButton& cmdCancel();
    // Grid.
    platform::forms::TextBox& txtInterval();
    platform::forms::ComboBox& cmbUnits();
    platform::forms::TextBox& txtMajor();
    platform::forms::ComboBox& cmbMinor();
    platform::forms::ComboBox& cmbMajor();
    platform::forms::Label& lblColour();
    platform::forms::CheckBox& chkLeft();
    platform::forms::CheckBox& chkTop();
    platform::forms::CheckBox& chkRight();
    platform::forms::CheckBox& chkBottom();
    platform::forms::TextBox& txtNormal();
    platform::forms::TextBox& txtMask();
    platform::forms::CommandButton& cmdGridApply();
    platform::forms::CommandButton& cmdGridCancel();
    // Rendering.
    platform::forms::TextBox& txtMinLine();
    platform::forms::TextBox& txtVectorSf();
    platform::forms::CheckBox& chkAutoVectorSf();
    platform::forms::TextBox& txtBitmapSf();
    platform::forms::CheckBox& chkAutoBitmapSf();
    // The form controls' ObList (empty when its library is not registered).
    platform::forms::HostedControl& lstAreas();
    platform::forms::CommandButton& cmdAll();
    platform::forms::CommandButton& cmdVector();
    platform::forms::CommandButton& cmdRaster();
    platform::forms::CommandButton& cmdRenderApply();
    platform::forms::CommandButton& cmdRenderCancel();

    // The frame being edited (empty when none was shared as the dialog loaded).
    platform::com::Ptr<pagecomposer::IPlotGraphic> Frame() const { return m_pFrame; }

    // Re-applies the binding choice: the scale box enabled for "Document" only, the areas
    // listed again.
    void BindingChanged();
    // Refills the area list from the server and the frame's selection.
    void LoadAreas();
    // Shows page 0, 1 or 2 and sizes the strip and the form to it.
    void ShowPage(std::int16_t page);
    // Fills every page from the frame.
    void ShowFrameValues();
    // Validates and writes one page; false when a value stopped it (or no frame is held).
    bool ValidateSizePage();
    bool ApplySizePage();
    bool ApplyGridPage();
    bool ApplyRenderingPage();
    // The area entry's tick; its text past the tick stays.
    void SetAreaTick(std::int32_t index, bool ticked);
    bool AreaTicked(std::int32_t index);

    // A number as the boxes show it: up to 15 significant digits, no trailing zeros.
    static std::string NumberText(double value);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    struct Controls;
    void CreateSizePage();
    void CreateGridPage();
    void CreateRenderingPage();
    void InitialiseControls();
    void ShowGridValues();
    void ShowRenderingValues();
    void PlotScaleChanged();
    void MapExtentChanged();
    void PaperExtentChanged();
    void cmbPlotScale_KeyPress(std::int16_t& keyAscii);
    void txtMask_KeyPress(std::int16_t& keyAscii);
    void lblColour_Click();
    void lstAreas_DblClick();
    // Ticks the entries whose text holds `mark` (every entry when empty), unticks the rest.
    void TickAreas(const std::string& mark);
    void RefillShownAreas();
    double PlotScale();
    std::int32_t SelectedTag(platform::forms::ComboBox& list, bool* selected);
    int Message(const std::string& text);

    platform::com::Ptr<pagecomposer::IPlotGraphic> m_pFrame;
    // While set, the extent routines return at once.
    bool m_bUpdating = false;
    Controls* c_ = nullptr;
};

}  // namespace plot
