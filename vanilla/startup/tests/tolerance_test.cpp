// The tolerance display through the real main window: the card and the window the answer is
// for by check, the alignment card's lengths in a "." and a "," locale, the answer of each
// way to close, and the focus back on the map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/forms/app.h"
#include "platform/testing/golden.h"
#include "platform/vb/tests/vb_testing.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/editing/frmTolerance.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace forms = platform::forms;
namespace m = TREVAST_MODULE;
namespace vbt = platform::vb::testing;

class Tolerance : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        window_->Show();
        m::SetActiveViewForm(window_.get());
    }
    void TearDown() override {
        m::SetActiveViewForm(nullptr);
        m::aForm = nullptr;
        m::ToleranceAccepted = false;
        Window().Unload();
        forms::ThisModule().instance<frmDimension>().Unload();
        MainWindowTest::TearDown();
    }
    static frmTolerance& Window() { return forms::ThisModule().instance<frmTolerance>(); }
    // What the window showed when it came up, then closed by `close`.
    struct Shown {
        bool modal = false;
        std::string card;
        std::string alignment, measurement, difference;
    };
    Shown Show(std::int32_t check, double measured, double mapDistance,
               const std::function<void(frmTolerance&)>& close = [](frmTolerance& t) { t.cmdAccept().setValue(true); }) {
        Shown shown;
        answerModal<frmTolerance>([&](frmTolerance& t) {
            shown.modal = true;
            shown.card = t.CurrentCard();
            for (std::string_view name : frmTolerance::CardNames)
                EXPECT_EQ(t.Card(name)->Visible(), name == shown.card) << name;
            shown.alignment = t.alignmentLabel().Caption();
            shown.measurement = t.measurementLabel().Caption();
            shown.difference = t.differenceLabel().Caption();
            close(t);
        });
        m::ShowTolerance(check, measured, mapDistance);
        return shown;
    }
};

TEST_F(Tolerance, EachCheckShowsItsCardForItsWindow) {
    const struct {
        std::int32_t check;
        const char* card;  // "" none
        bool mainWindow;
    } cases[] = {
        {1, "Baseline", false},     {2, "Offset", false},        {3, "Plus", false},
        {4, "Rectangle", false},    {5, "General", false},       {6, "General", false},
        {7, "Alignment", false},    {8, "Intersection", true},   {9, "Centroid", true},
        {10, "Parallel", false},    {12, "Baseline", true},      {0, "", false},
        {11, "", false},            {13, "", false},             {-1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        Window().Unload();  // a card shown before would stay for a check without one
        forms::ThisModule().instance<frmDimension>().Unload();
        const Shown shown = Show(c.check, 1000, 1000);
        EXPECT_TRUE(shown.modal);
        EXPECT_EQ(shown.card, c.card);
        EXPECT_TRUE(forms::ThisModule().instance<frmDimension>().loaded()) << "loaded for every check";
        EXPECT_EQ(m::aForm, c.mainWindow ? static_cast<forms::Form*>(window_.get())
                                         : &forms::ThisModule().instance<frmDimension>());
    }
}

TEST_F(Tolerance, TheAlignmentCardShowsMetresInTheUsersFormat) {
    const struct {
        double measured, mapDistance;
        const char *dotA, *dotB, *dotDifference;
        const char *commaA, *commaB, *commaDifference;
    } cases[] = {
        {12345, 12300, "12.345", "12.300", "0.045", "12,345", "12,300", "0,045"},
        {500, 1500, "0.500", "1.500", "-1.000", "0,500", "1,500", "-1,000"},
        {0, 0, "0.000", "0.000", "0.000", "0,000", "0,000", "0,000"},
        // No thousands separator in the pattern: long lengths keep their digits together.
        {123456789, 1, "123456.789", "0.001", "123456.788", "123456,789", "0,001", "123456,788"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measured);
        {
            const vbt::PinnedLocale dot(vbt::dotLocale());
            const Shown shown = Show(7, c.measured, c.mapDistance);
            EXPECT_EQ(shown.alignment, c.dotA);
            EXPECT_EQ(shown.measurement, c.dotB);
            EXPECT_EQ(shown.difference, c.dotDifference);
        }
        {
            const vbt::PinnedLocale comma(vbt::commaLocale());
            const Shown shown = Show(7, c.measured, c.mapDistance);
            EXPECT_EQ(shown.alignment, c.commaA);
            EXPECT_EQ(shown.measurement, c.commaB);
            EXPECT_EQ(shown.difference, c.commaDifference);
        }
    }
}

// Accept and Reject answer as named, the close box rejects; each time the map window has the
// focus afterwards.
TEST_F(Tolerance, TheAnswerComesBackAndTheMapHasTheFocus) {
    const struct {
        const char* name;
        std::function<void(frmTolerance&)> close;
        bool accepted;
    } cases[] = {
        {"Accept", [](frmTolerance& t) { t.cmdAccept().setValue(true); }, true},
        {"Reject", [](frmTolerance& t) { t.cmdReject().setValue(true); }, false},
        {"close box", [](frmTolerance& t) { t.closeFromControlMenu(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m::ToleranceAccepted = !c.accepted;
        Show(2, 1000, 1010, c.close);
        EXPECT_EQ(m::ToleranceAccepted, c.accepted);
        EXPECT_FALSE(Window().loaded() && Window().Visible());
        forms::doEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus == window_->widget() || window_->widget()->isAncestorOf(focus));
    }
}

TEST_F(Tolerance, TheAlignmentCardsPicture) {
    const vbt::PinnedLocale dot(vbt::dotLocale());
    Show(7, 12345, 12300, [](frmTolerance& t) {
        forms::doEvents();
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(t.widget()), "tolerance_alignment"));
        t.cmdAccept().setValue(true);
    });
}

}  // namespace
