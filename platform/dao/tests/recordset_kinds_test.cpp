// Recordsets of every kind over real SQLite files: moves, positions and counts, finds,
// filters and sorts, bookmarks, and the edit cycle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/dao/tests/dao_testing.h"

namespace dao = platform::dao;
using platform::com::Variant;
using Kind = dao::Database::Kind;

using namespace dao_testing;

namespace {

// Opens recordsets of the four kinds over small SQLite files and checks what moves, finds, edits
// and reopens yield, comparing refusals by error number, where 0 means the call went through. Most
// tests build an Items file with make_items and get their recordset from by_id, so that the kinds
// walk the same rows in ID order. The steps of a test lean on the current record left by the step
// before, so they can't be reordered freely. Where a write matters, the file is also read directly
// with sqlite3_cli, which tells a pending or rolled-back edit from a stored one.
const char* kind_name(Kind k) {
    switch (k) {
    case Kind::Table: return "table";
    case Kind::Dynaset: return "dynaset";
    case Kind::Snapshot: return "snapshot";
    case Kind::ForwardOnly: return "forward-only";
    }
    return "?";
}

// The items (IDs 3, 1, 4, 2, 5 as stored) walked by ID: a table-type recordset on its primary
// index, the others over a SELECT ordered by ID.
std::unique_ptr<dao::Recordset> by_id(dao::Database& db, Kind kind, int options = 0) {
    // The table kind is opened by table name, so its order has to come from an index instead of an
    // ORDER BY. The move_first after set_index puts the current record on ID 1, where the other
    // kinds start as well.
    if (kind == Kind::Table) {
        auto rs = db.open_recordset("Items", Kind::Table, options);
        rs->set_index("PrimaryKey");
        rs->move_first();
        return rs;
    }
    return db.open_recordset("SELECT * FROM Items ORDER BY ID", kind, options);
}

int id_of(dao::Recordset& rs) { return as_long(rs["ID"].value()); }

// The kinds that move both ways, find and give bookmarks. ForwardOnly answers 3251 to those calls,
// so it can't share these loops.
constexpr Kind kScrolling[] = {Kind::Table, Kind::Dynaset, Kind::Snapshot};

}  // namespace

TEST(DaoRecordsetKinds, MovesPositionsAndCounts) {
    auto db = make_items("kinds.mdb", kRows);
    for (Kind kind : kScrolling) {
        SCOPED_TRACE(kind_name(kind));
        auto rs = by_id(*db, kind);
        EXPECT_EQ(rs->kind(), kind);
        EXPECT_EQ(rs->record_count(), 5);
        EXPECT_EQ(rs->position(), 0);
        rs->move_last();
        EXPECT_EQ(id_of(*rs), 5);
        EXPECT_EQ(rs->position(), 4);
        rs->move_previous();
        EXPECT_EQ(id_of(*rs), 4);
        rs->set_position(1);
        EXPECT_EQ(id_of(*rs), 2);
        // From position 1 the first step back reaches position 0 and the second goes to BOF, a
        // place of its own before the first record, with position -1 and no record to read.
        rs->move_previous();
        rs->move_previous();
        EXPECT_TRUE(rs->bof());
        EXPECT_FALSE(rs->eof());
        EXPECT_EQ(rs->position(), -1);
        // Stepping further out than BOF is refused, not ignored. The refused call changes nothing:
        // one move_next afterwards still lands on ID 1.
        EXPECT_EQ(error_of([&] { rs->move_previous(); }), 3021);
        EXPECT_EQ(error_of([&] { (*rs)["ID"].value(); }), 3021);
        rs->move_next();  // from BOF to the first record
        EXPECT_EQ(id_of(*rs), 1);
        rs->move_last();
        rs->move_next();
        EXPECT_TRUE(rs->eof());
        EXPECT_EQ(error_of([&] { rs->move_next(); }), 3021);
        rs->move_previous();  // from EOF to the last record
        EXPECT_EQ(id_of(*rs), 5);
        // Positions run from 0 to the count less one, so with five rows 4 is the last valid one
        // and 5 is out of range. The -1 that position() answers at BOF can't be set either. After
        // both refusals the record is still ID 5.
        EXPECT_EQ(error_of([&] { rs->set_position(5); }), 3001);
        EXPECT_EQ(error_of([&] { rs->set_position(-1); }), 3001);
        EXPECT_EQ(id_of(*rs), 5);
    }
}

TEST(DaoRecordsetKinds, EmptyRecordsetsAreAtBothEnds) {
    auto db = make_items("empty.mdb", {});
    for (Kind kind : {Kind::Table, Kind::Dynaset, Kind::Snapshot, Kind::ForwardOnly}) {
        SCOPED_TRACE(kind_name(kind));
        auto rs = db->open_recordset("Items", kind);
        // With no rows bof and eof hold together, whereas walking back past the first of five rows
        // sets bof alone. Moves and reads then have no record to work on, hence 3021 for every
        // kind.
        EXPECT_TRUE(rs->bof() && rs->eof());
        EXPECT_EQ(rs->record_count(), 0);
        EXPECT_EQ(error_of([&] { rs->move_last(); }), 3021);
        EXPECT_EQ(error_of([&] { rs->move_next(); }), 3021);
        EXPECT_EQ(error_of([&] { (*rs)["ID"].value(); }), 3021);
    }
}

TEST(DaoRecordsetKinds, FindsInTheRecordsetsOrder) {
    auto db = make_items("find.mdb", kRows);
    for (Kind kind : kScrolling) {
        SCOPED_TRACE(kind_name(kind));
        auto rs = by_id(*db, kind);
        // In ID order AreaID 2 is found at IDs 1 and 4, and AreaID 1 at IDs 2 and 3. The order
        // matters for find_last below: over the stored order 3, 1, 4, 2, 5 the last row with
        // AreaID 1 would be ID 2, not the expected 3.
        EXPECT_TRUE(rs->find_first("AreaID = 2"));
        EXPECT_EQ(id_of(*rs), 1);
        EXPECT_TRUE(rs->find_next("AreaID = 2"));
        EXPECT_EQ(id_of(*rs), 4);
        // Without a match the current record stays.
        EXPECT_FALSE(rs->find_next("AreaID = 2"));
        EXPECT_TRUE(rs->no_match());
        EXPECT_EQ(id_of(*rs), 4);
        EXPECT_TRUE(rs->find_last("AreaID=1"));
        EXPECT_EQ(id_of(*rs), 3);
        EXPECT_FALSE(rs->no_match());
        // Searches back from the current record, ID 3, and reaches ID 2. The next call finds
        // nothing before that, since ID 1 has AreaID 2.
        EXPECT_TRUE(rs->find_previous("AreaID=1"));
        EXPECT_EQ(id_of(*rs), 2);
        EXPECT_FALSE(rs->find_previous("AreaID=1"));
        // Text compares case-blind, with the engine's literals and wildcards.
        EXPECT_TRUE(rs->find_first("Name = 'ASH'"));
        EXPECT_EQ(id_of(*rs), 2);
        EXPECT_TRUE(rs->find_first("Name = \"Elm\""));
        EXPECT_EQ(id_of(*rs), 5);
        EXPECT_TRUE(rs->find_first("Name LIKE 'B*'"));
        EXPECT_EQ(id_of(*rs), 4);
        // The percent sign is no wildcard in these patterns, so birch, which B* has just matched,
        // doesn't match here. The failed find leaves the record on ID 4.
        EXPECT_FALSE(rs->find_first("Name LIKE 'b%'"));
        // An unknown field name and a malformed expression are told apart as 3061 and 3075.
        // Neither moves the current record, which is still ID 4 from the last match.
        EXPECT_EQ(error_of([&] { rs->find_first("Nowhere = 1"); }), 3061);
        EXPECT_EQ(error_of([&] { rs->find_first("ID = = 1"); }), 3075);
        EXPECT_EQ(id_of(*rs), 4);
    }
}

TEST(DaoRecordsetKinds, FilterAndSortShapeTheReopenedRecordset) {
    auto db = make_items("filter.mdb", kRows);
    for (Kind from : kScrolling) {
        for (Kind to : {Kind::Dynaset, Kind::Snapshot}) {
            SCOPED_TRACE(std::string(kind_name(from)) + " to " + kind_name(to));
            auto rs = by_id(*db, from);
            // IDs 4 and 1 both have AreaID 2, so these two bookmarked rows survive the filter set
            // below and can be looked up in the reopened recordset.
            rs->find_first("ID = 4");
            const dao::Bookmark four = rs->bookmark();
            rs->move_first();
            const dao::Bookmark one = rs->bookmark();
            // Setting a filter or sort leaves the open recordset alone; they take effect in the
            // recordset that reopen returns. AreaID <> 1 drops IDs 2 and 3, and Name DESC puts the
            // other three in the order 5, 4, 1.
            rs->set_filter("AreaID <> 1");
            rs->set_sort("Name DESC");
            auto narrowed = rs->reopen(to);
            EXPECT_EQ(narrowed->kind(), to);
            EXPECT_EQ(narrowed->record_count(), 3);
            std::vector<std::string> names;
            for (; !narrowed->eof(); narrowed->move_next()) names.push_back(utf8((*narrowed)["Name"].value()));
            EXPECT_EQ(names, (std::vector<std::string>{"elm", "birch", "Alder"}));
            // The source keeps its rows; its bookmarks name the same rows in the new one.
            EXPECT_EQ(rs->record_count(), 5);
            // The loop above has left narrowed at EOF. A bookmark goes straight to its row from
            // there, with no move back first.
            narrowed->go_to(four);
            EXPECT_EQ(id_of(*narrowed), 4);
            EXPECT_EQ(narrowed->bookmark(), four);
            narrowed->go_to(one);
            EXPECT_EQ(id_of(*narrowed), 1);
            // A second filter narrows further.
            narrowed->set_filter("ID > 1");
            auto again = narrowed->reopen(Kind::Snapshot);
            EXPECT_EQ(again->record_count(), 2);
            EXPECT_EQ(utf8((*again)["Name"].value()), "elm");
        }
    }
    auto rs = by_id(*db, Kind::Dynaset);
    // The setters accept text they can't use. An unknown name or a trailing comma comes to light
    // only when reopen runs the query, so that is the call to guard.
    rs->set_filter("Nowhere = 1");
    EXPECT_EQ(error_of([&] { rs->reopen(); }), 3061);
    rs->set_filter("");
    rs->set_sort("Name DESC,");
    EXPECT_EQ(error_of([&] { rs->reopen(); }), 3075);
}

TEST(DaoRecordsetKinds, BookmarksBelongToTheirRecordset) {
    auto db = make_items("marks.mdb", kRows);
    for (Kind kind : kScrolling) {
        SCOPED_TRACE(kind_name(kind));
        auto rs = by_id(*db, kind);
        // Positions count from 0, so 2 is the third row, ID 3.
        rs->set_position(2);
        const dao::Bookmark third = rs->bookmark();
        rs->move_next();
        EXPECT_NE(rs->bookmark(), third);
        rs->go_to(third);
        EXPECT_EQ(id_of(*rs), 3);
        EXPECT_EQ(rs->bookmark(), third);
        // Another recordset over the same rows has bookmarks of its own.
        auto other = by_id(*db, kind);
        EXPECT_EQ(error_of([&] { other->go_to(third); }), 3159);
        // A default-constructed bookmark belongs to no recordset and is refused with the same
        // number as one taken from another recordset.
        EXPECT_EQ(error_of([&] { other->go_to(dao::Bookmark()); }), 3159);
        rs->move_last();
        rs->move_next();
        // At EOF there is no current row to mark, and rs has changed no row that last_modified
        // could name.
        EXPECT_EQ(error_of([&] { rs->bookmark(); }), 3021);
        EXPECT_EQ(error_of([&] { rs->last_modified(); }), 3021);
    }
    // A row filtered out is not in the reopened recordset.
    auto rs = by_id(*db, Kind::Dynaset);
    // by_id leaves the dynaset on ID 1, the one row that the filter ID > 1 drops.
    const dao::Bookmark first = rs->bookmark();
    rs->set_filter("ID > 1");
    // Bookmarks do carry over to a reopened recordset, but only for rows it holds. A filtered-out
    // row answers 3159, like a foreign bookmark, and not 3167, which stands for a deleted row.
    EXPECT_EQ(error_of([&] { rs->reopen()->go_to(first); }), 3159);
}

TEST(DaoRecordsetKinds, ForwardOnlyMovesOnwardsOnly) {
    auto db = make_items("forward.mdb", kRows);
    auto rs = by_id(*db, Kind::ForwardOnly);
    EXPECT_TRUE(rs->read_only());
    EXPECT_EQ(rs->record_count(), 5);
    EXPECT_EQ(walk(*rs), (std::vector<int>{1, 2, 3, 4, 5}));
    // The walk above has used up the rows, yet these calls answer 3251 and not the 3021 of a
    // missing record: the kind is checked before the position. The lambdas have different types,
    // so std::function is needed to hold them in one list.
    for (auto refused : std::vector<std::function<void()>>{
             [&] { rs->move_first(); }, [&] { rs->move_previous(); }, [&] { rs->find_first("ID = 1"); },
             [&] { rs->bookmark(); }, [&] { rs->position(); }, [&] { rs->reopen(); }})
        EXPECT_EQ(error_of(refused), 3251);
    // Adding a row fails with 3027, the answer of a read-only recordset, and not with the 3251
    // given for unsupported moves.
    EXPECT_EQ(error_of([&] { rs->add_new(); }), 3027);
}

// A dynaset keeps the keys it read: another handle's changes to those rows show, its new rows
// do not, and a row deleted since reads 3167 while the walk goes on past it.
TEST(DaoRecordsetKinds, DynasetSeesUpdatesButNotInserts) {
    auto db = make_items("dyn.mdb", kRows);
    // Must open before the writer starts: its key set is then 1 to 5, and the results below are
    // measured against that set.
    auto rs = by_id(*db, Kind::Dynaset);
    auto other = dao::Engine::instance().open(path_of("dyn.mdb"));
    auto writer = other->open_recordset("Items");
    writer->set_index("PrimaryKey");
    // An ASSERT, because the edit that follows works on the current record and makes no sense
    // unless seek has found ID 2.
    ASSERT_TRUE(writer->seek("=", Variant(2)));
    writer->edit();
    (*writer)["Name"].set_value(text("ashen"));
    writer->update();
    writer->add_new();
    (*writer)["ID"].set_value(Variant(6));
    (*writer)["AreaID"].set_value(Variant(1));
    writer->update();
    ASSERT_TRUE(writer->seek("=", Variant(3)));
    writer->remove();

    auto snap = by_id(*db, Kind::Snapshot);
    // Still the five keys read at opening. The deleted ID 3 keeps its place in the count, and the
    // new ID 6 has none.
    EXPECT_EQ(rs->record_count(), 5);
    rs->move_next();
    EXPECT_EQ(utf8((*rs)["Name"].value()), "ashen");
    rs->move_next();
    EXPECT_EQ(error_of([&] { (*rs)["Name"].value(); }), 3167);
    // Starting an edit on the deleted row is accepted, and so is setting a field. The loss is
    // reported only when update tries to write.
    EXPECT_EQ(error_of([&] { rs->edit(); }), 0);
    (*rs)["Name"].set_value(text("gone"));
    EXPECT_EQ(error_of([&] { rs->update(); }), 3167);
    rs->move_next();
    EXPECT_EQ(id_of(*rs), 4);
    // The last key is 5, although ID 6 is in the table by now.
    rs->move_last();
    EXPECT_EQ(id_of(*rs), 5);
    // A snapshot is the copy taken when it opened: it has the change, the new row and not
    // the deleted one only because it opened after them.
    EXPECT_EQ(snap->record_count(), 5);
    EXPECT_EQ(walk(*snap), (std::vector<int>{1, 2, 4, 5, 6}));
}

TEST(DaoRecordsetKinds, SnapshotIsACopy) {
    auto db = make_items("copy.mdb", kRows);
    auto snap = by_id(*db, Kind::Snapshot);
    // Opened without an index, so it stands on the first row as stored and not on the lowest ID.
    auto writer = db->open_recordset("Items");
    writer->remove();  // the first stored row: ID 3
    EXPECT_EQ(snap->record_count(), 5);
    // Position 2 in ID order is ID 3, the row just removed. The snapshot still reads it in full,
    // where a dynaset would answer 3167.
    snap->set_position(2);
    EXPECT_EQ(id_of(*snap), 3);
    EXPECT_EQ(utf8((*snap)["Name"].value()), "cedar");
}

TEST(DaoRecordsetKinds, EditCycleOnTableAndDynaset) {
    for (Kind kind : {Kind::Table, Kind::Dynaset}) {
        SCOPED_TRACE(kind_name(kind));
        // Each kind gets a file of its own, because the cycle renumbers, adds and removes rows and
        // the second pass has to start from kRows again.
        auto db = make_items(std::string("edit-") + kind_name(kind) + ".mdb", kRows);
        const std::string file = path_of(std::string("edit-") + kind_name(kind) + ".mdb");
        auto rs = by_id(*db, kind);
        EXPECT_EQ(rs->edit_mode(), dao::EditMode::None);
        // With neither edit nor add_new begun there is nothing to store, cancel or write into, so
        // all three calls answer 3020.
        EXPECT_EQ(error_of([&] { rs->update(); }), 3020);
        EXPECT_EQ(error_of([&] { rs->cancel_update(); }), 3020);
        EXPECT_EQ(error_of([&] { (*rs)["Name"].set_value(text("x")); }), 3020);

        rs->set_position(1);  // ID 2
        rs->edit();
        EXPECT_EQ(rs->edit_mode(), dao::EditMode::InProgress);
        (*rs)["Name"].set_value(text("Aspen"));
        EXPECT_EQ(utf8((*rs)["Name"].value()), "Aspen");  // pending
        // Until update, the new value can be read through the recordset while the file still holds
        // the old one.
        EXPECT_EQ(sqlite3_cli(file, "SELECT Name FROM Items WHERE ID = 2"), "Ash");
        rs->update();
        EXPECT_EQ(rs->edit_mode(), dao::EditMode::None);
        EXPECT_EQ(sqlite3_cli(file, "SELECT Name FROM Items WHERE ID = 2"), "Aspen");
        // Updating an edited row leaves it current, so both bookmarks name it. After an added row
        // they differ, as shown further down.
        EXPECT_EQ(rs->last_modified(), rs->bookmark());

        rs->edit();
        (*rs)["Name"].set_value(text("dropped"));
        rs->cancel_update();
        EXPECT_EQ(utf8((*rs)["Name"].value()), "Aspen");
        // A duplicate key keeps the edit pending for a retry.
        rs->edit();
        (*rs)["ID"].set_value(Variant(1));
        // ID 1 belongs to another row and ID is the primary key, so the write fails. Name was not
        // touched in this edit, and setting a free ID is enough for the second update to succeed.
        EXPECT_EQ(error_of([&] { rs->update(); }), 3022);
        EXPECT_EQ(rs->edit_mode(), dao::EditMode::InProgress);
        (*rs)["ID"].set_value(Variant(20));
        rs->update();
        EXPECT_EQ(sqlite3_cli(file, "SELECT Name FROM Items WHERE ID = 20"), "Aspen");

        // A new row: the current record stays; last_modified reaches the new one.
        rs->move_first();
        rs->add_new();
        EXPECT_EQ(rs->edit_mode(), dao::EditMode::Add);
        (*rs)["ID"].set_value(Variant(7));
        (*rs)["AreaID"].set_value(Variant(3));
        (*rs)["Name"].set_value(text("yew"));
        rs->update();
        EXPECT_EQ(id_of(*rs), 1);
        rs->go_to(rs->last_modified());
        EXPECT_EQ(utf8((*rs)["Name"].value()), "yew");
        EXPECT_EQ(rs->record_count(), 6);

        // Remove: the row reads 3167, the walk goes on to the next one.
        rs->move_first();
        // Has to be taken while the row exists. Going to it later answers 3167, record deleted,
        // and not 3159: the recordset still knows the bookmark.
        const dao::Bookmark removed = rs->bookmark();
        rs->remove();
        EXPECT_EQ(error_of([&] { (*rs)["Name"].value(); }), 3167);
        EXPECT_EQ(error_of([&] { rs->remove(); }), 3167);
        EXPECT_EQ(rs->record_count(), 5);
        rs->move_next();
        // The table walks in index order; the dynaset in its key set's order, where ID 2 became 20.
        EXPECT_EQ(id_of(*rs), kind == Kind::Table ? 3 : 20);
        EXPECT_EQ(error_of([&] { rs->go_to(removed); }), 3167);
        // The inner SELECT sorts the rows before group_concat joins them, which makes the text
        // comparable whatever order they are stored in.
        EXPECT_EQ(sqlite3_cli(file, "SELECT group_concat(ID) FROM (SELECT ID FROM Items ORDER BY ID)"),
                  "3,4,5,7,20");
    }
}

TEST(DaoRecordsetKinds, ReadOnlyKindsAndFields) {
    auto db = make_items("ro.mdb", kRows);
    struct Case {
        const char* sql;
        Kind kind;
        int options;
        bool read_only;
    };
    // A dynaset is writable when each of its rows is one row of one table. Joins, grouping,
    // DISTINCT, UNION and aggregates break that link, even an aggregate that appears only in ORDER
    // BY. One inside a WHERE subquery merely picks rows and leaves them writable.
    const Case cases[] = {
        {"SELECT * FROM Items", Kind::Dynaset, 0, false},
        {"Items", Kind::Dynaset, 0, false},
        {"SELECT * FROM Items", Kind::Dynaset, dao::Database::ReadOnlyOption, true},
        {"SELECT * FROM Items", Kind::Snapshot, 0, true},
        {"SELECT a.ID, b.Name FROM Items AS a, Items AS b WHERE a.ID = b.ID", Kind::Dynaset, 0, true},
        {"SELECT a.ID FROM Items a LEFT JOIN Items b ON a.ID = b.AreaID", Kind::Dynaset, 0, true},
        {"SELECT AreaID, Count(ID) AS Tally FROM Items GROUP BY AreaID", Kind::Dynaset, 0, true},
        {"SELECT Max(ID) AS MaxID FROM Items", Kind::Dynaset, 0, true},
        {"SELECT AreaID FROM Items GROUP BY AreaID", Kind::Dynaset, 0, true},
        {"SELECT DISTINCT AreaID FROM Items", Kind::Dynaset, 0, true},
        {"SELECT ID FROM Items UNION SELECT AreaID FROM Items", Kind::Dynaset, 0, true},
        {"SELECT Count(*) FROM Items", Kind::Dynaset, 0, true},
        {"SELECT Name FROM Items WHERE ID = 1 ORDER BY Sum(AreaID)", Kind::Dynaset, 0, true},
        // Rows of one table picked by an aggregate's value are that table's rows.
        {"SELECT * FROM Items WHERE ID > (SELECT Min(ID) FROM Items) AND AreaID IN (SELECT Max(AreaID) FROM Items "
         "GROUP BY Name HAVING Count(*) > 0)",
         Kind::Dynaset, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto rs = db->open_recordset(c.sql, c.kind, c.options);
        EXPECT_EQ(rs->read_only(), c.read_only);
        EXPECT_EQ(error_of([&] { rs->add_new(); }), c.read_only ? 3027 : 0);
        // The add_new that went through is still pending. Dropping it lets edit start afresh and
        // keeps a new row out of the file, whose IDs are checked at the end.
        if (!c.read_only) rs->cancel_update();
        EXPECT_EQ(error_of([&] { rs->edit(); }), c.read_only ? 3027 : 0);
        // In the writable cases this really deletes the first row, so later cases see fewer rows.
        // The last one finds 4, 2, 5 left: the subquery's lowest ID is 2, and the first stored row
        // above it is 4.
        EXPECT_EQ(error_of([&] { rs->remove(); }), c.read_only ? 3027 : 0);
    }
    EXPECT_EQ(db->open_recordset("Items", Kind::Dynaset)->name(), "Items");
    // AppendOnly goes with a dynaset; a snapshot and a table recordset refuse it with 3001, and an
    // unsupported option value gets the same number.
    EXPECT_EQ(error_of([&] { db->open_recordset("SELECT * FROM Items", Kind::Snapshot, dao::Database::AppendOnly); }),
              3001);
    EXPECT_EQ(error_of([&] { db->open_recordset("Items", Kind::Table, dao::Database::AppendOnly); }), 3001);
    EXPECT_EQ(error_of([&] { db->open_recordset("SELECT * FROM Items", Kind::Dynaset, 64); }), 3001);
    // A statement that returns no rows can't back a recordset. It is refused without being run, as
    // the IDs still in the file afterwards show.
    EXPECT_EQ(error_of([&] { db->open_recordset("DELETE FROM Items", Kind::Dynaset); }), 3219);
    // Only the three updatable dynasets removed a row (IDs 3 and 1, the first ones stored, then 4).
    EXPECT_EQ(sqlite3_cli(path_of("ro.mdb"), "SELECT group_concat(ID) FROM (SELECT ID FROM Items ORDER BY ID)"),
              "2,5");

    // A field's origin and whether it can be written through the recordset.
    auto rs = db->open_recordset("SELECT ID AS Code, Name, ID * 2 AS Twice FROM Items ORDER BY ID", Kind::Dynaset);
    EXPECT_EQ(rs->fields().at(0).name(), "Code");
    EXPECT_EQ(rs->fields().at(0).source_field(), "ID");
    EXPECT_EQ(rs->fields().at(0).source_table(), "Items");
    EXPECT_EQ(rs->fields().at(0).type(), dao::FieldType::Long);
    // A computed column comes from no stored field, so its source is empty and it lacks the
    // Updatable bit.
    EXPECT_EQ(rs->fields().at(2).source_field(), "");
    EXPECT_EQ(rs->fields().at(0).attributes() & dao::FieldDef::Updatable, dao::FieldDef::Updatable);
    EXPECT_EQ(rs->fields().at(2).attributes() & dao::FieldDef::Updatable, 0);
    EXPECT_EQ(error_of([&] { rs->fields().at(3); }), 3265);
    rs->edit();
    // Refused even with an edit open, because there is no stored field to write to. The edit
    // itself survives, and the next field can still be set and saved.
    EXPECT_EQ(error_of([&] { rs->fields().at(2).set_value(Variant(1)); }), 3164);
    // Writes through the alias: Code is the field ID, so the first remaining row, ID 2, becomes ID
    // 10. The recordset follows the row to its new key and reads 10 from it after the update.
    rs->fields().at(0).set_value(Variant(10));
    rs->update();
    EXPECT_EQ(as_long(rs->fields().at(0).value()), 10);
    EXPECT_EQ(sqlite3_cli(path_of("ro.mdb"), "SELECT Name FROM Items WHERE ID = 10"), "Ash");
}

TEST(DaoRecordsetKinds, AppendOnlyShowsOnlyItsNewRows) {
    auto db = make_items("append.mdb", kRows);
    auto rs = db->open_recordset("Items", Kind::Dynaset, dao::Database::AppendOnly);
    EXPECT_TRUE(rs->bof() && rs->eof());
    rs->add_new();
    (*rs)["ID"].set_value(Variant(8));
    rs->update();
    // The five stored rows stay out of the recordset, while a row added through it joins. The
    // count goes from 0 to 1 as the file grows from five rows to six.
    EXPECT_EQ(rs->record_count(), 1);
    rs->move_first();
    EXPECT_EQ(id_of(*rs), 8);
    EXPECT_EQ(raw_count(path_of("append.mdb"), "SELECT count(*) FROM Items"), 6);
}

// Edits and removals run inside the workspace's transaction: a rollback leaves the file as it
// was, whatever kind made them.
TEST(DaoRecordsetKinds, RolledBackEditsLeaveTheFileUnchanged) {
    auto db = make_items("trans.mdb", kRows);
    const std::string file = path_of("trans.mdb");
    // Joins the ID and Name of all rows into one text, so that a changed, added or removed row
    // would show as a difference.
    const std::string before = sqlite3_cli(file, "SELECT group_concat(ID || Name) FROM Items");
    auto& ws = dao::Engine::instance().workspace();
    // Both kinds share one file, so the second pass also depends on the first rollback having
    // restored the rows.
    for (Kind kind : {Kind::Table, Kind::Dynaset}) {
        SCOPED_TRACE(kind_name(kind));
        auto rs = by_id(*db, kind);
        // Begun after the recordset is open, so the recordset outlives the transaction and is used
        // again once it is rolled back.
        ws.begin();
        rs->edit();
        (*rs)["Name"].set_value(text("changed"));
        rs->update();
        rs->move_next();
        rs->remove();
        rs->add_new();
        (*rs)["ID"].set_value(Variant(9));
        rs->update();
        rs->move_first();
        EXPECT_EQ(utf8((*rs)["Name"].value()), "changed");
        ws.rollback();
        EXPECT_EQ(sqlite3_cli(file, "SELECT group_concat(ID || Name) FROM Items"), before);
        // The recordset must not go on showing what it read inside the transaction: the same first
        // row reads Alder again.
        rs->move_first();
        EXPECT_EQ(utf8((*rs)["Name"].value()), "Alder");
    }
}

// Two files open for writing, each with its own Items: a dynaset reads and writes its own
// handle's file alone.
TEST(DaoRecordsetKinds, DynasetWritesItsOwnFile) {
    auto first = make_items("first.mdb", kRows);
    auto second = make_items("second.mdb", {{1, 9, "own"}, {2, 9, "other"}});
    auto rs = second->open_recordset("SELECT * FROM Items ORDER BY ID", Kind::Dynaset);
    EXPECT_EQ(rs->record_count(), 2);
    rs->edit();
    (*rs)["Name"].set_value(text("changed"));
    rs->update();
    rs->move_next();
    rs->remove();
    // The current record is the row just removed. find_first searches from the start all the same
    // and reaches ID 1.
    EXPECT_TRUE(rs->find_first("Name = 'changed'"));
    EXPECT_EQ(sqlite3_cli(path_of("second.mdb"), "SELECT group_concat(ID || Name) FROM Items"), "1changed");
    // Both rows must still be there, and Ash is the higher of Alder and Ash. A stray delete would
    // lower the count, and a stray "changed" would become the highest name.
    EXPECT_EQ(sqlite3_cli(path_of("first.mdb"), "SELECT count(*), max(Name) FROM Items WHERE ID IN (1, 2)"), "2|Ash");
}

// A SELECT's bound values go with it into its finds and the recordsets reopened from it.
TEST(DaoRecordsetKinds, ParametersCarryToFindsAndReopens) {
    auto db = make_items("params.mdb", kRows);
    const std::vector<Variant> area = {Variant(2)};
    for (Kind kind : {Kind::Dynaset, Kind::Snapshot}) {
        SCOPED_TRACE(kind_name(kind));
        auto rs = db->open_recordset("SELECT * FROM Items WHERE AreaID = ? ORDER BY ID", kind, 0, area);
        EXPECT_EQ(rs->record_count(), 2);
        EXPECT_TRUE(rs->find_first("Name = 'BIRCH'"));
        EXPECT_EQ(id_of(*rs), 4);
        // ID 2 exists in the table but has AreaID 1, so the miss shows that the bound value 2
        // still limits the search.
        EXPECT_FALSE(rs->find_first("ID = 2"));
        rs->set_sort("ID DESC");
        auto reopened = rs->reopen(kind);
        // The order 4, 1 needs both parts: the bound value keeps AreaID 2 alone, and the sort set
        // above replaces the SELECT's ascending order.
        EXPECT_EQ(walk(*reopened), (std::vector<int>{4, 1}));
    }
    // A placeholder without a value fails when the recordset opens, with the same 3061 as an
    // unknown field name.
    EXPECT_EQ(error_of([&] { db->open_recordset("SELECT * FROM Items WHERE AreaID = ?", Kind::Dynaset, 0, {}); }),
              3061);
}

// A counter is marked as one and is never written; other fields of a writable recordset are
// updatable, those of a read-only one not.
TEST(DaoRecordsetKinds, FieldAttributesFollowTheRecordset) {
    auto db = dao::Engine::instance().create(path_of("counter.mdb"));
    dao::TableDef t("Log");
    t.add_field(dao::FieldDef{"Num", dao::FieldType::Long, 0, dao::FieldDef::AutoIncrement, {}, false})
        .add_field("Note", dao::FieldType::Text, 10);
    db->tables().append(t);
    constexpr int counter = dao::FieldDef::AutoIncrement, updatable = dao::FieldDef::Updatable;
    const struct {
        Kind kind;
        int options;
        int num;
        int note;
    } cases[] = {
        {Kind::Table, 0, counter, updatable},
        {Kind::Table, dao::Database::ReadOnlyOption, counter, 0},
        {Kind::Dynaset, 0, counter, updatable},
        {Kind::Dynaset, dao::Database::ReadOnlyOption, counter, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kind_name(c.kind));
        auto rs = db->open_recordset("Log", c.kind, c.options);
        // Compared whole and not by bit, so a counter that also carried Updatable would fail here,
        // even in a writable recordset.
        EXPECT_EQ(rs->fields().at(0).attributes(), c.num);
        EXPECT_EQ(rs->fields().at(1).attributes(), c.note);
    }
    auto rs = db->open_recordset("Log", Kind::Dynaset);
    rs->add_new();
    // The number is assigned by add_new already, so it can be read before the row is stored.
    EXPECT_EQ(as_long((*rs)["Num"].value()), 1);
    EXPECT_EQ(error_of([&] { (*rs)["Num"].set_value(Variant(5)); }), 3164);
    rs->update();
    // Storing a new row does not make it current, and this recordset started empty, so the row has
    // to be reached through last_modified.
    rs->go_to(rs->last_modified());
    EXPECT_EQ(as_long((*rs)["Num"].value()), 1);
}

TEST(DaoRecordsetKinds, ATableRecordsetAnswersItsIndexesInOrder) {
    auto db = make_items("indexes.mdb", kRows);
    auto rs = db->open_recordset("Items");
    const auto indexes = rs->indexes();
    ASSERT_EQ(indexes.size(), 3u);
    EXPECT_EQ(indexes[0].name, "PrimaryKey");
    EXPECT_TRUE(indexes[0].primary);
    EXPECT_TRUE(indexes[0].unique);
    EXPECT_EQ(indexes[1].fields_text(), "+AreaID;+ID");
    EXPECT_FALSE(indexes[1].unique);
    EXPECT_EQ(indexes[2].name, "NameIDX");
    auto dyn = db->open_recordset("Items", Kind::Dynaset);
    EXPECT_EQ(error_of([&] { dyn->indexes(); }), 3251);
    // An index made meanwhile, or one rolled back, shows at once.
    auto& ws = dao::Engine::instance().workspace();
    // Begun before the index is made, so that the rollback below takes the index away again.
    ws.begin();
    db->tables().find("Items").append_index(dao::IndexDef::make("Later", "Name;ID", true));
    // Asks rs again, because the indexes variable above holds the earlier answer of three.
    ASSERT_EQ(rs->indexes().size(), 4u);
    // The index was defined as "Name;ID" without signs; the answer puts a plus before each field.
    EXPECT_EQ(rs->indexes()[3].fields_text(), "+Name;+ID");
    EXPECT_TRUE(rs->indexes()[3].unique);
    ws.rollback();
    EXPECT_EQ(rs->indexes().size(), 3u);
    db->tables().find("Items").append_index(dao::IndexDef::make("Other", "AreaID", false));
    ASSERT_EQ(db->open_recordset("Items")->indexes().size(), 4u);
    EXPECT_EQ(rs->indexes()[3].name, "Other");
}

TEST(DaoRecordsetKinds, ANewRecordClaimsAFreeCounterNumber) {
    const std::string file = path_of("claim.mdb");
    auto db = dao::Engine::instance().create(file);
    dao::TableDef t("Log");
    t.add_field(dao::FieldDef{"Num", dao::FieldType::Long, 0, dao::FieldDef::AutoIncrement, {}, false})
        .add_field("Note", dao::FieldType::Text, 10);
    db->tables().append(t);
    for (Kind kind : {Kind::Table, Kind::Dynaset}) {
        SCOPED_TRACE(kind_name(kind));
        auto rs = db->open_recordset("Log", kind);
        // claim_number needs a record being added (3020 without one), a counter field (3164 for
        // Note) and a numeric value (3421 for text).
        EXPECT_EQ(error_of([&] { (*rs)["Num"].claim_number(Variant(7)); }), 3020);
        rs->add_new();
        EXPECT_EQ(error_of([&] { (*rs)["Note"].claim_number(Variant(7)); }), 3164);
        EXPECT_EQ(error_of([&] { (*rs)["Num"].claim_number(text("x")); }), 3421);
        // A cancelled record uses up no number: the first row stored below still gets 1.
        rs->cancel_update();
    }
    auto rs = db->open_recordset("Log");
    rs->add_new();
    (*rs)["Note"].set_value(text("first"));
    rs->update();  // number 1
    rs->add_new();
    // True means the claimed number has replaced the one add_new assigned, as the read that
    // follows shows.
    EXPECT_TRUE((*rs)["Num"].claim_number(Variant(40)));
    EXPECT_EQ(as_long((*rs)["Num"].value()), 40);
    rs->update();
    rs->add_new();
    EXPECT_FALSE((*rs)["Num"].claim_number(Variant(1)));  // taken: keeps its own
    // The highest number stored is 40, so add_new had assigned 41, and the refused claim leaves
    // that in place.
    EXPECT_EQ(as_long((*rs)["Num"].value()), 41);
    rs->update();
    rs->add_new();
    EXPECT_TRUE((*rs)["Num"].claim_number(Variant(20)));  // below the highest, but free
    rs->update();
    rs->add_new();
    // The row with 20 was stored last, but the next number is one above the highest, 41, and not
    // one above the latest.
    EXPECT_EQ(as_long((*rs)["Num"].value()), 42);  // the counter goes on from the highest
    rs->update();
    rs->close();
    db->close();
    EXPECT_EQ(sqlite3_cli(file, "SELECT Num FROM Log ORDER BY Num;"), "1\n20\n40\n41\n42");
}
