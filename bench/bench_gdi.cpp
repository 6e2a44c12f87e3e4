// Filling and outlining 100,000 small polygons on a 2000 x 2000 memory device context,
// against plain QPainter (no antialiasing, cosmetic pen) on an image of the same size, in
// the same run; and playing a metafile whose figures reach across the whole coordinate
// range into a small surface, which costs what shows.
#include <cmath>
#include <random>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/metafile.h"

namespace gdi = platform::gdi;

namespace {

constexpr int kSize = 2000;
constexpr int kPolygons = 100000;
constexpr int kVertices = 6;

// Small star-free hexagons of 4-14 pixels radius spread over the surface.
const std::vector<gdi::PointL>& polygons() {
    // Built on the first call and kept, so both polygon benchmarks draw the same points, and both
    // fetch them before their timed loops start.
    static const std::vector<gdi::PointL> points = [] {
        std::mt19937 random(20240611);
        // Centres run from 15 to 1985 and radii reach 14, so coordinates stay within 1 to 1999 and
        // no shape is cut by the surface's edge. Raising the radius needs a wider margin here.
        std::uniform_int_distribution<int> centre(15, kSize - 15);
        std::uniform_int_distribution<int> radius(4, 14);
        std::vector<gdi::PointL> p;
        p.reserve(kPolygons * kVertices);
        for (int i = 0; i < kPolygons; ++i) {
            const int cx = centre(random), cy = centre(random);
            for (int k = 0; k < kVertices; ++k) {
                const double a = k * 2 * 3.14159265358979 / kVertices;
                // A new radius for each 60-degree step makes the hexagon irregular, while the
                // rising angle keeps its outline from crossing itself. The casts cut towards zero:
                // radius 10 at k = 1 gives a y offset of 8.66, stored as 8.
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
        // The points lie end to end without separators, so polygon i starts at i * 6: polygon 2
        // takes points 12 to 17.
        for (int i = 0; i < kPolygons; ++i) dc->Polygon(points.data() + i * kVertices, kVertices);
        benchmark::DoNotOptimize(qimage(dc->surface()).constBits());
    }
    state.SetItemsProcessed(state.iterations() * kPolygons);
    // A pen or brush must not be deleted while a context has it selected, so stock ones take their
    // places first. The bitmap is let go by the reset of the context, which therefore comes before
    // its deletion.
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
    // The conversion to QPolygon stays outside the timed loop, so Qt is charged for drawing alone.
    for (int i = 0; i < kPolygons; ++i) {
        QPolygon p;
        for (int k = 0; k < kVertices; ++k) p << QPoint(points[i * kVertices + k].x, points[i * kVertices + k].y);
        shapes.push_back(p);
    }
    QImage image(kSize, kSize, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::black);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(128, 0, 0), 0));
        painter.setBrush(QColor(40, 180, 200));
        for (const QPolygon& p : shapes) painter.drawPolygon(p);
        // Painting ends before the pixels are read and before the next pass opens another painter
        // on the image.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kPolygons);
}

// Thin, dashed and geometric dashed lines, a dashed ellipse and a polyline across the whole
// coordinate range, played into 24 x 24 pixels.
void BM_PlayFarReachingFigures(benchmark::State& state) {
    // 2^30 fits an int, but the span from -kFar to kFar is 2^31, one more than a signed 32-bit int
    // can hold.
    constexpr int kFar = 1 << 30;
    // The frame is 24 x 24 pixels of the screen, in 0.01 mm, so the picture plays one to one.
    auto screen = gdi::DeviceContext::display();
    // Pixels to hundredths of a millimetre, for each axis by its own resolution: a screen 520 mm
    // and 1920 pixels wide gives 24 * 520 * 100 / 1920 = 650.
    const auto mm = [&](int size, int res) {
        return static_cast<int>(std::lround(24 * screen->GetDeviceCaps(size) * 100.0 / screen->GetDeviceCaps(res)));
    };
    const gdi::RectL frame{0, 0, mm(gdi::HORZSIZE, gdi::HORZRES), mm(gdi::VERTSIZE, gdi::VERTRES)};
    auto rec = gdi::CreateEnhMetaFile(nullptr, &frame, "Bench\0Far\0\0");
    const gdi::Handle dashed = gdi::CreatePen(gdi::PS_DASH, 0, gdi::RGB(200, 0, 0));
    const gdi::Handle geometric = gdi::ExtCreatePen(gdi::PS_GEOMETRIC | gdi::PS_DASHDOT, 3,
                                                    gdi::LogBrush{gdi::BS_SOLID, gdi::RGB(0, 0, 200), 0});
    // Without a brush the ellipse is only an outline.
    rec->SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
    rec->MoveToEx(-kFar, 3, nullptr);
    rec->LineTo(kFar, 20);
    rec->SelectObject(dashed);
    // Only the second segment crosses the small surface, at about y = 8; the other three pass it
    // some 2^29 units or more away.
    const gdi::PointL zigzag[] = {{-kFar, -kFar}, {kFar, 5}, {-kFar, 12}, {kFar, kFar}, {3, -kFar}};
    rec->Polyline(zigzag, 5);
    // The right edge of this box brings the curve through the surface as a nearly upright line
    // close to x = 12.
    rec->Ellipse(-kFar, -kFar, 12, kFar);
    rec->SelectObject(geometric);
    rec->MoveToEx(kFar, 9, nullptr);
    rec->LineTo(-kFar, 15);
    // Takes the geometric pen out of the recording context before that is closed.
    rec->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
    const gdi::Handle metafile = gdi::CloseEnhMetaFile(std::move(rec));
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(24, 24, 1, 32, nullptr);
    dc->SelectObject(bitmap);
    const gdi::RectL into{0, 0, 24, 24};
    for (auto _ : state) {
        // Each pass paints over the last one's pixels; the surface is not cleared between them.
        dc->playMetafile(*gdi::metafileOf(metafile), into);
        benchmark::DoNotOptimize(qimage(dc->surface()).constBits());
    }
    dc.reset();
    gdi::DeleteEnhMetaFile(metafile);
    gdi::DeleteObject(bitmap);
    gdi::DeleteObject(dashed);
    gdi::DeleteObject(geometric);
}

}  // namespace

BENCHMARK(BM_DeviceContextPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFarReachingFigures)->Unit(benchmark::kMicrosecond);
