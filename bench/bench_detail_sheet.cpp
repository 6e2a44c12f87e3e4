// The detail-sheet window stepping through 200 sheets (tile sources of one "DS" group, each
// one square area): each step zooms to the whole sheet, shows only its area and names it in
// the panels, then the view paints. The reference, in the same run on the same view: the
// view zoomed to the same scales and centres with IMapView.ZoomTo alone, then painted. The
// reference runs first; the window's step carries "x ZoomTo" (its time / the reference's).
// Offscreen unless a platform is set.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/loop_clock.h"
#include "bench/mainwin_bench.h"
#include "bench/scratch_folder.h"
#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmDetailSheet.h"

namespace {

namespace com = platform::com;
namespace fs = std::filesystem;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Variant;

constexpr int kSheets = 200;
constexpr double kSide = 100000;

const fs::path& Folder() {
    static const fs::path folder = benchFolder("bench_detail_sheet");
    return folder;
}

struct Shown {
    double zoom, x, y;
};

// The program with 200 sheets in a grid of 20 columns, the window open on them; the scale
// and centre each step shows, recorded in a first pass.
frmDetailSheet* Window(std::vector<Shown>* shown = nullptr) {
    static std::vector<Shown> steps;
    static frmDetailSheet* window = [] () -> frmDetailSheet* {
        const std::string home = Folder().string() + "/";
        OpenBenchProgram(home);
        m::MinZoomScale = 50;
        m::MaxZoomScale = 5000000;
        m::CurrentDatasourceGroup = "B";
        {
            std::ofstream registry(home + "sources.ini");
            for (int i = 0; i < kSheets; ++i)
                registry << "[DSB:s" << i << "]\nType=3\nConnect=tile.ntf " << (i % 20) * kSide * 1.5 << " "
                         << (i / 20) * kSide * 1.5 << " " << kSide << " " << kSide << "\n";
        }
        const com::Late document(m::MapDocument);
        std::vector<clsDetailSheet> sheets;
        for (int i = 0; i < kSheets; ++i) {
            const std::string name = "DSB:s" + std::to_string(i);
            if (vb::CLng(document.call("ConnectTo", {Variant::from_utf8(name)})) != 0) return nullptr;
            const com::Late found(document.call(
                "AreasContaining",
                {Variant((i % 20) * kSide * 1.5 + kSide / 2), Variant((i / 20) * kSide * 1.5 + kSide / 2)}));
            found.call("First");
            clsDetailSheet sheet;
            sheet.Name = name;
            sheet.VisibleName = "Sheet " + std::to_string(i);
            sheet.Visible = i == 0;
            for (std::int32_t id = vb::CLng(found.call("Next")); id != -1; id = vb::CLng(found.call("Next")))
                if (id > 1) sheet.AreaID = id;
            if (sheet.AreaID < 0) return nullptr;
            sheets.push_back(sheet);
        }
        frmDetailSheet& opened = frmDetailSheet::Open(sheets);
        const com::Late view = opened.View();
        for (int i = 0; i < kSheets; ++i) {
            opened.ExecuteCommand("DETAILSHEETSPIN_SPINUP", 0);
            steps.push_back({vb::CDbl(view.get("Zoom")),
                             vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2,
                             vb::CDbl(view.get("Bottom")) + vb::CDbl(view.get("Height")) / 2});
        }
        return &opened;
    }();
    if (shown) *shown = steps;
    return window;
}

double g_Reference = 0;

void BM_DetailSheets_ZoomToAlone(benchmark::State& state) {
    std::vector<Shown> steps;
    frmDetailSheet* window = Window(&steps);
    if (!window) return state.SkipWithError("the sheets");
    const com::Late view = window->View();
    LoopClock clock;
    for (auto _ : state) {
        for (const Shown& s : steps) {
            view.call("ZoomTo", {Variant(s.zoom), Variant(s.x), Variant(s.y)});
            view.call("Paint", {Variant(std::int32_t{-1})});
        }
    }
    g_Reference = clock.PerIteration(state);
    state.counters["sheets"] = kSheets;
}
BENCHMARK(BM_DetailSheets_ZoomToAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DetailSheets_Window(benchmark::State& state) {
    frmDetailSheet* window = Window();
    if (!window) return state.SkipWithError("the sheets");
    const com::Late view = window->View();
    LoopClock clock;
    for (auto _ : state) {
        for (int i = 0; i < kSheets; ++i) {
            window->ExecuteCommand("DETAILSHEETSPIN_SPINUP", 0);
            view.call("Paint", {Variant(std::int32_t{-1})});
        }
    }
    const double ours = clock.PerIteration(state);
    state.counters["sheets"] = kSheets;
    if (g_Reference > 0) state.counters["x ZoomTo"] = ours / g_Reference;
}
BENCHMARK(BM_DetailSheets_Window)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
