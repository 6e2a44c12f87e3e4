// A redraw of 10,000 styled polylines of 2-20 vertices through the engine's draw loop (the
// map renderer handing each to its external renderer module, which draws on a 1920 x 1080
// memory device context) for each of three styles: a THICKLINE cased road, a MULTIBANDLINE of
// two offset bands of alternating segments, a MULTIPECK of dashes, gaps and spikes across.
// In the same run QPainter draws the same lines on a QImage of that size: two wide pens for
// the cased road, dashed pens along the outline of a QPainterPathStroker stroke (the two
// offset rails) for the bands, and a dashed pen for the pattern. Each reference runs first;
// ours carries "x QPainter" (our time / the reference's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include "bench/screen_lines.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/view/COREAPP.h"
#include "core/view/RENDERER.h"
#include "core/view/RENDERER_EXT.h"
#include "core/view/SURFACE.h"
#include "platform/com/bstr.h"
#include "platform/com/loader.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/objects.h"
#include "platform/sys/sys.h"

namespace gdi = platform::gdi;
namespace com = platform::com;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLines = 10000;
// One number ties the objects to the renderer: each polyline gets its property in this set, and
// the renderer's property filter names the same set.
constexpr std::int32_t SET = 2;
constexpr CLSID CLSID_Standard{0x3453E3BD, 0xF3CC, 0xE150, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
constexpr CLSID CLSID_Other{0x60B4AD30, 0xAED3, 0x7D5A, {0x95, 0xE0, 0x7A, 0x58, 0xD1, 0x5A, 0x2E, 0xE1}};

// The style numbers 1 and 2 are also the benchmark arguments and the style IDs given to the lines.
// The band offsets of 2 and -2 correspond to the 4 wide stroke whose two edges the QPainter
// reference draws.
const char* const kStandard =
    "Begin STYLE THICKLINE 1\n LINETHICKNESS = 3\n EDGETHICKNESS = 1\nEnd\n"
    "Begin STYLE MULTIBANDLINE 2\n"
    " Begin BAND\n  OFFSET = 2\n  Begin SEGMENT\n   LENGTH = 10\n  End\n"
    "  Begin SEGMENT\n   COLOR = 0xFFFFFF\n   LENGTH = 10\n  End\n End\n"
    " Begin BAND\n  OFFSET = -2\n  Begin SEGMENT\n   LENGTH = 10\n  End\n"
    "  Begin SEGMENT\n   COLOR = 0xFFFFFF\n   LENGTH = 10\n  End\n End\n"
    "End\n";
const char* const kOther =
    "Begin STYLE MULTIPECK 1\n Begin DASH\n  LENGTH = 2\n End\n Begin GAP\n  LENGTH = 1\n End\n"
    " Begin SPIKE\n  LENGTH = 1\n  DIRECTION = 2\n End\nEnd\n";

// A module that does not load, or lacks the entry point, gives E_FAIL; otherwise the result is
// whatever the module's own registration returns.
HRESULT Register(const char* path) {
    auto* library = com::ModuleLoader::load(path);
    auto entry = library ? library->function<HRESULT (*)()>("DllRegisterServer") : nullptr;
    return entry ? entry() : E_FAIL;
}

// The registry and style files in a scratch folder, the modules registered, the lines laid out.
struct Fixture {
    fs::path folder;
    std::string standard, other;
    std::vector<std::vector<clsDPoint>> lines;
    // True only when all three modules registered. BM_Renderer checks it; BM_QPainter needs
    // nothing but the lines and runs either way.
    bool ok = false;

    Fixture() {
        // An ORBEL_HOME that is already set is used as the folder, and an empty one counts as
        // unset. The variable is settled before the modules register, as the registry is kept in
        // that folder.
        const char* home = std::getenv("ORBEL_HOME");
        folder = home && *home ? fs::path(home) : platform::sys::tempFolder() / "bench_renderers";
        fs::create_directories(folder);
        if (!home || !*home) platform::sys::setEnv("ORBEL_HOME", folder.string());
        standard = (folder / "RENDERER.CFG").string();
        other = (folder / "SLOPES.CFG").string();
        // Each stream is a temporary, so the file is flushed and closed at the end of its
        // statement, before any renderer is asked to read it.
        std::ofstream(standard) << kStandard;
        std::ofstream(other) << kOther;
        // The first registration to fail skips those after it and leaves ok false.
        ok = Register(STRUCTREAD_MODULE) == S_OK && Register(STDRENDER_MODULE) == S_OK &&
             Register(SURVSTYLES_MODULE) == S_OK;
        GetModuleManager()->AddModule("Renderer", 1, "STDRENDER", 0, "StandardExternalRenderer", CLSID_Standard);
        GetModuleManager()->AddModule("Renderer", 2, "ALTSTYLES", 0, "OSRenderer", CLSID_Other);
        lines = RandomScreenLines(kLines, {kWidth, kHeight, 30, 2, 20, 5, 30}, 20261231);
        RendererObjectCounter = 1;
    }
};

// Built on the first call, by whichever benchmark runs first, and shared by the rest. Both
// benchmarks call it ahead of their loops, so the setup is not timed.
Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Seconds per redraw, keyed by style. The library may call a benchmark several times while it
// settles the iteration count; each call overwrites the entry, so the last one stands.
std::map<std::int32_t, double> qpainterSeconds;

// The reference drawing of one style on the image.
void PaintStyle(QPainter& painter, const std::vector<QPolygonF>& shapes, std::int32_t style) {
    if (style == 1) {
        // All the black goes down before any red, so where lines cross no casing covers another
        // line's core.
        painter.setPen(QPen(Qt::black, 4));
        for (const QPolygonF& poly : shapes) painter.drawPolyline(poly);
        painter.setPen(QPen(Qt::red, 3));
        for (const QPolygonF& poly : shapes) painter.drawPolyline(poly);
    } else if (style == 2) {
        QPainterPathStroker stroker;
        // A stroke 4 wide has its edges 2 pixels either side of the line. Its outline is drawn
        // unfilled, which leaves the two rails and the short closing edges at the flat caps.
        stroker.setWidth(4);
        stroker.setJoinStyle(Qt::MiterJoin);
        stroker.setCapStyle(Qt::FlatCap);
        // Width 0 is Qt's cosmetic pen, one pixel wide, so the pattern of 10 and 10 comes out as
        // 10 pixels on and 10 off.
        QPen pen(Qt::black, 0);
        pen.setDashPattern({10, 10});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (const QPolygonF& poly : shapes) {
            QPainterPath path;
            path.addPolygon(poly);
            painter.drawPath(stroker.createStroke(path));
        }
    } else {
        // Qt counts dashes in pen widths: at width 2, 3.78 gives 7.56 pixels and 1.89 gives 3.78.
        // The flat cap keeps those lengths; a square cap would add a pixel to both ends of each
        // dash.
        QPen pen(QColor(0x40, 0x20, 0x20), 2, Qt::CustomDashLine, Qt::FlatCap);
        pen.setDashPattern({3.78, 1.89});  // 2 mm and 1 mm at 3.78 pixels a millimetre, in pen widths
        painter.setPen(pen);
        for (const QPolygonF& poly : shapes) painter.drawPolyline(poly);
    }
}

void BM_QPainter(benchmark::State& state) {
    Fixture& f = TheFixture();
    const auto style = static_cast<std::int32_t>(state.range(0));
    clsViewTransform view;
    // A pixel is 1000 units and y is flipped, with the origin at the top left: the point (500000,
    // 1000000) lands on pixel (500, 80). BM_Renderer sets up the same view, so both draw the same
    // shapes.
    view.SetUnitSizes(0.001, -0.001);
    view.SetScale(1.0);
    view.SetOrigin(clsDPoint(0, kHeight * 1000.0));
    const std::vector<QPolygonF> shapes = DeviceShapes(view.GetTransform(), f.lines);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    double seconds = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        // This clock starts after the background fill and feeds the ratio. The time the library
        // itself reports covers the whole loop body, fill included.
        const auto begin = std::chrono::steady_clock::now();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        PaintStyle(painter, shapes, style);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    qpainterSeconds[style] = seconds / static_cast<double>(state.iterations());
    state.counters["inked"] = InkedPixels(image);
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_Renderer(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) {
        // The loop must not be entered after SkipWithError, hence the return.
        state.SkipWithError("the renderer modules were not registered");
        return;
    }
    const auto style = static_cast<std::int32_t>(state.range(0));
    // Styles 1 and 2 are the standard renderer's (IDs 0-1000), 3 the other's first (2001).
    const std::uint32_t styleID = style == 3 ? 2001u : static_cast<std::uint32_t>(style);
    // Owns the polylines for the whole run; the draw loop passes only raw pointers.
    std::vector<std::unique_ptr<clsPolyline>> objects;
    objects.reserve(f.lines.size());
    for (const auto& points : f.lines) {
        auto line = std::make_unique<clsPolyline>(static_cast<std::int32_t>(objects.size() + 1),
                                                  static_cast<std::int32_t>(points.size()), points.data(), false);
        const std::int32_t ids[] = {SET};
        line->GetPropertyRef()->SetSize(1, ids);
        clsProperty* own = line->GetProperties(SET, 0);
        *own = clsProperty(0x202040, -2, 0, PROPERTY_NO_FILL, 0, 0, 0, clsPropertyFlags{});
        // Set after the assignment above, which replaces the whole property, style included.
        own->SetStyle(styleID);
        objects.push_back(std::move(line));
    }
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    dc->SelectObject(bitmap);
    const gdi::Handle white = gdi::CreateSolidBrush(0xFFFFFF);
    double seconds = 0;
    {
        // The inner block ends the renderer, surface and view before the device context is
        // released. The renderer is declared last because it holds pointers to the other two.
        clsViewTransform view;
        view.SetUnitSizes(0.001, -0.001);
        view.SetScale(1.0);
        view.SetOrigin(clsDPoint(0, kHeight * 1000.0));
        clsGdiSurface surface(dc->handle());
        surface.Set(view.GetTransform());
        clsMapRenderer renderer(nullptr, &view);
        renderer.SetSurface(&surface);
        renderer.SetRect(Rectangle(0, 0, kWidth * 1000.0, kHeight * 1000.0));
        renderer.SetPropertyFilter(SET, 0);
        clsRendererCollection& renderers = *renderer.GetRendererCollection();
        std::int32_t count = 0;
        // The two numbers bound the style IDs this file answers for. The second file starts at
        // 2000, so its style 1 is reached as 2001.
        renderers.Add(com::BStr::from_utf8("StandardExternalRenderer").get(), com::BStr::from_utf8(f.standard).get(), 0,
                      1000, &count);
        renderers.Add(com::BStr::from_utf8("OSRenderer").get(), com::BStr::from_utf8(f.other).get(), 2000, 2999,
                      &count);
        for (auto _ : state) {
            dc->FillRect({0, 0, kWidth, kHeight}, white);
            const auto begin = std::chrono::steady_clock::now();
            // Begin and End are timed with the objects, as the painter's construction and end are
            // in the reference.
            renderer.Begin();
            for (const auto& object : objects) renderer.DrawObject(object.get());
            renderer.End();
            benchmark::DoNotOptimize(qimage(dc->surface()).constBits());
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        }
    }
    const double ours = seconds / static_cast<double>(state.iterations());
    state.counters["inked"] = InkedPixels(qimage(dc->surface()));
    // Without a reference run, as when a filter leaves it out, the lookup gives 0 and no ratio is
    // shown. Otherwise 30 ms against 20 ms reads 1.5, so above 1 means slower than QPainter.
    if (qpainterSeconds[style] > 0) state.counters["x QPainter"] = ours / qpainterSeconds[style];
    state.SetItemsProcessed(state.iterations() * kLines);
    gdi::DeleteObject(white);
    // The context goes before the bitmap, since GDI does not delete a bitmap that is still
    // selected into one.
    dc.reset();
    gdi::DeleteObject(bitmap);
}

}  // namespace

// 1 THICKLINE, 2 two-band MULTIBANDLINE, 3 MULTIPECK; each reference first.
BENCHMARK(BM_QPainter)->Arg(1)->Unit(benchmark::kMillisecond);
// Benchmarks run in the order they are registered, so the reference time for this style is already
// stored when this one looks it up.
BENCHMARK(BM_Renderer)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Renderer)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Renderer)->Arg(3)->Unit(benchmark::kMillisecond);
