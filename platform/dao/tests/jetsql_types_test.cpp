// The types the engine's SQL works with, on real files: + over texts, numbers, numeric texts
// and Null; Null stored into Yes/No fields; the types of computed columns. The rows expected
// are the engine's, worked out by hand.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/dao/jetsql.h"
#include "platform/dao/tests/dao_testing.h"
#include "platform/sys/sys.h"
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

// Layers (ID Long, Name Text(30), Tag Text(10), Code Long, Selected Yes/No, Last Changed
// Date), Imports (Number Long, Selected Long) and Owners (ID Long, Owner Text(10) required,
// Active Yes/No). `earlier`: Layers declared as files made before a Null written to a Yes/No
// field stored False ("BIT NOT NULL DEFAULT 0").
std::shared_ptr<dao::Database> typed_layers(const std::string& file, bool earlier) {
    const std::string path = path_of(file);
    auto db = dao::Engine::instance().create(path);
    if (earlier) {
        db->close();
        EXPECT_EQ(sqlite3_cli(path, "CREATE TABLE \"Layers\" (\"ID\" LONG, \"Name\" TEXT(30) COLLATE NOCASE, "
                                    "\"Tag\" TEXT(10) COLLATE NOCASE, \"Code\" LONG, \"Selected\" BIT NOT NULL DEFAULT 0, "
                                    "\"Last Changed\" DATETIME)"),
                  "");
        db = dao::Engine::instance().open(path);
    } else {
        dao::TableDef t("Layers");
        t.add_field("ID", FieldType::Long)
            .add_field("Name", FieldType::Text, 30)
            .add_field("Tag", FieldType::Text, 10)
            .add_field("Code", FieldType::Long)
            .add_field("Selected", FieldType::Boolean)
            .add_field("Last Changed", FieldType::Date);
        db->tables().append(t);
    }
    dao::TableDef imports("Imports");
    imports.add_field("Number", FieldType::Long).add_field("Selected", FieldType::Long);
    db->tables().append(imports);
    dao::TableDef owners("Owners");
    dao::FieldDef owner;
    owner.name = "Owner";
    owner.type = FieldType::Text;
    owner.size = 10;
    owner.required = true;
    owners.add_field("ID", FieldType::Long).add_field(owner).add_field("Active", FieldType::Boolean);
    db->tables().append(owners);

    const struct {
        int id;
        const char* name;
        Variant tag, code;
        bool selected;
        Variant changed;
    } rows[] = {
        {1, "Roads", text("12"), Variant(5), true, Variant::from_date(vb::DateSerial(2020, 1, 31))},
        {2, "Rivers", text("x"), Variant(7), false, Variant::from_date(vb::DateSerial(2021, 6, 15))},
        {3, "Lakes", Variant::null(), Variant::null(), true, Variant::null()},
    };
    auto rs = db->open_recordset("Layers");
    for (const auto& r : rows) {
        rs->add_new();
        (*rs)["ID"].set_value(Variant(r.id));
        (*rs)["Name"].set_value(text(r.name));
        (*rs)["Tag"].set_value(r.tag);
        (*rs)["Code"].set_value(r.code);
        (*rs)["Selected"].set_value(Variant(r.selected));
        (*rs)["Last Changed"].set_value(r.changed);
        rs->update();
    }
    db->execute("INSERT INTO Imports (Number, Selected) VALUES (40, Null)");
    return db;
}

// Every row of a recordset as its fields' texts joined by "|" (Null as "Null").
std::vector<std::string> typed_rows(dao::Recordset& rs) {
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

// The fields' types, in order.
std::vector<FieldType> typed_fields(dao::Recordset& rs) {
    std::vector<FieldType> out;
    for (int i = 0; i < rs.fields().count(); ++i) out.push_back(rs.fields().at(i).type());
    return out;
}

// The number and text of the error `f` raises (0 and "" when none).
std::pair<int, std::string> typed_error(const std::function<void()>& f) {
    try {
        f();
    } catch (const dao::Error& e) {
        return {e.number(), e.description()};
    }
    return {0, {}};
}

class JetTypes : public ::testing::Test {
protected:
    vb::testing::PinnedLocale locale{vb::testing::dotLocale()};
};

}  // namespace

// + joins two texts, adds numbers and a number and a numeric text, and gives Null for a Null;
// & reads Null as "" and binds below +.
TEST_F(JetTypes, PlusJoinsTextsAndAddsNumbers) {
    auto db = typed_layers("plus.mdb", false);
    const struct {
        const char* sql;
        std::vector<Variant> values;
        std::vector<std::string> rows;
    } cases[] = {
        {"SELECT Name + ' (old)', Name + Tag, Tag + Tag, 'a' + \"b\" + 'c' FROM Layers WHERE ID = 1",
         {},
         {"Roads (old)|Roads12|1212|abc"}},
        {"SELECT Code + 1, Code + Tag, Tag + Code, '2' + 3, 2 + '3.5', Tag + 0.5 FROM Layers WHERE ID = 1",
         {},
         {"6|17|17|5|5.5|12.5"}},
        {"SELECT Code + Code * 2, -Code + 10, Code - Tag, Code + 1 & Tag FROM Layers WHERE ID = 1", {}, {"15|5|-7|612"}},
        {"SELECT Name + Null, Code + Null, Name + Tag, Null + 'x', Name & Tag, Tag & Null FROM Layers WHERE ID = 3",
         {},
         {"Null|Null|Null|Null|Lakes|Null"}},
        {"SELECT Name & Code, Name + '-' & Code + 1, (Name + '-') + Tag FROM Layers WHERE ID = 1",
         {},
         {"Roads5|Roads-6|Roads-12"}},
        // In conditions too (texts compare case-blind).
        {"SELECT ID FROM Layers WHERE Name + '!' = 'ROADS!' OR Name + Tag = 'riversx' ORDER BY ID", {}, {"1", "2"}},
        // Parameters: a declared type, or the value's own.
        {"PARAMETERS [Suffix] Text; SELECT Name + [Suffix] FROM Layers WHERE ID = 1", {text("!")}, {"Roads!"}},
        {"SELECT [Amount] + Code, [Amount] + Tag FROM Layers WHERE ID = 1", {Variant(2)}, {"7|14"}},
        {"SELECT [Amount] + Code, [Amount] + Tag FROM Layers WHERE ID = 1", {text("2")}, {"7|212"}},
    };
    for (const auto& c : cases) {
        for (Kind kind : {Kind::Snapshot, Kind::Dynaset}) {
            try {
                auto rs = db->open_recordset(c.sql, kind, 0, c.values);
                EXPECT_EQ(typed_rows(*rs), c.rows) << c.sql;
            } catch (const dao::Error& e) {
                ADD_FAILURE() << c.sql << ": " << e.number() << " " << e.description();
            }
        }
    }
    // Filters and finds read + the same way.
    auto rs = db->open_recordset("SELECT ID, Name, Tag FROM Layers ORDER BY ID", Kind::Dynaset);
    rs->find_first("Name + Tag = 'Rivers' + 'x'");
    EXPECT_EQ(as_long((*rs)["ID"].value()), 2);

    // A number and a text that reads as no number are the engine's type mismatch.
    const std::string mismatch = "Data type mismatch in criteria expression.";
    for (const char* sql : {"SELECT Code + Tag FROM Layers WHERE ID = 2", "SELECT Tag + 1 FROM Layers"}) {
        EXPECT_EQ(typed_error([&] { db->open_recordset(sql, Kind::Snapshot); }), std::make_pair(3464, mismatch)) << sql;
    }
    const std::vector<Variant> two = {text("two")};
    EXPECT_EQ(typed_error([&] { db->open_recordset("SELECT [Amount] + Code FROM Layers", Kind::Snapshot, 0, two); }),
              std::make_pair(3464, mismatch));
    EXPECT_EQ(typed_error([&] { db->execute("UPDATE Layers SET Code = Code + Tag"); }), std::make_pair(3464, mismatch));
    EXPECT_EQ(sqlite3_cli(path_of("plus.mdb"), "SELECT group_concat(Code) FROM (SELECT Code FROM Layers ORDER BY ID)"),
              "5,7");
}

// What + makes is stored back as the field's type.
TEST_F(JetTypes, PlusStoredBack) {
    auto db = typed_layers("stored.mdb", false);
    const struct {
        const char* sql;
        const char* check;
        const char* stored;
    } cases[] = {
        {"UPDATE Layers SET Name = Name + ' (old)' WHERE ID = 1", "SELECT Name FROM Layers WHERE ID = 1", "Roads (old)"},
        {"UPDATE Layers SET Code = Code + Tag WHERE ID = 1", "SELECT Code FROM Layers WHERE ID = 1", "17"},
        {"UPDATE Layers SET Tag = Tag + 1 WHERE ID = 1", "SELECT Tag FROM Layers WHERE ID = 1", "13"},
        {"UPDATE Layers SET Tag = Tag + Tag WHERE ID = 2", "SELECT Tag FROM Layers WHERE ID = 2", "xx"},
        {"UPDATE Layers SET Name = Name + Tag, Tag = Name & Tag WHERE ID = 3", "SELECT Name, Tag FROM Layers WHERE ID = 3",
         "|Lakes"},
        {"UPDATE Layers SET [Last Changed] = [Last Changed] + 1 WHERE ID = 1",
         "SELECT \"Last Changed\" FROM Layers WHERE ID = 1", "43862"},
        {"INSERT INTO Layers (ID, Name, Code) SELECT ID + 10, Name + '+', Code + Tag FROM Layers WHERE ID = 1",
         "SELECT ID, Name, Code FROM Layers WHERE ID = 11", "11|Roads (old)+|30"},
    };
    for (const auto& c : cases) {
        try {
            db->execute(c.sql);
        } catch (const dao::Error& e) {
            ADD_FAILURE() << c.sql << ": " << e.number() << " " << e.description();
        }
        EXPECT_EQ(sqlite3_cli(path_of("stored.mdb"), c.check), c.stored) << c.sql;
    }
}

// A Yes/No field is never Null: Null written to it by SQL stores False, in files made now and
// in files made before; a required field still refuses Null.
TEST_F(JetTypes, NullIntoYesNoStoresFalse) {
    const struct {
        const char* sql;
        const char* check;
        const char* stored;
    } cases[] = {
        {"UPDATE Layers SET Selected = Null WHERE ID = 1", "SELECT Selected FROM Layers WHERE ID = 1", "0"},
        {"UPDATE Layers SET Selected = (Code = 7)", "SELECT group_concat(Selected) FROM (SELECT * FROM Layers ORDER BY ID)",
         "0,-1,0"},
        {"UPDATE Layers SET Layers.Selected = IIf(Code > 6, Null, True), Name = Name",
         "SELECT group_concat(Selected) FROM (SELECT * FROM Layers ORDER BY ID)", "-1,0,-1"},
        {"INSERT INTO Layers (ID, Name, Selected) VALUES (10, 'New', Null)", "SELECT Selected FROM Layers WHERE ID = 10",
         "0"},
        {"INSERT INTO Layers VALUES (11, 'All', Null, Null, Null, Null)", "SELECT Selected FROM Layers WHERE ID = 11", "0"},
        {"INSERT INTO Layers (ID, Selected) SELECT ID + 20, Code = 7 FROM Layers WHERE ID <= 3",
         "SELECT group_concat(ID || ':' || Selected) FROM (SELECT * FROM Layers WHERE ID > 20 ORDER BY ID)",
         "21:0,22:-1,23:0"},
        {"INSERT INTO Layers (ID, Selected) SELECT 30, Null FROM Layers WHERE ID = 1 UNION SELECT 31, Code = 5 "
         "FROM Layers WHERE ID = 3",
         "SELECT group_concat(ID || ':' || Selected) FROM (SELECT * FROM Layers WHERE ID >= 30 ORDER BY ID)",
         "30:0,31:0"},
        // Appended by name.
        {"INSERT INTO Layers SELECT ID + 40 AS ID, Null AS Selected FROM Layers WHERE ID = 1",
         "SELECT Selected FROM Layers WHERE ID = 41", "0"},
        {"INSERT INTO Layers SELECT Number + 10 AS ID, Selected FROM Imports", "SELECT Selected FROM Layers WHERE ID = 50",
         "0"},
    };
    for (bool earlier : {false, true}) {
        const std::string file = earlier ? "earlier.mdb" : "now.mdb";
        auto db = typed_layers(file, earlier);
        for (const auto& c : cases) {
            try {
                db->execute(c.sql);
            } catch (const dao::Error& e) {
                ADD_FAILURE() << file << ": " << c.sql << ": " << e.number() << " " << e.description();
            }
            EXPECT_EQ(sqlite3_cli(path_of(file), c.check), c.stored) << file << ": " << c.sql;
        }
        // A required field is still refused a Null, with its name, and the statement leaves nothing.
        const std::pair<int, std::string> refused{3314, "Field 'Owner' can't contain a null value."};
        EXPECT_EQ(typed_error([&] { db->execute("INSERT INTO Owners (ID, Active) VALUES (1, Null)"); }), refused);
        db->execute("INSERT INTO Owners (ID, Owner, Active) VALUES (2, 'me', Null)");
        EXPECT_EQ(typed_error([&] { db->execute("UPDATE Owners SET Active = True, Owner = Null"); }), refused);
        EXPECT_EQ(sqlite3_cli(path_of(file), "SELECT ID, Owner, Active FROM Owners"), "2|me|0");
    }
    // A file made now keeps the rule for any writer.
    EXPECT_EQ(sqlite3_cli(path_of("now.mdb"),
                          "INSERT INTO Layers (ID, Selected) VALUES (60, NULL); SELECT Selected FROM Layers WHERE ID = 60"),
              "0");
}

// Computed columns typed by their expressions: aggregates keep their column's type, date
// arithmetic and date literals are dates, date - date is a number of days; the first row's
// Null does not make them Memo.
TEST_F(JetTypes, ComputedColumnsTakeTheirExpressionsTypes) {
    auto db = typed_layers("dates.mdb", false);
    using F = FieldType;
    const std::string computed =
        "SELECT ID, [Last Changed] + 1 AS Next, 1 + [Last Changed] AS Also, [Last Changed] - 1 AS Before, "
        "#2/29/2024# AS Leap, IIf(Code = 5, [Last Changed], Null) AS Maybe, [Last Changed] - #1/1/2020# AS Days, "
        "Name + '!' AS Loud FROM Layers ORDER BY ID DESC";
    const std::vector<std::string> computed_rows = {
        "3|Null|Null|Null|29/02/24|Null|Null|Lakes!",
        "2|16/06/21|16/06/21|14/06/21|29/02/24|Null|531|Rivers!",
        "1|01/02/20|01/02/20|30/01/20|29/02/24|31/01/20|30|Roads!",
    };
    const std::vector<F> computed_types = {F::Long, F::Date, F::Date, F::Date, F::Date, F::Date, F::Double, F::Memo};
    const std::string summary =
        "SELECT Max([Last Changed]) AS Latest, Min([Last Changed]) AS Earliest, Max(Name) AS Last, Count(*) AS N, "
        "Avg(Code) AS Mean, Sum(Code) AS Total FROM Layers";
    const struct {
        std::string sql;
        std::vector<std::string> rows;
        std::vector<F> types;
    } cases[] = {
        {computed, computed_rows, computed_types},
        {summary, {"15/06/21|31/01/20|Roads|3|6|12"}, {F::Date, F::Date, F::Text, F::Long, F::Double, F::Long}},
        {"SELECT Max([Last Changed]), Min([Last Changed] + 1) FROM Layers WHERE ID = 3", {"Null|Null"}, {F::Date, F::Date}},
        {"SELECT *, [Last Changed] + 1 AS Next FROM Layers WHERE ID = 3", {"3|Lakes|Null|Null|True|Null|Null"},
         {F::Long, F::Text, F::Text, F::Long, F::Boolean, F::Date, F::Date}},
        {"SELECT [Last Changed] + 1 AS D FROM Layers WHERE ID = 3 UNION SELECT #1/1/2000# FROM Layers WHERE ID = 1 "
         "ORDER BY 1",
         {"Null", "01/01/00"}, {F::Date}},
    };
    for (const auto& c : cases) {
        for (Kind kind : {Kind::Snapshot, Kind::Dynaset, Kind::ForwardOnly}) {
            try {
                auto rs = db->open_recordset(c.sql, kind);
                EXPECT_EQ(typed_fields(*rs), c.types) << c.sql;
                EXPECT_EQ(typed_rows(*rs), c.rows) << c.sql;
            } catch (const dao::Error& e) {
                ADD_FAILURE() << c.sql << ": " << e.number() << " " << e.description();
            }
        }
    }
    // The same text again (its statement kept) keeps the types.
    EXPECT_EQ(typed_fields(*db->open_recordset(computed, Kind::Snapshot)), computed_types);
    auto size = db->open_recordset(summary, Kind::Snapshot);
    EXPECT_EQ((*size)["Last"].size(), 30);

    // A make-table gives its computed columns the same types.
    db->execute("SELECT ID, [Last Changed] + 1 AS Next, #2/29/2024# AS Leap, IIf(Code = 5, [Last Changed], Null) AS "
                "Maybe, [Last Changed] - #1/1/2020# AS Days, Name + '!' AS Loud INTO Dated FROM Layers ORDER BY ID DESC");
    db->execute("SELECT Max([Last Changed]) AS Latest, Max(Name) AS Last, Count(*) AS N INTO Summary FROM Layers");
    const char* declared = "SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('%s')";
    const auto declared_of = [&](const char* table) {
        char sql[160];
        std::snprintf(sql, sizeof sql, declared, table);
        return sqlite3_cli(path_of("dates.mdb"), sql);
    };
    EXPECT_EQ(declared_of("Dated"), "ID LONG, Next DATETIME, Leap DATETIME, Maybe DATETIME, Days DOUBLE, Loud MEMO");
    EXPECT_EQ(declared_of("Summary"), "Latest DATETIME, Last TEXT(30), N LONG");
    auto dated = db->open_recordset("SELECT Next, Maybe FROM Dated WHERE ID = 1", Kind::Snapshot);
    EXPECT_EQ(typed_rows(*dated), std::vector<std::string>{"01/02/20|31/01/20"});
}

// The translation of +: plain arithmetic where both operands are known numbers (an index
// serves it), SQLite's || for two texts, jet_add where a type is known only per row; a value
// stored into a Yes/No field of this layer's is never Null.
TEST(JetTypesTranslate, PlusFollowsTheOperandsTypes) {
    const std::map<std::string, std::vector<jet::JetColumn>> tables = {
        {"t", {{"A", FieldType::Long, 0, true}, {"N", FieldType::Text, 20, true}, {"B", FieldType::Boolean, 0, true},
               {"D", FieldType::Date, 0, true}, {"X", FieldType::Double, 0, false}}},
        {"u", {{"A", FieldType::Text, 20, true}, {"E", FieldType::Date, 0, true}}},
    };
    jet::TranslateContext context;
    context.schema = "s1";
    context.columns_of = [&](const std::string& schema, const std::string& table, const std::string& column) {
        jet::JetColumns out;
        const auto found = tables.find(platform::sys::lowerAscii(table));
        if (schema != "s1" || found == tables.end()) return out;
        out.table = true;
        for (const auto& c : found->second)
            if (column.empty() || c.name == column) out.columns.push_back(c);
        return out;
    };
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT A + 1, D + 1, A - D FROM T WHERE A + 1 = ?",
         "SELECT \"A\" + 1, \"D\" + 1, \"A\" - \"D\" FROM \"s1\".\"T\" WHERE \"A\" + 1 = ?1"},
        {"SELECT N + 'x', N + N + N FROM T", "SELECT \"N\" || 'x' COLLATE NOCASE, \"N\" || \"N\" || \"N\" FROM \"s1\".\"T\""},
        {"SELECT N + A, X + 1, [P] + A, A + N + 1 FROM T",
         "SELECT jet_add(\"N\", \"A\"), jet_add(\"X\", 1), jet_add(\"P\", \"A\"), jet_add(\"A\", \"N\") + 1 FROM \"s1\".\"T\""},
        // Names are looked for in the tables of the select they are in, a qualified one in its table.
        {"SELECT T.A + 1, U.A + 'x', E + 1 FROM T, U AS u WHERE u.A + T.N = 'x'",
         "SELECT \"T\".\"A\" + 1, \"U\".\"A\" || 'x' COLLATE NOCASE, \"E\" + 1 FROM \"s1\".\"T\", \"s1\".\"U\" AS \"u\" WHERE "
         "\"u\".\"A\" || \"T\".\"N\" = 'x' COLLATE NOCASE"},
        {"SELECT A + 1 FROM (SELECT N AS A FROM T) AS Q", "SELECT jet_add(\"A\", 1) FROM (SELECT \"N\" AS \"A\" FROM \"s1\".\"T\") AS \"Q\""},
        {"SELECT (SELECT Max(N) FROM T) + 'x' FROM U",
         "SELECT (SELECT Max(\"N\") FROM \"s1\".\"T\") || 'x' COLLATE NOCASE FROM \"s1\".\"U\""},
        {"UPDATE T SET B = Null, A = A + 1, B = A = 1", "UPDATE \"s1\".\"T\" SET \"B\" = coalesce(NULL, 0), \"A\" = \"A\" + 1, "
                                                     "\"B\" = coalesce(-(\"A\" = 1), 0)"},
        {"INSERT INTO T (A, B) VALUES (1, ?)", "INSERT INTO \"s1\".\"T\" (\"A\", \"B\") VALUES (1, coalesce(?1, 0))"},
        {"INSERT INTO T (B, A) VALUES (True, -1)", "INSERT INTO \"s1\".\"T\" (\"B\", \"A\") VALUES (-1, - 1)"},
        {"INSERT INTO T SELECT B, A AS B FROM U", "INSERT INTO \"s1\".\"T\" SELECT coalesce(\"B\", 0) AS \"B\", "
                                                  "coalesce(\"A\", 0) AS \"B\" FROM \"s1\".\"U\""},
        // A place in ORDER BY stands for the wrapped item, not its name.
        {"INSERT INTO T SELECT B FROM U ORDER BY 1",
         "INSERT INTO \"s1\".\"T\" SELECT coalesce(\"B\", 0) AS \"B\" FROM \"s1\".\"U\" ORDER BY coalesce(\"B\", 0)"},
        // \, Mod and ^ bind above + and -, and make numbers; & binds below.
        {"SELECT N + A \\ 2, A Mod 3 + N, 2 ^ A + 1, -A ^ 2 + D, N + 'x' & A Mod 2 FROM T",
         "SELECT jet_add(\"N\", jet_intdiv(\"A\", 2)), jet_add(jet_mod(\"A\", 3), \"N\"), jet_pow(2, \"A\") + 1, "
         "- jet_pow(\"A\", 2) + \"D\", jet_concat(\"N\" || 'x' COLLATE NOCASE, jet_mod(\"A\", 2)) FROM \"s1\".\"T\""},
        // A call is typed by what the function gives.
        {"SELECT Left(N, 2) + 'x', Len(N) + 1, CStr(A) + N, Nz(N, 'y') + 'z', CLng(N) + A FROM T",
         "SELECT jet_left(\"N\", 2) || 'x' COLLATE NOCASE, jet_len(\"N\") + 1, jet_cstr(\"A\") || \"N\", "
         "jet_nz(\"N\", 'y' COLLATE NOCASE) || 'z' COLLATE NOCASE, jet_clng(\"N\") + \"A\" FROM \"s1\".\"T\""},
    };
    for (const auto& [sql, expected] : cases) {
        try {
            EXPECT_EQ(jet::translate(sql, context).sql, expected) << sql;
        } catch (const dao::Error& e) {
            ADD_FAILURE() << sql << ": " << e.number() << " " << e.description();
        }
    }
    // Without the tables' columns, + is decided per row.
    EXPECT_EQ(jet::translate_expression("A + 1 = B", {}), "jet_add(\"A\", 1) = \"B\"");

    // The types of computed columns, a `*` standing for the columns it shows.
    const auto st = jet::translate("SELECT D + 1, *, Max(N), N + A, IIf(A > 1, Null, D) FROM T", context);
    const struct {
        std::size_t column;
        bool known;
        FieldType type;
        int size;
    } columns[] = {{0, true, FieldType::Date, 0},  {1, false, {}, 0}, {5, false, {}, 0},
                   {6, true, FieldType::Text, 20}, {7, false, {}, 0}, {8, true, FieldType::Date, 0}};
    for (const auto& c : columns) {
        FieldType type = FieldType::Memo;
        int size = -1;
        EXPECT_EQ(jet::result_type(st, c.column, 9, type, size), c.known) << c.column;
        if (c.known) {
            EXPECT_EQ(std::make_pair(type, size), std::make_pair(c.type, c.size)) << c.column;
        }
    }
    // The functions' results.
    const auto calls = jet::translate("SELECT CStr(A), CLng(N), CInt(N), Year(D), Now(), DateValue(N), Count(*) FROM T",
                                      context);
    const struct {
        bool known;
        FieldType type;
    } results[] = {{true, FieldType::Memo}, {true, FieldType::Long}, {true, FieldType::Integer}, {false, {}},
                   {true, FieldType::Date}, {true, FieldType::Date},  {true, FieldType::Long}};
    for (std::size_t i = 0; i < std::size(results); ++i) {
        FieldType type = FieldType::Binary;
        int size = -1;
        EXPECT_EQ(jet::result_type(calls, i, std::size(results), type, size), results[i].known) << i;
        if (results[i].known) {
            EXPECT_EQ(type, results[i].type) << i;
        }
    }
    // Two stars: only the columns before the first and after the last are placed.
    const auto two = jet::translate("SELECT D + 1, T.*, D, *, D - 1 FROM T", context);
    FieldType type = FieldType::Memo;
    int size = 0;
    EXPECT_TRUE(jet::result_type(two, 0, 12, type, size));
    EXPECT_FALSE(jet::result_type(two, 6, 12, type, size));
    EXPECT_TRUE(jet::result_type(two, 11, 12, type, size));
    EXPECT_FALSE(jet::result_type(two, 12, 12, type, size));
}
