// The standard text picker's look-up against SQLite itself. A CONFIG.MDB-like file holds a
// 100,000-row StandardText table indexed on Prefix; 10,000 typed two-character prefixes are
// looked up as the picker does it (the prefix trimmed, upper-cased and keyed by its
// Windows-1252 codes, a snapshot of the key's rows turned into the list's entries). In the
// same run the same keys go through one prepared SQLite statement on the indexed column,
// the rows read into the same entries; the second reports the ratio of the two.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "platform/dao/dao.h"
#include "vanilla/editing/frmDescText.h"

namespace {

namespace dao = platform::dao;
namespace fs = std::filesystem;

// Two random capital letters give 676 possible prefixes, so a prefix has about 148 rows on
// average, and one pass of 10,000 look-ups yields roughly 1.5 million entries.
constexpr int kRows = 100000;
constexpr int kLookups = 10000;

// Built on the first call and shared by both benchmarks. The table and its index are made through
// dao and closed before SQLite opens the same file to fill it, so the rows do not pass through the
// dao layer.
const std::string& File() {
    static const std::string file = [] {
        const std::string f = (benchFolder("bench_standard_text") / "CONFIG.MDB").string();
        {
            auto db = dao::Engine::instance().create(f);
            db->tables().append(dao::TableDef("StandardText")
                                    .add_field("Text", dao::FieldType::Text, 255)
                                    .add_field("Abbreviation", dao::FieldType::Text, 50)
                                    .add_field("Category", dao::FieldType::Long)
                                    .add_field("Prefix", dao::FieldType::Integer)
                                    .add_index(dao::IndexDef::make("PrefixIDX", "Prefix")));
            db->close();
        }
        sqlite3* s = nullptr;
        sqlite3_open(f.c_str(), &s);
        // One transaction holds all the inserts; otherwise SQLite would commit each row by itself,
        // and the set-up would take far longer.
        sqlite3_exec(s, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(s, "INSERT INTO StandardText (Text, Abbreviation, Category, Prefix) VALUES (?, ?, ?, ?)",
                           -1, &insert, nullptr);
        std::mt19937 random(7);
        for (int i = 0; i < kRows; ++i) {
            const char a = static_cast<char>('A' + random() % 26), b = static_cast<char>('A' + random() % 26);
            const std::string text = std::string(1, a) + b + " standard text " + std::to_string(i);
            // The text dies at the end of the loop body, so SQLite is told to take a copy. The
            // literal "ST" outlives the statement and needs none.
            sqlite3_bind_text(insert, 1, text.c_str(), -1, SQLITE_TRANSIENT);
            // Every third row has an abbreviation, so both forms of entry occur. Bindings survive
            // sqlite3_reset, so without the explicit null the "ST" of an earlier row would carry
            // over into the next two.
            if (i % 3 == 0)
                sqlite3_bind_text(insert, 2, "ST", -1, SQLITE_STATIC);
            else
                sqlite3_bind_null(insert, 2);
            sqlite3_bind_int(insert, 3, i % 12);
            // The first letter is the high byte: "AB" gives 65 * 256 + 66 = 16706. The largest,
            // "ZZ", gives 23130, which fits the 16-bit Integer field.
            sqlite3_bind_int(insert, 4, a * 256 + b);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(s);
        return f;
    }();
    return file;
}

// The prefixes as typed: small letters, some with blanks around them.
const std::vector<std::string>& Prefixes() {
    static const std::vector<std::string> prefixes = [] {
        std::vector<std::string> p;
        std::mt19937 random(11);
        for (int i = 0; i < kLookups; ++i) {
            // The braces make a string of two characters and evaluate them left to right, so the
            // seed gives the same prefixes in every run.
            std::string s{static_cast<char>('a' + random() % 26), static_cast<char>('a' + random() % 26)};
            // Numbers 0, 4, 8 and so on get a blank on both sides, so a quarter of the look-ups
            // need trimming.
            p.push_back(i % 4 == 0 ? " " + s + " " : s);
        }
        return p;
    }();
    return prefixes;
}

// Carries the time of the picker's latest pass over to BM_PreparedSqlite. It stays 0 until the
// picker has run.
double& PickerSeconds() {
    static double seconds = 0;
    return seconds;
}

void BM_StandardTextPicker(benchmark::State& state) {
    auto db = dao::Engine::instance().open(File());
    std::size_t entries = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Cleared for each pass, so the counter gives the entries of one pass and can be compared
        // with the SQLite benchmark's.
        entries = 0;
        for (const std::string& prefix : Prefixes())
            if (const auto key = frmDescText::PrefixKey(prefix)) entries += frmDescText::EntriesFor(*db, *key).size();
        // Overwritten in each iteration: the last pass is the one the ratio uses.
        PickerSeconds() = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
    db->close();
}
// Registered before BM_PreparedSqlite, which needs the time left in PickerSeconds.
BENCHMARK(BM_StandardTextPicker)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreparedSqlite(benchmark::State& state) {
    sqlite3* s = nullptr;
    sqlite3_open_v2(File().c_str(), &s, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(s, "SELECT Text, Abbreviation, Category FROM StandardText WHERE Prefix = ?", -1, &query,
                       nullptr);
    std::size_t entries = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        entries = 0;
        for (const std::string& prefix : Prefixes()) {
            // Trimming and keying are done inside the timing, as in the picker's loop. Taking 32
            // off makes a small ASCII letter a capital: " ab " has at = 1 and gives 65 * 256 + 66
            // = 16706, the key stored for "AB". This holds only for the small letters that
            // Prefixes makes, where a non-blank is sure to be found.
            const std::size_t at = prefix.find_first_not_of(' ');
            const int key = (prefix[at] - 32) * 256 + (prefix[at + 1] - 32);
            sqlite3_bind_int(query, 1, static_cast<std::int16_t>(key));
            while (sqlite3_step(query) == SQLITE_ROW) {
                // SQLite's text pointer is good only until the next step, so the text is copied
                // into the entry.
                std::string entry(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
                // Two rows in three have no abbreviation, and for them sqlite3_column_text returns
                // a null pointer, which must not reach the string.
                if (sqlite3_column_type(query, 1) != SQLITE_NULL)
                    entry += std::string("\t[") + reinterpret_cast<const char*>(sqlite3_column_text(query, 1)) + "]";
                benchmark::DoNotOptimize(entry);
                benchmark::DoNotOptimize(sqlite3_column_int(query, 2));
                ++entries;
            }
            // The statement must be reset before the next key can be bound to it.
            sqlite3_reset(query);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["entries"] = static_cast<double>(entries);
    // Above 1 the picker is the slower. The counter is left out when the picker has not run, for
    // instance when a filter selects this benchmark alone.
    if (seconds > 0 && PickerSeconds() > 0) state.counters["picker_over_sqlite"] = PickerSeconds() / seconds;
    sqlite3_finalize(query);
    sqlite3_close(s);
}
BENCHMARK(BM_PreparedSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
