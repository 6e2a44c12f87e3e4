// The tool palette: the small window a floated bar lives in. The library knows a palette by
// its form name "frmToolPalette" and finds a host form's palettes through `targetForm`.
// The palette keeps its window fitted to its bar (on Resize, on the signal words "REFORMAT"
// and "RebuiltBar", and live during a sizing drag through WM_SIZING when the desktop drags
// windows with their contents), hands the bar's commands to the host through the
// application object and the host's `Signal`, and offers a pop-up menu to dock the bar.
// Closing it hands the bar's state back to the docked bar and docks that bar again, unless
// the form's Tag is "DONTDOCK"; where it stood goes into the docked bar's "FloatPos".
//
// A palette floated through a workspace keeps it and makes it current on its library around
// each of its own library calls, so its commands and its docking reach the manager and
// application object that floated it.
#pragma once

#include <cstdint>
#include <string>

#include "panelkit/barkit/OBCTRLSWORKSPACE.h"
#include "panelkit/barkit/export.h"
#include "platform/forms/form.h"
#include "platform/win/window.h"

namespace panelkit {
class ObToolbar;
}
namespace platform::forms {
class Menu;
}

namespace barkit {

class ObctrlsLibrary;

class BARKIT_API frmToolPalette : public platform::forms::Form, private platform::win::WindowTarget {
public:
    explicit frmToolPalette(platform::forms::Module& module);
    ~frmToolPalette() override;

    // Both set before the palette loads (its Load reads the library's current bar).
    platform::forms::Form* targetForm = nullptr;
    ObctrlsLibrary* barLibrary = nullptr;
    // The workspace the bar was floated through; none when it was the library's own.
    WorkspacePtr workspace;

    panelkit::ObToolbar& bar();
    platform::forms::Menu& mnuState();
    platform::forms::Menu& mnuFloat();
    platform::forms::Menu& mnuDock();
    // The docked bar this palette stands in for (none once it has gone).
    panelkit::ObToolbar* dockedBar() const;
    // The palette's window while it is loaded (0 otherwise): its procedure takes WM_SIZING.
    platform::win::HWND hWnd() const { return window_; }

    // Sizes the bar for a proposed outer size in twips and the window around the bar; w and
    // h become the window's size. A call made while one runs returns and changes nothing.
    void FitToBar(std::int32_t& w, std::int32_t& h);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    std::intptr_t deliver(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t deliverFromOtherThread(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void sizing(std::uintptr_t edge, std::intptr_t rect);
    void closeWindow();

    // The bar's older event family.
    void bar_Click();
    void handValue(float value, const char* suffix);
    void handStep(bool up, float change);
    void bar_MouseDown();
    // The palette's bar made the library's current bar; its current button's command.
    std::string currentCommand();
    void signalTarget();
    ObctrlsLibrary& library() const;

    panelkit::ObToolbar* bar_ = nullptr;
    platform::forms::Menu* mnuState_ = nullptr;
    platform::forms::Menu* mnuFloat_ = nullptr;
    platform::forms::Menu* mnuDock_ = nullptr;
    DispatchPtr dockedBar_;
    bool dockRequested_ = false;
    bool fitting_ = false;
    bool sizingReported_ = false;  // the desktop dragged with contents when the palette loaded
    platform::win::HWND window_ = 0;
};

}  // namespace barkit
