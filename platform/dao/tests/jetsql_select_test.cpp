// The engine's SELECT clauses that SQLite has no word for: DISTINCTROW over joins, TOP with
// the rows tied at its cut and TOP n PERCENT, tables of other files (IN 'path') in every
// kind of recordset, and the storage's own catalogue, which is no table of the engine's.
// Expected rows are the engine's, worked out by hand from the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/dao/tests/dao_testing.h"
#include "platform/vb/convert.h"

namespace select_test {

namespace dao = platform::dao;
namespace vb = platform::vb;
using dao::FieldType;
using platform::com::Variant;
using Kind = dao::Database::Kind;
using dao_testing::error_of;
using dao_testing::path_of;
using dao_testing::text;

// Layers (ID, Name, Code) and Areas (AreaID, LayerID, Name):
//   Layers 1 Roads 9, 2 Rivers 8, 3 Roads 7, 4 Rail 7, 5 Paths 5, 6 Lakes Null;
//   Areas 10→1 North, 11→1 South, 12→3 East, 13→3 West, 14→2 Centre, 15→9 Orphan,
//   16→2 Centre.
// Two layers share a name, two areas of one layer share a name, and the codes tie at 7.
std::shared_ptr<dao::Database> make_map(const std::string& file) {
    auto db = dao::Engine::instance().create(path_of(file));
    dao::TableDef layers("Layers");
    layers.add_field("ID", FieldType::Long).add_field("Name", FieldType::Text, 30).add_field("Code", FieldType::Long);
    db->tables().append(layers);
    dao::TableDef areas("Areas");
    areas.add_field("AreaID", FieldType::Long).add_field("LayerID", FieldType::Long).add_field("Name", FieldType::Text, 30);
    db->tables().append(areas);
    const struct {
        int id;
        const char* name;
        int code;  // 0: Null
    } kLayers[] = {{1, "Roads", 9}, {2, "Rivers", 8}, {3, "Roads", 7}, {4, "Rail", 7}, {5, "Paths", 5}, {6, "Lakes", 0}};
    auto rs = db->open_recordset("Layers");
    for (const auto& l : kLayers) {
        rs->add_new();
        (*rs)["ID"].set_value(Variant(l.id));
        (*rs)["Name"].set_value(text(l.name));
        (*rs)["Code"].set_value(l.code ? Variant(l.code) : Variant::null());
        rs->update();
    }
    const struct {
        int id, layer;
        const char* name;
    } kAreas[] = {{10, 1, "North"}, {11, 1, "South"}, {12, 3, "East"}, {13, 3, "West"},
                  {14, 2, "Centre"}, {15, 9, "Orphan"}, {16, 2, "Centre"}};
    auto ars = db->open_recordset("Areas");
    for (const auto& a : kAreas) {
        ars->add_new();
        (*ars)["AreaID"].set_value(Variant(a.id));
        (*ars)["LayerID"].set_value(Variant(a.layer));
        (*ars)["Name"].set_value(text(a.name));
        ars->update();
    }
    return db;
}

// A file of its own with Places (ID, Name, LayerID): 1 Ashford→1, 2 Bude→3, 3 Crewe→9.
void make_places(const std::string& file) {
    auto db = dao::Engine::instance().create(path_of(file));
    dao::TableDef places("Places");
    places.add_field("ID", FieldType::Long).add_field("Name", FieldType::Text, 30).add_field("LayerID", FieldType::Long);
    db->tables().append(places);
    auto rs = db->open_recordset("Places");
    const std::pair<const char*, int> kPlaces[] = {{"Ashford", 1}, {"Bude", 3}, {"Crewe", 9}};
    int id = 0;
    for (const auto& [name, layer] : kPlaces) {
        rs->add_new();
        (*rs)["ID"].set_value(Variant(++id));
        (*rs)["Name"].set_value(text(name));
        (*rs)["LayerID"].set_value(Variant(layer));
        rs->update();
    }
    db->close();
}

// Every row from the current one on, its fields' texts joined by "|" (Null as "Null").
std::vector<std::string> rows_from(dao::Recordset& rs) {
    std::vector<std::string> out;
    while (!rs.eof()) {
        std::string row;
        for (int i = 0; i < rs.fields().count(); ++i) {
            const Variant v = rs.fields().at(i).value();
            row += (i ? "|" : "") + (v.vt == VT_NULL ? std::string("Null") : vb::CStr(v));
        }
        out.push_back(row);
        rs.move_next();
    }
    return out;
}

std::vector<std::string> rows_of_kind(dao::Database& db, const std::string& sql, Kind kind,
                                      std::vector<Variant> values = {}) {
    auto rs = db.open_recordset(sql, kind, 0, values);
    return rows_from(*rs);
}

struct Refusal {
    int number = 0;
    std::string description;
};
Refusal refusal_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const dao::Error& e) {
        return {e.number(), e.description()};
    }
    return {};
}

struct SelectCase {
    std::string sql;
    std::vector<std::string> rows;
};

// Runs each case as a snapshot and as a dynaset: both give the engine's rows.
void expect_rows(dao::Database& db, const std::vector<SelectCase>& cases) {
    for (const auto& c : cases) {
        for (Kind kind : {Kind::Snapshot, Kind::Dynaset}) {
            try {
                EXPECT_EQ(rows_of_kind(db, c.sql, kind), c.rows) << c.sql << " (kind " << static_cast<int>(kind) << ")";
            } catch (const dao::Error& e) {
                ADD_FAILURE() << c.sql << ": " << e.number() << " " << e.description();
            }
        }
    }
}

class JetSelect : public ::testing::Test {
protected:
    void SetUp() override { db = make_map("map.mdb"); }
    std::shared_ptr<dao::Database> db;
};

// DISTINCTROW: each row of the tables whose fields are shown once, however often the join
// repeats it; rows of equal values are still rows. Fields of every table: no effect.
TEST_F(JetSelect, DistinctRowShowsEachRowOfTheShownTablesOnce) {
    const std::string join = " FROM Layers INNER JOIN Areas ON Layers.ID = Areas.LayerID";
    expect_rows(*db, {
        // Layers 1 and 3 are both "Roads": two rows, each once however many areas it has.
        {"SELECT DISTINCTROW Layers.Name" + join + " ORDER BY Layers.Name", {"Rivers", "Roads", "Roads"}},
        // Without it the join repeats them; DISTINCT folds equal names.
        {"SELECT Layers.Name" + join + " ORDER BY Layers.Name",
         {"Rivers", "Rivers", "Roads", "Roads", "Roads", "Roads"}},
        {"SELECT DISTINCT Layers.Name" + join + " ORDER BY Layers.Name", {"Rivers", "Roads"}},
        // A bare name is the field of the table that has it; a computed field counts too.
        {"SELECT DISTINCTROW Code" + join + " ORDER BY Code DESC", {"9", "8", "7"}},
        {"SELECT DISTINCTROW Layers.Code * 2 AS Twice" + join + " ORDER BY Layers.Code", {"14", "16", "18"}},
        // With WHERE over the other table, and a descending order.
        {"SELECT DISTINCTROW Layers.ID, Layers.Name" + join + " WHERE Areas.Name <> 'north' ORDER BY Layers.ID DESC",
         {"3|Roads", "2|Rivers", "1|Roads"}},
        // A table's every field through an alias, in a list of tables.
        {"SELECT DISTINCTROW L.* FROM Layers AS L, Areas AS A WHERE L.ID = A.LayerID ORDER BY L.ID",
         {"1|Roads|9", "2|Rivers|8", "3|Roads|7"}},
        // An outer join: every layer once.
        {"SELECT DISTINCTROW Layers.Name FROM Layers LEFT JOIN Areas ON Layers.ID = Areas.LayerID ORDER BY Layers.ID",
         {"Roads", "Rivers", "Roads", "Rail", "Paths", "Lakes"}},
        // The shown table second: each area once, the two Centre areas both.
        {"SELECT DISTINCTROW Areas.Name FROM Layers INNER JOIN Areas ON Layers.Code >= 8 ORDER BY Areas.AreaID",
         {"North", "South", "East", "West", "Centre", "Orphan", "Centre"}},
        // Fields of both tables: every joined row, the two Centre rows included.
        {"SELECT DISTINCTROW Layers.Name, Areas.Name" + join + " ORDER BY Areas.AreaID",
         {"Roads|North", "Roads|South", "Roads|East", "Roads|West", "Rivers|Centre", "Rivers|Centre"}},
        {"SELECT DISTINCTROW *" + join + " WHERE Areas.LayerID = 2",
         {"2|Rivers|8|14|2|Centre", "2|Rivers|8|16|2|Centre"}},
        // With TOP, and inside sub-queries.
        {"SELECT DISTINCTROW TOP 2 Layers.Name, Layers.Code" + join + " ORDER BY Layers.Code DESC",
         {"Roads|9", "Rivers|8"}},
        {"SELECT Count(*) FROM (SELECT DISTINCTROW Layers.ID" + join + ") AS Q", {"3"}},
        {"SELECT Name FROM Layers WHERE ID IN (SELECT DISTINCTROW Layers.ID" + join + " WHERE Areas.AreaID > 12) "
         "ORDER BY ID",
         {"Rivers", "Roads"}},
        // One table: its rows are distinct already.
        {"SELECT DISTINCTROW Name FROM Layers WHERE Code = 7 ORDER BY ID", {"Roads", "Rail"}},
    });
    // Over a join it is a copy (its rows are no single table's); over one table a dynaset
    // writes through.
    auto joined = db->open_recordset("SELECT DISTINCTROW Layers.*" + join, Kind::Dynaset);
    EXPECT_TRUE(joined->read_only());
    EXPECT_EQ(joined->record_count(), 3);
    EXPECT_EQ(error_of([&] { joined->edit(); }), dao::err::ReadOnly);
    auto single = db->open_recordset("SELECT DISTINCTROW * FROM Layers WHERE ID = 5", Kind::Dynaset);
    EXPECT_FALSE(single->read_only());
    single->edit();
    (*single)["Name"].set_value(text("Tracks"));
    single->update();
    EXPECT_EQ(rows_of_kind(*db, "SELECT Name FROM Layers WHERE ID = 5", Kind::Snapshot),
              std::vector<std::string>{"Tracks"});
}

// TOP n under ORDER BY: the first n rows and every row tied with the n-th on all the keys.
// Without ORDER BY, the first n.
TEST_F(JetSelect, TopKeepsTheRowsTiedAtItsCut) {
    expect_rows(*db, {
        // Codes 9, 8, 7, 7, 5, Null: the third is tied with the fourth.
        {"SELECT TOP 3 Code FROM Layers ORDER BY Code DESC", {"9", "8", "7", "7"}},
        {"SELECT TOP 2 Code FROM Layers ORDER BY Code DESC", {"9", "8"}},
        {"SELECT TOP 4 Code FROM Layers ORDER BY Code DESC", {"9", "8", "7", "7"}},
        {"SELECT TOP 5 Code FROM Layers ORDER BY Code DESC", {"9", "8", "7", "7", "5"}},
        {"SELECT TOP 10 Code FROM Layers ORDER BY Code DESC", {"9", "8", "7", "7", "5", "Null"}},
        // Ascending, Null first.
        {"SELECT TOP 3 Code FROM Layers ORDER BY Code", {"Null", "5", "7", "7"}},
        {"SELECT TOP 2 Code FROM Layers ORDER BY Code ASC", {"Null", "5"}},
        // Tied at the first row; text keys tie case-blind.
        {"SELECT TOP 1 Code FROM Layers WHERE Code = 7 ORDER BY Code", {"7", "7"}},
        {"SELECT TOP 5 Name FROM Layers ORDER BY Name", {"Lakes", "Paths", "Rail", "Rivers", "Roads", "Roads"}},
        // Several keys: a row is tied only when every key is.
        {"SELECT TOP 3 Code, Name FROM Layers ORDER BY Code DESC, Name", {"9|Roads", "8|Rivers", "7|Rail"}},
        {"SELECT TOP 5 Name, Code FROM Layers ORDER BY Name, Code DESC",
         {"Lakes|Null", "Paths|5", "Rail|7", "Rivers|8", "Roads|9"}},
        {"SELECT TOP 1 LayerID, Name FROM Areas WHERE LayerID = 2 ORDER BY LayerID, Name", {"2|Centre", "2|Centre"}},
        // Without ORDER BY: the first n, whatever their values.
        {"SELECT Count(*) FROM (SELECT TOP 2 ID FROM Layers) AS Q", {"2"}},
        {"SELECT Count(*) FROM (SELECT TOP 2 Code FROM Layers WHERE Code = 7) AS Q", {"2"}},
        // With WHERE, groups, DISTINCT.
        {"SELECT TOP 2 Code FROM Layers WHERE Code < 9 ORDER BY Code DESC", {"8", "7", "7"}},
        {"SELECT TOP 1 Code, Count(*) AS N FROM Layers GROUP BY Code ORDER BY Count(*) DESC", {"7|2"}},
        {"SELECT Count(*) FROM (SELECT TOP 1 Code FROM Layers GROUP BY Code ORDER BY Count(*)) AS Q", {"4"}},
        {"SELECT DISTINCT TOP 3 Code FROM Layers ORDER BY Code DESC", {"9", "8", "7"}},
        // A key by its alias or its place in the list, as SQLite reads ORDER BY.
        {"SELECT TOP 3 Code * 10 AS Tens FROM Layers ORDER BY Tens DESC", {"90", "80", "70", "70"}},
        {"SELECT TOP 3 Code FROM Layers ORDER BY 1 DESC", {"9", "8", "7", "7"}},
        {"SELECT Code, Name FROM Layers ORDER BY 1 DESC, 2", {"9|Roads", "8|Rivers", "7|Rail", "7|Roads", "5|Paths",
                                                              "Null|Lakes"}},
        // In a FROM, and in operands that name the table around them.
        {"SELECT Count(*) FROM (SELECT TOP 3 ID FROM Layers ORDER BY Code DESC) AS Q", {"4"}},
        {"SELECT AreaID FROM Areas WHERE AreaID IN (SELECT TOP 1 A.AreaID FROM Areas AS A "
         "WHERE A.LayerID = Areas.LayerID ORDER BY A.Name) ORDER BY AreaID",
         {"10", "12", "14", "15", "16"}},
        {"SELECT Name, (SELECT TOP 1 A.Name FROM Areas AS A WHERE A.LayerID = Layers.ID ORDER BY A.Name DESC) AS Last "
         "FROM Layers WHERE ID <= 3 ORDER BY ID",
         {"Roads|South", "Rivers|Centre", "Roads|West"}},
        {"SELECT ID FROM Layers WHERE EXISTS (SELECT TOP 1 * FROM Areas WHERE Areas.LayerID = Layers.ID "
         "ORDER BY Areas.Name) ORDER BY ID",
         {"1", "2", "3"}},
    });
    // A parameter written once is bound once, wherever the rows are ranked.
    EXPECT_EQ(rows_of_kind(*db, "SELECT TOP 2 Code FROM Layers WHERE Code < [Below] ORDER BY Code DESC", Kind::Snapshot,
                           {Variant(9)}),
              (std::vector<std::string>{"8", "7", "7"}));
    // Over one table a dynaset keeps its keys and writes through; forward-only counts too.
    auto rs = db->open_recordset("SELECT TOP 3 * FROM Layers ORDER BY Code DESC", Kind::Dynaset);
    EXPECT_FALSE(rs->read_only());
    EXPECT_EQ(rs->record_count(), 4);
    rs->edit();
    (*rs)["Name"].set_value(text("Motorways"));
    rs->update();
    EXPECT_EQ(rows_of_kind(*db, "SELECT Name FROM Layers WHERE ID = 1", Kind::Snapshot),
              std::vector<std::string>{"Motorways"});
    EXPECT_EQ(db->open_recordset("SELECT TOP 3 ID FROM Layers ORDER BY Code DESC", Kind::ForwardOnly)->record_count(), 4);
    // An append of the top rows copies the tied ones too.
    db->execute("INSERT INTO Areas (AreaID, LayerID, Name) SELECT TOP 1 ID + 100, ID, Name FROM Layers ORDER BY Code");
    EXPECT_EQ(db->records_affected(), 1);
    db->execute("INSERT INTO Areas (AreaID, LayerID, Name) SELECT TOP 3 ID + 200, ID, Name FROM Layers ORDER BY Code");
    EXPECT_EQ(db->records_affected(), 4);
}

// TOP n PERCENT: that share of the rows, rounded up, with the rows tied at the cut.
TEST_F(JetSelect, TopPercentTakesAShareRoundedUp) {
    expect_rows(*db, {
        // Six rows: 50% is 3 (and the tie), 20% is 1.2 → 2, 1% is 0.06 → 1.
        {"SELECT TOP 50 PERCENT Code FROM Layers ORDER BY Code DESC", {"9", "8", "7", "7"}},
        {"SELECT TOP 20 PERCENT Code FROM Layers ORDER BY Code DESC", {"9", "8"}},
        {"SELECT TOP 1 PERCENT Code FROM Layers ORDER BY Code DESC", {"9"}},
        {"SELECT TOP 100 PERCENT Code FROM Layers ORDER BY Code", {"Null", "5", "7", "7", "8", "9"}},
        // Of the rows WHERE leaves: five, 50% is 2.5 → 3.
        {"SELECT TOP 50 PERCENT Code FROM Layers WHERE Code IS NOT NULL ORDER BY Code", {"5", "7", "7"}},
        // Without ORDER BY: 34% of six is 2.04 → 3.
        {"SELECT Count(*) FROM (SELECT TOP 34 PERCENT ID FROM Layers) AS Q", {"3"}},
        // In an operand: 25% of six is 1.5 → 2, the codes 9 and 8.
        {"SELECT ID FROM Layers WHERE Code IN (SELECT TOP 25 PERCENT Code FROM Layers ORDER BY Code DESC) ORDER BY ID",
         {"1", "2"}},
    });
}

// What stays refused names its construct: a TOP on a select of a UNION, an ORDER BY place
// that a "*" hides, a share that is no whole number.
TEST_F(JetSelect, TopRefusalsStay) {
    const struct {
        const char* sql;
        int number;
    } cases[] = {
        {"SELECT TOP 50 PERCENT Code FROM Layers UNION SELECT AreaID FROM Areas", dao::err::NotSupported},
        {"SELECT Code FROM Layers UNION SELECT TOP 1 PERCENT AreaID FROM Areas", dao::err::NotSupported},
        {"SELECT TOP 1 * FROM Layers ORDER BY 2", dao::err::NotSupported},
        {"SELECT TOP 1.5 PERCENT Code FROM Layers", dao::err::SyntaxError},
        {"SELECT TOP PERCENT Code FROM Layers", dao::err::SyntaxError},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of([&] { rows_of_kind(*db, c.sql, Kind::Snapshot); }), c.number) << c.sql;
    // Nested TOPs in FROM are each written twice; past SQLite's length limit the text is refused.
    std::string nested = "SELECT TOP 1 ID FROM Layers ORDER BY ID";
    for (int i = 0; i < 30; ++i) nested = "SELECT TOP 1 ID FROM (" + nested + ") AS Q ORDER BY ID";
    EXPECT_EQ(error_of([&] { rows_of_kind(*db, nested, Kind::Snapshot); }), dao::err::SyntaxError);
}

// Tables of other files in every kind of recordset: rows copied at open, read-only, the file
// let go once they are.
TEST_F(JetSelect, OtherFilesTablesReadInEveryKind) {
    make_places("places.mdb");
    const std::string in = " IN '" + path_of("places.mdb") + "' ";
    std::string backslashed = path_of("places.mdb");
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    const std::vector<SelectCase> cases = {
        {"SELECT Name FROM Places" + in + "ORDER BY ID", {"Ashford", "Bude", "Crewe"}},
        {"SELECT Layers.Name, P.Name FROM Layers INNER JOIN Places" + in + "AS P ON Layers.ID = P.LayerID ORDER BY P.ID",
         {"Roads|Ashford", "Roads|Bude"}},
        {"SELECT ID FROM Layers WHERE ID IN (SELECT LayerID FROM Places IN \"" + backslashed + "\") ORDER BY ID",
         {"1", "3"}},
        {"SELECT TOP 1 Name FROM Places" + in + "ORDER BY LayerID DESC", {"Crewe"}},
    };
    for (const auto& c : cases) {
        for (Kind kind : {Kind::Snapshot, Kind::ForwardOnly, Kind::Dynaset}) {
            try {
                auto rs = db->open_recordset(c.sql, kind);
                EXPECT_TRUE(rs->read_only()) << c.sql;
                EXPECT_EQ(error_of([&] { rs->add_new(); }), dao::err::ReadOnly) << c.sql;
                EXPECT_EQ(rows_from(*rs), c.rows) << c.sql << " (kind " << static_cast<int>(kind) << ")";
            } catch (const dao::Error& e) {
                ADD_FAILURE() << c.sql << " (kind " << static_cast<int>(kind) << "): " << e.number() << " "
                              << e.description();
            }
        }
    }
    auto snapshot = db->open_recordset(cases[0].sql, Kind::Snapshot);
    EXPECT_EQ(snapshot->fields().at(0).source_table(), "Places");
    // A dynaset over its own table that reads another file on the way is a copy too: it
    // finds and reopens without the file.
    auto keyed = db->open_recordset("SELECT * FROM Layers WHERE ID IN (SELECT LayerID FROM Places" + in + ")",
                                    Kind::Dynaset);
    EXPECT_TRUE(keyed->read_only());
    EXPECT_TRUE(keyed->find_first("ID = 3"));
    EXPECT_EQ(rows_from(*keyed), (std::vector<std::string>{"3|Roads|7"}));
    auto copy = db->open_recordset(cases[0].sql, Kind::Dynaset);
    copy->set_filter("Name <> 'bude'");
    EXPECT_EQ(rows_from(*copy->reopen(Kind::Snapshot)), (std::vector<std::string>{"Ashford", "Crewe"}));

    // Each open lets the file go: more opens than files may be attached at once, and then
    // the file can be held alone.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(db->open_recordset(cases[0].sql, Kind::Snapshot)->record_count(), 3);
        EXPECT_EQ(db->open_recordset(cases[0].sql, Kind::Dynaset)->record_count(), 3);
    }
    const int handles = dao::Engine::instance().workspace().database_count();
    dao::OpenFlags alone;
    alone.exclusive = true;
    auto held = dao::Engine::instance().open(path_of("places.mdb"), alone);
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), handles + 1);
    // Held alone elsewhere, it cannot be read.
    EXPECT_EQ(error_of([&] { db->open_recordset(cases[0].sql, Kind::Snapshot); }), dao::err::CannotOpenFile);
    EXPECT_EQ(error_of([&] { db->open_recordset(cases[0].sql, Kind::Dynaset); }), dao::err::CannotOpenFile);
    held->close();

    // Inside a transaction the dynaset reads on the workspace's connection.
    auto& ws = dao::Engine::instance().workspace();
    ws.begin();
    db->execute("DELETE FROM Layers WHERE ID = 3");
    EXPECT_EQ(rows_of_kind(*db, cases[2].sql, Kind::Dynaset), std::vector<std::string>{"1"});
    ws.rollback();
    EXPECT_EQ(rows_of_kind(*db, cases[2].sql, Kind::Dynaset), (std::vector<std::string>{"1", "3"}));
}

// A handle on a read-only connection of its own reads other files the same way; files that
// are missing or no databases are refused as open refuses them.
TEST_F(JetSelect, OtherFilesFromAReadOnlyHandleAndTheirFaults) {
    make_places("places.mdb");
    db->close();
    dao::OpenFlags read_only;
    read_only.read_only = true;
    auto ro = dao::Engine::instance().open(path_of("map.mdb"), read_only);
    const std::string sql = "SELECT Layers.Name, P.Name FROM Layers, Places IN '" + path_of("places.mdb") +
                            "' AS P WHERE Layers.ID = P.LayerID ORDER BY P.ID";
    for (Kind kind : {Kind::Snapshot, Kind::ForwardOnly, Kind::Dynaset})
        EXPECT_EQ(rows_of_kind(*ro, sql, kind), (std::vector<std::string>{"Roads|Ashford", "Roads|Bude"}))
            << static_cast<int>(kind);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(ro->open_recordset(sql, Kind::Dynaset)->record_count(), 2);
    // A query over another file, with a parameter, from either kind of handle.
    auto writable = make_map("writable.mdb");
    for (dao::Database* handle : {ro.get(), writable.get()}) {
        auto q = handle->query("SELECT P.Name FROM Places IN '" + path_of("places.mdb") + "' AS P WHERE P.LayerID = [Which]");
        EXPECT_EQ(q->parameters(), std::vector<std::string>{"Which"});
        q->set_param("Which", Variant(3));
        for (Kind kind : {Kind::Snapshot, Kind::Dynaset})
            EXPECT_EQ(rows_from(*q->open(kind)), std::vector<std::string>{"Bude"}) << static_cast<int>(kind);
    }

    std::ofstream(path_of("notes.mdb")) << "not a database";
    const struct {
        std::string file;
        int number;
    } faults[] = {{"missing.mdb", dao::err::FileNotFound}, {"notes.mdb", dao::err::NotADatabase}};
    for (const auto& f : faults) {
        const std::string bad = "SELECT * FROM Places IN '" + path_of(f.file) + "'";
        for (dao::Database* handle : {ro.get(), writable.get()})
            for (Kind kind : {Kind::Snapshot, Kind::Dynaset})
                EXPECT_EQ(error_of([&] { handle->open_recordset(bad, kind); }), f.number) << f.file;
    }
    // A table the other file lacks is named.
    const auto missing = refusal_of([&] { ro->open_recordset("SELECT * FROM Nowhere IN '" + path_of("places.mdb") + "'", Kind::Snapshot); });
    EXPECT_EQ(missing.number, dao::err::NoInputTable);
    EXPECT_EQ(missing.description, "Couldn't find input table or query 'Nowhere'.");
}

// The storage's own catalogue and the layer's hidden table are no tables of the engine's:
// unknown, as a table that does not exist, wherever a statement names them.
TEST_F(JetSelect, TheStoragesCatalogueIsNoTable) {
    make_places("places.mdb");
    const std::string other = path_of("places.mdb");
    const struct {
        std::string sql;
        const char* named;
    } selects[] = {
        {"SELECT name FROM sqlite_master", "sqlite_master"},
        {"SELECT * FROM [sqlite_schema]", "sqlite_schema"},
        {"SELECT * FROM sqlite_temp_master", "sqlite_temp_master"},
        {"SELECT * FROM SQLITE_SEQUENCE", "SQLITE_SEQUENCE"},
        {"SELECT * FROM _dao_objects", "_dao_objects"},
        {"SELECT kind FROM [_DAO_Objects] AS C", "_DAO_Objects"},
        {"SELECT * FROM main.sqlite_master", "main.sqlite_master"},
        {"SELECT * FROM temp.sqlite_temp_master", "temp.sqlite_temp_master"},
        {"SELECT * FROM [main].[_dao_objects]", "main._dao_objects"},
        {"SELECT * FROM main.Layers", "main.Layers"},
        {"SELECT Layers.Name FROM Layers INNER JOIN sqlite_master ON Layers.Name = sqlite_master.name",
         "sqlite_master"},
        {"SELECT ID FROM Layers, _dao_objects", "_dao_objects"},
        {"SELECT ID FROM Layers WHERE Name IN (SELECT name FROM sqlite_master)", "sqlite_master"},
        {"SELECT ID FROM Layers WHERE EXISTS (SELECT * FROM sqlite_sequence)", "sqlite_sequence"},
        {"SELECT * FROM (SELECT * FROM _dao_objects) AS Q", "_dao_objects"},
        {"SELECT * FROM sqlite_master IN '" + other + "'", "sqlite_master"},
        {"SELECT * FROM Layers UNION SELECT * FROM sqlite_schema", "sqlite_schema"},
    };
    for (const auto& c : selects) {
        const std::string expected = "Couldn't find input table or query '" + std::string(c.named) + "'.";
        for (Kind kind : {Kind::Snapshot, Kind::ForwardOnly, Kind::Dynaset}) {
            const auto got = refusal_of([&] { db->open_recordset(c.sql, kind); });
            EXPECT_EQ(got.number, dao::err::NoInputTable) << c.sql;
            EXPECT_EQ(got.description, expected) << c.sql;
        }
        EXPECT_EQ(refusal_of([&] { db->query(c.sql); }).number, dao::err::NoInputTable) << c.sql;
    }
    const std::string statements[] = {
        "DELETE FROM _dao_objects",
        "UPDATE sqlite_sequence SET seq = 0",
        "INSERT INTO _dao_objects (kind, name) VALUES ('index', 'x')",
        "INSERT INTO Layers (Name) SELECT name FROM sqlite_master",
        "DROP TABLE _dao_objects",
        "SELECT * INTO Copied FROM sqlite_master",
        "UPDATE Layers INNER JOIN _dao_objects ON Layers.Name = _dao_objects.name SET Layers.Code = 1",
        "DELETE FROM Layers WHERE Name IN (SELECT name FROM sqlite_master)",
        "INSERT INTO sqlite_master IN '" + other + "' SELECT * FROM Layers",
    };
    for (const auto& sql : statements) EXPECT_EQ(error_of([&] { db->execute(sql); }), dao::err::NoInputTable) << sql;
    // Table-type opens and the table list know nothing of them either.
    EXPECT_EQ(error_of([&] { db->open_recordset("sqlite_master"); }), dao::err::ObjectNotFound);
    EXPECT_EQ(error_of([&] { db->open_recordset("_dao_objects"); }), dao::err::ObjectNotFound);
    // Nothing was changed, and the catalogue still serves the layer.
    EXPECT_EQ(rows_of_kind(*db, "SELECT Count(*) FROM Layers", Kind::Snapshot), std::vector<std::string>{"6"});
}

}  // namespace select_test
