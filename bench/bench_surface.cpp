// 100,000 polylines of 2-20 vertices drawn in world units through the engine's GDI surface
// (transform, 16-bit device points, pen) into a 2000 x 2000 memory device context, against
// plain QPainter (no antialiasing, cosmetic pen) drawing the same lines, already in pixels,
// on an image of that size, in the same run.
#include <algorithm>
#include <random>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include "core/view/SURFACE.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"

namespace gdi = platform::gdi;

namespace {

constexpr int kSize = 2000;
constexpr int kLines = 100000;
constexpr double kMicronsPerPixel = 1000.0;

struct Lines {
    std::vector<clsDPoint> points;  // world micro-units, y up
    std::vector<int> counts;
};

// Random walks of 2-20 vertices with steps of up to 30 pixels, kept on the surface.
const Lines& lines() {
    static const Lines made = [] {
        std::mt19937 random(20261219);
        std::uniform_real_distribution<double> start(20, kSize - 20);
        std::uniform_real_distribution<double> step(-30, 30);
        std::uniform_int_distribution<int> vertices(2, 20);
        Lines l;
        for (int i = 0; i < kLines; ++i) {
            const int n = vertices(random);
            double x = start(random), y = start(random);
            for (int k = 0; k < n; ++k) {
                l.points.emplace_back(x * kMicronsPerPixel, y * kMicronsPerPixel);
                x = std::clamp(x + step(random), 0.0, kSize - 1.0);
                y = std::clamp(y + step(random), 0.0, kSize - 1.0);
            }
            l.counts.push_back(n);
        }
        return l;
    }();
    return made;
}

void BM_GdiSurfacePolylines(benchmark::State& state) {
    const Lines& l = lines();
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(kSize, kSize, 1, 32, nullptr);
    dc->SelectObject(bitmap);
    {
        clsGdiSurface surface(dc->handle());
        surface.SetCoefficients(1 / kMicronsPerPixel, 0, 0, -1 / kMicronsPerPixel, 0, kSize);
        surface.SetPen(0, 0, 0x804020);
        for (auto _ : state) {
            const clsDPoint* p = l.points.data();
            for (int n : l.counts) {
                surface.DrawPolyline(p, n, false);
                p += n;
            }
            benchmark::DoNotOptimize(qimage(dc->surface()).constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    dc.reset();
    gdi::DeleteObject(bitmap);
}

void BM_QPainterPolylines(benchmark::State& state) {
    const Lines& l = lines();
    std::vector<QPolygonF> shapes;
    const clsDPoint* p = l.points.data();
    for (int n : l.counts) {
        QPolygonF poly;
        for (int k = 0; k < n; ++k) poly << QPointF(p[k].x / kMicronsPerPixel, kSize - p[k].y / kMicronsPerPixel);
        shapes.push_back(poly);
        p += n;
    }
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(0x20, 0x40, 0x80), 0));
        for (const QPolygonF& poly : shapes) painter.drawPolyline(poly);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

BENCHMARK(BM_GdiSurfacePolylines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPolylines)->Unit(benchmark::kMillisecond);
