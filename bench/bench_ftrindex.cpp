// The feature index of one area holding 100,000 features, kept in a single-file storage in
// the temporary folder, against SQLite's integer-key table (feature INTEGER PRIMARY KEY,
// quadrant INTEGER) through prepared statements, twice: a database file in the temporary
// folder (the fair reference: on disk, as ours is) and a database in memory.
// - inserts: features in ascending order (each set appends, as new features do), and all
//   features in random order through batch mode (the bulk-import path); SQLite inserts them
//   in the same order in one transaction. Both sides end with their commit: ours commits the
//   single file, SQLite the transaction;
// - look-ups: 100,000 random features of the full index, and the same in SQLite in one read
//   transaction.
// The reference benchmarks run first; ours carry "x sqlite file" and "x sqlite mem"
// (reference time / ours: above 1 is faster than the reference) and features per second.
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

// Feature IDs 1..FEATURES in ascending order.
const std::vector<std::int32_t>& Ascending() {
    static const std::vector<std::int32_t> ids = [] {
        std::vector<std::int32_t> v(FEATURES);
        std::iota(v.begin(), v.end(), 1);
        return v;
    }();
    return ids;
}

std::filesystem::path SqliteFilePath() { return platform::sys::tempFolder() / "bench_ftrindex.sqlite"; }

void RemoveSqliteFile() {
    const std::string path = SqliteFilePath().string();
    for (const char* suffix : {"", "-journal", "-wal"}) std::filesystem::remove(path + suffix);
}

// A new database: in memory, or a new file in the temporary folder (default journal and
// synchronous settings, so its commit is durable as ours is).
struct Sqlite {
    explicit Sqlite(bool onDisk) : m_bFile(onDisk) {
        if (onDisk) RemoveSqliteFile();
        sqlite3_open(onDisk ? SqliteFilePath().string().c_str() : ":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE idx(feature INTEGER PRIMARY KEY, quadrant INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO idx VALUES(?, ?)", -1, &insert, nullptr);
        sqlite3_prepare_v2(db, "SELECT quadrant FROM idx WHERE feature = ?", -1, &select, nullptr);
    }
    ~Sqlite() {
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        sqlite3_close(db);
        if (m_bFile) RemoveSqliteFile();
    }
    bool InsertAll(const std::vector<std::int32_t>& order) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (std::int32_t f : order) {
            sqlite3_bind_int(insert, 1, f);
            sqlite3_bind_int(insert, 2, QuadrantOf(f));
            if (sqlite3_step(insert) != SQLITE_DONE) return false;
            sqlite3_reset(insert);
        }
        return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    bool m_bFile;
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
};

// Seconds per iteration of each reference, for the ratios of ours.
struct Reference {
    double file = 0;
    double memory = 0;
};
Reference g_InsertAscending;
Reference g_InsertRandom;
Reference g_Lookup;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Features per second, and the ratios to the references when they ran; answers the seconds
// per iteration.
double Report(benchmark::State& state, double seconds, const Reference* reference) {
    const double perIteration = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0;
    if (perIteration <= 0) return 0;
    state.counters["features/s"] = FEATURES / perIteration;
    if (reference && reference->file > 0) state.counters["x sqlite file"] = reference->file / perIteration;
    if (reference && reference->memory > 0) state.counters["x sqlite mem"] = reference->memory / perIteration;
    return perIteration;
}

void SqliteInsert(benchmark::State& state, bool onDisk, const std::vector<std::int32_t>& order, double* out) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<Sqlite>(onDisk);
        state.ResumeTiming();
        const auto start = Clock::now();
        if (!db->InsertAll(order)) return state.SkipWithError("insert");
        seconds += Seconds(Clock::now() - start);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    *out = Report(state, seconds, nullptr);
}

void BM_SqliteFile_InsertAscending(benchmark::State& state) {
    SqliteInsert(state, true, Ascending(), &g_InsertAscending.file);
}
void BM_SqliteFile_InsertRandom(benchmark::State& state) { SqliteInsert(state, true, Shuffled(), &g_InsertRandom.file); }
void BM_SqliteMem_InsertAscending(benchmark::State& state) {
    SqliteInsert(state, false, Ascending(), &g_InsertAscending.memory);
}
void BM_SqliteMem_InsertRandom(benchmark::State& state) { SqliteInsert(state, false, Shuffled(), &g_InsertRandom.memory); }

void SqliteLookup(benchmark::State& state, bool onDisk, double* out) {
    Sqlite db(onDisk);
    if (!db.InsertAll(Shuffled())) return state.SkipWithError("insert");
    double seconds = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // One read transaction, as ours keeps its stream open: no lock or check per look-up.
        sqlite3_exec(db.db, "BEGIN", nullptr, nullptr, nullptr);
        for (std::int32_t f : Shuffled()) {
            sqlite3_bind_int(db.select, 1, f);
            if (sqlite3_step(db.select) != SQLITE_ROW) return state.SkipWithError("select");
            sum += sqlite3_column_int(db.select, 0);
            sqlite3_reset(db.select);
        }
        sqlite3_exec(db.db, "COMMIT", nullptr, nullptr, nullptr);
        seconds += Seconds(Clock::now() - start);
    }
    benchmark::DoNotOptimize(sum);
    *out = Report(state, seconds, nullptr);
}

void BM_SqliteFile_Lookup(benchmark::State& state) { SqliteLookup(state, true, &g_Lookup.file); }
void BM_SqliteMem_Lookup(benchmark::State& state) { SqliteLookup(state, false, &g_Lookup.memory); }

void BM_Index_InsertAscending(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto index = std::make_unique<IndexFile>();
        state.ResumeTiming();
        const auto start = Clock::now();
        for (std::int32_t f = 1; f <= FEATURES; ++f) clsFeatureIndex(AREA, &index->host).SetEntry(f, QuadrantOf(f));
        index->file.Commit(0);
        seconds += Seconds(Clock::now() - start);
        state.PauseTiming();
        if (clsFeatureIndex(AREA, &index->host).GetLiveCount() != FEATURES) return state.SkipWithError("count");
        index.reset();
        state.ResumeTiming();
    }
    Report(state, seconds, &g_InsertAscending);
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
        index->file.Commit(0);
        seconds += Seconds(Clock::now() - start);
        state.PauseTiming();
        if (clsFeatureIndex(AREA, &index->host).GetLiveCount() != FEATURES) return state.SkipWithError("count");
        index.reset();
        state.ResumeTiming();
    }
    Report(state, seconds, &g_InsertRandom);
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
    Report(state, seconds, &g_Lookup);
}

}  // namespace

BENCHMARK(BM_SqliteFile_InsertAscending)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteFile_InsertRandom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteFile_Lookup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteMem_InsertAscending)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteMem_InsertRandom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteMem_Lookup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Index_InsertAscending)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Index_InsertRandomBatch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Index_Lookup)->Unit(benchmark::kMillisecond)->UseRealTime();
