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
    std::string out;
    out.reserve(text.size() + 2);
    out += open;
    for (;;) {
        // Copied by runs up to each `close`, which goes in twice.
        const std::size_t at = text.find(close);
        if (at == std::string_view::npos) break;
        out.append(text.substr(0, at + 1));
        out += close;
        text.remove_prefix(at + 1);
    }
    out.append(text);
    out += close;
    return out;
}

StatementCache::Taken StatementCache::take(std::string_view sql) {
    Taken out;
    const auto found = index_.find(Key{sql, std::hash<std::string_view>{}(sql)});
    if (found == index_.end()) return out;
    out.node_.splice(out.node_.end(), entries_, found->second);
    out.key_ = index_.extract(found);
    return out;
}

void StatementCache::recycle(Taken& taken) noexcept {
    if (!taken) return;
    sqlite3_finalize(std::exchange(taken->stmt, nullptr));
    if (!spare_) {
        spare_.node_.splice(spare_.node_.end(), taken.node_);
        spare_.key_ = std::move(taken.key_);
    }
}

StatementCache::Taken StatementCache::nodes() {
    Taken out;
    if (spare_) {
        out.node_.splice(out.node_.end(), spare_.node_);
        out.key_ = std::move(spare_.key_);
    } else if (entries_.size() >= kLimit) {
        const auto oldest = entries_.begin();
        sqlite3_finalize(std::exchange(oldest->stmt, nullptr));
        out.key_ = index_.extract(Key{oldest->sql, oldest->hash});
        out.node_.splice(out.node_.end(), entries_, oldest);
    } else {
        out.node_.emplace_back();
    }
    return out;
}

// Indexes the taken entry (its text and hash set) and puts it last. The index never grows
// past what it was reserved for, so only an index node made here may fail.
void StatementCache::insert(Taken& taken) {
    const auto at = taken.node_.begin();
    const Key key{at->sql, at->hash};
    if (taken.key_) {
        taken.key_.key() = key;
        taken.key_.mapped() = at;
        index_.insert(std::move(taken.key_));
    } else {
        index_.emplace(key, at);
    }
    entries_.splice(entries_.end(), taken.node_, at);
}

void StatementCache::keep(Taken&& taken) {
    if (!taken) return;
    if (!taken->stmt) return recycle(taken);
    // Nothing of this call's stays with the statement for the next one.
    sqlite3_reset(taken->stmt);
    sqlite3_clear_bindings(taken->stmt);
    if (const auto found = index_.find(Key{taken->sql, taken->hash}); found != index_.end()) {
        // Kept again meanwhile (by a call inside the one that took it): the newer one goes.
        const auto older = found->second;
        sqlite3_finalize(std::exchange(older->stmt, std::exchange(taken->stmt, nullptr)));
        older->marks = taken->marks;
        entries_.splice(entries_.end(), entries_, older);
        return recycle(taken);
    }
    if (entries_.size() >= kLimit) {
        Taken oldest = nodes();
        recycle(oldest);
    }
    insert(taken);
}

StatementCache::Taken StatementCache::make(std::string_view sql, sqlite3_stmt* stmt) {
    Taken out;
    try {
        out = nodes();
        out->sql.assign(sql);
        out->hash = std::hash<std::string_view>{}(sql);
    } catch (...) {
        sqlite3_finalize(stmt);
        throw;
    }
    out->stmt = stmt;
    return out;
}

void StatementCache::keep(std::string_view sql, int marks, sqlite3_stmt* stmt) {
    Taken taken = make(sql, stmt);
    taken->marks = marks;
    keep(std::move(taken));
}

void StatementCache::clear() noexcept {
    for (auto& e : entries_) sqlite3_finalize(e.stmt);
    index_.clear();
    entries_.clear();
    spare_.node_.clear();
    spare_.key_ = {};
}

sqlite3* reader_of(DatabaseState& db) {
    db.check_open();
    // A dBASE folder's copy is the handle's own private database: its queries read it.
    if (db.dbf) {
        db.reader = db.conn;
        return db.conn->db;
    }
    if (!db.reader) {
        auto conn = std::make_shared<Connection>();
        if (sqlite3_open_v2(db.key.c_str(), &conn->db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            raise(err::CannotOpenFile, kDatabase, db.name);
        ready_connection(conn->db);
        exec(conn->db, "PRAGMA query_only = 1", kDatabase);
        db.reader = std::move(conn);
    }
    return db.reader->db;
}

}  // namespace platform::dao::detail

namespace platform::dao {

std::string bracketed(std::string_view name) { return detail::doubled_text(name, '[', ']'); }

}  // namespace platform::dao
