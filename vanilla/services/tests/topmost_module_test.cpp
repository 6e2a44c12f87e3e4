#include "vanilla/services/TOPMOST_MODULE.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "platform/forms/controls.h"
#include "platform/window/window.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace forms = platform::forms;
namespace win = platform::win;
namespace tm = TOPMOST_MODULE;

// A dialog that counts its focus; the active view's map control is a text box stand-in.
class topmostDialog : public forms::Form {
public:
    explicit topmostDialog(std::string name, bool withView = false)
        : Form(std::move(name), forms::ThisModule()), withView_(withView) {}
    int gotFocus = 0;

protected:
    void createControls() override {
        if (withView_) add<forms::TextBox>("tvxView").Move(0, 0, 1200, 300);
    }
    void Form_GotFocus() override { ++gotFocus; }

private:
    bool withView_;
};

class TopmostTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Without the map engine the main window's load finds no map control (438).
        forms::setUncaughtErrorHandler([](const platform::vb::VbError& e) {
            if (e.number() != 438)
                ADD_FAILURE() << "uncaught error in a handler: " << forms::uncaughtReportText(e);
        });
    }
    void TearDown() override {
        TREVAST_MODULE::ActiveViewForm = nullptr;
        main().Unload();
        TREVAST_MODULE::CurrentMainForm = nullptr;
        AppTest::TearDown();
    }
    static frmTrevast& main() { return forms::ThisModule().instance<frmTrevast>(); }
    static forms::Form* ownerOf(forms::Form& f) {
        const auto owner = static_cast<win::HWND>(win::GetWindowLong(f.hWnd(), win::GWL_HWNDPARENT));
        if (!owner) return nullptr;
        for (std::int16_t i = 0; i < forms::ThisModule().Forms().Count(); ++i) {
            forms::Form& candidate = forms::ThisModule().Forms().Item(i);
            if (candidate.hWnd() == owner) return &candidate;
        }
        ADD_FAILURE() << "owner " << owner << " is no loaded form";
        return nullptr;
    }
};

TEST_F(TopmostTest, EdgeCases) {
    const struct {
        const char* name;
        std::function<void(topmostDialog& dialog, topmostDialog& other, topmostDialog& view)> run;
    } cases[] = {
        {"StayOnTop without an owner takes the main window over another owner",
         [](topmostDialog& d, topmostDialog& other, topmostDialog&) {
             tm::StayOnTop(d, &other);
             EXPECT_EQ(ownerOf(d), &other);
             main().Unload();
             tm::StayOnTop(d, nullptr);
             EXPECT_TRUE(main().loaded());  // loaded for the occasion
             EXPECT_EQ(ownerOf(d), &main());
             EXPECT_EQ(d.widget()->parentWidget(), main().widget());
         }},
        {"ShowTopmost shows modeless, owned by the main window",
         [](topmostDialog& d, topmostDialog&, topmostDialog&) {
             tm::ShowTopmost(d);
             EXPECT_TRUE(d.Visible());
             EXPECT_EQ(ownerOf(d), &main());
         }},
        {"HideTopmost after the main window has gone leaves the form alone",
         [](topmostDialog& d, topmostDialog& other, topmostDialog&) {
             tm::StayOnTop(d, &other);
             d.Show();
             main().Unload();
             // The main window's unload takes the other forms with it: shown again after it.
             EXPECT_FALSE(d.loaded());
             tm::StayOnTop(d, &other);
             d.Show();
             tm::HideTopmost(d);
             EXPECT_TRUE(d.Visible());
             EXPECT_EQ(ownerOf(d), &other);
             EXPECT_FALSE(main().loaded());
         }},
        {"HideTopmost without an active view hides and focuses nothing",
         [](topmostDialog& d, topmostDialog&, topmostDialog& view) {
             tm::ShowTopmost(d);
             view.Show();
             const int before = view.gotFocus;
             tm::HideTopmost(d);
             EXPECT_FALSE(d.Visible());
             EXPECT_EQ(ownerOf(d), nullptr);  // the main form has no owner
             EXPECT_EQ(view.gotFocus, before);
         }},
        {"HideTopmost focuses the active view's map control",
         [](topmostDialog& d, topmostDialog&, topmostDialog& view) {
             view.Show();
             TREVAST_MODULE::ActiveViewForm = &view;
             tm::ShowTopmost(d);
             tm::HideTopmost(d);
             EXPECT_FALSE(d.Visible());
             EXPECT_EQ(view.widget()->focusWidget(), view.Controls("tvxView").widget());
         }},
        {"HideTopmost ends silently when the view cannot take the focus",
         [](topmostDialog& d, topmostDialog&, topmostDialog& view) {
             TREVAST_MODULE::ActiveViewForm = &view;  // hidden
             tm::ShowTopmost(d);
             tm::HideTopmost(d);
             EXPECT_FALSE(d.Visible());
         }},
        {"ShowTopmostModal over a modeless show goes modal, then focuses the view",
         [](topmostDialog& d, topmostDialog&, topmostDialog& view) {
             view.Show();
             TREVAST_MODULE::ActiveViewForm = &view;
             d.Show();
             int modal = 0;
             forms::setModalShowHook([&](forms::Form& shown) {
                 ++modal;
                 EXPECT_EQ(&shown, &d);
                 EXPECT_EQ(ownerOf(shown), &main());  // owned before the show
                 shown.Hide();
             });
             const int before = view.gotFocus;
             tm::ShowTopmostModal(d);
             EXPECT_EQ(modal, 1);
             EXPECT_FALSE(d.Visible());
             EXPECT_EQ(view.gotFocus, before + 1);
         }},
        {"ShowTopmostModal lets no focus error out",
         [](topmostDialog& d, topmostDialog&, topmostDialog& view) {
             TREVAST_MODULE::ActiveViewForm = &view;  // hidden: its SetFocus raises 5
             forms::setModalShowHook([](forms::Form& shown) { shown.Hide(); });
             tm::ShowTopmostModal(d);
             EXPECT_FALSE(d.Visible());
         }},
        {"ShowTopmostModal2 focuses the second form, and ignores it when hidden",
         [](topmostDialog& d, topmostDialog& other, topmostDialog&) {
             forms::setModalShowHook([](forms::Form& shown) { shown.Hide(); });
             tm::ShowTopmostModal2(d, &other);
             EXPECT_EQ(other.gotFocus, 0);
             other.Show();
             const int before = other.gotFocus;
             tm::ShowTopmostModal2(d, &other);
             EXPECT_EQ(other.gotFocus, before + 1);
             tm::ShowTopmostModal2(d, nullptr);
         }},
        {"IsFormLoaded never loads and answers False after an unload",
         [](topmostDialog& d, topmostDialog&, topmostDialog&) {
             EXPECT_FALSE(tm::IsFormLoaded(d));
             EXPECT_FALSE(d.loaded());
             d.Load();
             EXPECT_TRUE(tm::IsFormLoaded(d));
             d.Unload();
             EXPECT_FALSE(tm::IsFormLoaded(d));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        topmostDialog dialog("frmTopmostDialog"), other("frmTopmostOther"), view("frmTopmostView", true);
        main().Load();
        c.run(dialog, other, view);
        forms::setModalShowHook({});
        TREVAST_MODULE::ActiveViewForm = nullptr;
        main().Unload();
    }
}

TEST_F(TopmostTest, HideTopmostHandsTheFormToTheMainFormsOwner) {
    // The current main form's owner stands for the application's hidden top-level window.
    topmostDialog hidden("frmTopmostHidden"), current("frmTopmostCurrent"), dialog("frmTopmostDialog");
    main().Load();
    tm::StayOnTop(current, &hidden);
    TREVAST_MODULE::CurrentMainForm = &current;
    tm::ShowTopmost(dialog);
    tm::HideTopmost(dialog);
    EXPECT_EQ(ownerOf(dialog), &hidden);
    EXPECT_EQ(ownerOf(current), &hidden);
}

TEST_F(TopmostTest, TransferOwnedFormsOverMixedOwners) {
    const struct {
        bool visibleOnly, makeVisible;
        bool shownMoves, hiddenMoves, hiddenShown;
    } cases[] = {
        {false, false, true, true, false},
        {true, false, true, false, false},
        {false, true, true, true, true},
        {true, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "visibleOnly " << c.visibleOnly << " makeVisible " << c.makeVisible);
        topmostDialog from("frmTopmostFrom"), to("frmTopmostTo"), elsewhere("frmTopmostElsewhere");
        topmostDialog shown("frmTopmostShown"), hidden("frmTopmostHidden"), others("frmTopmostOthers"),
            none("frmTopmostNone");
        tm::StayOnTop(shown, &from);
        shown.Show();
        tm::StayOnTop(hidden, &from);
        tm::StayOnTop(to, &from);  // the to-form itself is owned by the from-form
        tm::StayOnTop(others, &elsewhere);
        none.Load();
        tm::TransferOwnedForms(from, to, c.visibleOnly, c.makeVisible);
        EXPECT_EQ(ownerOf(shown), c.shownMoves ? &to : &from);
        EXPECT_EQ(ownerOf(hidden), c.hiddenMoves ? &to : &from);
        EXPECT_EQ(hidden.Visible(), c.hiddenShown);
        EXPECT_EQ(ownerOf(to), &from);
        EXPECT_EQ(ownerOf(from), nullptr);
        EXPECT_EQ(ownerOf(others), &elsewhere);
        EXPECT_EQ(ownerOf(none), nullptr);
    }
}

TEST_F(TopmostTest, CentreFormOnRoundsToSixteenBitsHalvesToEven) {
    const struct {
        double left, top, width, height;
        double formLeft, formTop;  // for a form of 1000 x 600; NaN: overflow
    } cases[] = {
        {1000, 2000, 3000, 1500, 2000, 2450},
        {0, 0, 5, 7, 2 - 500, 4 - 300},   // 2.5 to 2, 3.5 to 4
        {-32768, 32767, 0, 0, -33268, 32467},
        {32000, 0, 1536, 0, std::nan(""), 0},
        {0, -32769, 0, 0, std::nan(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height);
        topmostDialog form("frmTopmostCentred"), reference("frmTopmostReference");
        form.Move(7, 9, 1000, 600);
        reference.Move(c.left, c.top, c.width, c.height);
        const std::int32_t error = vanilla_testing::raisedError([&] { tm::CentreFormOn(form, reference); });
        if (std::isnan(c.formLeft)) {
            EXPECT_EQ(error, 6);
            EXPECT_EQ(form.Left(), 7);
            EXPECT_EQ(form.Top(), 9);
            continue;
        }
        EXPECT_EQ(error, 0);
        EXPECT_EQ(form.Left(), c.formLeft);
        EXPECT_EQ(form.Top(), c.formTop);
    }
}

TEST_F(TopmostTest, CentreFormOnAControl) {
    topmostDialog form("frmTopmostCentred"), host("frmTopmostHost", true);
    form.Move(0, 0, 1000, 600);
    host.Controls("tvxView").Move(2000, 1000, 4000, 2000);
    tm::CentreFormOn(form, host.Controls("tvxView"));
    EXPECT_EQ(form.Left(), 3500);
    EXPECT_EQ(form.Top(), 1700);
}

}  // namespace
