// Recordsets over a SELECT: dynasets (the key set of their base table's rowids, each row read
// afresh) and copies (snapshots, forward-only recordsets, and dynasets over joins and
// aggregates, which have no single base row to write).
//
// A SELECT over one table gets the rowid as an added first column, so that its rows have keys
// that mean the same in every recordset reopened from it. One that cannot take it (a join,
// where the rowid is ambiguous; a view or a sub-query; DISTINCT; a union) or whose rows are
// groups (an aggregate, GROUP BY) has no base rows: its rows are numbered instead.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <optional>
#include <unordered_set>

#include "platform/dao/dao.h"
#include "platform/dao/internal.h"
#include "platform/dao/recordset_state.h"

namespace platform::dao::detail {

namespace {

constexpr std::string_view kKeyColumn = "\"dao$key\"";

bool sql_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool sql_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Where the word at `i` ends, when `sql` has `word` there (case-blind) and no word goes on.
bool sql_word_at(std::string_view sql, std::size_t i, std::string_view word) {
    return sys::equalsNoCase(sql.substr(i, word.size()), word) &&
           (i + word.size() == sql.size() || !sql_word_char(sql[i + word.size()])) && (i == 0 || !sql_word_char(sql[i - 1]));
}

std::size_t sql_first_word(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size() && sql_blank(sql[i])) ++i;
    return i;
}

bool begins_with(std::string_view sql, std::string_view word) { return sql_word_at(sql, sql_first_word(sql), word); }

// Prepares text of this layer's making over a SELECT already checked; nullptr when SQLite
// refuses it.
sqlite3_stmt* try_prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    return raw;
}

// A statement of the SELECT with the base table's rowid as its first column, or nothing when
// its rows are no rows of one table (groups among them). `table` and `row_id` name the base
// table and its rowid then.
std::optional<std::string> keyed_select(sqlite3* db, const JetStatement& st, const std::string& own,
                                        std::string& table, std::string& row_id) {
    if (st.grouped) return std::nullopt;
    const std::string& select = st.sql;
    const std::size_t body = sql_first_word(select) + 6;
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        std::string sql = "SELECT " + std::string(alias) + " AS " + std::string(kKeyColumn) + "," +
                          select.substr(body);
        sqlite3_stmt* raw = try_prepare(db, sql);
        if (!raw) return std::nullopt;
        Stmt q(db, raw, kRecordset);
        const char* from = sqlite3_column_table_name(raw, 0);
        const char* in = sqlite3_column_database_name(raw, 0);
        // Rows of another file's table (IN 'path') are not this handle's to write.
        if (!from || !in || !sys::equalsNoCase(in, own)) return std::nullopt;
        bool shadowed = false;
        for (const auto& c : columns_in(db, in, from)) shadowed = shadowed || sys::equalsNoCase(c.name, alias);
        if (shadowed) continue;
        table = from;
        row_id = alias;
        return sql;
    }
    return std::nullopt;
}

// An order in the engine's SQL ("Name DESC, Code") as SQLite's: each item's expression
// translated, its direction kept.
std::string order_sql(std::string_view order, const TranslateContext& context) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i <= order.size(); ++i) {
        const char c = i < order.size() ? order[i] : ',';
        if (c == '[') {
            while (i < order.size() && order[i] != ']') ++i;
        } else if (c == '\'' || c == '"') {
            for (++i; i < order.size() && order[i] != c; ++i) {
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            items.push_back(trim_blanks(order.substr(start, i - start)));
            start = i + 1;
        }
    }
    std::string out;
    for (auto item : items) {
        if (item.empty()) raise(err::SyntaxError, kRecordset, order);
        std::string_view direction;
        if (auto sp = item.find_last_of(' '); sp != std::string_view::npos) {
            auto last = item.substr(sp + 1);
            if (sys::equalsNoCase(last, "asc") || sys::equalsNoCase(last, "desc")) {
                direction = last;
                item = trim_blanks(item.substr(0, sp));
            }
        }
        if (!out.empty()) out += ", ";
        out += '(';
        out += translate_expression(item, context);
        out += ')';
        if (sys::equalsNoCase(direction, "desc")) out += " DESC";
    }
    return out;
}

// A field of a query's result: its declared type when it shows a table's column, else the
// type its translation gives it (of `fields`), else the type of the first value it holds.
ColumnInfo result_column(sqlite3_stmt* s, int column, std::size_t field, std::size_t fields,
                         const std::vector<std::vector<Value>>& rows, const JetStatement* statement) {
    const char* declared = sqlite3_column_decltype(s, column);
    const char* name = sqlite3_column_name(s, column);
    ColumnInfo c = column_from_declared(name ? name : "", declared ? declared : "");
    if (declared) return c;
    if (statement && result_type(*statement, field, fields, c.type, c.size)) {
        c.typed = true;
        return c;
    }
    c.typed = false;
    c.type = FieldType::Memo;
    for (const auto& row : rows) {
        if (row[field].is_null()) continue;
        switch (sqlite3_value_type(row[field].v)) {
        case SQLITE_INTEGER: c.type = FieldType::Long; break;
        case SQLITE_FLOAT: c.type = FieldType::Double; break;
        case SQLITE_BLOB: c.type = FieldType::LongBinary; break;
        default: break;
        }
        break;
    }
    return c;
}

// As many values as the text has parameters: 3061 for too few, 3001 for too many.
void check_values(const JetStatement& statement, std::size_t given) {
    check_bound(statement, given, kDatabase);
    if (given > statement.parameters.size()) raise(err::InvalidArgument, kDatabase);
}

// Binds the values, steps to the end and copies the rows into `rs`, its computed columns typed
// as `statement` (its translation) says where it knows; false when a `kept` statement is stale.
bool run_select(RecordsetState& rs, sqlite3* db, Stmt& q, const std::vector<Variant>& values, bool kept,
                const JetStatement* statement) {
    try {
        for (std::size_t i = 0; i < values.size(); ++i) bind_variant(q, static_cast<int>(i) + 1, values[i]);
    } catch (const Error&) {
        if (kept) return false;
        throw;
    }
    sqlite3_stmt* raw = q.get();
    const char* first = sqlite3_column_name(raw, 0);
    rs.keyed = first && sys::equalsNoCase(first, "dao$key");
    const int skip = rs.keyed ? 1 : 0;
    rs.rows.clear();
    rs.row_keys.clear();
    Step step;
    while ((step = step_once(db, raw, kRecordset, kept)) == Step::Row) {
        const int n = sqlite3_column_count(raw);
        std::vector<Value> row;
        row.reserve(static_cast<std::size_t>(n - skip));
        for (int i = skip; i < n; ++i) row.emplace_back(sqlite3_column_value(raw, i));
        rs.row_keys.push_back(rs.keyed ? sqlite3_column_int64(raw, 0) : static_cast<std::int64_t>(rs.rows.size()));
        rs.rows.push_back(std::move(row));
    }
    if (step == Step::Stale) return false;
    // Read after stepping: a kept statement is prepared again when the schema changed.
    const int n = sqlite3_column_count(raw);
    rs.columns.clear();
    rs.source_tables.clear();
    rs.source_fields.clear();
    for (int i = skip; i < n; ++i) {
        rs.columns.push_back(result_column(raw, i, static_cast<std::size_t>(i - skip),
                                           static_cast<std::size_t>(n - skip), rs.rows, statement));
        const char* from = sqlite3_column_table_name(raw, i);
        const char* origin = sqlite3_column_origin_name(raw, i);
        rs.source_tables.emplace_back(from ? from : "");
        rs.source_fields.emplace_back(from && origin ? origin : "");
    }
    if (rs.keyed) {
        const char* from = sqlite3_column_table_name(raw, 0);
        rs.table = from ? from : "";
    }
    return true;
}

std::atomic<std::uint64_t> families{0};

}  // namespace

std::uint64_t next_family() { return ++families; }

std::unique_ptr<RecordsetState> open_select_state(const std::shared_ptr<DatabaseState>& db, std::string_view sql,
                                                  Database::Kind kind, int options, std::vector<Variant> values,
                                                  std::vector<std::string> wheres, std::string order) {
    using Kind = Database::Kind;
    db->check_open();
    if (kind != Kind::Dynaset && kind != Kind::Snapshot && kind != Kind::ForwardOnly)
        raise(err::InvalidArgument, kDatabase);
    if ((options & ~(Database::DenyWrite | Database::ReadOnlyOption | Database::AppendOnly)) != 0)
        raise(err::InvalidArgument, kDatabase);
    if ((options & Database::AppendOnly) != 0 && kind != Kind::Dynaset) raise(err::InvalidArgument, kDatabase);
    // Copies run on the file's read-only reader, dynasets on the handle's connection.
    // Only a query runs: a SELECT, or one with its parameters declared first.
    if (!begins_with(sql, "select") && !begins_with(sql, "parameters")) raise(err::InvalidOperation, kDatabase);
    const bool copy = kind != Kind::Dynaset;
    sqlite3* conn = copy ? reader_of(*db) : db->db();
    TranslateContext context;
    context.schema = copy ? "main" : db->schema;
    // Linked tables are shown on the handle's connection only: a copy that reads one is made
    // there.
    bool linked = false;
    if (copy)
        context.view_of = [&linked, &db](const std::string& name) {
            linked = linked || find_link(*db, name).has_value();
            return std::string();
        };
    else
        context.view_of = view_finder(db);
    // The files an IN names are attached where the statement runs, for its open only: as
    // handles on the workspace's connection, read-only under names of their own on the reader
    // or a handle's own connection. The rows are copied by then.
    std::optional<OtherFiles> others;
    const auto attach_on = [&](sqlite3* on) {
        others.reset();
        others.emplace(db->attachment && on == db->db() ? nullptr : on);
    };
    attach_on(conn);
    context.other_schema = [&others](const std::string& path) { return others->schema_of(path); };

    auto rs = std::make_unique<RecordsetState>();
    rs->db = db;
    rs->kind = kind;
    rs->name = std::string(sql);
    rs->source = std::string(sql);
    rs->wheres = std::move(wheres);
    rs->order = std::move(order);
    const bool plain = rs->wheres.empty() && rs->order.empty();

    // A copy of a SELECT run before on this handle: its translation and checks passed then.
    bool done = false;
    StatementCache* cache = copy && plain && db->reader ? &db->reader->statements : nullptr;
    // Its translation types the computed columns: without it, the text is prepared afresh.
    const JetStatement* translated = cache ? db->jet.find(sql, context.schema) : nullptr;
    if (auto kept = translated ? cache->take(sql) : StatementCache::Taken()) {
        if (static_cast<std::size_t>(kept->marks) != values.size()) {
            JetStatement counted;
            counted.parameters.resize(static_cast<std::size_t>(kept->marks));
            cache->keep(std::move(kept));
            check_values(counted, values.size());
        }
        Stmt q(conn, std::exchange(kept->stmt, nullptr), kRecordset);
        if (run_select(*rs, conn, q, values, true, translated)) {
            kept->stmt = q.release();
            done = true;
        }
        cache->keep(std::move(kept));
    }
    if (!done) {
        PreparedJet prepared;
        try {
            prepared = prepare_jet(conn, sql, context, kDatabase, &db->jet);
        } catch (const Error& e) {
            if (!linked || e.number() != err::NoInputTable) throw;
            conn = db->db();
            context.schema = db->schema;
            context.view_of = view_finder(db);
            attach_on(conn);
            prepared = prepare_jet(conn, sql, context, kDatabase, &db->jet);
        }
        std::string text;
        {
            Stmt checked(conn, prepared.stmt, kRecordset);
            const std::string& select = prepared.statement.sql;
            // Only a statement that writes nothing runs, whatever its text makes of the SELECT.
            if (prepared.statement.kind != JetStatement::Select || !begins_with(select, "select") ||
                !sqlite3_stmt_readonly(checked.get()))
                raise(err::InvalidOperation, kDatabase);
            check_values(prepared.statement, values.size());
            std::string table, row_id;
            // Rows read with another file attached have no keys to read again by: a copy.
            const bool elsewhere = !prepared.statement.other_files.empty();
            text = elsewhere ? select
                             : keyed_select(conn, prepared.statement, context.schema, table, row_id).value_or(select);
            if (!table.empty()) rs->row_id = row_id;
        }
        sqlite3_stmt* raw = nullptr;
        if (plain) {
            raw = Stmt(conn, text, kRecordset).release();
        } else {
            std::string wrapped = "SELECT * FROM (" + text + ")";
            std::string where;
            for (const auto& w : rs->wheres)
                where += (where.empty() ? " WHERE (" : " AND (") + translate_expression(w, context) + ")";
            wrapped += where;
            if (!rs->order.empty()) wrapped += " ORDER BY " + order_sql(rs->order, context);
            raw = prepare_or_raise(conn, wrapped, rs->wheres.empty() ? rs->order : rs->wheres.back(), kRecordset);
            text = std::move(wrapped);
        }
        Stmt q(conn, raw, kRecordset);
        run_select(*rs, conn, q, values, false, &prepared.statement);
        rs->select_sql = std::move(text);
        if (copy && plain && conn == db->reader->db && prepared.statement.other_files.empty()) {
            const auto marks = static_cast<int>(prepared.statement.parameters.size());
            db->reader->statements.keep(sql, marks, q.release());
        }
    }
    rs->values = std::move(values);
    rs->family = next_family();

    rs->walk = copy || !rs->keyed ? Walk::Copy : Walk::Keys;
    rs->read_only = rs->walk != Walk::Keys || db->read_only || (options & Database::ReadOnlyOption) != 0;
    if (rs->walk == Walk::Keys) {
        // The fields that show the base table's columns take that column's type and marks
        // and are read afresh; the others are computed and keep what the query gave.
        const auto base = read_columns(*db, rs->table);
        for (std::size_t i = 0; i < rs->columns.size(); ++i) {
            if (!sys::equalsNoCase(rs->source_tables[i], rs->table)) rs->source_fields[i].clear();
            if (rs->source_fields[i].empty()) continue;
            for (const auto& c : base) {
                if (!sys::equalsNoCase(c.name, rs->source_fields[i])) continue;
                std::string shown = rs->columns[i].name;
                rs->columns[i] = c;
                rs->columns[i].name = std::move(shown);
                break;
            }
        }
    }
    if ((options & Database::AppendOnly) != 0) {
        if (rs->read_only) raise(err::ReadOnly, kDatabase);
        rs->rows.clear();
        rs->row_keys.clear();
    }
    rs->removed.assign(rs->rows.size(), 0);
    if (rs->rows.empty())
        rs->bof = rs->eof = true;
    else
        rs->stand_at(0);
    return rs;
}

namespace {

// The criteria as SQLite's expression, for a statement on `on`.
std::string criteria_expr(const RecordsetState& s, std::string_view criteria, sqlite3* on) {
    TranslateContext context;
    context.schema = on == s.db->db() ? s.db->schema : "main";
    return translate_expression(criteria, context);
}

// The probe narrowed by the criteria, prepared with a fault of the text reported as for a query.
sqlite3_stmt* prepare_criteria(const RecordsetState& s, std::string_view criteria, sqlite3* on,
                               const std::string& probe) {
    return prepare_or_raise(on, probe + " WHERE (" + criteria_expr(s, criteria, on) + ")", criteria, kRecordset);
}

}  // namespace

std::string criteria_sql(const RecordsetState& s, std::string_view criteria, sqlite3* on, const std::string& probe) {
    std::string expr = criteria_expr(s, criteria, on);
    Stmt checked(on, prepare_or_raise(on, probe + " WHERE (" + expr + ")", criteria, kRecordset), kRecordset);
    return expr;
}

std::size_t find_in_rows(RecordsetState& s, std::string_view criteria, bool forward, std::size_t from) {
    sqlite3* db = s.conn();
    std::size_t i = from;
    if (s.walk == Walk::Keys) {
        // The rows that meet the criteria now, among those of the key set.
        const std::string probe = "SELECT " + std::string(kKeyColumn) + " FROM (" + s.select_sql + ")";
        Stmt q(db, prepare_criteria(s, criteria, db, probe), kRecordset);
        for (std::size_t v = 0; v < s.values.size(); ++v) bind_variant(q, static_cast<int>(v) + 1, s.values[v]);
        std::unordered_set<std::int64_t> meets;
        while (q.step()) meets.insert(sqlite3_column_int64(q.get(), 0));
        while ((i = s.next_row(i, forward)) != std::string::npos)
            if (meets.count(s.row_keys[i])) return i;
        return std::string::npos;
    }
    // A copy: the criteria over each row's copied values, bound as the fields.
    std::string probe = "SELECT 1 FROM (SELECT ";
    for (std::size_t f = 0; f < s.columns.size(); ++f) {
        probe += (f ? ", ?" : "?") + std::to_string(f + 1) + (s.columns[f].nocase() ? " COLLATE NOCASE" : "") +
                 " AS " + quote(s.columns[f].name);
    }
    if (s.columns.empty()) probe += "1";
    probe += ")";
    Stmt q(db, prepare_criteria(s, criteria, db, probe), kRecordset);
    while ((i = s.next_row(i, forward)) != std::string::npos) {
        sqlite3_reset(q.get());
        for (std::size_t f = 0; f < s.columns.size(); ++f) q.bind_value(static_cast<int>(f) + 1, s.rows[i][f]);
        if (q.step()) return i;
    }
    return std::string::npos;
}

std::unique_ptr<Recordset> RecordsetAccess::open_select(const std::shared_ptr<DatabaseState>& db, std::string_view sql,
                                                        Database::Kind kind, int options,
                                                        std::vector<Variant> values) {
    if (kind == Database::Kind::Table) raise(err::NotSupported, kDatabase);
    auto state = open_select_state(db, sql, kind, options, std::move(values), {}, {});
    return std::unique_ptr<Recordset>(new Recordset(std::move(state)));
}

}  // namespace platform::dao::detail
