// Painting a 1920 x 1080 window: 1,000 cycles of InvalidateRect and the loop turn that
// paints it (WM_PAINT, BeginPaint, EndPaint showing the retained image), against a plain
// QWidget repainting the same image (QWidget::repaint). Offscreen unless a platform is set.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "bench/loop_clock.h"
#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "platform/window/window.h"

using namespace platform::win;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCycles = 1000;

// The application is made on the first call and kept for the whole run; both benchmarks call this
// before they touch a widget or window. QApplication holds argc by reference and argv by pointer,
// so both are static and outlive it.
QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_window";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The platform plugin is picked while QApplication is constructed, so the variable has to
        // be set before that.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        installQtLoopHost();
        return a;
    }();
    return *app;
}

// The reference: a widget whose paint event draws its image.
class ImageWidget : public QWidget {
public:
    ImageWidget() : image_(kWidth, kHeight, QImage::Format_RGB32) {
        image_.fill(0xFFFFFFFFu);
        // The image covers the whole widget, so Qt can skip clearing the background and the
        // repaint costs little beyond drawImage.
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(kWidth, kHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

// Seconds per iteration of the widget benchmark, registered first. It stays 0 if a filter leaves
// that one out, and the ratio is then not reported.
double g_QtSeconds = 0;

void BM_QWidgetRepaint(benchmark::State& state) {
    App();
    ImageWidget w;
    w.show();
    // Delivers the show and first paint events before the clock starts.
    QApplication::processEvents();
    const LoopClock timer;
    for (auto _ : state)
        for (int i = 0; i < kCycles; ++i) w.repaint();
    g_QtSeconds = timer.PerIteration(state);
}
BENCHMARK(BM_QWidgetRepaint)->Unit(benchmark::kMillisecond);

void BM_InvalidateAndPaint(benchmark::State& state) {
    App();
    RegisterClass({"BenchWindow", 0, LoadCursor(IDC_ARROW), 0});
    int paints = 0;
    const HWND h = CreateWindowEx(0, "BenchWindow", WS_VISIBLE, 0, 0, kWidth, kHeight, 0, 0,
                                  [&](HWND, const Message& m, bool& handled) {
                                      // The message stays unhandled, so this handler only counts
                                      // and the painting is left to the default processing.
                                      handled = false;
                                      if (m.id == WM_PAINT) ++paints;
                                      return std::intptr_t{0};
                                  });
    for (int i = 0; i < 3; ++i) MessageLoop::pumpOnce();
    const LoopClock timer;
    for (auto _ : state)
        for (int i = 0; i < kCycles; ++i) {
            InvalidateRect(h, nullptr, false);
            // One turn per invalidation: several invalidations before a turn would merge into a
            // single paint.
            MessageLoop::pumpOnce();
        }
    const double ours = timer.PerIteration(state);
    if (paints < kCycles) state.SkipWithError("a cycle did not paint");
    // 2 s for the widget against 1 s here gives 2, so above 1 is faster than QWidget.
    if (g_QtSeconds > 0 && ours > 0) state.counters["x QWidget::repaint"] = g_QtSeconds / ours;
    DestroyWindow(h);
    MessageLoop::pumpOnce();
}
BENCHMARK(BM_InvalidateAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace
