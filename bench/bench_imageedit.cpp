// A 2,000 x 1,500 TIFF through the image edit control: loaded, annotated with 200 marks drawn
// by (synthetic) mouse, burnt in and saved as an uncompressed TIFF; against the same picture
// read with libtiff into a QImage (Qt here has no TIFF plug-in), the same marks drawn with
// QPainter and the result written with libtiff directly. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <filesystem>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "bench/qt_widget_app.h"
#include "platform/forms/form.h"
#include "platform/forms/imageedit.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/imagefile.h"

using namespace platform::forms;
namespace fs = std::filesystem;

namespace {

// Times one whole job, load, 200 marks and save, done by the edit control and then by QPainter
// with libtiff. Both benchmarks read the file made by source() and take their marks from planOf(),
// so they differ in the route and not in the input. The control receives its marks as mouse events
// sent to its canvas, while the direct side paints them on the decoded image. Each pass loads the
// picture afresh, so marks do not pile up, and overwrites that side's own output file.
constexpr int kWidth = 2000, kHeight = 1500, kMarks = 200;

struct frmBench : Form {
    explicit frmBench(Module& m) : Form("frmBench", m) {}
};

const fs::path& folder() {
    static const fs::path f = [] {
        fs::path p = fs::temp_directory_path() / "bench_imageedit";
        fs::create_directories(p);
        return p;
    }();
    return f;
}

// The picture both sides load: a colour gradient, written once.
const fs::path& source() {
    static const fs::path file = [] {
        QImage q(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<QRgb*>(q.scanLine(y));
            // The channels wrap at 256: pixel (300, 10) gets red 44, green 10 and blue 54.
            for (int x = 0; x < kWidth; ++x) row[x] = qRgb(x % 256, y % 256, (x + y) % 256);
        }
        platform::gdi::Dib dib;
        // 24 bits a pixel gives the three bytes per pixel that readWithLibtiff relies on.
        platform::gdi::imageToDib(q, 24, dib);
        const fs::path f = folder() / "source.tif";
        platform::gdi::writeImageFile(f, dib, {.tiffUncompressed = true, .dotsPerInch = 200});
        return f;
    }();
    return file;
}

// Mark i: its kind and corners, the same for both sides.
struct MarkPlan {
    std::int16_t kind;
    // The drag runs from a to b; mid is used for freehand marks only, and a stamp needs just a.
    QPoint a, b, mid;
};
MarkPlan planOf(int i) {
    static const std::int16_t kinds[] = {annotation::StraightLine, annotation::HollowRect, annotation::FilledRect,
                                         annotation::Freehand, annotation::RubberStamp};
    // The remainders keep every mark inside the picture: x is at most 1779 and y at most 1279, and
    // the far corner adds at most 199 and 149. Mark 20 is a line from (200, 1240) to (300, 1320).
    const int x = 20 + (i * 97) % (kWidth - 240), y = 20 + (i * 61) % (kHeight - 240);
    return {kinds[i % 5], QPoint(x, y), QPoint(x + 80 + i % 120, y + 60 + i % 90), QPoint(x + 30, y + 70)};
}

// b is the button that caused the event and held the buttons down after it: a press has left in
// both, a move has left only in held, a release only in b. sendEvent returns after the canvas has
// handled the event, so the event can live on the stack. The added 0.5 aims at the middle of the
// pixel.
void mouse(QWidget* canvas, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
    const QPointF at(p.x() + 0.5, p.y() + 0.5);
    QMouseEvent e(type, at, at, b, held, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &e);
}

void BM_ImageEditControl(benchmark::State& state) {
    BenchWidgetApp();
    platform::vb::AppObject app("/tmp/bench_imageedit.so");
    Module module(app);
    frmBench form(module);
    form.Load();
    ImageEdit& edit = form.add<ImageEdit>("ImgEdit");
    // The control is smaller than the picture. Events go straight to the canvas, so marks beyond
    // 800 x 600 are still delivered to it.
    edit.Move(0, 0, 800 * kTwipsPerPixel, 600 * kTwipsPerPixel);
    const std::string in = source().string(), out = (folder() / "control.tif").string();
    for (auto _ : state) {
        edit.setImage(in);
        QWidget* canvas = edit.canvas();
        for (int i = 0; i < kMarks; ++i) {
            const MarkPlan m = planOf(i);
            edit.setAnnotationType(m.kind);
            mouse(canvas, QEvent::MouseButtonPress, m.a, Qt::LeftButton, Qt::LeftButton);
            // A stamp is placed by a click, with press and release at the same point and no drag.
            if (m.kind == annotation::RubberStamp) {
                mouse(canvas, QEvent::MouseButtonRelease, m.a, Qt::LeftButton, Qt::NoButton);
                continue;
            }
            // The extra move bends the stroke through mid, matching the three-point polyline of
            // the direct side.
            if (m.kind == annotation::Freehand) mouse(canvas, QEvent::MouseMove, m.mid, Qt::NoButton, Qt::LeftButton);
            mouse(canvas, QEvent::MouseMove, m.b, Qt::NoButton, Qt::LeftButton);
            mouse(canvas, QEvent::MouseButtonRelease, m.b, Qt::LeftButton, Qt::NoButton);
        }
        // Burning in comes before the save so that the marks are part of the saved picture.
        edit.BurnInAnnotations(0, 2);
        edit.SaveAs(out, 1, 6, 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImageEditControl)->Unit(benchmark::kMillisecond);

// Fits files like the one from source(): 8-bit samples, three to a pixel and interleaved. Another
// layout would be misread by the x * 3 indexing.
QImage readWithLibtiff(const char* path) {
    TIFF* t = TIFFOpen(path, "r");
    std::uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    QImage q(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(t)));
    for (std::uint32_t y = 0; y < h; ++y) {
        TIFFReadScanline(t, line.data(), y, 0);
        auto* row = reinterpret_cast<QRgb*>(q.scanLine(static_cast<int>(y)));
        for (std::uint32_t x = 0; x < w; ++x) row[x] = qRgb(line[x * 3], line[x * 3 + 1], line[x * 3 + 2]);
    }
    TIFFClose(t);
    return q;
}

void writeWithLibtiff(const QImage& q, const char* path) {
    TIFF* t = TIFFOpen(path, "w");
    const auto w = static_cast<std::uint32_t>(q.width()), h = static_cast<std::uint32_t>(q.height());
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // The default strip size is worked out from the scanline size, so the width, sample and planar
    // fields must be set before this call.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<std::uint8_t> line(w * 3);
    for (std::uint32_t y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(q.constScanLine(static_cast<int>(y)));
        for (std::uint32_t x = 0; x < w; ++x) {
            line[x * 3] = static_cast<std::uint8_t>(qRed(row[x]));
            line[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(row[x]));
            line[x * 3 + 2] = static_cast<std::uint8_t>(qBlue(row[x]));
        }
        TIFFWriteScanline(t, line.data(), y, 0);
    }
    // Closing also writes the TIFF directory, without which the file could not be read back.
    TIFFClose(t);
}

void BM_QPainterAndLibtiff(benchmark::State& state) {
    // Qt needs its application object before fonts and text drawing are used.
    BenchWidgetApp();
    const std::string in = source().string(), out = (folder() / "direct.tif").string();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setStyleStrategy(QFont::NoAntialias);
    for (auto _ : state) {
        QImage picture = readWithLibtiff(in.c_str());
        {
            // The inner block ends the painter before the picture is handed to the writer.
            QPainter p(&picture);
            p.setFont(font);
            for (int i = 0; i < kMarks; ++i) {
                const MarkPlan m = planOf(i);
                // Set again for each mark because a stamp leaves the pen black.
                p.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                p.setBrush(Qt::NoBrush);
                switch (m.kind) {
                case annotation::StraightLine: p.drawLine(m.a, m.b); break;
                case annotation::HollowRect: p.drawRect(QRect(m.a, m.b)); break;
                // A QRect made from two points includes both corners: mark 2 runs from (214, 142)
                // to (296, 204) and fills 83 x 63 pixels.
                case annotation::FilledRect: p.fillRect(QRect(m.a, m.b), Qt::yellow); break;
                case annotation::Freehand: {
                    const QPoint pts[] = {m.a, m.mid, m.b};
                    p.drawPolyline(pts, 3);
                    break;
                }
                default:
                    p.setPen(Qt::black);
                    // drawText takes the baseline, so the 13-pixel shift puts the text below the
                    // clicked point instead of above it.
                    p.drawText(m.a + QPoint(0, 13), QStringLiteral("Not Set"));
                }
            }
        }
        writeWithLibtiff(picture, out.c_str());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QPainterAndLibtiff)->Unit(benchmark::kMillisecond);

}  // namespace
