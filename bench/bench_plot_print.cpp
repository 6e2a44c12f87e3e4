// A template whose view frame shows a native document of 100,000 polylines, served by the
// engine in a child process, printed on the PDF printer at 600 dpi through the view's Print;
// the engine's render of the frame through the link alone; and, as the reference, the same
// polylines at the same scale drawn with QPainter on a QPdfWriter of the same page directly.
// Print carries "x QPainter" (its time / the reference's) and "engine share" (the render's
// time / its own).
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/native_area.h"
#include "bench/qt_app.h"
#include "bench/served_run.h"
#include "bench/timed_body.h"
#include "core/automation/OASERVER.h"
#include "core/automation/tests/mapserver_peer.h"
#include "core/view/COREVIEW.h"
#include "core/view/maphost/SAMPLE.h"
#include "pagecomposer/PAGE.h"
#include "pagecomposer/PAGESHOW.h"
#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/PSERVER.h"
#include "pagecomposer/VIEWFRAME.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/print/job.h"
#include "platform/win/clipboard.h"
#include "platform/window/host.h"

namespace com = platform::com;
namespace fs = std::filesystem;
namespace gdi = platform::gdi;
namespace win = platform::win;
using namespace pagecomposer;

namespace {

// Micro-units: the lines start over a 4 km square and step up to 20 m at a time.
constexpr int kLines = 100000;
constexpr double kExtent = 4.0e9, kStep = 2.0e7;
// The frame on an A4 landscape sheet and the scale that fits the square into it.
constexpr double kFrameX = 10, kFrameY = 10, kFrameW = 277, kFrameH = 190;
constexpr std::int32_t kScale = 25000;

std::vector<std::vector<clsDPoint>> Polylines() {
    std::mt19937_64 random(217);
    std::uniform_real_distribution<double> where(0.0, kExtent);
    std::uniform_real_distribution<double> step(-kStep, kStep);
    std::uniform_int_distribution<int> vertices(2, 12);
    std::vector<std::vector<clsDPoint>> lines(kLines);
    for (auto& line : lines) {
        clsDPoint p(std::floor(where(random) / 1000) * 1000, std::floor(where(random) / 1000) * 1000);
        for (int n = vertices(random); n > 0; --n) {
            line.push_back(p);
            p = clsDPoint(p.x + std::floor(step(random) / 1000) * 1000, p.y + std::floor(step(random) / 1000) * 1000);
        }
    }
    return lines;
}

mapserver_peer::NoSystemClipboard systemClipboard;

// The engine: the document of the lines in a view that shows it whole, published.
[[noreturn]] void Serve(int ready) {
    BenchGuiApp();
    win::installQtLoopHost();
    win::setSystemClipboardForTests(&systemClipboard);
    auto* area = new NativeAreaDocument("bench_plot_print");  // kept: the engine serves it to the end
    if (!area->AddPolylines(Polylines())) _exit(1);
    // Drawn as a read-only source: a source of no kind matches no query and draws nothing.
    if (clsDatasource* source = area->world->GetDatasourceOfArea(area->areaID)) source->SetAttributes(dsrcAttrReadOnly);
    auto* view = new clsCoreView;
    view->SetClientSize(1000, 1000);
    view->SetDocument(area->doc);
    maphost::ShowWholeDocument(*view);
    view->SetPropertySet(2);  // the lines' own
    if (FAILED(PublishMapServer())) _exit(2);
    const char byte = 1;
    if (write(ready, &byte, 1) != 1) _exit(3);
    BenchGuiApp().exec();
    _exit(0);
}

com::Ptr<clsPlotView> plotView;
clsViewFrameGraphic* frame = nullptr;
double printSeconds = 0, engineSeconds = 0, painterSeconds = 0;

bool MakeTemplate() {
    plotView = com::make_object<clsPlotView>();
    PlotTemplate& tpl = plotView->GetTemplate();
    tpl.New("");
    clsPage* page = tpl.GetPage();
    if (!page) return false;
    page->SetPaperType(9);
    page->SetPortrait(false);
    page->SetShowMargins(false);
    tpl.GetGrid()->SetStyle(glsHidden);
    tpl.GetGrid()->SetMajorStyle(glsHidden);
    frame = new clsViewFrameGraphic(Rectangle(kFrameX, kFrameY, kFrameW, kFrameH), "Lines");
    frame->SetViewBinding(pvbDocument);
    frame->SetViewScale(kScale);
    // The link speaks millimetres of ground; the document micro-units.
    frame->SetViewCentre(clsDPoint(kExtent / 2000, kExtent / 2000, UNASSIGNED_DOUBLE, 0));
    if (!tpl.AddGraphic(frame, true)) return false;
    // The child publishes first; this process's own reading of the registry then finds it.
    for (int i = 0; i < 1000; ++i) {
        if (CheckServer()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void BM_PrintThroughEngine(benchmark::State& state) {
    if (!frame) return state.SkipWithError("no template or no engine");
    PrintResult result = prOK;
    printSeconds = Timed(state, [&] {
        PrintResult one = prError;
        plotView->Print(1, &one);
        if (one != prOK) result = one;
        std::error_code ignored;
        fs::remove(platform::print::lastPdfFile(), ignored);
    });
    if (result != prOK) state.SkipWithError("Print failed");
    if (painterSeconds > 0) state.counters["x QPainter"] = printSeconds / painterSeconds;
    if (engineSeconds > 0) state.counters["engine share"] = engineSeconds / printSeconds;
}

// The frame's one request in print mode at 600 dpi: the engine's render and the link.
void BM_EngineAndLink(benchmark::State& state) {
    if (!frame) return state.SkipWithError("no template or no engine");
    com::Ptr<IMapServer> server = com::Ptr<IMapServer>::adopt(GetMapServer());
    if (!server) return state.SkipWithError("no map server");
    auto dc = platform::print::CreateDC({}, "Orbel PDF", {}, nullptr);
    DrawContext context;
    context.dc = dc.get();
    const double perMm = 600 / 25.4;
    context.paperToDevice = clsTransform(perMm, 0.0, 0.0, -perMm, 0.0, 210 * perMm);
    context.zoom = 1.0;
    context.mode = vmPrint;
    context.mapServer = server.get();
    bool ok = true;
    engineSeconds = Timed(state, [&] { ok = frame->GetPicture(context) && ok; });
    if (!ok) state.SkipWithError("the engine did not render");
}

// The same lines at the same scale, clipped to the frame, on a QPdfWriter of the page.
void BM_QPainterPdf(benchmark::State& state) {
    static const std::vector<std::vector<clsDPoint>> lines = Polylines();
    const QString file = QString::fromStdString((fs::temp_directory_path() / "bench_plot_print.pdf").string());
    // Micro-units to millimetres of paper, then to 600 dpi pixels from the sheet's top.
    const double perMm = 600 / 25.4, paperPerUnit = 1.0 / 1000.0 / kScale;
    const double left = (kFrameX + kFrameW / 2) * perMm, top = (210 - kFrameY - kFrameH / 2) * perMm;
    painterSeconds = Timed(state, [&] {
        QPdfWriter writer(file);
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        QPainter painter(&writer);
        painter.setClipRect(QRectF(kFrameX * perMm, (210 - kFrameY - kFrameH) * perMm, kFrameW * perMm, kFrameH * perMm));
        painter.setPen(QPen(Qt::black, 0));
        QPolygonF polygon;
        for (const auto& line : lines) {
            polygon.clear();
            for (const clsDPoint& p : line)
                polygon << QPointF(left + (p.x - kExtent / 2) * paperPerUnit * perMm,
                                   top - (p.y - kExtent / 2) * paperPerUnit * perMm);
            painter.drawPolyline(polygon);
        }
        painter.end();
    });
    QFile::remove(file);
}

}  // namespace

BENCHMARK(BM_QPainterPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineAndLink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintThroughEngine)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    char home[] = "/tmp/bench-plot-print-XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("ORBEL_HOME", home, 1);
    const fs::path folder = home;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Serve(pipeEnds[1]);
    }
    close(pipeEnds[1]);
    char byte = 0;
    const bool served = read(pipeEnds[0], &byte, 1) == 1;
    close(pipeEnds[0]);
    BenchGuiApp();
    win::setSystemClipboardForTests(&systemClipboard);
    DescribeMapServer();
    if (!served) std::fprintf(stderr, "bench_plot_print: the engine did not start\n");
    else if (!MakeTemplate()) {
        std::fprintf(stderr, "bench_plot_print: the template or the link to the engine failed\n");
        frame = nullptr;
    }
    RunThenStopChild(argc, argv, child, folder);
}
