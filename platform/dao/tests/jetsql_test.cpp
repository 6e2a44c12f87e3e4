// The engine's SQL: what each form of it returns or changes, on real files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/dao/jetsql.h"
#include "platform/dao/tests/dao_testing.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/tests/vb_testing.h"

namespace dao = platform::dao;
namespace jet = platform::dao::detail;
namespace vb = platform::vb;
using dao::FieldType;
using platform::com::Variant;
using Kind = dao::Database::Kind;

using namespace dao_testing;

namespace {

// Dates are day numbers with the time as a fraction, so the sum of a day and a time is one value.
// For example, 31 January 2020 is 43861 and the same day at 12 hours is 43861.5; the two are not
// equal, which the date cases below depend on.
Variant jet_date(int y, int m, int d, int h = 0) {
    return Variant::from_date(vb::DateSerial(y, m, d) + vb::TimeSerial(h, 0, 0));
}

// Layers (ID, Name, Selected, Code, Value, Last Changed), Areas (AreaID, LayerID, Name,
// Order) and a table "Scheme: A", filled with `layers` rows.
struct LayerRow {
    // Plain C++ types hold what every row has.
    int id;
    const char* name;
    bool selected;
    // Kept as Variants because a row may hold Null here, and Null has to reach the file as Null,
    // not as 0.
    Variant code, value, changed;
};

// Creates the file, fills it through recordsets and hands back the still open database. Only
// Layers varies with the argument: the rows of Areas and "Scheme: A" are the same in each file
// made here, whatever layers it holds.
std::shared_ptr<dao::Database> make_gis(const std::string& file, const std::vector<LayerRow>& layers) {
    auto db = dao::Engine::instance().create(path_of(file));
    dao::TableDef l("Layers");
    l.add_field("ID", FieldType::Long)
        .add_field("Name", FieldType::Text, 30)
        .add_field("Selected", FieldType::Boolean)
        .add_field("Code", FieldType::Long)
        .add_field("Value", FieldType::Double)
        .add_field("Last Changed", FieldType::Date);
    db->tables().append(l);
    dao::TableDef a("Areas");
    a.add_field("AreaID", FieldType::Long)
        .add_field("LayerID", FieldType::Long)
        .add_field("Name", FieldType::Text, 30)
        .add_field("Order", FieldType::Long);
    db->tables().append(a);
    dao::TableDef s("Scheme: A");
    s.add_field("Name", FieldType::Text, 10);
    db->tables().append(s);

    // Each row is written between add_new and update: the first starts an empty row, the
    // assignments fill it, and the second stores it. Values set without the closing update would
    // not become a row.
    auto rs = db->open_recordset("Layers");
    for (const auto& r : layers) {
        rs->add_new();
        (*rs)["ID"].set_value(Variant(r.id));
        (*rs)["Name"].set_value(text(r.name));
        (*rs)["Selected"].set_value(Variant(r.selected));
        (*rs)["Code"].set_value(r.code);
        (*rs)["Value"].set_value(r.value);
        (*rs)["Last Changed"].set_value(r.changed);
        rs->update();
    }
    auto areas = db->open_recordset("Areas");
    // Chosen for the joins. Layer 1 has two areas, layer 3 has one, layers 2 and 4 have none, and
    // layer 9 does not exist, so "Orphan" matches nothing. The Order values run against AreaID for
    // the first two, so sorting by [Order] gives South before North and shows that the column, not
    // a constant or the row order, was used.
    const struct {
        int id, layer;
        const char* name;
        int order;
    } kAreas[] = {{10, 1, "North", 2}, {11, 1, "South", 1}, {12, 3, "East", 3}, {13, 9, "Orphan", 4}};
    for (const auto& r : kAreas) {
        areas->add_new();
        (*areas)["AreaID"].set_value(Variant(r.id));
        (*areas)["LayerID"].set_value(Variant(r.layer));
        (*areas)["Name"].set_value(text(r.name));
        (*areas)["Order"].set_value(Variant(r.order));
        areas->update();
    }
    auto scheme = db->open_recordset("Scheme: A");
    scheme->add_new();
    scheme->fields().at(0).set_value(text("a1"));
    scheme->update();
    return db;
}

// Each row carries an edge case that expected results count on: a quote in "O'Brien"; "%" and "_",
// which are wildcards in SQLite's own LIKE; Code 5 twice, for DISTINCT and GROUP BY; Nulls in
// Code, Value and the date; and row 4 with the date of row 1 but at noon. A change to a value here
// changes expected rows in several tests.
const std::vector<LayerRow> kLayers = {
    {1, "Roads", true, Variant(5), Variant(1.5), jet_date(2020, 1, 31)},
    {2, "O'Brien", false, Variant(7), Variant(2.25), jet_date(2021, 6, 15)},
    {3, "Rivers 100%", true, Variant(5), Variant::null(), Variant::null()},
    {4, "rail_ways", false, Variant::null(), Variant(10.0), jet_date(2020, 1, 31, 12)},
};

// A connection of the test's own with both files attached ("trevast", "config") and the
// engine's functions, for the statements that change rows.
class TwoFiles {
public:
    // The main database is empty and in memory, so a table is found only through one of the
    // attached schemas. Functions registered on a connection serve its attached files too, so one
    // registration is enough. The checks are EXPECT because gtest's ASSERT macros return from the
    // function and cannot be used in a constructor.
    TwoFiles() {
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        jet::register_jet_functions(db_);
        for (const char* name : {"trevast", "config"}) {
            const std::string sql = "ATTACH DATABASE '" + path_of(std::string(name) + ".mdb") + "' AS " + name;
            EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
    }
    // SQLite refuses to close a connection that still has open statements; run finalizes its own
    // before it returns, so none are left here.
    ~TwoFiles() { sqlite3_close(db_); }
    // The object owns the connection; a copy would close it a second time.
    TwoFiles(const TwoFiles&) = delete;
    TwoFiles& operator=(const TwoFiles&) = delete;

    // Runs a statement on `schema`'s file, IN 'config.mdb' naming the other one; the rows
    // it changed.
    int run(const std::string& schema, const std::string& sql) {
        // The context tells the translator which schema plain table names belong to and how a path
        // after IN becomes a schema. An empty answer means the path is not attached, and the
        // statement then fails with 3251, as 'elsewhere.mdb' does below.
        jet::TranslateContext context;
        context.schema = schema;
        context.other_schema = [](const std::string& path) { return path == "config.mdb" ? "config" : ""; };
        auto prepared = jet::prepare_jet(db_, sql, context, "DAO.Database");
        // Ownership is taken before check_bound, which can throw; the statement is finalized on
        // that path too.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(prepared.stmt, sqlite3_finalize);
        // No values are supplied here, so a statement with a parameter has to stop at this point
        // with 3061. SQLite itself would run it with the parameter read as NULL and could change
        // rows.
        jet::check_bound(prepared.statement, 0, "DAO.Database");
        // One step runs a changing statement to its end. A statement that returned rows would
        // answer SQLITE_ROW instead and fail the check.
        const int rc = sqlite3_step(stmt.get());
        EXPECT_EQ(rc, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db_);
        // SQLite sets this count for INSERT, UPDATE and DELETE only; after DROP TABLE it still
        // holds an earlier number, so callers ignore the result there.
        return sqlite3_changes(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

// gtest builds a new fixture for each test, so rows changed by one test are not seen by the next.
class JetSql : public ::testing::Test {
protected:
    // Both files have a Layers table with an ID 1, but four rows against one. A statement that
    // reached the wrong file would therefore show in its row count.
    void SetUp() override {
        trevast = make_gis("trevast.mdb", kLayers);
        config = make_gis("config.mdb", {{1, "Config layer", false, Variant(1), Variant(0.0), Variant::null()}});
    }
    // Pinned as a member so that it is in force before SetUp runs, and declared first so that it
    // outlives the databases. Expected texts such as "2.25" and "31/01/20" depend on it, as does
    // the day-first reading of DateValue("31/01/2020").
    vb::testing::PinnedLocale locale{vb::testing::dotLocale()};
    std::shared_ptr<dao::Database> trevast, config;
};

}  // namespace

// Each row comes back as one text with its fields joined by "|" and a Null field written as
// "Null". An empty list means that the statement is valid but finds nothing.
TEST_F(JetSql, SelectsReturnTheEnginesRows) {
    struct Case {
        const char* sql;
        std::vector<std::string> rows;
    };
    // Some results worked out: Code & Code + 1 is 5 & 6, hence "56"; -Code / 2 / 5 is -2.5 / 5,
    // hence -0.5; (ID = 1) * 2 is -1 * 2, hence -2; ID = 3 --1 is ID = 3 + 1, hence row 4. A Null
    // comparison is neither true nor false: Code = 5 gives Null for row 4, and NOT (Code = 5)
    // leaves that row out as well. AND binds before OR, so Null & Null IS NULL adds row 3 alone.
    const std::vector<Case> cases = {
        // Names in brackets, with blanks, colons and reserved words.
        {"SELECT [Name], [Last Changed] FROM [Layers] WHERE [ID] = 1", {"Roads|31/01/20"}},
        {"SELECT [Name] FROM [Scheme: A]", {"a1"}},
        {"SELECT Name, [Order] FROM Areas WHERE [Order] < 3 ORDER BY [Order]", {"South|1", "North|2"}},
        {"SELECT [Value] FROM Layers WHERE ID = 2", {"2.25"}},
        // Literals in either quote.
        {"SELECT ID FROM Layers WHERE Name = \"O'Brien\"", {"2"}},
        {"SELECT ID FROM Layers WHERE Name = 'O''Brien'", {"2"}},
        {"SELECT ID FROM Layers WHERE Name = \"say \"\"hi\"\"\" OR Name = 'ROADS'", {"1"}},
        // Yes/No fields hold -1 and 0.
        {"SELECT ID FROM Layers WHERE Selected = True ORDER BY ID", {"1", "3"}},
        {"SELECT ID FROM Layers WHERE Selected = FALSE ORDER BY ID", {"2", "4"}},
        {"SELECT ID FROM Layers WHERE Selected <> -1 ORDER BY ID", {"2", "4"}},
        // LIKE: the engine's wildcards, case-blind; "%" and "_" are plain characters.
        {"SELECT ID FROM Layers WHERE Name LIKE 'r*' ORDER BY ID", {"1", "3", "4"}},
        {"SELECT ID FROM Layers WHERE Name LIKE '*100%'", {"3"}},
        {"SELECT ID FROM Layers WHERE Name LIKE 'r%'", {}},
        {"SELECT ID FROM Layers WHERE Name LIKE 'ra?l_ways'", {"4"}},
        {"SELECT ID FROM Layers WHERE Name LIKE 'ra?l?ways' AND Name NOT LIKE 'rail[!_]*'", {"4"}},
        {"SELECT ID FROM Layers WHERE Name LIKE 'rail[_]ways' AND Name LIKE 'RAIL[*_]WAYS'", {"4"}},
        {"SELECT ID FROM Layers WHERE Name LIKE '*###*'", {"3"}},
        {"SELECT ID FROM Layers WHERE Name LIKE '[!r]*'", {"2"}},
        {"SELECT ID FROM Layers WHERE Name LIKE '[n-p]*'", {"2"}},
        {"SELECT ID FROM Layers WHERE UCase(Name) LIKE 'R*S' ORDER BY ID", {"1", "4"}},
        {"SELECT ID FROM Layers WHERE 'ROADS' LIKE Name", {"1"}},
        // A number is matched as the text it reads as (10.0 as "10").
        {"SELECT ID FROM Layers WHERE [Value] LIKE '10' OR [Value] LIKE '2.2*' ORDER BY ID", {"2", "4"}},
        {"SELECT ID FROM Layers WHERE Code LIKE '5' AND 7.5 LIKE '7.#' ORDER BY ID", {"1", "3"}},
        // Texts compare case-blind also when no column is compared; "/" divides exactly.
        {"SELECT ID FROM Layers WHERE UCase(Name) = 'roads' OR Name & '!' IN ('o''brien!')", {"1", "2"}},
        {"SELECT Code / 2, 7 / 2 * 2, -Code / 2 / 5 FROM Layers WHERE ID = 1", {"2.5|7|-0.5"}},
        // The engine's functions.
        {"SELECT UCASE(Name) AS U FROM Layers WHERE ID = 2", {"O'BRIEN"}},
        {"SELECT Format([Value] * 2, \"0.0\") AS F FROM Layers WHERE ID = 1", {"3.0"}},
        {"SELECT Format(Code, '000') FROM Layers WHERE ID = 1", {"005"}},
        {"SELECT ID FROM Layers WHERE [Last Changed] = DateValue(\"31/01/2020\")", {"1"}},
        {"SELECT IIf(Selected, 'yes', 'no') AS S, IIf(Code > 5, Code, Null) FROM Layers WHERE ID < 3 ORDER BY ID",
         {"yes|Null", "no|7"}},
        // A comparison or a logical operator gives True as -1, as a value too.
        {"SELECT Code = 5, NOT Selected, Code IS NULL AS N, Name LIKE 'R*' OR ID > 1, (ID = 1) * 2 FROM Layers "
         "WHERE ID IN (1, 4) ORDER BY ID",
         {"-1|0|0|-1|-2", "Null|-1|-1|-1|0"}},
        {"SELECT IIf(Code = 5, 'five', 'other') FROM Layers WHERE NOT (Code = 5) AND Code > 0", {"other"}},
        // #date# literals, month first, with a time.
        {"SELECT ID FROM Layers WHERE [Last Changed] = #1/31/2020#", {"1"}},
        {"SELECT ID FROM Layers WHERE [Last Changed] = #2020-01-31 12:00#", {"4"}},
        // A day first when the month cannot be one; a year first when written with four digits.
        {"SELECT ID FROM Layers WHERE [Last Changed] IN (#31/1/2020#, #2021/6/15#, #1/31/2020 12:00:00#) ORDER BY ID",
         {"1", "2", "4"}},
        {"SELECT ID FROM Layers WHERE [Last Changed] BETWEEN #1/1/2021# AND #12/31/2021 11:30 PM#", {"2"}},
        // & joins texts, a Null as nothing; + and - bind before it.
        {"SELECT Name & '-' & Code AS L FROM Layers WHERE ID IN (1, 4) ORDER BY ID", {"Roads-5", "rail_ways-"}},
        {"SELECT Code & Code + 1 FROM Layers WHERE ID = 1", {"56"}},
        {"SELECT ID FROM Layers WHERE Name & '' = 'Roads' OR Null & Null IS NULL AND ID = 3", {"1", "3"}},
        // TOP n, DISTINCT, DISTINCTROW.
        {"SELECT TOP 2 Name FROM Layers ORDER BY ID DESC", {"rail_ways", "Rivers 100%"}},
        {"SELECT DISTINCT Code FROM Layers WHERE Code IS NOT NULL ORDER BY Code ASC", {"5", "7"}},
        {"SELECT DISTINCTROW Name FROM Layers WHERE ID = 1", {"Roads"}},
        // Aggregates and computed columns with AS.
        {"SELECT Count(ID) AS Tally, Max(ID) AS MaxID, COUNT(*) FROM Layers", {"4|4|4"}},
        {"SELECT Count(Code) AS Tally FROM Layers GROUP BY Code HAVING Count(Code) > 1", {"2"}},
        {"SELECT [Value] * 2 AS Xunits, '26' As AreaID FROM Layers WHERE ID = 2", {"4.5|26"}},
        // Joins.
        {"SELECT Layers.Name, Areas.Name AS AreaName FROM Layers LEFT JOIN Areas ON Layers.ID = Areas.LayerID "
         "WHERE Layers.ID <= 2 ORDER BY Layers.ID, Areas.AreaID",
         {"Roads|North", "Roads|South", "O'Brien|Null"}},
        {"SELECT Areas.Name FROM Layers, Areas WHERE Layers.ID = Areas.LayerID AND Layers.Code = 5 "
         "ORDER BY Areas.AreaID",
         {"North", "South", "East"}},
        {"SELECT A.Name FROM (Layers AS L INNER JOIN Areas A ON L.ID = A.LayerID) WHERE L.ID = 3", {"East"}},
        // Sub-queries, IN, IS NULL.
        {"SELECT Name FROM Areas WHERE NOT EXISTS (Select * FROM Layers WHERE Layers.ID = Areas.LayerID)",
         {"Orphan"}},
        {"SELECT ID FROM Layers WHERE ID IN (SELECT LayerID FROM Areas) ORDER BY ID", {"1", "3"}},
        {"SELECT ID FROM Layers WHERE [Value] IS NULL OR Code IS NULL ORDER BY ID", {"3", "4"}},
        {"SELECT N FROM (SELECT Name AS N FROM Layers WHERE ID = 1) AS T", {"Roads"}},
        {"SELECT Areas.* FROM Areas WHERE AreaID = 10", {"10|1|North|2"}},
        {"SELECT Name FROM Layers WHERE ID = 1 UNION SELECT Name FROM Areas WHERE AreaID = 13 ORDER BY 1",
         {"Orphan", "Roads"}},
        // A trailing ";"; "--" is two minus signs, never a comment.
        {"SELECT Name FROM Layers WHERE ID = 1;", {"Roads"}},
        {"SELECT Name FROM Layers WHERE ID = 3 --1", {"rail_ways"}},
    };
    // An error thrown by one statement is recorded as a failure of that case and the loop goes on;
    // uncaught, it would end the test and hide the results of the cases after it.
    for (const auto& c : cases) {
        try {
            // The lists are compared in order too. A case with several rows and no ORDER BY
            // expects them in the order the table is read.
            EXPECT_EQ(select_rows(*trevast, c.sql), c.rows) << c.sql;
        } catch (const dao::Error& e) {
            ADD_FAILURE() << c.sql << ": " << e.number() << " " << e.description();
        }
    }
}

// Names that are no column are parameters: bound when values come, 3061 otherwise.
TEST_F(JetSql, ParametersAreNamedOrUnknownNames) {
    // The values are given in the order of the declaration: the name first, then the least ID.
    const std::string declared = "PARAMETERS [Which Name] Text (30), Least Long; "
                                 "SELECT ID FROM Layers WHERE Name = [Which Name] AND ID >= Least";
    // The values hold quotes, brackets and SQL text. Bound as parameters they are compared as
    // whole texts and never become part of the statement, so only "O'Brien", which is a real name,
    // finds a row. Least is 0, so the ID condition excludes nothing.
    for (const char* hostile : {"O'Brien", "x]; DROP TABLE Layers --", "Roads' OR '1'='1"}) {
        const auto rows = select_rows(*trevast, declared, {text(hostile), Variant(0)});
        EXPECT_EQ(rows, std::string_view(hostile) == "O'Brien" ? std::vector<std::string>{"2"}
                                                                : std::vector<std::string>{})
            << hostile;
    }
    // The two spellings are one parameter, since names match case-blind, and one value serves
    // both: ID = 2 or ID = 2 + 1.
    EXPECT_EQ(select_rows(*trevast, "SELECT ID FROM Layers WHERE ID = [Wanted] OR ID = [wanted] + 1", {Variant(2)}),
              (std::vector<std::string>{"2", "3"}));

    // The number in 3061 counts the parameters left without a value, whether they are unknown
    // names, a qualified name such as Layers.Nope, or declared ones. A missing table is reported
    // as 3078 even when a column of it is named as well. One entry borrows the buffer of
    // `declared`, which must stay alive and unchanged while the table is used.
    const struct {
        const char* sql;
        int number;
        std::string description;
    } errors[] = {
        {"SELECT Missing FROM Layers", 3061, "Too few parameters. Expected 1."},
        {"SELECT ID FROM Layers WHERE Nothing = 1 AND [No Such] = 2 AND Layers.Nope = 3", 3061,
         "Too few parameters. Expected 3."},
        {declared.c_str(), 3061, "Too few parameters. Expected 2."},
        {"SELECT * FROM Nowhere", 3078, "Couldn't find input table or query 'Nowhere'."},
        {"SELECT Layers.Name FROM Layers INNER JOIN [No Areas] ON Layers.ID = [No Areas].ID", 3078,
         "Couldn't find input table or query 'No Areas'."},
        {"SELECT * FROM Layers WHERE (Name = 'x'", 3075,
         "Syntax error (missing operator) in query expression 'SELECT * FROM Layers WHERE (Name = 'x''."},
    };
    for (const auto& e : errors) {
        const auto got = jet_error([&] { select_rows(*trevast, e.sql); });
        EXPECT_EQ(got.number, e.number) << e.sql;
        EXPECT_EQ(got.description, e.description) << e.sql;
    }
    // Nesting deep enough to exhaust a stack is refused, not followed.
    const std::string deep = "SELECT " + std::string(100000, '(') + "1" + std::string(100000, ')') + " FROM Layers";
    EXPECT_EQ(jet_error([&] { select_rows(*trevast, deep); }).number, 3075);
    // Parentheses around tables nest separately from those in expressions, so the depth limit has
    // to hold in the FROM clause too.
    const std::string deep_from = "SELECT * FROM " + std::string(100000, '(') + "Layers" + std::string(100000, ')');
    EXPECT_EQ(jet_error([&] { select_rows(*trevast, deep_from); }).number, 3075);
    // The limit must still let ordinary nesting through, here four levels around a column and two
    // around a table.
    EXPECT_EQ(select_rows(*trevast, "SELECT ((((ID)))) FROM ((Layers)) WHERE ID = 1"), std::vector<std::string>{"1"});

    // What SQLite would read as its own parameters, comments or blobs never reaches it.
    for (const char* sql : {"SELECT :x FROM Layers", "SELECT @x FROM Layers", "SELECT $x FROM Layers",
                            "SELECT ID FROM Layers WHERE ID = 1 /* x */", "SELECT #13/45/2020# FROM Layers",
                            "SELECT #1/2/2020 FROM Layers", "SELECT [Name FROM Layers", "SELECT TOP x Name FROM Layers",
                            "SELECT Name FROM Layers WHERE", "SELECT Name FROM Layers WHERE Name & = 'x'"})
        EXPECT_EQ(jet_error([&] { select_rows(*trevast, sql); }).number, 3075) << sql;
}

// DateValue reads the user's order of day and month.
TEST_F(JetSql, DateValueFollowsTheUsersDateOrder) {
    // The time in the text is dropped: DateValue gives the day alone, so 10:30 comes out as 00:00.
    // Day first, 02/01 is 2 January; month first, it is 1 February.
    const std::string sql = "SELECT Format(DateValue('02/01/2020 10:30'), 'yyyy-mm-dd hh:nn') FROM Layers WHERE ID = 1";
    EXPECT_EQ(select_rows(*trevast, sql), std::vector<std::string>{"2020-01-02 00:00"});
    auto month_first = vb::testing::dotLocale();
    month_first.shortDatePattern = "MM/dd/yyyy";
    // The same text now runs on the same open database under the other date order. The answer has
    // to follow the locale in force at the time of the call, so nothing kept from the first run
    // may fix the date.
    vb::testing::PinnedLocale pinned(month_first);
    EXPECT_EQ(select_rows(*trevast, sql), std::vector<std::string>{"2020-02-01 00:00"});
    // The statement is well formed, so text that is no date is an invalid argument, 3001, and not
    // the syntax error 3075 that a malformed #date# literal gives.
    EXPECT_EQ(jet_error([&] { select_rows(*trevast, "SELECT DateValue('no date') FROM Layers"); }).number, 3001);
}

// The statements that change rows, on one connection with both files attached, each
// qualified to its own file: CONFIG's Layers is never TREVAST's.
TEST_F(JetSql, WritesChangeTheirOwnFileOnly) {
    // The fixture's own handles are closed first, so the files are changed through the connection
    // of TwoFiles alone.
    trevast->close();
    config->close();
    TwoFiles files;
    // The checks below open the files by path, apart from the connection that writes. They see
    // committed data only, so they also show that each statement was finished and stored by the
    // time run returned.
    const auto trevast_file = path_of("trevast.mdb"), config_file = path_of("config.mdb");

    // The steps from here on build on each other: the rows and counts expected later depend on
    // each change made before. This one empties the Layers of config, which the insert across
    // files fills again.
    EXPECT_EQ(files.run("config", "DELETE * FROM Layers;"), 1);
    EXPECT_EQ(sqlite3_cli(config_file, "SELECT count(*) FROM Layers"), "0");
    EXPECT_EQ(sqlite3_cli(trevast_file, "SELECT count(*) FROM Layers"), "4");

    // Only "Rivers 100%" ends in those characters. Layers keeps rows 1, 2 and 4, which is the
    // count of 3 seen later, and the area "East" loses its layer.
    EXPECT_EQ(files.run("trevast", "DELETE FROM [Layers] WHERE Name LIKE '*100%'"), 1);
    // A Yes/No field set from a comparison or NOT holds -1 for True, as the engine stores it.
    EXPECT_EQ(files.run("trevast", "UPDATE Layers SET Selected = NOT Selected, Code = Code WHERE ID <= 2"), 2);
    // Row 1 was True and becomes 0, row 2 was False and becomes -1. The "=" in Code = Code is an
    // assignment, so both codes stay as they were.
    EXPECT_EQ(sqlite3_cli(trevast_file, "SELECT Selected FROM Layers WHERE ID <= 2 ORDER BY ID"), "0\n-1");
    // Row 1 meets ID = 1; row 2 meets neither condition, as its Code is 7. Layer 1 is selected
    // again, which the update through the join needs.
    EXPECT_EQ(files.run("trevast", "UPDATE Layers SET Selected = (ID = 1) OR Code IS NULL WHERE ID <= 2"), 2);
    EXPECT_EQ(sqlite3_cli(trevast_file, "SELECT Selected FROM Layers WHERE ID <= 2 ORDER BY ID"), "-1\n0");
    // The column may be named with its table in front. Code goes from 7 to 8, the value that the
    // later Code > 5 and Code + 100 steps rest on.
    EXPECT_EQ(files.run("trevast", "UPDATE Layers SET Layers.Name = \"O'Neil\", Code = Code + 1 WHERE ID = 2"), 1);
    EXPECT_EQ(sqlite3_cli(trevast_file, "SELECT ID, Name, Code FROM Layers ORDER BY ID"),
              "1|Roads|5\n2|O'Neil|8\n4|rail_ways|");
    // Through a join: the table the assignments name is written.
    EXPECT_EQ(files.run("trevast", "UPDATE Layers INNER JOIN Areas ON Layers.ID = Areas.LayerID "
                                   "SET Areas.Name = Layers.Name & '/' & Areas.Name WHERE Layers.Selected = True"),
              2);
    // Layer 1 is the only one selected, and areas 10 and 11 belong to it, so two rows change. The
    // right side reads the area's old name: 'Roads' & '/' & 'North' gives "Roads/North".
    EXPECT_EQ(sqlite3_cli(trevast_file, "SELECT Name FROM Areas ORDER BY AreaID"), "Roads/North\nRoads/South\nEast\nOrphan");
    EXPECT_EQ(files.run("trevast", "INSERT INTO Areas (AreaID, LayerID, [Name]) "
                                   "SELECT Layers.ID + 20, Layers.ID, Layers.Name FROM Layers, Areas "
                                   "WHERE Layers.ID = Areas.LayerID AND Areas.AreaID = 10"),
              1);
    // The join with area 10 yields one row, for layer 1, so the new AreaID is 1 + 20. Order is not
    // in the column list and stays Null, printed as nothing after the last "|".
    EXPECT_EQ(sqlite3_cli(trevast_file, "SELECT AreaID, LayerID, Name, \"Order\" FROM Areas WHERE AreaID > 20"),
              "21|1|Roads|");
    // With a comma join the assignment alone decides that Areas is written. Three rows change,
    // areas 10 and 11 and the 21 just inserted, each taking Code 5 from layer 1.
    EXPECT_EQ(files.run("trevast", "UPDATE Layers, Areas SET Areas.[Order] = Layers.Code "
                                   "WHERE Layers.ID = Areas.LayerID AND Layers.ID = 1"),
              3);
    EXPECT_EQ(sqlite3_cli(trevast_file, "SELECT AreaID, \"Order\" FROM Areas WHERE LayerID = 1 ORDER BY AreaID"),
              "10|5\n11|5\n21|5");
    // Into the other file, by position here (the caller matches columns by name).
    EXPECT_EQ(files.run("trevast", "INSERT INTO Layers IN 'config.mdb' SELECT * FROM Layers WHERE ID < 3"), 2);
    // IN after the target names the file written to, while the SELECT still reads from trevast:
    // the name "O'Neil" exists only there. The target was emptied at the start, so these are its
    // only rows.
    EXPECT_EQ(sqlite3_cli(config_file, "SELECT ID, Name FROM Layers ORDER BY ID"), "1|Roads\n2|O'Neil");
    EXPECT_EQ(sqlite3_cli(trevast_file, "SELECT count(*) FROM Layers"), "3");
    // The result is ignored because creating a table is checked by its content. Only row 2, with
    // Code 8, is above 5.
    files.run("trevast", "SELECT Name, Code INTO Copy IN 'config.mdb' FROM Layers WHERE Code > 5");
    EXPECT_EQ(sqlite3_cli(config_file, "SELECT Name, Code FROM Copy"), "O'Neil|8");
    // Read from the other file (the table is there alone).
    EXPECT_EQ(files.run("trevast", "INSERT INTO Areas (AreaID, Name) SELECT Code + 100, Name FROM Copy IN 'config.mdb'"),
              1);
    // Here IN follows the FROM clause, so it names the file read from, and Areas is still the one
    // in trevast. The new AreaID is 8 + 100.
    EXPECT_EQ(sqlite3_cli(trevast_file, "SELECT Name FROM Areas WHERE AreaID = 108"), "O'Neil");
    files.run("config", "DROP TABLE [Copy]");
    EXPECT_EQ(sqlite3_cli(config_file, "SELECT count(*) FROM sqlite_master WHERE name = 'Copy'"), "0");
    // The name holds a colon and a blank, so it has to stay quoted all the way to SQLite.
    files.run("trevast", "DROP TABLE [Scheme: A]");
    EXPECT_EQ(sqlite3_cli(trevast_file, "SELECT count(*) FROM sqlite_master WHERE name = 'Scheme: A'"), "0");

    // A bracketed name that is no column counts as a parameter in a changing statement too, and
    // the update stops before it touches a row.
    EXPECT_EQ(jet_error([&] { files.run("trevast", "UPDATE Layers SET Code = [New Code]"); }).description,
              "Too few parameters. Expected 1.");
    // Areas exists in config, so only the column is unknown and this is 3061; with an unknown
    // table it is 3078.
    EXPECT_EQ(jet_error([&] { files.run("config", "DELETE FROM Areas WHERE Gone = 1"); }).number, 3061);
    EXPECT_EQ(jet_error([&] { files.run("config", "DELETE FROM Nowhere"); }).number, 3078);
    EXPECT_EQ(jet_error([&] { files.run("trevast", "INSERT INTO Layers IN 'elsewhere.mdb' SELECT * FROM Layers"); }).number,
              3251);
    // None of the refused statements left a change in the number of rows; the refused insert would
    // have added to the 3.
    EXPECT_EQ(sqlite3_cli(trevast_file, "SELECT count(*) FROM Layers"), "3");
}

// What a statement tells its caller: kind, the table written, the other file, the SELECT it
// reads from, its parameters in number order.
TEST(JetTranslate, StatementsDescribeWhatTheyWrite) {
    // No database is opened in this test: the translation works from the text and this context
    // alone. Without a catalogue to ask, an unlisted name is taken as a column and comes out
    // quoted.
    jet::TranslateContext context;
    context.schema = "s1";
    context.other_schema = [](const std::string& path) { return path == "C:\\Data\\CONFIG.MDB" ? "s2" : ""; };
    using K = jet::JetStatement;
    // For a SELECT the target fields stay empty; target_file is the path as written. In an UPDATE
    // through a join, the join condition moves into WHERE, each part in parentheses so that an OR
    // inside one cannot spread. The minus before a comparison turns SQLite's 1 into -1. TOP with
    // ORDER BY uses rank() so that ties are kept: for values 3, 3, 4, TOP 1 gives both 3s, where
    // LIMIT 1 would give one.
    const struct {
        const char* jet;
        K::Kind kind;
        const char* target;
        const char* schema;
        const char* file;
        const char* sql;
    } cases[] = {
        {"SELECT * FROM Layers", K::Select, "", "", "", "SELECT * FROM \"s1\".\"Layers\""},
        {"INSERT INTO Layers IN \"C:\\Data\\CONFIG.MDB\" SELECT * From Layers", K::Insert, "Layers", "s2",
         "C:\\Data\\CONFIG.MDB", "INSERT INTO \"s2\".\"Layers\" SELECT * FROM \"s1\".\"Layers\""},
        {"SELECT * INTO [New T] IN 'C:\\Data\\CONFIG.MDB' FROM T", K::MakeTable, "New T", "s2", "C:\\Data\\CONFIG.MDB",
         "CREATE TABLE \"s2\".\"New T\" AS SELECT * FROM \"s1\".\"T\""},
        {"DELETE FROM T", K::Delete, "T", "s1", "", "DELETE FROM \"s1\".\"T\""},
        {"DELETE T.* FROM T WHERE T.A = 1", K::Delete, "T", "s1", "", "DELETE FROM \"s1\".\"T\" WHERE \"T\".\"A\" = 1"},
        {"UPDATE T SET T.A = 1", K::Update, "T", "s1", "", "UPDATE \"s1\".\"T\" SET \"A\" = 1"},
        // A value that is a comparison is the engine's -1 or 0; a condition stays as written.
        {"UPDATE T SET A = B > 1, C = Not C WHERE C = 2 AND (D = 3)", K::Update, "T", "s1", "",
         "UPDATE \"s1\".\"T\" SET \"A\" = -(\"B\" > 1), \"C\" = -(NOT \"C\") WHERE (\"C\" = 2 AND (\"D\" = 3))"},
        {"UPDATE (Layers AS l INNER JOIN Areas a ON l.ID = a.LayerID) SET A.Name = l.Name WHERE l.ID = 1", K::Update,
         "Areas", "s1", "",
         "UPDATE \"s1\".\"Areas\" AS \"a\" SET \"Name\" = \"l\".\"Name\" FROM \"s1\".\"Layers\" AS \"l\" "
         "WHERE (\"l\".\"ID\" = \"a\".\"LayerID\") AND (\"l\".\"ID\" = 1)"},
        {"DROP TABLE [x]", K::DropTable, "x", "s1", "", "DROP TABLE \"s1\".\"x\""},
        // TOP without ORDER BY is a LIMIT; under one, an operand reads its rows ranked.
        {"SELECT TOP 3 A FROM T WHERE B IN (SELECT TOP 1 C FROM U ORDER BY C)", K::Select, "", "", "",
         "SELECT \"A\" FROM \"s1\".\"T\" WHERE \"B\" IN (SELECT \"dao$1\" FROM (SELECT *, rank() OVER (ORDER BY "
         "\"dao$k1\") AS \"dao$rank\" FROM (SELECT \"C\" AS \"dao$1\", (\"C\") AS \"dao$k1\" FROM \"s1\".\"U\")) "
         "WHERE \"dao$rank\" <= 1 ORDER BY \"dao$rank\") LIMIT 3"},
    };
    for (const auto& c : cases) {
        const auto st = jet::translate(c.jet, context);
        EXPECT_EQ(st.kind, c.kind) << c.jet;
        EXPECT_EQ(st.target, c.target) << c.jet;
        EXPECT_EQ(st.target_schema, c.schema) << c.jet;
        EXPECT_EQ(st.target_file, c.file) << c.jet;
        EXPECT_EQ(st.sql, c.sql) << c.jet;
    }
    const auto made = jet::translate("SELECT A, B INTO T2 FROM T WHERE A = ?", context);
    // The source is the SELECT without its INTO part, for a caller that reads the rows itself. A
    // bare "?" is given an explicit number.
    EXPECT_EQ(made.source, "SELECT \"A\", \"B\" FROM \"s1\".\"T\" WHERE \"A\" = ?1");
    const auto ins = jet::translate("INSERT INTO T (A, T.B) SELECT X, Y FROM U", context);
    // The table prefix is removed from T.B. Columns and source run in step: A takes X and B takes
    // Y.
    EXPECT_EQ(ins.columns, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ins.source, "SELECT \"X\", \"Y\" FROM \"s1\".\"U\"");

    // A copy, so that the name added here does not turn a column into a parameter in the later
    // cases, which use `context`.
    jet::TranslateContext unknown = context;
    unknown.parameters = {"Late"};
    const auto p = jet::translate("PARAMETERS B Long, [A b] Text; SELECT * FROM T WHERE X = Late AND Y = [a B] "
                                  "AND Z = ? AND W = b AND V = late",
                                  unknown);
    // Declared names are numbered first, in their order, then the others as they appear: B is 1, A
    // b is 2, Late is 3 and the nameless "?" is 4 with an empty name. A repeated name in any
    // letter case takes the number it already has, so `late` is ?3 again. Values bound by position
    // rely on this order.
    EXPECT_EQ(p.parameters, (std::vector<std::string>{"B", "A b", "Late", ""}));
    EXPECT_EQ(p.sql, "SELECT * FROM \"s1\".\"T\" WHERE \"X\" = ?3 AND \"Y\" = ?2 AND \"Z\" = ?4 AND \"W\" = ?1 AND "
                     "\"V\" = ?3");
    // An empty context has no way to resolve a path, so IN is refused as unsupported.
    EXPECT_EQ(jet_error([] { jet::translate("SELECT * FROM T IN 'x.mdb'", {}); }).number, 3251);
    // One table is written: assignments to two, or an outer join, are not supported.
    EXPECT_EQ(jet_error([&] { jet::translate("UPDATE A INNER JOIN B ON A.K = B.K SET A.X = 1, B.Y = 2", context); })
                  .number,
              3251);
    EXPECT_EQ(jet_error([&] { jet::translate("UPDATE A LEFT JOIN B ON A.K = B.K SET A.X = B.Y", context); }).number,
              3251);
    // C is no table of this UPDATE, so the statement is malformed, 3075, rather than unsupported,
    // 3251.
    EXPECT_EQ(jet_error([&] { jet::translate("UPDATE A SET C.X = 1", context); }).number, 3075);
    // TOP on a select of a UNION: SQLite's LIMIT would apply to the whole union.
    for (const char* sql : {"SELECT TOP 1 A FROM T UNION SELECT B FROM U",
                            "SELECT A FROM T UNION SELECT TOP 1 B FROM U ORDER BY 1",
                            "SELECT A FROM T UNION ALL SELECT B FROM U UNION SELECT TOP 2 C FROM V"})
        EXPECT_EQ(error_of([&] { jet::translate(sql, context); }), 3251) << sql;
    // This TOP is inside the parentheses of a sub-query, where its LIMIT cuts that sub-query
    // alone, so the UNION around it does not matter.
    EXPECT_EQ(jet::translate("SELECT A FROM T UNION SELECT B FROM U WHERE B IN (SELECT TOP 1 C FROM V)", context).sql,
              "SELECT \"A\" FROM \"s1\".\"T\" UNION SELECT \"B\" FROM \"s1\".\"U\" WHERE \"B\" IN "
              "(SELECT \"C\" FROM \"s1\".\"V\" LIMIT 1)");
    // One ";" may end a statement, but nothing may follow it. The exception is the PARAMETERS
    // clause, which needs its own ";" before the statement, as the next check shows.
    EXPECT_EQ(jet_error([] { jet::translate("SELECT 1; SELECT 2", {}); }).number, 3142);
    EXPECT_EQ(jet_error([] { jet::translate("PARAMETERS A Long SELECT 1", {}); }).number, 3075);
}

// Criteria of Find and Filter: columns and literals, never parameters.
TEST(JetTranslate, CriteriaAreExpressions) {
    const jet::TranslateContext context;
    // The result is a bare expression without schema or SELECT. A date literal becomes its day
    // number, read month first: #1/2/2020# is 2 January, 43832, while day first would be 1
    // February, 43862. Text comparisons get NOCASE because SQLite compares texts by exact case
    // otherwise.
    const std::pair<const char*, const char*> cases[] = {
        {"Code=5", "\"Code\" = 5"},
        {"Name = 'x'", "\"Name\" = 'x' COLLATE NOCASE"},
        {"[Last Changed] > #1/2/2020# AND Name LIKE \"a*\"", "\"Last Changed\" > 43832.0 AND \"Name\" LIKE 'a*' COLLATE NOCASE"},
        {"(StateFlags <> -32764) And (StateFlags <> -32762)", "(\"StateFlags\" <> - 32764) AND (\"StateFlags\" <> - 32762)"},
        {"Selected = True", "\"Selected\" = -1"},
    };
    for (const auto& [criteria, sql] : cases) EXPECT_EQ(jet::translate_expression(criteria, context), sql) << criteria;
    // Empty criteria are an error and do not mean "all rows". A "?" is refused because no values
    // come with criteria, and text left over after a complete expression is refused too.
    for (const char* bad : {"", "Code = ?", "Code = 5; DROP TABLE T", "Name = 'x", "Code = 5)"})
        EXPECT_EQ(error_of([&] { jet::translate_expression(bad, context); }), 3075) << bad;
}

// The per-handle cache: by text and schema, the least recently used let go first, and a mark
// good only while nothing was replaced or let go.
TEST(JetCache, KeepsRecentTranslationsByTextAndSchema) {
    // Only the SQL text is set; it serves to tell which translation the cache returns.
    const auto statement = [](const std::string& sql) {
        jet::JetStatement st;
        st.sql = sql;
        return st;
    };
    jet::JetCache cache;
    // A mark that no find has filled leads to nothing.
    EXPECT_EQ(cache.recall({}), nullptr);
    cache.keep("SELECT 1", "s1", statement("one"));
    jet::JetCache::Mark mark;
    // ASSERT, because the lines after it follow the pointers the cache returns. The find also
    // fills the mark, with which recall gets the same entry without the text and schema.
    ASSERT_NE(cache.find("SELECT 1", "s1", &mark), nullptr);
    EXPECT_EQ(cache.find("SELECT 1", "s1")->sql, "one");
    EXPECT_EQ(cache.find("SELECT 1", "s2"), nullptr);
    ASSERT_NE(cache.recall(mark), nullptr);
    EXPECT_EQ(cache.recall(mark)->sql, "one");

    // Replaced: the old mark is no longer good, the new translation is found.
    cache.keep("SELECT 1", "s1", statement("uno"));
    EXPECT_EQ(cache.recall(mark), nullptr);
    // The mark is taken again here, so the check after the next keep starts from one that is good.
    EXPECT_EQ(cache.find("SELECT 1", "s1", &mark)->sql, "uno");

    // A statement naming another file is never kept.
    auto other = statement("other");
    other.other_files = {"x.mdb"};
    cache.keep("SELECT 2", "s1", other);
    EXPECT_EQ(cache.find("SELECT 2", "s1"), nullptr);
    // Since the statement was not taken in, nothing was replaced or let go and the mark still
    // holds.
    EXPECT_NE(cache.recall(mark), nullptr);

    // Full: the least recently used goes, and its nodes take the new text.
    for (std::size_t i = 1; i < jet::JetCache::kLimit; ++i)
        cache.keep("T" + std::to_string(i), "s1", statement("t" + std::to_string(i)));
    // The loop adds kLimit - 1 entries to "SELECT 1", which fills the cache exactly and lets
    // nothing go. "SELECT 1" is the oldest until this find; after it, T1 is the next to leave.
    ASSERT_NE(cache.find("SELECT 1", "s1", &mark), nullptr);  // now the most recently used
    cache.keep("New", "s1", statement("new"));
    // The entry for "SELECT 1" is still there, as the find below shows, but its mark is no longer
    // good: letting go of any entry ends the marks of the others too.
    EXPECT_EQ(cache.recall(mark), nullptr);
    EXPECT_EQ(cache.find("T1", "s1"), nullptr);
    EXPECT_EQ(cache.find("SELECT 1", "s1")->sql, "uno");
    EXPECT_EQ(cache.find("New", "s1")->sql, "new");
    // One entry came in, so one went out: T2, the next oldest after T1, is still kept.
    EXPECT_EQ(cache.find("T2", "s1")->sql, "t2");

    const auto generation = cache.generation();
    // A fresh mark, taken after the last entry was let go, so that the failed recall below can
    // only come from clear.
    cache.find("T3", "s1", &mark);
    cache.clear();
    // A holder can compare this number with the one it noted to learn that the cache has been
    // emptied since.
    EXPECT_NE(cache.generation(), generation);
    EXPECT_EQ(cache.recall(mark), nullptr);
    EXPECT_EQ(cache.find("T3", "s1"), nullptr);
}
