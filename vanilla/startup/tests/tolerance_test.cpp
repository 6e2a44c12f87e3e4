// The tolerance display through the real main window: the card and the window the answer is
// for by check, the window fitted to the card and centred over that window, a check without a
// card leaving the last one where it was, the alignment card's lengths in a "." and a ","
// locale and under each distance unit, the answer of each way to close, and the focus back on
// the map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/forms/app.h"
#include "platform/testing/golden.h"
#include "platform/vb/tests/vb_testing.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/editing/frmTolerance.h"
#include "vanilla/editing/tests/tolerance_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace forms = platform::forms;
namespace m = TREVAST_MODULE;
namespace vbt = platform::vb::testing;

// The card's button the user presses: the first (Accept, Equate or OK) or its Cancel.
void Press(frmTolerance& t, bool accept) {
    QWidget* card = t.Card(t.CurrentCard())->widget();
    for (QPushButton* button : card->findChildren<QPushButton*>())
        if ((button->text() == "Cancel") != accept) return button->click();
    ADD_FAILURE() << "no such button on " << t.CurrentCard();
    t.Hide();
}

class Tolerance : public tolerance_testing::ToleranceTest {
protected:
    // The dimension window loaded and placed where neither the main window's centre nor an
    // earlier place of it would be.
    static void PlaceDimension(double left, double top) {
        Dimension().Load();
        Dimension().Move(left, top);
    }
    // What the window showed when it came up, then closed by `close`.
    struct Shown {
        bool modal = false;
        std::string card;  // the word of the card in front
        std::string seen;  // the word of the card under the middle of the window's client area
        double left = 0, top = 0, width = 0, height = 0;
        bool fitted = false;  // the client area is the card
        std::string alignment, measurement, difference;
        std::vector<std::string> units;
    };
    Shown Show(std::int32_t check, double measured, double mapDistance,
               const std::function<void(frmTolerance&)>& close = [](frmTolerance& t) { Press(t, true); }) {
        Shown shown;
        answerModal<frmTolerance>([&](frmTolerance& t) {
            shown.modal = true;
            shown.card = t.CurrentCard();
            QWidget* client = t.clientWidget();
            QWidget* under = client->childAt(client->width() / 2, client->height() / 2);
            for (std::string_view word : frmTolerance::CardNames) {
                QWidget* card = t.Card(word)->widget();
                if (under && (under == card || card->isAncestorOf(under))) shown.seen = std::string(word);
            }
            shown.left = t.Left();
            shown.top = t.Top();
            shown.width = t.Width();
            shown.height = t.Height();
            forms::PictureBox& front = *t.Card(shown.card);
            shown.fitted = t.ScaleWidth() == front.Width() && t.ScaleHeight() == front.Height() &&
                           front.Left() == 0 && front.Top() == 0;
            shown.alignment = t.alignmentLabel().Caption();
            shown.measurement = t.measurementLabel().Caption();
            shown.difference = t.differenceLabel().Caption();
            for (forms::Label* l : {&t.alignmentDistanceLabel(), &t.measuredDistanceLabel(), &t.diffDistanceLabel()})
                shown.units.push_back(l->Caption());
            close(t);
        });
        m::ShowTolerance(check, measured, mapDistance);
        return shown;
    }
    // Where the window of that size stands centred over the form, and the general card's
    // 210 twips higher.
    static void ExpectCentredOver(forms::Form& over, const Shown& shown, bool general) {
        EXPECT_DOUBLE_EQ(shown.left, over.Left() + over.Width() / 2 - shown.width / 2);
        EXPECT_DOUBLE_EQ(shown.top, over.Top() + over.Height() / 2 - shown.height / 2 - (general ? 210 : 0));
    }
};

TEST_F(Tolerance, EachCheckShowsItsCardCentredOverItsWindow) {
    const struct {
        std::int32_t check;
        const char* card;  // "" none: the card on top of the stack at load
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
        Dimension().Unload();
        const Shown shown = Show(c.check, 1000, 1000);
        EXPECT_TRUE(shown.modal);
        EXPECT_EQ(shown.card, *c.card ? c.card : "Parallel");
        EXPECT_EQ(shown.seen, shown.card);
        EXPECT_TRUE(Dimension().loaded()) << "loaded for every check";
        forms::Form& over = c.mainWindow ? static_cast<forms::Form&>(*window_) : Dimension();
        EXPECT_EQ(m::aForm, &over);
        if (!*c.card) continue;  // no word: the window stands where it was designed
        EXPECT_TRUE(shown.fitted);
        ExpectCentredOver(over, shown, std::string(c.card) == "General");
    }
}

// One check after another, as the constructions bring them: what the second shows.
TEST_F(Tolerance, TheWindowKeepsOrMovesItsCardAsTheChecksSay) {
    enum Place { Previous, OverDimension, OverMain };
    const struct {
        const char* name;
        std::int32_t first;  // shown and accepted first; 0 none
        std::function<void()> between;
        std::int32_t check;
        const char* card;
        Place place;
        bool accept;  // the button pressed
        bool accepted;
    } cases[] = {
        {"check 11 keeps the last card where it was", 8, [] { PlaceDimension(300, 7000); }, 11, "Intersection",
         Previous, true, true},
        {"check 0 likewise", 3, [] { PlaceDimension(9000, 300); }, 0, "Plus", Previous, false, false},
        {"check 13 likewise", 9, [] { PlaceDimension(300, 300); }, 13, "Centroid", Previous, true, true},
        {"check -1 likewise", 1, [] { PlaceDimension(5000, 6000); }, -1, "Baseline", Previous, true, true},
        {"check 5 is the general card, OK accepts", 0, [] {}, 5, "General", OverDimension, true, true},
        {"check 6 likewise", 2, [] { PlaceDimension(1500, 900); }, 6, "General", OverDimension, true, true},
        {"check 12 is the baseline card over the main window", 1, [] { PlaceDimension(300, 7000); }, 12, "Baseline",
         OverMain, false, false},
        {"check 1 is the baseline card over the dimension window", 12, [] { PlaceDimension(300, 7000); }, 1,
         "Baseline", OverDimension, true, true},
        {"the same card again comes over the dimension window where it is now", 2,
         [] { PlaceDimension(8000, 6500); }, 2, "Offset", OverDimension, true, true},
        {"a unit change in any case keeps the card and its place", 4,
         [] {
             units().SetDistanceUnits(units::DISTANCE_FEET);
             Window().Signal().setText("uNiTs");
         },
         11, "Rectangle", Previous, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window().Unload();
        Dimension().Unload();
        PlaceDimension(2000, 1500);
        Shown before;
        if (c.first) before = Show(c.first, 1000, 1000);
        c.between();
        m::ToleranceAccepted = !c.accepted;
        const Shown shown = Show(c.check, 1000, 1000, [&](frmTolerance& t) { Press(t, c.accept); });
        EXPECT_EQ(shown.card, c.card);
        EXPECT_EQ(shown.seen, c.card);
        EXPECT_EQ(m::ToleranceAccepted, c.accepted);
        EXPECT_TRUE(shown.fitted);
        const bool general = std::string(c.card) == "General";
        switch (c.place) {
        case Previous:
            EXPECT_DOUBLE_EQ(shown.left, before.left);
            EXPECT_DOUBLE_EQ(shown.top, before.top);
            EXPECT_DOUBLE_EQ(shown.width, before.width);
            EXPECT_DOUBLE_EQ(shown.height, before.height);
            break;
        case OverDimension: ExpectCentredOver(Dimension(), shown, general); break;
        case OverMain: ExpectCentredOver(*window_, shown, general); break;
        }
        EXPECT_EQ(m::aForm, c.check == 12 ? static_cast<forms::Form*>(window_.get()) : &Dimension());
    }
    // The unit change named the new unit beside the values.
    EXPECT_EQ(Window().alignmentDistanceLabel().Caption(), "feet");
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

// The values stay in metres whatever the unit (the caller fills them so); the captions beside
// them name the unit chosen, told to the loaded window as the configuration tells every form.
TEST_F(Tolerance, TheAlignmentCaptionsNameTheChosenUnit) {
    const vbt::PinnedLocale dot(vbt::dotLocale());
    Show(7, 1000, 1000);  // loaded in metres
    const struct {
        std::int16_t unit;
        const char* caption;
    } cases[] = {{units::DISTANCE_MILLIMETERS, "mm"}, {units::DISTANCE_FEET, "feet"}, {units::DISTANCE_METERS, "metres"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        units().SetDistanceUnits(c.unit);
        m::Broadcast("Units");
        const Shown shown = Show(7, 12345, 12300);
        EXPECT_EQ(shown.alignment, "12.345");
        EXPECT_EQ(shown.measurement, "12.300");
        EXPECT_EQ(shown.difference, "0.045");
        EXPECT_EQ(shown.units, std::vector<std::string>(3, c.caption));
    }
    // Loaded afresh under another unit, the window names it from the start.
    Window().Unload();
    units().SetDistanceUnits(units::DISTANCE_FEET);
    EXPECT_EQ(Show(7, 12345, 12300).units, std::vector<std::string>(3, "feet"));
}

// Each button answers as named, the close box as Cancel; each time the map window has the
// focus afterwards.
TEST_F(Tolerance, TheAnswerComesBackAndTheMapHasTheFocus) {
    const struct {
        const char* name;
        std::function<void(frmTolerance&)> close;
        bool accepted;
    } cases[] = {
        {"Accept", [](frmTolerance& t) { t.Button("cmdExaApply").setValue(true); }, true},
        {"Cancel", [](frmTolerance& t) { t.Button("cmdExaApplyAndClose").setValue(true); }, false},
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
        t.Button("Command3").setValue(true);
    });
}

}  // namespace
