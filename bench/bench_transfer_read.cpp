// Reading the transfer formats: a DXF file of 100,000 polylines of 20 vertices (random, fixed
// seed, over a 100 km square) and an NTF file of the same lines a twentieth the size, each
// written once by our writer. Ours: clsDXFReader reading the DXF file into an area, and
// clsNTFReader::ReadIntoArea the NTF file (the features made are deleted after each pass).
// The references, in the same run on the same files: GDAL's driver in this process opening
// the file and fetching every feature and its points, and `ogr2ogr -f Memory` as a child
// process, as a user would run it. The references run first; ours carry "x gdal" (our time /
// the in-process reference's) and "x ogr2ogr".
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/loop_clock.h"
#include "core/document/COREDOC.h"
#include "core/exchange/DXFR.h"
#include "core/exchange/DXFW.h"
#include "core/exchange/NOTICES.h"
#include "core/exchange/NTF2W.h"
#include "core/exchange/NTFREAD.h"
#include "core/objects/AREA.h"
#include "core/objects/POLYLINE.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/sys/sys.h"
#include "platform/ui/prompter.h"

namespace {

namespace fs = std::filesystem;

// Times the reading of one DXF and one NTF file by three routes: GDAL in this process, an ogr2ogr
// child process, and clsDXFReader or clsNTFReader. The first case to run creates both files
// through TheFiles(), and later cases reuse them. The reference cases leave their seconds per
// iteration in g_Gdal and g_Ogr2ogr, indexed 0 for DXF and 1 for NTF, and Ratios() divides our
// time by them. The order of registration at the end therefore matters: a reference that runs
// after our case, or not at all, gives it no ratio.
constexpr int LINES = 100000;
constexpr int VERTICES = 20;

// Coordinates are in micrometres: 100000e6 is 100 km, and flooring to multiples of 1000 leaves
// whole millimetres. Only the first vertex is sure to lie in the square; each later one moves up
// to 50 m along either axis, so the twentieth can be 19 * 50 = 950 m away from it. IDs run from 1.
std::vector<std::unique_ptr<clsPolyline>> RandomLines() {
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> where(0.0, 100000e6);
    std::uniform_real_distribution<double> step(-50e6, 50e6);
    std::vector<std::unique_ptr<clsPolyline>> lines;
    std::vector<clsDPoint> points(VERTICES);
    for (int i = 0; i < LINES; ++i) {
        double x = std::floor(where(random) / 1000) * 1000, y = std::floor(where(random) / 1000) * 1000;
        for (clsDPoint& p : points) {
            p = clsDPoint(x, y);
            x += std::floor(step(random) / 1000) * 1000;
            y += std::floor(step(random) / 1000) * 1000;
        }
        lines.push_back(std::make_unique<clsPolyline>(i + 1, VERTICES, points.data(), false));
    }
    return lines;
}

// Stands in for a host program that answers the writers' requests for attribute rows; other
// notifications are ignored. The reply goes back in the request itself: one id gets a row straight
// away, the table name "?" is replaced by LAYERS with one row, and any other name is cleared and
// gets no row.
void Answer(std::int32_t code, void* parameter, void*, void*, bool*) {
    if (code != EXPORT_NOTIFY_ROWS) return;
    auto* request = static_cast<clsRowsRequest*>(parameter);
    if (request->id == 0x7fffffff) {
        request->rows.push_back("NAME=Roads");
    } else if (request->table == "?") {
        request->table = "LAYERS";
        request->rows.push_back("NAME=Roads");
    } else {
        request->table.clear();
    }
}

// The run's folder with both files, written once by our writers; the working folder moves
// there (the DXF writer's temporaries go to it).
struct Files {
    // The process id in the folder's name keeps runs going on at the same time out of each other's
    // files. The old working folder has to be noted before the move, as the destructor returns to
    // it.
    Files() : folder(platform::sys::tempFolder() / ("bench_transfer_read_" + std::to_string(::getpid()))) {
        platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
        dxf = (folder / "lines.dxf").string();
        ntf = (folder / "lines.ntf").string();
        clsCoreDoc doc;
        auto lines = RandomLines();
        int listener = 0;
        {
            clsDXFWriter writer(false, true, false, 1e-6, 3);
            bool ok = writer.Open(dxf.c_str());
            // The address of listener serves only as the key under which the handler is added and
            // later removed; its value is never used.
            writer.AddHandler(&listener, &Answer);
            ok = ok && writer.BeginFeatures(&doc, nullptr, LINES);
            // Once ok is false the remaining calls are skipped, but the handler is still removed
            // and the writer closed.
            for (auto& line : lines) ok = ok && writer.WriteFeature(line.get());
            written = ok && writer.Finish();
            writer.RemoveHandler(&listener);
            writer.Close();
        }
        {
            clsArea area("bench", 0x10002, false);
            area.SetSheetName("TQ0000");
            clsNTFWriter writer(false, 0.001);
            bool ok = writer.Open(ntf.c_str());
            writer.AddHandler(&listener, &Answer);
            ok = ok && writer.BeginFeatures(&doc, LINES) && writer.BeginArea(&doc, &area);
            // The NTF lines a twentieth the size: the writer's coordinate fields (8 columns of
            // millimetres) hold less than 10 km, and the lines stray past their square.
            std::vector<clsDPoint> points(VERTICES);
            for (auto& line : lines) {
                for (clsDPoint& p : points) {
                    line->GetPoint(static_cast<std::int32_t>(&p - points.data()), &p);
                    // Divides by 20 and rounds down to a whole millimetre in one step: 12,345,000
                    // (12.345 m) / 20000 is 617.25, floored to 617, giving 617,000 (0.617 m). The
                    // far edge of the square comes to 5 km, so the strays stay well within the
                    // field.
                    p = clsDPoint(std::floor(p.x / 20000) * 1000, std::floor(p.y / 20000) * 1000);
                }
                clsPolyline small(line->GetID(), VERTICES, points.data(), false);
                small.SetAreaID(area.GetAreaID());
                ok = ok && writer.WriteFeature(&small);
            }
            // True only if both files were finished; the cases test this flag and skip with an
            // error when it is false.
            written = written && ok && writer.Finish();
            writer.RemoveHandler(&listener);
            writer.Close();
        }
    }
    ~Files() {
        // Leaves the folder before removing it, as it is the current one until then. Setting
        // BENCH_KEEP to anything keeps the files.
        fs::current_path(previous);
        if (!std::getenv("BENCH_KEEP")) fs::remove_all(folder);
    }
    fs::path folder, previous;
    std::string dxf, ntf;
    bool written = false;
};

// A local static, so the files are written at the first call, before that case's timed loop, and
// removed at program exit. Repeated calls of a case by the benchmark library do not write them
// again.
Files& TheFiles() {
    static Files files;
    return files;
}

double MegaBytes(const std::string& path) {
    std::error_code ec;
    // The error_code overload does not throw; a file whose size can't be read counts as 0 MB.
    const auto size = fs::file_size(path, ec);
    return ec ? 0.0 : static_cast<double>(size) / 1e6;
}

// Every feature and its points, through GDAL in this process; the features counted.
std::int64_t ReadWithGdal(const std::string& path, double* sum) {
    GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    if (!ds) return -1;
    std::int64_t count = 0;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        OGR_L_ResetReading(layer);
        // The caller owns each feature and must destroy it, while the geometry belongs to its
        // feature and the layer to the dataset, so neither of those is freed here.
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) {
                const int n = OGR_G_GetPointCount(g);
                // Summing the coordinates makes the reference fetch every point, and gives the
                // caller a value the compiler can't discard.
                for (int i = 0; i < n; ++i) *sum += OGR_G_GetX(g, i) + OGR_G_GetY(g, i);
            }
            ++count;
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    return count;
}

// Seconds per iteration; 0 means that the reference has left no time.
double g_Gdal[2] = {0, 0};
double g_Ogr2ogr[2] = {0, 0};

void Reference(benchmark::State& state, int kind) {
    const Files& files = TheFiles();
    if (!files.written) return state.SkipWithError("files");
    const std::string& path = kind == 0 ? files.dxf : files.ntf;
    GDALAllRegister();
    std::int64_t features = 0;
    double sum = 0;
    LoopClock clock;
    for (auto _ : state) {
        features = ReadWithGdal(path, &sum);
        // Catches both the -1 of a file that would not open and a file without features, so that
        // an empty read never becomes a reference time.
        if (features <= 0) return state.SkipWithError("gdal");
    }
    g_Gdal[kind] = clock.PerIteration(state);
    benchmark::DoNotOptimize(sum);
    state.counters["features"] = static_cast<double>(features);
    state.counters["MB"] = MegaBytes(path);
}

void Ogr2ogr(benchmark::State& state, int kind) {
    const Files& files = TheFiles();
    if (!files.written) return state.SkipWithError("files");
    const std::string& path = kind == 0 ? files.dxf : files.ntf;
    // The time includes starting a shell and the program as well as the reading. The quotes keep a
    // path with spaces in one piece, and a missing ogr2ogr gives a nonzero status, which skips the
    // case.
    const std::string command = "ogr2ogr -f Memory memory '" + path + "' >/dev/null 2>&1";
    LoopClock clock;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("ogr2ogr");
    g_Ogr2ogr[kind] = clock.PerIteration(state);
}

void Ratios(benchmark::State& state, int kind, double perIteration) {
    // Above 1 means ours is slower: 0.5 s against a reference of 0.25 s gives 2. Without a
    // reference time the counter is left out, which also avoids a division by zero.
    if (g_Gdal[kind] > 0) state.counters["x gdal"] = perIteration / g_Gdal[kind];
    if (g_Ogr2ogr[kind] > 0) state.counters["x ogr2ogr"] = perIteration / g_Ogr2ogr[kind];
}

void BM_DxfRead_Gdal(benchmark::State& state) { Reference(state, 0); }
void BM_DxfRead_Ogr2ogr(benchmark::State& state) { Ogr2ogr(state, 0); }

void BM_DxfRead_Ours(benchmark::State& state) {
    const Files& files = TheFiles();
    if (!files.written) return state.SkipWithError("files");
    clsCoreDoc doc;
    std::int64_t features = 0;
    CallClock clock;
    for (auto _ : state) {
        clsArea area("bench", 0x10002, false);
        clsDXFReader reader(false, 1e6);
        // The clock covers Open and Read alone, and the ratio is taken from it. Building the area
        // and reader, and destroying them at the end of the pass, fall outside it but within the
        // time the benchmark library reports.
        clock.Start();
        if (reader.Open(files.dxf.c_str(), 0, nullptr) != 0 || reader.Read(&doc, &area) != 0)
            return state.SkipWithError("read");
        clock.Stop();
        features = reader.GetCreatedFeatures()->GetCount();
    }
    state.counters["features"] = static_cast<double>(features);
    Ratios(state, 0, clock.PerIteration(state));
}

void BM_NtfRead_Gdal(benchmark::State& state) { Reference(state, 1); }
void BM_NtfRead_Ogr2ogr(benchmark::State& state) { Ogr2ogr(state, 1); }

void BM_NtfRead_Ours(benchmark::State& state) {
    const Files& files = TheFiles();
    if (!files.written) return state.SkipWithError("files");
    clsCoreDoc doc;
    std::int64_t features = 0;
    CallClock clock;
    for (auto _ : state) {
        clsArea area("bench", 0x10002, false);
        clsNTFReader reader;
        clock.Start();
        if (reader.Open(files.ntf.c_str(), 0) != 0) return state.SkipWithError("open");
        if (reader.ReadIntoArea(&doc, &area) != 0) {
            // The count tells how far the reader came before it failed.
            const std::string message = "read after " + std::to_string(reader.GetCreatedFeatures()->GetCount());
            return state.SkipWithError(message.c_str());
        }
        clock.Stop();
        features = reader.GetCreatedFeatures()->GetCount();
    }
    state.counters["features"] = static_cast<double>(features);
    Ratios(state, 1, clock.PerIteration(state));
}

}  // namespace

// Cases run in the order registered here, references before ours for each format. Real time is
// needed because ogr2ogr works in a child process, whose processor time would not show in this
// one's.
BENCHMARK(BM_DxfRead_Gdal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxfRead_Ogr2ogr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxfRead_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NtfRead_Gdal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NtfRead_Ogr2ogr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NtfRead_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
