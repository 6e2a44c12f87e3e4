// The sheet designer's navigation window for one view frame: a floating window owned by the
// main window that holds one toolbar, built by the toolbar library from the bar set
// "Navigate". Its commands move the map inside the frame (scroll, centre, zoom, scale,
// rotation, centre, origin and grid origin), hand the view-frame tools to the main window and
// open the frame's properties; its panels show the scale, the rotation, the position of the
// current mode and the map position under the mouse. It hears the signal words "RefreshXY",
// "Refresh", "SetToolState" and "SETTARGET"; with no frame held, clicks and every word but
// "SETTARGET" are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pagecomposer/PCLIB.h"
#include "platform/com/object.h"
#include "platform/forms/form.h"

namespace platform::forms {
template <class C>
class ControlArray;
class Menu;
}  // namespace platform::forms
namespace panelkit {
class ObToolbar;
}

namespace plot {

class frmNavigate : public platform::forms::Form {
public:
    explicit frmNavigate(platform::forms::Module& module);
    ~frmNavigate() override;
    // Makes the main window open this form by its name.
    static void Register();

    // An ordinate of this value has none (the frame takes it from the engine or its view).
    static constexpr double kNoValue = 1e308;
    // The limits of the scale commands.
    static constexpr double kLeastScale = 50, kMostScale = 5000000;
    // The bar set the toolbar is built from, and the scales when PLOTCFG.INI names none.
    static constexpr const char* kBarSet = "Navigate";
    static constexpr const char* kDefaultScales = "1250,2500,10000";
    static constexpr const char* kOtherScale = "Other...";

    // A position of the window's modes: north and east in map units.
    struct Position {
        double north = kNoValue, east = kNoValue;
        bool HasValue() const { return north != kNoValue && east != kNoValue; }
    };
    enum PositionMode : std::int16_t { pmCentre = 1, pmOrigin = 2, pmGridOrigin = 3 };

    // The frame the window works on (none while it holds none).
    platform::com::Ptr<pagecomposer::IPlotGraphic> Target;
    // The map distance one scroll command moves the view.
    double ScrollStep = 0;

    platform::forms::ControlArray<panelkit::ObToolbar>& bar();
    platform::forms::Menu& mnuMapScales();
    platform::forms::ControlArray<platform::forms::Menu>& mnuMapScale();

    // A command word (compared in upper case) with its value; nothing without a frame.
    void RunNavigationCommand(const std::string& command, std::int16_t value);
    // The caption, the panels and the frame's commands' enabled states afresh.
    void RefreshNavigator();
    // The panel "MapPos": the current mode's position in metres, or its text without one.
    void ShowViewPosition();
    // The panel "MapCurXY": the map position of the mouse on the paper.
    void ShowCursorPosition();
    // The tips of "MapPos" and "VfPickupPos" by the mode.
    void UpdatePositionTips();
    void ComputeScrollStep();
    void ScrollView(double dx, double dy);
    // Clamped to the scale limits and rounded half to even.
    void SetScale(double scale);
    // Brought into 0 ... 360 (360 stays).
    void SetRotation(double angle);
    // The button states follow the main window's tool (the mailbox's command and value).
    void SyncToolState();
    // The scale menu from PLOTCFG.INI [Navigation] "MapScales".
    void BuildScaleMenu();
    // "Other...": the scale dialog; OK writes the scale it accepted.
    void EnterScale();
    // "MAPPOS": the position dialog for the current mode; OK moves it.
    void EnterPosition();

    PositionMode CurrentMode();
    Position GetViewCentre();
    Position GetViewOrigin();
    Position GetGridOrigin();
    void MoveViewCentre(double north, double east);
    void MoveViewOrigin(double north, double east);
    void SetGridOrigin(double north, double east);

    // A panel's text with a picture reference after it.
    static std::string WithPicture(const std::string& text, const std::string& picture);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_KeyPress(std::int16_t& keyAscii) override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void InitNavigator();
    void bar_Click(std::int16_t index);
    void mnuMapScale_Click(std::int16_t index);
    void PanToSingleArea();
    void ShowProperties();
    void SwitchMode(const std::string& mode);
    // Sends a command to the main window's dispatcher through the mailbox.
    void Forward(const std::string& command, std::int16_t value);
    void Status(const std::string& panel, const std::string& text);
    bool State(const std::string& function);
    void SetState(const std::string& function, bool down);
    void SetEnabled(const std::string& function, bool enabled);
    double Scale();
    // The main window's plot view (none without one).
    platform::com::Ptr<pagecomposer::IPageshow> MainPlotView();

    bool resizing_ = false;
    std::int16_t scaleEntries_ = 0;
    platform::forms::ControlArray<panelkit::ObToolbar>* bar_ = nullptr;
    platform::forms::Menu* mnuMapScales_ = nullptr;
    platform::forms::ControlArray<platform::forms::Menu>* mnuMapScale_ = nullptr;
};

}  // namespace plot
