// Importing HP-GL: one generated 20 MB plot of pen-down polylines, arcs, circles and labels.
// Ours: the pen-plotter import module, registered and chosen by the import sink, importing
// the plot into a bare area of a new document. The reference, in the same run on the same
// file: Debian's hp2xx converting the plot to a vector drawing (DXF). hp2xx is a converter,
// not an importer (no library in Debian reads HP-GL): it parses the same commands and
// writes their geometry out, where ours makes map objects through the sink. The reference
// runs first; ours carries "x hp2xx" (our time / hp2xx's).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/loop_clock.h"
#include "bench/module_import.h"
#include "platform/sys/sys.h"

namespace {

namespace fs = std::filesystem;

constexpr CLSID CLSID_HPGLImporter{0xB3BFC6EF, 0x59F6, 0xEEAD, {0x5D, 0x3D, 0x60, 0x7D, 0x08, 0x32, 0x65, 0xFB}};
constexpr std::size_t PLOT_BYTES = 20u * 1024u * 1024u;

struct Plot {
    fs::path folder;
    std::string path;
    std::int64_t lines = 0, arcs = 0, labels = 0;
};

// The plot and its settings, made once: 20-point pen-down runs on four pens and two line
// types, with an arc, a circle and a label every tenth run.
const Plot& ThePlot() {
    static const Plot plot = [] {
        Plot p;
        const char* home = std::getenv("ORBEL_HOME");
        p.folder = home && *home ? fs::path(home) : platform::sys::tempFolder() / "bench_penplot";
        fs::create_directories(p.folder);
        if (!home || !*home) platform::sys::setEnv("ORBEL_HOME", p.folder.string());
        std::ofstream(p.folder / "penplot_in.ini")
            << "[General]\nMaxPrologue=512\n[Pens]\n1=FF\n2=FF00\n3=FF0000\n4=808080\n[LineTypes]\n0=0\n1=1\n";
        p.path = (p.folder / "bench.hpg").string();
        std::string text = "IN;SP1;";
        text.reserve(PLOT_BYTES + 4096);
        std::uint32_t seed = 12345;
        auto next = [&seed](std::uint32_t range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % range);
        };
        for (std::int64_t run = 0; text.size() < PLOT_BYTES; ++run) {
            if (run % 50 == 0) text += "SP" + std::to_string(1 + run / 50 % 4) + ";LT" + std::to_string(run / 200 % 2) + ";";
            int x = next(10000), y = next(7000);
            text += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD";
            for (int i = 0; i < 20; ++i) {
                x += next(41) - 20;
                y += next(41) - 20;
                text += std::to_string(x) + "," + std::to_string(y) + (i == 19 ? ";" : ",");
            }
            ++p.lines;
            if (run % 10 == 0) {
                text += "AA" + std::to_string(x + 50) + "," + std::to_string(y) + ",120;CI25;PU;LBPoint " +
                        std::to_string(run) + "\x03";
                p.arcs += 2;
                ++p.labels;
            }
        }
        text += "PU;SP0;";
        std::ofstream(p.path, std::ios::binary) << text;
        return p;
    }();
    return plot;
}

double g_Reference = 0;

void BM_HpglImport_Hp2xx(benchmark::State& state) {
    const Plot& plot = ThePlot();
    if (std::system("command -v hp2xx > /dev/null 2>&1") != 0) return state.SkipWithError("no hp2xx");
    const std::string command =
        "hp2xx -q -m dxf -f '" + (plot.folder / "bench.dxf").string() + "' '" + plot.path + "' > /dev/null 2>&1";
    LoopClock clock;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("hp2xx failed");
    g_Reference = clock.PerIteration(state);
    state.counters["MB"] = static_cast<double>(fs::file_size(plot.path)) / 1048576.0;
}

void BM_HpglImport_Ours(benchmark::State& state) {
    const Plot& plot = ThePlot();
    const ModuleImportTimes times =
        TimeModuleImport(state, PENPLOT_IN_MODULE, "PENPLOT_IN", CLSID_HPGLImporter, plot.folder, "penplot", plot.path);
    if (times.perIteration <= 0) return;
    state.counters["objects"] = static_cast<double>(times.objects);
    state.counters["expected"] = static_cast<double>(plot.lines + plot.arcs + plot.labels);
    if (g_Reference > 0) state.counters["x hp2xx"] = times.perIteration / g_Reference;
}

}  // namespace

BENCHMARK(BM_HpglImport_Hp2xx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HpglImport_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
