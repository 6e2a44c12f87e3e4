// Snapshots of queries with bound parameters, on real SQLite files in the test's own folder.
#include <gtest/gtest.h>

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

// Opens `sql` as a Snapshot with `params` bound in order. A refusal leaves here as the dao::Error
// that open_recordset throws, so tests can wrap the call in error_of. The caller owns the
// recordset.
std::unique_ptr<dao::Recordset> snapshot(dao::Database& db, const std::string& sql, std::vector<Variant> params = {}) {
    return db.open_recordset(sql, Kind::Snapshot, 0, params);
}

// Reads from the current row onward and leaves the recordset at eof. It doesn't move back first,
// so a second call on the same recordset would give an empty list.
std::vector<std::string> names_of(dao::Recordset& rs, const char* field = "Name") {
    std::vector<std::string> out;
    while (!rs.eof()) {
        out.push_back(utf8(rs[field].value()));
        rs.move_next();
    }
    return out;
}

}  // namespace

// The names hold a quote, a bracket with a semicolon and a question mark, which would change or
// break the statement if a value were pasted into its text.
TEST(DaoSnapshot, ParametersAreBoundNeverSpliced) {
    auto db = make_items("items.mdb", {{1, 1, "O'Brien"}, {2, 1, "x]; DROP TABLE Items"}, {3, 2, "Ash"}, {4, 2, "?"}});
    struct Case {
        const char* sql;
        std::vector<Variant> params;
        std::vector<std::string> names;
    };
    // Values go to the marks from left to right: AreaID = 2 and ID > 3 leaves only row 4, while
    // the two swapped would match nothing. A Null value gives no rows because = is never true
    // against Null. One trailing semicolon is accepted, and a bare table name reads the whole
    // table.
    const std::vector<Case> cases = {
        {"SELECT Name FROM Items WHERE Name = ?", {text("O'Brien")}, {"O'Brien"}},
        {"SELECT Name FROM [Items] WHERE [Name] = ?;", {text("x]; DROP TABLE Items")}, {"x]; DROP TABLE Items"}},
        {"SELECT Name FROM Items WHERE AreaID = ? AND ID > ? ORDER BY ID", {Variant(2), Variant(3)}, {"?"}},
        // Text compares case-blind; a "?" inside a literal is only a character.
        {"SELECT Name FROM Items WHERE Name = 'ash' OR Name = '?' ORDER BY ID", {}, {"Ash", "?"}},
        {"SELECT Name FROM Items WHERE Name = \"o'brien\"", {}, {"O'Brien"}},
        {"SELECT Name FROM Items WHERE Name = ?", {Variant::null()}, {}},
        {"Items", {}, {"O'Brien", "x]; DROP TABLE Items", "Ash", "?"}},
    };
    for (const auto& c : cases) {
        auto rs = snapshot(*db, c.sql, c.params);
        EXPECT_EQ(names_of(*rs), c.names) << c.sql;
    }
    // Had the DROP TABLE inside a name run as SQL, this count would fail; all four rows must still
    // be there.
    EXPECT_EQ(raw_count(path_of("items.mdb"), "SELECT count(*) FROM Items"), 4);
}

TEST(DaoSnapshot, FieldsNameTypeAndSourceTable) {
    auto db = make_items("items.mdb", kRows);
    // Two columns come straight from the table and two are computed. The first two keep their
    // declared types, and Name reports Items as its source. Twice is typed by its expression, and
    // the literal Mark is a Memo; Twice has an empty source table.
    const std::string sql = "SELECT ID, Name, ID * 2 AS Twice, 'x' AS Mark FROM Items WHERE ID = ?";
    auto rs = snapshot(*db, sql, {Variant(4)});
    EXPECT_EQ(rs->name(), sql);
    EXPECT_TRUE(rs->read_only());
    auto fields = rs->fields();
    // An ASSERT, because the at() calls below need four fields to exist.
    ASSERT_EQ(fields.count(), 4);
    EXPECT_EQ(fields.at(0).type(), FieldType::Long);
    EXPECT_EQ(fields.at(1).type(), FieldType::Text);
    EXPECT_EQ(fields.at(1).source_table(), "Items");
    EXPECT_EQ(fields.at(2).type(), FieldType::Long);
    EXPECT_EQ(fields.at(2).source_table(), "");
    EXPECT_EQ(fields.at(3).type(), FieldType::Memo);
    // Fields are looked up case-blind: "name" finds Name.
    EXPECT_EQ(utf8((*rs)["name"].value()), "birch");
    EXPECT_EQ(as_long((*rs)["Twice"].value()), 8);

    // A table-type recordset names its table, and its fields come from it; a snapshot of a
    // table's name is named like the table.
    auto table = db->open_recordset("items");
    // The name comes back in the table's own spelling, not as "items" was typed in the call.
    EXPECT_EQ(table->name(), "Items");
    EXPECT_EQ((*table)["Name"].source_table(), "Items");
    EXPECT_EQ(snapshot(*db, "ITEMS")->name(), "Items");
}

TEST(DaoSnapshot, WalksItsCopyAndRefusesWhatATableAllows) {
    auto db = make_items("items.mdb", kRows);
    auto rs = snapshot(*db, "SELECT ID FROM Items ORDER BY ID");
    // The walk ends at eof, where one more move_next is an error rather than a step that does
    // nothing. move_first then makes the rows readable again.
    EXPECT_EQ(walk(*rs), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(error_of([&] { rs->move_next(); }), 3021);
    rs->move_first();
    EXPECT_EQ(as_long((*rs)["ID"].value()), 1);
    // Adding a row is refused with 3027, while the index calls, which belong to table-type
    // recordsets, are refused with 3251.
    EXPECT_EQ(error_of([&] { rs->add_new(); }), 3027);
    EXPECT_EQ(error_of([&] { rs->set_index("PrimaryKey"); }), 3251);
    EXPECT_EQ(error_of([&] { rs->seek("=", Variant(1)); }), 3251);

    // Rows added after the snapshot was made are not in it.
    auto table = db->open_recordset("Items");
    table->add_new();
    (*table)["ID"].set_value(Variant(9));
    table->update();
    EXPECT_EQ(walk(*rs), (std::vector<int>{1, 2, 3, 4, 5}));

    // With no rows, eof and bof are both true at once, and moving to the first row or reading a
    // field raises 3021, as there is no current row.
    auto none = snapshot(*db, "SELECT ID FROM Items WHERE ID < 0");
    EXPECT_TRUE(none->eof());
    EXPECT_TRUE(none->bof());
    EXPECT_EQ(error_of([&] { none->move_first(); }), 3021);
    EXPECT_EQ(error_of([&] { (void)(*none)["ID"].value(); }), 3021);

    // Closing the database ends its recordsets too: even eof() raises 3420, although the snapshot
    // walks its own copy of the rows.
    db->close();
    EXPECT_EQ(error_of([&] { (void)rs->eof(); }), 3420);
}

TEST(DaoSnapshot, RefusesAnythingButOneReadOnlySelect) {
    auto db = make_items("items.mdb", kRows);
    struct Case {
        const char* sql;
        int params;
        int error;
    };
    // Any statement other than a select gives 3219, even a DELETE behind a WITH, so the first word
    // can't decide. A second statement after the semicolon gives 3142, and text that can't be
    // parsed 3075. An unknown column gives 3061, the same as a mark with no value, while a value
    // too many gives 3001 and an unknown table 3078.
    const Case cases[] = {
        {"DELETE FROM Items", 0, 3219},
        {"UPDATE Items SET Name = 'x'", 0, 3219},
        {"INSERT INTO Items (ID) VALUES (9)", 0, 3219},
        {"DROP TABLE Items", 0, 3219},
        {"PRAGMA writable_schema = 1", 0, 3219},
        {"ATTACH DATABASE 'other.mdb' AS o", 0, 3219},
        {"WITH x AS (SELECT 1) DELETE FROM Items", 0, 3219},
        {"SELECT * FROM Items; DELETE FROM Items", 0, 3142},
        {"SELECT * FROM Items WHERE ID = ?", 0, 3061},
        {"SELECT * FROM Items", 1, 3001},
        {"SELECT * FROM Nowhere", 0, 3078},
        {"SELECT Missing FROM Items", 0, 3061},
        // A bracketed name that is no column is no text either.
        {"SELECT [Missing] FROM Items", 0, 3061},
        {"SELECT * FROM Items WHERE Name = 'open", 0, 3075},
        {"SELECT * FROM [Items", 0, 3075},
        {"SELECT * FROM Items WHERE", 0, 3075},
    };
    for (const auto& c : cases) {
        // Passes as many values as the case asks for, each of them 1; only their count matters
        // here.
        std::vector<Variant> params(static_cast<std::size_t>(c.params), Variant(1));
        EXPECT_EQ(error_of([&] { snapshot(*db, c.sql, params); }), c.error) << c.sql;
    }
    // Kind::Table takes a table's name, so a select opened that way is refused with 3011.
    EXPECT_EQ(error_of([&] { db->open_recordset("SELECT * FROM Items", Kind::Table); }), 3011);
    // All five rows remain, so no refused DELETE or INSERT ran before its error was raised.
    EXPECT_EQ(raw_count(path_of("items.mdb"), "SELECT count(*) FROM Items"), 5);
}

// The snapshot reads the handle's file alone, even when the file is attached for writing
// beside others that hold a table of the same name.
TEST(DaoSnapshot, SeesItsOwnFileOnly) {
    auto writable = make_items("codes.mdb", {{1, 1, "own"}});
    auto other = dao::Engine::instance().create(path_of("other.mdb"));
    dao::TableDef t("Elsewhere");
    t.add_field("Name", FieldType::Text, 10);
    other->tables().append(t);
    // codes.mdb is now open through two handles, one of them read-only, while other.mdb is open as
    // well. Neither handle on codes.mdb may find Elsewhere, which exists only in other.mdb.
    auto reader = dao::Engine::instance().open(path_of("codes.mdb"), dao::OpenFlags{.read_only = true});
    auto rs = snapshot(*reader, "SELECT Name FROM Items");
    EXPECT_EQ(names_of(*rs), std::vector<std::string>{"own"});
    EXPECT_EQ(error_of([&] { snapshot(*reader, "SELECT Name FROM Elsewhere"); }), 3078);
    EXPECT_EQ(error_of([&] { snapshot(*writable, "SELECT Name FROM Elsewhere"); }), 3078);
}

// A text run again binds only its own call's values, and every snapshot keeps the rows it
// opened with.
TEST(DaoSnapshot, TheSameTextAgainBindsOnlyItsOwnValues) {
    auto db = make_items("items.mdb", kRows);
    const std::string sql = "SELECT Name FROM Items WHERE AreaID = ? ORDER BY ID";
    // All three snapshots are opened before any is read, and the second is read before the first.
    // Values left over from another call, or rows shared between them, would show up as the wrong
    // names.
    auto first = snapshot(*db, sql, {Variant(1)});
    auto second = snapshot(*db, sql, {Variant(2)});
    auto none = snapshot(*db, sql, {Variant::null()});
    EXPECT_EQ(names_of(*second), (std::vector<std::string>{"Alder", "birch"}));
    EXPECT_TRUE(none->eof());
    EXPECT_EQ(names_of(*first), (std::vector<std::string>{"Ash", "cedar"}));
    // Too few or too many values for a text seen before are refused as for a new one.
    try {
        // The first call has the right number of values and succeeds, so that the text has been
        // seen when the second call gives none. The message counts the marks in the text, hence
        // "Expected 2."
        snapshot(*db, "SELECT Name FROM Items WHERE AreaID = ? AND ID > ?", {Variant(1), Variant(0)});
        snapshot(*db, "SELECT Name FROM Items WHERE AreaID = ? AND ID > ?");
        ADD_FAILURE() << "no error";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), 3061);
        EXPECT_EQ(e.description(), "Too few parameters. Expected 2.");
    }
    EXPECT_EQ(error_of([&] { snapshot(*db, sql, {Variant(1), Variant(2)}); }), 3001);
    // The refusal just above must not spoil the text for later calls: with one value it runs again
    // and finds area 3.
    EXPECT_EQ(names_of(*snapshot(*db, sql, {Variant(3)})), std::vector<std::string>{"elm"});
}

TEST(DaoSnapshot, ARefusedTextIsRefusedAgain) {
    auto db = make_items("items.mdb", kRows);
    const std::pair<const char*, int> cases[] = {
        {"SELECT * FROM Nowhere", 3078},
        {"SELECT Missing FROM Items", 3061},
        {"SELECT * FROM Items; DELETE FROM Items", 3142},
        {"SELECT * FROM Items WHERE Name = 'open", 3075},
        {"WITH x AS (SELECT 1) DELETE FROM Items", 3219},
    };
    // The second round must give the same error numbers as the first, whatever was kept from the
    // first attempt at each text.
    for (int round = 0; round < 2; ++round)
        for (const auto& [sql, error] : cases) EXPECT_EQ(error_of([&] { snapshot(*db, sql); }), error) << sql;
    EXPECT_EQ(raw_count(path_of("items.mdb"), "SELECT count(*) FROM Items"), 5);
}

// A table dropped after a text ran is missing for it (3078), and one made again under the
// name is read with its new columns.
TEST(DaoSnapshot, ATextSeesItsTableDroppedAndMadeAgain) {
    auto db = make_items("items.mdb", kRows);
    const std::string sql = "SELECT * FROM Items WHERE ID = ?";
    auto before = snapshot(*db, sql, {Variant(4)});
    EXPECT_EQ(before->fields().count(), 3);

    db->tables().remove("Items");
    EXPECT_EQ(error_of([&] { snapshot(*db, sql, {Variant(4)}); }), 3078);
    // Asked twice, so that the text is also refused once it has already failed against the dropped
    // table.
    EXPECT_EQ(error_of([&] { snapshot(*db, sql, {Variant(4)}); }), 3078);

    dao::TableDef t("Items");
    // The new table has two columns where the old one had three, so a `*` still expanded to the
    // old columns would fail the count below.
    t.add_field("ID", FieldType::Long).add_field("Label", FieldType::Text, 10);
    db->tables().append(t);
    auto table = db->open_recordset("Items");
    table->add_new();
    (*table)["ID"].set_value(Variant(4));
    (*table)["Label"].set_value(text("new"));
    table->update();
    auto after = snapshot(*db, sql, {Variant(4)});
    ASSERT_EQ(after->fields().count(), 2);
    EXPECT_EQ(after->fields().at(1).type(), FieldType::Text);
    EXPECT_EQ(utf8((*after)["Label"].value()), "new");
    // Name went with the old table, so it is now an unknown column, although the table itself is
    // found.
    EXPECT_EQ(error_of([&] { snapshot(*db, "SELECT Name FROM Items WHERE ID = ?", {Variant(4)}); }), 3061);
    // The snapshot made before keeps the rows and fields of the table as it was.
    EXPECT_EQ(utf8((*before)["Name"].value()), "birch");
}
