// The engine's SQL as SQLite reads it: a lexer and rewriter over one statement, the SQL
// functions the rewritten text calls, and a per-handle cache of translations. Internal to
// platform_dao (not installed).
//
// What changes: [names] and bare names become quoted identifiers; "text" and 'text' become
// SQLite literals (never spliced values: a literal stays a literal) that compare case-blind;
// "/" divides exactly (5 / 2 is 2.5); \, Mod and ^ functions of ours in the engine's
// precedence; the engine's functions ours or SQLite's of the same meaning (any other is
// 3085); True/False -1/0; #date# (read in US English) the day number; & a concatenation
// that reads Null as ""; TOP n a LIMIT that keeps the rows tied with the n-th under ORDER BY
// (TOP n PERCENT too); DISTINCTROW a grouping by the rowids of the tables whose fields are
// shown; the storage's own catalogue and the layer's hidden table are no tables (3078);
// DELETE * / DELETE t.* FROM; UPDATE through an INNER JOIN becomes
// UPDATE ... FROM; SELECT ... INTO a make-table; PARAMETERS declares [name] parameters;
// every table reference (FROM, JOIN, sub-queries, INTO, UPDATE, DELETE, DROP) is qualified to
// the context's schema, or to the schema of the file an IN 'path' names, and a linked table
// read is its view; a comparison or NOT that is a value (a column, what SET and VALUES
// store) gives True as -1; + adds or joins by its operands' types (jet_add decides per row
// where they are known only then), and a value stored into a Yes/No field is never Null;
// the type of each column a select computes is worked out where its operands tell it. LIKE
// keeps its text: the connection's like() is the engine's (see register_jet_functions). The
// functions marked for export serve the layer's tests and benchmarks.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/dao/export.h"

namespace platform::dao::detail {

// A column of a table, as the translator learns it.
struct JetColumn {
    std::string name;
    FieldType type = FieldType::Memo;
    int size = 0;
    bool typed = false;  // declared by this layer (columns made elsewhere hold what they were given)
};
// What a table has of a column (or, asked for none, all its columns).
struct JetColumns {
    bool table = false;  // the table is there (a view's columns are not learned)
    std::vector<JetColumn> columns;
};

// What the translator knows of a value's type.
struct JetType {
    enum Kind : std::uint8_t { Unknown, Null, Number, Text, Date };
    Kind kind = Unknown;
    // The field type itself: a column's, or an aggregate's that keeps its column's type.
    bool exact = false;
    FieldType field = FieldType::Memo;
    int size = 0;
    // A select's `*` or `t.*`: as many columns as it shows.
    bool star = false;
};

struct TranslateContext {
    // The schema every table reference is qualified to ("main" on a connection of its own).
    std::string schema = "main";
    // The schema alias of the file an IN 'path' / IN "path" names (the path as written);
    // the caller attaches it (asked again for the same path when the text is prepared
    // again). Unset, or an empty alias: IN 'path' is 3251.
    std::function<std::string(const std::string& path)> other_schema;
    // Names taken as parameters besides those PARAMETERS declares (case-blind): what a first
    // prepare found to be no column. prepare_jet fills this itself.
    std::vector<std::string> parameters;
    // Tables of the context's schema that are read through a view (linked tables): the name
    // (case-blind) and the view's reference. prepare_jet fills this itself, asking `view_of`
    // for each table SQLite does not find ("" when the name is no such table).
    std::vector<std::pair<std::string, std::string>> views;
    std::function<std::string(const std::string& name)> view_of;
    // A column of a table in a schema, or all of them for an empty `column`: what `+` does
    // and what a computed column is follow its operands' types, and the bare names of a
    // DISTINCTROW select belong to the tables that have them. Unset: prepare_jet asks its
    // connection (table_columns); a plain translate knows no column, and such a select shows
    // every table's fields.
    std::function<JetColumns(const std::string& schema, const std::string& table, const std::string& column)>
        columns_of;
};

struct JetStatement {
    enum Kind { Select, Insert, Update, Delete, DropTable, MakeTable, Other };
    Kind kind = Other;
    // The SQLite text: one statement, no ";", parameters as ?1, ?2, ...
    std::string sql;
    // One entry per ?NNN in order: the name of a [name] parameter (as declared or as first
    // written), or "" for a positional "?" of the text.
    std::vector<std::string> parameters;
    // The paths IN names, as written, in order of appearance.
    std::vector<std::string> other_files;
    // SELECT: the outermost select makes groups (GROUP BY, HAVING, an aggregate function of
    // its own, not of a sub-query), so its rows are no table's rows.
    bool grouped = false;
    // SELECT, MakeTable, INSERT ... SELECT: what the translation knows of the type of each
    // item of the outermost select's columns (see result_type).
    std::vector<JetType> types;

    // INSERT, MakeTable, DropTable, Update, Delete: the table written, as named (no schema),
    // its schema (the context's, or the alias of an IN file) and the IN path ("" when none).
    std::string target;
    std::string target_schema;
    std::string target_file;
    // INSERT: the column list when the text gives one (as named).
    std::vector<std::string> columns;
    // INSERT ... SELECT and MakeTable: the translated SELECT alone (same parameter numbers
    // as `sql`). MakeTable's `sql` is a CREATE TABLE ... AS over it (which loses the types:
    // the caller makes the table itself from `source`).
    std::string source;
};

// Translates one statement. 3075 for a syntax error (an open literal, an unbalanced
// parenthesis, an unknown clause form, a date that is none, a function's wrong count of
// arguments), 3085 for a function it does not know, 3142 for text after the ending ";", 3251
// for IN 'path' without `other_schema`.
PLATFORM_DAO_API JetStatement translate(std::string_view jet, const TranslateContext& context);

// A criteria expression (Find, Filter: "Code=5", "Name = 'x'") as an SQLite expression for a
// WHERE clause, by the same rules (no table references to qualify; names are columns).
PLATFORM_DAO_API std::string translate_expression(std::string_view criteria, const TranslateContext& context);

// The type of result column `column` (of `count`) as the translation knows it, for a column
// that shows no table's column: an aggregate's that keeps its column's, a Date for date
// arithmetic and date literals, a Memo for computed texts. False when it is not known (the
// caller types the column by its values).
PLATFORM_DAO_API bool result_type(const JetStatement& statement, std::size_t column, std::size_t count,
                                  FieldType& type, int& size);

// Translations kept per handle, by text and schema, so that each text is translated (and
// its unknown names found) once. Statements naming other files are not kept: their
// aliases are chosen when they are attached. Bounded; the least recently used goes first,
// and its nodes serve the next text. The generation changes whenever a translation is
// replaced or let go, so a mark of where one was found stays good until then.
class PLATFORM_DAO_API JetCache {
    struct Entry {
        std::string schema;
        std::string jet;
        std::size_t hash = 0;
        JetStatement statement;
    };
    using List = std::list<Entry>;

public:
    static constexpr std::size_t kLimit = 256;
    // Where a translation was found, and when.
    struct Mark {
        std::uint64_t generation = 0;
        List::iterator at;
    };
    // The translation of a text, if kept (then the most recently used); `mark` is set to it.
    const JetStatement* find(std::string_view jet, std::string_view schema, Mark* mark = nullptr);
    // The translation a mark was set to, while the cache has replaced or let go of none since
    // (then the most recently used); nullptr otherwise.
    const JetStatement* recall(const Mark& mark);
    void keep(std::string_view jet, std::string_view schema, JetStatement statement);
    void clear() noexcept;
    std::uint64_t generation() const { return generation_; }

private:
    struct Key {
        std::string_view schema;
        std::string_view jet;
        std::size_t hash;
        bool operator==(const Key& o) const { return hash == o.hash && jet == o.jet && schema == o.schema; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept { return k.hash; }
    };
    static std::size_t hash_of(std::string_view jet, std::string_view schema);

    List entries_;  // least recently used first
    std::unordered_map<Key, List::iterator, KeyHash> index_;
    std::uint64_t generation_ = 1;  // a mark never set (0) is never good
};

// A statement prepared from the engine's text, with its translation.
struct PreparedJet {
    JetStatement statement;
    sqlite3_stmt* stmt = nullptr;  // the caller's to finalise (or keep)
};

// Translates (or takes from `cache`) and prepares the text on `db`. A name SQLite finds no
// column for is taken as a parameter, as the engine does, and the text prepared again, so
// `statement.parameters` counts them: the caller that has fewer values than that raises
// 3061 "Too few parameters. Expected n." (check_bound). A missing table is 3078 with its
// name, any other refusal 3075 with the text. `source` is the raising object.
PLATFORM_DAO_API PreparedJet prepare_jet(sqlite3* db, std::string_view jet, const TranslateContext& context,
                                         std::string_view source, JetCache* cache = nullptr);

// 3061 (n = the parameters without a value) when `bound` is below the statement's count.
PLATFORM_DAO_API void check_bound(const JetStatement& statement, std::size_t bound, std::string_view source);

// Readies a connection for translated text: double quotes are names only (SQLite's fallback
// to a text is off, so a missing column is never read as its own name), and the engine's
// SQL functions: like(pattern, text) for the LIKE operator (`*` `?` `#` `[...]` `[!...]`,
// case-blind; `%` and `_` are plain characters; the three-argument like of ESCAPE stays
// SQLite's), jet_ucase(x), jet_format(x, pattern) (the run time's Format),
// jet_datevalue(text) (the user's date order; the day number), jet_iif(c, a, b),
// jet_concat(a, b) (&), jet_add(a, b) (+ when its operands' types are known only per row:
// texts join, numbers add, a number and a numeric text add, a number and another text are
// 3464, Null gives Null), and the run time's functions and operators of jetfunctions.cpp.
// The translator writes UCase, Format, DateValue, IIf and the others as these.
PLATFORM_DAO_API void register_jet_functions(sqlite3* db);

}  // namespace platform::dao::detail
