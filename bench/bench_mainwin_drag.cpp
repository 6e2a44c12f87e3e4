// The main window's drags on the sample map against the same view changes made directly on its
// bare map control, in one run, on the home `make run` generates (Main shows the window, the
// login answered through the modal-show hook):
// - a scripted drag pan of 2 seconds on the manual clock (125 passes of 16 ms): the pointer
//   moves 4 pixels right and 1 down a pass for 60 passes, then rests in the right edge band and
//   the map scrolls on; each pass is a call of PanDrag as the map's MouseMove makes it. The
//   reference pans the control's view to the centre each pass left (PanToWithoutUndo) and
//   paints it, as the pass does;
// - ten marquee zooms from the same view, each armed, pressed, dragged in eight moves and
//   released (EndMarquee), then painted to the end. The reference zooms the view to the scale
//   and centre each left (ZoomTo) and paints to the end.
// The view changes are recorded in a first, untimed pass; the references run first and the
// window's carry "x bare control" (their time / the reference's). Offscreen unless a platform
// is set (the pointer is then the injected one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/runhome_bench.h"
#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/sys/clock.h"
#include "platform/vb/convert.h"
#include "platform/win/keystate.h"
#include "platform/window/host.h"
#include "platform/window/window.h"
#include "vanilla/docdb/RUNHOME.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmLogin.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using com::Variant;

constexpr int kPanPasses = 125;
constexpr int kMarquees = 10;
constexpr int kMarqueeMoves = 8;

struct Shown {
    double zoom, x, y;
};

double panReference = 0;
double marqueeReference = 0;

Shown ShownBy(const com::Late& view) {
    return {vb::CDbl(view.get("Zoom")), vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2,
            vb::CDbl(view.get("Bottom")) + vb::CDbl(view.get("Height")) / 2};
}

void Show(const com::Late& view, const Shown& s) {
    view.put("ByteAlign", Variant(false));
    view.call("ZoomTo", {Variant(s.zoom), Variant(s.x), Variant(s.y)});
    view.put("ByteAlign", Variant(true));
}

// The main window on the sample, shown by Main and painted; the view it starts from.
struct Program {
    frmTrevast* window = nullptr;
    com::Late view;
    Shown start{};
    int width = 0, height = 0;  // the control's client pixels
};

Program& TheProgram() {
    static Program program = [] {
        Program p;
        const std::string folder = MakeBenchRunHome("bench_mainwin_drag", ORBEL_SAMPLE_FOLDER);
        if (folder.empty()) return p;
        m::SetProgramFolder(folder);
        AnswerSampleLogin();
        // The pauses of the start and the drags' passes on the manual clock.
        platform::sys::useManualClock(true);
        m::Main();
        p.window = dynamic_cast<frmTrevast*>(m::CurrentMainForm);
        if (!p.window || !p.window->loaded()) {
            p.window = nullptr;
            return p;
        }
        p.window->WaitForPaint();
        p.view = p.window->View();
        p.start = ShownBy(p.view);
        win::RECT client{};
        win::GetClientRect(static_cast<win::HWND>(p.window->tvxView().controlWindow()), &client);
        p.width = client.right;
        p.height = client.bottom;
        return p;
    }();
    return program;
}

// The pointer at (x, y) of the map control's client area.
void PointAt(Program& p, std::int32_t x, std::int32_t y) {
    win::POINT at{x, y};
    win::ClientToScreen(static_cast<win::HWND>(p.window->tvxView().controlWindow()), &at);
    win::setInjectedCursorPos(at);
}

// The scripted pan through the window; the centres it leaves after each pass when asked.
void WindowPan(Program& p, std::vector<Shown>* left) {
    const std::int32_t x0 = p.width / 2, y0 = p.height / 2;
    win::injectedKeys().press(win::VK_LBUTTON);
    p.window->TapX = x0;
    p.window->TapY = y0;
    PointAt(p, x0, y0);
    p.window->BeginPanDrag();
    for (int i = 0; i < kPanPasses; ++i) {
        platform::sys::advanceManualClock(frmTrevast::kDragTickMs);
        if (i < 60)
            PointAt(p, x0 + 4 * (i + 1), y0 + i + 1);
        else
            PointAt(p, p.width - 10, y0 + 60);
        p.window->PanDrag();
        if (left) left->push_back(ShownBy(p.view));
    }
    win::injectedKeys().release(win::VK_LBUTTON);
    p.window->PanDrag();
    p.window->SelectAtMouseUp();
}

struct Box {
    std::int32_t x0, y0, x1, y1;
};

Box MarqueeBox(const Program& p, int i) {
    const std::int32_t left = p.width / 8 + 12 * i, top = p.height / 8 + 9 * i;
    const Box b{left, top, left + p.width / 3 + 10 * i, top + p.height / 3};
    // Every other one drawn from its lower-right corner.
    return i % 2 == 0 ? b : Box{b.x1, b.y1, b.x0, b.y0};
}

// One marquee zoom through the window, painted to the end.
void WindowMarquee(Program& p, const Box& b) {
    p.window->SetMarqueeMode("MARQUEEZOOM", true);
    PointAt(p, b.x0, b.y0);
    p.window->BeginMarqueeDrag();
    for (int k = 1; k <= kMarqueeMoves; ++k) {
        PointAt(p, b.x0 + (b.x1 - b.x0) * k / kMarqueeMoves, b.y0 + (b.y1 - b.y0) * k / kMarqueeMoves);
        p.window->TrackMarqueeBox();
    }
    p.window->EndMarquee();
    p.window->WaitForPaint();
}

// What the pan and the marquees leave, recorded once through the window.
struct Recorded {
    std::vector<Shown> pan;
    std::vector<Shown> marquees;
};

const Recorded& Recording() {
    static const Recorded recorded = [] {
        Recorded r;
        Program& p = TheProgram();
        if (!p.window) return r;
        Show(p.view, p.start);
        p.window->WaitForPaint();
        WindowPan(p, &r.pan);
        for (int i = 0; i < kMarquees; ++i) {
            Show(p.view, p.start);
            p.window->WaitForPaint();
            WindowMarquee(p, MarqueeBox(p, i));
            r.marquees.push_back(ShownBy(p.view));
        }
        return r;
    }();
    return recorded;
}

void BM_BareControlPan(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.window) return state.SkipWithError("Main showed no main window");
    const Recorded& r = Recording();
    double seconds = 0;
    for (auto _ : state) {
        Show(p.view, p.start);
        p.window->WaitForPaint();
        const auto begin = std::chrono::steady_clock::now();
        for (const Shown& s : r.pan) {
            p.view.call("PanToWithoutUndo", {Variant(s.x), Variant(s.y)});
            p.view.call("Paint", {Variant(std::int32_t{200})});
        }
        const double once = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(once);
        seconds += once;
    }
    panReference = seconds / static_cast<double>(state.iterations());
    // The passes that moved the view: the script did pan.
    int moved = 0;
    for (std::size_t i = 1; i < r.pan.size(); ++i) moved += r.pan[i].x != r.pan[i - 1].x || r.pan[i].y != r.pan[i - 1].y;
    state.counters["passes moved"] = moved;
}

void BM_MainWindowPan(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.window) return state.SkipWithError("Main showed no main window");
    Recording();
    double seconds = 0;
    for (auto _ : state) {
        Show(p.view, p.start);
        p.window->WaitForPaint();
        const auto begin = std::chrono::steady_clock::now();
        WindowPan(p, nullptr);
        const double once = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(once);
        seconds += once;
    }
    if (panReference > 0)
        state.counters["x bare control"] = seconds / static_cast<double>(state.iterations()) / panReference;
}

void BM_BareControlZooms(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.window) return state.SkipWithError("Main showed no main window");
    const Recorded& r = Recording();
    double seconds = 0;
    for (auto _ : state) {
        double once = 0;
        for (const Shown& s : r.marquees) {
            Show(p.view, p.start);
            p.window->WaitForPaint();
            const auto begin = std::chrono::steady_clock::now();
            Show(p.view, s);
            p.window->WaitForPaint();
            once += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        }
        state.SetIterationTime(once);
        seconds += once;
    }
    marqueeReference = seconds / static_cast<double>(state.iterations());
    int zoomed = 0;
    for (const Shown& s : r.marquees) zoomed += s.zoom < p.start.zoom;
    state.counters["zoomed in"] = zoomed;
}

void BM_MainWindowMarqueeZooms(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.window) return state.SkipWithError("Main showed no main window");
    Recording();
    double seconds = 0;
    for (auto _ : state) {
        double once = 0;
        for (int i = 0; i < kMarquees; ++i) {
            Show(p.view, p.start);
            p.window->WaitForPaint();
            const auto begin = std::chrono::steady_clock::now();
            WindowMarquee(p, MarqueeBox(p, i));
            once += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        }
        state.SetIterationTime(once);
        seconds += once;
    }
    if (marqueeReference > 0)
        state.counters["x bare control"] = seconds / static_cast<double>(state.iterations()) / marqueeReference;
}

}  // namespace

// Times are wall-clock, the view changes alone (each start from the same view untimed).
BENCHMARK(BM_BareControlPan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_MainWindowPan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_BareControlZooms)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_MainWindowMarqueeZooms)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
