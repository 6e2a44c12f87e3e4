// Internals shared by the units of platform_dao: connections, attachments, statements and
// the conversions between VARIANTs and stored values. Not installed, not exported.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dao/dao.h"

namespace platform::dao::detail {

inline constexpr std::string_view kEngine = "DAO.DBEngine";
inline constexpr std::string_view kDatabase = "DAO.Database";
inline constexpr std::string_view kTableDefs = "DAO.TableDefs";
inline constexpr std::string_view kRecordset = "DAO.Recordset";
inline constexpr std::string_view kFields = "DAO.Fields";
inline constexpr std::string_view kField = "DAO.Field";
// The hidden table of what SQLite cannot hold itself (the primary mark of an index).
inline constexpr std::string_view kCatalog = "_dao_objects";

[[noreturn]] void raise(int number, std::string_view source, std::string_view name = {});
// An SQLite failure (extended result code) as the engine's error.
[[noreturn]] void raise_sqlite(int code, std::string_view source, std::string_view name = {});
// A quoted identifier: double quotes around, inner ones doubled.
std::string quote(std::string_view name);
// The text without the blanks around it.
inline std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Owned copy of a value read from a row.
struct Value {
    sqlite3_value* v = nullptr;
    Value() = default;
    explicit Value(sqlite3_value* from) : v(sqlite3_value_dup(from)) {
        if (from && !v) throw std::bad_alloc();
    }
    Value(Value&& o) noexcept : v(std::exchange(o.v, nullptr)) {}
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            sqlite3_value_free(v);
            v = std::exchange(o.v, nullptr);
        }
        return *this;
    }
    ~Value() { sqlite3_value_free(v); }
    bool is_null() const { return !v || sqlite3_value_type(v) == SQLITE_NULL; }
};


struct Connection {
    sqlite3* db = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (db) sqlite3_close_v2(db);
    }
};

// A file attached to the workspace's connection, shared by every handle open on it.
struct Attachment {
    std::string key;    // canonical path
    std::string alias;  // schema name on the connection
    int handles = 0;
};

struct EngineState {
    std::shared_ptr<Connection> workspace;
    std::map<std::string, std::shared_ptr<Attachment>> attachments;
    int next_alias = 1;
    int open_handles = 0;

    sqlite3* workspace_db() {
        if (!workspace) {
            auto c = std::make_shared<Connection>();
            int rc = sqlite3_open_v2(":memory:", &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                     nullptr);
            if (rc != SQLITE_OK) raise_sqlite(rc, kEngine);
            sqlite3_extended_result_codes(c->db, 1);
            sqlite3_busy_timeout(c->db, 2000);
            workspace = std::move(c);
        }
        return workspace->db;
    }
};

EngineState& engine_state();

struct DatabaseState {
    std::string name;  // as passed
    bool read_only = false;
    bool open = true;
    std::shared_ptr<Connection> conn;
    std::string schema;                      // "main" on an own connection, else the alias
    std::shared_ptr<Attachment> attachment;  // set when attached to the workspace

    ~DatabaseState() { close(); }
    void close() noexcept;
    void check_open() const {
        if (!open) raise(err::ObjectInvalid, kDatabase);
    }
    sqlite3* db() const { return conn->db; }
    std::string table_ref(std::string_view table) const { return quote(schema) + "." + quote(table); }
};

// A prepared statement, finalised when it goes out of scope: none outlives a call.
class Stmt {
public:
    Stmt(sqlite3* db, const std::string& sql, std::string_view source) : db_(db), source_(source) {
        int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s_, nullptr);
        if (rc != SQLITE_OK) raise_sqlite(sqlite3_extended_errcode(db), source);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(s_); }

    bool step() {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        raise_sqlite(sqlite3_extended_errcode(db_), source_);
    }
    void bind_text(int i, std::string_view text) {
        sqlite3_bind_text(s_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind_int(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }
    void bind_value(int i, const Value& v) {
        if (v.v)
            sqlite3_bind_value(s_, i, v.v);
        else
            sqlite3_bind_null(s_, i);
    }
    sqlite3_stmt* get() const { return s_; }
    std::string text(int col) const {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, col))) : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
    std::string_view source_;
};

void exec(sqlite3* db, const std::string& sql, std::string_view source);

// Field types: declared types as stored, and back.
struct ColumnInfo {
    std::string name;
    FieldType type = FieldType::Memo;
    int size = 0;
    bool typed = false;  // one of ours; other columns are read by what they hold
    bool nocase() const { return type == FieldType::Text || type == FieldType::Memo; }
};

struct IndexInfo {
    std::string name;      // as shown
    std::string physical;  // as stored
    bool unique = false;
    bool primary = false;
    std::vector<std::pair<std::string, bool>> keys;  // column, descending
    bool usable = true;                              // false when a key is an expression
};

std::vector<ColumnInfo> read_columns(const DatabaseState& db, const std::string& table);
std::vector<IndexInfo> read_indexes(const DatabaseState& db, const std::string& table);
std::optional<std::string> find_table(const DatabaseState& db, std::string_view name);

// A value read from a column, as the column's type.
Variant read_value(const ColumnInfo& c, sqlite3_value* v);
// A value to store in a column, converted to its type (3421; 3163 for text longer than the
// field when `check_size`: a key sought may be longer than any value stored).
Variant to_column(const ColumnInfo& c, const VARIANT& in, std::string_view source, bool check_size = true);
void bind_variant(Stmt& s, int i, const VARIANT& v);

}  // namespace platform::dao::detail
