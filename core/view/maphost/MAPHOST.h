// The minimal map host: the engine registered in the data folder, the map control created
// by its ProgID and embedded at the client size of a top-level window, the sample opened
// through the core document and shown whole. Nothing more: it is what `make run` starts
// while the main program is not there, and what the tests grab.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/com/object.h"
#include "platform/win/window.h"

namespace platform::win {
class ControlContainer;
}

namespace maphost {

inline constexpr int HOST_WIDTH = 800;
inline constexpr int HOST_HEIGHT = 600;

class clsMapHost {
public:
    clsMapHost();
    // Takes the control out of its window, then lets it go.
    ~clsMapHost();
    clsMapHost(const clsMapHost&) = delete;
    clsMapHost& operator=(const clsMapHost&) = delete;

    // Needs the GUI application. Registers the engine, makes the window and the control,
    // asks the control for its view, opens a working copy of the sample (in the data
    // folder's "maphost") and zooms to the document's extent. False, with the reason, at
    // the first step that fails.
    bool Start(const std::filesystem::path& sample, std::string* error = nullptr);

    // Runs the loop until nothing of the window is left to paint: the first complete paint.
    void WaitForPaint();

    // The top-level window (0 before Start).
    platform::win::HWND Window() const;

private:
    std::unique_ptr<platform::win::ControlContainer> m_pContainer;
    platform::com::Ptr<platform::com::IUnknown> m_pControl;
    bool m_bComStarted = false;
};

}  // namespace maphost
