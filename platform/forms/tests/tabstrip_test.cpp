// The tab strip: its client area against the Qt tab bar, tabs' own members, Click for code
// and for the user.
#include <QCoreApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QTabBar>

#include "forms_testing.h"
#include "platform/forms/packages.h"

namespace formstest {
namespace {

using TabStripTest = FormsTest;

TEST_F(TabStripTest, ClientAreaTagsAndClicks) {
    frmBare f(module);
    f.Load();
    auto& ts = f.add<TabStrip>("tabCards");
    f.Move(0, 0, 7000, 5000);
    ts.Move(300, 450, 6000, 4050);
    ts.Tabs().Add(0, "gen", "General");
    ts.Tabs().Add(0, "sty", "Style").setTag("card 2");
    f.Show();
    QCoreApplication::processEvents();
    // Under the headers, inside the frame, at 15 twips a pixel.
    QTabBar* bar = ts.tabBar();
    const double clientTop = ts.ClientTop();
    const int frame = ts.widget()->findChild<QFrame*>()->frameWidth();
    ASSERT_GT(frame, 0);
    ASSERT_GT(bar->height(), 10);
    EXPECT_EQ(bar->geometry().topLeft(), QPoint(0, 0));
    EXPECT_DOUBLE_EQ(ts.ClientLeft(), 300 + frame * 15);
    EXPECT_DOUBLE_EQ(clientTop, 450 + (bar->geometry().bottom() + 1 + frame) * 15);
    EXPECT_DOUBLE_EQ(ts.ClientWidth(), 6000 - 2 * frame * 15);
    EXPECT_DOUBLE_EQ(ts.ClientHeight(), 4050 - (bar->height() + 2 * frame) * 15);
    EXPECT_DOUBLE_EQ(fromVariant<double>(ts.get("ClientTop")), ts.ClientTop());
    // Tabs by key: caption, tag, index.
    Object& style = ts.object("Tabs", {Variant::from_utf8("sty")});
    EXPECT_EQ(fromVariant<std::string>(style.get("Caption")), "Style");
    EXPECT_EQ(fromVariant<std::string>(style.get("Tag")), "card 2");
    EXPECT_EQ(fromVariant<std::int16_t>(style.get("Index")), 2);
    style.put("Tag", Variant::from_utf8("again"));
    EXPECT_EQ(ts.Tabs().Item(std::int16_t(2)).Tag(), "again");
    // Click for code and for the user, once per change.
    ts.Click = [&] { log.push_back(ts.SelectedItem()->Key()); };
    ts.setSelectedItem(ts.Tabs().Item(std::int16_t(2)));
    const QPoint first = bar->tabRect(0).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(first), bar->mapToGlobal(QPointF(first)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    EXPECT_EQ(log, (Log{"sty", "gen"}));
    EXPECT_EQ(bar->currentIndex(), 0);
    // Removing and clearing.
    ts.Tabs().Remove(Variant::from_utf8("sty"));
    EXPECT_EQ(bar->count(), 1);
    ts.Tabs().Clear();
    EXPECT_EQ(bar->count(), 0);
    EXPECT_EQ(ts.SelectedItem(), nullptr);
}

}  // namespace
}  // namespace formstest
