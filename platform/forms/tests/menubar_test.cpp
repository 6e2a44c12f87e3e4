#include "platform/forms/menubar.h"

#include <string>

#include <QAction>
#include <QWidget>

#include "platform/forms/tests/forms_testing.h"

namespace {

using namespace formstest;

// A bar with a View menu whose array of entries grows at run time, and a hidden Debug menu.
struct frmMenuBar : Form {
    explicit frmMenuBar(Module& m) : Form("frmMenuBar", m) {}
    Menu* view = nullptr;
    ControlArray<Menu>* windows = nullptr;
    Menu* last = nullptr;
    Menu* debug = nullptr;

protected:
    void createControls() override {
        view = &addMenu("mnuView", "&View");
        windows = &addArray<Menu>("mnuWindow", view);
        windows->operator()(0).setCaption("Window 0");
        last = &addMenu("mnuLast", "Zoom \xC3\xBC", view);
        debug = &addMenu("mnuDebug", "&Debug");
        addMenu("mnuTrace", "Trace", debug);
        debug->setVisible(false);
    }
};

using MenuBarTest = FormsTest;

TEST_F(MenuBarTest, PositionsFollowTheMenuAsShown) {
    frmBare bare(ThisModule());
    bare.Load();
    EXPECT_EQ(GetMenu(bare), 0u);

    frmMenuBar form(ThisModule());
    form.Load();
    const HMENU bar = GetMenu(form);
    EXPECT_EQ(GetMenuItemCount(bar), 1);  // the hidden Debug menu takes no place
    const HMENU view = GetSubMenu(bar, 0);
    // An element loaded later stands after its array's last one, before the next entry.
    Menu& second = form.windows->Load(1);
    second.setCaption("Window 1");
    second.setVisible(true);
    ASSERT_EQ(GetMenuItemCount(view), 3);
    char text[100];
    std::string shown;
    for (unsigned i = 0; i < 3; ++i) {
        GetMenuStringA(view, i, text, sizeof text, MF_BYPOSITION);
        shown += std::string(text) + ";";
    }
    EXPECT_EQ(shown, "Window 0;Window 1;Zoom \xC3\xBC;");
    // A cut text ends at a whole character: "Zoom " and not half of the last letter.
    EXPECT_EQ(GetMenuStringA(view, 2, text, 7, MF_BYPOSITION), 5);
    EXPECT_STREQ(text, "Zoom ");
    EXPECT_EQ(GetMenuStringA(view, 2, text, 0, MF_BYPOSITION), 0);
    EXPECT_EQ(GetSubMenu(view, -1), 0u);
    EXPECT_EQ(GetMenuItemCount(0), -1);
    EXPECT_EQ(GetMenuItemCount(bar + 1000), -1);

    // A handle to a menu that has gone finds nothing.
    form.windows->Unload(1);
    EXPECT_EQ(GetMenuItemCount(view), 2);
    form.Unload();
    bare.Unload();
}

TEST_F(MenuBarTest, WindowStateMinimisesMaximisesAndRestores) {
    frmBare form(ThisModule());
    EXPECT_EQ(form.WindowState(), vbNormal);
    for (std::int16_t state : {vbMinimized, vbMaximized, vbNormal}) {
        form.setWindowState(state);
        EXPECT_EQ(form.WindowState(), state);
    }
    EXPECT_EQ(errorOf([&] { form.setWindowState(3); }), 380);
    form.Unload();
}

}  // namespace

namespace {

// A menu whose drop-down holds an item, a separator and another item.
struct frmDropDown : formstest::Form {
    explicit frmDropDown(formstest::Module& m) : Form("frmDropDown", m) {}
    formstest::Menu* file = nullptr;
    formstest::Menu* separator = nullptr;

protected:
    void createControls() override {
        file = &addMenu("mnuFile", "&File");
        addMenu("mnuFileOpen", "&Open", file);
        separator = &addMenu("mnuFileSep", "-", file);
        addMenu("mnuFileExit", "E&xit", file);
    }
};

TEST_F(MenuBarTest, ADropDownOpensWithoutWaitingAndItsSeparatorIsALineAlone) {
    frmDropDown form(formstest::ThisModule());
    form.Show();
    EXPECT_EQ(form.separator->Caption(), "-");
    EXPECT_TRUE(form.separator->action()->isSeparator());
    EXPECT_TRUE(form.separator->action()->text().isEmpty()) << "no dash drawn beside the line";
    QWidget* dropDown = form.file->openDropDown(10, 10);
    ASSERT_NE(dropDown, nullptr);
    EXPECT_TRUE(dropDown->isVisible());
    dropDown->close();
    // A menu without items has no drop-down.
    EXPECT_EQ(form.separator->openDropDown(10, 10), nullptr);
    form.Unload();
}

}  // namespace
