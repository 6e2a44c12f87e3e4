// The toolbar: pressed states by clicks and by code, button groups, hidden buttons.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QLayout>
#include <QToolButton>

#include "forms_testing.h"
#include "platform/forms/packages.h"

namespace formstest {
namespace {

using ToolbarTest = FormsTest;

// Sends a whole click at the button's centre. QAbstractButton emits clicked on the release, and
// only if the press came first, so both events are needed. sendEvent returns after delivery, so
// the bar's state can be read on the next line.
void clickButton(QToolButton* b) {
    const QPointF at(b->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(b, &press);
    QCoreApplication::sendEvent(b, &release);
}

struct frmBar : frmBare {
    using frmBare::frmBare;
    Toolbar* bar = nullptr;
    void build() {
        Load();
        bar = &add<Toolbar>("tbr");
        Move(0, 0, 6000, 1500);
        bar->Move(0, 0, 6000, 600);
        // Through late binding, as the components add them: index, key, caption, style.
        auto add = [&](const char* key, std::int16_t style) {
            bar->Buttons().call("Add", {Variant::missing(), Variant::from_utf8(key), Variant::from_utf8(key),
                                        toVariant(style)});
        };
        add("open", Toolbar::tbrDefault);
        add("snap", Toolbar::tbrCheck);
        add("sep", Toolbar::tbrSeparator);
        add("pan", Toolbar::tbrButtonGroup);
        add("zoom", Toolbar::tbrButtonGroup);
        add("select", Toolbar::tbrButtonGroup);
        Show();
    }
    // Looks a button up by key; an unknown key raises 35601 out of the lookup.
    ToolButton& b(const char* key) { return bar->button(Variant::from_utf8(key)); }
    // Gives one digit for a button's Value, then + or - for whether its widget is checked. After
    // clicks on snap and zoom the result is "0-1+0-1+0-". A hidden button would give its digit
    // alone, and the separator is left out because it has no pressed state.
    std::string values() {
        std::string s;
        for (const char* k : {"open", "snap", "pan", "zoom", "select"}) {
            s += std::to_string(b(k).Value());
            if (QToolButton* shown = bar->shownButton(b(k))) s += shown->isChecked() ? "+" : "-";
        }
        return s;
    }
};

TEST_F(ToolbarTest, ClicksAndCodePressButtonsAndGroupsKeepOne) {
    frmBar f(module);
    f.build();
    f.bar->ButtonClick = [&](ToolButton& b) { log.push_back(b.Key()); };
    EXPECT_EQ(f.values(), "0-0-0-0-0-");
    // The widget is asked for again before each click, because a rebuild of the bar replaces it.
    clickButton(f.bar->shownButton(f.b("open")));
    clickButton(f.bar->shownButton(f.b("snap")));
    clickButton(f.bar->shownButton(f.b("zoom")));
    EXPECT_EQ(f.values(), "0-1+0-1+0-");
    clickButton(f.bar->shownButton(f.b("zoom")));  // a group's pressed button stays pressed
    clickButton(f.bar->shownButton(f.b("snap")));  // a check button toggles
    EXPECT_EQ(f.values(), "0-0-0-1+0-");
    clickButton(f.bar->shownButton(f.b("select")));
    EXPECT_EQ(f.values(), "0-0-0-0-1+");
    EXPECT_EQ(log, (Log{"open", "snap", "zoom", "zoom", "snap", "select"}));
    log.clear();
    // From code: the same states, no event.
    f.b("pan").setValue(1);
    f.b("snap").put("Value", toVariant(std::int16_t(1)));
    EXPECT_EQ(f.values(), "0-1+1+0-0-");
    // Code may let a group's pressed button up and leave the group with none pressed; a click
    // cannot do that.
    f.b("pan").setValue(0);
    EXPECT_EQ(f.values(), "0-1+0-0-0-");
    // Value takes 0 or 1, and 2 is refused before the state or the widgets change.
    EXPECT_EQ(errorOf([&] { f.b("pan").setValue(2); }), 380);
    EXPECT_TRUE(log.empty());
}

TEST_F(ToolbarTest, HiddenButtonsTakeNoRoomAndKeysImagesAreChecked) {
    frmBar f(module);
    f.build();
    QToolButton* zoom = f.bar->shownButton(f.b("zoom"));
    const int before = zoom->mapTo(f.bar->widget(), QPoint()).x();
    f.b("pan").setVisible(false);
    EXPECT_EQ(f.bar->shownButton(f.b("pan")), nullptr);
    QCoreApplication::processEvents();
    // The rebuild made new widgets that have no place yet; activating the layout positions them
    // now, so that the x values below mean something.
    f.bar->widget()->layout()->activate();
    // Hiding pan rebuilt the bar, so the pointer taken earlier belongs to a widget that has left
    // it.
    zoom = f.bar->shownButton(f.b("zoom"));
    const int after = zoom->mapTo(f.bar->widget(), QPoint()).x();
    EXPECT_LT(after, before);
    // The layout has no spacing, so select starts exactly one zoom width to the right of zoom.
    EXPECT_EQ(f.bar->shownButton(f.b("select"))->mapTo(f.bar->widget(), QPoint()).x() - after,
              zoom->width());
    f.b("snap").setEnabled(false);
    EXPECT_FALSE(f.bar->shownButton(f.b("snap"))->isEnabled());
    EXPECT_EQ(errorOf([&] { f.bar->addButton(0, "open", "again"); }), 35602);
    // No image list is bound here, so a non-empty image key cannot be found. The check runs before
    // the button is added.
    EXPECT_EQ(errorOf([&] { f.bar->addButton(0, "pic", "", Toolbar::tbrDefault, "missing"); }), 35601);
    EXPECT_EQ(errorOf([&] { f.b("zz"); }), 35601);
    f.b("open").setToolTipText("Open a map");
    EXPECT_EQ(f.bar->shownButton(f.b("open"))->toolTip().toStdString(), "Open a map");
}

}  // namespace
}  // namespace formstest
