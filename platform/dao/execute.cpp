// Statements that return no rows, queries with parameters, and the statements that reach
// other files (IN 'path'): inserts matched by field name and make-table copies.
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "platform/dao/dao.h"
#include "platform/dao/internal.h"
#include "platform/sys/sys.h"

namespace platform::dao {

using namespace detail;

namespace detail {

// The table list of a database for the code here (a database makes its lists).
using TablesOf = TableList (*)(std::shared_ptr<DatabaseState>);

struct QueryState {
    std::shared_ptr<DatabaseState> db;
    TablesOf tables = nullptr;
    std::string sql;
    JetStatement statement;  // the first translation: the parameters' names, in order
    std::vector<std::optional<Variant>> values;  // one per parameter
    long affected = 0;
    // The translation the handle's cache last gave for the text, and where each of its marks
    // takes its value from (see slots_for): while the mark is good, a run looks nothing up.
    JetCache::Mark mark;
    std::vector<int> slots;
};

OtherFiles::~OtherFiles() {
    for (auto& file : files_) {
        if (own_ && !file.schema.empty()) {
            const std::string sql = "DETACH DATABASE " + quote(file.schema);
            sqlite3_exec(own_, sql.c_str(), nullptr, nullptr, nullptr);
        }
        file.state->close();
    }
}

OtherFiles::File& OtherFiles::file_of(const std::string& path) {
    for (auto& file : files_)
        if (file.path == path) return file;
    // Read-only unless it is the file written; that one is checked when it is known.
    OpenFlags flags;
    flags.read_only = true;
    files_.push_back({path, open_state(path, flags, own_ == nullptr), {}});
    File& file = files_.back();
    if (!own_) {
        file.schema = file.state->schema;
        return file;
    }
    // Names no other attachment of a handle's connection takes ("main", "link<n>").
    static int serial = 0;
    const std::string schema = "in$" + std::to_string(++serial);
    Stmt attach(own_, "ATTACH DATABASE ?1 AS " + quote(schema), kDatabase);
    attach.bind_text(1, file.state->key);
    if (sqlite3_step(attach.get()) != SQLITE_DONE) {
        if (std::string_view(sqlite3_errmsg(own_)).find("too many attached") != std::string_view::npos)
            raise(err::TooManyDatabases, kDatabase);
        raise_sqlite(sqlite3_extended_errcode(own_), kDatabase, path);
    }
    file.schema = schema;
    return file;
}

std::shared_ptr<DatabaseState> OtherFiles::state_of(const std::string& path) { return file_of(path).state; }

std::string OtherFiles::schema_of(const std::string& path) { return file_of(path).schema; }

}  // namespace detail

namespace {

// A translation on the handle's connection: its links are shown, and a file an IN names is
// attached to the workspace's connection for the statement.
TranslateContext context_for(const std::shared_ptr<DatabaseState>& db, OtherFiles& others) {
    TranslateContext context;
    context.schema = db->schema;
    context.view_of = view_finder(db);
    context.other_schema = [&others](const std::string& path) { return others.schema_of(path); };
    // Another file's tables are where it is attached: on the workspace's connection, also for
    // a handle of its own, unless attached to that handle's connection.
    context.columns_of = [db, &others](const std::string& schema, const std::string& table, const std::string& column) {
        sqlite3* on = db->db();
        if (!db->attachment && schema != db->schema) {
            const auto& workspace = engine_state().workspace;
            on = others.own() ? others.own() : workspace ? workspace->db : nullptr;
            if (!on) return JetColumns();
        }
        return table_columns(on, schema, table, column);
    };
    return context;
}

// Statements that run as the translator wrote them.
bool runs_as_written(const JetStatement& st) {
    switch (st.kind) {
    case JetStatement::Update:
    case JetStatement::Delete: return true;
    case JetStatement::Insert: return !st.columns.empty() || st.source.empty();
    default: return false;
    }
}

// Statements run by the code here rather than as written: drops, make-tables, appends by name.
bool runs_apart(const JetStatement& st) {
    return st.kind == JetStatement::DropTable || st.kind == JetStatement::MakeTable ||
           (st.kind == JetStatement::Insert && !runs_as_written(st));
}

// The database a statement writes: the handle's own, or the file of its IN.
std::shared_ptr<DatabaseState> target_of(const std::shared_ptr<DatabaseState>& db, const JetStatement& st,
                                         OtherFiles& others) {
    if (st.target_file.empty()) {
        if (db->read_only) raise(err::ReadOnly, kDatabase);
        return db;
    }
    auto target = others.state_of(st.target_file);
    if (::access(target->key.c_str(), W_OK) != 0) raise(err::CannotOpenFile, kDatabase, st.target_file);
    // The statement's own handle on the file: its mode is its own (the attachment is shared).
    target->read_only = false;
    return target;
}

// Per mark of a statement, the place among the query's parameters of the one of its name
// (case-blind), or -1 (a positional mark, or no query).
std::vector<int> slots_for(const JetStatement& st, const QueryState* query) {
    std::vector<int> out(st.parameters.size(), -1);
    if (!query) return out;
    const auto& names = query->statement.parameters;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (st.parameters[i].empty()) continue;
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (sys::equalsNoCase(names[j], st.parameters[i])) {
                out[i] = static_cast<int>(j);
                break;
            }
        }
    }
    return out;
}

// The value of a statement's mark: the query's as set, or nullptr.
const VARIANT* value_at(const std::vector<int>& slots, const QueryState* query, std::size_t mark) {
    const int slot = slots[mark];
    if (slot < 0) return nullptr;
    const auto& value = query->values[static_cast<std::size_t>(slot)];
    return value ? &*value : nullptr;
}

// 3061 when a mark has no value.
void check_values(const JetStatement& st, const std::vector<int>& slots, const QueryState* query) {
    std::size_t bound = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) bound += value_at(slots, query, i) ? 1 : 0;
    check_bound(st, bound, kDatabase);
}

// Binds the values from where the query holds them; marks without one stay Null.
void bind_all(sqlite3_stmt* s, const std::vector<int>& slots, const QueryState* query) {
    const auto marks = static_cast<std::size_t>(sqlite3_bind_parameter_count(s));
    for (std::size_t i = 0; i < slots.size() && i < marks; ++i)
        if (const VARIANT* v = value_at(slots, query, i)) bind_variant(s, static_cast<int>(i) + 1, *v);
}

// The slots of a statement's marks, checked to have values (3061).
std::vector<int> checked_slots(const JetStatement& st, const QueryState* query) {
    auto slots = slots_for(st, query);
    check_values(st, slots, query);
    return slots;
}

// The table of a make-table copy: a column that shows a table's column keeps its type and
// size (a counter becomes a plain Long; required marks, defaults and indexes stay behind);
// a computed one takes the type its translation `st` gives it, else the type of its first
// value. Steps the statement once to see it.
TableDef copy_definition(sqlite3* conn, Stmt& source, const std::string& name, const JetStatement& st) {
    TableDef def(name);
    sqlite3_stmt* s = source.get();
    const bool row = source.step();
    std::map<std::pair<std::string, std::string>, std::vector<ColumnInfo>> tables;
    for (int i = 0, n = sqlite3_column_count(s); i < n; ++i) {
        FieldDef f;
        const char* column = sqlite3_column_name(s, i);
        f.name = column ? column : "";
        const char* schema = sqlite3_column_database_name(s, i);
        const char* table = sqlite3_column_table_name(s, i);
        const char* origin = sqlite3_column_origin_name(s, i);
        const ColumnInfo* shown = nullptr;
        if (schema && table && origin) {
            auto key = std::make_pair(std::string(schema), std::string(table));
            auto it = tables.find(key);
            if (it == tables.end()) it = tables.emplace(key, columns_in(conn, key.first, key.second)).first;
            for (const auto& c : it->second)
                if (c.name == origin) shown = &c;
        }
        if (shown) {
            f.type = shown->type;
            f.size = shown->size;
        } else if (result_type(st, static_cast<std::size_t>(i), static_cast<std::size_t>(n), f.type, f.size)) {
            // Typed by its expression.
        } else {
            switch (row ? sqlite3_column_type(s, i) : SQLITE_NULL) {
            case SQLITE_INTEGER: {
                const auto v = sqlite3_column_int64(s, i);
                f.type = v >= INT32_MIN && v <= INT32_MAX ? FieldType::Long : FieldType::Double;
                break;
            }
            case SQLITE_FLOAT: f.type = FieldType::Double; break;
            case SQLITE_BLOB: f.type = FieldType::LongBinary; break;
            default: f.type = FieldType::Memo; break;
            }
        }
        def.fields.push_back(std::move(f));
    }
    return def;
}

// The target's columns named as the source's columns, in the source's order: an append
// without a field list matches fields by name (3127 for one the target lacks).
std::string columns_by_name(sqlite3* conn, const DatabaseState& target, const std::string& table, sqlite3_stmt* source) {
    const auto columns = columns_in(conn, target.schema, table);
    std::string out;
    for (int i = 0, n = sqlite3_column_count(source); i < n; ++i) {
        const char* name = sqlite3_column_name(source, i);
        const std::string_view wanted = name ? name : "";
        auto it = std::find_if(columns.begin(), columns.end(),
                               [&](const ColumnInfo& c) { return sys::equalsNoCase(c.name, wanted); });
        if (it == columns.end()) raise(err::UnknownField, kDatabase, wanted);
        out += (out.empty() ? "(" : ", ") + quote(it->name);
    }
    return out + ")";
}

// The table a statement names in a database, as defined (3078 when there is none).
std::string table_named(const DatabaseState& db, const std::string& name) {
    auto found = find_table(db, name);
    if (!found) raise(err::NoInputTable, kDatabase, name);
    return *found;
}

// Copies the rows of a statement on one connection into a table on another.
long copy_rows(Stmt& source, sqlite3* conn, const std::string& insert) {
    Stmt write(conn, insert, kDatabase);
    const int n = sqlite3_column_count(source.get());
    long rows = 0;
    while (source.step()) {
        for (int i = 0; i < n; ++i) sqlite3_bind_value(write.get(), i + 1, sqlite3_column_value(source.get(), i));
        write.step();
        sqlite3_reset(write.get());
        ++rows;
    }
    return rows;
}

std::string value_marks(int n) {
    std::string out = " VALUES (";
    for (int i = 0; i < n; ++i) out += i ? ", ?" : "?";
    return out + ")";
}

// A statement run on a database that has a connection of its own (opened read-only): what
// it may do is write the rows it reads into another file.
long run_on_own(const std::shared_ptr<DatabaseState>& db, TablesOf tables, std::string_view sql,
                const QueryState* query, OtherFiles& others, TranslateContext& context) {
    const JetStatement st = translate(sql, context);
    if (st.kind == JetStatement::Select) raise(err::SelectQuery, kDatabase);
    if (st.kind == JetStatement::Other) raise(err::SyntaxError, kDatabase, sql);
    const bool copy = (st.kind == JetStatement::MakeTable || (st.kind == JetStatement::Insert && !st.source.empty())) &&
                      !st.target_file.empty() &&
                      std::all_of(st.other_files.begin(), st.other_files.end(),
                                  [&](const std::string& f) { return f == st.target_file; });
    if (!copy) raise(err::ReadOnly, kDatabase);
    auto target = target_of(db, st, others);
    const auto slots = checked_slots(st, query);
    sqlite3* write = target->db();
    long rows = 0;
    atomically(write, kDatabase, [&] {
        Stmt source(db->db(), prepare_or_raise(db->db(), st.source, st.source, kDatabase), kDatabase);
        bind_all(source.get(), slots, query);
        std::string insert;
        if (st.kind == JetStatement::MakeTable) {
            if (find_table(*target, st.target) || find_link(*target, st.target))
                raise(err::TableExists, kDatabase, st.target);
            tables(target).append(copy_definition(db->db(), source, st.target, st));
            sqlite3_reset(source.get());
            insert = "INSERT INTO " + target->table_ref(st.target) +
                     value_marks(sqlite3_column_count(source.get()));
        } else {
            const std::string table = table_named(*target, st.target);
            std::string names = st.columns.empty() ? columns_by_name(write, *target, table, source.get()) : "";
            if (!st.columns.empty()) {
                for (const auto& c : st.columns) names += (names.empty() ? "(" : ", ") + quote(c);
                names += ")";
            }
            insert = "INSERT INTO " + target->table_ref(table) + " " + names +
                     value_marks(sqlite3_column_count(source.get()));
        }
        rows = copy_rows(source, write, insert);
    });
    return rows;
}

// A make-table copy, a by-name append or a drop, on the workspace's connection.
long run_special(const std::shared_ptr<DatabaseState>& db, TablesOf tables, std::string_view sql,
                 const QueryState* query, OtherFiles& others, TranslateContext& context, JetStatement st) {
    sqlite3* conn = db->db();
    auto target = target_of(db, st, others);
    if (st.kind == JetStatement::DropTable) {
        if (!find_table(*target, st.target) && !find_link(*target, st.target))
            raise(err::NoInputTable, kDatabase, st.target);
        // As the table list removes it: with its marks in the catalogue, or a link.
        tables(target).remove(st.target);
        return 0;
    }
    if (st.kind == JetStatement::MakeTable) {
        if (find_table(*target, st.target) || find_link(*target, st.target))
            raise(err::TableExists, kDatabase, st.target);
        // Prepared once to find the names that are parameters.
        PreparedJet found = prepare_jet(conn, sql, context, kDatabase, &db->jet);
        sqlite3_finalize(found.stmt);
        st = std::move(found.statement);
    }
    const auto slots = checked_slots(st, query);
    long rows = 0;
    atomically(conn, kDatabase, [&] {
        std::string insert;
        {
            Stmt source(conn, prepare_or_raise(conn, st.source, st.source, kDatabase), kDatabase);
            if (st.kind == JetStatement::MakeTable) {
                bind_all(source.get(), slots, query);
                tables(target).append(copy_definition(conn, source, st.target, st));
                insert = "INSERT INTO " + target->table_ref(st.target) + " ";
            } else {
                const std::string table = table_named(*target, st.target);
                insert = "INSERT INTO " + target->table_ref(table) + " " +
                         columns_by_name(conn, *target, table, source.get()) + " ";
            }
        }
        Stmt write(conn, insert + st.source, kDatabase);
        bind_all(write.get(), slots, query);
        write.step();
        rows = sqlite3_changes(conn);
    });
    return rows;
}

// Runs a statement that the translator wrote, taken from the connection's kept statements when
// it ran before. False when a kept statement failed: it is prepared afresh then.
bool run_kept(sqlite3* conn, StatementCache& cache, std::string_view key, const std::vector<int>& slots,
              const QueryState* query, long& rows) {
    auto kept = cache.take(key);
    if (!kept) return false;
    Stmt s(conn, std::exchange(kept->stmt, nullptr), kDatabase);
    bind_all(s.get(), slots, query);
    if (step_once(conn, s.get(), kDatabase, true) == Step::Stale) return false;
    rows = sqlite3_changes(conn);
    kept->stmt = s.release();
    cache.keep(std::move(kept));
    return true;
}

long run_statement(const std::shared_ptr<DatabaseState>& db, TablesOf tables, std::string_view sql,
                   QueryState* query) {
    db->check_open();
    if (db->attachment) {
        // Seen before on this handle: translated then, and perhaps still prepared. A query
        // remembers where its translation was found.
        const JetStatement* known = query ? db->jet.recall(query->mark) : nullptr;
        std::vector<int> own;
        if (!known) {
            JetCache::Mark mark;
            known = db->jet.find(sql, db->schema, &mark);
            if (known && query) {
                query->slots = slots_for(*known, query);
                query->mark = mark;
            } else if (known) {
                own = slots_for(*known, nullptr);
            }
        }
        if (known) {
            if (known->kind == JetStatement::Select) raise(err::SelectQuery, kDatabase);
            if (runs_as_written(*known)) {
                // Kept translations name no other file: the handle's own is written.
                if (db->read_only) raise(err::ReadOnly, kDatabase);
                const auto& slots = query ? query->slots : own;
                check_values(*known, slots, query);
                long rows = 0;
                if (run_kept(db->db(), db->conn->statements, known->sql, slots, query, rows)) return rows;
            }
        }
    }
    OtherFiles others;
    TranslateContext context = context_for(db, others);
    if (!db->attachment) return run_on_own(db, tables, sql, query, others, context);

    sqlite3* conn = db->db();
    auto& kept = db->conn->statements;
    PreparedJet prepared;
    try {
        prepared = prepare_jet(conn, sql, context, kDatabase, &db->jet);
    } catch (const Error& e) {
        // A make-table over a table that exists, or an append by name to a table whose
        // columns differ in number, is no statement SQLite takes as written.
        if (e.number() != err::SyntaxError) throw;
        JetStatement st = translate(sql, context);
        if (!runs_apart(st)) throw;
        return run_special(db, tables, sql, query, others, context, std::move(st));
    }
    Stmt s(conn, prepared.stmt, kDatabase);
    if (prepared.statement.kind == JetStatement::Select) raise(err::SelectQuery, kDatabase);
    // Only the engine's statements: nothing that would act on the connection itself.
    if (prepared.statement.kind == JetStatement::Other) raise(err::SyntaxError, kDatabase, sql);
    if (!runs_as_written(prepared.statement))
        return run_special(db, tables, sql, query, others, context, std::move(prepared.statement));
    target_of(db, prepared.statement, others);
    bind_all(s.get(), checked_slots(prepared.statement, query), query);
    while (s.step()) {
    }
    const long rows = sqlite3_changes(conn);
    // Files attached for the statement get other names the next time: not kept.
    if (prepared.statement.other_files.empty()) kept.keep(prepared.statement.sql, 0, s.release());
    return rows;
}

}  // namespace

void Database::execute(std::string_view sql) {
    if (state_->dbf && state_->open) raise(err::NotSupported, kDatabase);
    TablesOf tables = [](std::shared_ptr<DatabaseState> db) { return TableList(std::move(db)); };
    state_->affected = 0;
    state_->affected = run_statement(state_, tables, sql, nullptr);
}

long Database::records_affected() const { return state_->affected; }

std::unique_ptr<Query> Database::query(std::string_view sql) {
    state_->check_open();
    if (state_->dbf) raise(err::NotSupported, kDatabase);
    auto q = std::make_unique<QueryState>();
    q->db = state_;
    q->tables = [](std::shared_ptr<DatabaseState> db) { return TableList(std::move(db)); };
    q->sql = std::string(sql);
    // Translated now, so that faults of the text come at once and the parameters are known;
    // the files it names are attached where it is prepared.
    OtherFiles others(state_->attachment ? nullptr : state_->db());
    const TranslateContext context = context_for(state_, others);
    q->statement = translate(sql, context);
    if (q->statement.kind == JetStatement::Select || state_->attachment) {
        // Names that are no column are parameters too: a prepare finds them. A make-table
        // over a table that exists, or an append by name that SQLite cannot take as written,
        // keeps the names its text declares.
        try {
            PreparedJet found = prepare_jet(state_->db(), sql, context, kDatabase, &state_->jet);
            sqlite3_finalize(found.stmt);
            q->statement = std::move(found.statement);
        } catch (const Error& e) {
            if (e.number() != err::SyntaxError || !runs_apart(q->statement)) throw;
        }
    }
    q->values.assign(q->statement.parameters.size(), std::nullopt);
    return std::unique_ptr<Query>(new Query(std::move(q)));
}

Query::Query(std::unique_ptr<detail::QueryState> state) : state_(std::move(state)) {}
Query::~Query() = default;

const std::string& Query::sql() const { return state_->sql; }

std::vector<std::string> Query::parameters() const {
    std::vector<std::string> out;
    for (const auto& name : state_->statement.parameters)
        if (!name.empty()) out.push_back(name);
    return out;
}

void Query::set_param(std::string_view name, const VARIANT& value) {
    state_->db->check_open();
    auto& st = state_->statement;
    for (std::size_t i = 0; i < st.parameters.size(); ++i) {
        if (st.parameters[i].empty() || !sys::equalsNoCase(st.parameters[i], name)) continue;
        Variant copy(value);
        // A reference is read now: the value is the one given, not what it points at later.
        if ((copy.vt & VT_BYREF) != 0 && copy.change_type(static_cast<VARTYPE>(copy.vt & VT_TYPEMASK)) != S_OK)
            raise(err::ConversionError, kDatabase);
        state_->values[i] = std::move(copy);
        return;
    }
    raise(err::ItemNotFound, kDatabase);
}

std::unique_ptr<Recordset> Query::open(Database::Kind kind, int options) {
    state_->db->check_open();
    // The query's own translation: each named mark's value is the one set for it.
    const auto& st = state_->statement;
    std::vector<Variant> values(st.parameters.size());
    std::size_t bound = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (st.parameters[i].empty() || !state_->values[i]) continue;
        values[i] = *state_->values[i];
        ++bound;
    }
    check_bound(st, bound, kDatabase);
    return RecordsetAccess::open_select(state_->db, state_->sql, kind, options, std::move(values));
}

void Query::execute() {
    state_->affected = 0;
    state_->affected = run_statement(state_->db, state_->tables, state_->sql, state_.get());
}

long Query::records_affected() const { return state_->affected; }

std::string quote_name(std::string_view name) {
    if (!valid_name(name)) raise(err::InvalidName, kDatabase, name);
    return bracketed(name);
}

}  // namespace platform::dao
