// The database object model over SQLite. See dao.h and README.md for the rules.
#include "platform/dao/dao.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <utility>

#include "platform/com/bstr.h"
#include "platform/dao/internal.h"
#include "platform/sys/sys.h"

namespace platform::dao {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Errors

Error::Error(int number, std::string source, std::string description)
    : vb::VbError(number, std::move(source), std::move(description)) {}

namespace {

struct ErrorText {
    int number;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {3001, "Invalid argument."},
    {3003, "Couldn't start transaction; too many transactions already nested."},
    {3010, "Table '|' already exists."},
    {3011, "Couldn't find object '|'."},
    {3015, "'|' isn't an index in this table."},
    {3019, "Operation invalid without a current index."},
    {3020, "Update or CancelUpdate without AddNew or Edit."},
    {3021, "No current record."},
    {3022, "Can't have duplicate key; index changes were unsuccessful."},
    {3024, "Couldn't find file '|'."},
    {3027, "Can't update. Database or object is read-only."},
    {3034, "Commit or Rollback without BeginTrans."},
    {3043, "Disk or network error."},
    {3045, "Couldn't use '|'; file already in use."},
    {3048, "Can't open any more databases."},
    {3049, "Can't open database '|'. It may not be a database that your application "
           "recognizes, or the file may be corrupt."},
    {3051, "Couldn't open file '|'."},
    {3061, "Too few parameters. Expected |."},
    {3065, "Can't execute a select query."},
    {3075, "Syntax error (missing operator) in query expression '|'."},
    {3078, "Couldn't find input table or query '|'."},
    {3125, "'|' isn't a valid name."},
    {3163, "The field is too small to accept the amount of data you attempted to add."},
    {3167, "Record is deleted."},
    {3170, "Couldn't find installable ISAM."},
    {3191, "Can't define field more than once."},
    {3204, "Database already exists."},
    {3246, "Operation not supported in transactions."},
    {3251, "Operation is not supported for this type of object."},
    {3260, "Couldn't update; currently locked."},
    {3264, "No field defined--cannot append TableDef or Index."},
    {3265, "Item not found in this collection."},
    {3283, "Primary key already exists."},
    {3284, "Index already exists."},
    {3314, "Field '|' can't contain a null value."},
    {3420, "Object invalid or no longer set."},
    {3421, "Data type conversion error."},
};

}  // namespace

std::string error_text(int number, std::string_view name) {
    std::string text = "Unknown error |.";
    std::string fill(name);
    bool known = false;
    for (const auto& e : kErrorTexts) {
        if (e.number == number) {
            text = e.text;
            known = true;
            break;
        }
    }
    if (!known) fill = std::to_string(number);
    if (auto bar = text.find('|'); bar != std::string::npos) text.replace(bar, 1, fill);
    return text;
}

Error make_error(int number, std::string_view name, std::string_view source) {
    return Error(number, std::string(source), error_text(number, name));
}

namespace detail {

// Never destroyed, so that a database handle that outlives the other static objects still
// closes cleanly; what it holds stays reachable until the process ends.
EngineState& engine_state() {
    static EngineState* state = new EngineState;
    return *state;
}

[[noreturn]] void raise(int number, std::string_view source, std::string_view name) {
    throw make_error(number, name, source);
}

// An SQLite failure as the engine's error.
[[noreturn]] void raise_sqlite(int code, std::string_view source, std::string_view name) {
    switch (code & 0xFF) {
    case SQLITE_CONSTRAINT:
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
            raise(err::DuplicateKey, source);
        raise(err::InvalidArgument, source);
    case SQLITE_READONLY: raise(err::ReadOnly, source);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: raise(err::Locked, source);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: raise(err::NotADatabase, source, name);
    case SQLITE_CANTOPEN: raise(err::CannotOpenFile, source, name);
    case SQLITE_IOERR:
    case SQLITE_FULL: raise(3043, source);
    default: raise(err::InvalidArgument, source);
    }
}

std::string quote(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

bool valid_name(std::string_view name) {
    if (name.empty()) return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// ---------------------------------------------------------------------------------------
// Connections and state

void DatabaseState::close() noexcept {
    if (!open) return;
    open = false;
    auto& engine = engine_state();
    --engine.open_handles;
    if (attachment && --attachment->handles == 0) {
        std::string sql = "DETACH DATABASE " + quote(attachment->alias);
        sqlite3_exec(conn->db, sql.c_str(), nullptr, nullptr, nullptr);
        engine.attachments.erase(attachment->key);
    }
    attachment.reset();
    conn.reset();
}

void exec(sqlite3* db, const std::string& sql, std::string_view source) {
    Stmt s(db, sql, source);
    while (s.step()) {
    }
}

std::string declared_type(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Boolean: return "BIT NOT NULL DEFAULT 0";
    case FieldType::Byte: return "BYTE";
    case FieldType::Integer: return "SHORT";
    case FieldType::Long: return "LONG";
    case FieldType::Single: return "SINGLE";
    case FieldType::Double: return "DOUBLE";
    case FieldType::Date: return "DATETIME";
    case FieldType::Text: return "TEXT(" + std::to_string(f.size == 0 ? 255 : f.size) + ") COLLATE NOCASE";
    case FieldType::Memo: return "MEMO COLLATE NOCASE";
    }
    raise(err::InvalidArgument, kTableDefs);
}

ColumnInfo column_from_declared(std::string name, std::string_view declared) {
    ColumnInfo c;
    c.name = std::move(name);
    const std::string t = sys::lowerAscii(declared);
    c.typed = true;
    if (t == "bit") c.type = FieldType::Boolean;
    else if (t == "byte") c.type = FieldType::Byte;
    else if (t == "short") c.type = FieldType::Integer;
    else if (t == "long") c.type = FieldType::Long;
    else if (t == "single") c.type = FieldType::Single;
    else if (t == "double") c.type = FieldType::Double;
    else if (t == "datetime") c.type = FieldType::Date;
    else if (t == "memo") c.type = FieldType::Memo;
    else if (t.starts_with("text(") && t.ends_with(")") && t.size() > 6) {
        c.type = FieldType::Text;
        c.size = 0;
        for (std::size_t i = 5; i + 1 < t.size(); ++i) {
            if (t[i] < '0' || t[i] > '9' || c.size > 255) {
                c.size = -1;
                break;
            }
            c.size = c.size * 10 + (t[i] - '0');
        }
        if (c.size < 1 || c.size > 255) {
            c.type = FieldType::Memo;
            c.size = 0;
            c.typed = false;
        }
    } else {
        // Columns made elsewhere: SQLite's own affinity rules name the nearest type.
        c.typed = false;
        if (t.find("int") != std::string::npos) c.type = FieldType::Long;
        else if (t.find("char") != std::string::npos || t.find("clob") != std::string::npos ||
                 t.find("text") != std::string::npos)
            c.type = FieldType::Memo;
        else
            c.type = FieldType::Double;
    }
    return c;
}

std::vector<ColumnInfo> read_columns(const DatabaseState& db, const std::string& table) {
    Stmt s(db.db(), "SELECT name, type FROM pragma_table_info(?1, ?2) ORDER BY cid", kDatabase);
    s.bind_text(1, table);
    s.bind_text(2, db.schema);
    std::vector<ColumnInfo> out;
    while (s.step()) out.push_back(column_from_declared(s.text(0), s.text(1)));
    return out;
}

// The user tables of a database in the order they were made.
std::vector<std::string> table_names(const DatabaseState& db) {
    Stmt s(db.db(),
           "SELECT name FROM " + quote(db.schema) +
               ".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
               "AND name <> ?1 ORDER BY rowid",
           kDatabase);
    s.bind_text(1, kCatalog);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

std::optional<std::string> find_table(const DatabaseState& db, std::string_view name) {
    for (auto& t : table_names(db))
        if (sys::equalsNoCase(t, name)) return t;
    return std::nullopt;
}

bool catalog_exists(const DatabaseState& db) {
    Stmt s(db.db(), "SELECT 1 FROM " + quote(db.schema) + ".sqlite_master WHERE type = 'table' AND name = ?1",
           kDatabase);
    s.bind_text(1, kCatalog);
    return s.step();
}

std::vector<IndexInfo> read_indexes(const DatabaseState& db, const std::string& table) {
    std::vector<IndexInfo> out;
    {
        Stmt s(db.db(),
               "SELECT name FROM " + quote(db.schema) +
                   ".sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE AND sql IS "
                   "NOT NULL ORDER BY rowid",
               kDatabase);
        s.bind_text(1, table);
        std::string prefix = table + "$";
        while (s.step()) {
            IndexInfo i;
            i.physical = s.text(0);
            i.name = i.physical.size() > prefix.size() &&
                             sys::equalsNoCase(std::string_view(i.physical).substr(0, prefix.size()), prefix)
                         ? i.physical.substr(prefix.size())
                         : i.physical;
            out.push_back(std::move(i));
        }
    }
    bool catalog = catalog_exists(db);
    for (auto& i : out) {
        Stmt u(db.db(), "SELECT \"unique\" FROM pragma_index_list(?1, ?2) WHERE name = ?3", kDatabase);
        u.bind_text(1, table);
        u.bind_text(2, db.schema);
        u.bind_text(3, i.physical);
        if (u.step()) i.unique = sqlite3_column_int(u.get(), 0) != 0;
        Stmt k(db.db(), "SELECT name, \"desc\" FROM pragma_index_xinfo(?1, ?2) WHERE key = 1 ORDER BY seqno",
               kDatabase);
        k.bind_text(1, i.physical);
        k.bind_text(2, db.schema);
        while (k.step()) {
            if (sqlite3_column_type(k.get(), 0) == SQLITE_NULL) i.usable = false;
            i.keys.emplace_back(k.text(0), sqlite3_column_int(k.get(), 1) != 0);
        }
        if (catalog) {
            Stmt p(db.db(),
                   "SELECT flags FROM " + quote(db.schema) + "." + quote(kCatalog) +
                       " WHERE kind = 'index' AND name = ?1",
                   kDatabase);
            p.bind_text(1, i.physical);
            if (p.step()) i.primary = (sqlite3_column_int(p.get(), 0) & 1) != 0;
        }
    }
    return out;
}

TableDef load_table(const DatabaseState& db, const std::string& table) {
    TableDef def(table);
    for (auto& c : read_columns(db, table)) def.fields.push_back(FieldDef{c.name, c.type, c.size});
    for (auto& i : read_indexes(db, table)) {
        IndexDef d;
        d.name = i.name;
        d.unique = i.unique;
        d.primary = i.primary;
        for (auto& [field, desc] : i.keys) d.keys.push_back(IndexKey{field, desc});
        def.indexes.push_back(std::move(d));
    }
    return def;
}

// Values: VARIANTs to stored values and back.
VARTYPE variant_type(FieldType t) {
    switch (t) {
    case FieldType::Boolean: return VT_BOOL;
    case FieldType::Byte: return VT_UI1;
    case FieldType::Integer: return VT_I2;
    case FieldType::Long: return VT_I4;
    case FieldType::Single: return VT_R4;
    case FieldType::Double: return VT_R8;
    case FieldType::Date: return VT_DATE;
    case FieldType::Text:
    case FieldType::Memo: return VT_BSTR;
    }
    return VT_EMPTY;
}

// What a column holds, as the VARIANT nearest to its storage class.
Variant natural_variant(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        auto i = sqlite3_value_int64(v);
        if (i >= INT32_MIN && i <= INT32_MAX) return Variant(static_cast<std::int32_t>(i));
        return Variant(static_cast<double>(i));
    }
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return Variant::from_utf8(std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))));
    }
    case SQLITE_NULL: return Variant::null();
    default: raise(err::ConversionError, kField);
    }
}

Variant read_value(const ColumnInfo& c, sqlite3_value* v) {
    Variant out = natural_variant(v);
    if (out.vt == VT_NULL || !c.typed) return out;
    if (c.type == FieldType::Boolean) {
        if (out.vt == VT_I4) return Variant(out.lVal != 0);
    }
    if (c.type == FieldType::Date && out.vt != VT_BSTR) {
        if (out.change_type(VT_R8) != S_OK) raise(err::ConversionError, kField);
        return Variant::from_date(out.dblVal);
    }
    if (out.change_type(variant_type(c.type)) != S_OK) raise(err::ConversionError, kField);
    return out;
}

// A value to store in a column: converted to the column's type; Null stays Null except in a
// Yes/No column, which is never Null.
Variant to_column(const ColumnInfo& c, const VARIANT& in, std::string_view source, bool check_size) {
    Variant v(in);
    if ((v.vt & VT_BYREF) != 0 && v.change_type(static_cast<VARTYPE>(v.vt & VT_TYPEMASK)) != S_OK)
        raise(err::ConversionError, source);
    if (v.vt == VT_EMPTY || v.vt == VT_NULL) {
        if (c.typed && c.type == FieldType::Boolean) return Variant(false);
        return Variant::null();
    }
    if (!c.typed) {
        if (v.vt == VT_BOOL) return Variant(static_cast<std::int32_t>(v.boolVal != 0 ? -1 : 0));
        return v;
    }
    VARTYPE target = variant_type(c.type);
    if (c.type == FieldType::Date && v.vt == VT_BSTR) {
        if (v.change_type(VT_DATE) != S_OK) raise(err::ConversionError, source);
    } else if (v.change_type(target) != S_OK) {
        raise(err::ConversionError, source);
    }
    if (check_size && c.type == FieldType::Text && c.size > 0 && com::bstr_view(v.bstrVal).size() > static_cast<std::size_t>(c.size))
        raise(err::FieldTooSmall, source);
    return v;
}

void bind_variant(Stmt& s, int i, const VARIANT& v) {
    switch (v.vt) {
    case VT_NULL:
    case VT_EMPTY: sqlite3_bind_null(s.get(), i); break;
    case VT_BOOL: s.bind_int(i, v.boolVal != 0 ? -1 : 0); break;
    case VT_UI1: s.bind_int(i, v.bVal); break;
    case VT_I2: s.bind_int(i, v.iVal); break;
    case VT_I4: s.bind_int(i, v.lVal); break;
    case VT_R4: sqlite3_bind_double(s.get(), i, v.fltVal); break;
    case VT_R8: sqlite3_bind_double(s.get(), i, v.dblVal); break;
    case VT_DATE: sqlite3_bind_double(s.get(), i, v.date); break;
    case VT_BSTR: s.bind_text(i, com::bstr_to_utf8(v.bstrVal)); break;
    default: {
        Variant copy(v);
        if (copy.change_type(VT_R8) == S_OK) {
            sqlite3_bind_double(s.get(), i, copy.dblVal);
        } else if (copy.change_type(VT_BSTR) == S_OK) {
            s.bind_text(i, com::bstr_to_utf8(copy.bstrVal));
        } else {
            raise(err::ConversionError, kField);
        }
    }
    }
}

// Whether the file begins as an SQLite database does. Files too short for the header (an
// empty file included) are not databases.
bool looks_like_database(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, 16> head{};
    if (!in.read(head.data(), head.size())) return false;
    return std::memcmp(head.data(), "SQLite format 3", 16) == 0;
}

fs::path resolve(std::string_view text) {
    fs::path found = sys::findPath(sys::fromText(text));
    std::error_code ec;
    fs::path absolute = fs::absolute(found, ec);
    return ec ? found : absolute;
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------
// Schema definitions

IndexDef IndexDef::make(std::string name, std::string_view fields, bool unique, bool primary) {
    IndexDef d;
    d.name = std::move(name);
    d.unique = unique || primary;
    d.primary = primary;
    std::size_t start = 0;
    while (start <= fields.size()) {
        std::size_t end = fields.find(';', start);
        if (end == std::string_view::npos) end = fields.size();
        std::string_view part = trim_blanks(fields.substr(start, end - start));
        IndexKey k;
        if (!part.empty() && (part.front() == '+' || part.front() == '-')) {
            k.descending = part.front() == '-';
            part.remove_prefix(1);
        }
        if (part.empty()) raise(err::InvalidArgument, "DAO.Index");
        k.field = std::string(part);
        d.keys.push_back(std::move(k));
        start = end + 1;
    }
    return d;
}

std::string IndexDef::fields_text() const {
    std::string out;
    for (const auto& k : keys) {
        if (!out.empty()) out += ';';
        out += k.descending ? '-' : '+';
        out += k.field;
    }
    return out;
}

TableDef& TableDef::add_field(std::string field, FieldType type, int size) {
    fields.push_back(FieldDef{std::move(field), type, size});
    return *this;
}

TableDef& TableDef::add_index(IndexDef index) {
    indexes.push_back(std::move(index));
    return *this;
}

// ---------------------------------------------------------------------------------------
// Tables

int TableList::count() const {
    db_->check_open();
    return static_cast<int>(table_names(*db_).size());
}

TableDef TableList::at(int i) const {
    db_->check_open();
    auto names = table_names(*db_);
    if (i < 0 || i >= static_cast<int>(names.size())) raise(err::ItemNotFound, kTableDefs);
    return load_table(*db_, names[static_cast<std::size_t>(i)]);
}

TableDef TableList::find(std::string_view name) const {
    db_->check_open();
    auto found = find_table(*db_, name);
    if (!found) raise(err::ItemNotFound, kTableDefs);
    return load_table(*db_, *found);
}

bool TableList::contains(std::string_view name) const {
    db_->check_open();
    return find_table(*db_, name).has_value();
}

void TableList::append(const TableDef& table) {
    db_->check_open();
    if (db_->read_only) raise(err::ReadOnly, kTableDefs);
    if (!valid_name(table.name) || sys::equalsNoCase(table.name, kCatalog) ||
        sys::equalsNoCase(std::string_view(table.name).substr(0, 7), "sqlite_"))
        raise(err::InvalidName, kTableDefs, table.name);
    if (table.fields.empty()) raise(err::NoField, kTableDefs);
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        const auto& f = table.fields[i];
        if (!valid_name(f.name)) raise(err::InvalidName, kTableDefs, f.name);
        if (variant_type(f.type) == VT_EMPTY) raise(err::InvalidArgument, kTableDefs);
        if (f.type == FieldType::Text && (f.size < 0 || f.size > 255)) raise(err::InvalidArgument, kTableDefs);
        for (std::size_t j = 0; j < i; ++j)
            if (sys::equalsNoCase(table.fields[j].name, f.name)) raise(err::FieldDefinedTwice, kTableDefs);
    }
    bool any_primary = false;
    for (std::size_t i = 0; i < table.indexes.size(); ++i) {
        const auto& x = table.indexes[i];
        if (!valid_name(x.name)) raise(err::InvalidName, kTableDefs, x.name);
        if (x.keys.empty()) raise(err::NoField, kTableDefs);
        for (const auto& k : x.keys) {
            bool known = std::any_of(table.fields.begin(), table.fields.end(),
                                     [&](const FieldDef& f) { return sys::equalsNoCase(f.name, k.field); });
            if (!known) raise(err::ItemNotFound, kTableDefs);
        }
        for (std::size_t j = 0; j < i; ++j)
            if (sys::equalsNoCase(table.indexes[j].name, x.name)) raise(err::IndexExists, kTableDefs);
        if (x.primary) {
            if (any_primary) raise(3283, kTableDefs);
            any_primary = true;
        }
    }
    if (find_table(*db_, table.name)) raise(err::TableExists, kTableDefs, table.name);

    sqlite3* db = db_->db();
    exec(db, "SAVEPOINT dao_append", kTableDefs);
    try {
        std::string sql = "CREATE TABLE " + db_->table_ref(table.name) + " (";
        for (std::size_t i = 0; i < table.fields.size(); ++i) {
            if (i) sql += ", ";
            sql += quote(table.fields[i].name) + " " + declared_type(table.fields[i]);
        }
        sql += ")";
        exec(db, sql, kTableDefs);
        for (const auto& x : table.indexes) {
            std::string physical = table.name + "$" + x.name;
            std::string isql = std::string("CREATE ") + (x.unique || x.primary ? "UNIQUE " : "") + "INDEX " +
                               quote(db_->schema) + "." + quote(physical) + " ON " + quote(table.name) + " (";
            for (std::size_t i = 0; i < x.keys.size(); ++i) {
                if (i) isql += ", ";
                isql += quote(x.keys[i].field) + (x.keys[i].descending ? " DESC" : "");
            }
            isql += ")";
            {
                // Index names are one namespace per file in SQLite.
                Stmt e(db, "SELECT 1 FROM " + quote(db_->schema) +
                               ".sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE",
                       kTableDefs);
                e.bind_text(1, physical);
                if (e.step()) raise(err::IndexExists, kTableDefs);
            }
            exec(db, isql, kTableDefs);
            if (!x.primary && catalog_exists(*db_)) {
                Stmt s(db, "DELETE FROM " + quote(db_->schema) + "." + quote(kCatalog) +
                               " WHERE kind = 'index' AND name = ?1",
                       kTableDefs);
                s.bind_text(1, physical);
                s.step();
            }
            if (x.primary) {
                exec(db,
                     "CREATE TABLE IF NOT EXISTS " + quote(db_->schema) + "." + quote(kCatalog) +
                         " (kind TEXT NOT NULL, name TEXT NOT NULL, flags INTEGER NOT NULL DEFAULT 0, "
                         "PRIMARY KEY (kind, name))",
                     kTableDefs);
                Stmt s(db, "INSERT OR REPLACE INTO " + quote(db_->schema) + "." + quote(kCatalog) +
                               " (kind, name, flags) VALUES ('index', ?1, 1)",
                       kTableDefs);
                s.bind_text(1, physical);
                s.step();
            }
        }
        exec(db, "RELEASE dao_append", kTableDefs);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO dao_append", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE dao_append", nullptr, nullptr, nullptr);
        throw;
    }
}

// ---------------------------------------------------------------------------------------
// Databases, workspace, engine

Database::Database(std::shared_ptr<detail::DatabaseState> state) : state_(std::move(state)) {}
Database::~Database() = default;

const std::string& Database::name() const { return state_->name; }
bool Database::read_only() const { return state_->read_only; }
bool Database::is_open() const { return state_->open; }
void Database::close() { state_->close(); }
TableList Database::tables() {
    state_->check_open();
    return TableList(state_);
}

Workspace::Workspace() = default;
Workspace::~Workspace() = default;

int Workspace::database_count() const { return detail::engine_state().open_handles; }

namespace {

// The key of a file's attachment: its canonical path, so that every spelling of one file
// shares one attachment.
std::string attachment_key(const fs::path& path) {
    std::error_code ec;
    fs::path canon = fs::canonical(path, ec);
    return ec ? path.string() : canon.string();
}

std::shared_ptr<DatabaseState> attach(const std::string& name, const std::string& key, bool read_only) {
    auto& engine = detail::engine_state();
    auto state = std::make_shared<DatabaseState>();
    state->name = name;
    state->read_only = read_only;

    if (auto it = engine.attachments.find(key); it != engine.attachments.end()) {
        state->conn = engine.workspace;
        state->attachment = it->second;
        state->schema = it->second->alias;
        ++it->second->handles;
        ++engine.open_handles;
        return state;
    }

    sqlite3* db = engine.workspace_db();
    std::string alias = "db" + std::to_string(engine.next_alias++);
    {
        Stmt s(db, "ATTACH DATABASE ?1 AS " + quote(alias), kEngine);
        s.bind_text(1, key);
        if (sqlite3_step(s.get()) != SQLITE_DONE) {
            int code = sqlite3_extended_errcode(db);
            std::string msg = sqlite3_errmsg(db);
            if (msg.find("too many attached") != std::string::npos) raise(err::TooManyDatabases, kEngine);
            raise_sqlite(code, kEngine, name);
        }
    }
    // ATTACH reads nothing yet: make SQLite read the header now.
    int rc = sqlite3_exec(db, ("SELECT count(*) FROM " + quote(alias) + ".sqlite_master").c_str(), nullptr,
                          nullptr, nullptr);
    if (rc != SQLITE_OK) {
        int code = sqlite3_extended_errcode(db);
        sqlite3_exec(db, ("DETACH DATABASE " + quote(alias)).c_str(), nullptr, nullptr, nullptr);
        if ((code & 0xFF) == SQLITE_NOTADB || (code & 0xFF) == SQLITE_CORRUPT) raise(err::NotADatabase, kEngine, name);
        raise_sqlite(code, kEngine, name);
    }
    auto a = std::make_shared<detail::Attachment>();
    a->key = key;
    a->alias = alias;
    a->handles = 1;
    engine.attachments.emplace(key, a);
    state->conn = engine.workspace;
    state->attachment = std::move(a);
    state->schema = alias;
    ++engine.open_handles;
    return state;
}

std::shared_ptr<DatabaseState> open_own(const std::string& name, const fs::path& path) {
    auto conn = std::make_shared<detail::Connection>();
    int rc = sqlite3_open_v2(path.c_str(), &conn->db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) raise(err::CannotOpenFile, kEngine, name);
    sqlite3_extended_result_codes(conn->db, 1);
    sqlite3_busy_timeout(conn->db, 2000);
    rc = sqlite3_exec(conn->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        int code = sqlite3_extended_errcode(conn->db);
        if ((code & 0xFF) == SQLITE_NOTADB || (code & 0xFF) == SQLITE_CORRUPT) raise(err::NotADatabase, kEngine, name);
        raise_sqlite(code, kEngine, name);
    }
    auto state = std::make_shared<DatabaseState>();
    state->name = name;
    state->read_only = true;
    state->conn = std::move(conn);
    state->schema = "main";
    ++detail::engine_state().open_handles;
    return state;
}

}  // namespace

std::shared_ptr<Database> Workspace::open(std::string_view path, OpenFlags flags) {
    std::string name(path);
    if (path.empty()) raise(err::FileNotFound, kEngine, name);
    fs::path found = resolve(path);
    std::error_code ec;
    auto st = fs::status(found, ec);
    if (ec || !fs::exists(st)) raise(err::FileNotFound, kEngine, name);
    if (fs::is_regular_file(st) && ::access(found.c_str(), R_OK) != 0) raise(err::CannotOpenFile, kEngine, name);
    if (!fs::is_regular_file(st) || !looks_like_database(found)) raise(err::NotADatabase, kEngine, name);
    if (!flags.read_only && ::access(found.c_str(), W_OK) != 0) raise(err::CannotOpenFile, kEngine, name);

    std::string key = attachment_key(found);
    std::shared_ptr<DatabaseState> state;
    if (!flags.read_only || detail::engine_state().attachments.count(key))
        state = attach(name, key, flags.read_only);
    else
        state = open_own(name, found);
    return std::shared_ptr<Database>(new Database(std::move(state)));
}

std::shared_ptr<Database> Workspace::create(std::string_view path) {
    std::string name(path);
    if (path.empty()) raise(err::InvalidArgument, kEngine);
    fs::path target = resolve(path);
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) raise(err::DatabaseExists, kEngine);
        raise(err::CannotOpenFile, kEngine, name);
    }
    ::close(fd);
    std::shared_ptr<DatabaseState> state;
    try {
        state = attach(name, attachment_key(target), false);
        // Writes the header, so that the new file is a database from now on.
        exec(state->db(), "PRAGMA " + quote(state->schema) + ".user_version = 1", kEngine);
        exec(state->db(), "PRAGMA " + quote(state->schema) + ".user_version = 0", kEngine);
    } catch (...) {
        if (state) state->close();
        std::error_code ec;
        fs::remove(target, ec);
        throw;
    }
    return std::shared_ptr<Database>(new Database(std::move(state)));
}

Engine::Engine() = default;
Engine::~Engine() = default;

Engine& Engine::instance() {
    static Engine engine;
    return engine;
}

Workspace& Engine::workspace() {
    static Workspace workspace;
    return workspace;
}

}  // namespace platform::dao
