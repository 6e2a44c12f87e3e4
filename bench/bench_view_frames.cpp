// A plot page of four view frames filled by the map engine in a child process, against the
// same polylines of the same four extents drawn with QPainter directly, in one run.
//   Page: the hosted control's paint with every frame to render again: per frame the
//         request over the local-server link, the engine's metafile and area list on the
//         session clipboard, the private copy and its playback into the control's buffer at
//         1000 x 1000 pixels. Carries "x QPainter" (its time / the reference's).
//   Parts: the same four requests made directly through the link and the map picture, each
//         step timed, as shares of the whole: the engine's call (its drawing, its clipboard
//         write and the link), the link alone (a Ping per frame), the clipboard (our read
//         and parse, the area text, and a write of the same bytes standing for the engine's),
//         and the playback.
//   QPainter: each extent's polylines (those whose box meets it) drawn into a 1000 x 1000
//         QImage, antialiasing off.
// The document: 100,000 polylines of 2 to 12 vertices over a 100 km square, native, in the
// child; this process never opens it. Each frame shows 25 km of it (25 m a pixel), one in the
// middle of each quarter of the square.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/native_area.h"
#include "bench/random_polylines.h"
#include "bench/served_run.h"
#include "bench/timed_body.h"
#include "core/automation/OASERVER.h"
#include "core/automation/tests/mapserver_peer.h"
#include "core/view/COREVIEW.h"
#include "pagecomposer/MAPPIC.h"
#include "pagecomposer/PAGE.h"
#include "pagecomposer/PAGESHOW.h"
#include "pagecomposer/PCCONTROL.h"
#include "pagecomposer/PSERVER.h"
#include "pagecomposer/PTEMPLATE.h"
#include "pagecomposer/VIEWFRAME.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/metafile.h"
#include "platform/win/clipboard.h"
#include "platform/win/display.h"
#include "platform/window/application.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace fs = std::filesystem;
namespace gdi = platform::gdi;
namespace win = platform::win;
using namespace pagecomposer;

namespace {

constexpr int kPixels = 1000;           // a frame's side on the screen
constexpr double kDpi = 96.0;
constexpr double kFrameMm = kPixels * 25.4 / kDpi;  // a frame's side on paper at zoom 100
constexpr double kGap = 10.0;                       // paper around and between the frames
constexpr double kQuarter = bench_polylines::kExtent / 2 * 1000;  // ground mm
// Paper to ground: a frame's side covers a quarter of a quarter of the lines' square
// (25 m a pixel, so most lines are more than a pixel long).
constexpr double kSide = kQuarter / 2;
const std::int32_t kViewScale = static_cast<std::int32_t>(kSide / kFrameMm) + 1;
// The engine's own units: a thousandth of a millimetre.
constexpr double kEngineUnitsPerMetre = 1e6;

mapserver_peer::NoSystemClipboard systemClipboard;

int gArgc = 1;
char gName[] = "bench_view_frames";
char* gArgv[] = {gName, nullptr};

// The four extents' centres, ground mm: the middles of the square's quarters.
struct Extent {
    double centreX, centreY;
};
constexpr Extent kExtents[4] = {{kQuarter / 2, kQuarter / 2},
                                {kQuarter * 1.5, kQuarter / 2},
                                {kQuarter / 2, kQuarter * 1.5},
                                {kQuarter * 1.5, kQuarter * 1.5}};

// ---- the engine, in the child ----

struct EngineDocument {
    NativeAreaDocument area{"bench_view_frames"};
    clsCoreView* view = nullptr;
};

// The screen both sides measure pixels on.
std::unique_ptr<win::DisplaySource> FixedScreen() {
    win::DisplayProfile profile;
    profile.dpiX = profile.dpiY = static_cast<int>(kDpi);
    return win::installDisplaySource(std::make_unique<win::FixedDisplay>(profile));
}

[[noreturn]] void Serve() {
    win::startGuiApplication(gArgc, gArgv);
    (void)FixedScreen().release();
    win::setSystemClipboardForTests(&systemClipboard);
    auto* engine = new EngineDocument;  // kept until the process is killed
    std::vector<std::vector<clsDPoint>> lines;
    lines.reserve(bench_polylines::kCount);
    for (const auto& line : bench_polylines::RandomPolylines()) {
        std::vector<clsDPoint> points;
        for (const auto& [x, y] : line) points.emplace_back(x * kEngineUnitsPerMetre, y * kEngineUnitsPerMetre);
        lines.push_back(std::move(points));
    }
    if (!engine->area.AddPolylines(lines)) _exit(1);
    // A source with no attribute word matches no query: the lines would not be drawn.
    if (clsDatasource* source = engine->area.native->GetNextDatasource(nullptr)) source->SetAttributes(dsrcAttrEditable);
    engine->view = new clsCoreView;
    engine->view->SetClientSize(kPixels, kPixels);
    engine->view->SetDocument(engine->area.doc);
    if (FAILED(PublishMapServer())) _exit(2);
    _exit(win::runGuiApplication());
}

// ---- the plot side, in this process ----

// The control hosted in a window that holds the page of four frames at zoom 100.
struct PlotPage {
    std::unique_ptr<win::DisplaySource> screen;
    com::Ptr<PageComposer> control;
    std::unique_ptr<win::ControlContainer> container;
    com::Ptr<IPageshow> view;
    clsPlotView* plot = nullptr;
    std::vector<clsViewFrameGraphic*> frames;
    bool ok = false;

    PlotPage() {
        screen = FixedScreen();
        const double side = 2 * kFrameMm + 3 * kGap;
        const int pixels = static_cast<int>(side * kDpi / 25.4) + 4;
        control = com::make_object<PageComposer>();
        container = std::make_unique<win::ControlContainer>(pixels, pixels, win::ContainerUnits::pixels);
        if (container->embed(control->identity()) != com::S_OK) return;
        IPageshow* face = nullptr;
        if (control->get_View(&face) != com::S_OK || !face) return;
        view = com::Ptr<IPageshow>::adopt(face);
        plot = control->GetPlotView();
        PlotTemplate& tpl = plot->GetTemplate();
        tpl.New("");
        tpl.GetPage()->SetPaperExtent(side, side);
        for (int i = 0; i < 4; ++i) {
            const double x = kGap + (i % 2) * (kFrameMm + kGap), y = kGap + (i / 2) * (kFrameMm + kGap);
            auto* frame = new clsViewFrameGraphic(Rectangle(x, y, kFrameMm, kFrameMm), "View");
            frame->SetViewBinding(pvbMainview);
            frame->SetViewScale(kViewScale);
            frame->SetViewCentre(clsDPoint(kExtents[i].centreX, kExtents[i].centreY));
            tpl.AddGraphic(frame, true);
            frames.push_back(frame);
        }
        tpl.ClearSelection();
        plot->put_Zoom(100);
        plot->PanTo(side / 2, side / 2);
        plot->put_ViewMode(vmPreview);
        win::SetFocus(control->window());
        win::waitForPaint(container->window());
        ok = control->HasBuffer() && GetMapServer() != nullptr;
        if (IMapServer* held = GetMapServer()) held->Release();
    }
    void Paint() {
        for (clsViewFrameGraphic* frame : frames) frame->SetRenderNeeded();
        win::InvalidateRect(control->window(), nullptr, false);
        win::UpdateWindow(control->window());
    }
};

PlotPage* gPage = nullptr;
double gQPainterSeconds = 0;

// ---- the reference ----

struct Boxed {
    QPolygonF points;
    QRectF box;
};
std::vector<Boxed>& ReferenceLines() {
    static std::vector<Boxed> lines = [] {
        std::vector<Boxed> out;
        for (const auto& line : bench_polylines::RandomPolylines()) {
            Boxed b;
            for (const auto& [x, y] : line) b.points << QPointF(x, y);
            b.box = b.points.boundingRect();
            out.push_back(std::move(b));
        }
        return out;
    }();
    return lines;
}

void BM_QPainter(benchmark::State& state) {
    std::vector<Boxed>& lines = ReferenceLines();
    const double side = kFrameMm * kViewScale / 1000;  // the same ground a frame shows, metres
    std::vector<QImage> images(4, QImage(kPixels, kPixels, QImage::Format_RGB32));
    gQPainterSeconds = Timed(state, [&] {
        for (int i = 0; i < 4; ++i) {
            QImage& image = images[i];
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(Qt::black, 0));
            const QRectF extent(kExtents[i].centreX / 1000 - side / 2, kExtents[i].centreY / 1000 - side / 2, side, side);
            QTransform toImage;
            toImage.translate(0, kPixels);
            toImage.scale(kPixels / side, -kPixels / side);
            toImage.translate(-extent.left(), -extent.top());
            painter.setTransform(toImage);
            // A box a metre wider: a straight line has a box of no width.
            for (const Boxed& line : lines)
                if (extent.intersects(line.box.adjusted(-1, -1, 1, 1))) painter.drawPolyline(line.points);
        }
        benchmark::DoNotOptimize(images[3].constBits());
    });
}

// ---- ours ----

void BM_Page(benchmark::State& state) {
    if (!gPage || !gPage->ok) return state.SkipWithError("no page with the engine");
    const double seconds = Timed(state, [&] { gPage->Paint(); });
    for (clsViewFrameGraphic* frame : gPage->frames)
        if (!frame->HasPicture()) return state.SkipWithError("a frame has no picture");
    if (gQPainterSeconds > 0) state.counters["x QPainter"] = seconds / gQPainterSeconds;
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_Parts(benchmark::State& state) {
    if (!gPage || !gPage->ok) return state.SkipWithError("no page with the engine");
    com::Ptr<IMapServer> server = com::Ptr<IMapServer>::adopt(GetMapServer());
    if (!server) return state.SkipWithError("no engine");
    auto screen = gdi::DeviceContext::display();
    auto dc = gdi::DeviceContext::memory(screen.get());
    const gdi::Handle bitmap = gdi::CreateCompatibleBitmap(screen.get(), kPixels, kPixels);
    const gdi::Handle previous = dc->SelectObject(bitmap);
    double render = 0, ping = 0, take = 0, areas = 0, write = 0, play = 0, whole = 0;
    std::size_t bytes = 0;
    bool failed = false;
    clsMetafileHolder picture;
    for (auto _ : state) {
        const auto begin = Clock::now();
        for (const Extent& e : kExtents) {
            clsCoreView::clsViewRequest request{};
            request.selector = pvbMainview;
            request.scale = request.visibilityScale = kViewScale;
            request.centreX = e.centreX;
            request.centreY = e.centreY;
            request.width = request.height = kFrameMm * kViewScale;
            clsCoreView::clsOutputRequest output;
            clsMapServerPen pen;
            auto at = Clock::now();
            PutClipboardText(com::bstr_from_1252(""), true);
            BeginServerCall();
            failed = FAILED(server->RenderView(&request, &output, &pen)) || failed;
            EndServerCall();
            render += Since(at);
            at = Clock::now();
            if (auto clipboard = win::Clipboard::open(0)) picture.TakeFromClipboard();
            take += Since(at);
            at = Clock::now();
            com::SysFreeString(GetClipboardText());
            areas += Since(at);
            at = Clock::now();
            picture.Play(*dc, 0, 0, kPixels, kPixels);
            play += Since(at);
        }
        whole += Since(begin);
        // Not part of the page: the link's round trip alone, and the engine's clipboard write
        // of the same bytes made here.
        state.PauseTiming();
        auto at = Clock::now();
        for (int i = 0; i < 4; ++i) server->Ping();
        ping += Since(at);
        std::string metafile(gdi::GetEnhMetaFileBits(picture.GetHandle(), 0, nullptr), '\0');
        gdi::GetEnhMetaFileBits(picture.GetHandle(), static_cast<std::uint32_t>(metafile.size()),
                                reinterpret_cast<std::uint8_t*>(metafile.data()));
        bytes = metafile.size();
        at = Clock::now();
        for (int i = 0; i < 4; ++i)
            if (auto clipboard = win::Clipboard::open(0)) clipboard->setMetafile(metafile, {});
        write += Since(at);
        state.ResumeTiming();
    }
    dc->SelectObject(previous);
    gdi::DeleteObject(bitmap);
    if (failed) return state.SkipWithError("a request failed");
    state.counters["engine call %"] = 100 * render / whole;
    state.counters["link %"] = 100 * ping / whole;
    state.counters["clipboard read %"] = 100 * (take + areas) / whole;
    state.counters["clipboard write %"] = 100 * write / whole;
    state.counters["playback %"] = 100 * play / whole;
    state.counters["metafile bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_QPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char home[] = "/tmp/bench-view-frames-XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("ORBEL_HOME", home, 1);
    const fs::path folder = home;
    const pid_t child = fork();
    if (child == 0) Serve();
    win::startGuiApplication(gArgc, gArgv);
    win::setSystemClipboardForTests(&systemClipboard);
    DescribeMapServer();
    // The child publishes once its lines are in; the page connects at its first paint.
    for (int i = 0; i < 3000 && !CheckServer(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gPage = new PlotPage;
    if (!gPage->ok) std::fprintf(stderr, "the page did not connect to the engine\n");
    RunThenStopChild(argc, argv, child, folder);
}
