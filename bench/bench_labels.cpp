// 10,000 labels at mixed angles drawn in world units through the engine's GDI surface
// (font at the label's angle, greeking check, current-position text) into a 2000 x 2000
// memory device context, against plain QPainter::drawText of the same labels, already in
// pixels and turned by the painter, on an image of that size, in the same run.
#include <random>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "bench/qt_app.h"

#include "core/view/SURFACE.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/objects.h"

namespace gdi = platform::gdi;

namespace {

constexpr int kSize = 2000;
constexpr int kLabels = 10000;
constexpr double kMicronsPerPixel = 1000.0;
// With one font unit of height this text scale gives a 12-pixel font.
constexpr float kTextScale = 700.0f;
constexpr int kPixels = 12;

struct Label {
    double x, y;  // pixels, y down
    int angle;    // degrees, anticlockwise
    std::string text;
};

const std::vector<Label>& labels() {
    static const std::vector<Label> made = [] {
        std::mt19937 random(20261219);
        std::uniform_real_distribution<double> at(50, kSize - 50);
        std::uniform_int_distribution<int> angle(0, 359);
        std::vector<Label> l;
        for (int i = 0; i < kLabels; ++i) l.push_back({at(random), at(random), angle(random), "Label " + std::to_string(i)});
        return l;
    }();
    return made;
}

void BM_GdiSurfaceLabels(benchmark::State& state) {
    const std::vector<Label>& l = labels();
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(kSize, kSize, 1, 32, nullptr);
    dc->SelectObject(bitmap);
    {
        clsGdiSurface surface(dc->handle());
        surface.SetCoefficients(1 / kMicronsPerPixel, 0, 0, -1 / kMicronsPerPixel, 0, kSize);
        surface.SetTextScale(kTextScale);
        surface.SetTextAlignment(1, 0);
        surface.SetTextColour(0x804020);
        SurfaceFontDescription font;
        font.height = 1;
        for (auto _ : state) {
            for (const Label& label : l) {
                font.angle = label.angle;
                surface.SetFont(font);
                clsDPoint end;
                surface.DrawText(&end, label.text.c_str(),
                                 clsDPoint(label.x * kMicronsPerPixel, (kSize - label.y) * kMicronsPerPixel), 0);
                benchmark::DoNotOptimize(end);
            }
            benchmark::DoNotOptimize(qimage(dc->surface()).constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
    dc.reset();
    gdi::DeleteObject(bitmap);
}

void BM_QPainterLabels(benchmark::State& state) {
    BenchGuiApp();
    const std::vector<Label>& l = labels();
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QFont font("Arial");
    font.setPixelSize(kPixels);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QColor(0x20, 0x40, 0x80));
        painter.setFont(font);
        for (const Label& label : l) {
            painter.save();
            painter.translate(label.x, label.y);
            painter.rotate(-label.angle);
            painter.drawText(0, 0, QString::fromStdString(label.text));
            painter.restore();
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}

}  // namespace

BENCHMARK(BM_GdiSurfaceLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterLabels)->Unit(benchmark::kMillisecond);
