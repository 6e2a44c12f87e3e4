// Reading a generated 50 MB design file. Ours: every element through clsDGNFile with every
// attribute linkage walked. The reference, in the same run on the same file: GDAL/OGR's DGN
// driver reading every feature with its attributes (OGR builds each feature's geometry too).
// The reference runs first; ours carries "x gdal" (our time / GDAL's).
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/loop_clock.h"
#include "bench/scratch_folder.h"
#include "modules/common/DGNFILE.h"
#include "modules/common/tests/dgn_fixture.h"

namespace {

// Two benchmarks read one generated file, which is built on first use and before either timed loop
// starts. The GDAL run leaves its time per iteration in g_Reference and the other run divides by
// it, so the order of registration at the end matters. Counts are reset at the start of each
// iteration, so the counters describe a single pass over the file.
constexpr std::size_t TARGET_BYTES = 50u * 1024u * 1024u;

// Lines, line strings, shapes, texts and arcs on 60 levels, half of them with an
// association and a database linkage, until the file holds 50 MB.
const std::string& DesignFile() {
    // The static initialiser runs once per process, so repeated calls by the benchmark library
    // reuse the same file.
    static const std::string path = [] {
        dgnfixture::Writer w;
        w.Start(1000, 10, "M ", "MM", {0, 0});
        std::uint32_t n = 0;
        // The size is checked before each element, so the contents end slightly past the target,
        // followed by whatever End adds.
        while (w.Contents().size() < TARGET_BYTES) {
            dgnfixture::Look look;
            // Levels run from 1 to 60: n = 59 gives 60 and n = 60 starts again at 1.
            look.level = 1 + static_cast<int>(n % 60);
            look.colour = static_cast<int>(n % 255);
            // Parity is independent of n % 5, so each element kind occurs both with and without
            // linkages: n = 0 is a line with them, n = 5 a line without.
            if (n % 2 == 0)
                look.linkages = {dgnfixture::AssociationLinkage(static_cast<std::int32_t>(n)),
                                 dgnfixture::DatabaseLinkage(dgn::USER_DATABASE_A, 1, 7, static_cast<std::uint16_t>(n))};
            // Coordinates stay within 0 to 99999; n = 3000 gives x = 11000 and y = 73000.
            const double x = (n * 37) % 100000, y = (n * 91) % 100000;
            switch (n % 5) {
                case 0: w.Line({x, y}, {x + 500, y + 250}, look); break;
                case 1: w.Vertices(dgn::LINE_STRING, {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 20}, {x + 5, y + 30}}, look); break;
                // The last vertex repeats the first to close the outline.
                case 2: w.Vertices(dgn::SHAPE, {{x, y}, {x + 100, y}, {x + 100, y + 100}, {x, y + 100}, {x, y}}, look); break;
                case 3: w.Text("Name " + std::to_string(n % 1000), {x, y}, 600, 600, 0, 0, 0, look); break;
                default: w.Arc(0, 90, 300, 300, 0, {x, y}, look); break;
            }
            ++n;
        }
        w.End();
        return w.Save(benchFolder("bench_designfile") / "big.dgn");
    }();
    return path;
}

// Zero means that no reference time has been recorded, and the ratio is then left out.
double g_Reference = 0;

void BM_DesignFile_Gdal(benchmark::State& state) {
    const std::string& path = DesignFile();
    GDALAllRegister();
    std::int64_t features = 0, fields = 0;
    LoopClock clock;
    for (auto _ : state) {
        features = fields = 0;
        GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        if (!ds) {
            state.SkipWithError("open");
            return;
        }
        OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            const int count = OGR_F_GetFieldCount(f);
            for (int i = 0; i < count; ++i)
                if (OGR_F_IsFieldSetAndNotNull(f, i)) {
                    benchmark::DoNotOptimize(OGR_F_GetFieldAsString(f, i));
                    ++fields;
                }
            // The geometry remains owned by the feature and is released with it.
            benchmark::DoNotOptimize(OGR_F_GetGeometryRef(f));
            OGR_F_Destroy(f);
            ++features;
        }
        GDALClose(ds);
    }
    state.counters["features"] = static_cast<double>(features);
    state.counters["fields"] = static_cast<double>(fields);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1048576.0;
    g_Reference = clock.PerIteration(state);
}

void BM_DesignFile_Ours(benchmark::State& state) {
    const std::string& path = DesignFile();
    std::int64_t elements = 0, linkages = 0;
    LoopClock clock;
    for (auto _ : state) {
        elements = linkages = 0;
        clsDGNFile file;
        if (!file.Open(path)) {
            state.SkipWithError("open");
            return;
        }
        std::uint8_t header[dgn::HEADER_SIZE];
        // The buffer is declared outside the element loop so that it is reused from one element to
        // the next.
        std::vector<std::uint8_t> body(dgn::INITIAL_BODY_SIZE);
        std::uint32_t length = 0;
        while (file.HasMoreData() && file.ReadElement(header, body, length)) {
            // The view is built anew after each read, from the buffer's current address and the
            // length just read.
            const dgn::clsElementView e(header, body.data(), length);
            ++elements;
            // The end marker has already been counted, so elements includes it when it is reached.
            if (e.Type() == dgn::END_OF_DESIGN) break;
            for (const dgn::Linkage& l : dgn::WalkLinkages(e)) {
                benchmark::DoNotOptimize(l.msLink);
                ++linkages;
            }
        }
    }
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["linkages"] = static_cast<double>(linkages);
    // A value above 1 means slower than GDAL: 300 ms against 200 ms gives 1.5.
    if (g_Reference > 0) state.counters["x gdal"] = clock.PerIteration(state) / g_Reference;
}

}  // namespace

// The reference must be registered first, since benchmarks run in registration order by default.
BENCHMARK(BM_DesignFile_Gdal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignFile_Ours)->Unit(benchmark::kMillisecond);
