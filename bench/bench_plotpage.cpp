// The plot view redrawing an A3 landscape page of 2,000 rectangles in mixed styles (solid,
// hatched, patterned, outlined, shadowed) into an 800 x 600 buffer at zoom 100 and 400,
// against QPainter filling and stroking the same device polygons on a QImage of the same
// size (antialiasing off).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <vector>

#include "bench/qt_app.h"
#include "pagecomposer/PAGE.h"
#include "pagecomposer/PAGESHOW.h"
#include "pagecomposer/RECTGR.h"
#include "pagecomposer/STYLEDRAW.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

using namespace pagecomposer;
namespace gdi = platform::gdi;

namespace {

constexpr int kWidth = 800, kHeight = 600, kCount = 2000;

// Derives the style from the index alone, so both benchmarks meet the same figures. The moduli 5,
// 7, 10, 3 and 4 bring the whole style round again after 420 rectangles. Number 12, for example,
// gets line style 105, line colour 0x505080, fill 2, no back colour and the grey shadow.
GraphicStyle StyleNumber(int i) {
    static const std::int32_t lines[] = {lsSolid, lsDash, 105, lsTransparent, lsDot};
    GraphicStyle s;
    s.LineStyle = lines[i % 5];
    s.LineColour = 0x000080 + (i % 7) * 0x101000;
    s.FillStyle = i % 10;
    s.ForeColour = 0x0000C0 + (i % 3) * 0x004000;
    s.BackColour = i % 4 == 0 ? kNoColour : 0xE0F0FF;
    s.ShadowColour = i % 3 == 0 ? 0x808080 : kNoColour;
    return s;
}

struct Page {
    platform::com::Ptr<clsPlotView> view = platform::com::make_object<clsPlotView>();
    std::vector<clsRectGraphic*> rects;
    Page() {
        PlotTemplate& tpl = view->GetTemplate();
        tpl.New("");
        tpl.GetPage()->SetPaperExtent(420, 297);
        for (int i = 0; i < kCount; ++i) {
            // 37 and 53 share no factor with 400 and 280, so a pair of coordinates comes back only
            // after 2,800 rectangles and no two of the 2,000 start at the same point. Number 10
            // stands at (370, 250), 14 wide and 4 high.
            auto* r = new clsRectGraphic(
                Rectangle((i * 37) % 400, (i * 53) % 280, 5 + (i % 7) * 3, 4 + (i % 5) * 3), "R");
            r->GetStyle() = StyleNumber(i);
            tpl.AddGraphic(r, false);
            rects.push_back(r);
        }
    }
};

// Built on first use and shared by both benchmarks. The view keeps the zoom and centre of the last
// run, so a benchmark has to call Setup before it draws or reads the transform.
Page& SharedPage() {
    static Page page;
    return page;
}

// The zoom goes first because the paper length of half a buffer depends on it. With the view
// centred on the middle of the 420 x 297 page, device (-400, -300) is read back as a paper point;
// centring on that point moves the page's middle to pixel (400, 300).
void Setup(clsPlotView& view, double zoom) {
    view.put_Zoom(zoom);
    view.CentreOn(clsDPoint(210, 148.5, UNASSIGNED_DOUBLE, 0), false);
    // No window: the origin is the centre; put the page's middle at the buffer's middle.
    const clsDPoint c = view.DeviceToPaper(clsDPoint(-kWidth / 2.0, -kHeight / 2.0, UNASSIGNED_DOUBLE, 0));
    view.CentreOn(c, false);
}

void BM_PlotViewRedraw(benchmark::State& state) {
    BenchGuiApp();
    Page& page = SharedPage();
    Setup(*page.view, static_cast<double>(state.range(0)));
    auto screen = gdi::DeviceContext::display();
    auto dc = gdi::DeviceContext::memory(screen.get());
    gdi::Handle bitmap = gdi::CreateCompatibleBitmap(screen.get(), kWidth, kHeight);
    // The earlier bitmap is kept and selected again after the loop, since a bitmap must not be
    // deleted while a context still holds it.
    gdi::Handle old = dc->SelectObject(bitmap);
    const platform::win::RECT all{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        // Clearing is timed here as image.fill is in the reference.
        dc->PatBlt(0, 0, kWidth, kHeight, gdi::WHITENESS);
        page.view->DrawView(*dc, &all);
        benchmark::DoNotOptimize(dc->GetPixel(1, 1));
    }
    dc->SelectObject(old);
    gdi::DeleteObject(bitmap);
}
BENCHMARK(BM_PlotViewRedraw)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

Qt::BrushStyle QtFill(int fill) {
    switch (fill) {
        case fsSolid: return Qt::SolidPattern;
        case fsHatchHoriz: return Qt::HorPattern;
        case fsHatchVert: return Qt::VerPattern;
        case fsHatchFwdDiag: return Qt::FDiagPattern;
        case fsHatchBackDiag: return Qt::BDiagPattern;
        case fsHatchCross: return Qt::CrossPattern;
        case fsHatchCrossDiag: return Qt::DiagCrossPattern;
        case fsStipple: return Qt::Dense4Pattern;
        case fsBrindle: return Qt::Dense6Pattern;
        default: return Qt::NoBrush;
    }
}

// Red is the lowest byte: 0xE0F0FF gives red 255, green 240, blue 224.
QColor Colour(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Culling, corners and pen widths are worked out before the loop, so the time covers only clearing
// and painting.
void BM_QPainterSamePolygons(benchmark::State& state) {
    BenchGuiApp();
    Page& page = SharedPage();
    Setup(*page.view, static_cast<double>(state.range(0)));
    const clsTransform& t = page.view->GetViewTransform().GetTransform();
    struct Figure {
        QPolygon points, shadow;
        GraphicStyle style;
        int pen;
    };
    std::vector<Figure> figures;
    // The figures the view draws: those whose drawing reaches the buffer.
    const clsDPoint corners[2] = {page.view->DeviceToPaper(clsDPoint(0, 0, UNASSIGNED_DOUBLE, 0)),
                                  page.view->DeviceToPaper(clsDPoint(kWidth, kHeight, UNASSIGNED_DOUBLE, 0))};
    Rectangle visible(corners, 2);
    visible.Normalize();
    for (clsRectGraphic* r : page.rects) {
        Rectangle reach;
        r->GetDrawExtent(&reach);
        if (!reach.Overlaps(visible)) continue;
        Figure f;
        f.style = r->GetStyle();
        f.pen = DevicePenWidth(f.style, t);
        for (int k = 0; k < 4; ++k) {
            const clsDPoint d = t.TransformPoint(r->Corner(k));
            // The cast cuts towards zero: 12.7 becomes 12, -0.7 becomes 0.
            f.points << QPoint(static_cast<int>(d.x), static_cast<int>(d.y));
            clsDPoint s = r->Corner(k);
            // Moved in paper units before the transform, so the shadow's distance in pixels grows
            // with the zoom.
            s.Offset(2, -2);
            const clsDPoint ds = t.TransformPoint(s);
            f.shadow << QPoint(static_cast<int>(ds.x), static_cast<int>(ds.y));
        }
        figures.push_back(f);
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    state.counters["figures"] = static_cast<double>(figures.size());
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const Figure& f : figures) {
            // Shadow, fill and outline go down in this order, each over the one before. With a
            // back colour the shadow is solid; without one it takes the fill's own pattern.
            if (HasShadow(f.style) && (HasLine(f.style) || IsFilled(f.style))) {
                p.setPen(Qt::NoPen);
                p.setBrush(QBrush(Colour(f.style.ShadowColour), f.style.BackColour != kNoColour ? Qt::SolidPattern
                                                                                           : QtFill(f.style.FillStyle)));
                p.drawPolygon(f.shadow);
            }
            if (IsFilled(f.style)) {
                p.setPen(Qt::NoPen);
                // A Qt pattern brush leaves its gaps unpainted, so the back colour is laid first
                // as a solid polygon. Without one, whatever lies beneath shows through.
                if (f.style.FillStyle != fsSolid && f.style.BackColour != kNoColour) {
                    p.setBrush(Colour(f.style.BackColour));
                    p.drawPolygon(f.points);
                }
                p.setBrush(QBrush(Colour(f.style.FillStyle == fsSolid ? f.style.BackColour : f.style.ForeColour),
                                  QtFill(f.style.FillStyle)));
                p.drawPolygon(f.points);
            }
            if (HasLine(f.style)) {
                // drawPolygon also fills with the current brush; left set, it would paint the fill
                // a second time.
                p.setBrush(Qt::NoBrush);
                QPen pen(Colour(f.style.LineColour), f.pen);
                pen.setStyle(PenStyleOf(f.style) == gdi::PS_SOLID ? Qt::SolidLine : Qt::DashLine);
                p.setPen(pen);
                p.drawPolygon(f.points);
            }
        }
        p.end();
        benchmark::DoNotOptimize(image.pixel(1, 1));
    }
}
BENCHMARK(BM_QPainterSamePolygons)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
