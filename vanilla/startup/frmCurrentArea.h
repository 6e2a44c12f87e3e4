// The window "Select Current Area": the loaded areas, one of which OK makes the current area,
// and a panel (shown by "New Area >>") that creates a new area with a name, sheet bounds and a
// data source. Not modal: the main window owns it while it is shown.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"

namespace platform::forms {
class Module;
}

class frmCurrentArea : public platform::forms::Form {
public:
    explicit frmCurrentArea(platform::forms::Module& module);

    // The area list (the form controls' ObList, several entries selectable, item data the
    // AreaID) and the data-source combo (their ObCombo, item data the source name's length).
    platform::forms::HostedControl& lstAreas();
    platform::forms::HostedControl& cmbDatasource();
    platform::forms::CommandButton& cmdOK1();
    platform::forms::CommandButton& cmdCancel1();
    platform::forms::CommandButton& cmdNewArea();
    platform::forms::CommandButton& cmdOverlay();
    platform::forms::CommandButton& cmdCreate();
    platform::forms::LineShape& linDivider();
    platform::forms::Label& lblAreaName();
    platform::forms::Frame& frmBounds();
    // North, East, Width and Height, and their unit labels.
    platform::forms::ControlArray<platform::forms::Label>& lblBounds();
    platform::forms::ControlArray<platform::forms::Label>& lblUnits();

    // The new area's sheet in millimetres: 0 North (the bottom), 1 East (the left), 2 Width,
    // 3 Height.
    std::array<double, 4> NewAreaBounds{};
    // The new-area panel is shown.
    bool NewAreaPanelOpen = false;

    // The list filled and the current area selected, the creatable data sources listed, the
    // unit labels set and the list stretched down to the combo's bottom; collapsed.
    void InitialiseCurrentAreaDialog();
    // The window narrowed to the divider, or widened to the panel with a fresh default name
    // and the document's extent as the bounds.
    void CollapseNewAreaPanel();
    void ExpandNewAreaPanel();
    std::int16_t SelectedAreaCount();
    // The bounds' labels in the current distance units; the unit labels, then the bounds.
    void ShowBounds();
    void ShowBoundUnits();
    // The bounds become the union of the selected areas' sheets.
    void OverlaySelectedAreas();
    // A new area of the panel's name, bounds and data source; it is listed and selected, not
    // made current.
    void CreateNewArea();
    // The one selected area becomes current and the window closes.
    void ChooseCurrentArea();
    // The icon strip, then the loaded areas with their read-only marks.
    void FillAreaList();

    // The name edited in the text input panel (over the label), and a bound likewise.
    void lblAreaName_DblClick();
    void lblBounds_DblClick(std::int16_t index);
    void lstAreas_Click();
    void cmdOK1_Click();
    void cmdCancel1_Click();
    void cmdNewArea_Click();
    void cmdCreate_Click();
    void cmdOverlay_Click();

    // The placement's name in [Dialogs].
    static constexpr const char* kPlacement = "CurrentArea";
    // The divider's place: the inner right edge of the collapsed window.
    static constexpr double kDividerX = 4545;

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    struct Controls {
        platform::forms::HostedControl* lstAreas = nullptr;
        platform::forms::HostedControl* cmbDatasource = nullptr;
        platform::forms::CommandButton* cmdOK1 = nullptr;
        platform::forms::CommandButton* cmdCancel1 = nullptr;
        platform::forms::CommandButton* cmdNewArea = nullptr;
        platform::forms::CommandButton* cmdOverlay = nullptr;
        platform::forms::CommandButton* cmdCreate = nullptr;
        platform::forms::LineShape* linDivider = nullptr;
        platform::forms::Label* Label5 = nullptr;
        platform::forms::Label* lblAreaName = nullptr;
        platform::forms::Frame* frmBounds = nullptr;
        platform::forms::Label* Label1 = nullptr;
        platform::forms::Label* Label2 = nullptr;
        platform::forms::Label* Label3 = nullptr;
        platform::forms::Label* Label4 = nullptr;
        platform::forms::Label* Label6 = nullptr;
        platform::forms::ControlArray<platform::forms::Label>* lblBounds = nullptr;
        platform::forms::ControlArray<platform::forms::Label>* lblUnits = nullptr;
    } c_;
};
