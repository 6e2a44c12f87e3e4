// Internals shared by the units of platform_dao: connections, attachments, statements and
// the conversions between VARIANTs and stored values. Not installed, not exported.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/dao/dbf.h"
#include "platform/dao/jetsql.h"

namespace platform::dao::detail {

inline constexpr std::string_view kEngine = "DAO.DBEngine";
inline constexpr std::string_view kDatabase = "DAO.Database";
inline constexpr std::string_view kTableDefs = "DAO.TableDefs";
inline constexpr std::string_view kRecordset = "DAO.Recordset";
inline constexpr std::string_view kFields = "DAO.Fields";
inline constexpr std::string_view kField = "DAO.Field";
// The hidden table of what SQLite cannot hold itself (the primary mark of an index).
inline constexpr std::string_view kCatalog = "_dao_objects";

// The text of an error number in the engine's set (nullptr for a number outside it).
const char* error_table_text(int number);

[[noreturn]] void raise(int number, std::string_view source, std::string_view name = {});
// An SQLite failure (extended result code) as the engine's error.
[[noreturn]] void raise_sqlite(int code, std::string_view source, std::string_view name = {});
// The failure of the connection's last step, with what its message tells (the field a Null
// was refused for, the number a check of this layer raised).
[[noreturn]] void raise_step(sqlite3* db, std::string_view source);
// A quoted identifier: double quotes around, inner ones doubled.
std::string quote(std::string_view name);
// The text between `open` and `close`, each `close` inside doubled.
std::string doubled_text(std::string_view text, char open, char close);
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


// Statements run before on a connection, kept prepared for their texts (a query's as given:
// its translation and checks passed once), so a text seen again only binds and steps.
// Bounded, above the fields of a wide table read one by one; the least recently used goes
// first. A statement taken out is in one call's hands alone, and goes back reset with
// nothing bound. Its nodes travel with it and the nodes of entries let go are used again, so
// a text run again allocates nothing; a text's hash is worked out once per call.
class StatementCache {
public:
    struct Entry {
        std::string sql;
        int marks = 0;  // a query's "?" parameters
        sqlite3_stmt* stmt = nullptr;
        std::size_t hash = 0;  // of the text (set by the cache)
    };
    static constexpr std::size_t kLimit = 256;

private:
    struct Key {
        std::string_view sql;
        std::size_t hash;
        bool operator==(const Key& o) const { return hash == o.hash && sql == o.sql; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept { return k.hash; }
    };
    using List = std::list<Entry>;
    using Index = std::unordered_map<Key, List::iterator, KeyHash>;

public:
    // An entry taken out with the nodes it had in the cache (empty when there was none); a
    // statement still in it when it goes is finalised.
    class Taken {
    public:
        Taken() = default;
        Taken(Taken&&) noexcept = default;
        Taken& operator=(Taken&& o) noexcept {
            if (this != &o) {
                drop();
                node_.splice(node_.end(), o.node_);
                key_ = std::move(o.key_);
            }
            return *this;
        }
        ~Taken() { drop(); }
        explicit operator bool() const { return !node_.empty(); }
        Entry& operator*() { return node_.front(); }
        Entry* operator->() { return &node_.front(); }

    private:
        friend class StatementCache;
        void drop() noexcept {
            if (!node_.empty()) sqlite3_finalize(node_.front().stmt);
            node_.clear();
        }
        List node_;             // the entry, alone
        Index::node_type key_;  // its place in the index, when it had one
    };

    StatementCache() { index_.reserve(kLimit + 1); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() { clear(); }
    // The entry of a text, taken out of the cache (the caller finalises or keeps it).
    Taken take(std::string_view sql);
    // Puts an entry back, reset with nothing bound (one without a statement only gives back
    // its nodes); a statement kept for the text meanwhile goes.
    void keep(Taken&& taken);
    // Keeps a statement prepared for a text.
    void keep(std::string_view sql, int marks, sqlite3_stmt* stmt);
    // An entry not kept yet for a statement prepared for a text (finalised when this fails),
    // on nodes of one let go when there are.
    Taken make(std::string_view sql, sqlite3_stmt* stmt);
    void clear() noexcept;

private:
    // Nodes for a new entry: those of one let go, the least recently used one's when full.
    Taken nodes();
    void insert(Taken& taken);
    void recycle(Taken& taken) noexcept;

    List entries_;  // least recently used first
    Index index_;   // by the entries' texts
    Taken spare_;   // the nodes of an entry let go
};

// One step of a statement. One `kept` from an earlier call that fails other than on a lock is
// stale: its text is to be prepared afresh, which reports what is wrong now.
enum class Step { Row, Done, Stale };
Step step_once(sqlite3* db, sqlite3_stmt* s, std::string_view source, bool kept);

// Sets up a connection the layer runs the engine's SQL on: extended result codes, a wait
// for locks, and the engine's functions.
void ready_connection(sqlite3* db);

class FileLock;

struct Connection {
    sqlite3* db = nullptr;
    std::string scratch;  // the workspace's own main file, removed with the connection
    std::unique_ptr<FileLock> scratch_lock;  // held while the scratch file is in use
    StatementCache statements;  // a reader's queries, a handle's field reads
    // A read stepped once and left running while ReadHolds live, which keeps the connection's
    // read transaction (and the files' shared locks) open between statements.
    sqlite3_stmt* held = nullptr;
    int holds = 0;
    // Ends the held read (the holds still counted hold nothing more).
    void let_go_of_reads() noexcept;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();
};

// An advisory lock on the file beside a database ("<file>-lock"): shared for every open,
// exclusive for an exclusive one, so that handles in this and other processes see each
// other. Released with the object and, by the system, at process end.
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { release(); }
    // False when another handle holds the file in a conflicting mode. A lock file that
    // cannot be made (a folder without write access) leaves the database unlocked.
    bool acquire(const std::string& database, bool exclusive);
    void release() noexcept;
    // Whether a lock is held (acquire can succeed without one where no lock file can be made).
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string path_;
};

struct DatabaseState;

// A file attached to the workspace's connection, shared by every handle open on it. With
// no handle left inside a transaction it stays attached (`waiting`) until the transaction
// ends, and a handle opened meanwhile takes it back.
struct Attachment {
    std::string key;    // canonical path
    std::string alias;  // schema name on the connection
    int handles = 0;
    bool exclusive = false;
    bool waiting = false;
    std::unique_ptr<FileLock> lock;
    // The files its linked tables read, with the temporary views over them.
    std::map<std::string, std::shared_ptr<DatabaseState>> links;
};

struct EngineState {
    std::shared_ptr<Connection> workspace;
    std::map<std::string, std::shared_ptr<Attachment>> attachments;
    std::map<std::string, int> own_files;  // read-only connections by canonical path
    int next_alias = 1;
    int open_handles = 0;
    int depth = 0;  // transaction levels on the workspace's connection
    std::string ini_path;

    sqlite3* workspace_db();
    // After the outermost commit or rollback, or a close: detaches what waits and lets the
    // connection go when nothing is attached.
    void settle() noexcept;
};

EngineState& engine_state();

struct DatabaseState {
    std::string name;  // as passed
    bool read_only = false;
    bool open = true;
    std::shared_ptr<Connection> conn;
    std::string schema;                      // "main" on an own connection, else the alias
    std::shared_ptr<Attachment> attachment;  // set when attached to the workspace
    std::unique_ptr<FileLock> lock;           // own connections only
    std::string key;                          // canonical path
    std::map<std::string, std::string> links; // own connections: link → attached alias
    int next_link = 1;
    std::shared_ptr<Connection> reader;       // queries' read-only connection to the file alone
    JetCache jet;                             // translations of the engine's SQL texts run here
    // Tables' indexes as recordsets last answered them, by table, with the stored
    // definitions they were read from (read again when those differ).
    std::map<std::string, std::pair<std::string, std::vector<IndexDef>>> index_defs;
    long affected = 0;                        // rows the handle's last execute changed
    std::shared_ptr<DbfBackend> dbf;          // a folder of dBASE tables: the copy is `conn`

    ~DatabaseState() { close(); }
    void close() noexcept;
    void check_open() const {
        if (!open) raise(err::ObjectInvalid, kDatabase);
    }
    sqlite3* db() const { return conn->db; }
    std::string table_ref(std::string_view table) const { return quote(schema) + "." + quote(table); }
};

// A prepared statement, finalised when it goes out of scope unless handed on to a connection's
// cache (reset there): none stays running after a call.
class Stmt {
public:
    Stmt(sqlite3* db, std::string_view sql, std::string_view source) : db_(db), source_(source) {
        int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &s_, nullptr);
        if (rc != SQLITE_OK) raise_sqlite(sqlite3_extended_errcode(db), source);
    }
    // Takes a statement prepared elsewhere.
    Stmt(sqlite3* db, sqlite3_stmt* prepared, std::string_view source) : db_(db), s_(prepared), source_(source) {}
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(s_); }
    // Hands the statement on unfinalised.
    sqlite3_stmt* release() { return std::exchange(s_, nullptr); }

    bool step() {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        raise_step(db_, source_);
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

// A path as given, found whatever the case of its components, made absolute.
std::filesystem::path resolve(std::string_view text);
// Whether the file begins with SQLite's header.
bool looks_like_database(const std::filesystem::path& path);
// The key of a file's attachment: its canonical path, so that every spelling of one file
// shares one attachment.
std::string attachment_key(const std::filesystem::path& path);

// Field types: declared types as stored, and back.
struct ColumnInfo {
    std::string name;
    FieldType type = FieldType::Memo;
    int size = 0;
    bool typed = false;  // one of ours; other columns are read by what they hold
    bool counter = false;
    bool required = false;
    bool has_default = false;  // the column has a default, readable or not
    int attributes = 0;
    Variant default_value;     // VT_EMPTY when there is none (or it is not a plain value)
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
// A column as its declared type names it (an unknown type by SQLite's affinity rules).
ColumnInfo column_from_declared(std::string name, std::string_view declared);
// The columns of a table or view in a schema of a connection, without the catalogue's marks.
std::vector<ColumnInfo> columns_in(sqlite3* db, const std::string& schema, const std::string& table);
// A column of a table (all of them for an empty `column`) as the translator learns them
// (TranslateContext::columns_of); nothing when the table or the schema is missing.
JetColumns table_columns(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column);
std::vector<std::string> table_names(const DatabaseState& db);
bool valid_name(std::string_view name);
std::string declared_type(const FieldDef& f);
TableDef load_table(const std::shared_ptr<DatabaseState>& db, const std::string& table);

// The hidden catalogue (kind, name, flags, value, source): primary marks ("index"), table
// and field attributes ("table", "field" as "<table>$<field>"), links ("link": connect,
// source table) and the locale ("locale").
struct CatalogEntry {
    std::string name;
    int flags = 0;
    std::string value;
    std::string source;
};
void catalog_set(const DatabaseState& db, std::string_view kind, std::string_view name, int flags,
                 std::string_view value = {}, std::string_view source = {});
std::optional<CatalogEntry> catalog_get(const DatabaseState& db, std::string_view kind, std::string_view name);
std::vector<CatalogEntry> catalog_list(const DatabaseState& db, std::string_view kind);
void catalog_remove(const DatabaseState& db, std::string_view kind, std::string_view name);

// Linked tables: the entry of a link found by name (case-blind), and the temporary view that
// shows it, made on first use (the file it reads is opened then).
std::optional<CatalogEntry> find_link(const DatabaseState& db, std::string_view name);
std::string link_view(DatabaseState& db, const CatalogEntry& link);
// What a translation on the handle's connection asks for a table SQLite does not find: the
// view of the link of that name, or "" (TranslateContext::view_of).
std::function<std::string(const std::string& name)> view_finder(const std::shared_ptr<DatabaseState>& db);
// Opens a file for a handle or a link (`attached`: always on the workspace's connection).
std::shared_ptr<DatabaseState> open_state(std::string_view path, const OpenFlags& flags, bool attached);
// Builds an index on a table (inside the caller's savepoint): 3284 for a name taken in the
// file, 3022 for duplicates under a unique index, 3058 for a Null under a primary one.
void build_index(const DatabaseState& db, const std::string& table, const IndexDef& index);
// Runs `body` as one step: all of it is kept or none.
template <class F>
void atomically(sqlite3* db, std::string_view source, F&& body) {
    exec(db, "SAVEPOINT dao_step", source);
    try {
        body();
        exec(db, "RELEASE dao_step", source);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO dao_step", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE dao_step", nullptr, nullptr, nullptr);
        throw;
    }
}
// The table's indexes in the order they were made; with `automatic`, also those SQLite made
// for a UNIQUE or PRIMARY KEY clause of the table's definition (a file made elsewhere).
std::vector<IndexInfo> read_indexes(const DatabaseState& db, const std::string& table, bool automatic = false);
std::optional<std::string> find_table(const DatabaseState& db, std::string_view name);

// The files a statement's IN 'path' names, found as open finds them (3024, 3049, 3051 as
// there), attached for that statement alone and let go after it. On the workspace's
// connection a file is attached as a handle's (a transaction open now keeps it to its end);
// on a connection of a handle's own (a reader) it is attached read-only under a name of its
// own, and detached when this goes, so none of its statements may still be running then.
class OtherFiles {
public:
    // `own`: the connection of a handle's own to attach to; nullptr for the workspace's.
    explicit OtherFiles(sqlite3* own = nullptr) : own_(own) {}
    OtherFiles(const OtherFiles&) = delete;
    OtherFiles& operator=(const OtherFiles&) = delete;
    ~OtherFiles();
    // The handle on the file (read-only: the caller checks and marks the file it writes).
    std::shared_ptr<DatabaseState> state_of(const std::string& path);
    // The schema the file is read under on the connection.
    std::string schema_of(const std::string& path);
    // The connection of a handle's own the files are attached to; nullptr for the workspace's.
    sqlite3* own() const { return own_; }

private:
    struct File {
        std::string path;
        std::shared_ptr<DatabaseState> state;
        std::string schema;
    };
    File& file_of(const std::string& path);
    sqlite3* own_;
    std::vector<File> files_;
};

// The read-only connection that a database's queries run on, made on first use: the file
// alone, whatever else the handle's own connection has attached.
sqlite3* reader_of(DatabaseState& db);
// Prepares SQL the layer built round a caller's text: a name that is no column is 3061, a
// missing table 3078 (named without its schema), anything else 3075 with the caller's text.
sqlite3_stmt* prepare_or_raise(sqlite3* db, const std::string& sql, std::string_view shown,
                               std::string_view source);

// Makes recordsets for the layer's own units.
struct RecordsetAccess {
    // A recordset of `kind` (Table is 3251) over one SELECT in the engine's SQL on `db`, named
    // by the text, with `values` bound to the text's parameters in order (for a query, the
    // order of its translation's parameter names). Faults as Database::open_recordset.
    static std::unique_ptr<Recordset> open_select(const std::shared_ptr<DatabaseState>& db, std::string_view sql,
                                                  Database::Kind kind, int options,
                                                  std::vector<Variant> values);
    // Whether the recordset itself was closed (not only its database handle).
    static bool closed(const Recordset& rs);
};

// A value read from a column, as the column's type.
Variant read_value(const ColumnInfo& c, sqlite3_value* v);
// A value to store in a column, converted to its type (3421; 3163 for text longer than the
// field when `check_size`: a key sought may be longer than any value stored).
Variant to_column(const ColumnInfo& c, const VARIANT& in, std::string_view source, bool check_size = true);
void bind_variant(sqlite3_stmt* s, int i, const VARIANT& v);
inline void bind_variant(Stmt& s, int i, const VARIANT& v) { bind_variant(s.get(), i, v); }

}  // namespace platform::dao::detail
