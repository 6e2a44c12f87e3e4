// Importing one generated 50 MB DXF drawing (three layers, two blocks; lines, polylines with
// bulges, texts and inserts of the blocks, every entity with a handle) through both import
// modules that read DXF: the CAD drawing import module (DWGMOD, through the drawing toolkit)
// and the DXF import module (DRAWEX_IN, through the engine's DXF parser), each registered and
// chosen by the import sink, into a bare area of a new document. The reference, in the same
// run on the same file: GDAL's DXF driver opening it and reading every feature with its
// geometry into memory. The reference runs first; each module carries "x gdal" (its time /
// GDAL's).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/dxf_drawings.h"
#include "bench/loop_clock.h"
#include "bench/module_import.h"
#include "platform/sys/sys.h"

namespace {

namespace fs = std::filesystem;

constexpr CLSID CLSID_AutoCADImporter{0x369D6B40, 0x14C5, 0xD284, {0xBE, 0xB8, 0xAB, 0xBF, 0xBE, 0x93, 0x86, 0x9B}};
constexpr CLSID CLSID_DXFImporter{0x2E375369, 0x002A, 0xCC7A, {0x96, 0x91, 0x75, 0x4E, 0xC2, 0xC8, 0xE9, 0x93}};
// The entity loop tests this size only between rounds, so the finished file runs slightly past
// 52,428,800 bytes.
constexpr std::size_t DRAWING_BYTES = 50u * 1024u * 1024u;

// The counts are tallied while the text is generated. They cover top-level entities only: vertices
// and the contents of the two blocks are left out.
struct CadDrawing {
    fs::path folder;
    std::string path;
    std::int64_t lines = 0, polylines = 0, texts = 0, inserts = 0;
};

// The drawing, written once.
const CadDrawing& TheDrawing() {
    // The static initializer runs on the first call, so that call pays for generating the drawing.
    // Callers fetch the drawing before they start a timed run.
    static const CadDrawing drawing = [] {
        CadDrawing d;
        const char* home = std::getenv("ORBEL_HOME");
        // An ORBEL_HOME that is set but empty counts as unset. In that case the temporary folder
        // is used and published through the variable below, so code that reads the variable later
        // finds the same folder.
        d.folder = home && *home ? fs::path(home) : platform::sys::tempFolder() / "bench_dxf_modules";
        fs::create_directories(d.folder / "symbols");
        if (!home || !*home) platform::sys::setEnv("ORBEL_HOME", d.folder.string());
        for (const char* symbols : {"orbelgis.sym", "markers.sym", "template.sym"})
            std::ofstream(d.folder / "symbols" / symbols, std::ios::binary);
        d.path = (d.folder / "bench.dxf").string();

        std::string text;
        // The extra 64 KB holds the last round and the closing records, so the string does not
        // have to grow while it is filled.
        text.reserve(DRAWING_BYTES + 65536);
        // A DXF group is two lines, the code and then its value; everything in the drawing goes
        // through here.
        const auto pair = [&text](int code, const std::string& value) {
            text += std::to_string(code);
            text += '\n';
            text += value;
            text += '\n';
        };
        // Three decimals fit easily in 32 bytes, as the largest coordinates are a little over
        // 10000.
        const auto number = [](double v) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.3f", v);
            return std::string(buffer);
        };
        std::uint32_t handle = 0x100;
        // One counter serves block contents, entities, vertices and SEQEND records, so no handle
        // repeats. They run in hexadecimal from 100: after 109 comes 10A.
        const auto handled = [&] {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%X", handle++);
            pair(5, buffer);
        };
        std::uint32_t seed = 20261231;
        // A linear congruential generator with a fixed seed, relying on unsigned wraparound. The
        // low 8 bits are dropped because they repeat with a short period. The result lies in [0,
        // range): a remainder of 500000 with range 50 gives 25.
        const auto next = [&seed](double range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<double>((seed >> 8) % 1000000u) / 1000000.0 * range;
        };
        // DXF spaces the coordinates of one point ten codes apart: code 11 writes x as 11, y as 21
        // and a zero z as 31.
        const auto at = [&](int code, double x, double y) {
            pair(code, number(x));
            pair(code + 10, number(y));
            pair(code + 20, "0.0");
        };

        pair(0, "SECTION");
        pair(2, "HEADER");
        pair(9, "$ACADVER");
        // AC1009 is the R12 format, where $HANDLING set to 1 announces that entities carry
        // handles. It also explains the POLYLINE, VERTEX and SEQEND form used below.
        pair(1, "AC1009");
        pair(9, "$HANDLING");
        pair(70, "1");
        pair(0, "ENDSEC");
        pair(0, "SECTION");
        pair(2, "TABLES");
        pair(0, "TABLE");
        pair(2, "LAYER");
        // The count must match the number of LAYER records in the loop that follows.
        pair(70, "3");
        for (const char* layer : {"ROADS", "WATER", "NAMES"}) {
            pair(0, "LAYER");
            pair(2, layer);
            pair(70, "0");
            pair(62, "3");
            pair(6, "CONTINUOUS");
        }
        pair(0, "ENDTAB");
        pair(0, "ENDSEC");
        pair(0, "SECTION");
        pair(2, "BLOCKS");
        // Block contents sit on layer 0, which by DXF convention takes on the layer of the insert,
        // here NAMES.
        for (const char* block : {"TREE", "SIGN"}) {
            pair(0, "BLOCK");
            pair(8, "0");
            pair(2, block);
            pair(70, "0");
            at(10, 0, 0);
            pair(3, block);
            pair(0, "CIRCLE");
            pair(8, "0");
            handled();
            at(10, 0, 0);
            pair(40, "0.5");
            for (int i = 0; i < 2; ++i) {
                pair(0, "LINE");
                pair(8, "0");
                handled();
                at(10, 0, i);
                at(11, 1, i + 1);
            }
            pair(0, "ENDBLK");
            pair(8, "0");
        }
        pair(0, "ENDSEC");
        pair(0, "SECTION");
        pair(2, "ENTITIES");
        // Each round adds one line, one polyline, one text and one insert, so the four counts stay
        // equal.
        while (text.size() < DRAWING_BYTES) {
            const double x = next(10000.0), y = next(10000.0);
            pair(0, "LINE");
            pair(8, "ROADS");
            handled();
            at(10, x, y);
            at(11, x + next(50.0), y + next(50.0));
            ++d.lines;
            pair(0, "POLYLINE");
            pair(8, "WATER");
            handled();
            // Flag 66 says that VERTEX records follow, up to the SEQEND.
            pair(66, "1");
            at(10, 0, 0);
            // The counter is raised only after the polyline is written, so numbers 0, 4, 8 and so
            // on are closed.
            pair(70, d.polylines % 4 == 0 ? "1" : "0");
            for (int v = 0; v < 8; ++v) {
                pair(0, "VERTEX");
                pair(8, "WATER");
                handled();
                at(10, x + v * 5.0, y + next(10.0));
                // A bulge is the tangent of a quarter of the arc's angle, so 0.4 bends the segment
                // leaving vertices 1, 3 and 5 by about 87 degrees. The one on vertex 7 shapes the
                // closing segment of a closed polyline.
                if (v % 2 == 1) pair(42, "0.4");
            }
            pair(0, "SEQEND");
            pair(8, "WATER");
            handled();
            ++d.polylines;
            pair(0, "TEXT");
            pair(8, "NAMES");
            handled();
            at(10, x + 1.0, y + 1.0);
            pair(40, "2.5");
            pair(1, "NAME " + std::to_string(d.texts));
            pair(50, number(next(360.0)));
            ++d.texts;
            pair(0, "INSERT");
            pair(8, "NAMES");
            handled();
            pair(2, d.inserts % 2 == 0 ? "TREE" : "SIGN");
            at(10, x + 2.0, y + 2.0);
            // In an INSERT, codes 41 and 42 are the x and y scales, so the block's circle of
            // radius 0.5 is placed with radius 1.
            pair(41, "2.0");
            pair(42, "2.0");
            pair(50, number(next(360.0)));
            ++d.inserts;
        }
        pair(0, "ENDSEC");
        pair(0, "EOF");
        // Binary mode keeps the line ends as written, and the temporary stream closes at the end
        // of this statement, before anyone can read the path.
        std::ofstream(d.path, std::ios::binary) << text;
        return d;
    }();
    return drawing;
}

// Seconds per iteration of the GDAL run. It stays 0 when that benchmark is filtered out, and the
// ratio is then omitted.
double g_Reference = 0;

void Count(benchmark::State& state) {
    const CadDrawing& d = TheDrawing();
    state.counters["MB"] = static_cast<double>(fs::file_size(d.path)) / (1024.0 * 1024.0);
    state.counters["entities"] = static_cast<double>(d.lines + d.polylines + d.texts + d.inserts);
}

void BM_DxfModules_Gdal(benchmark::State& state) {
    const CadDrawing& d = TheDrawing();
    g_Reference = RunGdalReference(state, {d.path});
    state.counters.erase("files");
    Count(state);
}

void RunModule(benchmark::State& state, const char* module, const char* name, const CLSID& clsid,
               const std::string& stem) {
    const CadDrawing& d = TheDrawing();
    const ModuleImportTimes times = TimeModuleImport(state, module, name, clsid, d.folder, stem, d.path);
    Count(state);
    state.counters["objects"] = static_cast<double>(times.objects);
    // A ratio of 2 means the module took twice as long as GDAL.
    if (g_Reference > 0 && times.perIteration > 0) state.counters["x gdal"] = times.perIteration / g_Reference;
}

void BM_DxfModules_DwgIn(benchmark::State& state) {
    RunModule(state, DWG_IN_MODULE, "DWGMOD", CLSID_AutoCADImporter, "dwg_in");
}

void BM_DxfModules_DrawexIn(benchmark::State& state) {
    RunModule(state, DRAWEX_IN_MODULE, "DRAWEX_IN", CLSID_DXFImporter, "drawex_in");
}

}  // namespace

// Registration order is run order, so the reference must stay first.
BENCHMARK(BM_DxfModules_Gdal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DxfModules_DwgIn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DxfModules_DrawexIn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
