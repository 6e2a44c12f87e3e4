// Queries: the read-only connection they run on and the statements kept prepared there.
#include <cctype>

#include "platform/dao/internal.h"

namespace platform::dao::detail {

namespace {

// What SQLite's message names after the prefix (without a schema).
std::string named_in(std::string_view message, std::string_view prefix) {
    auto at = message.find(prefix);
    if (at == std::string_view::npos) return {};
    std::string_view name = message.substr(at + prefix.size());
    if (auto dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    return std::string(name);
}

}  // namespace

sqlite3_stmt* prepare_or_raise(sqlite3* db, const std::string& sql, std::string_view shown,
                               std::string_view source) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) == SQLITE_OK) return raw;
    sqlite3_finalize(raw);
    const std::string message = sqlite3_errmsg(db);
    if (auto t = named_in(message, "no such table: "); !t.empty()) raise(err::NoInputTable, source, t);
    if (message.find("no such column") != std::string::npos) raise(err::TooFewParameters, source, "1");
    raise(err::SyntaxError, source, shown);
}

std::string doubled_text(std::string_view text, char open, char close) {
    std::string out(1, open);
    for (char c : text) {
        if (c == close) out += close;
        out += c;
    }
    out += close;
    return out;
}

std::optional<StatementCache::Entry> StatementCache::take(std::string_view sql) {
    const auto found = index_.find(sql);
    if (found == index_.end()) return std::nullopt;
    const auto at = found->second;
    index_.erase(found);
    Entry out = std::move(*at);
    entries_.erase(at);
    return out;
}

void StatementCache::keep(Entry entry) {
    // Nothing of this call's stays with the statement for the next one.
    sqlite3_reset(entry.stmt);
    sqlite3_clear_bindings(entry.stmt);
    if (auto older = take(entry.sql)) sqlite3_finalize(older->stmt);
    if (entries_.size() >= kLimit) {
        index_.erase(entries_.front().sql);
        sqlite3_finalize(entries_.front().stmt);
        entries_.pop_front();
    }
    try {
        entries_.push_back(std::move(entry));
    } catch (...) {
        sqlite3_finalize(entry.stmt);
        throw;
    }
    try {
        index_.emplace(entries_.back().sql, std::prev(entries_.end()));
    } catch (...) {
        sqlite3_finalize(entries_.back().stmt);
        entries_.pop_back();
        throw;
    }
}

void StatementCache::clear() noexcept {
    for (auto& e : entries_) sqlite3_finalize(e.stmt);
    index_.clear();
    entries_.clear();
}

sqlite3* reader_of(DatabaseState& db) {
    db.check_open();
    if (!db.reader) {
        auto conn = std::make_shared<Connection>();
        if (sqlite3_open_v2(db.key.c_str(), &conn->db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            raise(err::CannotOpenFile, kDatabase, db.name);
        sqlite3_extended_result_codes(conn->db, 1);
        sqlite3_busy_timeout(conn->db, 2000);
        register_jet_functions(conn->db);
        exec(conn->db, "PRAGMA query_only = 1", kDatabase);
        db.reader = std::move(conn);
    }
    return db.reader->db;
}

}  // namespace platform::dao::detail

namespace platform::dao {

std::string bracketed(std::string_view name) { return detail::doubled_text(name, '[', ']'); }

}  // namespace platform::dao
