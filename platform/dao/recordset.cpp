// Table-type recordsets. The position is the current row's rowid and its key values under
// the current index; every move and seek asks the table afresh for the next row in index
// order (the index keys, then the rowid), so no statement is left open between calls and
// changes made through other handles are seen.
#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/com/bstr.h"
#include "platform/dao/dao.h"
#include "platform/dao/internal.h"
#include "platform/sys/sys.h"

namespace platform::dao {

using namespace detail;

namespace detail {

struct RecordsetState {
    std::shared_ptr<DatabaseState> db;
    std::string table;  // as defined
    std::vector<ColumnInfo> columns;
    std::string row_id = "rowid";  // a name of the rowid that no column shadows
    bool read_only = false;
    bool open = true;

    std::string index_name;             // as shown; "" without an index
    std::vector<std::pair<int, bool>> keys;  // column, descending

    bool has_current = false;
    std::int64_t rowid = 0;
    std::vector<Value> key_values;  // of the current row, one per key
    bool bof = false;
    bool eof = false;
    bool no_match = false;

    bool adding = false;
    std::vector<std::optional<Variant>> pending;

    // A snapshot: its rows, the current one's place, and each column's table.
    bool snapshot = false;
    std::vector<std::vector<Value>> rows;
    std::size_t at = 0;
    std::vector<std::string> source_tables;

    void check_open() const {
        if (!open || !db->open) raise(err::ObjectInvalid, kRecordset);
    }
    sqlite3* conn() const { return db->db(); }
    std::string from() const { return " FROM " + db->table_ref(table); }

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
    void take_row(Stmt& s) {
        rowid = sqlite3_column_int64(s.get(), 0);
        key_values.clear();
        for (std::size_t i = 0; i < keys.size(); ++i)
            key_values.emplace_back(sqlite3_column_value(s.get(), static_cast<int>(i) + 1));
        has_current = true;
        bof = false;
        eof = false;
    }
    void lose_current() {
        has_current = false;
        key_values.clear();
    }
    // Leaving the record being added discards it, as moving does in the engine.
    void drop_pending() {
        adding = false;
        pending.clear();
    }
    int find_column(std::string_view name) const {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (sys::equalsNoCase(columns[i].name, name)) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace detail

namespace {

// One key of a comparison in index order: its column expression, direction, whether the value
// compared with is Null, and the parameter that holds the value.
struct KeyTerm {
    std::string expr;
    bool desc = false;
    bool null = false;
    int param = 0;
};

std::string p(int n) {
    std::string out(1, '?');
    out += std::to_string(n);
    return out;
}

std::string eq(const KeyTerm& k) { return k.null ? k.expr + " IS NULL" : k.expr + " = " + p(k.param); }
// Strictly after the value in index order (Null sorts first).
std::string after(const KeyTerm& k) {
    if (!k.desc) return k.null ? k.expr + " IS NOT NULL" : k.expr + " > " + p(k.param);
    return k.null ? "0" : "(" + k.expr + " < " + p(k.param) + " OR " + k.expr + " IS NULL)";
}
std::string after_or_at(const KeyTerm& k) {
    if (!k.desc) return k.null ? "1" : k.expr + " >= " + p(k.param);
    return k.null ? k.expr + " IS NULL" : "(" + k.expr + " <= " + p(k.param) + " OR " + k.expr + " IS NULL)";
}
std::string before(const KeyTerm& k) {
    if (!k.desc) return k.null ? "0" : "(" + k.expr + " < " + p(k.param) + " OR " + k.expr + " IS NULL)";
    return k.null ? k.expr + " IS NOT NULL" : k.expr + " > " + p(k.param);
}
std::string before_or_at(const KeyTerm& k) {
    if (!k.desc) return k.null ? k.expr + " IS NULL" : "(" + k.expr + " <= " + p(k.param) + " OR " + k.expr + " IS NULL)";
    return k.null ? "1" : k.expr + " >= " + p(k.param);
}

// The condition that a row's keys stand in `compare` to the values, comparing the keys in
// order (a tuple comparison that keeps each key's direction and Nulls).
std::string condition(const std::vector<KeyTerm>& ks, Compare compare) {
    std::string prefix;  // equality of the keys before the one looked at
    if (compare == Compare::Equal) {
        std::string out;
        for (const auto& k : ks) out += (out.empty() ? "" : " AND ") + eq(k);
        return out;
    }
    bool forward = compare == Compare::Greater || compare == Compare::GreaterEqual;
    bool inclusive = compare == Compare::GreaterEqual || compare == Compare::LessEqual;
    std::string out;
    for (std::size_t i = 0; i < ks.size(); ++i) {
        bool last = i + 1 == ks.size();
        std::string term;
        if (last && inclusive)
            term = forward ? after_or_at(ks[i]) : before_or_at(ks[i]);
        else
            term = forward ? after(ks[i]) : before(ks[i]);
        out += (out.empty() ? "(" : " OR (") + prefix + term + ")";
        prefix += eq(ks[i]) + " AND ";
    }
    return out;
}

}  // namespace

Compare parse_compare(std::string_view text) {
    text = trim_blanks(text);
    if (text == "=") return Compare::Equal;
    if (text == ">=") return Compare::GreaterEqual;
    if (text == ">") return Compare::Greater;
    if (text == "<=") return Compare::LessEqual;
    if (text == "<") return Compare::Less;
    raise(err::InvalidArgument, kRecordset);
}

// ---------------------------------------------------------------------------------------

std::unique_ptr<Recordset> Database::open_recordset(std::string_view source) {
    return open_recordset(source, Kind::Table, None);
}

std::unique_ptr<Recordset> Database::open_recordset(std::string_view table, Kind kind, int options) {
    state_->check_open();
    if (kind == Kind::Snapshot) return open_recordset(table, kind, options, {});
    if (kind != Kind::Table) raise(err::InvalidArgument, kDatabase);
    if ((options & ~ReadOnlyOption) != 0) raise(err::InvalidArgument, kDatabase);
    auto found = find_table(*state_, table);
    if (!found && find_link(*state_, table)) raise(err::NotSupported, kDatabase, table);
    if (!found) raise(err::ObjectNotFound, kDatabase, table);
    auto rs = std::make_unique<RecordsetState>();
    rs->db = state_;
    rs->table = *found;
    rs->columns = read_columns(*state_, *found);
    rs->read_only = state_->read_only || (options & ReadOnlyOption) != 0;
    // A table made elsewhere may have a column named like the rowid: take another of its names.
    rs->row_id.clear();
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        if (rs->find_column(alias) < 0) {
            rs->row_id = alias;
            break;
        }
    }
    if (rs->row_id.empty()) raise(err::NotSupported, kDatabase);
    std::unique_ptr<Recordset> out(new Recordset(std::move(rs)));
    // Opens on the first record; an empty table is at both ends.
    auto& s = *out->state_;
    Stmt q(s.conn(), s.select_position() + s.from() + s.order_by(false) + " LIMIT 1", kRecordset);
    if (q.step())
        s.take_row(q);
    else
        s.bof = s.eof = true;
    return out;
}

namespace {

bool starts_with_word(std::string_view sql, std::string_view word) {
    std::size_t i = 0;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n'))
        ++i;
    const std::size_t n = word.size();
    return sys::equalsNoCase(sql.substr(i, n), word) &&
           (i + n == sql.size() || !(std::isalnum(static_cast<unsigned char>(sql[i + n])) || sql[i + n] == '_'));
}

// A query: a SELECT, with or without its parameters declared first.
bool starts_with_select(std::string_view sql) {
    return starts_with_word(sql, "select") || starts_with_word(sql, "parameters");
}

// A column of a query's result: its declared type when it shows a table's column, else the
// type of the first value it holds.
ColumnInfo result_column(sqlite3_stmt* s, int i, const std::vector<std::vector<Value>>& rows) {
    const char* declared = sqlite3_column_decltype(s, i);
    const char* name = sqlite3_column_name(s, i);
    ColumnInfo c = column_from_declared(name ? name : "", declared ? declared : "");
    if (declared) return c;
    c.typed = false;
    c.type = FieldType::Memo;
    for (const auto& row : rows) {
        if (row[static_cast<std::size_t>(i)].is_null()) continue;
        switch (sqlite3_value_type(row[static_cast<std::size_t>(i)].v)) {
        case SQLITE_INTEGER: c.type = FieldType::Long; break;
        case SQLITE_FLOAT: c.type = FieldType::Double; break;
        case SQLITE_BLOB: c.type = FieldType::LongBinary; break;
        default: break;
        }
        break;
    }
    return c;
}

// One step of a statement. One `kept` from an earlier call that fails other than on a lock is
// stale: its text is prepared afresh, which reports what is wrong now (a table dropped since
// is then what it would be for a new statement).
enum class Step { Row, Done, Stale };
Step step_once(sqlite3* db, sqlite3_stmt* s, std::string_view source, bool kept) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    const int primary = rc & 0xff;
    if (kept && primary != SQLITE_BUSY && primary != SQLITE_LOCKED) return Step::Stale;
    raise_step(db, source);
}

// As many values as the text has "?" marks: 3061 for too few, 3001 for too many.
void check_parameters(int marks, std::size_t given) {
    const auto wanted = static_cast<std::size_t>(marks);
    if (wanted > given) raise(err::TooFewParameters, kDatabase, std::to_string(wanted - given));
    if (wanted < given) raise(err::InvalidArgument, kDatabase);
}

// Binds the values, steps to the end and copies the rows; nothing when a `kept` statement
// is stale.
std::unique_ptr<RecordsetState> run_snapshot(sqlite3* reader, Stmt& q, std::span<const Variant> parameters,
                                             bool kept) {
    try {
        for (std::size_t i = 0; i < parameters.size(); ++i) bind_variant(q, static_cast<int>(i) + 1, parameters[i]);
    } catch (const Error&) {
        if (kept) return nullptr;
        throw;
    }
    sqlite3_stmt* raw = q.get();
    auto rs = std::make_unique<RecordsetState>();
    Step step;
    while ((step = step_once(reader, raw, kRecordset, kept)) == Step::Row) {
        const int n = sqlite3_column_count(raw);
        std::vector<Value> row;
        row.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) row.emplace_back(sqlite3_column_value(raw, i));
        rs->rows.push_back(std::move(row));
    }
    if (step == Step::Stale) return nullptr;
    // Read after stepping: a kept statement is prepared again when the schema changed.
    const int n = sqlite3_column_count(raw);
    for (int i = 0; i < n; ++i) {
        rs->columns.push_back(result_column(raw, i, rs->rows));
        const char* from = sqlite3_column_table_name(raw, i);
        rs->source_tables.emplace_back(from ? from : "");
    }
    rs->snapshot = true;
    rs->read_only = true;
    if (rs->rows.empty()) {
        rs->bof = rs->eof = true;
    } else {
        rs->has_current = true;
    }
    return rs;
}

}  // namespace

std::unique_ptr<Recordset> detail::RecordsetAccess::open_select(const std::shared_ptr<DatabaseState>& state_,
                                                                std::string_view sql, Database::Kind kind,
                                                                int options, std::span<const Variant> parameters) {
    using Kind = Database::Kind;
    state_->check_open();
    if (kind != Kind::Snapshot) raise(err::InvalidArgument, kDatabase);
    const int ReadOnlyOption = Database::ReadOnlyOption;
    if ((options & ~ReadOnlyOption) != 0) raise(err::InvalidArgument, kDatabase);
    const bool select = starts_with_select(sql);
    const auto finish = [&](std::unique_ptr<RecordsetState> rs, std::string name) {
        rs->db = state_;
        rs->table = std::move(name);
        return std::unique_ptr<Recordset>(new Recordset(std::move(rs)));
    };

    // A SELECT run before on this handle: its translation and checks passed then.
    if (auto kept = select && state_->reader ? state_->reader->statements.take(sql) : std::nullopt) {
        auto& cache = state_->reader->statements;
        if (static_cast<std::size_t>(kept->marks) != parameters.size()) {
            const int marks = kept->marks;
            cache.keep(std::move(*kept));
            check_parameters(marks, parameters.size());
        }
        sqlite3* reader = state_->reader->db;
        Stmt q(reader, std::exchange(kept->stmt, nullptr), kRecordset);
        if (auto rs = run_snapshot(reader, q, parameters, true)) {
            kept->stmt = q.release();
            cache.keep(std::move(*kept));
            return finish(std::move(rs), std::string(sql));
        }
    }

    std::string query(sql);
    // A table's name alone is a snapshot of the whole table.
    const auto table = select ? std::nullopt : find_table(*state_, trim_blanks(sql));
    if (table) query = "SELECT * FROM " + bracketed(*table);
    else if (!select && find_link(*state_, trim_blanks(sql))) raise(err::NotSupported, kDatabase, sql);
    else if (!select) raise(err::InvalidOperation, kDatabase);

    sqlite3* reader = reader_of(*state_);
    TranslateContext context;
    context.schema = "main";
    PreparedJet prepared = prepare_jet(reader, query, context, kDatabase, &state_->jet);
    Stmt q(reader, prepared.stmt, kRecordset);
    // Only a statement that writes nothing runs, whatever its text makes of the SELECT.
    if (prepared.statement.kind != JetStatement::Select || !sqlite3_stmt_readonly(prepared.stmt))
        raise(err::InvalidOperation, kDatabase);
    const int marks = static_cast<int>(prepared.statement.parameters.size());
    check_parameters(marks, parameters.size());
    auto rs = run_snapshot(reader, q, parameters, false);
    // A table's name is looked up again each time: the table it names may change.
    if (select) state_->reader->statements.keep({std::string(sql), marks, q.release()});
    return finish(std::move(rs), table ? *table : std::string(sql));
}

std::unique_ptr<Recordset> Database::open_recordset(std::string_view sql, Kind kind, int options,
                                                    std::span<const Variant> parameters) {
    state_->check_open();
    if (kind != Kind::Snapshot) {
        if (!parameters.empty()) raise(err::InvalidArgument, kDatabase);
        return open_recordset(sql, kind, options);
    }
    return RecordsetAccess::open_select(state_, sql, kind, options, parameters);
}

Recordset::Recordset(std::unique_ptr<detail::RecordsetState> state) : state_(std::move(state)) {}
Recordset::~Recordset() = default;

const std::string& Recordset::name() const { return state_->table; }
bool Recordset::read_only() const { return state_->read_only; }
bool Recordset::is_open() const { return state_->open && state_->db->open; }

void Recordset::close() {
    state_->open = false;
    state_->drop_pending();
    state_->lose_current();
}

std::string Recordset::index() const {
    state_->check_open();
    return state_->index_name;
}

void Recordset::set_index(std::string_view index) {
    auto& s = *state_;
    s.check_open();
    if (s.snapshot) raise(err::NotSupported, kRecordset);
    std::vector<std::pair<int, bool>> keys;
    std::string shown;
    if (!index.empty()) {
        bool found = false;
        for (auto& info : read_indexes(*s.db, s.table)) {
            if (!sys::equalsNoCase(info.name, index)) continue;
            if (!info.usable) break;
            for (auto& [column, desc] : info.keys) {
                int c = s.find_column(column);
                if (c < 0) break;
                keys.emplace_back(c, desc);
            }
            found = keys.size() == info.keys.size();
            shown = info.name;
            break;
        }
        if (!found) raise(err::NotAnIndex, kRecordset, index);
    }
    s.keys = std::move(keys);
    s.index_name = std::move(shown);
    // The current record stays current: its key values are read under the new index.
    if (s.has_current) {
        Stmt q(s.conn(), s.select_position() + s.from() + " WHERE " + s.row_id + " = ?1", kRecordset);
        q.bind_int(1, s.rowid);
        if (q.step())
            s.take_row(q);
        else
            s.lose_current();
    }
}

bool Recordset::seek(Compare compare, std::span<const Variant> values) {
    auto& s = *state_;
    s.check_open();
    if (s.snapshot) raise(err::NotSupported, kRecordset);
    if (s.keys.empty()) raise(err::NoCurrentIndex, kRecordset);
    if (values.empty() || values.size() > s.keys.size()) raise(err::InvalidArgument, kRecordset);
    s.drop_pending();

    std::vector<KeyTerm> terms;
    std::vector<Variant> bound;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& column = s.columns[static_cast<std::size_t>(s.keys[i].first)];
        Variant v = to_column(column, values[i], kRecordset, false);
        KeyTerm t;
        t.expr = s.column_expr(s.keys[i].first);
        t.desc = s.keys[i].second;
        t.null = v.vt == VT_NULL;
        t.param = static_cast<int>(i) + 1;
        terms.push_back(std::move(t));
        bound.push_back(std::move(v));
    }
    bool backward = compare == Compare::Less || compare == Compare::LessEqual;
    Stmt q(s.conn(),
           s.select_position() + s.from() + " WHERE " + condition(terms, compare) + s.order_by(backward) +
               " LIMIT 1",
           kRecordset);
    for (std::size_t i = 0; i < bound.size(); ++i)
        if (!terms[i].null) bind_variant(q, static_cast<int>(i) + 1, bound[i]);
    if (q.step()) {
        s.take_row(q);
        s.no_match = false;
        return true;
    }
    // No current record after a failed seek.
    s.lose_current();
    s.no_match = true;
    s.eof = true;
    s.bof = false;
    return false;
}

bool Recordset::seek(std::string_view compare, const VARIANT& key) {
    Compare c = parse_compare(compare);
    Variant keys[] = {Variant(key)};
    return seek(c, keys);
}

bool Recordset::seek(std::string_view compare, const VARIANT& key1, const VARIANT& key2) {
    Compare c = parse_compare(compare);
    Variant keys[] = {Variant(key1), Variant(key2)};
    return seek(c, keys);
}

bool Recordset::no_match() const {
    state_->check_open();
    return state_->no_match;
}

void Recordset::move_first() {
    auto& s = *state_;
    s.check_open();
    s.drop_pending();
    if (s.snapshot) {
        if (s.rows.empty()) raise(err::NoCurrentRecord, kRecordset);
        s.at = 0;
        s.has_current = true;
        s.bof = s.eof = false;
        return;
    }
    Stmt q(s.conn(), s.select_position() + s.from() + s.order_by(false) + " LIMIT 1", kRecordset);
    if (q.step()) {
        s.take_row(q);
        return;
    }
    s.lose_current();
    s.bof = s.eof = true;
    raise(err::NoCurrentRecord, kRecordset);
}

void Recordset::move_next() {
    auto& s = *state_;
    s.check_open();
    s.drop_pending();
    if (!s.has_current) raise(err::NoCurrentRecord, kRecordset);
    if (s.snapshot) {
        if (++s.at < s.rows.size()) return;
        s.lose_current();
        s.eof = true;
        return;
    }
    std::vector<KeyTerm> terms;
    for (std::size_t i = 0; i < s.keys.size(); ++i) {
        KeyTerm t;
        t.expr = s.column_expr(s.keys[i].first);
        t.desc = s.keys[i].second;
        t.null = s.key_values[i].is_null();
        t.param = static_cast<int>(i) + 1;
        terms.push_back(std::move(t));
    }
    KeyTerm row;
    row.expr = s.row_id;
    row.param = static_cast<int>(s.keys.size()) + 1;
    terms.push_back(row);
    Stmt q(s.conn(),
           s.select_position() + s.from() + " WHERE " + condition(terms, Compare::Greater) + s.order_by(false) +
               " LIMIT 1",
           kRecordset);
    for (std::size_t i = 0; i < s.keys.size(); ++i)
        if (!terms[i].null) q.bind_value(static_cast<int>(i) + 1, s.key_values[i]);
    q.bind_int(row.param, s.rowid);
    if (q.step()) {
        s.take_row(q);
        return;
    }
    s.lose_current();
    s.eof = true;
}

bool Recordset::eof() const {
    state_->check_open();
    return state_->eof;
}

bool Recordset::bof() const {
    state_->check_open();
    return state_->bof;
}

void Recordset::add_new() {
    auto& s = *state_;
    s.check_open();
    if (s.read_only) raise(err::ReadOnly, kRecordset);
    s.pending.assign(s.columns.size(), std::nullopt);
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const auto& c = s.columns[i];
        if (c.counter) {
            // The number the record will get, readable before it is stored. The sequence
            // keeps the highest number ever given, so a deleted one is never given again.
            Stmt q(s.conn(),
                   "SELECT max(coalesce((SELECT seq FROM " + quote(s.db->schema) +
                       ".sqlite_sequence WHERE name = ?1), 0), coalesce((SELECT max(" + quote(c.name) + ")" +
                       s.from() + "), 0)) + 1",
                   kRecordset);
            q.bind_text(1, s.table);
            q.step();
            s.pending[i] = Variant(static_cast<std::int32_t>(sqlite3_column_int64(q.get(), 0)));
        } else if (c.default_value.vt != VT_EMPTY) {
            s.pending[i] = c.default_value;
        }
    }
    s.adding = true;
}

void Recordset::update() {
    auto& s = *state_;
    s.check_open();
    if (!s.adding) raise(err::UpdateWithoutAddNew, kRecordset);
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const auto& c = s.columns[i];
        bool missing = s.pending[i] ? s.pending[i]->vt == VT_NULL : !c.has_default;
        if (c.required && missing) raise(err::NullField, kRecordset, c.name);
    }
    std::string names, params;
    int n = 0;
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        if (!s.pending[i]) continue;
        ++n;
        if (n > 1) {
            names += ", ";
            params += ", ";
        }
        names += quote(s.columns[i].name);
        params += p(n);
    }
    std::string sql = "INSERT INTO " + s.db->table_ref(s.table) +
                      (n == 0 ? std::string(" DEFAULT VALUES") : " (" + names + ") VALUES (" + params + ")");
    Stmt q(s.conn(), sql, kRecordset);
    n = 0;
    for (std::size_t i = 0; i < s.columns.size(); ++i)
        if (s.pending[i]) bind_variant(q, ++n, *s.pending[i]);
    q.step();  // a failure keeps the new record pending, to be corrected and stored again
    s.drop_pending();
}

// ---------------------------------------------------------------------------------------
// Fields

int FieldList::count() const {
    rs_->state_->check_open();
    return static_cast<int>(rs_->state_->columns.size());
}

Field FieldList::at(int i) const {
    rs_->state_->check_open();
    if (i < 0 || i >= static_cast<int>(rs_->state_->columns.size())) raise(err::ItemNotFound, kFields);
    return Field(rs_, i);
}

Field FieldList::find(std::string_view name) const {
    rs_->state_->check_open();
    int i = rs_->state_->find_column(name);
    if (i < 0) raise(err::ItemNotFound, kFields);
    return Field(rs_, i);
}

const std::string& Field::name() const { return rs_->state_->columns[static_cast<std::size_t>(index_)].name; }
FieldType Field::type() const { return rs_->state_->columns[static_cast<std::size_t>(index_)].type; }
int Field::size() const { return rs_->state_->columns[static_cast<std::size_t>(index_)].size; }
const std::string& Field::source_table() const {
    const auto& s = *rs_->state_;
    return s.snapshot ? s.source_tables[static_cast<std::size_t>(index_)] : s.table;
}

Variant Field::value() const {
    auto& s = *rs_->state_;
    s.check_open();
    const auto& column = s.columns[static_cast<std::size_t>(index_)];
    if (s.adding) {
        const auto& v = s.pending[static_cast<std::size_t>(index_)];
        if (v) return *v;
        if (column.typed && column.type == FieldType::Boolean) return Variant(false);
        return Variant::null();
    }
    if (!s.has_current) raise(err::NoCurrentRecord, kField);
    if (s.snapshot) return read_value(column, s.rows[s.at][static_cast<std::size_t>(index_)].v);
    // The statement stays prepared on the connection for the next read of the field: a view
    // of a record reads every field again on each refresh.
    const std::string sql = "SELECT " + quote(column.name) + s.from() + " WHERE " + s.row_id + " = ?1";
    auto& cache = s.db->conn->statements;
    auto kept = cache.take(sql);
    for (;;) {
        const bool was_kept = kept.has_value();
        Stmt q = was_kept ? Stmt(s.conn(), std::exchange(kept->stmt, nullptr), kField) : Stmt(s.conn(), sql, kField);
        kept.reset();
        q.bind_int(1, s.rowid);
        const Step step = step_once(s.conn(), q.get(), kField, was_kept);
        if (step == Step::Stale) continue;
        std::optional<Variant> out;
        if (step == Step::Row) out = read_value(column, sqlite3_column_value(q.get(), 0));
        cache.keep({sql, 0, q.release()});
        if (!out) raise(err::RecordDeleted, kField);
        return *std::move(out);
    }
}

void Field::set_value(const VARIANT& value) {
    auto& s = *rs_->state_;
    s.check_open();
    if (s.read_only) raise(err::ReadOnly, kField);
    if (!s.adding) raise(err::UpdateWithoutAddNew, kField);
    if (s.columns[static_cast<std::size_t>(index_)].counter) raise(err::FieldNotUpdatable, kField);
    s.pending[static_cast<std::size_t>(index_)] = to_column(s.columns[static_cast<std::size_t>(index_)], value, kField);
}


// Not built yet.
Database::Kind Recordset::kind() const { return state_->snapshot ? Database::Kind::Snapshot : Database::Kind::Table; }
void Recordset::move_last() { raise(err::NotSupported, kRecordset); }
void Recordset::move_previous() { raise(err::NotSupported, kRecordset); }
long Recordset::record_count() { raise(err::NotSupported, kRecordset); }
long Recordset::position() { raise(err::NotSupported, kRecordset); }
void Recordset::set_position(long) { raise(err::NotSupported, kRecordset); }
bool Recordset::find_first(std::string_view) { raise(err::NotSupported, kRecordset); }
bool Recordset::find_next(std::string_view) { raise(err::NotSupported, kRecordset); }
bool Recordset::find_last(std::string_view) { raise(err::NotSupported, kRecordset); }
bool Recordset::find_previous(std::string_view) { raise(err::NotSupported, kRecordset); }
void Recordset::set_filter(std::string_view) { raise(err::NotSupported, kRecordset); }
void Recordset::set_sort(std::string_view) { raise(err::NotSupported, kRecordset); }
const std::string& Recordset::filter() const { raise(err::NotSupported, kRecordset); }
const std::string& Recordset::sort() const { raise(err::NotSupported, kRecordset); }
std::unique_ptr<Recordset> Recordset::reopen(Database::Kind, int) { raise(err::NotSupported, kRecordset); }
Bookmark Recordset::bookmark() { raise(err::NotSupported, kRecordset); }
void Recordset::go_to(const Bookmark&) { raise(err::NotSupported, kRecordset); }
Bookmark Recordset::last_modified() const { raise(err::NotSupported, kRecordset); }
void Recordset::edit() { raise(err::NotSupported, kRecordset); }
void Recordset::cancel_update() { raise(err::NotSupported, kRecordset); }
void Recordset::remove() { raise(err::NotSupported, kRecordset); }
EditMode Recordset::edit_mode() const { return state_->adding ? EditMode::Add : EditMode::None; }
int Field::attributes() const { return rs_->state_->columns[static_cast<std::size_t>(index_)].attributes; }
const std::string& Field::source_field() const { return rs_->state_->columns[static_cast<std::size_t>(index_)].name; }

}  // namespace platform::dao
