// The package controls the components reach: the list view in report mode, the image list
// and the picture clip in full; the tab strip, tree view, toolbar, status bar and tabbed
// dialog with their collections and the members a translation walk uses (captions, texts,
// tool tips by name); the data-bound grid is in datagrid.h. Collections count from 1 (the grid's columns from
// 0); keys match exactly, letter case included. The collections' errors are the package's:
// 35600 index out of bounds, 35601 element not found, 35602 key not unique.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image.h"

class QObject;
class QTreeWidget;
class QTreeWidgetItem;
class QTabBar;
class QRect;
class QFrame;
class QLineEdit;
class QToolButton;

namespace platform::forms {

class PackageCollection;

// An element of a package collection: a tab, node, button, panel, column header, list item,
// grid column or image.
class PLATFORM_FORMS_API PackageItem : public Object {
public:
    PackageItem(PackageCollection& owner, std::string kind) : owner_(owner), kind_(std::move(kind)) {}
    std::string typeName() const override { return kind_; }
    std::int16_t Index() const;
    std::string Key() const { return key_; }
    std::string Text() const { return text_; }
    void setText(const std::string& t);
    std::string Tag() const { return tag_; }
    void setTag(const std::string& t) { tag_ = t; }
    std::string ToolTipText() const { return toolTip_; }
    void setToolTipText(const std::string& t);
    double Width() const { return width_; }
    void setWidth(double w);
    bool Visible() const { return visible_; }
    void setVisible(bool v);
    std::string Image() const { return image_; }
    void setImage(const std::string& i);
    bool Expanded() const { return expanded_; }
    void setExpanded(bool e);
    // Sub-items of a list item, from 1.
    std::string SubItems(std::int16_t i) const;
    void setSubItems(std::int16_t i, const std::string& t);
    // The node a node was added under (null at the root).
    PackageItem* parentItem() const { return parent_; }

    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    PackageCollection& owner() const { return owner_; }

private:
    friend class PackageCollection;
    friend class TreeView;
    friend class TreeNode;
    friend class ToolButton;
    friend class Toolbar;
    void changed();
    PackageCollection& owner_;
    std::string kind_, key_, text_, tag_, toolTip_, image_;
    double width_ = 1440;
    bool visible_ = true, expanded_ = false;
    std::vector<std::string> subItems_;
    PackageItem* parent_ = nullptr;
};

class PLATFORM_FORMS_API PackageCollection : public Object {
public:
    // `changed` redraws the owner's widget after any change.
    PackageCollection(std::string itemKind, std::int16_t base, std::function<void()> changed)
        : kind_(std::move(itemKind)), base_(base), changed_(std::move(changed)) {}
    std::string typeName() const override { return "Object"; }
    std::int16_t Count() const { return static_cast<std::int16_t>(items_.size()); }
    // By index (from the base) or by key.
    PackageItem& Item(std::int16_t index) const;
    PackageItem& Item(const std::string& key) const;
    PackageItem& Item(const Variant& indexOrKey) const;
    // Before `index` (0: at the end), with a key (empty: none) and a text.
    PackageItem& Add(std::int16_t index = 0, const std::string& key = {}, const std::string& text = {});
    void Remove(const Variant& indexOrKey);
    void Clear();
    std::int16_t indexOf(const PackageItem& item) const;
    std::int16_t base() const { return base_; }
    const std::vector<std::unique_ptr<PackageItem>>& items() const { return items_; }
    void notify() {
        if (changed_) changed_();
    }
    // An element's Expanded changed (a tree raises its events).
    virtual void expandedChanged(PackageItem&) { notify(); }
    // An element's Image is about to become `key` (a tree checks its image list).
    virtual void checkImage(const std::string&) const {}

    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    // Makes the element (image lists make their own kind).
    virtual std::unique_ptr<PackageItem> make() { return std::make_unique<PackageItem>(*this, kind_); }

private:
    std::string kind_;
    std::int16_t base_;
    std::function<void()> changed_;
    std::vector<std::unique_ptr<PackageItem>> items_;
};

// --- list view (report mode) ---

class PLATFORM_FORMS_API ListView : public Control {
public:
    ListView(Form& form, std::string name, Control* container);
    ~ListView() override;
    std::string typeName() const override { return "ListView"; }
    PackageCollection& ColumnHeaders() { return columns_; }
    PackageCollection& ListItems() { return items_; }
    bool Sorted() const { return sorted_; }
    void setSorted(bool s);
    std::int16_t SortKey() const { return sortKey_; }
    void setSortKey(std::int16_t k);
    std::int16_t SortOrder() const { return sortOrder_; }
    void setSortOrder(std::int16_t o);
    bool HideColumnHeaders() const { return hideHeaders_; }
    void setHideColumnHeaders(bool h);
    bool LabelWrap() const { return labelWrap_; }
    void setLabelWrap(bool w);
    // With its rows current; a pointer kept across changes sees them after the next loop
    // turn, paint or input.
    QTreeWidget* treeWidget() const;
    // The texts shown, row by row and column by column (for tests and walks).
    std::vector<std::vector<std::string>> shownRows() const;

    Event<PackageItem&> ColumnClick;
    // Input anywhere on the list's rows: a click (after the button is let go; not the second
    // of a double click), a double click, a character typed (by reference: 0 swallows it),
    // the mouse moving (X, Y in the container's scale).
    Event<> Click, DblClick;
    Event<std::int16_t&> KeyPress;
    Event<std::int16_t, std::int16_t, float, float> MouseMove;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<ListView>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    friend class ListInputFilter;
    friend class ListRowsFilter;
    // A change marks the rows stale and queues one rebuild for the next loop turn; whatever
    // reads or shows the rows (the members above, a paint or grab, input) runs it at once.
    // Rebuilding on every change made filling n rows cost n rebuilds.
    void redraw();
    void flush() const;
    void rebuild() const;
    QTreeWidget* tree_;
    // Owns the queued rebuild and the filters that flush, so neither outlives the list.
    std::unique_ptr<QObject> rowsGuard_;
    mutable bool stale_ = false;
    bool queued_ = false;
    PackageCollection columns_, items_;
    bool sorted_ = false, hideHeaders_ = false, labelWrap_ = true;
    std::int16_t sortKey_ = 0, sortOrder_ = 0;
};

// --- image list and picture clip ---

class PLATFORM_FORMS_API ListImage : public PackageItem {
public:
    using PackageItem::PackageItem;
    const gdi::Image& Picture() const { return picture_; }
    // Into a device context at x, y (logical units): 0 as it is, 1 transparent (the mask
    // colour's pixels left out).
    void Draw(gdi::Handle hDC, int x, int y, std::int16_t style = 0) const;
    // Embossed, as disabled pictures look: the image's dark pixels in the highlight colour
    // one pixel down and right, then in the shadow colour; light and masked pixels left out.
    void DrawDisabled(gdi::Handle hDC, int x, int y) const;

private:
    friend class ImageList;
    gdi::Image picture_;
    class ImageList* list_ = nullptr;
};

class PLATFORM_FORMS_API ImageList : public Control {
public:
    ImageList(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "ImageList"; }
    // Adds a picture; the first sets the size when none was set, later ones of another size
    // are stretched to it.
    ListImage& add(const std::string& key, const gdi::Image& picture, std::int16_t index = 0);
    PackageCollection& ListImages() { return *images_; }
    ListImage& image(const std::string& key) const { return static_cast<ListImage&>(images_->Item(key)); }
    bool hasKey(const std::string& key) const;
    std::int16_t ImageWidth() const { return width_; }
    std::int16_t ImageHeight() const { return height_; }
    // Only while the list is empty (380 otherwise).
    void setImageWidth(std::int16_t w);
    void setImageHeight(std::int16_t h);
    std::int32_t MaskColor() const { return maskColour_; }
    void setMaskColor(std::int32_t c) { maskColour_ = c; }
    bool UseMaskColor() const { return useMask_; }
    void setUseMaskColor(bool u) { useMask_ = u; }

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<ImageList>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    class Images;
    std::unique_ptr<PackageCollection> images_;
    std::int16_t width_ = 0, height_ = 0;
    std::int32_t maskColour_ = 0xFF00FF;
    bool useMask_ = true;
};

class PLATFORM_FORMS_API PictureClip : public Control {
public:
    PictureClip(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "PictureClip"; }
    const gdi::Image& Picture() const { return picture_; }
    void setPicture(const gdi::Image& p) { picture_ = p; }
    std::int16_t Cols() const { return cols_; }
    std::int16_t Rows() const { return rows_; }
    void setCols(std::int16_t c);
    void setRows(std::int16_t r);
    // Cell n, row by row from 0; 380 outside the grid or without a picture.
    gdi::Image GraphicCell(std::int16_t n) const;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<PictureClip>(index); }

private:
    gdi::Image picture_;
    std::int16_t cols_ = 1, rows_ = 1;
};

// --- the rest, as far as the walk goes ---

class PLATFORM_FORMS_API TabStrip : public Control {
public:
    TabStrip(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "TabStrip"; }
    PackageCollection& Tabs() { return tabs_; }
    // Null when there are no tabs; setting another one raises Click.
    PackageItem* SelectedItem() const;
    void setSelectedItem(PackageItem& tab);
    QTabBar* tabBar() const { return bar_; }
    // The area under the tab headers, inside the frame, in the container's scale (twips on a
    // form), as a frame placed over the strip would need it.
    double ClientLeft() const;
    double ClientTop() const;
    double ClientWidth() const;
    double ClientHeight() const;

    Event<> Click;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<TabStrip>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    void redraw();
    void sizeChanged() override;
    QRect clientPixels() const;
    QRect frameRect() const;
    QTabBar* bar_ = nullptr;
    QFrame* frame_ = nullptr;
    PackageCollection tabs_;
    int selected_ = -1;
};

// A node of a tree view (treeview.cpp): its place among its siblings and its children.
class PLATFORM_FORMS_API TreeNode : public PackageItem {
public:
    TreeNode(PackageCollection& owner, class TreeView& tree) : PackageItem(owner, "Node"), tree_(&tree) {}
    // Null where there is none.
    TreeNode* Parent() const;
    TreeNode* Child() const { return children_.empty() ? nullptr : children_.front(); }
    TreeNode* Next() const;
    TreeNode* Previous() const;
    TreeNode* FirstSibling() const;
    TreeNode* LastSibling() const;
    TreeNode* Root() const;
    std::int16_t Children() const { return static_cast<std::int16_t>(children_.size()); }
    const std::vector<TreeNode*>& childNodes() const { return children_; }
    bool Selected() const;
    void setSelected(bool s);
    void EnsureVisible();

    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    friend class TreeView;
    const std::vector<TreeNode*>& siblings() const;
    class TreeView* tree_ = nullptr;
    std::vector<TreeNode*> children_;
};

// The tree view (treeview.cpp): nodes added beside or under others, images of a bound image
// list by key, the user's clicks, expansion and label editing as the language's events.
class PLATFORM_FORMS_API TreeView : public Control {
public:
    // Nodes.Add's relationships.
    enum Relationship : std::int16_t { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };

    TreeView(Form& form, std::string name, Control* container);
    ~TreeView() override;
    std::string typeName() const override { return "TreeView"; }
    PackageCollection& Nodes() { return *nodes_; }
    // Nodes.Add(relative, relationship, key, text, image). Without a relative the node goes
    // to the end of the roots (tvwFirst: before them).
    TreeNode& addNode(TreeNode* relative, std::int16_t relationship, const std::string& key, const std::string& text,
                      const std::string& image = {});
    TreeNode& node(const Variant& indexOrKey) const;
    ImageList* imageList() const { return images_; }
    void setImageList(ImageList* list);
    // Null when none; setting one from code raises no NodeClick.
    TreeNode* SelectedItem() const { return selected_; }
    void setSelectedItem(TreeNode* node);
    // 0 automatic, 1 manual (only StartLabelEdit opens the editor).
    std::int16_t LabelEdit() const { return labelEdit_; }
    void setLabelEdit(std::int16_t mode);
    // Opens the editor over the selected node, after BeforeLabelEdit lets it.
    void StartLabelEdit();
    const std::vector<TreeNode*>& roots() const { return roots_; }
    QTreeWidget* treeWidget() const { return tree_; }

    Event<TreeNode&> NodeClick, Expand, Collapse;
    Event<> Click, DblClick;
    // Cancel set keeps the editor closed.
    Event<std::int16_t&> BeforeLabelEdit;
    // Cancel set keeps the old text; the handler may change the new one.
    Event<std::int16_t&, std::string&> AfterLabelEdit;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<TreeView>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    friend class TreeNode;
    class NodeList;
    friend class NodeList;
    void rebuild();
    void insertShown(TreeNode& n);
    void nodeExpanded(TreeNode& n);
    void checkImage(const std::string& key) const;
    QTreeWidgetItem* shown(const TreeNode& n) const;
    TreeNode* nodeOf(QTreeWidgetItem* item) const;
    void endLabelEdit(bool keep);
    QTreeWidget* tree_;
    std::unique_ptr<PackageCollection> nodes_;
    std::vector<TreeNode*> roots_;
    ImageList* images_ = nullptr;
    TreeNode* selected_ = nullptr;
    TreeNode* editing_ = nullptr;
    QLineEdit* editor_ = nullptr;
    std::int16_t labelEdit_ = 0;
    bool adding_ = false;
};

// A bar of items with captions or texts and tool tips: the toolbar's Buttons, the status
// bar's Panels.
class PLATFORM_FORMS_API ItemBar : public Control {
public:
    ItemBar(Form& form, std::string name, Control* container, std::string typeName, std::string collection,
            std::string itemKind);
    std::string typeName() const override { return typeName_; }
    PackageCollection& items() { return items_; }

    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    void redraw();
    std::string typeName_, collection_;
    PackageCollection items_;
};

// A toolbar button (toolbar.cpp): its style and whether it is pressed.
class PLATFORM_FORMS_API ToolButton : public PackageItem {
public:
    using PackageItem::PackageItem;
    std::int16_t Style() const { return style_; }
    void setStyle(std::int16_t s);
    // 0 up, 1 pressed; a pressed group button lets the rest of its group up. No ButtonClick.
    std::int16_t Value() const { return value_; }
    void setValue(std::int16_t v);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool e);

    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    friend class Toolbar;
    std::int16_t style_ = 0, value_ = 0;
    bool enabled_ = true;
};

// The toolbar (toolbar.cpp): buttons of the styles default, check, button group, separator
// and placeholder, pictures from a bound image list by key.
class PLATFORM_FORMS_API Toolbar : public Control {
public:
    enum Style : std::int16_t { tbrDefault = 0, tbrCheck = 1, tbrButtonGroup = 2, tbrSeparator = 3, tbrPlaceholder = 4 };

    Toolbar(Form& form, std::string name, Control* container);
    ~Toolbar() override;
    std::string typeName() const override { return "Toolbar"; }
    PackageCollection& Buttons() { return *buttons_; }
    // Buttons.Add(index, key, caption, style, image).
    ToolButton& addButton(std::int16_t index, const std::string& key, const std::string& caption,
                          std::int16_t style = tbrDefault, const std::string& image = {});
    ToolButton& button(const Variant& indexOrKey) const;
    ImageList* imageList() const { return images_; }
    void setImageList(ImageList* list);
    // The shown button of a button, null for separators, placeholders and hidden ones.
    QToolButton* shownButton(const ToolButton& b) const;

    // A user's click, once; code changing a Value raises nothing.
    Event<ToolButton&> ButtonClick;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<Toolbar>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    friend class ToolButton;
    class ButtonList;
    void rebuild();
    void pressed(ToolButton& b, bool userClick);
    void clicked(ToolButton& b);
    std::unique_ptr<PackageCollection> buttons_;
    std::vector<std::pair<const ToolButton*, QToolButton*>> shown_;
    ImageList* images_ = nullptr;
    bool adding_ = false;
};

class PLATFORM_FORMS_API StatusBar : public ItemBar {
public:
    StatusBar(Form& form, std::string name, Control* container)
        : ItemBar(form, std::move(name), container, "StatusBar", "Panels", "Panel") {}
    PackageCollection& Panels() { return items(); }
    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<StatusBar>(index); }
};

// The data-bound grid and its data control: datagrid.h.

// The tabbed dialog: Tabs (a count), Tab (the current one, from 0), TabCaption(i). Each tab
// is a container: a control whose Container is the dialog sits on the tab current when it
// came in (or the one `place` names), and shows only while that tab is current; its Visible
// stays as set. Children's positions count from the dialog's top-left corner, in twips.
class PLATFORM_FORMS_API TabbedDialog : public Control {
public:
    TabbedDialog(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "SSTab"; }
    std::int16_t Tabs() const;
    // At least 1 (380 otherwise); the controls on tabs that go move to the last one left.
    void setTabs(std::int16_t n);
    std::int16_t Tab() const { return current_; }
    // Another tab raises Click.
    void setTab(std::int16_t t);
    std::string TabCaption(std::int16_t i) const;
    void setTabCaption(std::int16_t i, const std::string& c);
    // The position in the form's keyboard order (0 or more; 380 otherwise).
    std::int16_t TabIndex() const { return tabIndex_; }
    void setTabIndex(std::int16_t i);
    // Puts a control of this dialog (425 for any other) on tab `tab`.
    void place(Control& child, std::int16_t tab);
    // The tab a control of this dialog sits on (-1 for any other).
    std::int16_t tabOf(const Control& child) const;
    QTabBar* tabBar() const { return bar_; }
    QWidget* clientArea() const override;

    Event<std::int16_t> Click;  // the previous tab

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<TabbedDialog>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void sizeChanged() override;

private:
    void showCurrentPage();
    QTabBar* bar_;
    std::vector<QWidget*> pages_;
    std::int16_t current_ = 0, tabIndex_ = 0;
};

}  // namespace platform::forms
