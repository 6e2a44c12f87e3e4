// The tree view: nodes placed by relationship, keys, expansion, clicks, label editing and
// images, driven by synthetic Qt input on the real widget.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>

#include "forms_testing.h"
#include "platform/forms/packages.h"
#include "platform/gdi/image_qt.h"

namespace formstest {
namespace {

using TreeViewTest = FormsTest;

// The texts of a node list, "-" for none.
std::string texts(const std::vector<TreeNode*>& v) {
    // Joins without a separator, so the one-letter roots A, X, B read as "AXB"; an empty list
    // gives an empty string.
    std::string s;
    for (TreeNode* n : v) s += n->Text();
    return s;
}
std::string textOf(const TreeNode* n) { return n ? n->Text() : "-"; }

// The last button argument is the state after the event: the left button is still down for a press
// and already up for a release. Both events name the left button as their cause.
void click(QWidget* w, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
// A press and its release.
void clickAt(QWidget* w, QPoint at) {
    click(w, at);
    click(w, at, QEvent::MouseButtonRelease);
}
// The form's tree view, placed and shown so that its rows take input.
TreeView& shownTree(frmBare& f) {
    auto& tv = f.add<TreeView>("tvw");
    f.Move(0, 0, 4000, 3000);
    tv.Move(0, 0, 3500, 2500);
    // Showing comes after both moves, so the rows have real rectangles by the time a test asks for
    // their positions.
    f.Show();
    return tv;
}
// A press without its release is enough here, since the label editor acts on KeyPress.
void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

TEST_F(TreeViewTest, AddByRelationshipLinksNodes) {
    // Each row adds node X to a tree of roots A, B (B with child b1) by relationship and
    // relative; then the roots, B's children and X's links.
    struct Case {
        // An empty relative means the argument is left out of the call, which is not the same as
        // passing an empty key.
        const char* relative;
        std::int16_t relationship;
        const char* roots;
        const char* underB;
        const char* parent;
        const char* previous;
        const char* next;
    };
    // First and Last place X among the relative's siblings, Next and Previous beside the relative,
    // Child under it. For B with Previous, B stands at place 1, X takes that place and B moves to
    // 2, which gives "AXB". With no relative, Child has no parent to go under and X ends up last
    // among the roots.
    const Case cases[] = {
        {"", TreeView::tvwLast, "ABX", "b1", "-", "B", "-"},
        {"", TreeView::tvwFirst, "XAB", "b1", "-", "-", "A"},
        {"", TreeView::tvwChild, "ABX", "b1", "-", "B", "-"},
        {"A", TreeView::tvwNext, "AXB", "b1", "-", "A", "B"},
        {"B", TreeView::tvwPrevious, "AXB", "b1", "-", "A", "B"},
        {"B", TreeView::tvwFirst, "XAB", "b1", "-", "-", "A"},
        {"A", TreeView::tvwLast, "ABX", "b1", "-", "B", "-"},
        {"B", TreeView::tvwChild, "AB", "b1X", "B", "b1", "-"},
        {"b1", TreeView::tvwPrevious, "AB", "Xb1", "B", "-", "b1"},
        {"b1", TreeView::tvwNext, "AB", "b1X", "B", "b1", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.relative) + " " + std::to_string(c.relationship));
        // A new form for each case, so X goes into the same starting tree of A, B and b1 and the
        // key X is free again.
        frmBare f(module);
        f.Load();
        auto& tv = f.add<TreeView>("tvw");
        tv.addNode(nullptr, TreeView::tvwLast, "A", "A");
        TreeNode& b = tv.addNode(nullptr, TreeView::tvwLast, "B", "B");
        tv.addNode(&b, TreeView::tvwChild, "b1", "b1");
        // Through late binding, as the components add them.
        const Variant relative = *c.relative ? Variant::from_utf8(c.relative) : Variant::missing();
        tv.Nodes().call("Add", {relative, toVariant(c.relationship), Variant::from_utf8("X"), Variant::from_utf8("X")});
        TreeNode& x = tv.node(Variant::from_utf8("X"));
        EXPECT_EQ(texts(tv.roots()), c.roots);
        EXPECT_EQ(texts(b.childNodes()), c.underB);
        // Children counts direct children, so it matches the length of the child list.
        EXPECT_EQ(b.Children(), static_cast<std::int16_t>(b.childNodes().size()));
        EXPECT_EQ(textOf(x.Parent()), c.parent);
        EXPECT_EQ(textOf(x.Previous()), c.previous);
        EXPECT_EQ(textOf(x.Next()), c.next);
        // B is the one root with children in these cases, so an X that has a parent has B as its
        // root; otherwise X is its own root.
        EXPECT_EQ(x.Root()->Text(), x.Parent() ? "B" : "X");
        // A, B, b1 and X: the collection counts nested nodes as well as roots.
        EXPECT_EQ(tv.Nodes().Count(), 4);
        // The widget shows the same order.
        QTreeWidget* w = tv.treeWidget();
        // Nodes and widget items are kept in separate lists, so the order is checked on the widget
        // too.
        std::string shownRoots;
        for (int i = 0; i < w->topLevelItemCount(); ++i) shownRoots += w->topLevelItem(i)->text(0).toStdString();
        EXPECT_EQ(shownRoots, c.roots);
    }
}

TEST_F(TreeViewTest, KeysRemoveAndClear) {
    frmBare f(module);
    f.Load();
    auto& tv = f.add<TreeView>("tvw");
    TreeNode& a = tv.addNode(nullptr, TreeView::tvwLast, "Layer", "Roads");
    tv.addNode(&a, TreeView::tvwChild, "child", "Lanes");
    tv.addNode(nullptr, TreeView::tvwLast, "layer", "Rivers");  // keys match exactly
    EXPECT_EQ(errorOf([&] { tv.addNode(nullptr, TreeView::tvwLast, "Layer", "again"); }), 35602);
    EXPECT_EQ(errorOf([&] { tv.node(Variant::from_utf8("LAYER")); }), 35601);
    // The relative is looked up before anything is added, so the unknown key fails the whole call.
    EXPECT_EQ(errorOf([&] { tv.Nodes().call("Add", {Variant::from_utf8("none"), toVariant(std::int16_t(4))}); }), 35601);
    // A number outside the collection gives 35600, while an unknown key gives 35601.
    EXPECT_EQ(errorOf([&] { tv.node(toVariant(std::int16_t(9))); }), 35600);
    // Numbers follow the order of adding and not the nesting: Roads is 1, its child Lanes 2,
    // Rivers 3.
    EXPECT_EQ(tv.node(toVariant(std::int16_t(3))).Text(), "Rivers");
    EXPECT_EQ(fromVariant<std::string>(tv.object("Nodes", {Variant::from_utf8("child")}).object("Parent").get("Text")),
              "Roads");
    // Lanes has no child, so the link is null, and asking for it as an object through late binding
    // raises 91.
    EXPECT_EQ(errorOf([&] { tv.object("Nodes", {Variant::from_utf8("child")}).object("Child"); }), 91);
    // The selected node is the child that is about to go with its parent; the selection must then
    // become null rather than keep the address of a removed node.
    tv.setSelectedItem(&tv.node(Variant::from_utf8("child")));
    tv.Nodes().Remove(Variant::from_utf8("Layer"));  // its child goes with it
    EXPECT_EQ(tv.Nodes().Count(), 1);
    EXPECT_EQ(texts(tv.roots()), "Rivers");
    EXPECT_EQ(tv.SelectedItem(), nullptr);
    EXPECT_EQ(tv.treeWidget()->topLevelItemCount(), 1);
    tv.Nodes().Clear();
    EXPECT_TRUE(tv.roots().empty());
    EXPECT_EQ(tv.treeWidget()->topLevelItemCount(), 0);
}

TEST_F(TreeViewTest, ExpansionByCodeAndByTheUserRaisesOnce) {
    frmBare f(module);
    f.Load();
    TreeView& tv = shownTree(f);
    TreeNode& a = tv.addNode(nullptr, TreeView::tvwLast, "a", "Roads");
    tv.addNode(&a, TreeView::tvwChild, "a1", "Lanes");
    tv.Expand = [&](TreeNode& n) { log.push_back("Expand " + n.Text()); };
    tv.Collapse = [&](TreeNode& n) { log.push_back("Collapse " + n.Text()); };
    // Setting the expansion from code raises the event as a user's click does. The widget's own
    // signal is blocked meanwhile, so the log holds one entry per change.
    a.setExpanded(true);
    a.setExpanded(true);  // no change, no event
    EXPECT_TRUE(tv.treeWidget()->topLevelItem(0)->isExpanded());
    a.setExpanded(false);
    EXPECT_EQ(log, (Log{"Expand Roads", "Collapse Roads"}));
    log.clear();
    // The user's expander click.
    QTreeWidget* w = tv.treeWidget();
    // The item's rectangle starts to the right of its expander, so a point half an indentation to
    // the left of it, at mid height, lands on the expander.
    const QRect r = w->visualItemRect(w->topLevelItem(0));
    const QPoint expander(r.left() - w->indentation() / 2, r.center().y());
    clickAt(w->viewport(), expander);
    EXPECT_TRUE(a.Expanded());
    clickAt(w->viewport(), expander);
    EXPECT_FALSE(a.Expanded());
    EXPECT_EQ(log, (Log{"Expand Roads", "Collapse Roads"}));
}

TEST_F(TreeViewTest, ClickSelectsAndCodeSelectionIsQuiet) {
    frmBare f(module);
    f.Load();
    TreeView& tv = shownTree(f);
    tv.addNode(nullptr, TreeView::tvwLast, "a", "Roads");
    TreeNode& b = tv.addNode(nullptr, TreeView::tvwLast, "b", "Rivers");
    tv.NodeClick = [&](TreeNode& n) { log.push_back("NodeClick " + n.Text()); };
    tv.Click = [&] { log.push_back("Click"); };
    tv.setSelectedItem(&tv.node(Variant::from_utf8("a")));
    // Selecting from code moves the selection without raising NodeClick or Click.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(tv.node(Variant::from_utf8("a")).Selected());
    QTreeWidget* w = tv.treeWidget();
    clickAt(w->viewport(), w->visualItemRect(w->topLevelItem(1)).center());
    // NodeClick comes before Click for the same mouse click.
    EXPECT_EQ(log, (Log{"NodeClick Rivers", "Click"}));
    EXPECT_EQ(tv.SelectedItem(), &b);
    EXPECT_EQ(fromVariant<std::string>(tv.object("SelectedItem").get("Key")), "b");
}

TEST_F(TreeViewTest, LabelEditCancelledBeforeAndAfter) {
    frmBare f(module);
    f.Load();
    TreeView& tv = shownTree(f);
    TreeNode& a = tv.addNode(nullptr, TreeView::tvwLast, "a", "Roads");
    // With mode 1 a click does not open the editor; StartLabelEdit has to be called.
    tv.setLabelEdit(1);
    // StartLabelEdit works on the selected node and returns at once if there is none.
    tv.setSelectedItem(&a);
    // An ended editor goes at the next loop turn: the open one is the one shown.
    auto editor = [&]() -> QLineEdit* {
        for (QLineEdit* e : tv.treeWidget()->viewport()->findChildren<QLineEdit*>("labelEditor"))
            if (e->isVisible()) return e;
        return nullptr;
    };
    // Shared with the handler by reference, so the test can switch from refusing an edit to
    // allowing it without setting a new handler.
    std::int16_t refuse = 1;
    tv.BeforeLabelEdit = [&](std::int16_t& cancel) { cancel = refuse; };
    tv.StartLabelEdit();
    // A non-zero cancel stops the edit before an editor is made.
    EXPECT_EQ(editor(), nullptr);
    refuse = 0;
    // Cancelled afterwards: the old text stays.
    tv.AfterLabelEdit = [&](std::int16_t& cancel, std::string& text) {
        log.push_back(text);
        cancel = 1;
    };
    tv.StartLabelEdit();
    // An assertion that ends the test, because the lines below use the editor's pointer.
    ASSERT_NE(editor(), nullptr);
    editor()->setText("Streets");
    key(editor(), Qt::Key_Return);
    // The handler did see the typed text, although its cancel kept that text from the node.
    EXPECT_EQ(log, (Log{"Streets"}));
    EXPECT_EQ(a.Text(), "Roads");
    // Accepted, with the handler's own text; Escape ends an edit without an event.
    tv.AfterLabelEdit = [&](std::int16_t&, std::string& text) { text += "!"; };
    tv.StartLabelEdit();
    editor()->setText("Streets");
    key(editor(), Qt::Key_Return);
    // The text goes to the handler by reference: "Streets" was typed, the handler added "!", and
    // the node stores the result.
    EXPECT_EQ(a.Text(), "Streets!");
    EXPECT_EQ(tv.treeWidget()->topLevelItem(0)->text(0).toStdString(), "Streets!");
    tv.AfterLabelEdit = [&](std::int16_t&, std::string&) { log.push_back("after"); };
    tv.StartLabelEdit();
    editor()->setText("Lost");
    key(editor(), Qt::Key_Escape);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(a.Text(), "Streets!");
    // The one entry is "Streets" from the first edit; Escape ended the last edit without calling
    // the handler that would have added "after".
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TreeViewTest, ImagesByKeyFromTheBoundList) {
    frmBare f(module);
    f.Load();
    auto& iml = f.add<ImageList>("iml");
    // A picture of a single colour, so that one pixel of a drawn row tells which image the row
    // shows.
    auto picture = [](QRgb c) {
        QImage i(16, 16, QImage::Format_RGB32);
        i.fill(c);
        return platform::gdi::toImage(i);
    };
    iml.add("L1", picture(qRgb(200, 0, 0)));
    iml.add("G7", picture(qRgb(0, 0, 200)));
    auto& tv = f.add<TreeView>("tvw");
    EXPECT_EQ(errorOf([&] { tv.addNode(nullptr, TreeView::tvwLast, "x", "x", "L1"); }), 35601);  // no list yet
    tv.setImageList(&iml);
    tv.addNode(nullptr, TreeView::tvwLast, "a", "Roads", "L1");
    TreeNode& b = tv.addNode(nullptr, TreeView::tvwLast, "b", "Area");
    // An unknown key is refused even with a list bound, and a known key can still be set
    // afterwards.
    EXPECT_EQ(errorOf([&] { b.setImage("G8"); }), 35601);
    b.setImage("G7");
    f.Move(0, 0, 4000, 3000);
    tv.Move(0, 0, 3500, 2500);
    f.Show();
    QTreeWidget* w = tv.treeWidget();
    // Grabbing the viewport paints it into an image right away, so no turn of the event loop is
    // needed before the pixels are read.
    const QImage shot = w->viewport()->grab().toImage();
    auto colourAtIcon = [&](int row) {
        const QRect r = w->visualItemRect(w->topLevelItem(row));
        // Eight pixels in from the left is about the middle of a 16 pixel wide icon at the start
        // of the row.
        return shot.pixelColor(r.left() + 8, r.center().y());
    };
    EXPECT_EQ(colourAtIcon(0), QColor(200, 0, 0));
    EXPECT_EQ(colourAtIcon(1), QColor(0, 0, 200));
}

}  // namespace
}  // namespace formstest
