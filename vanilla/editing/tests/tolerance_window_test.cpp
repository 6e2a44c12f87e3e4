// The tolerance window over the real main window: each card's message and buttons as the user
// sees them and the answer each button gives, the Signal words in any case, the unit captions,
// every card word centring the window over aForm, and the answer of every end of the window,
// the close box and an unload while shown included.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/forms/app.h"
#include "platform/testing/golden.h"
#include "platform/win/window.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/editing/frmTolerance.h"
#include "vanilla/editing/tests/tolerance_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace tolerance_window_test {

namespace forms = platform::forms;
namespace m = TREVAST_MODULE;

class ToleranceWindow : public tolerance_testing::ToleranceTest {
protected:
    void SetUp() override {
        ToleranceTest::SetUp();
        m::aForm = window_.get();
    }
    // The window shown modally as its callers show it, `inside` run while it is up (which
    // must end it); false when it never came up.
    bool ShowModal(const std::function<void(frmTolerance&)>& inside) {
        bool shown = false;
        answerModal<frmTolerance>([&](frmTolerance& t) {
            shown = true;
            inside(t);
        });
        TOPMOST_MODULE::ShowTopmostModal(Window());
        return shown;
    }
    struct Place {
        double left, top, width, height;
        bool operator==(const Place&) const = default;
    };
    static Place PlaceOf(forms::Form& f) { return {f.Left(), f.Top(), f.Width(), f.Height()}; }
    // The texts of a kind of widget inside the card, in the order the card holds them.
    template <class W>
    static std::vector<std::string> Texts(forms::PictureBox& card) {
        std::vector<std::string> texts;
        for (W* w : card.widget()->findChildren<W*>()) texts.push_back(w->text().toStdString());
        return texts;
    }
};

TEST_F(ToleranceWindow, EachCardShowsItsMessageAndItsButtonsAnswer) {
    const struct {
        const char* word;
        const char* card;
        std::vector<std::string> message;
        std::vector<std::pair<const char*, const char*>> buttons;  // name, caption; the first accepts
    } cases[] = {
        {"Intersection", "intersectionToleranceCard",
         {"The intersecting angle is less than the minimum permitted value of 30 degrees."},
         {{"Command11", "Accept"}, {"Command9", "Cancel"}}},
        {"Centroid", "centroidToleranceCard", {"The triangle of error is out of tolerance."},
         {{"Command13", "Accept"}, {"Command12", "Cancel"}}},
        {"Plus", "plusToleranceCard", {"The limitations for Plus measurements have been exceeded."},
         {{"Command1", "Accept"}, {"Command2", "Cancel"}}},
        {"Baseline", "baselineToleranceCard", {"Base line extension > 1/3 base length."},
         {{"cmdExbApply", "Accept"}, {"cmdExbApplyAndClose", "Cancel"}}},
        {"Rectangle", "rectangleToleranceCard", {"Offset side > baseline."},
         {{"Command5", "Accept"}, {"Command6", "Cancel"}}},
        {"Alignment", "alignmentToleranceCard",
         {"The alignment is not within tolerance.", "Do you wish to equate the measurement",
          "and continue, or cancel the operation ?", "Alignment:", "", "metres", "Map Measurement:", "",
          "metres", "Difference:", "", "metres"},
         {{"Command3", "Equate"}, {"Command4", "Cancel"}}},
        {"General", "generalToleranceCard", {"This measurement is Out of Tolerance."}, {{"Command10", "OK"}}},
        {"Offset", "offsetToleranceCard", {"Offset distance exceeds tolerance."},
         {{"cmdExaApply", "Accept"}, {"cmdExaApplyAndClose", "Cancel"}}},
        {"Parallel", "parallelToleranceCard", {"Parallel offset exceeds tolerance."},
         {{"Command7", "Accept"}, {"Command8", "Cancel"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        for (std::size_t b = 0; b < c.buttons.size(); ++b) {
            const bool accepts = b == 0;
            m::ToleranceAccepted = !accepts;
            Window().Signal().setText(c.word);
            EXPECT_EQ(Window().Signal().Text(), "");
            ASSERT_TRUE(ShowModal([&](frmTolerance& t) {
                forms::PictureBox& card = *t.Card(c.word);
                EXPECT_EQ(card.Name(), c.card);
                EXPECT_EQ(t.CurrentCard(), c.word);
                EXPECT_EQ(Texts<QLabel>(card), c.message);
                std::vector<std::string> captions = Texts<QPushButton>(card);
                ASSERT_EQ(captions.size(), c.buttons.size());
                for (std::size_t i = 0; i < captions.size(); ++i) {
                    EXPECT_EQ(captions[i], c.buttons[i].second);
                    EXPECT_EQ(t.Button(c.buttons[i].first).Caption(), c.buttons[i].second);
                }
                // Pressed as the user presses it.
                static_cast<QPushButton*>(t.Button(c.buttons[b].first).widget())->click();
            }));
            EXPECT_EQ(m::ToleranceAccepted, accepts) << c.buttons[b].first;
            EXPECT_FALSE(Window().Visible());
        }
    }
}

// The word is compared in upper case; an unknown word (or none) changes nothing; the box is
// empty again after each.
TEST_F(ToleranceWindow, SignalWordsInAnyCase) {
    Window().Signal().setText("PLUS");
    const struct {
        const char* word;
        const char* card;  // the card in front after it
    } cases[] = {
        {"Baseline", "Baseline"}, {"plus", "Plus"},     {"BASELINE", "Baseline"}, {"gEnErAl", "General"},
        {"Nonsense", "General"},  {"", "General"},      {"Alignments", "General"}, {"offset", "Offset"},
        {"Units", "Offset"},      {"uNITS", "Offset"},  {"PARALLEL", "Parallel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string before = Window().CurrentCard();
        const Place placed = PlaceOf(Window());
        Window().Signal().setText(c.word);
        EXPECT_EQ(Window().Signal().Text(), "");
        EXPECT_EQ(Window().CurrentCard(), c.card);
        if (before == c.card) {
            EXPECT_EQ(PlaceOf(Window()), placed) << "nothing moved";
        }
    }
}

// UNITS in any case names the current unit beside the three values and leaves the card, its
// size and its place as they were.
TEST_F(ToleranceWindow, UnitsRefreshesTheCaptionsOnly) {
    EXPECT_EQ(Window().alignmentDistanceLabel().Caption(), "metres") << "named at load";
    Window().Signal().setText("Plus");
    const Place placed = PlaceOf(Window());
    const struct {
        std::int16_t unit;
        const char* word;
        const char* caption;
    } cases[] = {{units::DISTANCE_FEET, "units", "feet"},
                 {units::DISTANCE_MILLIMETERS, "UNITS", "mm"},
                 {units::DISTANCE_METERS, "UnItS", "metres"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        units().SetDistanceUnits(c.unit);
        Window().Signal().setText(c.word);
        for (forms::Label* label : {&Window().alignmentDistanceLabel(), &Window().measuredDistanceLabel(), &Window().diffDistanceLabel()})
            EXPECT_EQ(label->Caption(), c.caption) << label->Name();
        EXPECT_EQ(Window().CurrentCard(), "Plus");
        EXPECT_EQ(PlaceOf(Window()), placed);
    }
}

// Each card word fits the window to its card and centres it over the form aForm holds then,
// also when the card is already in front; the general card stands 210 twips higher.
TEST_F(ToleranceWindow, EveryCardWordCentresOverAForm) {
    frmDimension& dimension = Dimension();
    dimension.Load();
    dimension.Move(300, 7200);
    for (std::string_view word : frmTolerance::CardNames) {
        SCOPED_TRACE(word);
        for (forms::Form* over : {static_cast<forms::Form*>(window_.get()), static_cast<forms::Form*>(&dimension)}) {
            m::aForm = over;
            Window().Signal().setText(std::string(word));
            forms::PictureBox& card = *Window().Card(word);
            EXPECT_EQ(Window().CurrentCard(), word);
            EXPECT_DOUBLE_EQ(Window().ScaleWidth(), card.Width());
            EXPECT_DOUBLE_EQ(Window().ScaleHeight(), card.Height());
            EXPECT_EQ(card.Left(), 0);
            EXPECT_EQ(card.Top(), 0);
            EXPECT_DOUBLE_EQ(Window().Left(), over->Left() + over->Width() / 2 - Window().Width() / 2);
            EXPECT_DOUBLE_EQ(Window().Top(),
                             over->Top() + over->Height() / 2 - Window().Height() / 2 - (word == "General" ? 210 : 0));
        }
    }
}

// Every end of the window answers: after an Accept, a later check ended by the close box or
// by the window's unload reads Cancel. The close box keeps the window loaded with its card,
// size and place; an unload while hidden leaves the answer given.
TEST_F(ToleranceWindow, AnEarlierAcceptNeverAnswersALaterCheck) {
    const struct {
        const char* name;
        std::function<void(frmTolerance&)> end;
        bool staysLoaded;
    } cases[] = {
        {"close box", [](frmTolerance& t) { t.closeFromControlMenu(); }, true},
        {"close button of the window", [](frmTolerance& t) { t.widget()->close(); }, true},
        {"unloaded while shown", [](frmTolerance& t) { t.Unload(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t check = 2;
        answerModal<frmTolerance>([](frmTolerance& t) { t.Button("cmdExaApply").setValue(true); });
        m::ShowTolerance(check, 1000, 1010);
        ASSERT_TRUE(m::ToleranceAccepted);
        const Place placed = PlaceOf(Window());
        check = 9;
        bool shown = false;
        answerModal<frmTolerance>([&](frmTolerance& t) {
            shown = true;
            c.end(t);
        });
        m::ShowTolerance(check, 1000, 1010);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(m::ToleranceAccepted);
        EXPECT_EQ(Window().loaded(), c.staysLoaded);
        if (c.staysLoaded) {
            EXPECT_FALSE(Window().Visible());
            EXPECT_EQ(Window().CurrentCard(), "Centroid");
            EXPECT_NE(PlaceOf(Window()), placed) << "centred over the main window now";
        }
        Window().Unload();
    }
    answerModal<frmTolerance>([](frmTolerance& t) { t.Button("Command10").setValue(true); });
    std::int32_t general = 5;
    m::ShowTolerance(general, 1000, 1010);
    ASSERT_TRUE(m::ToleranceAccepted);
    Window().Unload();
    EXPECT_TRUE(m::ToleranceAccepted) << "not shown: nothing to answer";
}

// Loaded, the window has no title and the main window as its owner.
TEST_F(ToleranceWindow, LoadedOwnedByTheMainWindow) {
    EXPECT_EQ(Window().Caption(), "");
    EXPECT_EQ(static_cast<platform::win::HWND>(platform::win::GetWindowLong(Window().hWnd(), platform::win::GWL_HWNDPARENT)),
              window_->hWnd());
}

TEST_F(ToleranceWindow, TheGeneralAndPlusCardsPictures) {
    for (const char* word : {"General", "Plus"}) {
        SCOPED_TRACE(word);
        Window().Signal().setText(word);
        ShowModal([&](frmTolerance& t) {
            forms::doEvents();
            EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(t.widget()),
                                                         std::string("tolerance_") + (word[0] == 'G' ? "general" : "plus")));
            t.closeFromControlMenu();
        });
    }
}

}  // namespace tolerance_window_test
