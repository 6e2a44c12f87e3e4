/*
 * Implements list view, image list, picture clip, tab strip, toolbar and status bar, and tabbed
 * dialog controls over Qt widgets. Most of them keep their elements in a PackageCollection, whose
 * items report changes to their owner; the owner then runs the control's redraw callback. The tab
 * strip and item bar rebuild at once, while the list view marks its rows stale and rebuilds once,
 * later or when something needs them. Selection changes update state and widget first and raise
 * Click last, with Qt's own signals blocked. The member tables expose all this to late-bound
 * callers.
 */
#include "platform/forms/packages.h"

#include <algorithm>
#include <utility>

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QTreeWidget>

#include "platform/forms/forms_internal.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/syscolours.h"

namespace platform::forms {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
[[noreturn]] void outOfBounds() { throw vb::VbError(35600, {}, "Index out of bounds"); }
[[noreturn]] void notFound() { throw vb::VbError(35601, {}, "Element not found"); }
}  // namespace

// --- items and collections ---

std::int16_t PackageItem::Index() const { return owner_.indexOf(*this); }
// Setters store the value before calling this, because the owner may rebuild its widget from the
// items at once.
void PackageItem::changed() { owner_.notify(); }
void PackageItem::setText(const std::string& t) { text_ = t; changed(); }
void PackageItem::setToolTipText(const std::string& t) { toolTip_ = t; changed(); }
void PackageItem::setWidth(double w) {
    // Checked before the assignment, so a refused width leaves the old one in force.
    if (w < 0) vb::raise(vb::err::InvalidProperty);
    width_ = w;
    changed();
}
void PackageItem::setVisible(bool v) { visible_ = v; changed(); }
void PackageItem::setExpanded(bool e) {
    // Setting the same state again tells the owner nothing, so expandedChanged hears of real
    // changes alone.
    if (e == expanded_) return;
    expanded_ = e;
    owner_.expandedChanged(*this);
}
void PackageItem::setImage(const std::string& i) {
    // The owner checks the name first; if it raises, the old image stays and no redraw is asked
    // for.
    owner_.checkImage(i);
    image_ = i;
    changed();
}

std::string PackageItem::SubItems(std::int16_t i) const {
    if (i < 1) outOfBounds();
    // Sub-items count from 1, and reading past those stored gives an empty string instead of an
    // error. With two stored, SubItems(2) reads element 1 and SubItems(3) answers "".
    return static_cast<std::size_t>(i) <= subItems_.size() ? subItems_[static_cast<std::size_t>(i) - 1] : std::string();
}
void PackageItem::setSubItems(std::int16_t i, const std::string& t) {
    if (i < 1 || i > 255) outOfBounds();
    // Writing past the end fills the gap with empty strings: setSubItems(3, "x") on a new item
    // makes three, the first two empty. The vector never shrinks here, and the limit of 255 bounds
    // its growth.
    if (subItems_.size() < static_cast<std::size_t>(i)) subItems_.resize(static_cast<std::size_t>(i));
    subItems_[static_cast<std::size_t>(i) - 1] = t;
    changed();
}

const MemberMap& PackageItem::classMembers() {
    static const MemberMap table(&Object::classMembers(), {
        {"Index", getter<&PackageItem::Index>},
        {"Key", getter<&PackageItem::Key>},
        {"Text", getter<&PackageItem::Text>, putter<&PackageItem::setText>},
        {"Caption", getter<&PackageItem::Text>, putter<&PackageItem::setText>},
        {"Tag", getter<&PackageItem::Tag>, putter<&PackageItem::setTag>},
        {"ToolTipText", getter<&PackageItem::ToolTipText>, putter<&PackageItem::setToolTipText>},
        {"Width", getter<&PackageItem::Width>, putter<&PackageItem::setWidth>},
        {"Visible", getter<&PackageItem::Visible>, putter<&PackageItem::setVisible>},
        {"Image", getter<&PackageItem::Image>, putter<&PackageItem::setImage>},
        {"Expanded", getter<&PackageItem::Expanded>, putter<&PackageItem::setExpanded>},
        {"SubItems", indexedGetter<&PackageItem::SubItems>, indexedPutter<&PackageItem::setSubItems>},
    });
    return table;
}

// Found by address, so the answer is the item's present position and shifts when items before it
// come or go. With base_ 1 the first item answers 1; an item not in this collection answers -1.
std::int16_t PackageCollection::indexOf(const PackageItem& item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == &item) return static_cast<std::int16_t>(i + static_cast<std::size_t>(base_));
    return -1;
}

PackageItem& PackageCollection::Item(std::int16_t index) const {
    const int i = index - base_;
    if (i < 0 || static_cast<std::size_t>(i) >= items_.size()) outOfBounds();
    return *items_[static_cast<std::size_t>(i)];
}

PackageItem& PackageCollection::Item(const std::string& key) const {
    // Keys are compared exactly, case included. An empty key never matches, since items without a
    // key all carry one; asking for it raises 35601.
    for (const auto& p : items_)
        if (!key.empty() && p->key_ == key) return *p;
    notFound();
}

PackageItem& PackageCollection::Item(const Variant& indexOrKey) const {
    // The Variant's type decides, not its content: the string "2" is looked up as a key, the
    // number 2 as a position.
    if (indexOrKey.vt == VT_BSTR) return Item(fromVariant<std::string>(indexOrKey));
    return Item(fromVariant<std::int16_t>(indexOrKey));
}

PackageItem& PackageCollection::Add(std::int16_t index, const std::string& key, const std::string& text) {
    // The key is tested before anything is built, so a duplicate leaves the collection as it was.
    // Items with an empty key may repeat freely.
    if (!key.empty())
        for (const auto& p : items_)
            if (p->key_ == key) throw vb::VbError(35602, {}, "Key is not unique in collection");
    std::size_t at = items_.size();
    // Index 0 appends. Otherwise the new item takes that position and pushes the rest up: with
    // base_ 1 and three items, index 2 inserts at offset 1, index 4 at the end, and index 5 raises
    // 35600.
    if (index != 0) {
        const int i = index - base_;
        if (i < 0 || static_cast<std::size_t>(i) > items_.size()) outOfBounds();
        at = static_cast<std::size_t>(i);
    }
    auto item = make();
    // Written straight to the fields, not through setText, so the owner is notified once, after
    // the item is in the list.
    item->key_ = key;
    item->text_ = text;
    // The item lives on the heap, so this reference survives the move into the vector and later
    // growth of it; it ends when the item is removed.
    PackageItem& ref = *item;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    notify();
    return ref;
}

void PackageCollection::Remove(const Variant& indexOrKey) {
    PackageItem& item = Item(indexOrKey);
    // Children of a removed node go with it.
    std::vector<const PackageItem*> gone{&item};
    // Repeats until a pass adds nothing, so the order of parents and children in the list does not
    // matter. If C hangs under B and B under the removed A, but C is stored before B, the first
    // pass adds B and the second adds C.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& p : items_)
            if (p->parent_ && std::find(gone.begin(), gone.end(), p->parent_) != gone.end() &&
                std::find(gone.begin(), gone.end(), p.get()) == gone.end())
                gone.push_back(p.get()), grew = true;
    }
    // From here on the item found above is destroyed, and references to it or its descendants are
    // dead.
    std::erase_if(items_, [&](const auto& p) { return std::find(gone.begin(), gone.end(), p.get()) != gone.end(); });
    notify();
}

void PackageCollection::Clear() {
    items_.clear();
    notify();
}

namespace {
Variant addFromArgs(PackageCollection& c, Args a, std::size_t keyAt, std::size_t textAt) {
    // Arguments left out fall back to 0 and empty strings, so a bare Add appends an item with no
    // key and no text. The late-bound call answers an empty Variant, not the new item.
    const std::int16_t index = hasArgument(a, 0) && keyAt > 0 ? fromVariant<std::int16_t>(a[0]) : 0;
    const std::string key = hasArgument(a, keyAt) ? fromVariant<std::string>(a[keyAt]) : std::string();
    const std::string text = hasArgument(a, textAt) ? fromVariant<std::string>(a[textAt]) : std::string();
    c.Add(index, key, text);
    return {};
}
}  // namespace

const MemberMap& PackageCollection::classMembers() {
    static const MemberMap table(&Object::classMembers(), {
        {"Count", getter<&PackageCollection::Count>},
        {.name = "Item", .object = [](Object& o, Args a) -> Object* {
             return &static_cast<PackageCollection&>(o).Item(argument(a, 0));
         }},
        // Add(index, key, text): the shape of most of the package's collections.
        {.name = "Add", .call = [](Object& o, Args a) { return addFromArgs(static_cast<PackageCollection&>(o), a, 1, 2); }},
        {.name = "Remove", .call = [](Object& o, Args a) {
             static_cast<PackageCollection&>(o).Remove(argument(a, 0));
             return Variant();
         }},
        {.name = "Clear", .call = method<&PackageCollection::Clear>},
    });
    return table;
}

// A member giving one of a control's collections.
template <class C, PackageCollection& (C::*F)()>
Object* collectionOf(Object& o, Args a) {
    // With no arguments the collection itself is the answer, as in ListItems.Count; with some, the
    // element is, as in ListItems(3).
    return &(static_cast<C&>(o).*F)().item(a);
}

// --- list view ---

// The list's own input as the language's events: the mouse on its rows' area (the
// viewport), keys on the list itself, each watched on one widget only, so that an event
// passed on to the parent is not raised twice.
class ListInputFilter : public QObject {
public:
    ListInputFilter(ListView& list, QObject* parent, bool keys) : QObject(parent), list_(list), keys_(keys) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // Lets the key filter see key presses alone and the mouse filter everything but key
        // presses.
        if (keys_ != (e->type() == QEvent::KeyPress)) return false;
        switch (e->type()) {
        case QEvent::MouseButtonRelease:
            // Qt sends a second release after a double click. The flag set by the double click
            // swallows that one, so the handler sees Click, DblClick and no further Click.
            if (!std::exchange(afterDouble_, false)) list_.Click.raise(list_.indexOrNone());
            break;
        case QEvent::MouseButtonDblClick:
            afterDouble_ = true;
            list_.DblClick.raise(list_.indexOrNone());
            break;
        case QEvent::MouseMove: {
            const auto& m = *static_cast<QMouseEvent*>(e);
            // Qt gives widget pixels; the event reports twips, with the control's scale taken out.
            const double unit = kTwipsPerPixel / list_.scale();
            list_.MouseMove.raise(list_.indexOrNone(), detail::mouseButtonOf(m), detail::shiftOf(m.modifiers()),
                                  static_cast<float>(m.position().x() * unit),
                                  static_cast<float>(m.position().y() * unit));
            break;
        }
        case QEvent::KeyPress: {
            std::int16_t ascii = static_cast<std::int16_t>(detail::keyAsciiOf(*static_cast<QKeyEvent*>(e)));
            // Keys without a character raise no KeyPress and go on to the list.
            if (ascii == 0) break;
            list_.KeyPress.raise(list_.indexOrNone(), ascii);
            if (ascii == 0) return true;  // swallowed
            break;
        }
        default: break;
        }
        return false;
    }

private:
    ListView& list_;
    bool keys_;
    bool afterDouble_ = false;
};

// Runs a pending rebuild before anything reads or shows the rows: a paint (a grab too), input
// (Qt's own handling finds the row under the mouse), focus. Installed on the list, its rows'
// area and its header, each of which a grab or an event can reach alone.
class ListRowsFilter : public QObject {
public:
    ListRowsFilter(const ListView& list, QObject* parent) : QObject(parent), list_(list) {}
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Paint:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::ToolTip:
        case QEvent::FocusIn: list_.flush(); break;
        default: break;
        }
        // Never consumes the event: the rows are brought up to date, then the input filters and Qt
        // handle it as usual.
        return false;
    }

private:
    const ListView& list_;
};

ListView::ListView(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container),
      rowsGuard_(std::make_unique<QObject>()),
      columns_("ColumnHeader", 1, [this] { redraw(); }),
      items_("ListItem", 1, [this] { redraw(); }) {
    // The tree starts with no columns; rebuild sets the number from the column headers.
    tree_ = new QTreeWidget;
    tree_->setRootIsDecorated(false);
    tree_->setColumnCount(0);
    tree_->header()->setSectionsClickable(true);
    QObject::connect(tree_->header(), &QHeaderView::sectionClicked, tree_, [this](int section) {
        // Qt counts sections from 0 and the collection from 1. The range test also covers the
        // single column rebuild shows when no header is defined, which has no item to report.
        if (section >= 0 && section < columns_.Count())
            ColumnClick.raise(indexOrNone(), columns_.Item(static_cast<std::int16_t>(section + 1)));
    });
    // Without tracking Qt reports moves only while a button is held down, and MouseMove would miss
    // the rest.
    tree_->viewport()->setMouseTracking(true);
    tree_->viewport()->installEventFilter(new ListInputFilter(*this, tree_, false));
    tree_->installEventFilter(new ListInputFilter(*this, tree_, true));
    // Last installed, so it runs before the input filters.
    for (QObject* o : {static_cast<QObject*>(tree_), static_cast<QObject*>(tree_->viewport()),
                       static_cast<QObject*>(tree_->header())})
        o->installEventFilter(new ListRowsFilter(*this, rowsGuard_.get()));
    setWidget(tree_);
    useWindowColours();
}

// Destroying rowsGuard_ deletes the row filters, which are its children, and drops a rebuild still
// queued on it, so neither can call back into a list that is gone.
ListView::~ListView() = default;

QTreeWidget* ListView::treeWidget() const {
    // Callers get the tree with its rows up to date. A pointer kept across later changes may show
    // old rows until the next flush.
    flush();
    return tree_;
}

std::vector<std::vector<std::string>> ListView::shownRows() const {
    flush();
    std::vector<std::vector<std::string>> rows;
    // Reads back from the widget, so the rows come in displayed order, after sorting, and not in
    // the order of the collection.
    for (int r = 0; r < tree_->topLevelItemCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < tree_->columnCount(); ++c) row.push_back(tree_->topLevelItem(r)->text(c).toStdString());
        rows.push_back(std::move(row));
    }
    return rows;
}

void ListView::redraw() {
    // Marks the rows on each call but queues at most one rebuild: adding 1000 items in a loop
    // costs one rebuild when the event loop next runs, not 1000.
    stale_ = true;
    if (std::exchange(queued_, true)) return;
    QMetaObject::invokeMethod(
        rowsGuard_.get(),
        [this] {
            // Cleared first, so a change made from now on can queue again. If a paint or a read
            // has already flushed, stale_ is false and the flush below does nothing.
            queued_ = false;
            flush();
        },
        Qt::QueuedConnection);
}

void ListView::flush() const {
    // The mark is cleared before rebuilding, so an event arriving during the rebuild that calls
    // flush again does not start a second one.
    if (std::exchange(stale_, false)) rebuild();
}

void ListView::rebuild() const {
    // At least one column is kept, so that item texts show even when no column header has been
    // added.
    const int n = std::max<int>(1, columns_.Count());
    tree_->clear();
    tree_->setColumnCount(n);
    QStringList labels;
    for (const auto& c : columns_.items()) labels << q(c->Text());
    tree_->setHeaderLabels(labels);
    for (int i = 0; i < columns_.Count(); ++i)
        tree_->setColumnWidth(i, static_cast<int>(columns_.items()[static_cast<std::size_t>(i)]->Width() / kTwipsPerPixel));
    // Sorting works on pointers in a separate list, so the collection keeps its own order and the
    // items' Index values do not change.
    std::vector<const PackageItem*> order;
    for (const auto& p : items_.items()) order.push_back(p.get());
    if (sorted_) {
        // Key 0 sorts by the item's text and key k by sub-item k. Items without that sub-item
        // compare as empty and come first in ascending order.
        auto text = [&](const PackageItem* i) { return q(sortKey_ == 0 ? i->Text() : i->SubItems(sortKey_)); };
        std::stable_sort(order.begin(), order.end(), [&](const PackageItem* a, const PackageItem* b) {
            const int c = QString::compare(text(a), text(b), Qt::CaseInsensitive);
            // Both directions use a strict comparison, which the sort requires; equal texts
            // therefore keep their collection order, descending too.
            return sortOrder_ == 0 ? c < 0 : c > 0;
        });
    }
    for (const PackageItem* i : order) {
        // The constructor appends the row to the tree, which then owns it and deletes it at the
        // next clear.
        auto* row = new QTreeWidgetItem(tree_);
        row->setText(0, q(i->Text()));
        for (int c = 1; c < n; ++c) row->setText(c, q(i->SubItems(static_cast<std::int16_t>(c))));
    }
    tree_->setWordWrap(labelWrap_);
    tree_->header()->setVisible(!hideHeaders_);
}

void ListView::setSorted(bool s) { sorted_ = s; redraw(); }
void ListView::setSortKey(std::int16_t k) {
    // A negative key would make SubItems raise later, in the middle of a rebuild, so it is refused
    // here.
    if (k < 0) vb::raise(vb::err::InvalidProperty);
    sortKey_ = k;
    redraw();
}
void ListView::setSortOrder(std::int16_t o) {
    if (o != 0 && o != 1) vb::raise(vb::err::InvalidProperty);
    sortOrder_ = o;
    redraw();
}
void ListView::setHideColumnHeaders(bool h) { hideHeaders_ = h; redraw(); }
void ListView::setLabelWrap(bool w) { labelWrap_ = w; redraw(); }

const MemberMap& ListView::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {.name = "ColumnHeaders", .object = collectionOf<ListView, &ListView::ColumnHeaders>},
        {.name = "ListItems", .object = collectionOf<ListView, &ListView::ListItems>},
        {"Sorted", getter<&ListView::Sorted>, putter<&ListView::setSorted>},
        {"SortKey", getter<&ListView::SortKey>, putter<&ListView::setSortKey>},
        {"SortOrder", getter<&ListView::SortOrder>, putter<&ListView::setSortOrder>},
        {"HideColumnHeaders", getter<&ListView::HideColumnHeaders>, putter<&ListView::setHideColumnHeaders>},
        {"LabelWrap", getter<&ListView::LabelWrap>, putter<&ListView::setLabelWrap>},
    });
    return table;
}

// --- image list ---

class ImageList::Images : public PackageCollection {
public:
    explicit Images(ImageList& list) : PackageCollection("ListImage", 1, {}), list_(list) {}

protected:
    std::unique_ptr<PackageItem> make() override {
        // Every item made here is a ListImage, which is what allows add to cast the result of Add.
        // The back pointer gives Draw the list's mask settings.
        auto i = std::make_unique<ListImage>(*this, "ListImage");
        i->list_ = &list_;
        return i;
    }

private:
    ImageList& list_;
};

ImageList::ImageList(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container), images_(std::make_unique<Images>(*this)) {}

ListImage& ImageList::add(const std::string& key, const gdi::Image& image, std::int16_t index) {
    const QImage& picture = qimage(image);
    // Refused before Add, so a null picture leaves no entry behind.
    if (picture.isNull()) vb::raise(vb::err::InvalidProperty);
    // With no size set yet, the first picture decides it. After a first picture of 16 by 16, one
    // of 32 by 32 is stored reduced to 16 by 16.
    if (width_ == 0 && height_ == 0) {
        width_ = static_cast<std::int16_t>(picture.width());
        height_ = static_cast<std::int16_t>(picture.height());
    }
    auto& item = static_cast<ListImage&>(images_->Add(index, key));
    // A picture of another size is stretched to the list's, pixel for pixel, so that the mask
    // colour stays exact.
    qimage(item.picture_) = (picture.width() == width_ && picture.height() == height_
                                 ? picture
                                 : picture.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::FastTransformation))
                                .convertToFormat(QImage::Format_ARGB32);
    return item;
}

bool ImageList::hasKey(const std::string& key) const {
    return std::any_of(images_->items().begin(), images_->items().end(), [&](const auto& p) { return p->Key() == key; });
}

void ImageList::setImageWidth(std::int16_t w) {
    // The size is fixed while the list holds pictures, because those stored were already stretched
    // to it. After Clear it can be set again.
    if (images_->Count() > 0 || w < 0) vb::raise(vb::err::InvalidProperty);
    width_ = w;
}
void ImageList::setImageHeight(std::int16_t h) {
    if (images_->Count() > 0 || h < 0) vb::raise(vb::err::InvalidProperty);
    height_ = h;
}

const MemberMap& ImageList::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {.name = "ListImages", .object = collectionOf<ImageList, &ImageList::ListImages>},
        {"ImageWidth", getter<&ImageList::ImageWidth>, putter<&ImageList::setImageWidth>},
        {"ImageHeight", getter<&ImageList::ImageHeight>, putter<&ImageList::setImageHeight>},
        {"MaskColor", getter<&ImageList::MaskColor>, putter<&ImageList::setMaskColor>},
        {"UseMaskColor", getter<&ImageList::UseMaskColor>, putter<&ImageList::setUseMaskColor>},
    });
    return table;
}

namespace {
// The device context behind a handle, and the device point of a logical one.
gdi::DeviceContext& dcOf(gdi::Handle h, int& x, int& y) {
    gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(h);
    if (!dc) vb::raise(vb::err::InvalidCall);
    // Callers then paint straight onto the surface, past the context's mapping, so the point has
    // to be in device units.
    gdi::PointL p{x, y};
    dc->LPtoDP(&p, 1);
    x = p.x, y = p.y;
    return *dc;
}
QRgb maskRgb(std::int32_t colour) {
    const auto c = static_cast<std::uint32_t>(colour);
    // The colour holds red in its lowest byte, then green, then blue, the reverse of QRgb:
    // 0x0000FF gives qRgb(255, 0, 0).
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
}  // namespace

void ListImage::Draw(gdi::Handle hDC, int x, int y, std::int16_t style) const {
    if (style != 0 && style != 1) vb::raise(vb::err::InvalidProperty);
    gdi::DeviceContext& dc = dcOf(hDC, x, y);
    // Writing through scanLine below detaches this copy, so the stored picture keeps its mask
    // pixels. Reading rows as QRgb relies on add having converted the picture to ARGB32.
    QImage picture = qimage(picture_);
    if (style == 1 && list_->UseMaskColor()) {
        const QRgb mask = maskRgb(list_->MaskColor());
        for (int j = 0; j < picture.height(); ++j) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(j));
            // Alpha is left out of the comparison; a match becomes fully transparent, so the
            // surface shows through there.
            for (int i = 0; i < picture.width(); ++i)
                if ((row[i] & 0xFFFFFF) == (mask & 0xFFFFFF)) row[i] = 0;
        }
    }
    QPainter p(&qimage(dc.surface()));
    p.drawImage(x, y, picture);
}

void ListImage::DrawDisabled(gdi::Handle hDC, int x, int y) const {
    gdi::DeviceContext& dc = dcOf(hDC, x, y);
    const QRgb mask = maskRgb(list_->MaskColor());
    auto sys = [](int index) {
        const gdi::Colour c = gdi::GetSysColor(index);
        return qRgb(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c));
    };
    QImage& target = qimage(dc.surface());
    const QImage& picture = qimage(picture_);
    // Dark pixels (any channel below 128) of the picture, the mask colour excluded.
    auto dark = [&](int i, int j) {
        const QRgb c = picture.pixel(i, j);
        if (list_->UseMaskColor() && (c & 0xFFFFFF) == (mask & 0xFFFFFF)) return false;
        // One low channel is enough: (200, 200, 100) counts as dark, (128, 128, 128) does not.
        return qRed(c) < 128 || qGreen(c) < 128 || qBlue(c) < 128;
    };
    // The highlight goes first, one pixel right and down, and the shadow second in place, so the
    // shadow wins where they overlap and the shape looks engraved. Light pixels are not drawn.
    for (int pass = 0; pass < 2; ++pass) {
        const int off = pass == 0 ? 1 : 0;
        const QRgb colour = pass == 0 ? sys(20) : sys(16);  // button highlight, then shadow
        for (int j = 0; j < picture.height(); ++j)
            for (int i = 0; i < picture.width(); ++i) {
                const int tx = x + i + off, ty = y + j + off;
                // Pixels are set one by one without a painter's clipping, so those falling outside
                // the surface must be skipped.
                if (dark(i, j) && target.rect().contains(tx, ty)) target.setPixel(tx, ty, colour);
            }
    }
}

// --- picture clip ---

PictureClip::PictureClip(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {}

void PictureClip::setCols(std::int16_t c) {
    // Zero is refused because GraphicCell divides by the number of columns.
    if (c < 1) vb::raise(vb::err::InvalidProperty);
    cols_ = c;
}
void PictureClip::setRows(std::int16_t r) {
    // Likewise a divisor in GraphicCell, so at least 1.
    if (r < 1) vb::raise(vb::err::InvalidProperty);
    rows_ = r;
}

gdi::Image PictureClip::GraphicCell(std::int16_t n) const {
    const QImage& picture = qimage(picture_);
    if (picture.isNull() || n < 0 || n >= cols_ * rows_) vb::raise(vb::err::InvalidProperty);
    // Cells count from 0 along the rows: with 4 columns and 2 rows, cell 5 is column 1 of row 1.
    // The division drops remainders, so a picture 66 pixels wide gives cells of 16 and its last 2
    // columns of pixels belong to none.
    const int w = picture.width() / cols_, h = picture.height() / rows_;
    return gdi::toImage(picture.copy((n % cols_) * w, (n / cols_) * h, w, h));
}

// --- tab strip ---

TabStrip::TabStrip(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container), tabs_("Tab", 1, [this] { redraw(); }) {
    // The tab headers over a framed client area.
    auto* strip = new QWidget;
    bar_ = new QTabBar(strip);
    bar_->setDrawBase(false);
    frame_ = new QFrame(strip);
    frame_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QObject::connect(bar_, &QTabBar::tabBarClicked, bar_, [this](int i) {
        // Qt's index counts from 0, the collection from 1. The click goes through the same setter
        // as code does, so both raise Click by the same rule.
        if (i >= 0 && i < tabs_.Count()) setSelectedItem(tabs_.Item(static_cast<std::int16_t>(i + 1)));
    });
    setWidget(strip);
}

// The client area in the widget's pixels: under the headers, inside the frame.
QRect TabStrip::clientPixels() const {
    const int fw = frame_->frameWidth();
    const QRect frame = frameRect();
    return frame.adjusted(fw, fw, -fw, -fw);
}

// The headers as high as their font and captions ask, the frame under them.
QRect TabStrip::frameRect() const {
    const int top = bar_->sizeHint().height();
    const QSize size = widget()->size();
    // In a control lower than its headers the frame gets height 0, not a negative one.
    return QRect(0, top, size.width(), std::max(0, size.height() - top));
}

void TabStrip::sizeChanged() {
    // Until the frame exists there is nothing to lay out.
    if (!frame_) return;
    const QRect frame = frameRect();
    bar_->setGeometry(0, 0, widget()->width(), frame.top());
    frame_->setGeometry(frame);
}

// The client members are measured from the strip's container, hence Left and Top are added, and
// the pixels are turned into twips at the control's scale.
double TabStrip::ClientLeft() const { return Left() + clientPixels().left() * kTwipsPerPixel / scale(); }
double TabStrip::ClientTop() const { return Top() + clientPixels().top() * kTwipsPerPixel / scale(); }
double TabStrip::ClientWidth() const { return clientPixels().width() * kTwipsPerPixel / scale(); }
double TabStrip::ClientHeight() const { return clientPixels().height() * kTwipsPerPixel / scale(); }

void TabStrip::redraw() {
    // Removing and adding tabs makes Qt change its current tab; blocked, none of that leaves the
    // bar as a signal.
    QSignalBlocker block(bar_);
    while (bar_->count() > 0) bar_->removeTab(0);
    for (const auto& t : tabs_.items()) {
        const int i = bar_->addTab(q(t->Text()));
        bar_->setTabToolTip(i, q(t->ToolTipText()));
    }
    // Selection is kept by position. With tab 2 selected and two tabs left it moves to 1; with
    // none left it becomes -1, and the next tab added is selected. No Click is raised for these
    // moves.
    if (selected_ >= tabs_.Count()) selected_ = tabs_.Count() - 1;
    // The first tab is selected once there is one (Qt's first-add signal is ours to ignore).
    if (selected_ < 0 && tabs_.Count() > 0) selected_ = 0;
    if (selected_ >= 0) bar_->setCurrentIndex(selected_);
    // New captions can change the height of the headers, so the frame is placed again.
    sizeChanged();
}

PackageItem* TabStrip::SelectedItem() const {
    return selected_ < 0 ? nullptr : &tabs_.Item(static_cast<std::int16_t>(selected_ + 1));
}

void TabStrip::setSelectedItem(PackageItem& tab) {
    // A tab of another strip gives -1 from indexOf, so -2 here, and raises 35601.
    const int i = tabs_.indexOf(tab) - 1;
    if (i < 0) notFound();
    {
        QSignalBlocker block(bar_);
        // The bar is set even when the selection stays the same, so that it cannot drift from
        // selected_.
        bar_->setCurrentIndex(i);
    }
    if (i == selected_) return;
    selected_ = i;
    // Last, so a handler already sees the new SelectedItem.
    Click.raise(indexOrNone());
}

const MemberMap& TabStrip::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {.name = "Tabs", .object = collectionOf<TabStrip, &TabStrip::Tabs>},
        {.name = "SelectedItem", .object = [](Object& o, Args) -> Object* { return static_cast<TabStrip&>(o).SelectedItem(); }},
        {"ClientLeft", getter<&TabStrip::ClientLeft>},
        {"ClientTop", getter<&TabStrip::ClientTop>},
        {"ClientWidth", getter<&TabStrip::ClientWidth>},
        {"ClientHeight", getter<&TabStrip::ClientHeight>},
    });
    return table;
}

// --- toolbar, status bar ---

ItemBar::ItemBar(Form& form, std::string name, Control* container, std::string typeName, std::string collection,
                 std::string itemKind)
    : Control(form, std::move(name), container),
      typeName_(std::move(typeName)),
      collection_(std::move(collection)),
      items_(std::move(itemKind), 1, [this] { redraw(); }) {
    auto* w = new QWidget;
    new QHBoxLayout(w);
    setWidget(w);
}

void ItemBar::redraw() {
    QLayout* layout = widget()->layout();
    // Taking an item out of the layout hands it to the caller but does not delete its widget, so
    // both are deleted, the widget first because it is reached through the item.
    while (QLayoutItem* i = layout->takeAt(0)) {
        delete i->widget();
        delete i;
    }
    for (const auto& p : items_.items()) {
        auto* l = new QLabel(q(p->Text()));
        l->setToolTip(q(p->ToolTipText()));
        layout->addWidget(l);
    }
}

const MemberMap& ItemBar::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {.name = "Buttons", .object = [](Object& o, Args a) -> Object* {
             auto& b = static_cast<ItemBar&>(o);
             // One class serves both kinds of bar; collection_ says which name this one answers
             // to, and the other raises as a missing member.
             if (b.collection_ != "Buttons") vb::raise(vb::err::MemberNotFound);
             return &b.items().item(a);
         }},
        {.name = "Panels", .object = [](Object& o, Args a) -> Object* {
             auto& b = static_cast<ItemBar&>(o);
             if (b.collection_ != "Panels") vb::raise(vb::err::MemberNotFound);
             return &b.items().item(a);
         }},
    });
    return table;
}

// --- tabbed dialog ---

TabbedDialog::TabbedDialog(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    auto* box = new QWidget;
    bar_ = new QTabBar(box);
    QObject::connect(bar_, &QTabBar::tabBarClicked, bar_, [this](int i) {
        if (i >= 0) setTab(static_cast<std::int16_t>(i));
    });
    // Comes before setTabs, which parents its pages to this widget.
    setWidget(box);
    setTabs(3);
}

QWidget* TabbedDialog::clientArea() const {
    return current_ < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(current_)] : nullptr;
}

void TabbedDialog::sizeChanged() {
    QWidget* box = widget();
    if (!box) return;
    // Every page covers the whole control; the tabs lie over them.
    for (QWidget* page : pages_) page->setGeometry(0, 0, box->width(), box->height());
    bar_->setGeometry(0, 0, box->width(), bar_->sizeHint().height());
    bar_->raise();
}

void TabbedDialog::showCurrentPage() {
    // Hides every page but the current one; the bar is raised again because the pages cover the
    // whole box.
    for (std::size_t i = 0; i < pages_.size(); ++i) pages_[i]->setVisible(static_cast<int>(i) == current_);
    bar_->raise();
}

std::int16_t TabbedDialog::Tabs() const { return static_cast<std::int16_t>(bar_->count()); }

void TabbedDialog::setTabs(std::int16_t n) {
    // One tab is the least, so pages_ never becomes empty and a current page can always be found.
    if (n < 1) vb::raise(vb::err::InvalidProperty);
    QSignalBlocker block(bar_);
    while (bar_->count() < n) {
        // Tabs and pages are added in pairs, and page i belongs to tab i throughout this class.
        // The number is the count before adding, so the first caption is "Tab 0".
        bar_->addTab(QString("Tab %1").arg(bar_->count()));
        auto* page = new QWidget(widget());
        pages_.push_back(page);
    }
    while (bar_->count() > n) {
        // What sat on a tab that goes is kept on the last tab left.
        QWidget* gone = pages_.back();
        pages_.pop_back();
        for (QObject* child : gone->children())
            if (auto* w = qobject_cast<QWidget*>(child)) {
                const bool shown = !w->isHidden();
                w->setParent(pages_.back());
                w->setVisible(shown);
            }
        delete gone;
        bar_->removeTab(bar_->count() - 1);
    }
    sizeChanged();
    // Only when the current tab was among those removed: going from 3 tabs to 2 with tab 2 current
    // selects tab 1 and raises Click with 2 as the previous tab.
    if (current_ >= n) setTab(static_cast<std::int16_t>(n - 1));
    showCurrentPage();
}

void TabbedDialog::setTab(std::int16_t t) {
    if (t < 0 || t >= Tabs()) vb::raise(vb::err::InvalidProperty);
    {
        QSignalBlocker block(bar_);
        bar_->setCurrentIndex(t);
    }
    // Choosing the current tab again raises no Click, but the bar has been brought back in line
    // above.
    if (t == current_) return;
    const std::int16_t previous = current_;
    current_ = t;
    showCurrentPage();
    // Raised after the page is shown, so a handler works on the new tab and gets the old one as
    // its argument.
    Click.raise(indexOrNone(), previous);
}

void TabbedDialog::setTabIndex(std::int16_t i) {
    if (i < 0) vb::raise(vb::err::InvalidProperty);
    tabIndex_ = i;
}

void TabbedDialog::place(Control& child, std::int16_t tab) {
    // The child must already have this dialog as its container; placing chooses the page and does
    // not move controls between containers.
    if (child.Container() != this || !child.widget()) throw vb::VbError(425, {}, "Invalid object use");
    if (tab < 0 || tab >= Tabs()) vb::raise(vb::err::InvalidProperty);
    QWidget* w = child.widget();
    // Setting a new parent moves a widget to the origin and hides it, so its geometry is saved
    // here and its visibility is taken from the control afterwards.
    const QRect at = w->geometry();
    w->setParent(pages_[static_cast<std::size_t>(tab)]);
    w->setGeometry(at);
    w->setVisible(child.Visible());
}

std::int16_t TabbedDialog::tabOf(const Control& child) const {
    if (child.Container() != this || !child.widget()) return -1;
    // The page is read from the widget's parent, not stored, so it follows each move. A child not
    // put on any page answers -1.
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (child.widget()->parentWidget() == pages_[i]) return static_cast<std::int16_t>(i);
    return -1;
}

std::string TabbedDialog::TabCaption(std::int16_t i) const {
    // Captions are indexed from 0, as Tab is; 3 tabs take 0 to 2.
    if (i < 0 || i >= Tabs()) vb::raise(vb::err::InvalidProperty);
    return bar_->tabText(i).toStdString();
}

void TabbedDialog::setTabCaption(std::int16_t i, const std::string& c) {
    if (i < 0 || i >= Tabs()) vb::raise(vb::err::InvalidProperty);
    bar_->setTabText(i, q(c));
}

const MemberMap& TabbedDialog::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Tabs", getter<&TabbedDialog::Tabs>, putter<&TabbedDialog::setTabs>},
        {"Tab", getter<&TabbedDialog::Tab>, putter<&TabbedDialog::setTab>},
        {"TabCaption", indexedGetter<&TabbedDialog::TabCaption>, indexedPutter<&TabbedDialog::setTabCaption>},
        {"TabIndex", getter<&TabbedDialog::TabIndex>, putter<&TabbedDialog::setTabIndex>},
    });
    return table;
}

}  // namespace platform::forms
