// Recordsets: what every kind shares, and table-type recordsets. A table-type recordset's
// position is the current row's rowid and its key values under the current index; every move
// and seek asks the table afresh for the next row in index order (the index keys, then the
// rowid), so no statement is left open between calls and changes made through other handles
// are seen. The kinds over a SELECT (keyset.cpp) walk their rows by place.
#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/com/bstr.h"
#include "platform/dao/dao.h"
#include "platform/dao/internal.h"
#include "platform/dao/recordset_state.h"
#include "platform/sys/sys.h"

namespace platform::dao {

using namespace detail;

namespace {

constexpr int kInvalidBookmark = 3159;  // "Not a valid bookmark."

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


// The current row's place in index order as terms of a comparison: its keys, then its rowid.
std::vector<KeyTerm> position_terms(const RecordsetState& s) {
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
    return terms;
}

void bind_position(sqlite3_stmt* q, const RecordsetState& s, const std::vector<KeyTerm>& terms) {
    for (std::size_t i = 0; i < s.keys.size(); ++i)
        if (!terms[i].null) sqlite3_bind_value(q, static_cast<int>(i) + 1, s.key_values[i].v);
    sqlite3_bind_int64(q, terms.back().param, s.rowid);
}

// Table-type: the first row in index order (`reverse`: the last) that meets `where`, taken as
// the current one; false when there is none.
bool live_edge(RecordsetState& s, bool reverse, const std::string& where = {}) {
    KeptStmt q(s.conn(), s.db->conn->statements,
               s.select_position() + s.from() + (where.empty() ? "" : " WHERE (" + where + ")") + s.order_by(reverse) +
                   " LIMIT 1",
               kRecordset);
    if (!q.first([](sqlite3_stmt*) {})) return false;
    s.take_row(q.get());
    return true;
}

// Table-type: the row of a rowid taken as the current one; false when it is gone.
bool live_at(RecordsetState& s, std::int64_t rowid) {
    KeptStmt q(s.conn(), s.db->conn->statements, s.select_position() + s.from() + " WHERE " + s.row_id + " = ?1",
               kRecordset);
    if (!q.first([&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, rowid); })) return false;
    s.take_row(q.get());
    return true;
}

// Table-type: the row after the current one in index order (`reverse`: before it) that
// meets `where`, taken as the current one; false when there is none.
bool live_step(RecordsetState& s, bool reverse, const std::string& where = {}) {
    const auto terms = position_terms(s);
    KeptStmt q(s.conn(), s.db->conn->statements,
               s.select_position() + s.from() + " WHERE (" +
                   condition(terms, reverse ? Compare::Less : Compare::Greater) + ")" +
                   (where.empty() ? "" : " AND (" + where + ")") + s.order_by(reverse) + " LIMIT 1",
               kRecordset);
    if (!q.first([&](sqlite3_stmt* st) { bind_position(st, s, terms); })) return false;
    s.take_row(q.get());
    return true;
}

// Moves to the first record (`last`: the last one); 3021 when there is none.
void move_edge(RecordsetState& s, bool last) {
    s.check_open();
    if (s.forward_only() && !last) raise(err::NotSupported, kRecordset);
    s.drop_pending();
    bool found;
    if (s.walk == Walk::Live) {
        found = live_edge(s, last);
    } else {
        const std::size_t i = s.next_row(std::string::npos, !last);
        found = i != std::string::npos;
        if (found) s.stand_at(i);
    }
    if (found) return;
    s.lose_current();
    s.bof = s.eof = true;
    raise(err::NoCurrentRecord, kRecordset);
}

// One record on (`back`: one record back). From before the start or past the end it goes to
// the first or last record; past the other end it sets EOF or BOF, and from there is 3021.
void move_by_one(RecordsetState& s, bool back) {
    s.check_open();
    if (s.forward_only() && back) raise(err::NotSupported, kRecordset);
    s.drop_pending();
    if (back ? s.bof : s.eof) raise(err::NoCurrentRecord, kRecordset);
    if (!s.has_current) {
        if (!(back ? s.eof : s.bof)) raise(err::NoCurrentRecord, kRecordset);
        move_edge(s, back);
        return;
    }
    bool found;
    if (s.walk == Walk::Live) {
        found = live_step(s, back);
    } else {
        const std::size_t i = s.next_row(s.at, !back);
        found = i != std::string::npos;
        if (found) s.stand_at(i);
    }
    if (found) return;
    s.lose_current();
    if (back) {
        s.bof = true;
        s.at = 0;
    } else {
        s.eof = true;
        s.at = s.row_keys.size();
    }
}

// The rowid of the row the edit cycle writes.
std::int64_t current_key(const RecordsetState& s) { return s.walk == Walk::Live ? s.rowid : s.row_keys[s.at]; }

void check_row(const RecordsetState& s) {
    if (!s.has_current) raise(err::NoCurrentRecord, kRecordset);
    if (s.walk == Walk::Keys && s.removed[s.at]) raise(err::RecordDeleted, kRecordset);
}

bool writable(const RecordsetState& s, std::size_t field) {
    return !s.read_only && !s.columns[field].counter && (s.walk == Walk::Live || !s.source_fields[field].empty());
}

// A SELECT of the table in the engine's SQL, in the order of the current index.
std::string table_source(const RecordsetState& s) {
    std::string out = "SELECT * FROM " + bracketed(s.table);
    for (std::size_t i = 0; i < s.keys.size(); ++i) {
        out += i == 0 ? " ORDER BY " : ", ";
        out += bracketed(s.columns[static_cast<std::size_t>(s.keys[i].first)].name);
        if (s.keys[i].second) out += " DESC";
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

namespace detail {

Step step_once(sqlite3* db, sqlite3_stmt* s, std::string_view source, bool kept) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    const int primary = rc & 0xff;
    if (kept && primary != SQLITE_BUSY && primary != SQLITE_LOCKED) return Step::Stale;
    raise_step(db, source);
}

Variant read_stored(const RecordsetState& s, const ColumnInfo& column, const std::string& stored, std::int64_t rowid) {
    // The statement stays prepared on the connection for the next read of the field: a view
    // of a record reads every field again on each refresh.
    const std::string sql = "SELECT " + quote(stored) + s.from() + " WHERE " + s.row_id + " = ?1";
    KeptStmt q(s.conn(), s.db->conn->statements, sql, kField);
    if (!q.first([&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, rowid); })) raise(err::RecordDeleted, kField);
    return read_value(column, sqlite3_column_value(q.get(), 0));
}

KeptStmt::KeptStmt(sqlite3* db, StatementCache& cache, std::string_view sql, std::string_view source)
    : db_(db), cache_(cache), source_(source), taken_(cache.take(sql)) {
    kept_ = static_cast<bool>(taken_);
    if (!kept_) taken_ = cache.make(sql, Stmt(db, sql, source).release());
}

KeptStmt::~KeptStmt() {
    try {
        cache_.keep(std::move(taken_));
    } catch (...) {
        // Not kept: finalised with the entry.
    }
}

void KeptStmt::renew() {
    sqlite3_finalize(std::exchange(taken_->stmt, nullptr));
    kept_ = false;
    taken_->stmt = Stmt(db_, taken_->sql, source_).release();
}

}  // namespace detail

// ---------------------------------------------------------------------------------------

std::unique_ptr<Recordset> Database::open_recordset(std::string_view source, Kind kind, int options) {
    return open_recordset(source, kind, options, {});
}

std::unique_ptr<Recordset> Database::open_recordset(std::string_view source, Kind kind, int options,
                                                    std::span<const Variant> parameters) {
    state_->check_open();
    if (state_->dbf) {
        // Snapshots and forward-only copies read the tables as they are now; no dynasets.
        if (kind != Kind::Table && kind != Kind::Snapshot && kind != Kind::ForwardOnly)
            raise(err::NotSupported, kDatabase);
        state_->dbf->sync(*state_);
        if (kind == Kind::Table && !state_->dbf->find(trim_blanks(source)))
            state_->dbf->check_table(trim_blanks(source));
    }
    const auto table = find_table(*state_, trim_blanks(source));
    if (kind != Kind::Table) {
        // A table's or a link's name alone is the whole of it; it is looked up again each time.
        const auto link = table ? std::nullopt : find_link(*state_, trim_blanks(source));
        const auto named = table ? table : link ? std::optional<std::string>(link->name) : std::nullopt;
        std::string sql = named ? "SELECT * FROM " + bracketed(*named) : std::string(source);
        auto rs = open_select_state(state_, sql, kind, options, {parameters.begin(), parameters.end()}, {}, {});
        rs->name = named ? *named : std::string(source);
        return std::unique_ptr<Recordset>(new Recordset(std::move(rs)));
    }
    if (!parameters.empty()) raise(err::InvalidArgument, kDatabase);
    if ((options & ~(DenyWrite | ReadOnlyOption)) != 0) raise(err::InvalidArgument, kDatabase);
    if (!table && find_link(*state_, source)) raise(err::NotSupported, kDatabase, source);
    if (!table) raise(err::ObjectNotFound, kDatabase, source);
    auto rs = std::make_unique<RecordsetState>();
    rs->db = state_;
    rs->kind = Kind::Table;
    rs->walk = Walk::Live;
    rs->table = *table;
    rs->name = *table;
    rs->columns = read_columns(*state_, *table);
    rs->read_only = state_->read_only || (options & ReadOnlyOption) != 0;
    if (state_->dbf) {
        const DbfTable* file = state_->dbf->find(*table);
        rs->read_only = rs->read_only || !file || !state_->dbf->writable(*file);
    }
    rs->family = next_family();
    // A table made elsewhere may have a column named like the rowid: take another of its names.
    rs->row_id.clear();
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        if (rs->find_column(alias) < 0) {
            rs->row_id = alias;
            break;
        }
    }
    if (rs->row_id.empty()) raise(err::NotSupported, kDatabase);
    // Opens on the first record; an empty table is at both ends.
    if (!live_edge(*rs, false)) rs->bof = rs->eof = true;
    return std::unique_ptr<Recordset>(new Recordset(std::move(rs)));
}

Recordset::Recordset(std::unique_ptr<detail::RecordsetState> state) : state_(std::move(state)) {}
Recordset::~Recordset() = default;

const std::string& Recordset::name() const { return state_->name; }
Database::Kind Recordset::kind() const { return state_->kind; }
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
    if (state_->db->dbf) raise(err::NotSupported, kRecordset);
    if (s.walk != Walk::Live) raise(err::NotSupported, kRecordset);
    // The index already current: nothing changes (callers set it before every seek).
    if (sys::equalsNoCase(s.index_name, index) && (index.empty() || !s.keys.empty())) return;
    std::vector<std::pair<int, bool>> keys;
    std::string shown;
    if (!index.empty()) {
        bool found = false;
        for (auto& info : read_indexes(*s.db, s.table, true)) {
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
    s.seek_built = {};  // built for the keys of the index before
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
    if (state_->db->dbf) raise(err::NotSupported, kRecordset);
    if (s.walk != Walk::Live) raise(err::NotSupported, kRecordset);
    if (s.keys.empty()) raise(err::NoCurrentIndex, kRecordset);
    if (values.empty() || values.size() > s.keys.size()) raise(err::InvalidArgument, kRecordset);
    s.drop_pending();

    // Up to two keys, the common case, are converted without a heap array.
    Variant few[2];
    std::vector<Variant> more(values.size() > 2 ? values.size() : 0);
    Variant* bound = values.size() > 2 ? more.data() : few;
    for (std::size_t i = 0; i < values.size(); ++i)
        bound[i] = to_column(s.columns[static_cast<std::size_t>(s.keys[i].first)], values[i], kRecordset, false);
    const auto null = [&](std::size_t i) { return bound[i].vt == VT_NULL; };
    auto& built = s.seek_built;
    bool same = built.shape.size() == values.size() + 1 && built.shape.back() == static_cast<char>(compare);
    for (std::size_t i = 0; same && i < values.size(); ++i) same = built.shape[i] == static_cast<char>(null(i));
    if (!same) {
        std::vector<char> shape(values.size() + 1);
        shape.back() = static_cast<char>(compare);
        std::vector<KeyTerm> terms;
        for (std::size_t i = 0; i < values.size(); ++i) {
            KeyTerm t;
            t.expr = s.column_expr(s.keys[i].first);
            t.desc = s.keys[i].second;
            t.null = null(i);
            t.param = static_cast<int>(i) + 1;
            shape[i] = static_cast<char>(t.null);
            terms.push_back(std::move(t));
        }
        const bool backward = compare == Compare::Less || compare == Compare::LessEqual;
        built.sql = s.select_position() + s.from() + " WHERE " + condition(terms, compare) + s.order_by(backward) +
                    " LIMIT 1";
        built.shape = std::move(shape);
    }
    KeptStmt q(s.conn(), s.db->conn->statements, built.sql, kRecordset);
    const bool found = q.first([&](sqlite3_stmt* st) {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!null(i)) bind_variant(st, static_cast<int>(i) + 1, bound[i]);
    });
    if (found) {
        s.take_row(q.get());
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

void Recordset::move_first() { move_edge(*state_, false); }
void Recordset::move_last() { move_edge(*state_, true); }
void Recordset::move_next() { move_by_one(*state_, false); }
void Recordset::move_previous() { move_by_one(*state_, true); }

bool Recordset::eof() const {
    state_->check_open();
    return state_->eof;
}

bool Recordset::bof() const {
    state_->check_open();
    return state_->bof;
}

long Recordset::record_count() {
    auto& s = *state_;
    s.check_open();
    if (s.walk == Walk::Live) {
        // Kept on the connection: a caller asks before each row whether the table has any.
        KeptStmt q(s.conn(), s.db->conn->statements, "SELECT count(*)" + s.from(), kRecordset);
        q.first([](sqlite3_stmt*) {});
        return static_cast<long>(sqlite3_column_int64(q.get(), 0));
    }
    return static_cast<long>(std::count(s.removed.begin(), s.removed.end(), 0));
}

long Recordset::position() {
    auto& s = *state_;
    s.check_open();
    if (s.forward_only()) raise(err::NotSupported, kRecordset);
    if (!s.has_current) return -1;
    if (s.walk == Walk::Live) {
        const auto terms = position_terms(s);
        Stmt q(s.conn(), "SELECT count(*)" + s.from() + " WHERE " + condition(terms, Compare::Less), kRecordset);
        bind_position(q.get(), s, terms);
        q.step();
        return static_cast<long>(sqlite3_column_int64(q.get(), 0));
    }
    return static_cast<long>(std::count(s.removed.begin(), s.removed.begin() + static_cast<std::ptrdiff_t>(s.at), 0));
}

void Recordset::set_position(long position) {
    auto& s = *state_;
    s.check_open();
    if (s.forward_only()) raise(err::NotSupported, kRecordset);
    if (position < 0 || position >= record_count()) raise(err::InvalidArgument, kRecordset);
    s.drop_pending();
    if (s.walk == Walk::Live) {
        Stmt q(s.conn(), s.select_position() + s.from() + s.order_by(false) + " LIMIT 1 OFFSET ?1", kRecordset);
        q.bind_int(1, position);
        if (!q.step()) raise(err::InvalidArgument, kRecordset);
        s.take_row(q);
        return;
    }
    std::size_t i = s.next_row(std::string::npos, true);
    for (long n = 0; n < position; ++n) i = s.next_row(i, true);
    s.stand_at(i);
}

namespace {

// A find: from the start (`whole`) or from the current record, forwards or backwards. Without
// a current record a find onwards starts at BOF and a find back at EOF; from the other end
// there is nothing to find.
bool find_record(RecordsetState& s, std::string_view criteria, bool whole, bool forward) {
    s.check_open();
    if (s.forward_only()) raise(err::NotSupported, kRecordset);
    s.drop_pending();
    if (!whole && !s.has_current) {
        if (forward ? !s.bof : !s.eof) {
            s.no_match = true;
            return false;
        }
        whole = true;
    }
    bool found;
    if (s.walk == Walk::Live) {
        const std::string expr = criteria_sql(s, criteria, s.conn(), "SELECT 1" + s.from());
        found = whole ? live_edge(s, !forward, expr) : live_step(s, !forward, expr);
    } else {
        const std::size_t i = find_in_rows(s, criteria, forward, whole ? std::string::npos : s.at);
        found = i != std::string::npos;
        if (found) s.stand_at(i);
    }
    s.no_match = !found;
    return found;
}

}  // namespace

bool Recordset::find_first(std::string_view criteria) { return find_record(*state_, criteria, true, true); }
bool Recordset::find_next(std::string_view criteria) { return find_record(*state_, criteria, false, true); }
bool Recordset::find_last(std::string_view criteria) { return find_record(*state_, criteria, true, false); }
bool Recordset::find_previous(std::string_view criteria) { return find_record(*state_, criteria, false, false); }

void Recordset::set_filter(std::string_view criteria) {
    state_->check_open();
    state_->filter = std::string(trim_blanks(criteria));
}

void Recordset::set_sort(std::string_view order) {
    state_->check_open();
    state_->sort = std::string(trim_blanks(order));
}

const std::string& Recordset::filter() const { return state_->filter; }
const std::string& Recordset::sort() const { return state_->sort; }

std::unique_ptr<Recordset> Recordset::reopen(Database::Kind kind, int options) {
    auto& s = *state_;
    s.check_open();
    if (s.forward_only() || kind == Database::Kind::Table) raise(err::NotSupported, kRecordset);
    const bool live = s.walk == Walk::Live;
    std::vector<std::string> wheres = live ? std::vector<std::string>{} : s.wheres;
    if (!s.filter.empty()) wheres.push_back(s.filter);
    std::string order = s.sort.empty() && !live ? s.order : s.sort;
    auto rs = open_select_state(s.db, live ? table_source(s) : s.source, kind, options,
                                live ? std::vector<Variant>{} : s.values, std::move(wheres), std::move(order));
    rs->name = s.name;
    // Rows of the same base table keep their keys' meaning.
    if ((live || s.keyed) && rs->keyed && sys::equalsNoCase(rs->table, s.table)) rs->family = s.family;
    return std::unique_ptr<Recordset>(new Recordset(std::move(rs)));
}

Bookmark Recordset::bookmark() {
    auto& s = *state_;
    s.check_open();
    if (s.forward_only()) raise(err::NotSupported, kRecordset);
    if (!s.has_current) raise(err::NoCurrentRecord, kRecordset);
    return Bookmark(s.family, current_key(s));
}

void Recordset::go_to(const Bookmark& mark) {
    auto& s = *state_;
    s.check_open();
    if (s.forward_only()) raise(err::NotSupported, kRecordset);
    if (mark.family_ != s.family) raise(kInvalidBookmark, kRecordset);
    s.drop_pending();
    if (s.walk == Walk::Live) {
        if (!live_at(s, mark.key_)) raise(err::RecordDeleted, kRecordset);
        return;
    }
    if (s.place_of.size() != s.row_keys.size()) {
        s.place_of.clear();
        for (std::size_t i = 0; i < s.row_keys.size(); ++i) s.place_of.emplace(s.row_keys[i], i);
    }
    const auto found = s.place_of.find(mark.key_);
    if (found == s.place_of.end()) raise(kInvalidBookmark, kRecordset);
    const std::size_t i = found->second;
    if (s.removed[i]) raise(err::RecordDeleted, kRecordset);
    s.stand_at(i);
}

Bookmark Recordset::last_modified() const {
    const auto& s = *state_;
    s.check_open();
    if (!s.last_modified) raise(err::NoCurrentRecord, kRecordset);
    return Bookmark(s.family, *s.last_modified);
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
            KeptStmt q(s.conn(), s.db->conn->statements,
                       "SELECT max(coalesce((SELECT seq FROM " + quote(s.db->schema) +
                           ".sqlite_sequence WHERE name = ?1), 0), coalesce((SELECT max(" + quote(s.stored_name(i)) +
                           ")" + s.from() + "), 0)) + 1",
                       kRecordset);
            q.first([&](sqlite3_stmt* st) {
                sqlite3_bind_text(st, 1, s.table.data(), static_cast<int>(s.table.size()), SQLITE_STATIC);
            });
            s.pending[i] = Variant(static_cast<std::int32_t>(sqlite3_column_int64(q.get(), 0)));
        } else if (c.default_value.vt != VT_EMPTY && writable(s, i)) {
            s.pending[i] = c.default_value;
        }
    }
    s.mode = EditMode::Add;
}

void Recordset::edit() {
    auto& s = *state_;
    s.check_open();
    if (s.read_only) raise(err::ReadOnly, kRecordset);
    check_row(s);
    s.pending.assign(s.columns.size(), std::nullopt);
    s.mode = EditMode::InProgress;
}

void Recordset::update() {
    auto& s = *state_;
    s.check_open();
    if (s.mode == EditMode::None) raise(err::UpdateWithoutAddNew, kRecordset);
    const bool adding = s.mode == EditMode::Add;
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const auto& c = s.columns[i];
        bool missing = s.pending[i] ? s.pending[i]->vt == VT_NULL : adding && !c.has_default;
        if (c.required && missing) raise(err::NullField, kRecordset, c.name);
    }
    // A counter's number is its own: stored for a new record, never written by an edit.
    const auto written = [&](std::size_t i) { return s.pending[i] && (adding || !s.columns[i].counter); };
    auto& built = s.write_built;
    const std::size_t fields = s.columns.size();
    bool same = built.shape.size() == fields + 1 && built.shape[fields] == static_cast<char>(adding);
    for (std::size_t i = 0; same && i < fields; ++i) same = built.shape[i] == static_cast<char>(written(i));
    if (!same) {
        std::vector<char> shape(fields + 1, 0);
        shape[fields] = static_cast<char>(adding);
        std::string names, params, sql;
        int n = 0;
        for (std::size_t i = 0; i < fields; ++i) {
            if (!written(i)) continue;
            shape[i] = 1;
            ++n;
            if (n > 1) {
                names += ", ";
                params += ", ";
            }
            names += quote(s.stored_name(i));
            if (!adding) names += " = " + p(n);
            params += p(n);
        }
        // An edit that changes nothing has no statement.
        if (adding)
            sql = "INSERT INTO " + s.db->table_ref(s.table) +
                  (n == 0 ? std::string(" DEFAULT VALUES") : " (" + names + ") VALUES (" + params + ")");
        else if (n > 0)
            sql = "UPDATE " + s.db->table_ref(s.table) + " SET " + names + " WHERE " + s.row_id + " = " + p(n + 1);
        built.sql = std::move(sql);
        built.shape = std::move(shape);
    }
    if (built.sql.empty()) {
        s.last_modified = current_key(s);
        s.drop_pending();
        return;
    }
    {
        // Kept on the connection: appends in a run, inside a workspace transaction or not,
        // prepare their statement once.
        KeptStmt q(s.conn(), s.db->conn->statements, built.sql, kRecordset);
        q.once([&](sqlite3_stmt* st) {
            int n = 0;
            for (std::size_t i = 0; i < fields; ++i)
                if (written(i)) bind_variant(st, ++n, *s.pending[i]);
            if (!adding) sqlite3_bind_int64(st, n + 1, current_key(s));
        });  // a failure keeps the record pending, to be corrected and stored again
    }
    if (!adding && sqlite3_changes(s.conn()) == 0) raise(err::RecordDeleted, kRecordset);
    std::int64_t dbf_key = 0;
    if (s.db->dbf) {
        // The row is on disk before update returns; a failed write reads the table again.
        const std::int64_t written_key = adding ? sqlite3_last_insert_rowid(s.conn()) : current_key(s);
        try {
            s.db->dbf->write_row(*s.db, s.table, written_key, adding, &dbf_key);
        } catch (...) {
            s.db->dbf->forget(s.table);
            s.db->dbf->sync(*s.db);
            throw;
        }
    }
    if (adding) {
        const std::int64_t key = s.db->dbf ? dbf_key : sqlite3_last_insert_rowid(s.conn());
        s.last_modified = key;
        if (s.walk == Walk::Keys) {
            // A new record joins the key set at its end.
            s.row_keys.push_back(key);
            s.rows.emplace_back(s.columns.size());
            s.removed.push_back(0);
            if (s.eof && !s.has_current) s.at = s.row_keys.size();
        }
    } else {
        s.last_modified = current_key(s);
        // The keys under the index may have changed.
        if (s.walk == Walk::Live) live_at(s, s.rowid);
    }
    s.drop_pending();
}

void Recordset::cancel_update() {
    auto& s = *state_;
    s.check_open();
    if (s.mode == EditMode::None) raise(err::UpdateWithoutAddNew, kRecordset);
    s.drop_pending();
}

void Recordset::remove() {
    auto& s = *state_;
    s.check_open();
    if (s.db->dbf) raise(err::NotSupported, kRecordset);
    if (s.read_only) raise(err::ReadOnly, kRecordset);
    check_row(s);
    s.drop_pending();
    {
        // Kept on the connection, as appends and edits are: a run of removals prepares once.
        KeptStmt q(s.conn(), s.db->conn->statements, "DELETE" + s.from() + " WHERE " + s.row_id + " = ?1", kRecordset);
        q.once([&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, current_key(s)); });
    }
    if (sqlite3_changes(s.conn()) == 0) raise(err::RecordDeleted, kRecordset);
    // The record stays current, deleted: a move goes on from it.
    if (s.walk == Walk::Keys) s.removed[s.at] = 1;
}

EditMode Recordset::edit_mode() const {
    state_->check_open();
    return state_->mode;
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

int Field::attributes() const {
    const auto& s = *rs_->state_;
    const auto i = static_cast<std::size_t>(index_);
    return (s.columns[i].attributes & FieldDef::AutoIncrement) | (writable(s, i) ? FieldDef::Updatable : 0);
}

const std::string& Field::source_table() const {
    const auto& s = *rs_->state_;
    return s.walk == Walk::Live ? s.table : s.source_tables[static_cast<std::size_t>(index_)];
}

const std::string& Field::source_field() const { return rs_->state_->stored_name(static_cast<std::size_t>(index_)); }

Variant Field::value() const {
    auto& s = *rs_->state_;
    s.check_open();
    const auto i = static_cast<std::size_t>(index_);
    const auto& column = s.columns[i];
    if (s.mode != EditMode::None && s.pending[i]) return *s.pending[i];
    if (s.mode == EditMode::Add) {
        if (column.typed && column.type == FieldType::Boolean) return Variant(false);
        return Variant::null();
    }
    if (!s.has_current) raise(err::NoCurrentRecord, kField);
    switch (s.walk) {
    case Walk::Live: return read_stored(s, column, column.name, s.rowid);
    case Walk::Keys:
        if (s.removed[s.at]) raise(err::RecordDeleted, kField);
        if (!s.source_fields[i].empty()) return read_stored(s, column, s.source_fields[i], s.row_keys[s.at]);
        break;
    case Walk::Copy: break;
    }
    return read_value(column, s.rows[s.at][i].v);
}

void Field::set_value(const VARIANT& value) {
    auto& s = *rs_->state_;
    s.check_open();
    const auto i = static_cast<std::size_t>(index_);
    if (s.read_only) raise(err::ReadOnly, kField);
    if (s.mode == EditMode::None) raise(err::UpdateWithoutAddNew, kField);
    if (!writable(s, i)) raise(err::FieldNotUpdatable, kField);
    const auto& c = s.columns[i];
    if (s.db->dbf && c.type == FieldType::Text && c.size == kDbfMemoWidth) {
        // A dBASE table's memo is a text of 254 bytes: a longer text is cut, never refused.
        Variant v = to_column(c, value, kField, false);
        if (v.vt == VT_BSTR) v = Variant::from_utf8(dbf_cut_text(com::bstr_to_utf8(v.bstrVal), kDbfMemoWidth));
        s.pending[i] = std::move(v);
        return;
    }
    s.pending[i] = to_column(c, value, kField);
}

bool Field::claim_number(const VARIANT& value) {
    auto& s = *rs_->state_;
    s.check_open();
    const auto i = static_cast<std::size_t>(index_);
    if (s.mode != EditMode::Add) raise(err::UpdateWithoutAddNew, kField);
    if (!s.columns[i].counter) raise(err::FieldNotUpdatable, kField);
    Variant number = to_column(s.columns[i], value, kField);
    if (number.vt == VT_NULL || number.vt == VT_EMPTY) raise(err::ConversionError, kField);
    Stmt q(s.conn(), "SELECT 1" + s.from() + " WHERE " + quote(s.stored_name(i)) + " = ?1", kField);
    bind_variant(q, 1, number);
    if (q.step()) return false;
    s.pending[i] = std::move(number);
    return true;
}

std::vector<IndexDef> Recordset::indexes() const {
    const auto& s = *state_;
    s.check_open();
    if (s.kind != Database::Kind::Table) raise(err::NotSupported, kRecordset);
    // Read again only when the table's stored index definitions changed.
    Stmt q(s.conn(),
           "SELECT group_concat(name || ':' || ifnull(sql, ''), char(10)) FROM (SELECT name, sql FROM " +
               quote(s.db->schema) + ".sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE "
               "ORDER BY rowid)",
           kRecordset);
    q.bind_text(1, s.table);
    const std::string stored = q.step() ? q.text(0) : std::string();
    auto& cached = s.db->index_defs[sys::lowerAscii(s.table)];
    if (cached.first != stored) {
        std::vector<IndexDef> out;
        for (auto& i : read_indexes(*s.db, s.table, true)) {
            IndexDef d;
            d.name = i.name;
            d.unique = i.unique;
            d.primary = i.primary;
            for (auto& [field, desc] : i.keys) d.keys.push_back(IndexKey{field, desc});
            out.push_back(std::move(d));
        }
        cached = {stored, std::move(out)};
    }
    return cached.second;
}

}  // namespace platform::dao
