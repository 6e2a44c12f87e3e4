// The package controls: the list view in report mode, the image list's drawing, picture
// clips, and a translation-shaped walk over every kind by member name.
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTreeWidget>

#include "forms_testing.h"
#include "platform/forms/packages.h"
#include "platform/forms/datagrid.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/testing/golden.h"
#include "platform/vb/error.h"

namespace formstest {
namespace {

using platform::vb::VbError;


using frmPkg = frmBare;

using PackagesTest = FormsTest;

// Sorting is checked through shownRows, the rows in display order with one text per column.
TEST_F(PackagesTest, ListViewReportSortedBySubItemsAndColumnClick) {
    frmPkg f(module);
    f.Load();
    auto& lv = f.add<ListView>("lvwFields");
    // An index of 0 appends, so columns and rows stand in the order they are added until sorting
    // is turned on.
    lv.ColumnHeaders().Add(0, "name", "Name").setWidth(1500);
    lv.ColumnHeaders().Add(0, "type", "Type");
    for (auto [name, type] : {std::pair{"road", "Line"}, std::pair{"Area", "Region"}, std::pair{"depth", "Number"}}) {
        PackageItem& i = lv.ListItems().Add(0, std::string("k") + name, name);
        // Sub item 1 belongs to the second column; the item's own text fills the first.
        i.setSubItems(1, type);
    }
    EXPECT_EQ(lv.shownRows().front(), (std::vector<std::string>{"road", "Line"}));
    lv.setSorted(true);  // by the text, ignoring case
    EXPECT_EQ(lv.shownRows()[0][0], "Area");
    // Key 0 sorts by the item's text and key 1 by the first sub item. Descending by type gives
    // Region, Number, Line.
    lv.setSortKey(1);
    lv.setSortOrder(1);  // by the type, descending
    EXPECT_EQ(lv.shownRows()[0][1], "Region");
    EXPECT_EQ(lv.shownRows()[2][1], "Line");
    // The column was given 1500 twips, and at 15 twips a pixel that is 100 pixels.
    EXPECT_EQ(lv.treeWidget()->columnWidth(0), 100);
    lv.setHideColumnHeaders(true);
    EXPECT_TRUE(lv.treeWidget()->header()->isHidden());
    // Only 0 and 1 name an order.
    EXPECT_EQ(errorOf([&] { lv.setSortOrder(2); }), 380);
    // Keys are exact; duplicates and missing ones raise the package's errors.
    EXPECT_EQ(lv.ListItems().Item(std::string("kroad")).Text(), "road");
    EXPECT_EQ(errorOf([&] { lv.ListItems().Item(std::string("KROAD")); }), 35601);
    EXPECT_EQ(errorOf([&] { lv.ListItems().Add(0, "kroad", "again"); }), 35602);
    // Items count from 1 and there are three, so 4 is past the end. A bad index and an unknown key
    // raise different errors.
    EXPECT_EQ(errorOf([&] { lv.ListItems().Item(std::int16_t(4)); }), 35600);
    std::vector<std::string> clicked;
    lv.ColumnClick = [&](PackageItem& column) { clicked.push_back(column.Text()); };
    // Raises the header's own signal in place of a real click. Qt counts sections from 0, so 1 is
    // the second column, "Type".
    emit lv.treeWidget()->header()->sectionClicked(1);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Type"}));
}

// The list's parts are Qt widgets with handling of their own, so input sent to them must arrive at
// the control's events once, neither lost nor doubled.
TEST_F(PackagesTest, ListViewRaisesItsInputOnceEach) {
    frmPkg f(module);
    f.Load();
    auto& lv = f.add<ListView>("lvwFields");
    lv.ColumnHeaders().Add(0, "name", "Name");
    lv.ListItems().Add(0, "", "road");
    Log log;
    lv.Click = [&] { log.push_back("Click"); };
    lv.DblClick = [&] { log.push_back("DblClick"); };
    lv.MouseMove = [&](std::int16_t b, std::int16_t, float x, float y) {
        log.push_back("MouseMove " + std::to_string(b) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    };
    // The character comes by reference, so a handler can replace it. It is logged before 'x' is
    // set to 0, which is why 120 still appears.
    lv.KeyPress = [&](std::int16_t& ascii) {
        log.push_back("KeyPress " + std::to_string(ascii));
        if (ascii == 'x') ascii = 0;
    };
    // Mouse input goes to the viewport, the widget that lies under the pointer in a Qt item view;
    // keys go to the tree itself.
    QWidget* rows = lv.treeWidget()->viewport();
    // The held argument is the button state after the event, so a release passes none, and a move
    // names no button as its cause. The point (2, 3) is in pixels and is reported as 30, 45 in
    // twips.
    const auto mouse = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(2, 3), rows->mapToGlobal(QPointF(2, 3)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(rows, &e);
    };
    // The key code is the same for every call; the text alone decides the character, 97 for "a"
    // and 120 for "x".
    const auto key = [&](const char* text) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString::fromLatin1(text));
        QCoreApplication::sendEvent(lv.treeWidget(), &e);
    };
    // The order Qt delivers for a double click: press, release, double click, release. The second
    // release must not add another Click after the DblClick.
    mouse(QEvent::MouseMove, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    key("a");
    key("x");
    EXPECT_EQ(log, (Log{"MouseMove 0 30 45", "Click", "DblClick", "KeyPress 97", "KeyPress 120"}));
}

// Changes rebuild the rows once, at the next loop turn; a grab or input before that turn
// still meets the rows as they are now.
TEST_F(PackagesTest, ListViewRowsAreCurrentForGrabsAndInputBeforeTheLoopTurns) {
    frmPkg f(module);
    f.Load();
    f.Show();
    auto& lv = f.add<ListView>("lvwFields");
    lv.Move(0, 0, 3000, 1500);
    QTreeWidget* tree = lv.treeWidget();
    // Grabbing paints at once without returning to the event loop, so a rebuild that is still
    // waiting has to be carried out first.
    const auto grab = [&] { return f.clientWidget()->grab().toImage(); };
    const QImage empty = grab();
    lv.ColumnHeaders().Add(0, "name", "Name");
    for (const char* name : {"road", "river", "rail"}) lv.ListItems().Add(0, "", name);
    const QImage filled = grab();
    // The loop has not turned since the items were added; the grab alone brought the rows up to
    // date.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_NE(filled, empty);
    lv.ListItems().Item(std::int16_t{2}).setText("canal");
    const QImage renamed = grab();
    EXPECT_EQ(tree->topLevelItem(1)->text(0).toStdString(), "canal");
    EXPECT_NE(renamed, filled);
    // Two grabs with no change between them are equal, so the differences found above come from
    // the rows.
    EXPECT_EQ(grab(), renamed);

    // A press where the second row was picks the row that is second now.
    const QPoint second = tree->visualItemRect(tree->topLevelItem(1)).center();
    // Taking out "road" leaves "canal" and "rail". The press follows with no loop turn between,
    // and the old rows would have given "canal".
    lv.ListItems().Remove(Variant(std::int16_t{1}));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(second), tree->viewport()->mapToGlobal(QPointF(second)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &press);
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0).toStdString(), "rail");

    // Left alone, the loop's next turn rebuilds; a list unloaded with a rebuild pending is
    // not rebuilt after it goes.
    lv.ListItems().Add(0, "", "lane");
    // One was removed and one added, so three rows are right again: canal, rail, lane.
    doEvents();
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    lv.ListItems().Add(0, "", "path");
    // The order is the point here: the form goes while the rebuild for "path" is queued, and the
    // loop turns only afterwards. The list must not be used past this line.
    f.Unload();
    doEvents();
}

// A 16 x 15 picture: a magenta field around a black box with a white centre.
QImage testPicture(QRgb box) {
    // Magenta is the image list's mask colour, so the field is what transparent drawing leaves
    // out.
    QImage p(16, 15, QImage::Format_RGB32);
    p.fill(qRgb(255, 0, 255));
    // The box covers x 3 to 12 and y 3 to 11, its white centre x 6 to 9 and y 6 to 8.
    for (int y = 3; y < 12; ++y)
        for (int x = 3; x < 13; ++x) p.setPixel(x, y, (x > 5 && x < 10 && y > 5 && y < 9) ? qRgb(255, 255, 255) : box);
    return p;
}

// The list takes its size from the pictures put in, and draws them onto a surface where single
// pixels can be read back.
TEST_F(PackagesTest, ImageListTransparentAndDisabledDrawing) {
    frmPkg f(module);
    f.Load();
    auto& iml = f.add<ImageList>("iml");
    // The first picture sets the list's size, 16 by 15, which later ones are fitted to.
    iml.add("X1.open", platform::gdi::toImage(testPicture(qRgb(0, 0, 0))));
    iml.add("X1.save", platform::gdi::toImage(testPicture(qRgb(0, 0, 160))));
    EXPECT_EQ(iml.ImageWidth(), 16);
    EXPECT_EQ(iml.ImageHeight(), 15);
    // Magenta has equal red and blue, so the number is the same in VB's colour order and in Qt's.
    EXPECT_EQ(iml.MaskColor(), 0xFF00FF);
    EXPECT_TRUE(iml.hasKey("X1.open"));
    EXPECT_FALSE(iml.hasKey("x1.open"));  // letter case counts
    // A picture of another size is stretched to the list's size, its mask colour kept exact.
    QImage big(32, 30, QImage::Format_RGB32);
    big.fill(qRgb(255, 0, 255));
    // Halving the size turns each 2 by 2 block into one pixel. Both (0, 0) and (1, 1) are black,
    // so the result is black whichever of the two is sampled.
    big.setPixel(0, 0, qRgb(0, 0, 0));
    big.setPixel(1, 1, qRgb(0, 0, 0));
    iml.add("big", platform::gdi::toImage(big));
    const QImage& stretched = platform::gdi::qimage(iml.image("big").Picture());
    EXPECT_EQ(stretched.size(), QSize(16, 15));
    // The mask drops the alpha byte, which an RGB32 image carries in its top bits.
    EXPECT_EQ(stretched.pixel(0, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(stretched.pixel(8, 8) & 0xFFFFFF, 0xFF00FFu) << "no blend of the mask colour";
    // With pictures in the list its size is fixed, and a new width raises 380.
    EXPECT_EQ(errorOf([&] { iml.setImageWidth(8); }), 380);

    // Into a device context on a grey picture: as it is, transparent, disabled.
    auto& pic = f.add<PictureBox>("picBuffer");
    pic.setScaleMode(vbPixels);
    // Move stays in twips although the box's own scale is now pixels: the size is 60 by 20 pixels.
    pic.Move(0, 0, 60 * 15, 20 * 15);
    pic.canvas().setBackColor(0xC0C0C0);
    // Cls paints the surface in the new back colour, which transparent drawing must let through.
    pic.canvas().Cls();
    // The last argument picks the way of drawing, 0 for a plain copy and 1 for transparent. The
    // pictures are 16 pixels wide and start at x 1, 20 and 40, so they do not overlap.
    iml.image("X1.open").Draw(pic.hDC(), 1, 2, 0);
    iml.image("X1.save").Draw(pic.hDC(), 20, 2, 1);
    iml.image("X1.open").DrawDisabled(pic.hDC(), 40, 2);
    const QImage& out = platform::gdi::qimage(pic.image());
    EXPECT_EQ(out.pixelColor(1, 2), QColor(255, 0, 255));   // no mask when drawn as it is
    EXPECT_EQ(out.pixelColor(20, 2), QColor(192, 192, 192)); // the mask colour left out
    // Pixel (24, 6) is (4, 4) within the picture drawn at (20, 2), which lies in the box and
    // outside its white centre.
    EXPECT_EQ(out.pixelColor(24, 6), QColor(0, 0, 160));     // the picture's own pixels
    // The golden image also covers the disabled drawing, which no single pixel above looks at.
    EXPECT_TRUE(platform::testing::matchesGolden(out, "forms_imagelist_draw"));
}

// One strip is cut into equal cells by the number of columns and rows.
TEST_F(PackagesTest, PictureClipCells) {
    frmPkg f(module);
    f.Load();
    auto& clip = f.add<PictureClip>("clpTools");
    QImage strip(30, 20, QImage::Format_RGB32);
    // Each cell has a colour of its own, red from its column and green from its row, so a wrong
    // cell cannot pass for the right one.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r)
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x) strip.setPixel(c * 10 + x, r * 10 + y, qRgb(c * 100, r * 200, 7));
    clip.setPicture(platform::gdi::toImage(strip));
    clip.setCols(3);
    clip.setRows(2);
    // Cells are numbered from 0, along a row and then down: 1 * 3 + 1 = 4. Each is 30 / 3 by 20 /
    // 2 pixels, and this one's colour is (100, 200, 7).
    const QImage cell = platform::gdi::qimage(clip.GraphicCell(4));  // row 1, column 1
    EXPECT_EQ(cell.size(), QSize(10, 10));
    EXPECT_EQ(cell.pixelColor(5, 5), QColor(100, 200, 7));
    // Three columns and two rows give cells 0 to 5, so 6 is the first one refused.
    EXPECT_EQ(errorOf([&] { clip.GraphicCell(6); }), 380);
    // The cell width is the picture's divided by the columns, so zero is refused.
    EXPECT_EQ(errorOf([&] { clip.setCols(0); }), 380);
}

// Fills one control of each kind, then rewrites their texts through names alone, with no knowledge
// of the C++ types, and reads the results back through the typed members.
TEST_F(PackagesTest, TranslationWalkOverEveryKindByName) {
    frmPkg f(module);
    f.Load();
    auto& tabs = f.add<TabStrip>("tabCards");
    auto& tree = f.add<TreeView>("tvLayers");
    auto& bar = f.add<Toolbar>("tbrMain");
    auto& status = f.add<StatusBar>("sbrMain");
    auto& grid = f.add<DataGrid>("grdRows");
    auto& sstab = f.add<TabbedDialog>("sstOptions");
    auto& lv = f.add<ListView>("lvwList");
    auto& lst = f.add<ListBox>("lstNames");
    Menu& menu = f.addMenu("mnuFile", "File");
    int clicks = 0;
    // Connected before the tabs are added, so a Click raised by the first tab's selection would be
    // counted.
    tabs.Click = [&] { ++clicks; };
    tabs.Tabs().Add(0, "", "General");
    tabs.Tabs().Add(0, "", "Style");
    EXPECT_EQ(clicks, 0);  // the first tab is selected without a Click
    tabs.setSelectedItem(tabs.Tabs().Item(std::int16_t(2)));
    // Selecting the tab that is already selected raises nothing, so the two calls make one Click.
    tabs.setSelectedItem(tabs.Tabs().Item(std::int16_t(2)));
    EXPECT_EQ(clicks, 1);
    TreeNode& root = tree.addNode(nullptr, TreeView::tvwLast, "r", "Layers");
    tree.addNode(&root, TreeView::tvwChild, "c", "Roads");
    bar.Buttons().Add(0, "open", "Open").setToolTipText("Open a map");
    status.Panels().Add(0, "", "Ready");
    grid.Columns().Add(0, "", "Name");
    lv.ColumnHeaders().Add(0, "", "Field");
    lst.AddItem("one");
    sstab.setTabCaption(0, "First");
    (void)menu;

    // Each text goes through a dictionary by name, errors skipped, as a translation does.
    auto tr = [](const Variant& v) { return Variant::from_utf8("[" + fromVariant<std::string>(v) + "]"); };
    // Rewrites one text member, and the tool tip where there is one, on every item of a
    // collection. A failure on the member itself ends the walk of this collection and is caught by
    // the caller's resumeNext.
    auto each = [&](Object& collection, const char* member) {
        const std::int16_t n = fromVariant<std::int16_t>(collection.get("Count"));
        // The grid's columns count from 0 and the other collections from 1. Two tabs are walked as
        // 1 and 2, a single column as 0.
        const std::int16_t base = TypeName(collection) == "Object" && collection.hasMember("Add") &&
                                          &collection == &grid.Columns() ? 0 : 1;
        for (std::int16_t i = base; i < n + base; ++i) {
            Object& item = collection.object("Item", {Variant(i)});
            item.put(member, tr(item.get(member)));
            // Guarded on its own, so an item without a tool tip does not stop the items after it.
            platform::vb::resumeNext([&] { item.put("ToolTipText", tr(item.get("ToolTipText"))); });
        }
    };
    std::vector<std::string> types;
    for (std::int16_t i = 0; i < f.Controls().Count(); ++i) {
        Object& c = f.Controls().Item(i);
        types.push_back(TypeName(c));
        // Every attempt has its own guard. Most controls lack most of these members, and one
        // shared guard would skip all the attempts after the first failure.
        platform::vb::resumeNext([&] { c.put("Caption", tr(c.get("Caption"))); });
        platform::vb::resumeNext([&] { each(c.object("Tabs"), "Caption"); });
        platform::vb::resumeNext([&] { each(c.object("Nodes"), "Text"); });
        platform::vb::resumeNext([&] { each(c.object("Buttons"), "Caption"); });
        platform::vb::resumeNext([&] { each(c.object("Panels"), "Text"); });
        platform::vb::resumeNext([&] { each(c.object("Columns"), "Caption"); });
        platform::vb::resumeNext([&] { each(c.object("ColumnHeaders"), "Text"); });
        platform::vb::resumeNext([&] {
            const std::int16_t n = fromVariant<std::int16_t>(c.get("ListCount"));
            // put takes the new value first and the index arguments after it; the list's entries
            // count from 0.
            for (std::int16_t k = 0; k < n; ++k) c.put("List", tr(c.get("List", {Variant(k)})), {Variant(k)});
        });
        platform::vb::resumeNext([&] {
            // Here Tabs is a number, as on the tabbed dialog, whose captions are reached by index;
            // on the tab strip the same name gives a collection.
            const std::int16_t n = fromVariant<std::int16_t>(c.get("Tabs"));
            for (std::int16_t k = 0; k < n; ++k) c.put("TabCaption", tr(c.get("TabCaption", {Variant(k)})), {Variant(k)});
        });
    }
    // Controls come in the order they were added, after a TextBox that the form brings itself.
    // TypeName gives the names a late-bound caller expects, such as DBGrid for the DataGrid class
    // and SSTab for TabbedDialog.
    EXPECT_EQ(types, (std::vector<std::string>{"TextBox", "TabStrip", "TreeView", "Toolbar", "StatusBar", "DBGrid",
                                               "SSTab", "ListView", "ListBox", "Menu"}));
    EXPECT_EQ(tabs.Tabs().Item(std::int16_t(1)).Text(), "[General]");
    // Qt's tab bar counts from 0, so this is the second tab, and it shows that the new text has
    // reached the widget.
    EXPECT_EQ(tabs.tabBar()->tabText(1).toStdString(), "[Style]");
    EXPECT_EQ(tree.Nodes().Item(std::string("c")).Text(), "[Roads]");
    EXPECT_EQ(bar.Buttons().Item(std::int16_t(1)).ToolTipText(), "[Open a map]");
    EXPECT_EQ(status.Panels().Item(std::int16_t(1)).Text(), "[Ready]");
    EXPECT_EQ(grid.Columns().Item(std::int16_t(0)).Text(), "[Name]");
    EXPECT_EQ(lv.ColumnHeaders().Item(std::int16_t(1)).Text(), "[Field]");
    EXPECT_EQ(lst.List(0), "[one]");
    EXPECT_EQ(sstab.TabCaption(0), "[First]");
    EXPECT_EQ(menu.Caption(), "[File]");
    // Asking for a member that a control lacks raises 438, the kind of error the walk passes over.
    EXPECT_EQ(errorOf([&] { f.Controls("tbrMain").object("Panels"); }), 438);
}

}  // namespace
}  // namespace formstest
