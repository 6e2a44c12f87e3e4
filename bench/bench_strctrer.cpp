// The structurer on 10,000 random lines against GEOS's noding of the same lines, in the same
// run. The structurer also splits the lines into features and records the undo step; GEOS
// only nodes. Half of the lines run up to the right, half down to the right.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <vector>

#include "bench/random_lines.h"
#include "core/document/COREDOC.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/STRCTRER.h"
#include "core/objects/tests/memory_world.h"
#include "core/view/COREAPP.h"

namespace {

constexpr int kLines = 10000;

struct Segment {
    clsDPoint a, b;
};

// Over a square of 1 km, up to 20 m long.
const std::vector<Segment>& Lines() {
    static const std::vector<Segment> lines = [] {
        std::vector<Segment> out;
        const std::vector<LineBox> boxes = RandomLineBoxes(kLines, 43, 1.0e9, 2.0e7);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const LineBox& b = boxes[i];
            if (i % 2 == 0) out.push_back({clsDPoint(b.x0, b.y0), clsDPoint(b.x1, b.y1)});
            else out.push_back({clsDPoint(b.x0, b.y1), clsDPoint(b.x1, b.y0)});
        }
        return out;
    }();
    return lines;
}

void BM_Structurer(benchmark::State& state) {
    const std::vector<Segment>& lines = Lines();
    std::int64_t features = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* doc = new clsCoreDoc;
        auto* world = new memworld::MemoryWorld(*doc);
        clsCoreDoc* previous = GetCoreApp()->SetDoc(doc);
        clsFeatureList list;
        for (const Segment& s : lines) {
            const clsDPoint p[2] = {s.a, s.b};
            auto* line = new clsPolyline(0, 2, p, false);
            line->SetAreaID(world->GetDefaultArea());
            doc->AddFeature(line);
            list.Add(line);
        }
        state.ResumeTiming();
        doc->StructureFeatures(&list, 1000.0);
        state.PauseTiming();
        features = doc->GetFeatureCount();
        list.RemoveAll();
        delete world;
        delete doc;
        GetCoreApp()->SetDoc(previous);
        state.ResumeTiming();
    }
    // Each crossing cuts two lines: features = lines + 2 x crossings.
    state.counters["crossings"] = static_cast<double>((features - kLines) / 2);
}

void BM_GeosNode(benchmark::State& state) {
    const std::vector<Segment>& lines = Lines();
    GEOSContextHandle_t h = GEOS_init_r();
    std::int64_t pieces = 0;
    for (auto _ : state) {
        std::vector<GEOSGeometry*> parts;
        parts.reserve(lines.size());
        for (const Segment& s : lines) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 2, 2);
            GEOSCoordSeq_setXY_r(h, seq, 0, s.a.x, s.a.y);
            GEOSCoordSeq_setXY_r(h, seq, 1, s.b.x, s.b.y);
            parts.push_back(GEOSGeom_createLineString_r(h, seq));
        }
        GEOSGeometry* all =
            GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(), static_cast<unsigned>(parts.size()));
        GEOSGeometry* noded = GEOSNode_r(h, all);
        pieces = noded ? GEOSGetNumGeometries_r(h, noded) : -1;
        benchmark::DoNotOptimize(pieces);
        if (noded) GEOSGeom_destroy_r(h, noded);
        GEOSGeom_destroy_r(h, all);
    }
    GEOS_finish_r(h);
    state.counters["crossings"] = static_cast<double>((pieces - kLines) / 2);
}

}  // namespace

BENCHMARK(BM_Structurer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosNode)->Unit(benchmark::kMillisecond);
