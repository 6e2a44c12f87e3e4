// The small plot host: the pagecomposer module registered, the plot control created by its
// ProgID and hosted at the client size of an 800 x 600 top-level window, and a sample
// template built through the control's own automation members (IPageshow, IPlotTemplate,
// IPlotPage, IPlotGraphic): an A3 landscape page with its margins and a rectangle in every
// fill, hatch, pattern and shadow, zoomed to fit. It is what the screenshot tests grab.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "pagecomposer/PCLIB.h"
#include "platform/com/object.h"
#include "platform/win/window.h"

namespace platform::win {
class ControlContainer;
}

namespace plothost {

inline constexpr int HOST_WIDTH = 800;
inline constexpr int HOST_HEIGHT = 600;

// The sample page: A3 across, 15 mm margins all round.
inline constexpr double PAPER_WIDTH = 420;
inline constexpr double PAPER_HEIGHT = 297;
inline constexpr double MARGIN = 15;
// A row of boxes, one a fill style, for each of these looks.
inline constexpr int SAMPLE_ROWS = 4;
inline constexpr int SAMPLE_FILLS = 10;

class clsPlotHost {
public:
    clsPlotHost();
    // Takes the control out of its window, then lets it go.
    ~clsPlotHost();
    clsPlotHost(const clsPlotHost&) = delete;
    clsPlotHost& operator=(const clsPlotHost&) = delete;

    // Needs the GUI application. Registers the module file, makes the window and the control
    // by its ProgID, builds the sample and zooms to fit. False, with the reason, at the first
    // step that fails.
    bool Start(const std::filesystem::path& module, std::string* error = nullptr);

    // Runs the loop until nothing of the window is left to paint: the first complete paint.
    void WaitForPaint();

    // The top-level window and the control's own (0 before Start).
    platform::win::HWND Window() const;
    platform::win::HWND ControlWindow() const;
    // The control's view (null before Start); borrowed.
    pagecomposer::IPageshow* View() const { return m_pView.get(); }

private:
    bool BuildSample(std::string* error);
    bool ZoomToFit(std::string* error);

    std::unique_ptr<platform::win::ControlContainer> m_pContainer;
    platform::com::Ptr<platform::com::IUnknown> m_pControl;
    platform::com::Ptr<pagecomposer::IPageshow> m_pView;
    bool m_bComStarted = false;
};

}  // namespace plothost
