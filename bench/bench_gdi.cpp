// Filling and outlining 100,000 small polygons on a 2000 x 2000 memory device context,
// against plain QPainter (no antialiasing, cosmetic pen) on an image of the same size, in
// the same run.
#include <cmath>
#include <random>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include "platform/gdi/dc.h"

namespace gdi = platform::gdi;

namespace {

constexpr int kSize = 2000;
constexpr int kPolygons = 100000;
constexpr int kVertices = 6;

// Small star-free hexagons of 4-14 pixels radius spread over the surface.
const std::vector<gdi::PointL>& polygons() {
    static const std::vector<gdi::PointL> points = [] {
        std::mt19937 random(20240611);
        std::uniform_int_distribution<int> centre(15, kSize - 15);
        std::uniform_int_distribution<int> radius(4, 14);
        std::vector<gdi::PointL> p;
        p.reserve(kPolygons * kVertices);
        for (int i = 0; i < kPolygons; ++i) {
            const int cx = centre(random), cy = centre(random);
            for (int k = 0; k < kVertices; ++k) {
                const double a = k * 2 * 3.14159265358979 / kVertices;
                const int r = radius(random);
                p.push_back({cx + static_cast<int>(r * std::cos(a)), cy + static_cast<int>(r * std::sin(a))});
            }
        }
        return p;
    }();
    return points;
}

void BM_DeviceContextPolygons(benchmark::State& state) {
    const auto& points = polygons();
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(kSize, kSize, 1, 32, nullptr);
    dc->SelectObject(bitmap);
    const gdi::Handle pen = gdi::CreatePen(gdi::PS_SOLID, 0, gdi::RGB(0, 0, 128));
    const gdi::Handle brush = gdi::CreateSolidBrush(gdi::RGB(200, 180, 40));
    dc->SelectObject(pen);
    dc->SelectObject(brush);
    for (auto _ : state) {
        for (int i = 0; i < kPolygons; ++i) dc->Polygon(points.data() + i * kVertices, kVertices);
        benchmark::DoNotOptimize(dc->surface().constBits());
    }
    state.SetItemsProcessed(state.iterations() * kPolygons);
    dc->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
    dc->SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
    dc.reset();
    gdi::DeleteObject(pen);
    gdi::DeleteObject(brush);
    gdi::DeleteObject(bitmap);
}

void BM_QPainterPolygons(benchmark::State& state) {
    std::vector<QPolygon> shapes;
    const auto& points = polygons();
    for (int i = 0; i < kPolygons; ++i) {
        QPolygon p;
        for (int k = 0; k < kVertices; ++k) p << QPoint(points[i * kVertices + k].x, points[i * kVertices + k].y);
        shapes.push_back(p);
    }
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(128, 0, 0), 0));
        painter.setBrush(QColor(40, 180, 200));
        for (const QPolygon& p : shapes) painter.drawPolygon(p);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kPolygons);
}

}  // namespace

BENCHMARK(BM_DeviceContextPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPolygons)->Unit(benchmark::kMillisecond);
