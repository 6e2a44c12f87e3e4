// 1,000 drag steps of a selection of 1,000 polylines of 2-10 vertices on an 800 x 600 window:
// each step is a pointer move into the view's window handler, which translates every
// selected line and paints the selection at once over the backdrop (double-buffered, into
// the window's retained image). The reference draws the same outlines with plain QPainter
// into a QImage of that size by XOR (RasterOp_SourceXorDestination), undrawing the last
// position and drawing the new one, twice 1,000 polylines a step. Both in the same run; the
// reference runs first and ours carries "x QPainter" (our time / the reference's). Building
// the document and starting the drag are not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "bench/native_area.h"
#include "bench/screen_lines.h"
#include "core/document/SELECTN.h"
#include "core/view/COREVIEW.h"
#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "platform/window/widget.h"
#include "platform/window/window.h"

namespace win = platform::win;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kLines = 1000;
constexpr int kSteps = 1000;

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_drag";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        win::installQtLoopHost();
        win::RegisterClass({"BenchDragWindow", 0, win::LoadCursor(win::IDC_ARROW), 6 /* COLOR_WINDOW + 1 */});
        return a;
    }();
    return *app;
}

// The pointer's pixel at step i: to and fro along a short diagonal, so the lines stay in
// the window.
int StepX(int i) { return 400 + (i % 40 < 20 ? i % 20 : 20 - i % 20); }
int StepY(int i) { return 300 + (i % 40 < 20 ? i % 20 : 20 - i % 20); }

// A native document of the lines, all selected, and a view of the window over it, one pixel
// a millimetre, its top-left corner at the map's (0, 600 mm).
struct Fixture {
    NativeAreaDocument area{"bench_drag"};
    clsCoreView* view = nullptr;  // kept to the end: its going would take the document
    std::vector<std::vector<clsDPoint>> lines;
    bool ok = false;

    Fixture() {
        App();
        lines = RandomScreenLines(kLines, {kWidth, kHeight, 60, 2, 10, 3, 15}, 20261219);
        if (!area.AddPolylines(lines)) return;
        if (clsDatasource* source = area.native ? area.native->GetNextDatasource(nullptr) : nullptr)
            source->SetAttributes(dsrcAttrEditable);
        const win::HWND window =
            win::CreateWindowEx(0, "BenchDragWindow", win::WS_VISIBLE, 0, 0, kWidth, kHeight);
        view = new clsCoreView;
        view->SetWindow(window);
        view->SetDocument(area.doc);
        view->SetZoom(1000.0 * view->GetTransform().GetUnitX());
        view->MoveReferencePoint(clsDPoint(0, kHeight * 1000.0), 1);
        clsSelection* selection = area.doc->GetActiveSelection();
        area.doc->ForEachFeatureOfArea(
            area.areaID,
            [](clsDrawnObject* feature, void* context) -> std::int32_t {
                static_cast<clsSelection*>(context)->Add(feature);
                return 0;
            },
            selection);
        for (int i = 0; i < 5; ++i) win::MessageLoop::pumpOnce();
        ok = selection->GetCount() == kLines;
    }

    // A selection drag as a press at the first step's pixel leaves it: the state, and the
    // window's picture as the backdrop.
    void BeginDrag() {
        view->Paint(0);
        view->ResetOffscreen(true);
        clsCoreView::clsDragState& drag = view->GetDragState();
        drag.Reset();
        drag.mode = clsCoreView::DRAG_SELECTION;
        drag.lastPoint = view->ToMapAt(clsDPoint(StepX(0), StepY(0), UNASSIGNED_DOUBLE, 3));
    }
    void EndDrag() {
        view->GetDragState().Reset();
        view->ResetOffscreen(false);
    }
};

Fixture& TheFixture() { return LivingFixture<Fixture>(); }

double qpainterSeconds = 0;

void BM_QPainterXorOutlines(benchmark::State& state) {
    Fixture& f = TheFixture();
    const clsTransform& t = f.view ? f.view->GetTransform().GetTransform() : clsTransform();
    const std::vector<QPolygonF> shapes = DeviceShapes(t, f.lines);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto start = [](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 0));
    };
    {
        // The outlines where the drag starts; the steps come back there.
        QPainter painter(&image);
        start(painter);
        for (const QPolygonF& poly : shapes) painter.drawPolyline(poly);
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        QPainter painter(&image);
        start(painter);
        QPointF at(0, 0);
        for (int i = 1; i <= kSteps; ++i) {
            const QPointF to(StepX(i) - StepX(0), StepY(i) - StepY(0));
            for (int pass = 0; pass < 2; ++pass) {
                painter.save();
                painter.translate(pass == 0 ? at : to);
                for (const QPolygonF& poly : shapes) painter.drawPolyline(poly);
                painter.restore();
            }
            at = to;
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    qpainterSeconds = seconds / static_cast<double>(state.iterations());
    state.counters["inked"] = InkedPixels(image);
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_ViewDragSteps(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) {
        state.SkipWithError("the document or its selection was not made");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        f.BeginDrag();
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 1; i <= kSteps; ++i)
            f.view->WindowProc(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(StepX(i), StepY(i)));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        f.EndDrag();
    }
    const double ours = seconds / static_cast<double>(state.iterations());
    state.counters["inked"] = InkedPixels(win::Window::fromHandle(f.view->GetWindow())->clientImage());
    if (qpainterSeconds > 0) state.counters["x QPainter"] = ours / qpainterSeconds;
    state.SetItemsProcessed(state.iterations() * kSteps);
}

}  // namespace

BENCHMARK(BM_QPainterXorOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewDragSteps)->Unit(benchmark::kMillisecond);
