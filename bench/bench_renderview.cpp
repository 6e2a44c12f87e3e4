// The map server's output of a view against drawing it directly, in one run: RenderView of a
// 2000 x 2000 pixel window of a native document of 20,000 polylines (2-20 vertices) into a
// metafile left on the clipboard (its bytes and the area list included), the playback of
// that metafile into a 2000 x 2000 image, and a direct DrawMap of the same view into an image
// of that size (the reference). The two ours carry "x DrawMap" (our time / the reference's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/native_area.h"
#include "bench/qt_app.h"
#include "bench/scratch_folder.h"
#include "bench/screen_lines.h"
#include "bench/timed_body.h"
#include "core/view/COREVIEW.h"
#include "core/view/SURFACE.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/win/clipboard.h"

namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

constexpr int kSize = 2000;
constexpr int kLines = 20000;

// The system clipboard left alone: the session store alone is timed.
class NoSystemClipboard : public win::SystemClipboard {
public:
    win::SystemClipboardContent read() override { return {}; }
    void write(const win::SystemClipboardContent&) override {}
};

struct Fixture {
    NativeAreaDocument area{"bench_renderview"};
    clsCoreView* view = nullptr;  // kept to the end: its going would take the document
    NoSystemClipboard system;
    bool ok = false;

    Fixture() {
        BenchGuiApp();
        setenv("ORBEL_HOME", benchFolder("bench_renderview").c_str(), 1);
        win::setSystemClipboardForTests(&system);
        view = new clsCoreView;
        view->SetClientSize(kSize, kSize);
        view->SetDocument(area.doc);
        view->SetZoom(1000.0 * view->GetTransform().GetUnitX());
        view->MoveReferencePoint(clsDPoint(0, kSize * 1000.0), 1);
        ok = area.AddPolylines(RandomScreenLines(kLines, {kSize, kSize, 30, 2, 20, 5, 30}, 20261220));
        if (clsDatasource* source = area.native ? area.native->GetNextDatasource(nullptr) : nullptr)
            source->SetAttributes(dsrcAttrEditable);
    }
    // The whole view at its own scale on the screen's pixel.
    clsCoreView::clsViewRequest Request() const {
        clsCoreView::clsViewRequest r;
        r.selector = 1;
        r.scale = view->GetZoom();
        r.centreX = view->GetCentre().x / 1000.0;
        r.centreY = view->GetCentre().y / 1000.0;
        r.width = r.height = kSize;
        return r;
    }
};

Fixture& TheFixture() { return LivingFixture<Fixture>(); }

double drawMapSeconds = 0;

void Compare(benchmark::State& state, double ours) {
    if (drawMapSeconds > 0) state.counters["x DrawMap"] = ours / drawMapSeconds;
}

void BM_DrawMap(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) return state.SkipWithError("the native document took the lines not");
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(kSize, kSize, 1, 32, nullptr);
    dc->SelectObject(bitmap);
    {
        clsGdiSurface surface(dc->handle());
        drawMapSeconds = Timed(state, [&] {
            f.view->DrawMap(&surface, nullptr, 0);
            benchmark::DoNotOptimize(dc->surface().constBits());
        });
    }
    dc.reset();
    gdi::DeleteObject(bitmap);
}

void BM_RenderView(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) return state.SkipWithError("the native document took the lines not");
    bool done = true;
    Compare(state, Timed(state, [&] {
                clsCoreView::clsViewRequest request = f.Request();
                clsCoreView::clsPenRecord pen;
                done = f.view->RenderView(&request, clsCoreView::clsOutputRequest{}, &pen) && done;
            }));
    if (!done) state.SkipWithError("RenderView failed");
}

void BM_PlayMetafile(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) return state.SkipWithError("the native document took the lines not");
    clsCoreView::clsViewRequest request = f.Request();
    clsCoreView::clsPenRecord pen;
    f.view->RenderView(&request, clsCoreView::clsOutputRequest{}, &pen);
    std::optional<std::string> bytes;
    if (auto clipboard = win::Clipboard::open(0)) bytes = clipboard->get(win::CF_ENHMETAFILE);
    if (!bytes) return state.SkipWithError("no metafile on the clipboard");
    const gdi::Handle metafile = gdi::SetEnhMetaFileBits(static_cast<std::uint32_t>(bytes->size()),
                                                         reinterpret_cast<const std::uint8_t*>(bytes->data()));
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(kSize, kSize, 1, 32, nullptr);
    dc->SelectObject(bitmap);
    const gdi::RectL rect{0, 0, kSize, kSize};
    Compare(state, Timed(state, [&] {
                dc->PlayEnhMetaFile(metafile, &rect);
                benchmark::DoNotOptimize(dc->surface().constBits());
            }));
    state.counters["bytes"] = static_cast<double>(bytes->size());
    dc.reset();
    gdi::DeleteObject(bitmap);
    gdi::DeleteEnhMetaFile(metafile);
}

}  // namespace

BENCHMARK(BM_DrawMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayMetafile)->Unit(benchmark::kMillisecond);
