// A full drawing run of the view (DrawMap: the renderer's set-up, the document's query over
// a native data set, the culling and property tests, the priority buckets, the polyline
// drawing through the GDI surface, the overlays) of 100,000 polylines of 2-20 vertices into a
// 1920 x 1080 memory device context, against plain QPainter (no antialiasing, the same
// one-pixel black pen) drawing the same lines, taken through the same view transform, into a
// QImage of that size, in the same run. Every line spans at least 5 pixels across, so none
// is culled ("drawn" counts the objects one run draws). Building the document is not timed.
// The reference runs first; ours carries "x QPainter" (our time / the reference's); both
// carry the pixels they inked.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "bench/native_area.h"
#include "bench/screen_lines.h"
#include "core/view/COREVIEW.h"
#include "core/view/RENDERER.h"
#include "core/view/SURFACE.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"

namespace gdi = platform::gdi;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLines = 100000;

// A native document holding the lines and a view of 1920 x 1080 pixels over it, one pixel a
// millimetre, its top-left corner at the map origin's (0, 1080 mm).
struct Fixture {
    NativeAreaDocument area{"bench_drawmap"};
    clsCoreView* view = new clsCoreView;  // kept to the end: its going would take the document
    std::vector<std::vector<clsDPoint>> lines;
    bool ok = false;

    Fixture() {
        view->SetClientSize(kWidth, kHeight);
        view->SetDocument(area.doc);
        // One pixel a millimetre: a pixel is scale / (pixels per micro-unit) micro-units.
        view->SetZoom(1000.0 * view->GetTransform().GetUnitX());
        view->MoveReferencePoint(clsDPoint(0, kHeight * 1000.0), 1);
        // Every step moves at least 5 pixels across: no line is smaller than that.
        lines = RandomScreenLines(kLines, {kWidth, kHeight, 30, 2, 20, 5, 30}, 20261219);
        ok = area.AddPolylines(lines);
        // The data source as a document connects one from its settings: editable.
        if (clsDatasource* source = area.native ? area.native->GetNextDatasource(nullptr) : nullptr)
            source->SetAttributes(dsrcAttrEditable);
    }
};

Fixture& TheFixture() { return LivingFixture<Fixture>(); }

double qpainterSeconds = 0;

void BM_QPainterLines(benchmark::State& state) {
    Fixture& f = TheFixture();
    const clsTransform& t = f.view->GetTransform().GetTransform();
    const std::vector<QPolygonF> shapes = DeviceShapes(t, f.lines);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 0));
        for (const QPolygonF& poly : shapes) painter.drawPolyline(poly);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    qpainterSeconds = seconds / static_cast<double>(state.iterations());
    state.counters["inked"] = InkedPixels(image);
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_DrawMap(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) {
        state.SkipWithError("the native document took the lines not");
        return;
    }
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    dc->SelectObject(bitmap);
    const gdi::Handle white = gdi::CreateSolidBrush(0xFFFFFF);
    dc->FillRect({0, 0, kWidth, kHeight}, white);
    gdi::DeleteObject(white);
    double seconds = 0;
    std::int32_t counted = 0;
    {
        clsGdiSurface surface(dc->handle());
        // One run untimed: the renderer counts each object when offered and again when drawn.
        const std::int32_t before = RendererObjectCounter;
        f.view->DrawMap(&surface, nullptr, 0);
        counted = RendererObjectCounter - before;
        for (auto _ : state) {
            const auto begin = std::chrono::steady_clock::now();
            f.view->DrawMap(&surface, nullptr, 0);
            benchmark::DoNotOptimize(qimage(dc->surface()).constBits());
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        }
    }
    const double ours = seconds / static_cast<double>(state.iterations());
    state.counters["inked"] = InkedPixels(qimage(dc->surface()));
    state.counters["drawn"] = counted / 2.0;
    if (qpainterSeconds > 0) state.counters["x QPainter"] = ours / qpainterSeconds;
    state.SetItemsProcessed(state.iterations() * kLines);
    dc.reset();
    gdi::DeleteObject(bitmap);
}

}  // namespace

BENCHMARK(BM_QPainterLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMap)->Unit(benchmark::kMillisecond);
