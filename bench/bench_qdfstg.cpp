// The single-file storage against SQLite on the same work: 10,000 streams of 1 to 64 KiB
// are written into a new file and committed, the file is opened again and every stream
// read back. Throughput is the streams' bytes over the whole round (MB/s).
//
// The reference runs first: one SQLite table of names and blobs, all rows inserted in one
// transaction (rollback journal, full synchronous), then read back row by row by name
// through a prepared statement. The single file carries "x sqlite" (reference time / ours:
// above 1 is faster than the reference).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/storage/QDFSTG.h"
#include "platform/sys/sys.h"

namespace {

// Both benchmarks take the same generated streams from TheWork, which builds them before either
// clock starts, and repeat a full write, commit, reopen and read round in each iteration. Each
// adds up its own steady-clock seconds, leaving out the deletion of the previous round's file. The
// SQLite run leaves its mean time in g_SqliteSeconds, and the single-file run divides that by its
// own mean, so the registration order at the end matters.
constexpr int STREAMS = 10000;
constexpr std::uint32_t MAX_SIZE = 64 * 1024;

struct Work {
    std::vector<std::uint8_t> pool;  // each stream is a slice of it
    std::vector<std::uint32_t> sizes, starts;
    std::vector<std::string> names;
    std::int64_t bytes = 0;
};

// Built on the first call and shared from then on. The fixed seed and the fixed order of draws
// (size, then start) give both stores identical streams in every run.
const Work& TheWork() {
    static const Work work = [] {
        Work w;
        std::mt19937 rng(4242);
        // Twice the largest stream, so no slice runs past the end: the highest start is 65535 and
        // the largest size 65536, which ends at 131071 of 131072 bytes.
        w.pool.resize(2 * MAX_SIZE);
        for (auto& b : w.pool) b = static_cast<std::uint8_t>(rng());
        for (int i = 0; i < STREAMS; ++i) {
            // The remainder lies in 0 to 64512, so sizes run from 1024 to 65536 inclusive.
            std::uint32_t size = 1024 + rng() % (MAX_SIZE - 1024 + 1);
            w.sizes.push_back(size);
            w.starts.push_back(rng() % MAX_SIZE);
            w.names.push_back("Stream" + std::to_string(i));
            w.bytes += size;
        }
        return w;
    }();
    return work;
}

std::filesystem::path Scratch(const char* name) { return platform::sys::tempFolder() / name; }

// Mean seconds per SQLite round. It stays 0 if that benchmark is filtered out or fails, and the
// ratio is then left out.
double g_SqliteSeconds = 0;

// Marks the run as failed but does not leave the benchmark, so callers write "return Fail(...)" to
// stop at once.
void Fail(benchmark::State& state, const char* what) { state.SkipWithError(what); }

void BM_Sqlite_WriteCommitReopenRead(benchmark::State& state) {
    const Work& w = TheWork();
    const std::string path = Scratch("bench_qdfstg.sqlite").string();
    std::vector<std::uint8_t> back(MAX_SIZE);
    double seconds = 0;
    for (auto _ : state) {
        // Clears what the previous round, or a run that stopped early, left behind; a file that
        // does not exist is no error here.
        std::filesystem::remove(path);
        auto start = std::chrono::steady_clock::now();
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return Fail(state, "open");
        sqlite3_exec(db, "CREATE TABLE streams(name TEXT PRIMARY KEY, data BLOB)", nullptr, nullptr, nullptr);
        // Without the explicit transaction each INSERT would commit, and sync, on its own.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO streams VALUES(?, ?)", -1, &insert, nullptr);
        for (int i = 0; i < STREAMS; ++i) {
            // SQLITE_STATIC makes SQLite keep the pointer without copying; the names and the pool
            // live to the end of the program.
            sqlite3_bind_text(insert, 1, w.names[i].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_blob(insert, 2, w.pool.data() + w.starts[i], static_cast<int>(w.sizes[i]), SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE) return Fail(state, "insert");
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(insert);
        }
        // Statements are finalized before the close, since sqlite3_close refuses a connection that
        // still has some open.
        sqlite3_finalize(insert);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(state, "commit");
        sqlite3_close(db);

        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return Fail(state, "reopen");
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT data FROM streams WHERE name = ?", -1, &select, nullptr);
        for (int i = 0; i < STREAMS; ++i) {
            sqlite3_bind_text(select, 1, w.names[i].c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(select) != SQLITE_ROW) return Fail(state, "select");
            int n = sqlite3_column_bytes(select, 0);
            // The blob pointer is valid only until the statement is stepped or reset, so the copy
            // comes first.
            std::memcpy(back.data(), sqlite3_column_blob(select, 0), static_cast<std::size_t>(n));
            if (static_cast<std::uint32_t>(n) != w.sizes[i]) return Fail(state, "size");
            sqlite3_reset(select);
        }
        sqlite3_finalize(select);
        sqlite3_close(db);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(back.data());
    }
    std::filesystem::remove(path);
    g_SqliteSeconds = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * w.bytes);
    state.counters["MB/s"] = static_cast<double>(w.bytes) / 1e6 / g_SqliteSeconds;
}

void BM_Qdf_WriteCommitReopenRead(benchmark::State& state) {
    const Work& w = TheWork();
    const std::string path = Scratch("bench_qdfstg.qdf").string();
    std::vector<std::uint8_t> back(MAX_SIZE);
    double seconds = 0;
    for (auto _ : state) {
        std::filesystem::remove(path);
        auto start = std::chrono::steady_clock::now();
        {
            clsQdfFile file;
            if (!file.Open(path, STG_OPEN_CREATE)) return Fail(state, "open");
            for (int i = 0; i < STREAMS; ++i) {
                // The exact length goes along as the size hint; the read pass below gives none.
                auto stream = file.OpenStream(w.names[i].c_str(), STG_OPEN_CREATE, static_cast<std::int32_t>(w.sizes[i]));
                stream->Write(w.pool.data() + w.starts[i], w.sizes[i]);
            }
            file.Close(0);
        }
        {
            clsQdfFile file;
            if (!file.Open(path, STG_OPEN_READONLY)) return Fail(state, "reopen");
            for (int i = 0; i < STREAMS; ++i) {
                auto stream = file.OpenStream(w.names[i].c_str(), STG_OPEN_READONLY, STG_NO_SIZE_HINT);
                // Asking for MAX_SIZE rather than the expected size lets the comparison catch a
                // stream that came back too long as well as one too short.
                if (!stream || stream->Read(back.data(), MAX_SIZE) != w.sizes[i]) return Fail(state, "read");
            }
            file.Close(0);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(back.data());
    }
    std::filesystem::remove(path);
    double ours = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * w.bytes);
    state.counters["MB/s"] = static_cast<double>(w.bytes) / 1e6 / ours;
    // With 2 s for the reference and 0.5 s here the counter shows 4.
    if (g_SqliteSeconds > 0) state.counters["x sqlite"] = g_SqliteSeconds / ours;
}

}  // namespace

// Real time, because waiting for the disk during a commit does not count as CPU time.
BENCHMARK(BM_Sqlite_WriteCommitReopenRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Qdf_WriteCommitReopenRead)->Unit(benchmark::kMillisecond)->UseRealTime();
