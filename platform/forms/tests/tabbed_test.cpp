// The tabbed dialog's tabs as containers, and its place in the keyboard order.
#include <QTabBar>

#include "forms_testing.h"
#include "platform/forms/packages.h"

namespace formstest {
namespace {

using TabbedDialogTest = FormsTest;

// A control on tab 2 shows only while tab 2 is current; its Visible stays True throughout.
TEST_F(TabbedDialogTest, ControlsShowOnlyOnTheirTab) {
    frmBare f(module);
    f.Load();
    auto& sst = f.add<TabbedDialog>("sstCustomer");
    sst.setWidth(4800);
    sst.setHeight(3600);
    auto& onFirst = f.add<TextBox>("txtName", &sst);
    sst.setTab(2);
    auto& onThird = f.add<TextBox>("txtPostcode", &sst);
    auto& moved = f.add<TextBox>("txtTown");
    moved.setLeft(300);
    moved.setContainer(sst);  // onto the current tab
    sst.setTab(0);
    f.Show();
    EXPECT_EQ(sst.tabOf(onFirst), 0);
    EXPECT_EQ(sst.tabOf(onThird), 2);
    EXPECT_EQ(sst.tabOf(moved), 2);
    EXPECT_TRUE(onFirst.widget()->isVisible());
    EXPECT_FALSE(onThird.widget()->isVisible());
    EXPECT_TRUE(onThird.Visible());
    EXPECT_EQ(moved.Left(), 300);

    sst.put("Tab", Variant(std::int16_t{2}));
    EXPECT_FALSE(onFirst.widget()->isVisible());
    EXPECT_TRUE(onThird.widget()->isVisible());
    EXPECT_TRUE(moved.widget()->isVisible());
    // A control hidden by code stays hidden on its tab.
    onThird.setVisible(false);
    sst.setTab(0);
    sst.setTab(2);
    EXPECT_FALSE(onThird.widget()->isVisible());
    onThird.setVisible(true);

    // Placed on another tab by name; a control outside the dialog cannot be.
    sst.place(moved, 1);
    EXPECT_EQ(sst.tabOf(moved), 1);
    EXPECT_FALSE(moved.widget()->isVisible());
    auto& outside = f.add<TextBox>("txtOther");
    EXPECT_EQ(errorOf([&] { sst.place(outside, 0); }), 425);
    EXPECT_EQ(errorOf([&] { sst.place(moved, 3); }), 380);
    EXPECT_EQ(sst.tabOf(outside), -1);

    // Fewer tabs: what sat on the tabs that went is kept on the last one left.
    sst.setTabs(2);
    EXPECT_EQ(sst.Tab(), 1);
    EXPECT_EQ(sst.tabOf(onThird), 1);
    EXPECT_TRUE(onThird.widget()->isVisible());
    EXPECT_TRUE(moved.widget()->isVisible());
}

TEST_F(TabbedDialogTest, TabIndexAndClickWithThePreviousTab) {
    frmBare f(module);
    f.Load();
    auto& sst = f.add<TabbedDialog>("sstCustomer");
    std::vector<int> previous;
    sst.Click = [&](std::int16_t p) { previous.push_back(p); };
    sst.put("TabIndex", Variant(std::int16_t{4}));
    EXPECT_EQ(fromVariant<std::int16_t>(sst.get("TabIndex")), 4);
    EXPECT_EQ(errorOf([&] { sst.setTabIndex(-1); }), 380);
    sst.setTab(1);
    sst.setTab(1);
    emit sst.tabBar()->tabBarClicked(2);
    EXPECT_EQ(previous, (std::vector<int>{0, 1}));
    EXPECT_EQ(sst.Tab(), 2);
}

}  // namespace
}  // namespace formstest
