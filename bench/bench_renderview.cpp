// The map server's output of a view against drawing it directly, in one run: RenderView of a
// 2000 x 2000 pixel window into a metafile left on the clipboard (its bytes and the area list
// included), the playback of that metafile into a 2000 x 2000 image, and a direct DrawMap of
// the same view into an image of that size (the reference). Two inputs: a native document of
// 20,000 polylines (2-20 vertices), and the map host's sample shown whole. The two ours carry
// "x DrawMap" (our time / the same input's reference).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/native_area.h"
#include "bench/qt_app.h"
#include "bench/scratch_folder.h"
#include "bench/screen_lines.h"
#include "bench/timed_body.h"
#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/SURFACE.h"
#include "core/view/maphost/SAMPLE.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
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

// The application, a home of the run's own and the session clipboard alone, once.
void BenchEnvironment() {
    static const bool done = [] {
        BenchGuiApp();
        setenv("ORBEL_HOME", benchFolder("bench_renderview").c_str(), 1);
        static NoSystemClipboard system;
        win::setSystemClipboardForTests(&system);
        return true;
    }();
    (void)done;
}

struct Fixture {
    NativeAreaDocument area{"bench_renderview"};
    clsCoreView* view = nullptr;  // kept to the end: its going would take the document
    bool ok = false;

    Fixture() {
        BenchEnvironment();
        view = new clsCoreView;
        view->SetClientSize(kSize, kSize);
        view->SetDocument(area.doc);
        view->SetZoom(1000.0 * view->GetTransform().GetUnitX());
        view->MoveReferencePoint(clsDPoint(0, kSize * 1000.0), 1);
        ok = area.AddPolylines(RandomScreenLines(kLines, {kSize, kSize, 30, 2, 20, 5, 30}, 20261220));
        if (clsDatasource* source = area.native ? area.native->GetNextDatasource(nullptr) : nullptr)
            source->SetAttributes(dsrcAttrEditable);
    }
};

// The sample as the map host opens it: a working copy, its settings, the whole sheet in view.
struct SampleFixture {
    clsCoreDoc* doc = new clsCoreDoc;  // kept to the end, like the view
    clsCoreView* view = nullptr;
    bool ok = false;

    SampleFixture() {
        BenchEnvironment();
        GetCoreApp()->SetDoc(doc);
        const std::filesystem::path sample = ORBEL_SAMPLE_FOLDER;
        std::string error;
        if (!maphost::PrepareWorkingCopy(sample, benchFolder("bench_renderview") / "sample", &error) ||
            !maphost::OpenSample(*doc, &error)) {
            std::fprintf(stderr, "the sample: %s\n", error.c_str());
            return;
        }
        view = new clsCoreView;
        view->SetClientSize(kSize, kSize);
        view->SetDocument(doc);
        maphost::ShowWholeDocument(*view);
        ok = true;
    }
};

struct Synthetic {
    static clsCoreView* View() {
        Fixture& f = LivingFixture<Fixture>();
        return f.ok ? f.view : nullptr;
    }
    static inline double drawMapSeconds = 0;
};
struct Sample {
    static clsCoreView* View() {
        SampleFixture& f = LivingSample();
        return f.ok ? f.view : nullptr;
    }
    static SampleFixture& LivingSample() {
        static SampleFixture* fixture = new SampleFixture();
        return *fixture;
    }
    static inline double drawMapSeconds = 0;
};

// The whole view at its own scale on the screen's pixel.
clsCoreView::clsViewRequest Request(const clsCoreView& view) {
    clsCoreView::clsViewRequest r;
    r.selector = 1;
    r.scale = view.GetZoom();
    r.centreX = view.GetCentre().x / 1000.0;
    r.centreY = view.GetCentre().y / 1000.0;
    const Rectangle extent = view.GetViewExtent();
    r.width = extent.Width() / 1000.0;
    r.height = extent.Height() / 1000.0;
    return r;
}

template <typename Input>
void Compare(benchmark::State& state, double ours) {
    if (Input::drawMapSeconds > 0) state.counters["x DrawMap"] = ours / Input::drawMapSeconds;
}

constexpr const char* kNoInput = "the input did not open";

template <typename Input>
void BM_DrawMap(benchmark::State& state) {
    clsCoreView* view = Input::View();
    if (!view) return state.SkipWithError(kNoInput);
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(kSize, kSize, 1, 32, nullptr);
    dc->SelectObject(bitmap);
    {
        clsGdiSurface surface(dc->handle());
        Input::drawMapSeconds = Timed(state, [&] {
            view->DrawMap(&surface, nullptr, 0);
            benchmark::DoNotOptimize(qimage(dc->surface()).constBits());
        });
    }
    dc.reset();
    gdi::DeleteObject(bitmap);
}

template <typename Input>
void BM_RenderView(benchmark::State& state) {
    clsCoreView* view = Input::View();
    if (!view) return state.SkipWithError(kNoInput);
    bool done = true;
    Compare<Input>(state, Timed(state, [&] {
                clsCoreView::clsViewRequest request = Request(*view);
                clsCoreView::clsPenRecord pen;
                done = view->RenderView(&request, clsCoreView::clsOutputRequest{}, &pen) && done;
            }));
    if (!done) state.SkipWithError("RenderView failed");
}

template <typename Input>
void BM_PlayMetafile(benchmark::State& state) {
    clsCoreView* view = Input::View();
    if (!view) return state.SkipWithError(kNoInput);
    clsCoreView::clsViewRequest request = Request(*view);
    clsCoreView::clsPenRecord pen;
    view->RenderView(&request, clsCoreView::clsOutputRequest{}, &pen);
    std::optional<std::string> bytes;
    if (auto clipboard = win::Clipboard::open(0)) bytes = clipboard->get(win::CF_ENHMETAFILE);
    if (!bytes) return state.SkipWithError("no metafile on the clipboard");
    const gdi::Handle metafile = gdi::SetEnhMetaFileBits(static_cast<std::uint32_t>(bytes->size()),
                                                         reinterpret_cast<const std::uint8_t*>(bytes->data()));
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(kSize, kSize, 1, 32, nullptr);
    dc->SelectObject(bitmap);
    const gdi::RectL rect{0, 0, kSize, kSize};
    Compare<Input>(state, Timed(state, [&] {
                dc->PlayEnhMetaFile(metafile, &rect);
                benchmark::DoNotOptimize(qimage(dc->surface()).constBits());
            }));
    state.counters["bytes"] = static_cast<double>(bytes->size());
    dc.reset();
    gdi::DeleteObject(bitmap);
    gdi::DeleteEnhMetaFile(metafile);
}

}  // namespace

// The sample first: after the synthetic document it does not restore. Its settings are the
// process's from then on and the synthetic figures feel them (about ten times slower here):
// compare those from a run filtered to "Synthetic".
BENCHMARK_TEMPLATE(BM_DrawMap, Sample)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RenderView, Sample)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PlayMetafile, Sample)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DrawMap, Synthetic)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RenderView, Synthetic)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PlayMetafile, Synthetic)->Unit(benchmark::kMillisecond);
