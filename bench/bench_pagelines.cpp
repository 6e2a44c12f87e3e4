// The plot control's grids and line graphics: a view grid of 200 x 200 lines with labels on
// every side drawn on a stand-in frame into a 1700 x 1700 buffer, and a page of 5,000
// polylines and 1,000 ellipses redrawn into an 800 x 600 buffer at zoom 100; against
// QPainter drawing the same lines, labels and outlines on a QImage (antialiasing off).
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <string>
#include <vector>

#include "bench/qt_app.h"
#include "orbel/BASEKITS_LIST.h"
#include "pagecomposer/ELLIPSE.h"
#include "pagecomposer/LINEGRAPH.h"
#include "pagecomposer/PAGE.h"
#include "pagecomposer/PAGESHOW.h"
#include "pagecomposer/PLOTGRID.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

using namespace pagecomposer;
namespace gdi = platform::gdi;

namespace {

clsDPoint At(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// ---- the view grid ----

constexpr int kGridSize = 1700;
// The 1700-pixel buffer is thus 425 mm of paper, and the 400 mm frame covers pixels 40 to 1640
// across, which leaves margins for the labels.
constexpr double kPixelsPerMm = 4.0;
// A 400 mm frame at (10, 10) showing 1:1000: 2 m lines give 200 each way.
constexpr double kFrame = 400.0, kScale = 1000.0, kMapInterval = 2000.0;

// Answers what the grid asks of its frame with fixed values, so no view or map is needed behind
// it.
class BenchFrame final : public clsViewGridFrame {
public:
    bool HasCentre() const override { return true; }
    double ViewScale() const override { return kScale; }
    // In millimetres: 512,000 m and 168,000 m. Both are whole multiples of kMapInterval (256,000
    // and 84,000 intervals), so grid lines fall on the frame's corner, and the x values match the
    // label texts of the QPainter benchmark.
    clsDPoint GetCornerMap() const override { return At(512000000.0, 168000000.0); }
    Rectangle GetFrameExtent() const override { return Rectangle(10, 10, kFrame, kFrame); }
    std::uint32_t GetTextColour() const override { return 0x000000; }
    std::int32_t GetLineStyle() const override { return lsSolid; }
};

// A memory context with a colour bitmap selected. The members are initialised in the order
// declared, and each needs those before it. The bitmap is made compatible with the screen, since
// one made from a fresh memory context would be monochrome.
struct GridBuffer {
    std::unique_ptr<gdi::DeviceContext> screen = gdi::DeviceContext::display();
    std::unique_ptr<gdi::DeviceContext> dc = gdi::DeviceContext::memory(screen.get());
    gdi::Handle bitmap = gdi::CreateCompatibleBitmap(screen.get(), kGridSize, kGridSize);
    gdi::Handle old = dc->SelectObject(bitmap);
    ~GridBuffer() {
        // A bitmap must not be deleted while it is selected, so the old one goes back first. The
        // contexts are released after this body, as members.
        dc->SelectObject(old);
        gdi::DeleteObject(bitmap);
    }
};

void BM_ViewGridWithLabels(benchmark::State& state) {
    BenchGuiApp();
    GridBuffer buffer;
    clsViewGrid grid;
    grid.SetStyle(glsLine);
    grid.SetInterval(kMapInterval);
    grid.SetAnnotationFlags(gasAll);
    const BenchFrame frame;
    DrawContext context;
    context.dc = buffer.dc.get();
    // Paper y runs up and device y down, hence the negative scale and the offset: paper (10, 10)
    // becomes x = 4 * 10 = 40 and y = 1700 - 4 * 10 = 1660.
    context.paperToDevice = clsTransform(kPixelsPerMm, 0, 0, -kPixelsPerMm, 0, kGridSize);
    context.clip = Rectangle(0, 0, kGridSize / kPixelsPerMm, kGridSize / kPixelsPerMm);
    for (auto _ : state) {
        // Clears the previous picture, so every iteration draws the same thing on white.
        buffer.dc->PatBlt(0, 0, kGridSize, kGridSize, gdi::WHITENESS);
        grid.DrawViewGrid(context, frame);
        benchmark::DoNotOptimize(buffer.dc->GetPixel(1, 1));
    }
    state.counters["widest"] = grid.GetWidestLabel();
}
BENCHMARK(BM_ViewGridWithLabels)->Unit(benchmark::kMillisecond);

// Draws from pixel positions worked out by hand to match the view grid's frame. The font and label
// texts are made before the loop, so only filling and drawing are timed.
void BM_QPainterGridWithLabels(benchmark::State& state) {
    BenchGuiApp();
    QImage image(kGridSize, kGridSize, QImage::Format_RGB32);
    QFont font("Courier New");
    // Nine points in pixels: 9 * 25.4 / 72 = 3.175 mm, times 4 is 12.7, rounded to 13.
    font.setPixelSize(static_cast<int>(9 * 25.4 / 72 * kPixelsPerMm + 0.5));
    // The frame's lower left corner, (40, 1660), the same point the view grid's transform gives.
    const int left = static_cast<int>(10 * kPixelsPerMm), bottom = kGridSize - left;
    // The size is 1600 pixels and the step 2000 / 1000 * 4 = 8, so 200 steps span the frame
    // exactly. The step is cut to an integer: with constants giving 7.5 it would become 7, and the
    // last line would be 100 pixels off.
    const int size = static_cast<int>(kFrame * kPixelsPerMm), step = static_cast<int>(kMapInterval / kScale * kPixelsPerMm);
    std::vector<QString> labels;
    // 201 texts, from 512000 to 512400, because the label loop runs up to and including 200. Both
    // axes share them.
    for (int i = 0; i <= 200; ++i) labels.push_back(QString::fromStdString(FormatByMask(512000 + i * 2.0, ".##")));
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
        for (int i = 0; i < 200; ++i) {
            p.drawLine(left + i * step, bottom, left + i * step, bottom - size);
            p.drawLine(left, bottom - i * step, left + size, bottom - i * step);
        }
        p.setPen(Qt::black);
        p.setFont(font);
        for (int i = 0; i <= 200; ++i) {
            p.drawText(QPoint(left - 8, bottom - i * step - 6), labels[i]);
            p.drawText(QPoint(left + size + 8, bottom - i * step - 6), labels[i]);
            p.save();
            // Moving first and turning second makes the label's own start the pivot, so the text
            // runs upwards from there. Without save and restore the turns would add up from label
            // to label.
            p.translate(left + i * step - 6, bottom + 60);
            p.rotate(-90);
            p.drawText(QPoint(0, 0), labels[i]);
            p.restore();
            p.save();
            p.translate(left + i * step - 6, bottom - size - 8);
            p.rotate(-90);
            p.drawText(QPoint(0, 0), labels[i]);
            p.restore();
        }
        // Ends painting before the pixel is read; the painter itself lives until the end of the
        // iteration.
        p.end();
        benchmark::DoNotOptimize(image.pixel(1, 1));
    }
}
BENCHMARK(BM_QPainterGridWithLabels)->Unit(benchmark::kMillisecond);

// ---- a page of polylines and ellipses ----

constexpr int kWidth = 800, kHeight = 600, kPolylines = 5000, kEllipses = 1000;

// The page both benchmarks below draw. The list holds the ellipses after the polylines, in the
// order they were added to the template, so QPainter can draw the same figures in the same order.
struct LinePage {
    platform::com::Ptr<clsPlotView> view = platform::com::make_object<clsPlotView>();
    std::vector<clsLineGraphic*> lines;
    LinePage() {
        PlotTemplate& tpl = view->GetTemplate();
        tpl.New("");
        tpl.GetPage()->SetPaperExtent(210, 160);
        // Both grid styles are hidden, so the page shows the graphics alone.
        tpl.GetGrid()->SetStyle(glsHidden);
        tpl.GetGrid()->SetMajorStyle(glsHidden);
        for (int i = 0; i < kPolylines; ++i) {
            clsList points(static_cast<std::int16_t>(sizeof(clsDPoint)), nullptr);
            // Scatters the starts over 0 to 199 by 0 to 149 mm, the same on every run. A line
            // reaches at most 7.5 mm further right and 4 mm up, so it stays on the 210 x 160
            // paper.
            const double x = (i * 37) % 200, y = (i * 53) % 150;
            for (int k = 0; k < 6; ++k) {
                // A zigzag: for i = 0 the y offsets are 0, 2, 4, 1, 3, 0.
                const clsDPoint p = At(x + k * 1.5, y + ((k * 7 + i) % 5));
                points.Add(&p);
            }
            auto* line = new clsLineGraphic(points, false, "L");
            // Red is in the lowest byte. The seven colours keep red at 0x80 and raise green and
            // blue together up to 0x60, with no carry between the bytes.
            line->GetStyle().LineColour = 0x000080 + (i % 7) * 0x101000;
            line->GetStyle().LineStyle = i % 3 == 0 ? lsDash : lsSolid;
            tpl.AddGraphic(line, false);
            lines.push_back(line);
        }
        for (int i = 0; i < kEllipses; ++i) {
            // Widths of 4 to 12 mm and heights of 3 to 7 mm; the farthest edges, 206 and 151 mm,
            // are still on the paper.
            auto* e = new clsEllipseGraphic(Rectangle((i * 41) % 195, (i * 29) % 145, 4 + i % 9, 3 + i % 5), "E");
            e->GetStyle().LineColour = 0x800000;
            tpl.AddGraphic(e, false);
            lines.push_back(e);
        }
    }
};

// Built on the first call, which both benchmarks make before their timed loops and after
// BenchGuiApp.
LinePage& SharedLinePage() {
    static LinePage page;
    return page;
}

// The zoom comes first, as DeviceToPaper depends on it. The second centring takes the paper point
// half a buffer left of and above the device origin: where the first one put the page's middle at
// device (0, 0), the second moves it to (400, 300), the middle of the buffer.
void Centre(clsPlotView& view) {
    view.put_Zoom(100);
    view.CentreOn(At(105, 80), false);
    const clsDPoint c = view.DeviceToPaper(At(-kWidth / 2.0, -kHeight / 2.0));
    view.CentreOn(c, false);
}

void BM_PlotViewLinesAndEllipses(benchmark::State& state) {
    BenchGuiApp();
    LinePage& page = SharedLinePage();
    Centre(*page.view);
    auto screen = gdi::DeviceContext::display();
    auto dc = gdi::DeviceContext::memory(screen.get());
    gdi::Handle bitmap = gdi::CreateCompatibleBitmap(screen.get(), kWidth, kHeight);
    gdi::Handle old = dc->SelectObject(bitmap);
    const platform::win::RECT all{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        dc->PatBlt(0, 0, kWidth, kHeight, gdi::WHITENESS);
        page.view->DrawView(*dc, &all);
        benchmark::DoNotOptimize(dc->GetPixel(1, 1));
    }
    // Samples every second pixel each way, 120,000 in all, of the last picture, outside the timed
    // loop. Comparing this count with the QPainter one shows whether both draw a similar amount.
    int ink = 0;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2) ink += (dc->GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    state.counters["ink"] = ink;
    dc->SelectObject(old);
    gdi::DeleteObject(bitmap);
}
BENCHMARK(BM_PlotViewLinesAndEllipses)->Unit(benchmark::kMillisecond);

// The figures are taken to device pixels before the loop, so the timing covers filling the image,
// setting pens and drawing, but no transforming of points.
void BM_QPainterSameLinesAndOutlines(benchmark::State& state) {
    BenchGuiApp();
    LinePage& page = SharedLinePage();
    Centre(*page.view);
    const clsTransform& t = page.view->GetViewTransform().GetTransform();
    struct Figure {
        QPolygon points;
        std::uint32_t colour;
        bool dashed, closed;
    };
    std::vector<Figure> figures;
    for (clsLineGraphic* line : page.lines) {
        Figure f;
        f.colour = line->GetStyle().LineColour;
        f.dashed = line->GetStyle().LineStyle == lsDash;
        Rectangle e;
        // Has to come before the points are counted and read below; the extent itself is not used.
        line->GetExtent(&e);  // makes an ellipse's outline
        f.closed = line->IsClosed();
        for (std::int16_t k = 0; k < line->GetPointCount(); ++k) {
            const clsDPoint d = t.TransformPoint(line->GetPoints()[k]);
            f.points << QPoint(static_cast<int>(d.x), static_cast<int>(d.y));
        }
        figures.push_back(f);
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        for (const Figure& f : figures) {
            // Unpacks the colour from the lowest byte up, red, green, blue: 0x800000 gives (0, 0,
            // 128), a dark blue.
            QPen pen(QColor(f.colour & 0xFF, (f.colour >> 8) & 0xFF, (f.colour >> 16) & 0xFF), 1);
            pen.setStyle(f.dashed ? Qt::DashLine : Qt::SolidLine);
            p.setPen(pen);
            // drawPolygon joins the last point to the first, which drawPolyline leaves open.
            if (f.closed)
                p.drawPolygon(f.points);
            else
                p.drawPolyline(f.points);
        }
        p.end();
        benchmark::DoNotOptimize(image.pixel(1, 1));
    }
    // The same sampling as for the plot view. The mask drops the top byte, which is 0xFF in a
    // QImage pixel of this format and would make white compare unequal.
    int ink = 0;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2) ink += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    state.counters["ink"] = ink;
}
BENCHMARK(BM_QPainterSameLinesAndOutlines)->Unit(benchmark::kMillisecond);

}  // namespace
