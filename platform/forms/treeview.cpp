/*
 * Keeps a tree of nodes and mirrors it in a QTreeWidget. The collection owns the nodes in the
 * order of adding, while roots_ and the child lists hold plain pointers that give the shape; the
 * widget items follow that shape place by place, which is how a node's item is found. Adding a
 * node inserts one item, and removals and a new image list go through rebuild, which also cleans
 * the links. Writes from code block the widget's signals, so the handlers connected in the
 * constructor answer the user. Label editing uses its own line editor, open between StartLabelEdit
 * and endLabelEdit.
 */
#include <algorithm>
#include <unordered_set>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "platform/forms/forms_internal.h"
#include "platform/forms/packages.h"
#include "platform/gdi/image_qt.h"

namespace platform::forms {

namespace {
QString qtree(const std::string& s) { return QString::fromStdString(s); }
[[noreturn]] void nodeNotFound() { throw vb::VbError(35601, {}, "Element not found"); }
// The item data slot that holds the address of the item's node: dress writes it and nodeOf reads
// it.
constexpr int kNodeRole = Qt::UserRole + 1;
}  // namespace

// The tree's collection: its elements are nodes, its Add takes a relative and a relationship,
// and expansion and images go through the tree.
class TreeView::NodeList : public PackageCollection {
public:
    explicit NodeList(TreeView& tree) : PackageCollection("Node", 1, [&tree] { tree.rebuild(); }), tree_(tree) {}
    // An expansion change touches one item and raises the event, so it goes to the tree without a
    // rebuild.
    void expandedChanged(PackageItem& item) override { tree_.nodeExpanded(static_cast<TreeNode&>(item)); }
    void checkImage(const std::string& key) const override { tree_.checkImage(key); }
    static const MemberMap& nodesMembers();

protected:
    const MemberMap& members() const override { return nodesMembers(); }
    std::unique_ptr<PackageItem> make() override {
        return std::make_unique<TreeNode>(*this, tree_);
    }

private:
    TreeView& tree_;
};

const MemberMap& TreeView::NodeList::nodesMembers() {
    static const MemberMap table(&PackageCollection::classMembers(), {
        // Add(relative, relationship, key, text, image)
        {.name = "Add", .call = [](Object& o, Args a) {
             TreeView& tree = static_cast<NodeList&>(o).tree_;
             // An unknown relative throws here, before a node exists. A relative that was left out
             // becomes null, which means the roots.
             TreeNode* relative = hasArgument(a, 0) ? &tree.node(a[0]) : nullptr;
             // Without a relationship the node goes last among its siblings.
             const auto rel = hasArgument(a, 1) ? fromVariant<std::int16_t>(a[1]) : std::int16_t(tvwLast);
             auto text = [&](std::size_t i) { return hasArgument(a, i) ? fromVariant<std::string>(a[i]) : std::string(); };
             tree.addNode(relative, rel, text(2), text(3), text(4));
             return Variant();
         }},
    });
    return table;
}

// --- nodes ---

TreeNode* TreeNode::Parent() const { return static_cast<TreeNode*>(parent_); }

// Roots have no parent, so the tree's root list serves as their sibling list. This lets Next,
// Previous and the place lookups treat roots and children alike.
const std::vector<TreeNode*>& TreeNode::siblings() const {
    return parent_ ? static_cast<TreeNode*>(parent_)->children_ : tree_->roots_;
}

TreeNode* TreeNode::Next() const {
    const auto& s = siblings();
    auto it = std::find(s.begin(), s.end(), this);
    // Null for the last sibling, and also for a node that is not linked into a list.
    return it == s.end() || it + 1 == s.end() ? nullptr : *(it + 1);
}

TreeNode* TreeNode::Previous() const {
    const auto& s = siblings();
    auto it = std::find(s.begin(), s.end(), this);
    return it == s.end() || it == s.begin() ? nullptr : *(it - 1);
}

// Needs a linked node: the list then holds at least the node itself, so front and back have an
// element.
TreeNode* TreeNode::FirstSibling() const { return siblings().front(); }
TreeNode* TreeNode::LastSibling() const { return siblings().back(); }

TreeNode* TreeNode::Root() const {
    const TreeNode* n = this;
    while (n->Parent()) n = n->Parent();
    return const_cast<TreeNode*>(n);
}

bool TreeNode::Selected() const { return tree_->selected_ == this; }

void TreeNode::setSelected(bool s) {
    if (s) tree_->setSelectedItem(this);
    else if (Selected()) tree_->setSelectedItem(nullptr);
}

void TreeNode::EnsureVisible() {
    // Opens the ancestors but not the node itself. An ancestor that was closed raises Expand, as
    // it does when code expands it directly.
    for (TreeNode* p = Parent(); p; p = p->Parent()) p->setExpanded(true);
    if (QTreeWidgetItem* i = tree_->shown(*this)) tree_->tree_->scrollToItem(i);
}

namespace {
template <TreeNode* (TreeNode::*F)() const>
Object* nodeLink(Object& o, Args) {
    // A missing relative comes back as null; a late-bound caller that needs an object then gets
    // error 91.
    return (static_cast<TreeNode&>(o).*F)();
}
}  // namespace

const MemberMap& TreeNode::classMembers() {
    static const MemberMap table(&PackageItem::classMembers(), {
        {.name = "Parent", .object = nodeLink<&TreeNode::Parent>},
        {.name = "Child", .object = nodeLink<&TreeNode::Child>},
        {.name = "Next", .object = nodeLink<&TreeNode::Next>},
        {.name = "Previous", .object = nodeLink<&TreeNode::Previous>},
        {.name = "FirstSibling", .object = nodeLink<&TreeNode::FirstSibling>},
        {.name = "LastSibling", .object = nodeLink<&TreeNode::LastSibling>},
        {.name = "Root", .object = nodeLink<&TreeNode::Root>},
        {"Children", getter<&TreeNode::Children>},
        {"Selected", getter<&TreeNode::Selected>, putter<&TreeNode::setSelected>},
        {.name = "EnsureVisible", .call = method<&TreeNode::EnsureVisible>},
    });
    return table;
}

// --- the tree ---

// Enter in the label editor ends the edit, Escape drops it.
class LabelEditFilter : public QObject {
public:
    LabelEditFilter(TreeView& tree, std::function<void(bool)> end) : QObject(nullptr), end_(std::move(end)) { (void)tree; }
    // Returning true keeps the key from the line editor and from widgets above it. The callback
    // runs first and hides the editor, but the editor and this filter, its child, are deleted
    // later, so both still exist when the call returns.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return end_(true), true;
        if (key == Qt::Key_Escape) return end_(false), true;
        return false;
    }

private:
    std::function<void(bool)> end_;
};

TreeView::TreeView(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container), nodes_(std::make_unique<NodeList>(*this)) {
    tree_ = new QTreeWidget;
    tree_->setHeaderHidden(true);
    // Qt's own item editor stays shut, so label edits go through StartLabelEdit and its events.
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWidget(tree_);
    useWindowColours();
    // Signals reach us only from the user: code writes block them.
    QObject::connect(tree_, &QTreeWidget::itemClicked, tree_, [this](QTreeWidgetItem* item, int) {
        TreeNode* n = nodeOf(item);
        if (!n) return;
        const bool again = selected_ == n;
        selected_ = n;
        NodeClick.raise(indexOrNone(), *n);
        Click.raise(indexOrNone());
        // A click on the node already selected opens the editor when editing is automatic.
        if (again && labelEdit_ == 0 && selected_ == n) StartLabelEdit();
    });
    // Follows moves of the current item made with the keyboard as well as the mouse. A null item
    // leaves the selection as it is.
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, tree_, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        if (TreeNode* n = nodeOf(item)) selected_ = n;
    });
    QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, tree_,
                     [this](QTreeWidgetItem*, int) { DblClick.raise(indexOrNone()); });
    auto expansion = [this](QTreeWidgetItem* item, bool open) {
        TreeNode* n = nodeOf(item);
        // The node's flag is compared first, so a signal that brings no change raises no event.
        if (!n || n->expanded_ == open) return;
        n->expanded_ = open;
        (open ? Expand : Collapse).raise(indexOrNone(), *n);
    };
    QObject::connect(tree_, &QTreeWidget::itemExpanded, tree_, [expansion](QTreeWidgetItem* i) { expansion(i, true); });
    QObject::connect(tree_, &QTreeWidget::itemCollapsed, tree_, [expansion](QTreeWidgetItem* i) { expansion(i, false); });
}

// The widget goes after the nodes (with the control's base): its last signals find no tree.
TreeView::~TreeView() {
    // The handlers capture this tree and read its nodes, so they must be cut off while both still
    // exist. tree_ is used only if the control still has its widget.
    if (widget()) QObject::disconnect(tree_, nullptr, tree_, nullptr);
}

TreeNode& TreeView::node(const Variant& indexOrKey) const { return static_cast<TreeNode&>(nodes_->Item(indexOrKey)); }

TreeNode& TreeView::addNode(TreeNode* relative, std::int16_t relationship, const std::string& key,
                            const std::string& text, const std::string& image) {
    // Relationship and image are checked before the node is added, so a bad argument leaves no
    // node behind.
    if (relationship < tvwFirst || relationship > tvwChild) vb::raise(vb::err::InvalidProperty);
    if (!image.empty()) checkImage(image);
    TreeNode* n = nullptr;
    {
        // A rebuild during Add would find the node in no list and append it to the roots; the
        // insert below would then link it a second time.
        adding_ = true;
        struct Reset {
            bool& b;
            ~Reset() { b = false; }
        } reset{adding_};
        // The collection keeps the order of adding; the place in the tree is held by the lists
        // filled in below.
        n = &static_cast<TreeNode&>(nodes_->Add(0, key, text));
    }
    n->image_ = image;
    // Starts from the end of the roots, which stands for a node without a relative unless tvwFirst
    // is asked for.
    std::vector<TreeNode*>* list = &roots_;
    std::size_t at = roots_.size();
    if (relative) {
        if (relationship == tvwChild) {
            n->parent_ = relative;
            list = &relative->children_;
            at = list->size();
        } else {
            // For the other relationships the new node becomes a sibling of the relative and
            // shares its parent, which is null among the roots.
            n->parent_ = relative->parent_;
            list = relative->parent_ ? &static_cast<TreeNode*>(relative->parent_)->children_ : &roots_;
            const auto pos = static_cast<std::size_t>(std::find(list->begin(), list->end(), relative) - list->begin());
            // With roots A and B, Next to A gives 0 + 1 = 1 and Previous to B gives its own place
            // 1; both insert X between them.
            at = relationship == tvwFirst ? 0 : relationship == tvwLast ? list->size()
               : relationship == tvwNext ? pos + 1 : pos;
        }
    } else if (relationship == tvwFirst) {
        at = 0;
    }
    // The link comes before the widget item, because insertShown reads the node's place from its
    // sibling list.
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), n);
    insertShown(*n);
    return *n;
}

QTreeWidgetItem* TreeView::shown(const TreeNode& n) const {
    // The shown items follow the nodes' order, so the path of places finds the item.
    std::vector<std::size_t> path;
    // Collects places from the node up to its root, then walks them backwards from the top. For
    // b1, first child of B in the roots A, B, the path is 0, 1 and the walk takes top item 1, then
    // its child 0.
    for (const TreeNode* m = &n; m; m = m->Parent()) {
        const auto& s = m->siblings();
        path.push_back(static_cast<std::size_t>(std::find(s.begin(), s.end(), m) - s.begin()));
    }
    QTreeWidgetItem* item = nullptr;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const int i = static_cast<int>(*it);
        item = item ? item->child(i) : tree_->topLevelItem(i);
        // The widget may lack the item, so callers must be ready for null.
        if (!item) return nullptr;
    }
    return item;
}

TreeNode* TreeView::nodeOf(QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    // An item without the stored address reads as 0 and gives null.
    auto* n = reinterpret_cast<TreeNode*>(item->data(0, kNodeRole).value<quintptr>());
    return n;
}

namespace {
// A missing list, an empty key or an unknown key gives an empty icon. Drawing must not fail for a
// key that was valid with an earlier list.
QIcon iconOf(const ImageList* list, const std::string& key) {
    if (!list || key.empty() || !list->hasKey(key)) return {};
    return QIcon(QPixmap::fromImage(gdi::qimage(list->image(key).Picture())));
}
void dress(QTreeWidgetItem* item, const TreeNode& n, const ImageList* list) {
    item->setText(0, qtree(n.Text()));
    item->setIcon(0, iconOf(list, n.Image()));
    // Stores the node's address, not a copy, so an item must leave the widget when its node is
    // removed; rebuild clears the widget for this reason.
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&n)));
}
}  // namespace

void TreeView::insertShown(TreeNode& n) {
    // Inserting and expanding items here must not reach the handlers as if the user had done it.
    QSignalBlocker block(tree_);
    auto* item = new QTreeWidgetItem;
    dress(item, n, images_);
    const auto& s = n.siblings();
    const int at = static_cast<int>(std::find(s.begin(), s.end(), &n) - s.begin());
    if (TreeNode* p = n.Parent()) {
        QTreeWidgetItem* parent = shown(*p);
        parent->insertChild(at, item);
        // Applied again now that the parent has a child to show, so the item agrees with the
        // node's own flag.
        parent->setExpanded(p->expanded_);
    } else {
        tree_->insertTopLevelItem(at, item);
    }
}

void TreeView::rebuild() {
    // addNode holds this back until the new node is linked and has its image.
    if (adding_) return;
    // Elements removed from the collection leave the links too.
    std::unordered_set<const PackageItem*> live;
    // Removed nodes may already be destroyed, so the links are compared with the live addresses
    // and a pointer is not followed until it has passed this test.
    for (const auto& p : nodes_->items()) live.insert(p.get());
    auto prune = [&](std::vector<TreeNode*>& v) { std::erase_if(v, [&](TreeNode* n) { return !live.contains(n); }); };
    prune(roots_);
    // Gathers each node reached from the roots or from a live node's children; what remains in the
    // collection outside this set has no place yet.
    std::unordered_set<const TreeNode*> linked(roots_.begin(), roots_.end());
    for (const auto& p : nodes_->items()) {
        auto& kids = static_cast<TreeNode&>(*p).children_;
        prune(kids);
        linked.insert(kids.begin(), kids.end());
    }
    // A node added through the bare collection goes to the end of the roots.
    for (const auto& p : nodes_->items())
        if (!linked.contains(static_cast<TreeNode*>(p.get()))) roots_.push_back(static_cast<TreeNode*>(p.get()));
    if (selected_ && !live.contains(selected_)) selected_ = nullptr;
    // Ending with false returns before the node is read, which matters because the node is gone.
    if (editing_ && !live.contains(editing_)) endLabelEdit(false);

    QSignalBlocker block(tree_);
    // Clearing also drops the widget's current item. With signals blocked selected_ survives this,
    // and the last line restores the current item from it.
    tree_->clear();
    // A std::function because the lambda has to call itself for the children.
    std::function<void(const std::vector<TreeNode*>&, QTreeWidgetItem*)> add = [&](const std::vector<TreeNode*>& v,
                                                                                    QTreeWidgetItem* parent) {
        for (TreeNode* n : v) {
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
            dress(item, *n, images_);
            add(n->children_, item);
            // Expanded after its children exist, so the stored state applies to an item that has
            // something to open.
            item->setExpanded(n->expanded_);
        }
    };
    add(roots_, nullptr);
    if (selected_) tree_->setCurrentItem(shown(*selected_));
}

void TreeView::nodeExpanded(TreeNode& n) {
    if (QTreeWidgetItem* item = shown(n)) {
        // The block ends with this scope, and the event is raised below, once, by the tree itself
        // and not by the widget's signal.
        QSignalBlocker block(tree_);
        item->setExpanded(n.expanded_);
    }
    (n.expanded_ ? Expand : Collapse).raise(indexOrNone(), n);
}

// An empty key means no image. Any other key needs a bound list that holds it, otherwise error
// 35601.
void TreeView::checkImage(const std::string& key) const {
    if (key.empty()) return;
    if (!images_ || !images_->hasKey(key)) nodeNotFound();
}

void TreeView::setImageList(ImageList* list) {
    // The whole tree is drawn again because the same keys may stand for other pictures in the new
    // list.
    images_ = list;
    rebuild();
}

void TreeView::setSelectedItem(TreeNode* n) {
    // A node of another tree is refused by comparing the two collections; its path of places would
    // lead to an unrelated item here.
    if (n && &n->tree_->Nodes() != nodes_.get()) nodeNotFound();
    selected_ = n;
    // Keeps selection from code quiet. Null clears the current item.
    QSignalBlocker block(tree_);
    tree_->setCurrentItem(n ? shown(*n) : nullptr);
}

void TreeView::setLabelEdit(std::int16_t mode) {
    // 0 lets a click open the editor, 1 leaves it to StartLabelEdit.
    if (mode != 0 && mode != 1) vb::raise(vb::err::InvalidProperty);
    labelEdit_ = mode;
}

void TreeView::StartLabelEdit() {
    // There must be a selected node, and one edit runs at a time.
    if (!selected_ || editing_) return;
    std::int16_t cancel = 0;
    BeforeLabelEdit.raise(indexOrNone(), cancel);
    // The handler can change the selection or remove nodes, so selected_ is tested again and the
    // item is looked up after the event.
    if (cancel != 0 || !selected_) return;
    QTreeWidgetItem* item = shown(*selected_);
    if (!item) return;
    editing_ = selected_;
    // The viewport is the parent because visualItemRect gives its rectangle in viewport
    // coordinates.
    editor_ = new QLineEdit(tree_->viewport());
    editor_->setObjectName("labelEditor");
    editor_->setText(qtree(editing_->Text()));
    editor_->selectAll();
    editor_->setGeometry(tree_->visualItemRect(item));
    auto* filter = new LabelEditFilter(*this, [this](bool keep) { endLabelEdit(keep); });
    // As a child of the editor the filter is deleted together with it.
    filter->setParent(editor_);
    editor_->installEventFilter(filter);
    editor_->show();
    editor_->setFocus();
}

void TreeView::endLabelEdit(bool keep) {
    if (!editor_) return;
    // Both fields are emptied before the event is raised, so a handler that starts another edit or
    // causes a rebuild finds no edit in progress.
    QLineEdit* editor = std::exchange(editor_, nullptr);
    TreeNode* n = std::exchange(editing_, nullptr);
    std::string text = editor->text().toStdString();
    editor->hide();
    // This can run inside the editor's own key event, so deletion waits for the event loop; the
    // hide above takes the editor from view at once.
    editor->deleteLater();
    // Escape and the loss of the node stop here, without an AfterLabelEdit event.
    if (!keep || !n) return;
    std::int16_t cancel = 0;
    // The handler may rewrite the text as well as cancel: typed "Streets" with a handler that adds
    // "!" is stored as "Streets!".
    AfterLabelEdit.raise(indexOrNone(), cancel, text);
    if (cancel == 0) n->setText(text);
}

namespace {
// With an argument this leads to one node by index or key, as in Nodes("child").
Object* nodesOf(Object& o, Args a) { return &static_cast<TreeView&>(o).Nodes().item(a); }
}  // namespace

const MemberMap& TreeView::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {.name = "Nodes", .object = nodesOf},
        {.name = "SelectedItem", .object = [](Object& o, Args) -> Object* { return static_cast<TreeView&>(o).SelectedItem(); }},
        {"LabelEdit", getter<&TreeView::LabelEdit>, putter<&TreeView::setLabelEdit>},
        {.name = "StartLabelEdit", .call = method<&TreeView::StartLabelEdit>},
    });
    return table;
}

}  // namespace platform::forms
