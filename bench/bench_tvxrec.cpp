// Feature records in a content file: records per second written and read for 100,000 mixed
// features (polylines, NT polygons, arcs, symbols, texts) in one in-memory stream, with the
// record bytes per feature.
//
// The reference is the least a store of the same features must do, in the same run: each
// feature's class, ID and points copied raw (24 bytes a point) into one byte vector, and
// copied back into a fresh point vector per feature. Our benchmarks carry "x raw copy"
// (reference time / ours: the share of the raw copy's speed the record format keeps).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/loop_clock.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/random_walk.h"
#include "core/storage/TVXFILE.h"
#include "platform/sys/memfile.h"

namespace {

constexpr std::int32_t FEATURES = 100000;

using platform::sys::MemoryFile;

// What each feature was made from, for the reference.
struct Source {
    // Written as the first head word of the reference's record, so the raw copy carries the same
    // class as our record of the feature.
    std::int32_t classID;
    std::int32_t id;
    std::vector<clsDPoint> points;
};

// Both vectors grow by one entry per pass of MakeMix, so entry i of each describes the same
// feature. The features are owned here, while the sources hold plain points that need no engine
// object.
struct Mix {
    std::vector<std::unique_ptr<clsDrawnObject>> features;
    std::vector<Source> sources;
};

// Deterministic mix: 45% polylines of 2 to 64 points, 15% NT polygons of one to three rings,
// 10% arcs, 15% symbols, 15% texts.
Mix MakeMix() {
    // The fixed seed repeats the mix from run to run. The standard leaves the distributions'
    // algorithm open, so another standard library may draw other features, and byte counts compare
    // only within one library.
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> length(2, 64);
    std::uniform_int_distribution<int> rings(1, 3);
    Mix mix;
    mix.features.reserve(FEATURES);
    mix.sources.reserve(FEATURES);
    clsTextStyle style;
    style.fontSize = 2.5;
    style.fontWeight = 400;
    for (std::int32_t id = 1; id <= FEATURES; ++id) {
        // One draw from 0 to 99 picks the kind by running totals: below 45 a polyline, below 60 a
        // polygon, below 70 an arc, below 85 a symbol, the rest texts. A draw of 72 passes the
        // first three tests and makes a symbol.
        const int k = kind(rng);
        const auto seed = static_cast<std::uint32_t>(id);
        std::vector<clsDPoint> points;
        clsDrawnObject* feature = nullptr;
        if (k < 45) {
            points = RandomWalk(length(rng), seed);
            feature = new clsPolyline(id, static_cast<std::int32_t>(points.size()), points.data(), false);
        } else if (k < 60) {
            const std::int32_t r = rings(rng);
            std::vector<clsRingRange> table;
            for (std::int32_t i = 0; i < r; ++i) {
                // With at most three rings, i stays below 7, so no two rings share a seed: feature
                // 5 uses 35 to 37 and feature 6 starts at 42.
                auto ring = RandomWalk(length(rng) + 2, seed * 7 + static_cast<std::uint32_t>(i));
                // Closes the ring by repeating its first point.
                ring.push_back(ring.front());
                // The range must be noted before the points are appended, because its start is the
                // point count so far. Rings of 5 and 8 points give (0, 5) and (5, 8).
                table.emplace_back(static_cast<std::int32_t>(points.size()), static_cast<std::int32_t>(ring.size()));
                points.insert(points.end(), ring.begin(), ring.end());
            }
            feature = new clsNTPolygon(id, table.data(), r, static_cast<std::int32_t>(points.size()), points.data());
        } else {
            points = RandomWalk(1, seed);
            if (k < 70)
                feature = new clsCircularArc(id, points.front(), 25000.0, 0x10000000, 0x40000000u);
            else if (k < 85)
                feature = new clsSymbol(id, points.front(), new clsUnresolvedShape("Tree"), 1.0, 1.0, 0);
            else
                feature = new clsText(1, id, points.front(), "Main Street", "", 0, style, 0.0, -3);
        }
        // Moving the points empties the local vector, so this has to follow the constructors that
        // read from it.
        mix.sources.push_back({feature->GetClassID(), id, std::move(points)});
        mix.features.emplace_back(feature);
    }
    return mix;
}

// Built on the first call and shared afterwards. A benchmark must trigger that call before its
// clock starts, or building the mix is timed too.
const Mix& Features() {
    static const Mix mix = MakeMix();
    return mix;
}

// The records of every feature, one after the other as a feature list stores them.
void WriteAll(MemoryFile& stream) {
    std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
    for (const auto& feature : Features().features) file->WriteFeature(feature.get());
}

const std::vector<std::uint8_t>& Written() {
    static const std::vector<std::uint8_t> bytes = [] {
        MemoryFile s;
        WriteAll(s);
        return s.data;
    }();
    return bytes;
}

// Seconds per iteration left by the reference cases, which are registered first and so run first
// by default. They stay 0 when a filter leaves those cases out.
double g_ReferenceWrite = 0.0;
double g_ReferenceRead = 0.0;

void Counters(benchmark::State& state, double reference, double ours) {
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FEATURES, benchmark::Counter::kIsRate);
    // A reference of 2 ms against our 8 ms gives 0.25. Without a reference time the counter is
    // left out, and the reference cases pass zeros for that reason.
    if (reference > 0 && ours > 0) state.counters["x raw copy"] = reference / ours;
}

// ---- The reference: class, ID, count and raw points per feature ----

void RawWrite(std::vector<std::uint8_t>& out) {
    out.clear();
    for (const Source& source : Features().sources) {
        // Three 4-byte values, so a record takes 12 bytes plus 24 a point: 252 bytes for a
        // polyline of 10 points.
        const std::int32_t head[3] = {source.classID, source.id, static_cast<std::int32_t>(source.points.size())};
        const auto* h = reinterpret_cast<const std::uint8_t*>(head);
        out.insert(out.end(), h, h + sizeof head);
        for (const clsDPoint& p : source.points) {
            const double xyz[3] = {p.x, p.y, p.z};
            const auto* b = reinterpret_cast<const std::uint8_t*>(xyz);
            out.insert(out.end(), b, b + sizeof xyz);
        }
    }
}

const std::vector<std::uint8_t>& RawWritten() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b;
        RawWrite(b);
        return b;
    }();
    return bytes;
}

void BM_ReferenceRawWrite(benchmark::State& state) {
    std::vector<std::uint8_t> out;
    // Asking for the size also builds the mix and the bytes ahead of the clock. RawWrite's clear
    // keeps this capacity, so the timed passes don't reallocate.
    out.reserve(RawWritten().size());
    const LoopClock clock;
    for (auto _ : state) {
        RawWrite(out);
        benchmark::DoNotOptimize(out.data());
    }
    g_ReferenceWrite = clock.PerIteration(state);
    Counters(state, 0, 0);
    state.counters["bytes/record"] = static_cast<double>(RawWritten().size()) / FEATURES;
}
BENCHMARK(BM_ReferenceRawWrite)->Unit(benchmark::kMillisecond);

void BM_ReferenceRawRead(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = RawWritten();
    const LoopClock clock;
    for (auto _ : state) {
        std::size_t at = 0;
        std::int64_t total = 0;
        while (at < bytes.size()) {
            std::int32_t head[3];
            std::memcpy(head, bytes.data() + at, sizeof head);
            at += sizeof head;
            std::vector<clsDPoint> points(static_cast<std::size_t>(head[2]));
            for (clsDPoint& p : points) {
                double xyz[3];
                // Copied with memcpy because the 12-byte heads can leave the doubles off an 8-byte
                // boundary.
                std::memcpy(xyz, bytes.data() + at, sizeof xyz);
                at += sizeof xyz;
                p = clsDPoint(xyz[0], xyz[1], xyz[2]);
            }
            total += static_cast<std::int64_t>(points.size()) + head[1];
            benchmark::DoNotOptimize(points.data());
        }
        benchmark::DoNotOptimize(total);
    }
    g_ReferenceRead = clock.PerIteration(state);
    Counters(state, 0, 0);
}
BENCHMARK(BM_ReferenceRawRead)->Unit(benchmark::kMillisecond);

// ---- Ours ----

void BM_WriteRecords(benchmark::State& state) {
    MemoryFile stream;
    stream.data.reserve(Written().size());
    const LoopClock clock;
    for (auto _ : state) {
        // Each pass starts from an empty stream at position 0; clearing keeps the reserved
        // capacity, so growth isn't timed.
        stream.data.clear();
        stream.pos = 0;
        WriteAll(stream);
        benchmark::DoNotOptimize(stream.data.data());
    }
    Counters(state, g_ReferenceWrite, clock.PerIteration(state));
    // The file header stands once in the stream and belongs to no record, so it is taken off
    // before averaging.
    state.counters["bytes/record"] = static_cast<double>(Written().size() - TVX_HEADER_SIZE) / FEATURES;
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
    MemoryFile stream;
    stream.data = Written();
    const LoopClock clock;
    for (auto _ : state) {
        stream.pos = 0;
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
        std::int32_t read = 0;
        for (std::int32_t i = 0; i < FEATURES; ++i) {
            std::int32_t classID = 0;
            clsDrawnObject* object = nullptr;
            // The class ID is read first because ReadFeature needs it to know what to read.
            if (!file->ReadI32(classID) || !file->ReadFeature(1, classID, &object)) {
                state.SkipWithError("a record did not read back");
                delete object;
                break;
            }
            ++read;
            // The caller owns the object. Freeing it counts in the time, as freeing the point
            // vector does in the reference.
            delete object;
        }
        benchmark::DoNotOptimize(read);
    }
    Counters(state, g_ReferenceRead, clock.PerIteration(state));
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

}  // namespace
