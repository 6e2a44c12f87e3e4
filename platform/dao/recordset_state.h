// The state of a recordset, shared by the units that make and walk recordsets (recordset.cpp:
// table-type ones and what every kind shares; keyset.cpp: those over a SELECT). Internal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "platform/dao/internal.h"
#include "platform/sys/sys.h"

namespace platform::dao::detail {

// How a recordset reaches its rows: live on a table in index order, through the key set of a
// dynaset (each row read afresh by its base table's rowid), or in a copy made at open.
enum class Walk { Live, Keys, Copy };

struct RecordsetState {
    std::shared_ptr<DatabaseState> db;
    Database::Kind kind = Database::Kind::Table;
    Walk walk = Walk::Live;
    std::string name;   // as shown: the table's name, or the query's text as given
    std::string table;  // the base table (Live, Keys, a keyed copy); "" without one
    std::vector<ColumnInfo> columns;         // one per field, named as the field
    std::vector<std::string> source_tables;  // per field
    std::vector<std::string> source_fields;  // per field: the base table's column ("" computed)
    std::string row_id = "rowid";  // a name of the base table's rowid that no column shadows
    bool read_only = false;
    bool open = true;

    // Table-type: the current index.
    std::string index_name;                  // as shown; "" without an index
    std::vector<std::pair<int, bool>> keys;  // column, descending

    // The place. Live: the current row's rowid and key values; the others: `at`.
    bool has_current = false;
    std::int64_t rowid = 0;
    std::vector<Value> key_values;  // of the current row, one per key
    bool bof = false;
    bool eof = false;
    bool no_match = false;

    // The edit cycle: per field the value written, unset for one left alone.
    EditMode mode = EditMode::None;
    std::vector<std::optional<Variant>> pending;

    // Keys and Copy: per row its key (the base rowid when `keyed`, else its place), the values
    // copied at open (Keys: those of computed fields only are read) and whether it was
    // removed through this recordset.
    bool keyed = false;
    std::vector<std::int64_t> row_keys;
    std::vector<std::vector<Value>> rows;
    std::vector<char> removed;
    std::size_t at = 0;
    std::unordered_map<std::int64_t, std::size_t> place_of;  // by key, made on the first go_to

    // Bookmarks: recordsets of one family share their keys' meaning.
    std::uint64_t family = 0;
    std::optional<std::int64_t> last_modified;

    // What reopen builds on: the source's SELECT in the engine's SQL, its values, the
    // conditions and order it was opened with, and those set for the next reopen.
    std::string source;
    std::vector<Variant> values;
    std::vector<std::string> wheres;
    std::string order;
    std::string filter;
    std::string sort;
    // Keys: the SELECT that gave the key set, as run (its first column the key).
    std::string select_sql;

    // The texts the edit cycle and seeks last built, with the shape each was built for (per
    // field whether it is written, or per key whether it is sought as Null, then the kind of
    // statement), so that a run of appends or seeks of one shape builds no text.
    struct Built {
        std::vector<char> shape;
        std::string sql;
    };
    Built write_built;
    Built seek_built;

    void check_open() const {
        if (!open || !db->open) raise(err::ObjectInvalid, kRecordset);
    }
    sqlite3* conn() const { return db->db(); }
    std::string from() const { return " FROM " + db->table_ref(table); }
    bool forward_only() const { return kind == Database::Kind::ForwardOnly; }
    const std::string& stored_name(std::size_t field) const {
        return walk == Walk::Live ? columns[field].name : source_fields[field];
    }

    std::string column_expr(int column) const {
        const auto& c = columns[static_cast<std::size_t>(column)];
        return quote(c.name) + (c.nocase() ? " COLLATE NOCASE" : "");
    }
    // The walk order: the index keys, then the rowid; `reverse` walks backwards.
    std::string order_by(bool reverse) const {
        std::string out = " ORDER BY ";
        for (auto [column, desc] : keys) out += column_expr(column) + ((desc != reverse) ? " DESC, " : ", ");
        out += row_id + (reverse ? " DESC" : "");
        return out;
    }
    std::string select_position() const {
        std::string out = "SELECT " + row_id;
        for (auto [column, desc] : keys) out += ", " + quote(columns[static_cast<std::size_t>(column)].name);
        return out;
    }
    // Takes the row the statement stands on as the current record.
    void take_row(Stmt& s) { take_row(s.get()); }
    void take_row(sqlite3_stmt* s) {
        rowid = sqlite3_column_int64(s, 0);
        key_values.clear();
        for (std::size_t i = 0; i < keys.size(); ++i)
            key_values.emplace_back(sqlite3_column_value(s, static_cast<int>(i) + 1));
        has_current = true;
        bof = false;
        eof = false;
    }
    void lose_current() {
        has_current = false;
        key_values.clear();
    }
    // Leaving the record being edited or added discards it, as moving does in the engine.
    void drop_pending() {
        mode = EditMode::None;
        pending.clear();
    }
    int find_column(std::string_view field) const {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (sys::equalsNoCase(columns[i].name, field)) return static_cast<int>(i);
        return -1;
    }
    // Keys and Copy: the next row not removed after `from` (npos: from the start), or before
    // it (npos: from the end); npos when there is none.
    std::size_t next_row(std::size_t from, bool forward) const {
        const std::size_t n = row_keys.size();
        if (forward) {
            for (std::size_t i = from == std::string::npos ? 0 : from + 1; i < n; ++i)
                if (!removed[i]) return i;
            return std::string::npos;
        }
        for (std::size_t i = from == std::string::npos ? n : from; i-- > 0;)
            if (!removed[i]) return i;
        return std::string::npos;
    }
    // Keys and Copy: the row at `i` as the current one.
    void stand_at(std::size_t i) {
        at = i;
        has_current = true;
        bof = eof = false;
    }
};

// A statement of the layer's own text on a handle's connection, taken from the statements
// kept there (or prepared) and kept again when it goes: table-type seeks and moves and field
// reads ask the same few texts over and over.
class KeptStmt {
public:
    KeptStmt(sqlite3* db, StatementCache& cache, std::string_view sql, std::string_view source);
    KeptStmt(const KeptStmt&) = delete;
    KeptStmt& operator=(const KeptStmt&) = delete;
    ~KeptStmt();
    sqlite3_stmt* get() { return taken_->stmt; }
    // Binds with `bind(stmt)` and steps once: true on a row. A kept statement that fails other
    // than on a lock is prepared afresh (which raises what is wrong now) and run again.
    template <class Bind>
    bool first(Bind&& bind) {
        for (;;) {
            bind(taken_->stmt);
            const Step step = step_once(db_, taken_->stmt, source_, kept_);
            if (step != Step::Stale) return step == Step::Row;
            renew();
        }
    }

    // Binds and steps once, for a write: a failure raises at once, since a write that failed
    // may have ended the transaction around it and must not run again outside it.
    template <class Bind>
    bool once(Bind&& bind) {
        bind(taken_->stmt);
        return step_once(db_, taken_->stmt, source_, false) == Step::Row;
    }

private:
    void renew();
    sqlite3* db_;
    StatementCache& cache_;
    std::string_view source_;
    StatementCache::Taken taken_;
    bool kept_ = false;
};

// A new family of bookmarks.
std::uint64_t next_family();
// The stored value of a column of the base table's row, read afresh (3167 when the row is
// gone). The statement stays prepared on the handle's connection for the next read.
Variant read_stored(const RecordsetState& s, const ColumnInfo& column, const std::string& stored,
                    std::int64_t rowid);
// The recordset of `kind` over a SELECT (the engine's SQL) with its values, narrowed by the
// conditions and ordered by `order` (both the engine's SQL over the result's fields).
std::unique_ptr<RecordsetState> open_select_state(const std::shared_ptr<DatabaseState>& db, std::string_view sql,
                                                  Database::Kind kind, int options, std::vector<Variant> values,
                                                  std::vector<std::string> wheres, std::string order);
// Finds in a key set or copy the row after (`forward`) or before `from` (exclusive; npos:
// from the start or the end) that meets the criteria; npos when none does.
std::size_t find_in_rows(RecordsetState& s, std::string_view criteria, bool forward, std::size_t from);
// The criteria as SQLite's expression, prepared once against `probe` (a SELECT over the
// fields, to which " WHERE " and the expression are added) so that a fault of the text
// comes as for a query: 3061 for a name that is no field, 3075 for the rest.
std::string criteria_sql(const RecordsetState& s, std::string_view criteria, sqlite3* on, const std::string& probe);

}  // namespace platform::dao::detail
