#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/window/window.h"
#include "vanilla/editing/frmCalcArea.h"
#include "vanilla/editing/frmCircleRadius.h"
#include "vanilla/editing/frmJutRecess.h"
#include "vanilla/editing/frmTracer.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace forms = platform::forms;

class EditingWindows : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The radius, jut/recess and area windows show their values in the user's units at load.
        makeUnitsLibraryOnce();
        // Without the map engine the main window's load finds no map control (438).
        forms::setUncaughtErrorHandler([](const platform::vb::VbError& e) {
            if (e.number() != 438) ADD_FAILURE() << "uncaught error in a handler: " << forms::uncaughtReportText(e);
        });
    }
    void TearDown() override {
        TREVAST_MODULE::AreaUnloading = false;
        for (forms::Form* form : {static_cast<forms::Form*>(&forms::ThisModule().instance<frmTracer>()),
                                  static_cast<forms::Form*>(&forms::ThisModule().instance<frmCalcArea>()),
                                  static_cast<forms::Form*>(&forms::ThisModule().instance<frmCircleRadius>()),
                                  static_cast<forms::Form*>(&forms::ThisModule().instance<frmJutRecess>()),
                                  static_cast<forms::Form*>(&forms::ThisModule().instance<frmTrevast>())})
            form->Unload();
        AppTest::TearDown();
    }
};

// While an area unloads, the area calculator and the circle-radius window neither read nor
// empty their box; otherwise they take a word and empty the box, so it acts again.
TEST_F(EditingWindows, AreaWindowsIgnoreTheirSignalWhileAnAreaUnloads) {
    const std::function<forms::Form&()> windows[] = {
        [] () -> forms::Form& { return forms::ThisModule().instance<frmCalcArea>(); },
        [] () -> forms::Form& { return forms::ThisModule().instance<frmCircleRadius>(); },
    };
    for (const auto& window : windows) {
        forms::Form& form = window();
        SCOPED_TRACE(form.Name());
        TREVAST_MODULE::AreaUnloading = true;
        form.Signal().setText("Refresh");
        EXPECT_EQ(form.Signal().Text(), "Refresh");
        form.Signal().setText("");
        TREVAST_MODULE::AreaUnloading = false;
        form.Signal().setText("Refresh");
        EXPECT_EQ(form.Signal().Text(), "");
    }
}

// The circle-radius and area calculator windows take REFRESH in any case, each time it is
// written (the box emptied after each word); another word renews nothing. A new load counts
// afresh.
TEST_F(EditingWindows, RefreshingWindowsTakeRefresh) {
    const struct {
        const char* word;
        int refreshes;
    } words[] = {{"REFRESH", 1}, {"Refresh", 2}, {"Target", 2}, {"refresh", 3}};
    frmCircleRadius& radius = forms::ThisModule().instance<frmCircleRadius>();
    frmCalcArea& calc = forms::ThisModule().instance<frmCalcArea>();
    const struct {
        forms::Form* form;
        int* refreshes;
    } windows[] = {{&radius, &radius.Refreshes}, {&calc, &calc.Refreshes}};
    for (const auto& window : windows) {
        SCOPED_TRACE(window.form->Name());
        window.form->Load();
        for (const auto& w : words) {
            SCOPED_TRACE(w.word);
            window.form->Signal().setText(w.word);
            EXPECT_EQ(*window.refreshes, w.refreshes);
            EXPECT_EQ(window.form->Signal().Text(), "");
        }
        window.form->Unload();
        window.form->Load();
        EXPECT_EQ(*window.refreshes, 0);
        window.form->Unload();
    }
}

// Taps > Jut/Recess opens the one jut/recess window above the main window, not modal.
TEST_F(EditingWindows, TheJutRecessWindowShowsAboveTheMainWindow) {
    frmTrevast& main = forms::ThisModule().instance<frmTrevast>();
    main.Load();
    main.MenuEntry("mnuTapsJutRecess").Click.raise(-1);
    frmJutRecess& jut = forms::ThisModule().instance<frmJutRecess>();
    ASSERT_TRUE(jut.loaded());
    EXPECT_TRUE(jut.Visible());
    EXPECT_EQ(static_cast<platform::win::HWND>(platform::win::GetWindowLong(jut.hWnd(), platform::win::GWL_HWNDPARENT)),
              main.hWnd());
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(jut.widget()), "jutrecess_shown"));
}

}  // namespace
