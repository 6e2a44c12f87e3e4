// The feature index of one area holding 100,000 features, kept in a single-file storage in
// the temporary folder (not committed while timed), against SQLite's integer-key table
// (feature INTEGER PRIMARY KEY, quadrant INTEGER) in memory, through prepared statements:
// - inserts: features in ascending order (each set appends, as new features do), and all
//   features in random order through batch mode (the bulk-import path); SQLite inserts them
//   in random order in one transaction;
// - look-ups: 100,000 random features of the full index, and the same in SQLite.
// The reference benchmarks run first; ours carry "x sqlite" (reference time / ours: above 1
// is faster than the reference) and features per second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/storage/FTRINDEX.h"
#include "core/storage/QDFSTG.h"
#include "platform/sys/sys.h"

namespace {

constexpr std::int32_t FEATURES = 100000;
constexpr std::int32_t AREA = 7;

using platform::sys::File;
using Clock = std::chrono::steady_clock;

// Feature IDs 1..FEATURES in random order, and quadrants for them.
const std::vector<std::int32_t>& Shuffled() {
    static const std::vector<std::int32_t> ids = [] {
        std::vector<std::int32_t> v(FEATURES);
        std::iota(v.begin(), v.end(), 1);
        std::shuffle(v.begin(), v.end(), std::mt19937(99));
        return v;
    }();
    return ids;
}

std::int32_t QuadrantOf(std::int32_t feature) { return feature % 4093; }

// A storage manager over the root of a single file, as the paged tree gives one.
class Host : public clsIndexStreams, public clsIndexHolder {
public:
    explicit Host(clsStorage* root) : m_root(root) {}
    clsIndexStreams* GetIndexStreams() override { return this; }
    std::unique_ptr<File> OpenStreamForRead(const std::string& path, std::unique_ptr<clsStreamRef>* ref) override {
        return Hand(OpenStreamByPath(m_root, path, 0), path, ref);
    }
    std::unique_ptr<File> OpenWorkStream(const std::string& path, std::unique_ptr<clsStreamRef>* ref) override {
        return Hand(OpenStreamByPath(m_root, path, STG_OPEN_CREATE), path, ref);
    }
    std::unique_ptr<File> CreateStream(const std::string& path, std::unique_ptr<clsStreamRef>* ref) override {
        return Hand(OpenStreamByPath(m_root, path, STG_OPEN_CREATE), path, ref);
    }
    bool DestroyRef(const clsStreamRef& ref) override { return DestroyElementByPath(m_root, ref.path); }
    bool RenameRef(const clsStreamRef& ref, const std::string& newName) override {
        return RenameElementByPath(m_root, ref.path, newName.c_str());
    }
    bool DestroyStream(const std::string& path) override { return DestroyElementByPath(m_root, path); }
    std::string GetName() const override { return {}; }

private:
    static std::unique_ptr<File> Hand(std::unique_ptr<File> stream, const std::string& path,
                                      std::unique_ptr<clsStreamRef>* ref) {
        if (stream && ref) {
            *ref = std::make_unique<clsStreamRef>();
            (*ref)->path = path;
        }
        return stream;
    }
    clsStorage* m_root;
};

// A new single file with an empty index of the area.
struct IndexFile {
    IndexFile() {
        const std::filesystem::path path = platform::sys::tempFolder() / "bench_ftrindex.qdf";
        std::filesystem::remove(path);
        file.Open(path.string(), STG_OPEN_CREATE);
        clsFeatureIndex::CreateIndex(AREA, &host);
    }
    ~IndexFile() {
        file.m_bCommitOnClose = false;
        file.Close(0);
    }
    clsQdfFile file;
    Host host{&file};
};

struct Sqlite {
    Sqlite() {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE idx(feature INTEGER PRIMARY KEY, quadrant INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO idx VALUES(?, ?)", -1, &insert, nullptr);
        sqlite3_prepare_v2(db, "SELECT quadrant FROM idx WHERE feature = ?", -1, &select, nullptr);
    }
    ~Sqlite() {
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
    bool InsertAll() {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (std::int32_t f : Shuffled()) {
            sqlite3_bind_int(insert, 1, f);
            sqlite3_bind_int(insert, 2, QuadrantOf(f));
            if (sqlite3_step(insert) != SQLITE_DONE) return false;
            sqlite3_reset(insert);
        }
        return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
};

double g_SqliteInsert = 0;
double g_SqliteLookup = 0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Report(benchmark::State& state, double seconds, double reference) {
    const double perIteration = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0;
    if (perIteration <= 0) return;
    state.counters["features/s"] = FEATURES / perIteration;
    if (reference > 0) state.counters["x sqlite"] = reference / perIteration;
}

void BM_Sqlite_Insert(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<Sqlite>();
        state.ResumeTiming();
        const auto start = Clock::now();
        if (!db->InsertAll()) return state.SkipWithError("insert");
        seconds += Seconds(Clock::now() - start);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    g_SqliteInsert = seconds / static_cast<double>(state.iterations());
    Report(state, seconds, 0);
}

void BM_Sqlite_Lookup(benchmark::State& state) {
    Sqlite db;
    if (!db.InsertAll()) return state.SkipWithError("insert");
    double seconds = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (std::int32_t f : Shuffled()) {
            sqlite3_bind_int(db.select, 1, f);
            if (sqlite3_step(db.select) != SQLITE_ROW) return state.SkipWithError("select");
            sum += sqlite3_column_int(db.select, 0);
            sqlite3_reset(db.select);
        }
        seconds += Seconds(Clock::now() - start);
    }
    benchmark::DoNotOptimize(sum);
    g_SqliteLookup = seconds / static_cast<double>(state.iterations());
    Report(state, seconds, 0);
}

void BM_Index_InsertAscending(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto index = std::make_unique<IndexFile>();
        state.ResumeTiming();
        const auto start = Clock::now();
        for (std::int32_t f = 1; f <= FEATURES; ++f) clsFeatureIndex(AREA, &index->host).SetEntry(f, QuadrantOf(f));
        seconds += Seconds(Clock::now() - start);
        state.PauseTiming();
        if (clsFeatureIndex(AREA, &index->host).GetLiveCount() != FEATURES) return state.SkipWithError("count");
        index.reset();
        state.ResumeTiming();
    }
    Report(state, seconds, g_SqliteInsert);
}

void BM_Index_InsertRandomBatch(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto index = std::make_unique<IndexFile>();
        state.ResumeTiming();
        const auto start = Clock::now();
        clsFeatureIndex::SetBatchArea(AREA, &index->host);
        for (std::int32_t f : Shuffled()) clsFeatureIndex(AREA, &index->host).SetEntry(f, QuadrantOf(f));
        clsFeatureIndex::SetBatchArea(FIDX_NONE, &index->host);
        seconds += Seconds(Clock::now() - start);
        state.PauseTiming();
        if (clsFeatureIndex(AREA, &index->host).GetLiveCount() != FEATURES) return state.SkipWithError("count");
        index.reset();
        state.ResumeTiming();
    }
    Report(state, seconds, g_SqliteInsert);
}

void BM_Index_Lookup(benchmark::State& state) {
    IndexFile index;
    clsFeatureIndex::SetBatchArea(AREA, &index.host);
    for (std::int32_t f : Shuffled()) clsFeatureIndex(AREA, &index.host).SetEntry(f, QuadrantOf(f));
    clsFeatureIndex::SetBatchArea(FIDX_NONE, &index.host);
    double seconds = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (std::int32_t f : Shuffled()) {
            const std::int32_t q = clsFeatureIndex(AREA, &index.host).Lookup(f);
            if (q != QuadrantOf(f)) return state.SkipWithError("lookup");
            sum += q;
        }
        seconds += Seconds(Clock::now() - start);
    }
    benchmark::DoNotOptimize(sum);
    Report(state, seconds, g_SqliteLookup);
}

}  // namespace

BENCHMARK(BM_Sqlite_Insert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite_Lookup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Index_InsertAscending)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Index_InsertRandomBatch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Index_Lookup)->Unit(benchmark::kMillisecond)->UseRealTime();
