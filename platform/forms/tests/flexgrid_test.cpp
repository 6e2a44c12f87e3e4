// The flex grid over a real QTableWidget: shape, texts, widths and the current cell.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTableWidget>

#include "forms_testing.h"
#include "platform/forms/flexgrid.h"

namespace formstest {
namespace {

using FlexGridTest = FormsTest;

TEST_F(FlexGridTest, ShapeTextsAndWidths) {
    frmBare f(module);
    f.Load();
    auto& grd = f.add<FlexGrid>("grdParams");
    EXPECT_EQ(TypeName(grd), "MSFlexGrid");
    EXPECT_EQ(grd.Rows(), 2);
    EXPECT_EQ(grd.Cols(), 2);
    EXPECT_EQ(grd.Row(), 1);
    EXPECT_EQ(grd.Col(), 1);
    // One row leaves just the fixed header, so the rows added below start at index 1.
    grd.put("Cols", Variant(std::int32_t{3}));
    grd.put("Rows", Variant(std::int32_t{1}));
    struct Case {
        int row, col;
        const char* text;
        int error;
    };
    // With three columns and one row, column 3 and row 1 are the first indexes out of range. The
    // last case overwrites "Name" and takes a non-ASCII character through the put and the get.
    const Case cases[] = {
        {0, 0, "", 0},      {0, 1, "Name", 0}, {0, 2, "Value", 0}, {0, 3, "x", 381},
        {1, 0, "x", 381},   {-1, 0, "x", 381}, {0, 1, "Nom é", 0},
    };
    for (const Case& c : cases) {
        Variant args[] = {Variant(std::int32_t{c.row}), Variant(std::int32_t{c.col})};
        EXPECT_EQ(errorOf([&] { grd.put("TextMatrix", Variant::from_utf8(c.text), args); }), c.error)
            << c.row << "," << c.col;
        // A refused cell must fail with the same number on reading as on writing.
        if (c.error == 0) EXPECT_EQ(fromVariant<std::string>(grd.get("TextMatrix", args)), c.text);
        else EXPECT_EQ(errorOf([&] { grd.get("TextMatrix", args); }), c.error);
    }
    // A row per call, its cells from the tabs; missing parts stay empty, extra ones are dropped.
    grd.call("AddItem", {Variant::from_utf8("1\t[Name]\tRoads")});
    grd.AddItem("2\t[Width]");
    grd.AddItem("3\ta\tb\tc");
    // With an index the row is inserted there: the three rows added before move down one, so
    // "Roads" ends up in row 2. The header and four added rows make five.
    grd.AddItem("0\tfirst", 1);
    EXPECT_EQ(grd.Rows(), 5);
    const std::vector<std::vector<std::string>> want = {
        {"", "Nom é", "Value"}, {"0", "first", ""}, {"1", "[Name]", "Roads"}, {"2", "[Width]", ""}, {"3", "a", "b"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(grd.TextMatrix(r, c), want[r][c]) << r << "," << c;
    EXPECT_EQ(grd.tableWidget()->item(2, 2)->text().toStdString(), "Roads");
    // Row 9 lies beyond the five rows. That is a bad index, 381, while an unacceptable property
    // value such as Rows 0 gives 380.
    EXPECT_EQ(errorOf([&] { grd.AddItem("x", 9); }), 381);
    EXPECT_EQ(errorOf([&] { grd.setRows(0); }), 380) << "fewer rows than the fixed ones";

    // Twips as set; the column shows whole pixels.
    EXPECT_EQ(grd.ColWidth(1), 960);
    grd.put("ColWidth", Variant(std::int32_t{1500}), {Variant(std::int32_t{1})});
    EXPECT_EQ(fromVariant<std::int32_t>(grd.get("ColWidth", {Variant(std::int32_t{1})})), 1500);
    // 1500 twips at 15 to the pixel are 100 pixels.
    EXPECT_EQ(grd.tableWidget()->columnWidth(1), 100);
    // 1000 / 15 is 66.67, shown as 67 pixels. Reading back from the widget would give 67 * 15 =
    // 1005, so the 1000 expected here shows that the twips are kept apart from it.
    grd.setColWidth(2, 1000);
    EXPECT_EQ(grd.ColWidth(2), 1000);
    EXPECT_EQ(grd.tableWidget()->columnWidth(2), 67);
    EXPECT_EQ(errorOf([&] { grd.ColWidth(3); }), 381);

    // Cells are not edited in the grid.
    EXPECT_EQ(grd.tableWidget()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(FlexGridTest, CurrentCellMovesRaiseRowColChangeOnce) {
    frmBare f(module);
    f.Load();
    auto& grd = f.add<FlexGrid>("grdParams");
    f.Show();
    grd.setCols(3);
    // These rows follow the two the grid starts with, so there are six, 0 to 5, and row 3 holds
    // "1", "p1", "v".
    for (int i = 0; i < 4; ++i) grd.AddItem(std::to_string(i) + "\tp" + std::to_string(i) + "\tv");
    Log log;
    // Attached only after the rows are in, so the log starts with the moves made below.
    grd.RowColChange = [&] { log.push_back("RowColChange " + std::to_string(grd.Row()) + "," + std::to_string(grd.Col())); };
    grd.Click = [&] { log.push_back("Click"); };

    grd.setRow(3);
    // Setting the row it already has must raise nothing, hence a single entry for row 3.
    grd.setRow(3);
    grd.put("Col", Variant(std::int32_t{2}));
    EXPECT_EQ(log, (Log{"RowColChange 3,1", "RowColChange 3,2"}));
    EXPECT_EQ(grd.Text(), "v");
    grd.setText("changed");
    EXPECT_EQ(grd.TextMatrix(3, 2), "changed");
    // Row 6 is one past the last.
    EXPECT_EQ(errorOf([&] { grd.setRow(6); }), 381);
    EXPECT_EQ(errorOf([&] { grd.setCol(-1); }), 381);

    // The user clicks a cell: it becomes current, then Click; a fixed cell stays out of reach.
    auto click = [&](int r, int c) {
        QTableWidget* t = grd.tableWidget();
        // The view supplies the cell's rectangle in viewport coordinates, which is why the events
        // go to the viewport and not to the table widget.
        QPointF at = t->visualRect(t->model()->index(r, c)).center();
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The buttons argument is the state after the event: left held on the press, none on
            // the release.
            QMouseEvent e(type, at, t->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(t->viewport(), &e);
        }
    };
    log.clear();
    // Row and column both change here, from 3,2 to 2,1, yet one event is expected, raised when
    // both already have their new values.
    click(2, 1);
    EXPECT_EQ(log, (Log{"RowColChange 2,1", "Click"}));
    log.clear();
    click(0, 2);
    EXPECT_EQ(grd.Row(), 2);
    EXPECT_EQ(grd.Col(), 1);
    // Only RowColChange is ruled out, for the old cell and for the fixed one; whether a Click is
    // logged is left open.
    EXPECT_EQ(std::count(log.begin(), log.end(), "RowColChange 2,1") + std::count(log.begin(), log.end(), "RowColChange 0,2"), 0);
}

}  // namespace
}  // namespace formstest
