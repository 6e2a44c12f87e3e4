// Statements run with execute, queries with parameters, and statements that reach other
// files, on real SQLite files in the test's own folder, read back with the sqlite3 program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/dao/tests/dao_testing.h"

namespace dao = platform::dao;
using dao::FieldType;
using platform::com::Variant;
using Kind = dao::Database::Kind;

using namespace dao_testing;

namespace {

// Transactions begun here take in the database handles the tests get from the engine, and
// database_count() on it shows whether a statement has let another file go.
dao::Workspace& workspace() { return dao::Engine::instance().workspace(); }

// The rows of Items as the sqlite3 program prints them: "ID|AreaID|Name" in ID order.
std::string items_of(const std::string& file) {
    // A separate process does the reading, so it sees what has been committed to the file and not
    // what a handle holds in an open transaction.
    return sqlite3_cli(path_of(file), "SELECT ID, AreaID, Name FROM Items ORDER BY ID");
}

// What items_of gives for a table just filled from kRows; a test that expects no change compares
// with it. Area 1 holds IDs 2 and 3, area 2 holds 1 and 4, area 3 holds 5, which is where the row
// counts below come from.
const std::string kItems = "1|2|Alder\n2|1|Ash\n3|1|cedar\n4|2|birch\n5|3|elm";

// A table "Layers" in a file of its own: the fields in the order given, with ID a Long,
// Name a Text(30), Selected a Yes/No; the rows are (ID, Name, Selected).
struct Layer {
    int id;
    const char* name;
    // Read back through the sqlite3 program, true shows as -1 and false as 0.
    bool selected;
};

// Creates the file with its table and rows and returns the handle still open. The order must name
// all three fields, because the row loop sets all three whatever the table holds.
std::shared_ptr<dao::Database> make_layers(const std::string& file, const std::vector<const char*>& order,
                                           const std::vector<Layer>& rows) {
    auto db = dao::Engine::instance().create(path_of(file));
    dao::TableDef t("Layers");
    // The fields are appended in the order the caller lists them, so two files can hold the same
    // table with its columns in different places. A name other than these three adds nothing.
    for (std::string field : order) {
        if (field == "ID") t.add_field("ID", FieldType::Long);
        if (field == "Name") t.add_field("Name", FieldType::Text, 30);
        if (field == "Selected") t.add_field("Selected", FieldType::Boolean);
    }
    db->tables().append(t);
    // The table must be appended before this, since the recordset opens it by name.
    auto rs = db->open_recordset("Layers", Kind::Table);
    for (const auto& r : rows) {
        // Each row is set between add_new and update; update is what stores it.
        rs->add_new();
        (*rs)["ID"].set_value(Variant(r.id));
        (*rs)["Name"].set_value(text(r.name));
        (*rs)["Selected"].set_value(Variant(r.selected));
        rs->update();
    }
    return db;
}

// "IN 'path'" with the path in the quotes asked for; in double quotes it is written with
// backslashes, as the components build paths.
std::string in_file(const std::string& file, char quote) {
    // Blanks at both ends let the clause be joined straight between a table name and the next
    // keyword, as in "INTO Layers" + clause + "SELECT".
    std::string path = path_of(file);
    if (quote == '"') std::replace(path.begin(), path.end(), '/', '\\');
    return std::string(" IN ") + quote + path + quote + " ";
}

}  // namespace

TEST(DaoExecute, ChangesRowsAndCountsThem) {
    struct Case {
        const char* sql;
        long affected;
        // Null where the loop checks the count alone; the two INSERT cases are read back after it.
        const char* rows;  // Items afterwards
    };
    // LIKE 'a*' takes both Alder and Ash: the star stands for any run of characters and case does
    // not count. In the INSERT ... SELECT, the rows of area 1 have IDs 2 and 3, so the new ones
    // get 12 and 13. An UPDATE that finds no row is no error and counts 0.
    const std::vector<Case> cases = {
        {"UPDATE Items SET Name = 'oak' WHERE AreaID = 2", 2, "1|2|oak\n2|1|Ash\n3|1|cedar\n4|2|oak\n5|3|elm"},
        {"UPDATE [Items] SET [Name] = UCase(Name) & \"!\" WHERE ID IN (1, 5);", 2,
         "1|2|ALDER!\n2|1|Ash\n3|1|cedar\n4|2|birch\n5|3|ELM!"},
        {"DELETE * FROM Items WHERE ID > 3", 2, "1|2|Alder\n2|1|Ash\n3|1|cedar"},
        {"DELETE FROM Items WHERE Name LIKE 'a*'", 2, "3|1|cedar\n4|2|birch\n5|3|elm"},
        {"INSERT INTO Items (ID, AreaID, Name) VALUES (9, 4, 'O''Brien')", 1, nullptr},
        {"INSERT INTO Items (ID, AreaID, Name) SELECT ID + 10, AreaID, Name FROM Items WHERE AreaID = 1", 2,
         nullptr},
        {"UPDATE Items SET Name = 'none' WHERE ID = 99", 0, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a fresh file, so no case sees the changes of another. The number goes up
        // before use, so the first case writes change1.mdb.
        const std::string file = "change" + std::to_string(++n) + ".mdb";
        auto db = make_items(file, kRows);
        db->execute(c.sql);
        EXPECT_EQ(db->records_affected(), c.affected) << c.sql;
        if (c.rows) {
            EXPECT_EQ(items_of(file), c.rows) << c.sql;
        }
    }
    // The fifth case wrote this file, so a case put in before it moves the number here and in the
    // next check. The doubled quote in the statement is stored as one.
    EXPECT_EQ(sqlite3_cli(path_of("change5.mdb"), "SELECT Name FROM Items WHERE ID = 9"), "O'Brien");
    // The inner query sorts first because group_concat joins rows in the order they reach it.
    EXPECT_EQ(sqlite3_cli(path_of("change6.mdb"), "SELECT group_concat(ID) FROM (SELECT ID FROM Items ORDER BY ID)"),
              "1,2,3,4,5,12,13");
}

TEST(DaoExecute, RefusesWhatItCannotRunAndChangesNothing) {
    auto db = make_items("items.mdb", kRows);
    struct Case {
        const char* sql;
        int error;
    };
    // A name that is no field of the table counts as a parameter without a value, so Colour in a
    // WHERE gives TooFewParameters, while in an INSERT field list it gives 3127. In the duplicate
    // key case rows 3, 4 and 5 would all get ID 3.
    const std::vector<Case> cases = {
        {"SELECT * FROM Items", dao::err::SelectQuery},
        {"select Name from Items where ID = 1;", dao::err::SelectQuery},
        {"UPDATE Nowhere SET Name = 'x'", dao::err::NoInputTable},
        {"DELETE FROM Items WHERE Colour = 'red'", dao::err::TooFewParameters},
        {"UPDATE Items SET Name = [New Name] WHERE ID = [Which]", dao::err::TooFewParameters},
        // A field list naming a field the table lacks.
        {"INSERT INTO Items (ID, Colour) VALUES (9, 'red')", 3127},
        {"INSERT INTO Items (ID, [Colour]) SELECT ID + 10, Name FROM Items", 3127},
        {"UPDATE Items SET Name = 'x' WHERE ID = (1", dao::err::SyntaxError},
        {"DELETE FROM Items; DELETE FROM Items", dao::err::TextAfterStatement},
        // A duplicate key half way through: the rows changed before it are changed back.
        {"UPDATE Items SET ID = 3 WHERE ID >= 3", dao::err::DuplicateKey},
        {"DROP TABLE Nowhere", dao::err::NoInputTable},
        // Statements of SQLite's own that would act on the connection are no statements here.
        {"COMMIT", dao::err::SyntaxError},
        {"PRAGMA query_only = 0", dao::err::SyntaxError},
        {"ATTACH 'x.mdb' AS x", dao::err::SyntaxError},
    };
    // All cases run on the one handle, so a statement that did change something would show in the
    // comparison with kItems further down.
    for (const auto& c : cases) EXPECT_EQ(error_of([&] { db->execute(c.sql); }), c.error) << c.sql;
    try {
        // Run again for its message, which counts the names without a value: [New Name] and
        // [Which] make 2.
        db->execute("UPDATE Items SET Name = [New Name] WHERE ID = [Which]");
        // Reached only if execute does not throw; without it, a statement that ran would let the
        // test pass.
        ADD_FAILURE() << "ran without its parameters";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.description(), "Too few parameters. Expected 2.");
    }
    try {
        // Written in lower case here to show that the message repeats the name as the statement
        // spells it.
        db->execute("INSERT INTO Items (ID, colour) VALUES (9, 'red')");
        ADD_FAILURE() << "ran with a field the table lacks";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.description(), "The INSERT INTO statement contains the following unknown field name: 'colour'.");
    }
    EXPECT_EQ(items_of("items.mdb"), kItems);

    // The first flag asks for exclusive use and the second for read-only, so this is a shared
    // read-only handle beside the writing one.
    auto reader = dao::Engine::instance().open(path_of("items.mdb"), dao::OpenFlags{false, true});
    EXPECT_EQ(error_of([&] { reader->execute("DELETE FROM Items"); }), dao::err::ReadOnly);
    // A SELECT is refused as a SELECT even on a read-only handle, so the caller gets the more
    // telling error of the two.
    EXPECT_EQ(error_of([&] { reader->execute("SELECT * FROM Items"); }), dao::err::SelectQuery);
    db->close();
    // The closed handle still exists as an object, and using it is reported as an error.
    EXPECT_EQ(error_of([&] { db->execute("DELETE FROM Items"); }), dao::err::ObjectInvalid);
    reader->close();
    // A read-only handle on a file attached for writing refuses too.
    auto writer = dao::Engine::instance().open(path_of("items.mdb"));
    // The writing handle stays open beside this one: permission to write belongs to the handle,
    // not to the file.
    auto shared = dao::Engine::instance().open(path_of("items.mdb"), dao::OpenFlags{false, true});
    EXPECT_EQ(error_of([&] { shared->execute("DELETE FROM Items"); }), dao::err::ReadOnly);
    EXPECT_EQ(items_of("items.mdb"), kItems);
}

// Dropping a table counts as part of a transaction just as row changes do, so one rollback brings
// back the table together with its rows.
TEST(DaoExecute, InsideATransactionAndDropTable) {
    auto db = make_items("items.mdb", kRows);
    auto& ws = workspace();
    ws.begin();
    db->execute("UPDATE Items SET Name = 'gone' WHERE AreaID = 1");
    db->execute("DELETE FROM Items WHERE ID = 5");
    db->execute("DROP TABLE Items");
    // The handle's own list of tables follows the DROP at once, before anything is committed.
    EXPECT_FALSE(db->tables().contains("Items"));
    ws.rollback();
    // All five rows are back with their first names, so the UPDATE, the DELETE and the DROP were
    // undone together.
    EXPECT_EQ(items_of("items.mdb"), kItems);

    ws.begin();
    db->execute("DELETE FROM Items WHERE ID = 5");
    ws.commit();
    EXPECT_EQ(items_of("items.mdb"), "1|2|Alder\n2|1|Ash\n3|1|cedar\n4|2|birch");

    // DROP TABLE takes the table's indexes and its marks with it, as removing it does.
    db->execute("DROP TABLE [Items]");
    // The pattern takes in the table itself and whatever index has a name beginning with the
    // table's.
    EXPECT_EQ(sqlite3_cli(path_of("items.mdb"), "SELECT count(*) FROM sqlite_master WHERE name LIKE 'Items%'"), "0");
    // The marks are rows of _dao_objects whose names begin with "Items$"; left behind, they would
    // describe a table that no longer exists.
    EXPECT_EQ(sqlite3_cli(path_of("items.mdb"), "SELECT count(*) FROM _dao_objects WHERE name LIKE 'Items$%'"), "0");
}

TEST(DaoExecute, ATextRunAgainSeesItsTableGoneAndMadeAgain) {
    auto db = make_items("items.mdb", kRows);
    // Kept in one string because the test depends on exactly the same text being run before the
    // table goes, while it is gone, and after it is made again.
    const std::string sql = "UPDATE Items SET Name = 'x' WHERE AreaID = 1";
    db->execute(sql);
    EXPECT_EQ(db->records_affected(), 2);
    db->tables().remove("Items");
    // Whatever the handle remembers of the first run must not hide that the table is gone.
    EXPECT_EQ(error_of([&] { db->execute(sql); }), dao::err::NoInputTable);
    dao::TableDef t("Items");
    // The new table has no ID, so its columns stand in other places than before and a translation
    // tied to the old shape would not fit.
    t.add_field("AreaID", FieldType::Long).add_field("Name", FieldType::Text, 20);
    db->tables().append(t);
    db->execute("INSERT INTO Items (AreaID, Name) VALUES (1, 'a')");
    db->execute(sql);
    // One row now, where the first run changed two: the count comes from the new table.
    EXPECT_EQ(db->records_affected(), 1);
    EXPECT_EQ(sqlite3_cli(path_of("items.mdb"), "SELECT AreaID, Name FROM Items"), "1|x");
}

TEST(DaoQuery, ParametersHoldingQuotesBracketsAndCommentsAreOnlyValues) {
    auto db = make_items("items.mdb", kRows);
    // Each value would change the statement if it were pasted into the text. [Name] read as the
    // field, for instance, would turn the search into Name = Name and match every row that has a
    // name.
    const std::vector<std::string> names = {"O'Brien", "a]b", "x; DELETE FROM Items", "-- rest", "' OR ''='",
                                            "[Name]"};
    auto add = db->query("PARAMETERS [Which] Long, [What] Text; "
                         "INSERT INTO Items (ID, AreaID, Name) VALUES ([Which], 9, [What])");
    // The names come without brackets, in the order of the PARAMETERS clause.
    EXPECT_EQ(add->parameters(), (std::vector<std::string>{"Which", "What"}));
    int id = 10;
    for (const auto& name : names) {
        // Parameter names are matched without regard to case: "which" sets [Which] and "WHAT" sets
        // [What]. The six names get IDs 10 to 15.
        add->set_param("which", Variant(id++));
        add->set_param("WHAT", Variant::from_utf8(name));
        add->execute();
        EXPECT_EQ(add->records_affected(), 1);
    }
    auto find = db->query("SELECT ID FROM Items WHERE Name = [Wanted]");
    auto rename = db->query("UPDATE Items SET Name = Name & [Suffix] WHERE Name = [Wanted]");
    // Starts again at 10 so that id keeps step with the names and tells which single row each
    // search must find.
    id = 10;
    for (const auto& name : names) {
        find->set_param("Wanted", Variant::from_utf8(name));
        // The value has to reach the statement in the same way for each of these recordset kinds.
        for (Kind kind : {Kind::Snapshot, Kind::Dynaset, Kind::ForwardOnly}) {
            auto rs = find->open(kind);
            EXPECT_EQ(walk(*rs), std::vector<int>{id}) << name << " kind " << static_cast<int>(kind);
        }
        // Parameters are set by name, so it does not matter that [Suffix] comes first in the text.
        // The rename comes after the searches because it changes the name they look for.
        rename->set_param("Wanted", Variant::from_utf8(name));
        rename->set_param("Suffix", Variant::from_utf8("'--"));
        rename->execute();
        EXPECT_EQ(rename->records_affected(), 1) << name;
        ++id;
    }
    // The added rows have IDs from 10 up and print after the first five, so comparing the
    // beginning alone shows those five untouched.
    EXPECT_EQ(items_of("items.mdb").substr(0, kItems.size()), kItems);
    EXPECT_EQ(sqlite3_cli(path_of("items.mdb"), "SELECT Name FROM Items WHERE ID >= 10 ORDER BY ID"),
              "O'Brien'--\na]b'--\nx; DELETE FROM Items'--\n-- rest'--\n' OR ''=''--\n[Name]'--");
}

TEST(DaoQuery, ParametersMustBeKnownAndSet) {
    auto db = make_items("items.mdb", kRows);
    // Area and Keep are no fields of Items and so become parameters without a PARAMETERS clause.
    auto q = db->query("DELETE FROM Items WHERE AreaID = [Area] AND Name <> [Keep]");
    EXPECT_EQ(q->parameters(), (std::vector<std::string>{"Area", "Keep"}));
    EXPECT_EQ(error_of([&] { q->set_param("Nope", Variant(1)); }), dao::err::ItemNotFound);
    EXPECT_EQ(error_of([&] { q->execute(); }), dao::err::TooFewParameters);
    // With one of two values set, the message below counts what is still to be given, 1, and not
    // the total.
    q->set_param("Area", Variant(1));
    try {
        q->execute();
        ADD_FAILURE() << "ran without [Keep]";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.description(), "Too few parameters. Expected 1.");
    }
    // Area 1 holds Ash and cedar. "ASH" equals Ash, so <> leaves that row out and cedar alone is
    // deleted.
    q->set_param("Keep", text("ASH"));  // text compares case-blind
    q->execute();
    EXPECT_EQ(q->records_affected(), 1);
    // A query keeps its own count; the handle's count is for statements run through the handle
    // itself and stays 0 here.
    EXPECT_EQ(db->records_affected(), 0);
    EXPECT_EQ(items_of("items.mdb"), "1|2|Alder\n2|1|Ash\n4|2|birch\n5|3|elm");
    // Run again with other values; the same text is translated once.
    q->set_param("Area", Variant(2));
    // Null is a value that has been given, so the query runs and does not complain of too few
    // parameters.
    q->set_param("Keep", Variant::null());
    q->execute();
    EXPECT_EQ(q->records_affected(), 0);  // "<> Null" holds for no row

    // Both errors come when the query is made, before there is anything to run.
    EXPECT_EQ(error_of([&] { db->query("SELECT * FROM Nowhere"); }), dao::err::NoInputTable);
    EXPECT_EQ(error_of([&] { db->query("SELECT * FROM Items WHERE (ID = 1"); }), dao::err::SyntaxError);
    auto select = db->query("SELECT * FROM Items");
    EXPECT_EQ(error_of([&] { select->execute(); }), dao::err::SelectQuery);
    db->close();
    // A query outlives its handle as an object but cannot be used once the database is closed,
    // neither to execute nor to open.
    EXPECT_EQ(error_of([&] { q->execute(); }), dao::err::ObjectInvalid);
    EXPECT_EQ(error_of([&] { select->open(Kind::Snapshot); }), dao::err::ObjectInvalid);
}

TEST(DaoQuery, CopiesIntoAnotherFileTakeParameters) {
    auto db = make_items("items.mdb", kRows);
    // The target file has to exist before the statement names it, but need not be open, so it is
    // closed at once.
    dao::Engine::instance().create(path_of("other.mdb"))->close();
    const std::string other = " IN '" + path_of("other.mdb") + "' ";
    auto make = db->query("SELECT ID, Name INTO Picked" + other + "FROM Items WHERE AreaID = [Area]");
    EXPECT_EQ(make->parameters(), std::vector<std::string>{"Area"});
    make->set_param("Area", Variant(2));
    make->execute();
    EXPECT_EQ(make->records_affected(), 2);
    // Making a table does not replace one already there, so the same query fails the second time.
    EXPECT_EQ(error_of([&] { make->execute(); }), dao::err::TableExists);
    // The SELECT gives Name before ID, the reverse of Picked. Fields are matched by name, so row 5
    // arrives as 5|elm; by position "elm" would have gone to ID.
    auto append = db->query("INSERT INTO Picked" + other + "SELECT Name, ID FROM Items WHERE ID = [Which]");
    EXPECT_EQ(append->parameters(), std::vector<std::string>{"Which"});
    append->set_param("Which", Variant(5));
    append->execute();
    EXPECT_EQ(sqlite3_cli(path_of("other.mdb"), "SELECT ID, Name FROM Picked ORDER BY ID"), "1|Alder\n4|birch\n5|elm");
}

TEST(DaoQuery, QuotedNamesFromDataMakeSafeStatements) {
    auto db = dao::Engine::instance().create(path_of("odd.mdb"));
    dao::TableDef t("Odd] Table");
    t.add_field("Area ID", FieldType::Long).add_field("x]; DROP TABLE y --", FieldType::Long);
    db->tables().append(t);
    // VALUES without a field list fills the columns in table order: 1 goes to Area ID and 2 to the
    // other.
    db->execute("INSERT INTO " + dao::quote_name("Odd] Table") + " VALUES (1, 2)");
    // A closing bracket inside a name is doubled, which makes the second field [x]]; DROP TABLE y
    // --]. The whole of it stays one name, and its value goes from 2 to 7.
    db->execute("UPDATE " + dao::quote_name("Odd] Table") + " SET " + dao::quote_name("x]; DROP TABLE y --") +
                " = 7 WHERE " + dao::quote_name("Area ID") + " = 1");
    EXPECT_EQ(db->records_affected(), 1);
    EXPECT_EQ(sqlite3_cli(path_of("odd.mdb"), "SELECT * FROM \"Odd] Table\""), "1|7");
    EXPECT_EQ(dao::quote_name("a]b"), "[a]]b]");
    EXPECT_EQ(error_of([] { dao::quote_name(""); }), dao::err::InvalidName);
    // A line break cannot be part of a name, and quote_name refuses it instead of quoting it.
    EXPECT_EQ(error_of([] { dao::quote_name("a\nb"); }), dao::err::InvalidName);
}

TEST(DaoAcrossFiles, InsertInAnotherFileMatchesFieldsByName) {
    const std::vector<Layer> rows = {{1, "Roads", true}, {2, "Rivers", false}};
    for (char quote : {'\'', '"'}) {
        // Each way of quoting gets a target file of its own, while trevast.mdb is made anew in
        // each round.
        const std::string config = quote == '"' ? "config2.mdb" : "config1.mdb";
        auto trevast = make_layers("trevast.mdb", {"ID", "Name", "Selected"}, rows);
        // The columns run the other way round from the source, so copying by position would put
        // IDs into Selected. The row already there shows that the statement appends.
        auto other = make_layers(config, {"Selected", "Name", "ID"}, {{7, "Old", true}});
        // Closed so that the statement has to open the file itself, which is what the count of
        // open databases below checks.
        other->close();
        trevast->execute("INSERT INTO Layers" + in_file(config, quote) + "SELECT * FROM Layers;");
        EXPECT_EQ(trevast->records_affected(), 2);
        EXPECT_EQ(sqlite3_cli(path_of(config), "SELECT ID, Name, Selected FROM Layers ORDER BY ID"),
                  "1|Roads|-1\n2|Rivers|0\n7|Old|-1");
        // The other file was let go after the statement.
        EXPECT_EQ(workspace().database_count(), 1);
        // The file must be closed and removed because the next round creates it again under the
        // same name.
        trevast->close();
        std::filesystem::remove(path_of("trevast.mdb"));
    }
    // A field the target lacks is named in the error; nothing is written.
    auto trevast = make_layers("trevast.mdb", {"ID", "Name", "Selected"}, rows);
    auto narrow = dao::Engine::instance().create(path_of("narrow.mdb"));
    dao::TableDef t("Layers");
    // The table lacks both Name and Selected; the error below names the first of them.
    t.add_field("ID", FieldType::Long);
    narrow->tables().append(t);
    try {
        trevast->execute("INSERT INTO Layers" + in_file("narrow.mdb", '"') + "SELECT * FROM Layers");
        ADD_FAILURE() << "appended into a table without Name";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), 3127);
        EXPECT_EQ(e.description(), "The INSERT INTO statement contains the following unknown field name: 'Name'.");
    }
    EXPECT_EQ(sqlite3_cli(path_of("narrow.mdb"), "SELECT count(*) FROM Layers"), "0");
    // With a field list only ID has to exist in the target. Selected is tested in the source,
    // where it holds for Roads alone, so just ID 1 is added.
    trevast->execute("INSERT INTO Layers" + in_file("narrow.mdb", '"') + "(ID) SELECT ID FROM Layers WHERE Selected");
    EXPECT_EQ(sqlite3_cli(path_of("narrow.mdb"), "SELECT group_concat(ID) FROM Layers"), "1");
    EXPECT_EQ(error_of([&] { trevast->execute("INSERT INTO Layers" + in_file("missing.mdb", '"') + "SELECT * FROM Layers"); }),
              dao::err::FileNotFound);

    // Inside a transaction the other file's rows go with its rollback; the file stays in the
    // transaction until then.
    narrow->close();
    auto& ws = workspace();
    ws.begin();
    trevast->execute("INSERT INTO Layers" + in_file("narrow.mdb", '\'') + "(ID) SELECT ID FROM Layers");
    // Changes the handle's own file in the same transaction, so the rollback has to undo work in
    // two files.
    trevast->execute("DELETE FROM Layers");
    ws.rollback();
    // Still the one row from before the transaction.
    EXPECT_EQ(sqlite3_cli(path_of("narrow.mdb"), "SELECT group_concat(ID) FROM Layers"), "1");
    EXPECT_EQ(sqlite3_cli(path_of("trevast.mdb"), "SELECT count(*) FROM Layers"), "2");
    // With the transaction over, narrow.mdb has been let go as well.
    EXPECT_EQ(workspace().database_count(), 1);
    ws.begin();
    trevast->execute("INSERT INTO Layers" + in_file("narrow.mdb", '"') + "(ID) SELECT ID FROM Layers");
    ws.commit();
    // The commit keeps both copied rows. ID 1 now stands twice, which the table allows because it
    // was made without an index.
    EXPECT_EQ(sqlite3_cli(path_of("narrow.mdb"), "SELECT group_concat(ID) FROM (SELECT ID FROM Layers ORDER BY ID)"),
              "1,1,2");
}

TEST(DaoAcrossFiles, MakeTableKeepsTheTypesAndCopiesNoIndex) {
    auto source = dao::Engine::instance().create(path_of("trevast.mdb"));
    dao::TableDef t("Area0x00000001");
    // The counter is built as a whole FieldDef because its attributes have to be set; the plain
    // fields need only a name, a type and, for text, a size.
    dao::FieldDef counter;
    counter.name = "FeatureID";
    counter.type = FieldType::Long;
    counter.attributes = dao::FieldDef::AutoIncrement;
    t.add_field(counter)
        .add_field("Flag", FieldType::Boolean)
        .add_field("Small", FieldType::Byte)
        .add_field("Short", FieldType::Integer)
        .add_field("Money", FieldType::Currency)
        .add_field("Ratio", FieldType::Single)
        .add_field("Length", FieldType::Double)
        .add_field("Made", FieldType::Date)
        .add_field("Label", FieldType::Text, 12)
        .add_field("Notes", FieldType::Memo)
        .add_index(dao::IndexDef::make("LabelIDX", "Label", true));
    source->tables().append(t);
    source->execute("INSERT INTO Area0x00000001 (Flag, Small, Short, Ratio, Length, Made, Label, Notes) "
                    "VALUES (True, 7, -3, 0.5, 2.25, #2024-03-01#, 'North', 'long text')");
    // Only Label is given: the counter takes the next number, 2, Flag becomes False and the other
    // fields stay Null, as the expected rows show.
    source->execute("INSERT INTO Area0x00000001 (Label) VALUES ('South')");
    source->close();
    dao::Engine::instance().create(path_of("local.mdb"))->close();

    // Reads the column types as the file declares them, in column order, without going through the
    // layer under test.
    const char* declared = "SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('Area0x00000001')";
    const std::string types =
        "FeatureID LONG, Flag BIT, Small BYTE, Short SHORT, Money CURRENCY, Ratio SINGLE, Length DOUBLE, "
        "Made DATETIME, Label TEXT(12), Notes MEMO";
    const char* rows = "SELECT FeatureID, Flag, Small, Made, Label, Notes FROM Area0x00000001 ORDER BY FeatureID";
    // 45352 is the day number of 2024-03-01, counted from 1899-12-30. The blanks in the second row
    // are Nulls, while its Flag is 0.
    const std::string expected_rows = "1|-1|7|45352|North|long text\n2|0|||South|";
    // From a handle open for writing, and from one opened exclusively read-only (the copy of
    // a document that cannot be written).
    for (bool read_only : {false, true}) {
        const std::string target = read_only ? "local2.mdb" : "local.mdb";
        if (read_only) dao::Engine::instance().create(path_of(target))->close();
        // In the second round both flags are set. Read-only guards the source file alone, so the
        // statement may still write to the target.
        auto db = dao::Engine::instance().open(path_of("trevast.mdb"), dao::OpenFlags{read_only, read_only});
        db->execute("SELECT * INTO Area0x00000001" + in_file(target, '\'') + "FROM Area0x00000001");
        EXPECT_EQ(db->records_affected(), 2);
        EXPECT_EQ(sqlite3_cli(path_of(target), declared), types) << target;
        EXPECT_EQ(sqlite3_cli(path_of(target), rows), expected_rows) << target;
        // The source's LabelIDX is not carried over to the new table.
        EXPECT_EQ(sqlite3_cli(path_of(target), "SELECT count(*) FROM sqlite_master WHERE type = 'index'"), "0");
        // Made again over an existing table: 3010, and the table stays as it was.
        EXPECT_EQ(error_of([&] {
                      db->execute("SELECT * INTO Area0x00000001" + in_file(target, '\'') + "FROM Area0x00000001");
                  }),
                  dao::err::TableExists);
        EXPECT_EQ(sqlite3_cli(path_of(target), "SELECT count(*) FROM Area0x00000001"), "2");
        // Appended to by name, its counter numbers taken as they come.
        db->execute("INSERT INTO Area0x00000001" + in_file(target, '\'') +
                    "SELECT Label, FeatureID + 10 AS FeatureID FROM Area0x00000001");
        EXPECT_EQ(db->records_affected(), 2);
        // The SELECT gives Label first and renames its sum to FeatureID, so matching by name puts
        // 11 and 12 into the number column.
        EXPECT_EQ(sqlite3_cli(path_of(target), "SELECT group_concat(FeatureID || Label) FROM Area0x00000001"),
                  "1North,2South,11North,12South");
        // Closed here so that the exclusive open of the next round finds no other handle on the
        // file.
        db->close();
    }
    // Read back through the layer: the same field types and sizes.
    auto local = dao::Engine::instance().open(path_of("local.mdb"));
    auto copy = local->tables().find("Area0x00000001");
    // An assertion that stops the test, because the lines below index into the fields and would
    // read past the end of a shorter list.
    ASSERT_EQ(copy.fields.size(), 10u);
    EXPECT_EQ(copy.fields[0].type, FieldType::Long);
    // The numbers were copied, but in the copy the field is a plain Long that no longer counts by
    // itself.
    EXPECT_EQ(copy.fields[0].attributes & dao::FieldDef::AutoIncrement, 0);
    EXPECT_EQ(copy.fields[4].type, FieldType::Currency);
    EXPECT_EQ(copy.fields[7].type, FieldType::Date);
    EXPECT_EQ(copy.fields[8].type, FieldType::Text);
    EXPECT_EQ(copy.fields[8].size, 12);
    EXPECT_TRUE(copy.indexes.empty());

    // Into the file itself, with computed columns typed by their values and a filter.
    local->execute("SELECT Label, FeatureID * 2 AS Twice, Length / 3 AS Third INTO Picked FROM Area0x00000001 "
                   "WHERE Flag = True");
    // A plain column keeps its declared type and size; a Long times 2 gives LONG and a Double
    // divided by 3 gives DOUBLE.
    EXPECT_EQ(sqlite3_cli(path_of("local.mdb"),
                          "SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('Picked')"),
              "Label TEXT(12), Twice LONG, Third DOUBLE");
    // Only the first row has Flag set, as the rows appended later were given no Flag. Its values
    // are 1 * 2 = 2 and 2.25 / 3 = 0.75.
    EXPECT_EQ(sqlite3_cli(path_of("local.mdb"), "SELECT * FROM Picked"), "North|2|0.75");
}

TEST(DaoAcrossFiles, DeleteOnConfigLeavesTrevastsLayersWhole) {
    // Both files hold a table called Layers, so a statement that reached the wrong file would
    // still run and show only in the rows.
    auto trevast = make_layers("trevast.mdb", {"ID", "Name", "Selected"}, {{1, "Roads", true}, {2, "Rivers", false}});
    auto config = make_layers("config.mdb", {"ID", "Name", "Selected"}, {{1, "Roads", true}, {3, "Paths", true}});
    config->execute("DELETE FROM Layers");
    EXPECT_EQ(config->records_affected(), 2);
    // The target is named by path although it is the handle's own file, and the source has an IN
    // clause of its own. The condition is tested on the source's rows and lets only Rivers
    // through.
    config->execute("INSERT INTO Layers IN '" + path_of("config.mdb") + "' SELECT * FROM Layers IN '" +
                    path_of("trevast.mdb") + "' WHERE Selected = False");
    // Made after the copy: config must keep "Rivers", which shows that it holds rows of its own.
    trevast->execute("UPDATE Layers SET Name = 'Streams' WHERE ID = 2");
    EXPECT_EQ(sqlite3_cli(path_of("trevast.mdb"), "SELECT ID, Name FROM Layers ORDER BY ID"), "1|Roads\n2|Streams");
    EXPECT_EQ(sqlite3_cli(path_of("config.mdb"), "SELECT ID, Name FROM Layers ORDER BY ID"), "2|Rivers");
}

// A query remembers its translation until the handle lets it go: more texts than the handle
// keeps, or its table made again with another shape, and the query runs as a new one would.
TEST(DaoQuery, RunsAgainAfterItsHandleLetItsTranslationGo) {
    auto db = make_items("items.mdb", kRows);
    auto rename = db->query("PARAMETERS [Which] Long, [What] Text; UPDATE Items SET Name = [What] WHERE ID = [Which]");
    auto find = db->query("SELECT Name FROM Items WHERE ID = [Which]");
    // Runs both queries with new values and reads the name back through the layer, so each call
    // tests an action query and a SELECT whose translations may or may not still be kept.
    const auto run = [&](int id, const char* name) {
        rename->set_param("Which", Variant(id));
        rename->set_param("What", text(name));
        rename->execute();
        EXPECT_EQ(rename->records_affected(), 1) << name;
        find->set_param("Which", Variant(id));
        auto rs = find->open(Kind::Snapshot);
        EXPECT_EQ(utf8(rs->fields().at(0).value()), name);
    };
    run(1, "oak");
    // The same two queries again at once, while their translations can still be in use.
    run(1, "yew");
    // Many other texts on the same handle, each run once: the kept ones go.
    workspace().begin();
    // The number is part of each UPDATE, which makes 600 different texts, and i % 7 adds seven
    // SELECT texts. One transaction around the loop spares a commit for each statement.
    for (int i = 0; i < 600; ++i) {
        db->execute("UPDATE Items SET AreaID = " + std::to_string(i) + " WHERE ID = 5");
        db->open_recordset("SELECT Name FROM Items WHERE ID = " + std::to_string(i % 7), Kind::Snapshot);
    }
    workspace().commit();
    run(2, "fir");
    run(3, "pine");
    // Row 5 has the area from the last turn of the loop, 599, and the two queries changed nothing
    // but their own rows.
    EXPECT_EQ(sqlite3_cli(path_of("items.mdb"), "SELECT ID, AreaID, Name FROM Items ORDER BY ID"),
              "1|2|yew\n2|1|fir\n3|1|pine\n4|2|birch\n5|599|elm");

    // The table made again without the column the query's condition names: that name is
    // now a parameter the query has no value for.
    auto by_area = db->query("UPDATE Items SET Name = [What] WHERE AreaID = 1");
    by_area->set_param("What", text("x"));
    by_area->execute();
    // Rows 2 and 3 are in area 1. This run leaves a translation that belongs to the old shape of
    // the table.
    EXPECT_EQ(by_area->records_affected(), 2);
    db->tables().remove("Items");
    dao::TableDef t("Items");
    // AreaID is gone and Name now comes before ID, so neither the old names nor the old positions
    // can be relied on.
    t.add_field("Name", FieldType::Text, 20).add_field("ID", FieldType::Long);
    db->tables().append(t);
    db->execute("INSERT INTO Items (ID, Name) VALUES (1, 'a')");
    // Run twice because the first failure must not leave anything behind that lets the second
    // attempt through or changes its error.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(error_of([&] { by_area->execute(); }), dao::err::TooFewParameters);
    // The older queries name only ID and Name, which the new table has, so they work again without
    // being made anew.
    run(1, "b");
    EXPECT_EQ(sqlite3_cli(path_of("items.mdb"), "SELECT ID, Name FROM Items"), "1|b");
}
