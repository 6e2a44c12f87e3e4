/*
 * Keeps a list of button objects and draws them as a row of Qt widgets. The pressed state lives in
 * the button objects; the widgets are copies made from it by rebuild, which throws the old row
 * away and makes a new one. A user's click goes from the Qt button to clicked, which updates the
 * state through pressed, puts the widgets back in step and then raises ButtonClick. A value set
 * from code takes the same path through pressed but raises no event. While addButton fills in a
 * new button, adding_ holds rebuild back.
 */
#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>

#include "platform/forms/forms_internal.h"
#include "platform/forms/packages.h"
#include "platform/gdi/image_qt.h"

namespace platform::forms {

namespace {
QString qbar(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// The toolbar's collection: buttons, added with a style and an image.
class Toolbar::ButtonList : public PackageCollection {
public:
    // The callback lets the collection redraw the bar when its contents change. It holds a
    // reference to the bar, which owns this list.
    explicit ButtonList(Toolbar& bar) : PackageCollection("Button", 1, [&bar] { bar.rebuild(); }), bar_(bar) {}
    // An empty key means no image and passes. Any other key must be in the bound image list, so
    // with no list bound it fails with 35601.
    void checkImage(const std::string& key) const override {
        if (!key.empty() && (!bar_.images_ || !bar_.images_->hasKey(key))) throw vb::VbError(35601, {}, "Element not found");
    }
    Toolbar& bar_;
    static const MemberMap& listMembers();

protected:
    const MemberMap& members() const override { return listMembers(); }
    // The list makes its elements as ToolButton, which is what the casts from PackageItem
    // elsewhere in this code rely on.
    std::unique_ptr<PackageItem> make() override { return std::make_unique<ToolButton>(*this, "Button"); }
};

const MemberMap& Toolbar::ButtonList::listMembers() {
    static const MemberMap table(&PackageCollection::classMembers(), {
        // Add(index, key, caption, style, image)
        {.name = "Add", .call = [](Object& o, Args a) {
             // An argument that was left out becomes an empty string, so Add can be called with
             // just its leading arguments.
             auto text = [&](std::size_t i) { return hasArgument(a, i) ? fromVariant<std::string>(a[i]) : std::string(); };
             // A missing index or style is passed on as 0. The style is checked in addButton,
             // which raises the error for a value out of range.
             static_cast<ButtonList&>(o).bar_.addButton(hasArgument(a, 0) ? fromVariant<std::int16_t>(a[0]) : std::int16_t(0),
                                                        text(1), text(2),
                                                        hasArgument(a, 3) ? fromVariant<std::int16_t>(a[3]) : std::int16_t(0),
                                                        text(4));
             return Variant();
         }},
    });
    return table;
}

// --- buttons ---

void ToolButton::setStyle(std::int16_t s) {
    if (s < Toolbar::tbrDefault || s > Toolbar::tbrPlaceholder) vb::raise(vb::err::InvalidProperty);
    style_ = s;
    // Only check and group buttons can stay pressed, so a pressed button that changes to another
    // style loses its value; it would otherwise come back pressed on a later change to check.
    if (s != Toolbar::tbrCheck && s != Toolbar::tbrButtonGroup) value_ = 0;
    changed();
}

void ToolButton::setValue(std::int16_t v) {
    if (v != 0 && v != 1) vb::raise(vb::err::InvalidProperty);
    // Pressing goes through the bar because other buttons of the group may have to come up. For a
    // style that cannot stay pressed nothing happens and Value stays 0. Letting up concerns this
    // button alone, so a group may end with none pressed.
    if (v == 1) static_cast<Toolbar::ButtonList&>(owner()).bar_.pressed(*this, false);
    else value_ = 0;
    changed();
}

void ToolButton::setEnabled(bool e) {
    enabled_ = e;
    changed();
}

const MemberMap& ToolButton::classMembers() {
    static const MemberMap table(&PackageItem::classMembers(), {
        {"Style", getter<&ToolButton::Style>, putter<&ToolButton::setStyle>},
        {"Value", getter<&ToolButton::Value>, putter<&ToolButton::setValue>},
        {"Enabled", getter<&ToolButton::Enabled>, putter<&ToolButton::setEnabled>},
    });
    return table;
}

// --- the bar ---

Toolbar::Toolbar(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container), buttons_(std::make_unique<ButtonList>(*this)) {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // The stretch takes the spare width and keeps the buttons to the left; rebuild removes it and
    // adds a new one at the end.
    layout->addStretch(1);
    setWidget(w);
}

// Defined here because ButtonList is complete in this place, as the unique_ptr that owns it needs
// for deletion.
Toolbar::~Toolbar() = default;

ToolButton& Toolbar::button(const Variant& indexOrKey) const { return static_cast<ToolButton&>(buttons_->Item(indexOrKey)); }

ToolButton& Toolbar::addButton(std::int16_t index, const std::string& key, const std::string& caption,
                               std::int16_t style, const std::string& image) {
    // Style and image are checked before the button is added, so a bad argument leaves the
    // collection as it was.
    if (style < tbrDefault || style > tbrPlaceholder) vb::raise(vb::err::InvalidProperty);
    buttons_->checkImage(image);
    ToolButton* b = nullptr;
    {
        // Without the flag the bar could be redrawn while the new button still lacks its style and
        // image. The single rebuild below draws it complete.
        adding_ = true;
        // Lowers the flag even when Add throws, as it does for a duplicate key. A flag left raised
        // would stop later rebuilds.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{adding_};
        b = &static_cast<ToolButton&>(buttons_->Add(index, key, caption));
    }
    b->style_ = style;
    b->image_ = image;
    rebuild();
    return *b;
}

void Toolbar::setImageList(ImageList* list) {
    // Null is allowed: the buttons keep their image keys and are drawn without icons until a list
    // is bound again.
    images_ = list;
    rebuild();
}

QToolButton* Toolbar::shownButton(const ToolButton& b) const {
    // Hidden buttons, separators and placeholders have no entry in shown_, so null is the answer
    // for them.
    for (const auto& [button, shown] : shown_)
        if (button == &b) return shown;
    return nullptr;
}

// A pressed button: a check button toggles when the user clicks it; a group button stays
// pressed and lets the rest of its group (the run of group buttons it stands in) up.
void Toolbar::pressed(ToolButton& b, bool userClick) {
    if (b.style_ == tbrCheck) {
        // A user's click turns 1 into 0 and 0 into 1, while code that asks for pressed gets 1
        // whatever the value was.
        b.value_ = userClick ? static_cast<std::int16_t>(1 - b.value_) : 1;
    } else if (b.style_ == tbrButtonGroup) {
        // The group is found by walking both ways from the button while the neighbours are group
        // buttons. With open, snap, a separator, pan, zoom, select at 0 to 5, pressing zoom at 4
        // gives the run 3 to 5; the separator at 2 ends it. Hidden buttons still belong to the
        // run, since it is taken from the collection and not from the widgets.
        const auto& all = buttons_->items();
        const auto at = static_cast<std::size_t>(std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.get() == &b; }) - all.begin());
        auto inGroup = [&](std::size_t i) { return static_cast<ToolButton&>(*all[i]).style_ == tbrButtonGroup; };
        std::size_t first = at, last = at;
        while (first > 0 && inGroup(first - 1)) --first;
        while (last + 1 < all.size() && inGroup(last + 1)) ++last;
        // Letting the whole run up before pressing the one button keeps at most one of them
        // pressed.
        for (std::size_t i = first; i <= last; ++i) static_cast<ToolButton&>(*all[i]).value_ = 0;
        b.value_ = 1;
    }
}

void Toolbar::clicked(ToolButton& b) {
    pressed(b, true);
    // Qt has already toggled the clicked widget by itself, and a group's other buttons may have
    // changed, so the whole row is set from the stored values. A second click on a pressed group
    // button is undone this way.
    for (const auto& [button, shown] : shown_) {
        QSignalBlocker block(shown);
        shown->setChecked(shown->isCheckable() && button->value_ == 1);
    }
    // Raised last, so the handler reads the new values, and after the loop, because a handler that
    // changes the bar makes rebuild empty shown_.
    ButtonClick.raise(indexOrNone(), b);
}

void Toolbar::rebuild() {
    if (adding_) return;
    QLayout* layout = widget()->layout();
    // A handler of the button being clicked may change the bar: the old buttons go at the
    // next loop turn, never under their own signal.
    while (QLayoutItem* i = layout->takeAt(0)) {
        // Stretches and placeholder spaces are layout items without a widget and need just the
        // delete below.
        if (QWidget* w = i->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it does not delete its widget.
        delete i;
    }
    shown_.clear();
    auto* box = static_cast<QHBoxLayout*>(layout);
    for (const auto& p : buttons_->items()) {
        auto& b = static_cast<ToolButton&>(*p);
        if (!b.Visible()) continue;  // takes no room
        if (b.style_ == tbrSeparator) {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::VLine);
            line->setFixedWidth(8);
            box->addWidget(line);
            continue;
        }
        if (b.style_ == tbrPlaceholder) {
            // A placeholder is plain space in the layout, as wide as the button's Width converted
            // to pixels.
            box->addSpacing(detail::pixels(b.Width()));
            continue;
        }
        auto* button = new QToolButton;
        button->setObjectName(qbar(b.Key()));
        button->setAutoRaise(true);
        button->setText(qbar(b.Text()));
        button->setToolTip(qbar(b.ToolTipText()));
        button->setEnabled(b.enabled_);
        // The key is looked up again here because the list may have been replaced since the image
        // was set; a key it lacks gives a button without an icon, not an error.
        if (images_ && images_->hasKey(b.Image())) {
            button->setIcon(QIcon(QPixmap::fromImage(gdi::qimage(images_->image(b.Image()).Picture()))));
            button->setIconSize(QSize(images_->ImageWidth(), images_->ImageHeight()));
            // With an icon and no caption the button shows the icon alone; with both, the caption
            // goes under the icon.
            button->setToolButtonStyle(b.Text().empty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        }
        const bool checkable = b.style_ == tbrCheck || b.style_ == tbrButtonGroup;
        button->setCheckable(checkable);
        button->setChecked(checkable && b.value_ == 1);
        // The collection holds its elements by pointer, so this address stays the same when other
        // buttons are added or removed.
        ToolButton* target = &b;
        // The bar keeps the pressed state; Qt's own toggling is put back to it on the click.
        QObject::connect(button, &QToolButton::clicked, button, [this, target] { clicked(*target); });
        box->addWidget(button);
        shown_.emplace_back(&b, button);
    }
    // Spare width goes after the last button instead of between the buttons.
    box->addStretch(1);
}

const MemberMap& Toolbar::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {.name = "Buttons", .object = [](Object& o, Args a) -> Object* { return &static_cast<Toolbar&>(o).Buttons().item(a); }},
    });
    return table;
}

}  // namespace platform::forms
