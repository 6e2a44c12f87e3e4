// The data control over real SQLite files in the test's own folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/dao/tests/dao_testing.h"

namespace dao = platform::dao;
using platform::com::Variant;
using Kind = dao::Database::Kind;

using namespace dao_testing;

namespace {

int current_id(dao::DataSource& ds) { return as_long((*ds.recordset())["ID"].value()); }

}  // namespace

TEST(DaoDataSource, RefreshCloseAndReopenAtTheSameRow) {
    make_items("items.mdb", kRows)->close();
    dao::DataSource ds;
    EXPECT_EQ(ds.recordset(), nullptr);
    EXPECT_EQ(ds.database(), nullptr);
    ds.database_name = path_of("items.mdb");
    ds.record_source = "SELECT * FROM Items ORDER BY ID";
    ds.refresh();
    auto* rs = ds.recordset();
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->kind(), Kind::Dynaset);
    rs->move_last();
    EXPECT_EQ(rs->record_count(), 5);
    rs->move_first();
    rs->set_position(3);
    EXPECT_EQ(current_id(ds), 4);

    // Closing lets the file go and keeps the place; the next refresh opens there again.
    ds.close_database();
    EXPECT_EQ(ds.recordset(), nullptr);
    EXPECT_EQ(ds.database(), nullptr);
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), 0);
    {
        // Meanwhile another handle changes the row.
        auto other = dao::Engine::instance().open(path_of("items.mdb"));
        other->execute("UPDATE Items SET Name = 'oak' WHERE ID = 4");
    }
    ds.refresh();
    EXPECT_EQ(ds.recordset()->position(), 3);
    EXPECT_EQ(current_id(ds), 4);
    EXPECT_EQ(utf8((*ds.recordset())["Name"].value()), "oak");

    // A dynaset over one table is edited through the control.
    ds.recordset()->edit();
    (*ds.recordset())["Name"].set_value(text("pine"));
    ds.recordset()->update();
    EXPECT_EQ(sqlite3_cli(path_of("items.mdb"), "SELECT Name FROM Items WHERE ID = 4"), "pine");

    // A refresh without a close starts at the first record again.
    ds.refresh();
    EXPECT_EQ(current_id(ds), 1);

    // The place is kept only when the rows still reach it.
    ds.recordset()->set_position(4);
    ds.close_database();
    dao::Engine::instance().open(path_of("items.mdb"))->execute("DELETE FROM Items WHERE ID > 2");
    ds.refresh();
    EXPECT_EQ(current_id(ds), 1);
}

TEST(DaoDataSource, SourcesKindsAndFailures) {
    make_items("items.mdb", kRows)->close();
    dao::DataSource ds;
    ds.database_name = path_of("items.mdb");
    ds.record_source = "Items";
    ds.kind = Kind::Snapshot;
    ds.refresh();
    EXPECT_TRUE(ds.recordset()->read_only());
    EXPECT_EQ(walk(*ds.recordset()), (std::vector<int>{3, 1, 4, 2, 5}));
    auto db = ds.database();

    // Another source on the same database keeps its handle; another name opens another.
    ds.kind = Kind::Dynaset;
    ds.record_source = "SELECT ID FROM Items WHERE AreaID = 2 ORDER BY ID";
    ds.refresh();
    EXPECT_EQ(ds.database(), db);
    EXPECT_EQ(walk(*ds.recordset()), (std::vector<int>{1, 4}));
    ds.recordset()->move_first();
    ds.recordset()->edit();
    ds.recordset()->cancel_update();

    // The caller closing the database itself: the control opens it again on refresh.
    ds.database()->close();
    EXPECT_EQ(ds.recordset(), nullptr);
    ds.refresh();
    EXPECT_TRUE(ds.database()->is_open());

    // Errors come as the database and the recordset raise them; the control then holds
    // what it could open.
    ds.record_source = "SELECT * FROM Nowhere";
    EXPECT_EQ(error_of([&] { ds.refresh(); }), dao::err::NoInputTable);
    EXPECT_EQ(ds.recordset(), nullptr);
    EXPECT_NE(ds.database(), nullptr);
    ds.database_name = path_of("missing.mdb");
    ds.record_source = "Items";
    EXPECT_EQ(error_of([&] { ds.refresh(); }), dao::err::FileNotFound);
    EXPECT_EQ(ds.database(), nullptr);

    // No database name (a choice being cleared): nothing open, no error.
    ds.database_name.clear();
    ds.refresh();
    EXPECT_EQ(ds.recordset(), nullptr);
    EXPECT_EQ(ds.database(), nullptr);
    ds.close_database();
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), 0);

    // A forward-only source has no place to keep: closing still lets the file go.
    ds.database_name = path_of("items.mdb");
    ds.kind = Kind::ForwardOnly;
    ds.refresh();
    ds.recordset()->move_next();
    ds.close_database();
    EXPECT_EQ(ds.database(), nullptr);
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), 0);
    ds.refresh();
    EXPECT_EQ(current_id(ds), 3);
}
