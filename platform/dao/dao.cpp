// The database object model over SQLite. See dao.h and README.md for the rules.
#include "platform/dao/dao.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <utility>

#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/dao/internal.h"
#include "platform/sys/faults.h"
#include "platform/sys/sys.h"

namespace platform::dao {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Errors

Error::Error(int number, std::string source, std::string description)
    : vb::VbError(number, std::move(source), std::move(description)) {}

// Builds the message for an error number. The table's text holds a bar where the name goes. A
// number the table does not know takes the place of the name instead, so 9999 would read "Unknown
// error 9999." whatever name was passed.
std::string error_text(int number, std::string_view name) {
    std::string text = "Unknown error |.";
    std::string fill(name);
    if (const char* known = detail::error_table_text(number))
        text = known;
    else
        fill = std::to_string(number);
    // Replaces the first bar and no other. An empty name simply removes the bar, and a text
    // without one stays as it is.
    if (auto bar = text.find('|'); bar != std::string::npos) text.replace(bar, 1, fill);
    return text;
}

// Builds the error without throwing it, for callers that want the object; raise() throws the same
// thing.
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
    // The low byte of an extended result code is the primary code: SQLITE_CONSTRAINT_UNIQUE is
    // 2067, and 2067 & 0xFF is 19, SQLITE_CONSTRAINT. The switch therefore takes both plain and
    // extended codes.
    switch (code & 0xFF) {
    case SQLITE_CONSTRAINT:
        // Duplicate keys can be told from other constraint failures by the extended code alone. A
        // caller that passes the bare SQLITE_CONSTRAINT gets InvalidArgument.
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

// Turns the failure that a step has just left on the connection into an exception. The tests run
// from the most specific to the least: a null in a required field, then a number carried in the
// message text, then the general mapping of raise_sqlite.
[[noreturn]] void raise_step(sqlite3* db, std::string_view source) {
    int code = sqlite3_extended_errcode(db);
    // This is a view of the connection's own message buffer, which the next SQLite call on db may
    // overwrite. No such call may come between here and the last use of msg.
    std::string_view msg = sqlite3_errmsg(db);
    if (code == SQLITE_CONSTRAINT_NOTNULL) {
        // SQLite words this as "NOT NULL constraint failed: Orders.Total", so what follows the
        // last dot is the field, here "Total". Without a dot the error carries no name.
        auto dot = msg.rfind('.');
        raise(err::NullField, source, dot == std::string_view::npos ? std::string_view() : msg.substr(dot + 1));
    }
    // A check of this layer's (a trigger) or one of its SQL functions raised the number.
    if ((code == SQLITE_CONSTRAINT_TRIGGER || code == SQLITE_ERROR) && msg.starts_with("dao:")) {
        // The message has the form "dao:" and a number; atoi stops at the first character that is
        // not a digit. The copy into a string gives atoi the terminator that a view does not
        // promise. A number the table does not know falls through to the tests below.
        int number = std::atoi(std::string(msg.substr(4)).c_str());
        if (error_table_text(number)) raise(number, source);
    }
    // A function of the engine's SQL that failed with a run-time error of the language
    // (jet_guarded) raises it with the language's text.
    if (code == SQLITE_ERROR && msg.starts_with("dao:")) {
        const int number = std::atoi(std::string(msg.substr(4)).c_str());
        // Numbers from 1 to 999 are taken as the language's run-time errors. The engine's table
        // was asked first, so a number found there does not get this far.
        if (number > 0 && number < 1000) throw Error(number, std::string(source), vb::errorText(number));
    }
    raise_sqlite(code, source);
}

// Table, schema and alias names cannot be bound as SQL parameters, so names pasted into a
// statement's text go through here first.
std::string quote(std::string_view name) { return doubled_text(name, '"', '"'); }

bool valid_name(std::string_view name) {
    if (name.empty()) return false;
    // The cast matters where char is signed: the bytes of a UTF-8 letter such as é are then
    // negative and would count as control characters below 0x20.
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// ---------------------------------------------------------------------------------------
// Connections and state

void DatabaseState::close() noexcept {
    // A second close does nothing. The flag is cleared before the counters are touched, so each
    // handle is taken off them once, however often close is called.
    if (!open) return;
    open = false;
    auto& engine = engine_state();
    --engine.open_handles;
    // A handle is counted in one of two places: on the shared attachment when the file hangs on
    // the workspace connection, or in own_files under its key when it has a connection of its own.
    if (attachment) {
        // Inside a transaction the file stays attached until the transaction ends.
        if (--attachment->handles == 0) engine.settle();
    } else if (auto it = engine.own_files.find(key); it != engine.own_files.end() && --it->second == 0) {
        engine.own_files.erase(it);
    }
    attachment.reset();
    lock.reset();
    reader.reset();
    // Drops this handle's share of the connection. For an attached file that is the workspace's
    // connection, which other handles use too, and a ReadHold keeps a share of its own while it
    // lives.
    conn.reset();
}

void exec(sqlite3* db, const std::string& sql, std::string_view source) {
    Stmt s(db, sql, source);
    while (s.step()) {
    }
}

namespace {

// A value already converted to a column's type, as an SQL literal (a default).
std::string sql_literal(const Variant& v) {
    // The longest text "%.17g" writes is 24 characters, such as -1.2345678901234567e-308, so 40
    // bytes leave room to spare.
    char buffer[40];
    switch (v.vt) {
    case VT_BOOL: return v.boolVal ? "-1" : "0";
    case VT_UI1: return std::to_string(v.bVal);
    case VT_I2: return std::to_string(v.iVal);
    case VT_I4: return std::to_string(v.lVal);
    // Currency is written as its raw count of ten-thousandths: 1.5 becomes 15000. bind_variant and
    // read_value use the same form, so a default and a bound value are stored alike.
    case VT_CY: return std::to_string(v.cyVal.int64);
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        // Seventeen significant digits bring a double back bit for bit. VT_DATE is read through
        // dblVal, which shares its storage with date in the union.
        std::snprintf(buffer, sizeof buffer, "%.17g", v.vt == VT_R4 ? double(v.fltVal) : v.dblVal);
        return buffer;
    case VT_BSTR: {
        std::string text = com::bstr_to_utf8(v.bstrVal);
        // SQLite stops reading SQL text at a NUL, so a literal cannot carry one; such a default is
        // refused rather than cut short.
        if (text.find('\0') != std::string::npos) raise(err::ConversionError, kTableDefs);
        std::string out = "'";
        for (char c : text) {
            // A quote inside the text is doubled: O'Neil becomes 'O''Neil'. default_from_sql
            // undoes this.
            if (c == '\'') out += '\'';
            out += c;
        }
        return out + "'";
    }
    }
    // Byte arrays become blob literals of two hexadecimal digits a byte: 0A and FF give X'0AFF'. A
    // null or empty array gives X''.
    if (v.vt == (VT_ARRAY | VT_UI1)) {
        std::string out = "X'";
        std::uint8_t* data = nullptr;
        std::uint32_t n = v.parray ? v.parray->rgsabound[0].cElements : 0;
        if (n && com::SafeArrayAccessData(v.parray, reinterpret_cast<void**>(&data)) == S_OK) {
            for (std::uint32_t i = 0; i < n; ++i) {
                std::snprintf(buffer, sizeof buffer, "%02X", data[i]);
                out += buffer;
            }
            com::SafeArrayUnaccessData(v.parray);
        }
        return out + "'";
    }
    raise(err::ConversionError, kTableDefs);
}

}  // namespace

// Writes the column's type and constraints for CREATE TABLE. SQLite keeps the type words as given,
// and column_from_declared recognises a field by exactly these words, so a spelling changed here
// must be changed there too.
std::string declared_type(const FieldDef& f) {
    // A counter returns before the size, required and default parts are looked at, so those
    // settings have no effect on it. It must be a Long field.
    if ((f.attributes & FieldDef::AutoIncrement) != 0) {
        if (f.type != FieldType::Long) raise(err::InvalidArgument, kTableDefs);
        // SQLite's own counter: never reuses a number, even after deletes.
        return "INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    // Size 0 means the largest size: a Text field of size 0 is declared TEXT(255).
    auto sized = [&](const char* type) { return std::string(type) + "(" + std::to_string(f.size == 0 ? 255 : f.size) + ")"; };
    std::string out;
    switch (f.type) {
    // Null written to a Yes/No field stores its default, False, whatever writes it.
    case FieldType::Boolean: out = "BIT NOT NULL ON CONFLICT REPLACE"; break;
    case FieldType::Byte: out = "BYTE"; break;
    case FieldType::Integer: out = "SHORT"; break;
    case FieldType::Long: out = "LONG"; break;
    case FieldType::Currency: out = "CURRENCY"; break;
    case FieldType::Single: out = "SINGLE"; break;
    case FieldType::Double: out = "DOUBLE"; break;
    case FieldType::Date: out = "DATETIME"; break;
    case FieldType::Binary: out = sized("BINARY"); break;
    case FieldType::Text: out = sized("TEXT") + " COLLATE NOCASE"; break;
    case FieldType::LongBinary: out = "LONGBINARY"; break;
    case FieldType::Memo: out = "MEMO COLLATE NOCASE"; break;
    case FieldType::Guid: out = "GUID"; break;
    default: raise(err::InvalidArgument, kTableDefs);
    }
    // A Yes/No field already has its NOT NULL in the type text above, with its own conflict rule.
    if (f.required && f.type != FieldType::Boolean) out += " NOT NULL";
    Variant given;
    if (f.default_value.vt != VT_EMPTY && f.default_value.vt != VT_NULL) {
        // The default goes through the same conversion as a stored value, so the literal has the
        // column's stored form. The text "1.5" on a Currency field becomes the count 15000 and is
        // written DEFAULT 15000.
        ColumnInfo c;
        c.type = f.type;
        c.size = f.size;
        c.typed = true;
        given = to_column(c, f.default_value, kTableDefs);
    }
    if (given.vt != VT_EMPTY && given.vt != VT_NULL)
        out += " DEFAULT " + sql_literal(given);
    else if (f.type == FieldType::Boolean)
        out += " DEFAULT 0";
    return out;
}

// Reads a declared type back into a field type. typed says that the words are those declared_type
// writes and values may be held to that type; when it is false the type is a nearest guess and
// values pass through mostly as they are.
ColumnInfo column_from_declared(std::string name, std::string_view declared) {
    ColumnInfo c;
    c.name = std::move(name);
    const std::string lowered = sys::lowerAscii(declared);
    const std::string_view t = lowered;  // compared by size first
    c.typed = true;
    if (t == "bit") c.type = FieldType::Boolean;
    else if (t == "byte") c.type = FieldType::Byte;
    else if (t == "short") c.type = FieldType::Integer;
    else if (t == "long") c.type = FieldType::Long;
    else if (t == "currency") c.type = FieldType::Currency;
    else if (t == "longbinary") c.type = FieldType::LongBinary;
    else if (t == "guid") c.type = FieldType::Guid;
    else if (t == "single") c.type = FieldType::Single;
    else if (t == "double") c.type = FieldType::Double;
    else if (t == "datetime") c.type = FieldType::Date;
    else if (t == "memo") c.type = FieldType::Memo;
    else if ((t.starts_with("text(") || t.starts_with("binary(")) && t.ends_with(")") && t.size() > 6) {
        c.type = t[0] == 't' ? FieldType::Text : FieldType::Binary;
        c.size = 0;
        // Reads the digits between the brackets: "text(50)" gives 5, then 50. Testing the size
        // before each further digit stops a long run of digits before it can overflow an int.
        for (std::size_t i = t.find('(') + 1; i + 1 < t.size(); ++i) {
            if (t[i] < '0' || t[i] > '9' || c.size > 255) {
                c.size = -1;
                break;
            }
            c.size = c.size * 10 + (t[i] - '0');
        }
        // A size outside 1 to 255 cannot come from a sized field here, so "text(1000)" is taken as
        // a foreign column and treated as an untyped Memo.
        if (c.size < 1 || c.size > 255) {
            c.type = FieldType::Memo;
            c.size = 0;
            c.typed = false;
        }
    } else {
        // Columns made elsewhere: SQLite's own affinity rules name the nearest type.
        c.typed = false;
        // The order follows SQLite's: "int" is looked for before the text words. BIGINT gives
        // Long, VARCHAR(20) gives Memo, and REAL or an empty type gives Double. A counter's
        // INTEGER also lands here, and columns_in marks it typed again.
        if (t.find("int") != std::string_view::npos) c.type = FieldType::Long;
        else if (t.find("char") != std::string_view::npos || t.find("clob") != std::string_view::npos ||
                 t.find("text") != std::string_view::npos)
            c.type = FieldType::Memo;
        else
            c.type = FieldType::Double;
    }
    return c;
}

namespace {

// A default as SQLite keeps it (the literal's text) read back as a value; anything but a
// plain literal is left to SQLite to apply.
Variant default_from_sql(std::string_view text) {
    // An empty VARIANT as the result means that the text was not a plain literal; an empty string
    // literal gives a VT_BSTR instead, so the two can be told apart.
    text = trim_blanks(text);
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
        std::string out;
        // Undoes the doubling of quotes: 'O''Neil' gives O'Neil. The loop stops before the closing
        // quote, so looking one character ahead stays inside the text.
        for (std::size_t i = 1; i + 1 < text.size(); ++i) {
            out += text[i];
            if (text[i] == '\'' && text[i + 1] == '\'') ++i;
        }
        return Variant::from_utf8(out);
    }
    // A plain number as written by sql_literal ends in a digit. This turns away NULL,
    // CURRENT_TIMESTAMP, blob literals and bracketed expressions before any parsing.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.back())))) return Variant();
    char* end = nullptr;
    std::string s(text);
    long long i = std::strtoll(s.c_str(), &end, 10);
    // The whole text must have been used up. With "1.5" strtoll stops at the dot, and strtod below
    // gets its turn.
    if (end && *end == 0) {
        // A Currency count can pass 32 bits: 300000 is stored as 3000000000. Such a number travels
        // in VT_CY with the count unscaled, which is how columns_in expects it for a Currency
        // column.
        if (i >= INT32_MIN && i <= INT32_MAX) return Variant(static_cast<std::int32_t>(i));
        Variant cy;
        cy.vt = VT_CY;
        cy.cyVal.int64 = i;
        return cy;
    }
    double d = std::strtod(s.c_str(), &end);
    if (end && *end == 0) return Variant(d);
    return Variant();
}

}  // namespace

std::vector<ColumnInfo> columns_in(sqlite3* db, const std::string& schema, const std::string& table) {
    Stmt s(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, ?2) ORDER BY cid",
           kDatabase);
    s.bind_text(1, table);
    s.bind_text(2, schema);
    std::vector<ColumnInfo> out;
    int keys = 0;
    while (s.step()) {
        ColumnInfo c = column_from_declared(s.text(0), s.text(1));
        // A Yes/No column is declared NOT NULL in any case, so for it the flag says nothing about
        // what the definition asked for.
        c.required = sqlite3_column_int(s.get(), 2) != 0 && c.type != FieldType::Boolean;
        c.has_default = sqlite3_column_type(s.get(), 3) != SQLITE_NULL;
        if (c.has_default) {
            Variant given = default_from_sql(s.text(3));
            // A Yes/No field's built-in default (No) is not one the definition gave.
            if (given.vt != VT_EMPTY && c.typed && !(c.type == FieldType::Boolean && s.text(3) == "0")) {
                // A default that does not convert to the column's type leaves default_value empty
                // while has_default stays true, so one odd default does not keep the table from
                // being read.
                try {
                    // The literal of a Currency default is already a count of ten-thousandths.
                    // DEFAULT 15000 arrives as the integer 15000 and must go into cyVal unscaled
                    // to mean 1.5; an ordinary conversion would make it fifteen thousand.
                    if (c.type == FieldType::Currency && given.vt != VT_CY) {
                        if (given.change_type(VT_R8) == S_OK) {
                            Variant cy;
                            cy.vt = VT_CY;
                            cy.cyVal.int64 = static_cast<std::int64_t>(given.dblVal);
                            given = cy;
                        }
                    }
                    if (c.type == FieldType::Currency && given.vt == VT_CY)
                        c.default_value = given;
                    else
                        c.default_value = to_column(c, given, kDatabase, false);
                } catch (const Error&) {
                }
            } else if (!c.typed) {
                c.default_value = given;
            }
        }
        // pk is 0 for a column outside the primary key and its place from 1 upward for a column
        // inside it, so keys ends as the number of key columns.
        if (sqlite3_column_int(s.get(), 4) > 0) {
            ++keys;
            if (sys::equalsNoCase(s.text(1), "integer")) c.counter = true;
        }
        out.push_back(std::move(c));
    }
    // A counter is the table's only key column, declared AUTOINCREMENT.
    bool counter = false;
    if (keys == 1) {
        Stmt t(db, "SELECT sql FROM " + quote(schema) + ".sqlite_master WHERE name = ?1 AND type = 'table'", kDatabase);
        t.bind_text(1, table);
        counter = t.step() && sys::lowerAscii(t.text(0)).find("autoincrement") != std::string::npos;
    }
    // The columns marked as candidates keep the mark only if the table has a counter. INTEGER was
    // read as a foreign type, so the counter column is made typed again here.
    for (auto& c : out) {
        c.counter = c.counter && counter;
        if (c.counter) {
            c.typed = true;
            c.type = FieldType::Long;
            c.attributes |= FieldDef::AutoIncrement;
        }
    }
    return out;
}

// Adds to the columns the attribute flags that SQL cannot express, kept in the catalog under
// "table$field". They are added with OR, so an AutoIncrement bit found by columns_in survives.
std::vector<ColumnInfo> read_columns(const DatabaseState& db, const std::string& table) {
    auto out = columns_in(db.db(), db.schema, table);
    for (auto& c : out)
        if (auto e = catalog_get(db, "field", table + "$" + c.name)) c.attributes |= e->flags;
    return out;
}

// The user tables of a database in the order they were made.
std::vector<std::string> table_names(const DatabaseState& db) {
    // The underscore is a wildcard in LIKE, so it is escaped to leave out just the names that
    // begin with "sqlite_". The layer's own catalog table is left out by name.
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

// Finds a table whatever the case of the name and returns the spelling the database holds. Later
// lookups, such as the one in columns_in, compare that spelling exactly.
std::optional<std::string> find_table(const DatabaseState& db, std::string_view name) {
    for (auto& t : table_names(db))
        if (sys::equalsNoCase(t, name)) return t;
    return std::nullopt;
}

// Collects the index names first and their details in a second pass, after the first statement has
// been closed by its block. Without automatic, indexes that SQLite made itself for a UNIQUE or
// PRIMARY KEY clause are left out; they have no SQL text.
std::vector<IndexInfo> read_indexes(const DatabaseState& db, const std::string& table, bool automatic) {
    std::vector<IndexInfo> out;
    {
        Stmt s(db.db(),
               "SELECT name FROM " + quote(db.schema) +
                   ".sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE" +
                   (automatic ? "" : " AND sql IS NOT NULL") + " ORDER BY rowid",
               kDatabase);
        s.bind_text(1, table);
        std::string prefix = table + "$";
        while (s.step()) {
            IndexInfo i;
            i.physical = s.text(0);
            // Index names are shared by a whole SQLite database, so the table's name goes in
            // front: ByDate on Orders is stored as Orders$ByDate and shown as ByDate. A name
            // without the prefix is shown whole.
            i.name = i.physical.size() > prefix.size() &&
                             sys::equalsNoCase(std::string_view(i.physical).substr(0, prefix.size()), prefix)
                         ? i.physical.substr(prefix.size())
                         : i.physical;
            out.push_back(std::move(i));
        }
    }
    for (auto& i : out) {
        Stmt u(db.db(), "SELECT \"unique\", origin FROM pragma_index_list(?1, ?2) WHERE name = ?3", kDatabase);
        u.bind_text(1, table);
        u.bind_text(2, db.schema);
        u.bind_text(3, i.physical);
        bool key = false;
        if (u.step()) {
            i.unique = sqlite3_column_int(u.get(), 0) != 0;
            key = u.text(1) == "pk";
        }
        // key = 1 leaves out the extra columns, such as the rowid, that SQLite stores at the end
        // of an index entry without their being part of the key.
        Stmt k(db.db(), "SELECT name, \"desc\" FROM pragma_index_xinfo(?1, ?2) WHERE key = 1 ORDER BY seqno",
               kDatabase);
        k.bind_text(1, i.physical);
        k.bind_text(2, db.schema);
        while (k.step()) {
            // A key part without a column name is an expression or the rowid. It matches no field,
            // so the index is marked as not usable.
            if (sqlite3_column_type(k.get(), 0) == SQLITE_NULL) i.usable = false;
            i.keys.emplace_back(k.text(0), sqlite3_column_int(k.get(), 1) != 0);
        }
        // Bit 0 of the catalog flags marks the primary index. SQLite cannot tell it from any other
        // unique index made with CREATE INDEX.
        if (auto e = catalog_get(db, "index", i.physical)) i.primary = (e->flags & 1) != 0;
        // A PRIMARY KEY clause of a table made elsewhere is its primary index.
        if (key) i.primary = true;
    }
    return out;
}

// Puts together a definition from three sources: table flags from the catalog, the columns and the
// indexes. The table name must have its stored spelling.
TableDef load_table(const std::shared_ptr<DatabaseState>& state, const std::string& table) {
    const DatabaseState& db = *state;
    TableDef def(table);
    if (auto e = catalog_get(db, "table", table)) def.attributes = e->flags;
    for (auto& c : read_columns(db, table))
        def.fields.push_back(FieldDef{c.name, c.type, c.size, c.attributes, c.default_value, c.required});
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
    case FieldType::Currency: return VT_CY;
    case FieldType::Single: return VT_R4;
    case FieldType::Double: return VT_R8;
    case FieldType::Date: return VT_DATE;
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Guid: return VT_BSTR;
    case FieldType::Binary:
    case FieldType::LongBinary: return VT_ARRAY | VT_UI1;
    }
    return VT_EMPTY;
}

// What a column holds, as the VARIANT nearest to its storage class.
Variant natural_variant(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        auto i = sqlite3_value_int64(v);
        // A whole number beyond 32 bits has no integer type among those used here and becomes a
        // double: 5000000000 gives 5000000000.0. This is exact up to 2 to the power of 53.
        if (i >= INT32_MIN && i <= INT32_MAX) return Variant(static_cast<std::int32_t>(i));
        return Variant(static_cast<double>(i));
    }
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        // The text is fetched before its length, since fetching may convert the value and so
        // change the number of bytes. With the length passed on, a NUL inside the text does not
        // cut it short.
        auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return Variant::from_utf8(std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))));
    }
    case SQLITE_NULL: return Variant::null();
    default: raise(err::ConversionError, kField);
    }
}

// Turns a stored value into the VARIANT of its column's type, the reverse of to_column followed by
// bind_variant. Bytes and Currency are handled first, because their stored form would be misread
// by the general conversion.
Variant read_value(const ColumnInfo& c, sqlite3_value* v) {
    if (c.typed && (c.type == FieldType::Binary || c.type == FieldType::LongBinary) &&
        sqlite3_value_type(v) != SQLITE_NULL) {
        auto n = static_cast<std::uint32_t>(sqlite3_value_bytes(v));
        const void* bytes = sqlite3_value_blob(v);
        Variant out;
        out.parray = com::SafeArrayCreateVector(VT_UI1, 0, n);
        if (!out.parray) throw std::bad_alloc();
        // The type code is set once the array exists. From then on out owns the array and frees it
        // on every way out.
        out.vt = VT_ARRAY | VT_UI1;
        void* data = nullptr;
        // An empty blob has no bytes to copy, and SQLite may give a null pointer for it, so the
        // copy is skipped when n is 0.
        if (n && com::SafeArrayAccessData(out.parray, &data) == S_OK) {
            std::memcpy(data, bytes, n);
            com::SafeArrayUnaccessData(out.parray);
        }
        return out;
    }
    // The stored integer is the count itself: 15000 is 1.5. Going through the general conversion
    // would give fifteen thousand.
    if (c.typed && c.type == FieldType::Currency && sqlite3_value_type(v) == SQLITE_INTEGER) {
        Variant out;
        out.vt = VT_CY;
        out.cyVal.int64 = sqlite3_value_int64(v);
        return out;
    }
    Variant out = natural_variant(v);
    if (out.vt == VT_NULL || !c.typed) return out;
    if (c.type == FieldType::Boolean) {
        // Any number other than 0 reads as True, whether it was stored as -1 here or as 1 by
        // another program.
        if (out.vt == VT_I4) return Variant(out.lVal != 0);
    }
    // DATETIME has numeric affinity in SQLite, so a date without a time, such as 36526.0 for 1
    // January 2000, is stored and returned as an integer. Both number forms are brought to a
    // double first.
    if (c.type == FieldType::Date && out.vt != VT_BSTR) {
        if (out.change_type(VT_R8) != S_OK) raise(err::ConversionError, kField);
        return Variant::from_date(out.dblVal);
    }
    const VARTYPE wanted = variant_type(c.type);
    if (out.vt != wanted && out.change_type(wanted) != S_OK) raise(err::ConversionError, kField);
    return out;
}

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in hexadecimal digits.
bool is_guid_text(std::string_view t) {
    // 38 is 32 digits, 4 dashes and 2 braces. The dashes stand after groups of 8, 4, 4 and 4
    // digits, which puts them at 9, 14, 19 and 24 counting the brace as 0.
    if (t.size() != 38 || t.front() != '{' || t.back() != '}') return false;
    for (std::size_t i = 1; i < 37; ++i) {
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? t[i] != '-' : !std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
    }
    return true;
}

// A value to store in a column: converted to the column's type; Null stays Null except in a
// Yes/No column, which is never Null.
Variant to_column(const ColumnInfo& c, const VARIANT& in, std::string_view source, bool check_size) {
    // Works on a deep copy, so the caller's value stays as it was even when a conversion fails
    // halfway.
    Variant v(in);
    // Masking with VT_TYPEMASK takes the flag off: VT_BYREF | VT_I4 is 0x4003 and becomes 3. The
    // conversion then reads the value through the reference, and v owns what it holds.
    if ((v.vt & VT_BYREF) != 0 && v.change_type(static_cast<VARTYPE>(v.vt & VT_TYPEMASK)) != S_OK)
        raise(err::ConversionError, source);
    if (v.vt == VT_EMPTY || v.vt == VT_NULL) {
        if (c.typed && c.type == FieldType::Boolean) return Variant(false);
        return Variant::null();
    }
    if (!c.typed) {
        // An untyped column takes values as they come, except that True and False become the
        // integers -1 and 0, the form a Yes/No column stores.
        if (v.vt == VT_BOOL) return Variant(static_cast<std::int32_t>(v.boolVal != 0 ? -1 : 0));
        return v;
    }
    VARTYPE target = variant_type(c.type);
    if (target == (VT_ARRAY | VT_UI1)) {
        // Nothing is converted to bytes: a binary column accepts a byte array or Null and refuses
        // the rest, text included.
        if (v.vt != target) raise(err::ConversionError, source);
        if (check_size && c.type == FieldType::Binary && c.size > 0 && v.parray &&
            v.parray->rgsabound[0].cElements > static_cast<std::uint32_t>(c.size))
            raise(err::FieldTooSmall, source);
        return v;
    }
    if (c.type == FieldType::Date && v.vt == VT_BSTR) {
        if (v.change_type(VT_DATE) != S_OK) raise(err::ConversionError, source);
    } else if (v.change_type(target) != S_OK) {
        raise(err::ConversionError, source);
    }
    // The size is counted in UTF-16 units, not in the UTF-8 bytes that are stored: é counts as
    // one, a character outside the basic plane as two.
    if (check_size && c.type == FieldType::Text && c.size > 0 && com::bstr_view(v.bstrVal).size() > static_cast<std::size_t>(c.size))
        raise(err::FieldTooSmall, source);
    // Tested after the conversion to text, because a number also converts to text without being a
    // Guid.
    if (c.type == FieldType::Guid && !is_guid_text(com::bstr_to_utf8(v.bstrVal))) raise(err::ConversionError, source);
    return v;
}

namespace {

// A text bound once, as UTF-8 in memory SQLite takes over.
void bind_utf16(sqlite3_stmt* s, int i, std::u16string_view text) {
    // The one extra byte keeps an empty text from asking for zero bytes: sqlite3_malloc64 returns
    // null for that, which would be taken for lack of memory. The length passed on does not
    // include it.
    const std::size_t n = com::utf8_length(text);
    char* utf8 = static_cast<char*>(sqlite3_malloc64(n + 1));
    if (!utf8) throw std::bad_alloc();
    com::utf8_from_utf16_into(text, utf8, n);
    // From here SQLite owns the buffer and frees it with sqlite3_free, also when the binding
    // itself fails.
    sqlite3_bind_text64(s, i, utf8, n, sqlite3_free, SQLITE_UTF8);
}

}  // namespace

// Binds a value in its stored form. to_column normally comes first and fixes the type; the default
// branch takes what is left over, such as values for untyped columns.
void bind_variant(sqlite3_stmt* s, int i, const VARIANT& v) {
    switch (v.vt) {
    case VT_NULL:
    case VT_EMPTY: sqlite3_bind_null(s, i); break;
    case VT_BOOL: sqlite3_bind_int64(s, i, v.boolVal != 0 ? -1 : 0); break;
    case VT_UI1: sqlite3_bind_int64(s, i, v.bVal); break;
    case VT_I2: sqlite3_bind_int64(s, i, v.iVal); break;
    case VT_I4: sqlite3_bind_int64(s, i, v.lVal); break;
    case VT_R4: sqlite3_bind_double(s, i, v.fltVal); break;
    case VT_R8: sqlite3_bind_double(s, i, v.dblVal); break;
    case VT_DATE: sqlite3_bind_double(s, i, v.date); break;
    case VT_CY: sqlite3_bind_int64(s, i, v.cyVal.int64); break;
    case VT_BSTR: bind_utf16(s, i, com::bstr_view(v.bstrVal)); break;
    case VT_ARRAY | VT_UI1: {
        void* data = nullptr;
        std::uint32_t n = v.parray ? v.parray->rgsabound[0].cElements : 0;
        if (n && com::SafeArrayAccessData(v.parray, &data) == S_OK) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The array is released
            // on the next line and need not outlive the statement.
            sqlite3_bind_blob(s, i, data, static_cast<int>(n), SQLITE_TRANSIENT);
            com::SafeArrayUnaccessData(v.parray);
        } else {
            // A zero-length blob is not Null. Binding a null data pointer would store Null
            // instead.
            sqlite3_bind_zeroblob(s, i, 0);
        }
        break;
    }
    default: {
        Variant copy(v);
        // A number is tried first, then text. A failed conversion leaves copy as it was, so the
        // second attempt starts from the original value.
        if (copy.change_type(VT_R8) == S_OK) {
            sqlite3_bind_double(s, i, copy.dblVal);
        } else if (copy.change_type(VT_BSTR) == S_OK) {
            bind_utf16(s, i, com::bstr_view(copy.bstrVal));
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
    // The text has 15 characters, and the sixteenth byte compared is its terminating NUL, which is
    // part of the file header as well.
    return std::memcmp(head.data(), "SQLite format 3", 16) == 0;
}

// The key under which a file's attachment, lock and handle count are found. Links and relative
// parts are resolved, so two spellings of one file share an attachment. When that fails, the path
// as given serves as the key.
std::string attachment_key(const fs::path& path) {
    std::error_code ec;
    fs::path canon = fs::canonical(path, ec);
    return ec ? path.string() : canon.string();
}

fs::path resolve(std::string_view text) {
    fs::path found = sys::findPath(sys::fromText(text));
    std::error_code ec;
    // An absolute path keeps its meaning if the working directory changes later.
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
    // A primary index is unique even when the caller did not ask for it.
    d.unique = unique || primary;
    d.primary = primary;
    std::size_t start = 0;
    // Running up to and including the end gives an empty last part its turn: "Name;" and an empty
    // list both reach the check below and are refused. "Name;-Date" gives Name ascending and Date
    // descending.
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

// The reverse of make, with a sign on each field: "Name;-Date" comes back as "+Name;-Date", which
// make reads to the same keys.
std::string IndexDef::fields_text() const {
    std::string out;
    for (const auto& k : keys) {
        if (!out.empty()) out += ';';
        out += k.descending ? '-' : '+';
        out += k.field;
    }
    return out;
}

// Nothing is checked here; type and size are looked at when declared_type writes the column.
// Returning the definition allows calls to be chained.
TableDef& TableDef::add_field(std::string field, FieldType type, int size) {
    FieldDef f;
    f.name = std::move(field);
    f.type = type;
    f.size = size;
    fields.push_back(std::move(f));
    return *this;
}

TableDef& TableDef::add_field(FieldDef field) {
    fields.push_back(std::move(field));
    return *this;
}

TableDef& TableDef::add_index(IndexDef index) {
    indexes.push_back(std::move(index));
    return *this;
}

// ---------------------------------------------------------------------------------------
// Databases, workspace, engine

ReadHold::ReadHold(Database& database) {
    const detail::DatabaseState& s = *database.state_;
    // Only the workspace's connection: a file's own read-only connection detaches the files
    // a statement names as it ends, which a running read would refuse.
    if (!s.open || s.dbf || !s.attachment || !s.conn) return;
    conn_ = s.conn;
    // Holds are counted on the connection, not on the database. The first one starts the statement
    // and later ones rely on it; the count goes up even when no statement could be kept.
    if (conn_->holds++ > 0) return;
    // A statement left running keeps every file the connection reads meanwhile under its
    // read transaction, not only the one it reads.
    const std::string sql = "SELECT 1 FROM " + quote(s.schema) + ".sqlite_master";
    sqlite3_stmt* q = nullptr;
    // The statement must stop on a row to stay active. A database without any schema entry gives
    // no row, so the statement is finalized and holding() answers false.
    if (sqlite3_prepare_v2(conn_->db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
        conn_->held = q;
    else
        sqlite3_finalize(q);
}

ReadHold::~ReadHold() {
    // Holds may end in any order; the one that brings the count to zero releases the read.
    if (conn_ && --conn_->holds == 0) conn_->let_go_of_reads();
}

bool ReadHold::holding() const { return conn_ && conn_->held; }

Database::Database(std::shared_ptr<detail::DatabaseState> state) : state_(std::move(state)) {}
Database::~Database() = default;

const std::string& Database::name() const { return state_->name; }
bool Database::read_only() const { return state_->read_only; }
bool Database::is_open() const { return state_->open; }
// The state is shared with the lists made from this database, so they see it closed too.
void Database::close() { state_->close(); }
TableList Database::tables() {
    state_->check_open();
    if (state_->dbf) state_->dbf->sync(*state_);
    return TableList(state_);
}

Workspace::Workspace() = default;
Workspace::~Workspace() = default;

// Counts the open handles of the whole engine, including files opened on a connection of their
// own.
int Workspace::database_count() const { return detail::engine_state().open_handles; }

namespace {

// A handle on the file's attachment, made now when there is none. An exclusive attachment
// refuses every other handle (3051), and exclusive use of an attached file is refused (3045).
std::shared_ptr<DatabaseState> attach(const std::string& name, const std::string& key, bool read_only,
                                      bool exclusive) {
    auto& engine = detail::engine_state();
    auto state = std::make_shared<DatabaseState>();
    state->name = name;
    state->read_only = read_only;
    state->key = key;
    state->open = false;  // counted as a handle once it is one

    if (auto it = engine.attachments.find(key); it != engine.attachments.end()) {
        auto& a = *it->second;
        // While the file has handles, exclusive use is refused, and so is any further handle once
        // one holds it exclusively. An attachment with no handles left passes both tests.
        if (a.handles > 0 && exclusive) raise(err::FileInUse, kEngine, name);
        if (a.handles > 0 && a.exclusive) raise(err::CannotOpenFile, kEngine, name);
        if (a.handles == 0 && a.exclusive != exclusive) {
            // An attachment waiting for its detach is taken back in the mode asked now.
            auto lock = std::make_unique<FileLock>();
            // The old lock goes first, because a shared and an exclusive lock on one file would
            // stand in each other's way. If the new one is refused, the old mode is asked for
            // again before the error is raised.
            a.lock.reset();
            if (!lock->acquire(key, exclusive)) {
                a.lock = std::make_unique<FileLock>();
                a.lock->acquire(key, a.exclusive);
                raise(exclusive ? err::FileInUse : err::CannotOpenFile, kEngine, name);
            }
            a.lock = std::move(lock);
            a.exclusive = exclusive;
        }
        state->conn = engine.workspace;
        state->attachment = it->second;
        state->schema = a.alias;
        // The counters go up after the last step that can raise, so a refused open leaves them as
        // they were.
        ++a.handles;
        ++engine.open_handles;
        state->open = true;
        return state;
    }

    // The lock is taken before SQLite touches the file. Until the attachment takes it over, the
    // local pointer releases it on each error path.
    auto lock = std::make_unique<FileLock>();
    if (!lock->acquire(key, exclusive)) raise(exclusive ? err::FileInUse : err::CannotOpenFile, kEngine, name);
    sqlite3* db = engine.workspace_db();
    // Each new attachment gets a fresh number, so an alias is not used again for another file.
    std::string alias = "db" + std::to_string(engine.next_alias++);
    try {
        Stmt s(db, "ATTACH DATABASE ?1 AS " + quote(alias), kEngine);
        s.bind_text(1, key);
        // Steps SQLite directly to see the message: the limit on attached files is reported with a
        // general error code and can be told by its text alone.
        if (sqlite3_step(s.get()) != SQLITE_DONE) {
            int code = sqlite3_extended_errcode(db);
            std::string msg = sqlite3_errmsg(db);
            if (msg.find("too many attached") != std::string::npos) raise(err::TooManyDatabases, kEngine);
            raise_sqlite(code, kEngine, name);
        }
    } catch (...) {
        engine.settle();
        throw;
    }
    // ATTACH reads nothing yet: make SQLite read the header now.
    int rc = sqlite3_exec(db, ("SELECT count(*) FROM " + quote(alias) + ".sqlite_master").c_str(), nullptr,
                          nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // A rollback journal, never a write-ahead log: a commit over several files is then
        // all or nothing.
        sqlite3_exec(db, ("PRAGMA " + quote(alias) + ".journal_mode = DELETE").c_str(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        // The code is read before the cleanup, since the DETACH below would replace the
        // connection's last error.
        int code = sqlite3_extended_errcode(db);
        // SQLite refuses to detach a file while a read on it is running, so held reads are let go
        // first.
        engine.workspace->let_go_of_reads();
        sqlite3_exec(db, ("DETACH DATABASE " + quote(alias)).c_str(), nullptr, nullptr, nullptr);
        engine.settle();
        if ((code & 0xFF) == SQLITE_NOTADB || (code & 0xFF) == SQLITE_CORRUPT) raise(err::NotADatabase, kEngine, name);
        raise_sqlite(code, kEngine, name);
    }
    // The attachment is entered in the engine's table after the header has been read, so later
    // opens of the same key do not find a file that turned out to be unreadable.
    auto a = std::make_shared<detail::Attachment>();
    a->key = key;
    a->alias = alias;
    a->handles = 1;
    a->exclusive = exclusive;
    a->lock = std::move(lock);
    engine.attachments.emplace(key, a);
    state->conn = engine.workspace;
    state->attachment = std::move(a);
    state->schema = alias;
    ++engine.open_handles;
    state->open = true;
    return state;
}

// Opens the file read-only on a connection of its own, apart from the workspace connection and its
// transactions. Within that connection the file is the main database, hence the schema name.
std::shared_ptr<DatabaseState> open_own(const std::string& name, const std::string& key, bool exclusive) {
    auto lock = std::make_unique<FileLock>();
    if (!lock->acquire(key, exclusive)) raise(exclusive ? err::FileInUse : err::CannotOpenFile, kEngine, name);
    auto conn = std::make_shared<detail::Connection>();
    int rc = sqlite3_open_v2(key.c_str(), &conn->db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) raise(err::CannotOpenFile, kEngine, name);
    ready_connection(conn->db);
    // Opening reads nothing from the file yet. The query makes SQLite read the header, so a
    // damaged file fails here and not at first use.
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
    state->key = key;
    state->lock = std::move(lock);
    auto& engine = detail::engine_state();
    // A key not seen before starts at 0 and becomes 1. DatabaseState::close counts it down and
    // removes the entry at 0.
    ++engine.own_files[key];
    ++engine.open_handles;
    return state;
}

}  // namespace

// Checks the request and picks the connection for it. The order of the checks decides which error
// the caller sees: kind of database first, then existence, permission, content and write access.
std::shared_ptr<DatabaseState> detail::open_state(std::string_view path, const OpenFlags& flags, bool attached) {
    std::string name(path);
    std::string_view connect = trim_blanks(flags.connect);
    if (is_dbase_connect(connect)) return open_dbf_folder(path, flags);
    // Only the engine's own files: another kind of database (dBASE and the rest) has no driver.
    if (!connect.empty() && connect.front() != ';') raise(err::NoIsam, kEngine);
    if (path.empty()) raise(err::FileNotFound, kEngine, name);
    fs::path found = resolve(path);
    std::error_code ec;
    auto st = fs::status(found, ec);
    if (ec || !fs::exists(st)) raise(err::FileNotFound, kEngine, name);
    // Tested before the content, because a file that cannot be read would otherwise be reported as
    // not being a database.
    if (fs::is_regular_file(st) && ::access(found.c_str(), R_OK) != 0) raise(err::CannotOpenFile, kEngine, name);
    if (!fs::is_regular_file(st) || !looks_like_database(found)) raise(err::NotADatabase, kEngine, name);
    if (!flags.read_only && !platform::sys::canWrite(found.string())) raise(err::CannotOpenFile, kEngine, name);

    std::string key = attachment_key(found);
    // A read-only open gets its own connection unless the caller wants it attached or the file
    // already is. In that case it joins the attachment, and read_only stays a mark on its handle.
    if (attached || !flags.read_only || detail::engine_state().attachments.count(key))
        return attach(name, key, flags.read_only, flags.exclusive);
    return open_own(name, key, flags.exclusive);
}

std::shared_ptr<Database> Workspace::open(std::string_view path, OpenFlags flags) {
    return std::shared_ptr<Database>(new Database(open_state(path, flags, false)));
}

std::shared_ptr<Database> Workspace::create(std::string_view path, std::string_view locale) {
    std::string name(path);
    if (path.empty()) raise(err::InvalidArgument, kEngine);
    fs::path target = resolve(path);
    // O_EXCL makes the test for an existing file and its creation a single step, so a file made by
    // someone else in between is not overwritten.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) raise(err::DatabaseExists, kEngine);
        raise(err::CannotOpenFile, kEngine, name);
    }
    ::close(fd);
    std::shared_ptr<DatabaseState> state;
    try {
        // The header (and the locale) are written at once on a connection of their own, so
        // that the new file is a database even when a transaction open now is rolled back.
        {
            DatabaseState fresh;
            fresh.open = false;  // never counted as a handle
            fresh.conn = std::make_shared<Connection>();
            fresh.schema = "main";
            if (sqlite3_open_v2(target.c_str(), &fresh.conn->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                raise(err::CannotOpenFile, kEngine, name);
            sqlite3_extended_result_codes(fresh.conn->db, 1);
            exec(fresh.db(), "PRAGMA journal_mode = DELETE", kEngine);
            // SQLite leaves a new file empty until something is written. Setting the version to 1
            // forces the header out, and setting it back to 0 leaves the usual value.
            exec(fresh.db(), "PRAGMA user_version = 1", kEngine);
            exec(fresh.db(), "PRAGMA user_version = 0", kEngine);
            if (!locale.empty()) catalog_set(fresh, "locale", "", 0, locale);
        }
        // By now the block above has ended and dropped its connection, and the file has the header
        // that attach reads.
        state = attach(name, attachment_key(target), false, false);
    } catch (...) {
        if (state) state->close();
        std::error_code ec;
        // The file can be removed without a further check: O_EXCL above made sure that this call
        // created it.
        fs::remove(target, ec);
        throw;
    }
    return std::shared_ptr<Database>(new Database(std::move(state)));
}

Engine::Engine() = default;
Engine::~Engine() = default;

Engine& Engine::instance() {
    // Made at the first call and the same for the whole process; the language guards this first
    // use against several threads.
    static Engine engine;
    return engine;
}

Workspace& Engine::workspace() {
    // There is one workspace, whichever way it is reached. Its connection and counters are kept in
    // engine_state(), not in this object.
    static Workspace workspace;
    return workspace;
}

}  // namespace platform::dao
