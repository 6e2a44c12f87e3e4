// The table list: tables and links, their removal, indexes built on live tables, and the
// hidden catalogue that keeps what SQLite cannot (primary marks, attributes, links, locale).
#include <algorithm>
#include <filesystem>

#include "platform/dao/dao.h"
#include "platform/dao/internal.h"
#include "platform/sys/sys.h"

namespace platform::dao {

using namespace detail;
namespace fs = std::filesystem;

namespace detail {

// ---------------------------------------------------------------------------------------
// The catalogue

namespace {

// The schema prefix matters because several databases can sit on one connection. Without it SQLite
// would resolve the bare catalogue name to whichever attached file it finds first.
std::string catalog_ref(const DatabaseState& db) { return quote(db.schema) + "." + quote(kCatalog); }

bool catalog_exists(const DatabaseState& db) {
    Stmt s(db.db(), "SELECT 1 FROM " + quote(db.schema) + ".sqlite_master WHERE type = 'table' AND name = ?1",
           kDatabase);
    s.bind_text(1, kCatalog);
    return s.step();
}

// Files made before links and attributes were kept have the first three columns only.
bool catalog_has_value(const DatabaseState& db) {
    // The column tested is source because it is the later of the two that ensure_catalog adds, so
    // finding it means value is there as well.
    Stmt s(db.db(), "SELECT 1 FROM pragma_table_info(?1, ?2) WHERE name = 'source'", kDatabase);
    s.bind_text(1, kCatalog);
    s.bind_text(2, db.schema);
    return s.step();
}

// Called from catalog_set alone, so a file gets a catalogue, or has its columns extended, on its
// first write of an entry. The reading functions and the removals leave a file without one as it
// is.
void ensure_catalog(const DatabaseState& db) {
    if (!catalog_exists(db)) {
        exec(db.db(),
             "CREATE TABLE " + catalog_ref(db) +
                 " (kind TEXT NOT NULL, name TEXT NOT NULL, flags INTEGER NOT NULL DEFAULT 0, value TEXT, "
                 "source TEXT, PRIMARY KEY (kind, name))",
             kTableDefs);
    } else if (!catalog_has_value(db)) {
        exec(db.db(), "ALTER TABLE " + catalog_ref(db) + " ADD COLUMN value TEXT", kTableDefs);
        exec(db.db(), "ALTER TABLE " + catalog_ref(db) + " ADD COLUMN source TEXT", kTableDefs);
    }
}

// Entries of one kind, or just the one called *name when name is not null. A file without a
// catalogue gives an empty list, not an error. From a three-column catalogue, value and source are
// left out of the SELECT and stay empty strings in each entry. The name is compared exactly, case
// included; find_link is the case-blind way in.
std::vector<CatalogEntry> catalog_query(const DatabaseState& db, std::string_view kind, const std::string* name) {
    std::vector<CatalogEntry> out;
    if (!catalog_exists(db)) return out;
    bool full = catalog_has_value(db);
    Stmt s(db.db(),
           "SELECT name, flags" + std::string(full ? ", value, source" : "") + " FROM " + catalog_ref(db) +
               " WHERE kind = ?1" + (name ? " AND name = ?2" : "") + " ORDER BY rowid",
           kDatabase);
    s.bind_text(1, kind);
    if (name) s.bind_text(2, *name);
    while (s.step()) {
        CatalogEntry e;
        e.name = s.text(0);
        e.flags = sqlite3_column_int(s.get(), 1);
        if (full) {
            e.value = s.text(2);
            e.source = s.text(3);
        }
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

void catalog_set(const DatabaseState& db, std::string_view kind, std::string_view name, int flags,
                 std::string_view value, std::string_view source) {
    ensure_catalog(db);
    // OR REPLACE works on the primary key (kind, name): an entry already there is deleted and a
    // new row inserted. The new row takes a new rowid, so an entry set again moves to the end of
    // what catalog_list returns.
    Stmt s(db.db(),
           "INSERT OR REPLACE INTO " + catalog_ref(db) + " (kind, name, flags, value, source) VALUES (?1, ?2, ?3, ?4, ?5)",
           kTableDefs);
    s.bind_text(1, kind);
    s.bind_text(2, name);
    s.bind_int(3, flags);
    s.bind_text(4, value);
    s.bind_text(5, source);
    s.step();
}

std::optional<CatalogEntry> catalog_get(const DatabaseState& db, std::string_view kind, std::string_view name) {
    std::string key(name);
    // (kind, name) is the primary key, so there is at most one entry to take from the front.
    auto found = catalog_query(db, kind, &key);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::vector<CatalogEntry> catalog_list(const DatabaseState& db, std::string_view kind) {
    return catalog_query(db, kind, nullptr);
}

void catalog_remove(const DatabaseState& db, std::string_view kind, std::string_view name) {
    // Without a catalogue the DELETE would fail on a missing table, while here having nothing to
    // remove counts as success. build_index relies on this for every index that is not primary.
    if (!catalog_exists(db)) return;
    Stmt s(db.db(), "DELETE FROM " + catalog_ref(db) + " WHERE kind = ?1 AND name = ?2", kTableDefs);
    s.bind_text(1, kind);
    s.bind_text(2, name);
    s.step();
}

namespace {

// Every entry that belongs to a table: its attributes, its fields' and its indexes' marks.
void catalog_remove_table(const DatabaseState& db, const std::string& table) {
    if (!catalog_exists(db)) return;
    Stmt s(db.db(),
           "DELETE FROM " + catalog_ref(db) +
               " WHERE (kind = 'table' AND name = ?1) OR (kind IN ('field', 'index') AND substr(name, 1, ?2) = ?3)",
           kTableDefs);
    s.bind_text(1, table);
    s.bind_int(2, static_cast<std::int64_t>(table.size() + 1));
    s.bind_text(3, table + "$");
    s.step();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Links

std::optional<CatalogEntry> find_link(const DatabaseState& db, std::string_view name) {
    // The catalogue compares names exactly, so a case-blind match has to go through all links. The
    // entry returned carries the name as it was stored, and callers use that spelling for the view
    // name and the map keys.
    for (auto& e : catalog_list(db, "link"))
        if (sys::equalsNoCase(e.name, name)) return e;
    return std::nullopt;
}

namespace {

// The path of ";database=<path>;" (3170 for another kind of connection, 3001 without a path).
std::string linked_path(std::string_view connect) {
    // Walks the parts between semicolons and takes the first database= part that has something
    // after the sign. For ";DATABASE=sales.db;" the part runs from 1 to 18, its first nine
    // characters match whatever their case, and "sales.db" is returned. A bare "database=" is
    // exactly nine long, so it is passed over and the search goes on to the next part.
    connect = trim_blanks(connect);
    if (connect.empty() || connect.front() != ';') raise(err::NoIsam, kTableDefs);
    std::size_t start = 1;
    while (start < connect.size()) {
        std::size_t end = connect.find(';', start);
        if (end == std::string_view::npos) end = connect.size();
        std::string_view part = trim_blanks(connect.substr(start, end - start));
        if (part.size() > 9 && sys::equalsNoCase(part.substr(0, 9), "database=")) return std::string(part.substr(9));
        start = end + 1;
    }
    raise(err::InvalidArgument, kTableDefs);
}

bool temp_view_exists(sqlite3* db, const std::string& view) {
    Stmt s(db, "SELECT 1 FROM temp.sqlite_master WHERE type = 'view' AND name = ?1", kDatabase);
    s.bind_text(1, view);
    return s.step();
}

// The defined name of a table in a schema of a connection, found case-blind.
std::optional<std::string> table_in(sqlite3* db, const std::string& schema, std::string_view name) {
    // Returns the name as the schema spells it, not as the caller typed it, so that link_view can
    // quote the real name.
    Stmt s(db, "SELECT name FROM " + quote(schema) + ".sqlite_master WHERE type = 'table' ORDER BY rowid", kDatabase);
    while (s.step())
        if (sys::equalsNoCase(s.text(0), name)) return s.text(0);
    return std::nullopt;
}

}  // namespace

// Makes sure the link can be read on this connection and returns the qualified name of its view.
// The target file is opened or attached first, then its table is looked up, then the view is made
// over it. In schema main, a link Orders gives the view main$Orders in temp. Any failure raises
// before the view exists, so the next call starts again from the target.
std::string link_view(DatabaseState& db, const CatalogEntry& link) {
    sqlite3* c = db.db();
    // Views of the workspace's connection are shared by every attachment: name them by it.
    const std::string view = db.schema + "$" + link.name;
    const std::string ref = "temp." + quote(view);
    // A rollback may have taken the view away again: it is made whenever it is missing.
    if (temp_view_exists(c, view)) return ref;
    std::string target_schema;
    if (db.attachment) {
        auto& links = db.attachment->links;
        auto it = links.find(link.name);
        // A target that was closed in the meantime is opened again, and insert_or_assign puts the
        // new state in the place of the closed one. The read-only flag is passed on, so a link
        // read through a read-only handle opens its file the same way.
        if (it == links.end() || !it->second->open) {
            OpenFlags flags;
            flags.read_only = db.read_only;
            auto target = open_state(linked_path(link.value), flags, true);
            it = links.insert_or_assign(link.name, std::move(target)).first;
        }
        target_schema = it->second->schema;
    } else {
        // A database on a connection of its own reads its links through that connection.
        auto it = db.links.find(link.name);
        if (it == db.links.end()) {
            fs::path file = resolve(linked_path(link.value));
            std::error_code ec;
            // Both tests come before ATTACH because SQLite would create a missing file as a new
            // empty database, and would report a file of another format only when it is first
            // read.
            if (!fs::is_regular_file(file, ec)) raise(err::FileNotFound, kTableDefs, link.value);
            if (!looks_like_database(file)) raise(err::NotADatabase, kTableDefs, file.string());
            // The number goes up with every attach, so two links of one handle cannot end up with
            // the same schema name.
            std::string alias = "link" + std::to_string(db.next_link++);
            Stmt a(c, "ATTACH DATABASE ?1 AS " + quote(alias), kTableDefs);
            a.bind_text(1, attachment_key(file));
            a.step();
            it = db.links.emplace(link.name, alias).first;
        }
        target_schema = it->second;
    }
    auto source = table_in(c, target_schema, link.source);
    if (!source) raise(err::ObjectNotFound, kTableDefs, link.source);
    // The view has to be a temporary one: SQLite lets only temp views name tables of another
    // attached database. It also lasts no longer than the connection, so nothing of it is written
    // to either file.
    exec(c, "CREATE TEMP VIEW " + quote(view) + " AS SELECT * FROM " + quote(target_schema) + "." + quote(*source),
         kTableDefs);
    return ref;
}

std::function<std::string(const std::string& name)> view_finder(const std::shared_ptr<DatabaseState>& db) {
    // Weak: a translation kept by the handle never keeps the handle.
    return [weak = std::weak_ptr<DatabaseState>(db)](const std::string& name) -> std::string {
        // An empty string stands for two cases: the handle is gone, or the name is not a link. For
        // a link, the call makes the view if it is missing, so the name returned can be used in a
        // statement at once.
        const auto db = weak.lock();
        if (!db) return {};
        const auto link = find_link(*db, name);
        return link ? link_view(*db, *link) : std::string();
    };
}

namespace {

// Name, attributes, connect string and source table come from the catalogue; only the fields need
// the linked file. When that fails and strict is false, the definition comes back with those four
// set and no fields.
TableDef load_link(const std::shared_ptr<DatabaseState>& db, const CatalogEntry& link, bool strict) {
    TableDef def(link.name);
    def.attributes = link.flags;
    def.connect = link.value;
    def.source_table = link.source;
    try {
        std::string ref = link_view(*db, link);
        for (auto& c : columns_in(db->db(), "temp", db->schema + "$" + link.name))
            def.fields.push_back(FieldDef{c.name, c.type, c.size, c.attributes, c.default_value, c.required});
    } catch (const Error&) {
        // A link whose file is missing is still listed; reading through it raises.
        if (strict) throw;
    }
    return def;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Indexes

void build_index(const DatabaseState& db, const std::string& table, const IndexDef& x) {
    sqlite3* c = db.db();
    const std::string physical = table + "$" + x.name;
    {
        // Index names are one namespace per file in SQLite.
        Stmt e(c, "SELECT 1 FROM " + quote(db.schema) + ".sqlite_master WHERE name = ?1 COLLATE NOCASE", kTableDefs);
        // The physical name is table$index, so two tables may each have an index of the same short
        // name: A$ID and B$ID do not clash. COLLATE NOCASE is needed because SQLite treats names
        // that differ only in case as the same.
        e.bind_text(1, physical);
        if (e.step()) raise(err::IndexExists, kTableDefs);
    }
    std::string keys, nulls;
    for (std::size_t i = 0; i < x.keys.size(); ++i) {
        if (i) {
            keys += ", ";
            nulls += " OR ";
        }
        keys += quote(x.keys[i].field) + (x.keys[i].descending ? " DESC" : "");
        nulls += "NEW." + quote(x.keys[i].field) + " IS NULL";
    }
    // Only the index name carries the schema. SQLite takes no schema after ON and looks for the
    // table in the schema of the index; the triggers below follow the same rule.
    exec(c,
         std::string("CREATE ") + (x.unique || x.primary ? "UNIQUE " : "") + "INDEX " + quote(db.schema) + "." +
             quote(physical) + " ON " + quote(table) + " (" + keys + ")",
         kTableDefs);
    if (!x.primary) {
        // The entry under this name is the primary mark. One left from an earlier index of the
        // same name would make this index pass for the primary key, so it is cleared.
        catalog_remove(db, "index", physical);
        return;
    }
    // A primary key holds no Null: checked on every write, whoever makes it.
    {
        // Rows already in the table are tested with the triggers' own condition less its NEW.
        // prefixes: for keys A and B, NEW.A IS NULL OR NEW.B IS NULL becomes A IS NULL OR B IS
        // NULL. The UNIQUE index does not catch them, since SQLite counts Nulls as distinct from
        // one another.
        std::string old = nulls;
        for (std::size_t at = old.find("NEW."); at != std::string::npos; at = old.find("NEW.", at)) old.erase(at, 4);
        Stmt any(c, "SELECT 1 FROM " + db.table_ref(table) + " WHERE " + old + " LIMIT 1", kTableDefs);
        if (any.step()) raise(err::NullKey, kTableDefs);
    }
    // An SQLite trigger answers to one kind of event, so inserts and updates need one each, named
    // for example Orders$PK$INSERT and Orders$PK$UPDATE. They belong to the table and go when it
    // is dropped.
    for (const char* when : {"INSERT", "UPDATE"}) {
        exec(c,
             "CREATE TRIGGER " + quote(db.schema) + "." + quote(physical + "$" + when) + " BEFORE " + when + " ON " +
                 quote(table) + " WHEN " + nulls + " BEGIN SELECT RAISE(ABORT, 'dao:3058'); END",
             kTableDefs);
    }
    catalog_set(db, "index", physical, 1);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Tables

namespace {

// Checks one index against the table's fields and the indexes that come before it. The caller
// passes a growing list, or the live table's indexes, so every pair is compared once and a second
// primary index is refused before any SQL runs.
void check_index(const std::vector<FieldDef>& fields, const std::vector<IndexDef>& before, const IndexDef& x) {
    if (!valid_name(x.name)) raise(err::InvalidName, kTableDefs, x.name);
    if (x.keys.empty()) raise(err::NoField, kTableDefs);
    for (const auto& k : x.keys) {
        bool known = std::any_of(fields.begin(), fields.end(),
                                 [&](const FieldDef& f) { return sys::equalsNoCase(f.name, k.field); });
        if (!known) raise(err::ItemNotFound, kTableDefs);
    }
    for (const auto& other : before) {
        if (sys::equalsNoCase(other.name, x.name)) raise(err::IndexExists, kTableDefs);
        if (x.primary && other.primary) raise(err::PrimaryExists, kTableDefs);
    }
}

void check_table_name(const DatabaseState& db, const std::string& name) {
    // The catalogue's own name is refused because it is a table in the same schema, and the
    // sqlite_ prefix because SQLite reserves it. A name shorter than seven characters is compared
    // whole, so it cannot match the prefix.
    if (!valid_name(name) || sys::equalsNoCase(name, kCatalog) ||
        sys::equalsNoCase(std::string_view(name).substr(0, 7), "sqlite_"))
        raise(err::InvalidName, kTableDefs, name);
    // Tables and links share one set of names, compared without case, because lookups try the
    // tables first and a link of the same name could never be reached.
    if (find_table(db, name) || find_link(db, name)) raise(err::TableExists, kTableDefs, name);
}

void append_link(const std::shared_ptr<DatabaseState>& db, const TableDef& table) {
    check_table_name(*db, table.name);
    if (table.source_table.empty()) raise(err::InvalidArgument, kTableDefs);
    CatalogEntry link{table.name, table.attributes, table.connect, table.source_table};
    link_view(*db, link);  // the file and its table must be there now
    catalog_set(*db, "link", link.name, link.flags, link.value, link.source);
}

}  // namespace

int TableList::count() const {
    db_->check_open();
    return static_cast<int>(table_names(*db_).size() + catalog_list(*db_, "link").size());
}

TableDef TableList::at(int i) const {
    db_->check_open();
    auto names = table_names(*db_);
    TableDef def;
    if (i >= 0 && i < static_cast<int>(names.size())) {
        def = load_table(db_, names[static_cast<std::size_t>(i)]);
    } else {
        // Links follow the tables, in the order they were made.
        auto links = catalog_list(*db_, "link");
        std::size_t at = static_cast<std::size_t>(i) - names.size();
        // With three tables and two links, 4 gives at = 1, the second link, and 5 gives at = 2,
        // which raises. A negative number wraps to a huge one in the subtraction, so it is tested
        // by itself before at is used.
        if (i < 0 || at >= links.size()) raise(err::ItemNotFound, kTableDefs);
        def = load_link(db_, links[at], false);
    }
    def.db_ = db_;
    return def;
}

TableDef TableList::find(std::string_view name) const {
    db_->check_open();
    TableDef def;
    if (auto found = find_table(*db_, name))
        def = load_table(db_, *found);
    else if (auto link = find_link(*db_, name))
        def = load_link(db_, *link, false);
    else
        raise(err::ItemNotFound, kTableDefs);
    def.db_ = db_;
    return def;
}

// Looks at names alone and opens no linked file, so a link whose file is missing still counts as
// contained.
bool TableList::contains(std::string_view name) const {
    db_->check_open();
    return find_table(*db_, name).has_value() || find_link(*db_, name).has_value();
}

void TableList::append(const TableDef& table) {
    db_->check_open();
    if (db_->read_only) raise(err::ReadOnly, kTableDefs);
    if (db_->dbf && !table.connect.empty()) raise(err::NotSupported, kTableDefs);
    sqlite3* db = db_->db();
    if (!table.connect.empty()) {
        atomically(db, kTableDefs, [&] { append_link(db_, table); });
        return;
    }
    // Repeated here although check_table_name tests the same things later, because the dbf branch
    // returns before that call.
    if (!valid_name(table.name) || sys::equalsNoCase(table.name, kCatalog) ||
        sys::equalsNoCase(std::string_view(table.name).substr(0, 7), "sqlite_"))
        raise(err::InvalidName, kTableDefs, table.name);
    if (table.fields.empty()) raise(err::NoField, kTableDefs);
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        const auto& f = table.fields[i];
        if (!valid_name(f.name)) raise(err::InvalidName, kTableDefs, f.name);
        if ((f.type == FieldType::Text || f.type == FieldType::Binary) && (f.size < 0 || f.size > 255))
            raise(err::InvalidArgument, kTableDefs);
        for (std::size_t j = 0; j < i; ++j) {
            if (sys::equalsNoCase(table.fields[j].name, f.name)) raise(err::FieldDefinedTwice, kTableDefs);
            // One counter per table: it is the table's row number.
            if ((f.attributes & table.fields[j].attributes & FieldDef::AutoIncrement) != 0)
                raise(err::InvalidArgument, kTableDefs);
        }
    }
    if (db_->dbf) {
        db_->dbf->create_table(*db_, table);
        return;
    }
    std::vector<IndexDef> before;
    for (const auto& x : table.indexes) {
        check_index(table.fields, before, x);
        before.push_back(x);
    }
    check_table_name(*db_, table.name);

    // The order counts: the indexes need the table, and the catalogue entries must be written
    // after the old ones are cleared. A failure at any step, such as a bad index, takes the table
    // and its entries away again.
    atomically(db, kTableDefs, [&] {
        std::string sql = "CREATE TABLE " + db_->table_ref(table.name) + " (";
        for (std::size_t i = 0; i < table.fields.size(); ++i) {
            if (i) sql += ", ";
            sql += quote(table.fields[i].name) + " " + declared_type(table.fields[i]);
        }
        sql += ")";
        exec(db, sql, kTableDefs);
        // Entries may remain from a table of this name that was dropped by other means. They would
        // otherwise be taken for the new table's attributes and marks.
        catalog_remove_table(*db_, table.name);
        if (table.attributes != 0) catalog_set(*db_, "table", table.name, table.attributes);
        for (const auto& f : table.fields)
            if (int kept = f.attributes & ~FieldDef::AutoIncrement; kept != 0)
                catalog_set(*db_, "field", table.name + "$" + f.name, kept);
        for (const auto& x : table.indexes) build_index(*db_, table.name, x);
    });
}

void TableList::remove(std::string_view name) {
    db_->check_open();
    if (db_->read_only) raise(err::ReadOnly, kTableDefs);
    sqlite3* db = db_->db();
    if (auto found = find_table(*db_, name)) {
        atomically(db, kTableDefs, [&] {
            exec(db, "DROP TABLE " + db_->table_ref(*found), kTableDefs);
            catalog_remove_table(*db_, *found);
        });
        return;
    }
    auto link = find_link(*db_, name);
    if (!link) raise(err::ItemNotFound, kTableDefs);
    atomically(db, kTableDefs, [&] {
        catalog_remove(*db_, "link", link->name);
        exec(db, "DROP VIEW IF EXISTS temp." + quote(db_->schema + "$" + link->name), kTableDefs);
    });
    // The linked file is let go (at the end of a transaction open now).
    if (db_->attachment) {
        auto& links = db_->attachment->links;
        if (auto it = links.find(link->name); it != links.end()) {
            // The copy keeps the target alive past the erase, which drops the map's own reference
            // and ends the iterator's validity.
            auto target = it->second;
            links.erase(it);
            target->close();
        }
    }
}

long TableDef::record_count() const {
    // A definition that was never fetched from a list has no database, and counts as having no
    // rows.
    if (!db_) return 0;
    db_->check_open();
    std::string source;
    if (auto found = find_table(*db_, name))
        source = db_->table_ref(*found);
    else if (auto link = find_link(*db_, name))
        source = link_view(*db_, *link);
    else
        raise(err::ObjectNotFound, kTableDefs, name);
    Stmt s(db_->db(), "SELECT count(*) FROM " + source, kTableDefs);
    // count(*) without GROUP BY gives exactly one row, even for an empty table, so the result of
    // the step needs no test.
    s.step();
    return static_cast<long>(sqlite3_column_int64(s.get(), 0));
}

void TableDef::append_index(IndexDef index) {
    // Not yet part of a database: the index is only noted in the definition, and TableList::append
    // builds it with the table.
    if (!db_) {
        add_index(std::move(index));
        return;
    }
    db_->check_open();
    if (db_->read_only) raise(err::ReadOnly, kTableDefs);
    if (!connect.empty()) raise(err::NotSupported, kTableDefs);
    auto found = find_table(*db_, name);
    if (!found) raise(err::ObjectNotFound, kTableDefs, name);
    index.unique = index.unique || index.primary;
    // Checked against the table as it is now, which may differ from this copy.
    TableDef live = load_table(db_, *found);
    check_index(live.fields, live.indexes, index);
    // The engine builds it now; a failure leaves no trace of it.
    atomically(db_->db(), kTableDefs, [&] { build_index(*db_, *found, index); });
    // Added to this copy only once the transaction has succeeded, so a failed build leaves the
    // definition as it was.
    indexes.push_back(std::move(index));
}

}  // namespace platform::dao
