// The rotation dial drawn 10,000 times in a picture box's upward user scale (x -100..358,
// y 100..-100): a wide silver bar, a thin black line over it and the printed angle, against
// the same primitives with QPainter on a QImage under the equivalent QTransform. Offscreen
// unless a platform is set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include "bench/qt_widget_app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

using namespace platform::forms;

namespace {

constexpr int kDials = 10000;
constexpr int kWidth = 229, kHeight = 100;

struct frmBench : Form {
    explicit frmBench(Module& m) : Form("frmBench", m) {}
};

// The tip of the dial's segments at an angle, in the user scale.
QPointF tipAt(int degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return {90 * std::cos(a), 90 * std::sin(a)};
}

void BM_PictureBoxDial(benchmark::State& state) {
    BenchWidgetApp();
    platform::vb::AppObject app("/tmp/bench_forms_dial.so");
    Module module(app);
    frmBench form(module);
    form.Load();
    PictureBox& box = form.add<PictureBox>("picRotate");
    box.Move(0, 0, kWidth * kTwipsPerPixel, kHeight * kTwipsPerPixel);
    box.Scale(-100, 100, 358, -100);
    box.setFontName("Arial");
    box.setFontSize(8.5);
    box.setForeColor(0);
    Canvas& c = box.canvas();
    for (auto _ : state) {
        for (int i = 0; i < kDials; ++i) {
            const int degrees = i % 360;
            const QPointF tip = tipAt(degrees);
            c.setDrawWidth(5);
            c.Line(0, 0, tip.x(), tip.y(), 0xC0C0C0);
            c.setDrawWidth(1);
            c.Line(0, 0, tip.x(), tip.y(), 0);
            c.setCurrentX(150);
            c.setCurrentY(40);
            box.Print(std::to_string(degrees));
        }
        benchmark::DoNotOptimize(c.CurrentY());
    }
}
BENCHMARK(BM_PictureBoxDial)->Unit(benchmark::kMillisecond);

void BM_QPainterDial(benchmark::State& state) {
    BenchWidgetApp();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    // User units to pixels: two units a pixel, y upwards from the top at 100.
    const QTransform toPixels(kWidth / 458.0, 0, 0, kHeight / -200.0, 100 * kWidth / 458.0, 100 * kHeight / 200.0);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    for (auto _ : state) {
        QPainter p(&image);
        p.setFont(font);
        for (int i = 0; i < kDials; ++i) {
            const int degrees = i % 360;
            const QPointF tip = tipAt(degrees);
            p.setTransform(toPixels);
            QPen wide(QColor(0xC0, 0xC0, 0xC0), 5);
            wide.setCosmetic(true);
            p.setPen(wide);
            p.drawLine(QPointF(0, 0), tip);
            QPen thin(Qt::black, 1);
            thin.setCosmetic(true);
            p.setPen(thin);
            p.drawLine(QPointF(0, 0), tip);
            // Text upright at the mapped point.
            const QPointF at = toPixels.map(QPointF(150, 40));
            p.resetTransform();
            p.drawText(QRectF(at, QSizeF(40, 20)), Qt::AlignLeft | Qt::AlignTop, QString::number(degrees));
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QPainterDial)->Unit(benchmark::kMillisecond);

}  // namespace
