// The data control and the data-bound grid over a real database file in the test's folder.
#include <cstdio>

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include "forms_testing.h"
#include "platform/dao/dao.h"
#include "platform/forms/datagrid.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"

namespace formstest {
namespace {

namespace dao = platform::dao;

std::string gridDbPath() { return (platform::testing::testHome() / "grid.mdb").string(); }

// Three rows, one with a Null, stored out of name order.
void makeGridDb() {
    auto db = dao::Engine::instance().create(gridDbPath());
    dao::TableDef t("Items");
    t.add_field("Name", dao::FieldType::Text, 50).add_field("Code", dao::FieldType::Long).add_field("Note", dao::FieldType::Text, 50);
    db->tables().append(t);
    db->execute("INSERT INTO Items (Name, Code, Note) VALUES ('oak', 7, 'tall')");
    db->execute("INSERT INTO Items (Name, Code, Note) VALUES ('ash', 12, NULL)");
    db->execute("INSERT INTO Items (Name, Code, Note) VALUES ('elm', -3, 'old')");
    db->close();
}

// What the view shows: the heading row, then the rows, as the model gives them.
std::vector<std::vector<std::string>> shown(const DataGrid& g) {
    const QAbstractItemModel* m = g.tableView()->model();
    std::vector<std::vector<std::string>> out(1);
    for (int c = 0; c < m->columnCount(); ++c)
        out[0].push_back(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    for (int r = 0; r < m->rowCount(); ++r) {
        out.emplace_back();
        for (int c = 0; c < m->columnCount(); ++c) out.back().push_back(m->index(r, c).data().toString().toStdString());
    }
    return out;
}

using DataGridTest = FormsTest;

// The rows of Items as the sqlite3 tool counts them, outside our code.
int countedRows() {
    const std::string command = "sqlite3 -readonly '" + gridDbPath() + "' 'SELECT COUNT(*) FROM Items'";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return -1;
    int n = -1;
    if (std::fscanf(out, "%d", &n) != 1) n = -1;
    pclose(out);
    return n;
}

// A record source that is no table's name and no single SELECT is refused at Refresh before
// it runs: nothing in the file changes and the grid keeps what it showed.
TEST_F(DataGridTest, RecordSourcesThatWriteAreRefused) {
    makeGridDb();
    frmBare f(module);
    f.Load();
    auto& data = f.add<DataControl>("datItems");
    auto& grid = f.add<DataGrid>("grdItems");
    grid.setDataSource(&data);
    data.setDatabaseName(gridDbPath());
    data.setRecordSource("Items");  // a bare table name stays a record source
    data.Refresh();
    EXPECT_EQ(grid.ApproxCount(), 3);
    ASSERT_EQ(countedRows(), 3);
    struct Case {
        const char* source;
        int error;
    };
    const Case cases[] = {
        {"DELETE FROM Items", dao::err::InvalidOperation},
        {"SELECT 1; DELETE FROM Items", 3142},
        {"INSERT INTO Items (Name) VALUES ('yew')", dao::err::InvalidOperation},
        {"UPDATE Items SET Code = 0", dao::err::InvalidOperation},
    };
    for (const Case& c : cases) {
        data.setRecordSource(c.source);
        EXPECT_EQ(errorOf([&] { data.Refresh(); }), c.error) << c.source;
        EXPECT_EQ(countedRows(), 3) << c.source;
        EXPECT_EQ(grid.ApproxCount(), 3) << c.source;
    }
}

TEST_F(DataGridTest, ShowsHeadingAndOneRowPerRecordAfterRefresh) {
    makeGridDb();
    frmBare f(module);
    f.Load();
    auto& data = f.add<DataControl>("datItems");
    auto& grid = f.add<DataGrid>("grdItems");
    grid.setDataSource(&data);
    EXPECT_EQ(errorOf([&] { data.Recordset(); }), 91);
    EXPECT_EQ(shown(grid).size(), 1u);

    data.setDatabaseName(gridDbPath());
    data.setRecordSource("SELECT Name, Code, Note FROM Items ORDER BY Name");
    data.Refresh();
    const std::vector<std::vector<std::string>> expected{
        {"Name", "Code", "Note"}, {"ash", "12", ""}, {"elm", "-3", "old"}, {"oak", "7", "tall"}};
    EXPECT_EQ(shown(grid), expected);
    EXPECT_EQ(grid.ApproxCount(), 3);
    EXPECT_EQ(grid.CellText(1, 2), "old");
    EXPECT_EQ(grid.Columns().Item(std::int16_t(0)).Text(), "Name");
    // The recordset is left where a data control starts: on its first record.
    EXPECT_EQ(platform::vb::CStr(data.Recordset()["Name"].value()), "ash");

    // Another refresh sees the file as it is now; a grid bound later takes the rows at once.
    dao::Engine::instance().open(gridDbPath())->execute("DELETE FROM Items WHERE Code < 0");
    data.Refresh();
    EXPECT_EQ(grid.ApproxCount(), 2);
    auto& second = f.add<DataGrid>("grdCopy");
    second.setDataSource(&data);
    EXPECT_EQ(shown(second), shown(grid));

    // A failing refresh reaches the caller; the grids keep what they showed.
    data.setDatabaseName((platform::testing::testHome() / "missing.mdb").string());
    EXPECT_EQ(errorOf([&] { data.Refresh(); }), dao::err::FileNotFound);
    EXPECT_EQ(grid.ApproxCount(), 2);
    data.setDatabaseName(gridDbPath());
    data.setRecordSource("SELECT Name FROM Items WHERE Code > 100");
    data.Refresh();
    EXPECT_EQ(shown(grid), (std::vector<std::vector<std::string>>{{"Name"}}));
}

TEST_F(DataGridTest, ColumnsAndRowHeightReachTheView) {
    makeGridDb();
    frmBare f(module);
    f.Load();
    auto& data = f.add<DataControl>("datItems");
    auto& grid = f.add<DataGrid>("grdItems");
    data.setDatabaseName(gridDbPath());
    data.setRecordSource("Items");
    data.setRecordsetType(0);
    data.Refresh();
    grid.setDataSource(&data);
    QTableView* view = grid.tableView();

    // The default row fits a line of the grid's font; heading and rows share the height.
    EXPECT_GE(grid.RowHeight(), QFontMetrics(view->font()).height() * 15.0);
    grid.setRowHeight(300);
    EXPECT_EQ(view->verticalHeader()->defaultSectionSize(), 20);
    EXPECT_EQ(view->horizontalHeader()->height(), 20);

    PackageItem& code = grid.Columns().Item(std::int16_t(1));
    code.setWidth(1500);
    EXPECT_EQ(view->columnWidth(1), 100);
    grid.Columns().Item(std::int16_t(2)).setVisible(false);
    EXPECT_TRUE(view->isColumnHidden(2));
    EXPECT_FALSE(view->isColumnHidden(1));
    // A caption changed by code (as a translation does) shows in the heading.
    grid.Columns().Item(std::int16_t(0)).setText("Nom");
    EXPECT_EQ(shown(grid)[0][0], "Nom");

    for (auto bad : std::initializer_list<std::function<void()>>{
             [&] { grid.setRowHeight(0); }, [&] { grid.CellText(3, 0); }, [&] { grid.CellText(0, 3); },
             [&] { grid.CellText(-1, 0); }, [&] { data.setRecordsetType(3); }})
        EXPECT_EQ(errorOf(bad), 380);

    // Late bound, as other components reach them.
    EXPECT_EQ(TypeName(grid), "DBGrid");
    EXPECT_EQ(TypeName(data), "Data");
    EXPECT_EQ(fromVariant<std::string>(grid.object("Columns", {Variant(std::int16_t(1))}).get("Caption")), "Code");
    grid.put("RowHeight", Variant(240.0));
    EXPECT_EQ(fromVariant<double>(grid.get("RowHeight")), 240.0);
    EXPECT_EQ(fromVariant<std::int32_t>(grid.get("ApproxCount")), 3);
    EXPECT_EQ(fromVariant<std::string>(data.get("RecordSource")), "Items");
    data.call("Refresh");
    EXPECT_EQ(grid.ApproxCount(), 3);
}

// The flex grid's face: rows from the heading row, the current row and column, the sort
// kept for later fills, and the user's move of the current row told as SelChange.
TEST_F(DataGridTest, RowsSortAndTheUsersMoves) {
    makeGridDb();
    frmBare f(module);
    f.Load();
    auto& data = f.add<DataControl>("datItems");
    auto& grid = f.add<DataGrid>("grdItems");
    grid.setDataSource(&data);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.Row(), 0);
    data.setDatabaseName(gridDbPath());
    data.setRecordSource("SELECT Name, Code, Note FROM Items");
    data.Refresh();
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.TextMatrix(0, 1), "Code");
    EXPECT_EQ(grid.TextMatrix(1, 0), "oak");

    const auto column = [&](std::int16_t c) {
        std::string text;
        for (std::int32_t r = 1; r < grid.Rows(); ++r) text += grid.TextMatrix(r, c) + " ";
        return text;
    };
    struct Case {
        std::int16_t col, how;
        const char* names;
    } const cases[] = {
        {0, 1, "ash elm oak "},  // texts
        {1, 1, "elm oak ash "},  // numbers by value: -3, 7, 12
        {1, 2, "ash oak elm "},
        {0, 0, "oak ash elm "},  // the records' own order again
    };
    for (const Case& c : cases) {
        grid.setCol(c.col);
        grid.setSort(c.how);
        EXPECT_EQ(column(0), c.names) << c.col << "/" << c.how;
    }
    grid.setCol(0);
    grid.setSort(1);
    // A later fill keeps the order: a new row takes its place by name.
    dao::Engine::instance().open(gridDbPath())->execute("INSERT INTO Items (Name, Code) VALUES ('beech', 1)");
    data.Refresh();
    EXPECT_EQ(column(0), "ash beech elm oak ");
    EXPECT_EQ(grid.Row(), 1);

    int moves = 0;
    grid.SelChange = [&] { ++moves; };
    grid.setRow(3);  // from code: no event
    EXPECT_EQ(moves, 0);
    QTableView* view = grid.tableView();
    EXPECT_EQ(view->currentIndex().row(), 2);
    view->setCurrentIndex(view->model()->index(1, 2));  // as the user's click moves it
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.TextMatrix(grid.Row(), 0), "beech");

    for (auto bad : std::initializer_list<std::function<void()>>{
             [&] { grid.setRow(5); }, [&] { grid.setRow(-1); }, [&] { grid.setCol(3); }, [&] { grid.setSort(3); },
             [&] { grid.TextMatrix(0, 3); }, [&] { grid.TextMatrix(5, 0); }})
        EXPECT_EQ(errorOf(bad), 380);
    EXPECT_EQ(fromVariant<std::int32_t>(grid.get("Rows")), 5);
    grid.put("Row", Variant(std::int32_t{4}));
    EXPECT_EQ(fromVariant<std::int32_t>(grid.get("Row")), 4);

    // Without records the current row is the heading's.
    data.setRecordSource("SELECT Name FROM Items WHERE Code > 100");
    data.Refresh();
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.Row(), 0);
}

TEST_F(DataGridTest, EitherControlMayGoFirst) {
    makeGridDb();
    frmBare f(module);
    f.Load();
    auto grid = std::make_unique<DataGrid>(f, "grdLoose", nullptr);
    {
        DataControl data(f, "datLoose", nullptr);
        data.setDatabaseName(gridDbPath());
        data.setRecordSource("SELECT Name FROM Items");
        grid->setDataSource(&data);
        data.Refresh();
        auto other = std::make_unique<DataGrid>(f, "grdOther", nullptr);
        other->setDataSource(&data);
        other.reset();
        data.Refresh();  // the grid that went is no longer filled
    }
    EXPECT_EQ(grid->DataSource(), nullptr);
    EXPECT_EQ(grid->ApproxCount(), 3);
}

}  // namespace
}  // namespace formstest
