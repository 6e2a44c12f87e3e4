// The database object model the components were written against (engine, workspace,
// databases, table definitions, table-type recordsets), over SQLite files that keep the
// names the components give them (".mdb" included).
//
// Every failure throws `Error` with the engine's own number and text (3021 "No current
// record." and the rest). Values are VARIANTs. Names of tables, fields and indexes are
// found without regard to ASCII case and reported as they were defined. Nothing here keeps
// an SQLite statement open between calls. Use from one thread (the UI thread).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/variant.h"
#include "platform/dao/export.h"
#include "platform/vb/error.h"

namespace platform::dao {

using com::Variant;

// ---------------------------------------------------------------------------------------
// Errors

// A database error: the engine's number, the object that raised it and the text, as the
// language run time's error, so that its handlers catch it with the rest.
class PLATFORM_DAO_API Error : public vb::VbError {
public:
    Error(int number, std::string source, std::string description);
};

// The engine's text for an error number, "|" replaced by `name` (a table, index or path).
// An unknown number gives "Unknown error |." with the number.
PLATFORM_DAO_API std::string error_text(int number, std::string_view name = {});
// Builds the error with its standard text.
PLATFORM_DAO_API Error make_error(int number, std::string_view name = {},
                                  std::string_view source = "DAO.Database");

// A name as the engine's SQL writes it: in brackets, a "]" inside doubled.
PLATFORM_DAO_API std::string bracketed(std::string_view name);

// The automation status of an error: 0x800A0000 + number.
constexpr com::HRESULT to_hresult(int number) {
    return com::make_hresult(0x800A0000u + static_cast<std::uint32_t>(number & 0xFFFF));
}
inline com::HRESULT to_hresult(const Error& e) { return to_hresult(e.number()); }

// Error numbers raised by this layer.
namespace err {
inline constexpr int InvalidArgument = 3001;        // "Invalid argument."
inline constexpr int TableExists = 3010;            // "Table '|' already exists."
inline constexpr int ObjectNotFound = 3011;         // "Couldn't find object '|'."
inline constexpr int NotAnIndex = 3015;             // "'|' isn't an index in this table."
inline constexpr int NoCurrentIndex = 3019;         // "Operation invalid without a current index."
inline constexpr int UpdateWithoutAddNew = 3020;    // "Update or CancelUpdate without AddNew or Edit."
inline constexpr int NoCurrentRecord = 3021;        // "No current record."
inline constexpr int DuplicateKey = 3022;           // "Can't have duplicate key; ..."
inline constexpr int FileNotFound = 3024;           // "Couldn't find file '|'."
inline constexpr int ReadOnly = 3027;               // "Can't update. Database or object is read-only."
inline constexpr int TooManyDatabases = 3048;       // "Can't open any more databases."
inline constexpr int NotADatabase = 3049;           // "Can't open database '|'. ..."
inline constexpr int CannotOpenFile = 3051;         // "Couldn't open file '|'."
inline constexpr int FieldTooSmall = 3163;          // "The field is too small ..."
inline constexpr int RecordDeleted = 3167;          // "Record is deleted."
inline constexpr int FieldDefinedTwice = 3191;      // "Can't define field more than once."
inline constexpr int DatabaseExists = 3204;         // "Database already exists."
inline constexpr int NotSupported = 3251;           // "Operation is not supported for this type of object."
inline constexpr int Locked = 3260;                 // "Couldn't update; currently locked."
inline constexpr int NoField = 3264;                // "No field defined--cannot append TableDef or Index."
inline constexpr int ItemNotFound = 3265;           // "Item not found in this collection."
inline constexpr int IndexExists = 3284;            // "Index already exists."
inline constexpr int ObjectInvalid = 3420;          // "Object invalid or no longer set."
inline constexpr int ConversionError = 3421;        // "Data type conversion error."
inline constexpr int InvalidName = 3125;            // "'|' isn't a valid name."
inline constexpr int TooManyTransactions = 3003;    // "Couldn't start transaction; ..."
inline constexpr int NoTransaction = 3034;          // "Commit or Rollback without BeginTrans."
inline constexpr int InvalidPath = 3044;            // "'|' isn't a valid path."
inline constexpr int DiskError = 3043;              // "Disk or network error."
inline constexpr int FileInUse = 3045;              // "Couldn't use '|'; file already in use."
inline constexpr int NullKey = 3058;                // "Index or primary key can't contain a Null value."
inline constexpr int TooFewParameters = 3061;       // "Too few parameters. Expected |."
inline constexpr int SelectQuery = 3065;            // "Can't execute a select query."
inline constexpr int SyntaxError = 3075;            // "Syntax error (missing operator) ..."
inline constexpr int NoInputTable = 3078;           // "Couldn't find input table or query '|'."
inline constexpr int UndefinedFunction = 3085;      // "Undefined function '|' in expression."
inline constexpr int FieldNotUpdatable = 3164;      // "Field can't be updated."
inline constexpr int NoIsam = 3170;                 // "Couldn't find installable ISAM."
inline constexpr int InTransaction = 3246;          // "Operation not supported in transactions."
inline constexpr int PrimaryExists = 3283;          // "Primary key already exists."
inline constexpr int NullField = 3314;              // "Field '|' can't contain a null value."
inline constexpr int TextAfterStatement = 3142;     // "Characters found after end of SQL statement."
inline constexpr int InvalidOperation = 3219;       // "Invalid operation."
inline constexpr int UnknownField = 3127;           // "The INSERT INTO statement contains ... '|'."
inline constexpr int TypeMismatch = 3464;           // "Data type mismatch in criteria expression."
}  // namespace err

// ---------------------------------------------------------------------------------------
// Schema

// The field types, with the engine's type codes.
enum class FieldType : int {
    Boolean = 1,  // VT_BOOL, stored -1/0
    Byte = 2,     // VT_UI1
    Integer = 3,  // VT_I2
    Long = 4,     // VT_I4
    Currency = 5, // VT_CY, stored as the count of ten-thousandths
    Single = 6,   // VT_R4
    Double = 7,   // VT_R8
    Date = 8,     // VT_DATE, stored as the day number
    Binary = 9,   // VT_ARRAY | VT_UI1, at most `size` bytes (1-255; 0 means 255)
    Text = 10,    // VT_BSTR, at most `size` characters (1-255; 0 means 255); compares case-blind
    LongBinary = 11,  // VT_ARRAY | VT_UI1, any length
    Memo = 12,    // VT_BSTR, any length; compares case-blind
    Guid = 15,    // VT_BSTR "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
};

struct PLATFORM_DAO_API FieldDef {
    // Attributes: a counter (a Long that numbers new records itself, never reusing a number;
    // one per table) and the mark of a field that may be written.
    static constexpr int AutoIncrement = 16;
    static constexpr int Updatable = 32;

    std::string name;
    FieldType type = FieldType::Text;
    int size = 0;  // Text and Binary only
    int attributes = 0;
    Variant default_value;  // VT_EMPTY: none; else given to every new record
    bool required = false;  // Null is refused (3314)
};

struct PLATFORM_DAO_API IndexKey {
    std::string field;
    bool descending = false;
};

struct PLATFORM_DAO_API IndexDef {
    std::string name;  // per table: two tables may each have an index "NameIDX"
    std::vector<IndexKey> keys;
    bool unique = false;
    bool primary = false;  // implies unique

    // "A;B" or "+A;-B" ("-" descending). An empty name in the list is 3001.
    static IndexDef make(std::string name, std::string_view fields, bool unique = false,
                         bool primary = false);
    // "+A;-B", as the engine reports an index's fields.
    std::string fields_text() const;
};

class Database;
class Recordset;
class TableList;

class Query;

namespace detail {
struct DatabaseState;
struct RecordsetState;
struct QueryState;
struct DataSourceState;
struct Connection;
}  // namespace detail

struct PLATFORM_DAO_API TableDef {
    // Attributes of tables that a listing for the user skips (the caller tests the mask).
    static constexpr std::int32_t Hidden = 2;
    static constexpr std::int32_t System = static_cast<std::int32_t>(0x80000000u);

    std::string name;
    std::vector<FieldDef> fields;  // in table order
    std::vector<IndexDef> indexes; // in the order they were made
    std::int32_t attributes = 0;
    // A linked table: ";database=<path>;" and the table of that file it shows.
    std::string connect = {};
    std::string source_table;

    TableDef() = default;
    explicit TableDef(std::string table_name) : name(std::move(table_name)) {}
    TableDef& add_field(std::string field, FieldType type, int size = 0);
    TableDef& add_field(FieldDef field);
    TableDef& add_index(IndexDef index);

    // On a table of a database (found in or appended to its list): the records it holds now,
    // and an index built on it at once (3022 when a unique index meets duplicates, 3058 when
    // a primary one meets a Null; nothing is left behind). Not yet appended: 0, and the
    // index is only added to the definition.
    long record_count() const;
    void append_index(IndexDef index);

private:
    friend class TableList;
    std::shared_ptr<detail::DatabaseState> db_;
};

// The tables of a database, in the order they were made. System and internal tables are
// never listed.
class PLATFORM_DAO_API TableList {
public:
    int count() const;
    TableDef at(int i) const;                  // 3265 out of range
    TableDef find(std::string_view name) const;  // case-blind; 3265 when missing
    bool contains(std::string_view name) const;
    // Makes the table with its fields and indexes: 3010 when a table of that name exists,
    // 3264 without fields, 3191 for a field named twice, 3027 on a read-only database.
    // With `connect` set it makes a linked table instead (no fields of its own; 3170 for a
    // connection other than ";database=<path>;", the file's own errors when it cannot be
    // opened, 3011 when it has no table `source_table`).
    void append(const TableDef& table);
    // Deletes a table with its data, or a link (3265 when there is none of that name).
    void remove(std::string_view name);

private:
    friend class Database;
    explicit TableList(std::shared_ptr<detail::DatabaseState> db) : db_(std::move(db)) {}
    std::shared_ptr<detail::DatabaseState> db_;
};

// ---------------------------------------------------------------------------------------
// Engine, workspace, databases

// Exclusive holds the file against every other handle, in this process or another: opening
// it again is 3051, and asking for exclusive use of a file open elsewhere 3045. `connect`
// is the connection text (";" or empty for the engine's own files).
struct PLATFORM_DAO_API OpenFlags {
    bool exclusive = false;
    bool read_only = false;
    std::string connect = {};
};

// A database handle. Closing it leaves other handles on the same file open, and recordsets
// opened through it fail with 3420 afterwards. A recordset keeps its database open when the
// handle itself is dropped without closing it.
class PLATFORM_DAO_API Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The path as it was passed to open or create.
    const std::string& name() const;
    bool read_only() const;
    bool is_open() const;
    void close();

    // Statements. `execute` runs one statement that returns no rows (UPDATE, DELETE, INSERT,
    // DROP TABLE, a make-table SELECT ... INTO) on this database, inside the workspace's
    // transaction when one is open; a statement that fails changes nothing. A SELECT is 3065,
    // a change to a read-only database 3027, a name that is no column and no parameter
    // 3061, a missing table 3078, other faults of the text (and statements of no other
    // kind) 3075. `IN 'path'` names another file, opened for the statement alone; a
    // read-only database may copy its rows into one. An INSERT ... SELECT without a field
    // list matches fields by name (3127 for one the table lacks, as for a field list that
    // names one); a make-table keeps the
    // field types of the columns it copies, makes no index and is 3010 over a table that
    // exists. `records_affected` is the number of rows the last `execute` on this handle
    // changed.
    void execute(std::string_view sql);
    long records_affected() const;
    // A query with parameters ("PARAMETERS [Name] Text; SELECT ... WHERE x = [Name]"), its
    // text translated once; see Query.
    std::unique_ptr<Query> query(std::string_view sql);

    TableList tables();

    // Recordset kinds and options, with the engine's codes.
    enum class Kind : int { Table = 1, Dynaset = 2, Snapshot = 4, ForwardOnly = 8 };
    enum Options : int { None = 0, DenyWrite = 1, ReadOnlyOption = 4, AppendOnly = 8 };
    // A recordset over a source: a table's name (found case-blind) or, for the kinds other
    // than Table, a SELECT in the engine's SQL. Without a kind the source is a table's name
    // only (so that a name from outside never runs as SQL). Every kind opens on its first
    // record (an empty one at BOF and EOF).
    // Table: live on the table, walked in index order (3011 when no table has the name, 3251
    // for a link). Dynaset: the keys of the rows the source gave at open, each
    // row read afresh when it is current; updatable over a single table, read-only over a
    // join, an aggregate, DISTINCT or a union (3027 on a write). Snapshot: a copy made at
    // open, read-only, run on the file's committed tables alone (below). ForwardOnly: a
    // snapshot that moves forward only (3251 for moves back, finds and bookmarks).
    // Options: ReadOnlyOption refuses writes; AppendOnly opens a dynaset that shows only the
    // rows added through it (3001 for other kinds); DenyWrite is accepted (one process
    // writes through one connection). Other bits are 3001.
    std::unique_ptr<Recordset> open_recordset(std::string_view source, Kind kind = Kind::Table,
                                              int options = None);
    // A recordset of one SELECT with parameters. Each "?" outside literals and brackets
    // takes the next parameter, bound as a value (never spliced into the text). Snapshots
    // and forward-only recordsets run on a read-only connection of their own to this
    // database's file, so they see the file's committed tables and, of other files, those
    // the text names with IN 'path' (read-only, for the open alone); dynasets run on the
    // handle's connection, inside the workspace's transaction.
    // Refused: anything but a read-only SELECT 3219, text after the statement 3142, fewer
    // parameters than marks 3061 (more 3001), a missing table 3078, a missing column 3061,
    // other faults of the text 3075.
    std::unique_ptr<Recordset> open_recordset(std::string_view sql, Kind kind, int options,
                                              std::span<const Variant> parameters);

private:
    friend class Workspace;
    friend class ReadHold;
    explicit Database(std::shared_ptr<detail::DatabaseState> state);
    std::shared_ptr<detail::DatabaseState> state_;
};

// Keeps the read transaction of a database's connection open while it lives, so that a run
// of separate reads (an export asking for every row in turn) takes and drops the file's
// shared lock once instead of at each statement. Writes on the connection still commit as
// they run; other processes' writes to the file wait until the hold goes. Holds nest; one
// on a closed handle, a dBASE folder or a file without tables holds nothing. The layer lets
// go of it itself before a detach, which a running read would refuse.
class PLATFORM_DAO_API ReadHold {
public:
    explicit ReadHold(Database& database);
    ~ReadHold();
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;
    // Whether the connection's reads are held now.
    bool holding() const;

private:
    std::shared_ptr<detail::Connection> conn_;
};

// A query of a database, its text translated when it is made (3075, 3078 then): its
// parameters are the names of its PARAMETERS clause and the names that are no column, each
// given a value by `set_param` (found case-blind; 3265 for a name the query does not have)
// and always bound, never written into the text. Running it with a parameter not set is
// 3061. Valid while its database is open (3420 after).
class PLATFORM_DAO_API Query {
public:
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // The text as given.
    const std::string& sql() const;
    // The parameters' names as the text writes them, in the order they are first met.
    std::vector<std::string> parameters() const;
    void set_param(std::string_view name, const VARIANT& value);
    // A recordset over the query's rows (a SELECT), of the kind asked.
    std::unique_ptr<Recordset> open(Database::Kind kind = Database::Kind::Dynaset, int options = 0);
    // Runs a query that returns no rows, as Database::execute does.
    void execute();
    long records_affected() const;

private:
    friend class Database;
    explicit Query(std::unique_ptr<detail::QueryState> state);
    std::unique_ptr<detail::QueryState> state_;
};

// A name (table or field) as the engine's SQL writes it, for statements built from data:
// in brackets, a "]" doubled. 3125 for a name that cannot be one (empty, control characters).
PLATFORM_DAO_API std::string quote_name(std::string_view name);

// The data control: a database and a record source (a table's name or a SELECT) that
// `refresh` opens as a recordset of `kind`. `close_database` lets the file go and keeps the
// place of the current record; the next `refresh` opens again at that place (the first
// record when there are fewer records now, or none was current).
class PLATFORM_DAO_API DataSource {
public:
    DataSource();
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    std::string database_name;
    std::string record_source;
    bool exclusive = false;
    bool read_only = false;
    Database::Kind kind = Database::Kind::Dynaset;
    int options = 0;

    // Opens the database (again, when its name or flags changed or it was closed) and the
    // recordset afresh; the database's and the recordset's errors as they come. Afterwards
    // the recordset stands on its first record, or at the place kept by `close_database`.
    // Without a database name the control holds nothing; without a record source, only
    // the database.
    void refresh();
    // The recordset of the last refresh (nullptr before it and after close_database).
    Recordset* recordset();
    // The database open now (nullptr before refresh and after close_database).
    std::shared_ptr<Database> database();
    // Closes the recordset and the database; nothing when they are closed.
    void close_database();

private:
    std::unique_ptr<detail::DataSourceState> state_;
};

// The default workspace: databases opened for writing share its one SQLite connection (one
// attachment per file, whatever the number of handles); read-only ones that are not already
// attached get a connection of their own.
class PLATFORM_DAO_API Workspace {
public:
    // Opens an existing file, found whatever the case of its name on disk. 3024 when it is
    // missing, 3049 when it is not a database, 3051 when a read-only file is opened for
    // writing, 3048 past the attachment limit.
    std::shared_ptr<Database> open(std::string_view path, OpenFlags flags = {});
    // Makes a new empty database and opens it for writing. 3204 when the file exists. The
    // locale text (";LANGID=0x0809;CP=1252;COUNTRY=0") is kept with the database; text
    // compares case-blind whatever it says.
    std::shared_ptr<Database> create(std::string_view path, std::string_view locale = {});
    // Handles open now.
    int database_count() const;

    // Transactions over every database open for writing: the outermost level commits or
    // rolls back all of them at once, inner levels are nested within it. A sixth level is
    // 3003; commit or rollback without a level 3034. A failure leaves the level as it was.
    // Rolling back undoes the inner levels committed within it. A database closed inside
    // a transaction is unusable at once; its file stays in the transaction until the end.
    void begin();
    void commit();
    void rollback();
    int depth() const;

private:
    friend class Engine;
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
};

// One engine per process, made on first use.
class PLATFORM_DAO_API Engine {
public:
    static Engine& instance();
    Workspace& workspace();  // workspace 0
    std::shared_ptr<Database> open(std::string_view path, OpenFlags flags = {}) {
        return workspace().open(path, flags);
    }
    std::shared_ptr<Database> create(std::string_view path, std::string_view locale = {}) {
        return workspace().create(path, locale);
    }
    // Checks a database and, when it is damaged, rewrites what can be read into a new file
    // that takes its place; the old file is kept beside it as "<file>.bak" (or .bak2, ...).
    // 3024 missing, 3049 not a database, 3045 open here or elsewhere, 3246 in a transaction.
    void repair(std::string_view path);
    // Writes a compacted copy of `from` to the new file `to` (3204 when it exists); the
    // other errors as repair.
    void compact(std::string_view from, std::string_view to);
    // Locks are released as soon as they are not needed: nothing to do.
    void free_locks() {}
    // Option 1: the settings (INI) file's path. Any other option is 3001.
    void set_option(int option, const VARIANT& value);
    // The settings file's path given by option 1 ("" before).
    const std::string& ini_path() const;

private:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};

// ---------------------------------------------------------------------------------------
// Recordsets

// A field of a recordset's current record (or of the record being added or edited). Fields
// and field lists refer to their recordset and are valid while it lives.
class PLATFORM_DAO_API Field {
public:
    const std::string& name() const;
    FieldType type() const;
    int size() const;
    // FieldDef::AutoIncrement for a counter, FieldDef::Updatable for a field that may be
    // written through this recordset.
    int attributes() const;
    // The table the field's values come from ("" for a computed column of a query), and
    // that table's column ("" likewise).
    const std::string& source_table() const;
    const std::string& source_field() const;
    // 3021 without a current record, 3167 for a deleted one; VT_NULL for a Null. During
    // AddNew or Edit the pending value.
    Variant value() const;
    // Only during AddNew or Edit (else 3020); the value is converted to the field's type
    // (3421 when it cannot be, 3163 for text longer than the field); a counter or a computed
    // field is 3164. VT_EMPTY and VT_NULL store Null.
    void set_value(const VARIANT& value);
    // During AddNew, on a counter: the new record takes `value` as its number when no row
    // has that number, and True is answered; otherwise it keeps the number it was given and
    // False is answered. So a row put back keeps its own number where it can. 3020 outside
    // AddNew, 3164 on a field that is not a counter, 3421 for a value that is no number.
    bool claim_number(const VARIANT& value);

private:
    friend class FieldList;
    friend class Recordset;
    Field(Recordset* rs, int index) : rs_(rs), index_(index) {}
    Recordset* rs_;
    int index_;
};

class PLATFORM_DAO_API FieldList {
public:
    int count() const;
    Field at(int i) const;                 // 3265 out of range
    Field find(std::string_view name) const;  // case-blind; 3265 when missing

private:
    friend class Recordset;
    explicit FieldList(Recordset* rs) : rs_(rs) {}
    Recordset* rs_;
};

// The comparison of a Seek: "=", ">=", ">", "<=", "<" (anything else is 3001).
enum class Compare { Equal, GreaterEqual, Greater, LessEqual, Less };
PLATFORM_DAO_API Compare parse_compare(std::string_view text);

// A place in a recordset: opaque, comparable, and valid only in the recordset that gave it
// and in the recordsets reopened from it (3159 elsewhere).
class PLATFORM_DAO_API Bookmark {
public:
    Bookmark() = default;
    friend bool operator==(const Bookmark&, const Bookmark&) = default;

private:
    friend class Recordset;
    Bookmark(std::uint64_t family, std::int64_t key) : family_(family), key_(key) {}
    std::uint64_t family_ = 0;
    std::int64_t key_ = 0;
};

// What an edit cycle is doing: nothing, an Edit, an AddNew.
enum class EditMode : int { None = 0, InProgress = 1, Add = 2 };

namespace detail {
struct RecordsetAccess;
}

// A recordset of any kind (see Database::open_recordset). A table-type one is live on its
// table, walked in the order of the current index (or the stored order without one), and
// each move queries the table afresh by key and row; the other kinds have no index
// (set_index and seek 3251).
class PLATFORM_DAO_API Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // The table's name as defined; for a query the query's text as given.
    const std::string& name() const;
    Database::Kind kind() const;
    bool read_only() const;

    // The index Seek uses and moves follow, by name case-blind (3015 when the table has none
    // of that name); "" walks in stored order again. The current record stays current.
    void set_index(std::string_view index);
    // The current index's name ("" without one).
    std::string index() const;
    // The table's indexes in the order they were made, those SQLite made for a UNIQUE or
    // PRIMARY KEY clause of a table made elsewhere included (a table-type recordset; 3251
    // for the other kinds).
    std::vector<IndexDef> indexes() const;

    // Seeks on the current index (3019 without one) with one key per leading index field
    // (more than the index has is 3001). "=", ">=" and ">" find the first record in index
    // order that satisfies the comparison, "<=" and "<" the last. Text keys compare
    // case-blind; a Null key matches Null. Answers whether one was found; when none was
    // there is no current record and EOF is true.
    bool seek(Compare compare, std::span<const Variant> keys);
    bool seek(std::string_view compare, const VARIANT& key);
    bool seek(std::string_view compare, const VARIANT& key1, const VARIANT& key2);
    // Whether the last seek or find found nothing.
    bool no_match() const;

    // Moves. move_first and move_last are 3021 on an empty recordset; move_next past the
    // end sets EOF and move_previous before the start BOF, and again is 3021. From BOF
    // move_next goes to the first record, from EOF move_previous to the last. Rows removed
    // through this recordset are passed over.
    void move_first();
    void move_last();
    void move_next();
    void move_previous();
    bool eof() const;
    bool bof() const;

    // The records the recordset holds now, exact at once.
    long record_count();
    // The current record's place from 0 (-1 without one); set_position makes the record at
    // that place current (3001 outside 0 .. record_count() - 1).
    long position();
    void set_position(long position);

    // Finds in the recordset's order the first, next (after the current record), last or
    // previous record that meets the criteria, a condition in the engine's SQL ("Code=5",
    // "Name = 'x'") over the recordset's fields. A match becomes current; without one the
    // current record stays and no_match() is true. Faults of the criteria as for a query.
    bool find_first(std::string_view criteria);
    bool find_next(std::string_view criteria);
    bool find_last(std::string_view criteria);
    bool find_previous(std::string_view criteria);

    // The condition and order (fields with ASC or DESC, by commas) that the recordsets
    // reopened from this one get; they do not change this one. "" for none.
    void set_filter(std::string_view criteria);
    void set_sort(std::string_view order);
    const std::string& filter() const;
    const std::string& sort() const;
    // A new recordset of `kind` over this one's source, with its filter and sort, opened on
    // its first record. Bookmarks of this one are valid in it where they name its rows.
    std::unique_ptr<Recordset> reopen(Database::Kind kind = Database::Kind::Dynaset, int options = Database::None);

    // The current record's bookmark (3021 without one); go_to makes the record it names
    // current (3159 for a bookmark of another recordset or a record this one does not
    // hold, 3167 for a removed one). last_modified names the record last added or changed
    // through this recordset (3021 before any).
    Bookmark bookmark();
    void go_to(const Bookmark& mark);
    Bookmark last_modified() const;

    // The edit cycle. add_new starts a new record, edit an edit of the current one (3021
    // without one), both 3027 on a read-only recordset; reads then see the pending values.
    // update stores them (3020 without AddNew or Edit; 3022 for a duplicate key, kept
    // pending to be corrected and stored again); the record current before AddNew stays
    // current, and go_to(last_modified()) reaches the new one. cancel_update drops them
    // (3020 without an edit). remove deletes the current record (3021 without one, 3027
    // read-only): it then reads 3167 and move_next goes on to the record after it. Moving,
    // seeking, finding or closing drops a pending edit. Writes run on the handle's
    // connection, inside the workspace's transaction.
    void add_new();
    void edit();
    void update();
    void cancel_update();
    void remove();
    EditMode edit_mode() const;

    FieldList fields() { return FieldList(this); }
    Field operator[](std::string_view field) { return fields().find(field); }

    // After close every call but close is 3420.
    void close();
    bool is_open() const;

private:
    friend class Database;
    friend class Field;
    friend class FieldList;
    friend struct detail::RecordsetAccess;
    explicit Recordset(std::unique_ptr<detail::RecordsetState> state);
    std::unique_ptr<detail::RecordsetState> state_;
};

}  // namespace platform::dao
