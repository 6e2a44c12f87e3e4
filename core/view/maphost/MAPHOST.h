// The minimal map host: the engine registered in the data folder, the map control created
// by its ProgID and embedded at the client size of a top-level window, the sample opened
// through the core document and shown whole. It is what `make run` starts while the main
// program is not there, and what the tests grab. Like the main program it answers the
// control's events: a click taps the map, and the Join key joins the taps into a line; in
// the select state a click selects and a press on the selection drags it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/com/object.h"
#include "platform/win/window.h"

namespace platform::win {
class ControlContainer;
}
namespace platform::com {
class IConnectionPoint;
}
class clsCoreView;

namespace maphost {

inline constexpr int HOST_WIDTH = 800;
inline constexpr int HOST_HEIGHT = 600;
// The keys that join the taps: J and Enter (virtual-key codes, as KeyDown gives them).
inline constexpr std::int16_t JOIN_KEY = 'J';
inline constexpr std::int16_t JOIN_KEY_ENTER = 0x0D;
// S selects (a click selects the feature under it, a press on the selection drags it), T
// taps again.
inline constexpr std::int16_t SELECT_KEY = 'S';
inline constexpr std::int16_t TAP_KEY = 'T';
enum class HostState { tap, select };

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

    // The top-level window and the control's own (0 before Start).
    platform::win::HWND Window() const;
    platform::win::HWND ControlWindow() const;

    // The Join: the taps joined into a polyline through the control's View.Document, late
    // bound as a script calls it. On 0 the taps are cleared; any other status code is shown
    // in a box with its name. A call that fails (no document face) counts as -1 and shows
    // the error's description. The status code.
    std::int32_t Join();

    // The answers to the control's events (its sink calls them): a completed tap (Count 1
    // or more; a held press is no tap) becomes a tap of the view at its point, snapped as
    // the view snaps; a Join key joins.
    // While selecting, a click selects instead, and a left press (client pixels) starts the
    // view's drag, which the control's pointer messages carry on and its release ends.
    void OnTap(std::int16_t count, bool hold, std::int16_t x, std::int16_t y);
    void OnMouseDown(std::int16_t button, std::int32_t x, std::int32_t y);
    void OnKeyDown(std::int16_t keyCode);
    HostState GetState() const { return m_State; }

private:
    class clsEventSink;
    // The view's pen mode while tapping: a fresh press that moves draws ink.
    static constexpr std::int32_t TAP_PEN_MODE = 3;
    void SetState(HostState state);

    std::unique_ptr<platform::win::ControlContainer> m_pContainer;
    platform::com::Ptr<platform::com::IUnknown> m_pControl;
    clsCoreView* m_pView = nullptr;  // the control's, borrowed
    platform::com::Ptr<clsEventSink> m_pSink;
    platform::com::Ptr<platform::com::IConnectionPoint> m_pPoint;
    std::uint32_t m_nCookie = 0;
    bool m_bComStarted = false;
    HostState m_State = HostState::tap;
    bool m_bDragged = false;  // the last press dragged something
};

}  // namespace maphost
