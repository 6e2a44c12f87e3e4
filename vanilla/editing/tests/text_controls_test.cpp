// The text editor's style controls on the real editor form: mouse presses on the alignment
// picker and the rotation dial as Qt delivers them, the spinners' events, typed angles and
// heights answered in the input panel, "Orientate To Taps" over the engine document's taps,
// the marker's pixels read from the picture and the dial against its golden pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "lib/units/UNITS.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

// Over the real main window and document, as the editor opens in the program.
class TextControls : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        ASSERT_NO_FATAL_FAILURE(mainwin_testing::RegisterServerModule(FORMWIDGETS_MODULE_FILE));
        Units().setCurrentDistanceUnits(units::DISTANCE_MILLIMETERS);
        Units().setCurrentAngleUnits(units::ANGLE_DEGREES);
        editor_ = &forms::ThisModule().instance<frmTextCreateEdit>();
        editor_->Show();
        editor_->InitStyleControls();
        editor_->Dirty = false;
    }
    void TearDown() override {
        if (editor_) editor_->Unload();
        Units().setCurrentDistanceUnits(units::DISTANCE_METERS);
        Units().setCurrentAngleUnits(units::ANGLE_DEGREES);
        MainWindowTest::TearDown();
    }
    static units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }
    frmTextCreateEdit& E() { return *editor_; }
    // A left-button mouse event at a point of the box's own scale.
    static void Mouse(forms::PictureBox& box, QEvent::Type type, double x, double y) {
        QWidget* w = box.widget();
        const QPointF at((x - box.ScaleLeft()) * w->width() / box.ScaleWidth(),
                         (y - box.ScaleTop()) * w->height() / box.ScaleHeight());
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    static void Spin(forms::HostedControl& spinner, std::int16_t index, bool up) {
        std::vector<Variant> args{Variant(1.0f)};
        spinner.ObjectEvent.raise(index, up ? "SpinUp" : "SpinDown", args);
    }
    // The next input panel answered with the text (OK) or cancelled (empty text).
    void AnswerPanel(const std::string& text, bool* opened = nullptr) {
        answerModal<frmPopupIP>([text, opened](frmPopupIP& panel) {
            if (opened) *opened = true;
            if (text.empty()) {
                panel.cmdCancel().setValue(true);
            } else {
                panel.setEditText(text);
                panel.cmdOK().setValue(true);
            }
        });
    }
    frmTextCreateEdit* editor_ = nullptr;
};

TEST(TextAlignment, IndexAndAlignmentPairsBothWays) {
    const std::int16_t h[] = {0, 0, 0, 1, 1, 1, 2, 2, 2}, v[] = {0, 2, 3, 0, 2, 3, 0, 2, 3};
    for (std::int16_t k = 0; k < 9; ++k) {
        EXPECT_EQ(frmTextCreateEdit::HAlignOf(k), h[k]) << k;
        EXPECT_EQ(frmTextCreateEdit::VAlignOf(k), v[k]) << k;
        EXPECT_EQ(frmTextCreateEdit::AlignIndexOf(h[k], v[k]), k) << k;
    }
    // Baseline shows the middle row; an unknown horizontal value the centre column.
    EXPECT_EQ(frmTextCreateEdit::AlignIndexOf(0, 1), 1);
    EXPECT_EQ(frmTextCreateEdit::AlignIndexOf(2, 1), 7);
    EXPECT_EQ(frmTextCreateEdit::AlignIndexOf(5, 3), 5);
}

// Presses on the picker: the first point within 6 pixels each way, in index order.
TEST_F(TextControls, PressesOnThePickerSelectTheFirstPointInReach) {
    struct Case {
        double x, y;
        std::int16_t selected;
        bool dirty;
    };
    const Case cases[] = {
        {5, 14, 1, false},   // the index the editor loads with: nothing changes
        {5, 19, 0, true},    // within reach of 0 and 1: 0 comes first
        {11, 14, 0, false},  // 6 pixels away in x is out of reach
        {71, 5, 8, true},  {40, 12, 4, true},
    };
    for (const Case& c : cases) {
        E().Dirty = false;
        Mouse(E().picAlign(), QEvent::MouseButtonPress, c.x, c.y);
        Mouse(E().picAlign(), QEvent::MouseButtonRelease, c.x, c.y);
        EXPECT_EQ(E().AlignIndex, c.selected) << c.x << "," << c.y;
        EXPECT_EQ(E().Dirty, c.dirty) << c.x << "," << c.y;
    }
}

// The marker is 21 red pixels (a 5 x 5 square without its corners); moving it leaves silver.
TEST_F(TextControls, TheMarkerIsTwentyOneRedPixels) {
    const auto redAround = [&](std::int16_t k) {
        const platform::gdi::Image& image = E().picAlign().image();
        int red = 0;
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy)
                if ((image.pixel(frmTextCreateEdit::kAlignX(k) + dx, frmTextCreateEdit::kAlignY(k) + dy) &
                     0xFFFFFF) == 0xFF0000)
                    ++red;
        return red;
    };
    E().SetAlignIndex(6);
    EXPECT_EQ(redAround(6), 21);
    const platform::gdi::Image& image = E().picAlign().image();
    EXPECT_NE(image.pixel(frmTextCreateEdit::kAlignX(6) + 2, frmTextCreateEdit::kAlignY(6) + 2) & 0xFFFFFF, 0xFF0000u);
    E().SetAlignIndex(2);
    EXPECT_EQ(redAround(6), 0);
    EXPECT_EQ(E().picAlign().image().pixel(frmTextCreateEdit::kAlignX(6), frmTextCreateEdit::kAlignY(6)) & 0xFFFFFF,
              0xC0C0C0u);
    EXPECT_EQ(redAround(2), 21);
}

// The angle's spinner: a step of one unit (0.02 radian in radians), a wrap at the bottom only.
TEST_F(TextControls, TheAngleSpinnerStepsWithoutATopWrap) {
    struct Case {
        units::AngleType unit;
        double from;
        bool up;
        double to;
    };
    const double radianStep = 0.02 * 180 / units::kPi;
    const Case cases[] = {
        {units::ANGLE_DEGREES, 0, false, 359},     {units::ANGLE_DEGREES, 359.6, true, 361},
        {units::ANGLE_DEGREES, 45.2, true, 46},    {units::ANGLE_RADIANS, 0, true, radianStep},
        {units::ANGLE_RADIANS, 10, true, 10 * radianStep},  // 10.0 + 1.146 snaps to 9 steps + 1
    };
    for (const Case& c : cases) {
        Units().setCurrentAngleUnits(c.unit);
        E().Angle = c.from;
        E().Dirty = false;
        Spin(E().spnRotate(), -1, c.up);
        EXPECT_NEAR(E().Angle, c.to, 1e-9) << c.from << (c.up ? " up" : " down");
        EXPECT_TRUE(E().Dirty);
    }
}

// Dragging on the dial turns it to the pointer's direction, snapped to whole steps; a press
// beside the dial (where the angle is printed) does not drag, and only there a double-click
// asks for an angle.
TEST_F(TextControls, TheDialTurnsByDragAndTakesATypedAngleBesideIt) {
    forms::PictureBox& dial = E().picRotate();
    Mouse(dial, QEvent::MouseButtonPress, 50, 0);
    Mouse(dial, QEvent::MouseMove, 50, 50);
    EXPECT_NEAR(E().Angle, 45, 1e-9);
    Mouse(dial, QEvent::MouseMove, 0, -60);
    EXPECT_NEAR(E().Angle, 270, 1e-9);
    EXPECT_TRUE(E().Dirty);
    Mouse(dial, QEvent::MouseButtonRelease, 0, -60);
    Mouse(dial, QEvent::MouseMove, 60, 0);
    EXPECT_NEAR(E().Angle, 270, 1e-9);

    Units().setCurrentAngleUnits(units::ANGLE_RADIANS);
    Mouse(dial, QEvent::MouseButtonPress, 50, 0);
    Mouse(dial, QEvent::MouseMove, 50, 50);
    const double step = 0.02 * 180 / units::kPi;
    EXPECT_NEAR(E().Angle, std::floor(45 / step + 0.5) * step, 1e-9);
    Mouse(dial, QEvent::MouseButtonRelease, 50, 50);
    Units().setCurrentAngleUnits(units::ANGLE_DEGREES);

    bool opened = false;
    AnswerPanel("12", &opened);
    Mouse(dial, QEvent::MouseButtonPress, 50, 0);
    Mouse(dial, QEvent::MouseButtonRelease, 50, 0);
    Mouse(dial, QEvent::MouseButtonDblClick, 50, 0);
    Mouse(dial, QEvent::MouseButtonRelease, 50, 0);
    EXPECT_FALSE(opened);
    Mouse(dial, QEvent::MouseButtonPress, 250, 40);
    Mouse(dial, QEvent::MouseButtonRelease, 250, 40);
    Mouse(dial, QEvent::MouseButtonDblClick, 250, 40);
    Mouse(dial, QEvent::MouseButtonRelease, 250, 40);
    EXPECT_TRUE(opened);
    EXPECT_NEAR(E().Angle, 12, 1e-9);
}

// The height spinners: 0.1 and 1.0 of the user's unit, held within 100 mm .. 1000 m.
TEST_F(TextControls, TheHeightSpinnersStepWithinTheLimits) {
    Units().setCurrentDistanceUnits(units::DISTANCE_METERS);
    struct Case {
        const char* from;
        std::int16_t index;
        bool up;
        const char* to;
        double mm;
    };
    const Case cases[] = {
        {"2", 0, true, "2.10", 2100},     {"0.5", 1, false, "0.10", 100}, {"999.5", 1, true, "1000.00", 1000000},
        {"3", 1, true, "4.00", 4000},     {"abc", 0, true, "0.10", 100},
    };
    for (const Case& c : cases) {
        E().txtHeight().setText(c.from);
        E().Dirty = false;
        Spin(E().spnHeight()(c.index), c.index, c.up);
        EXPECT_EQ(E().txtHeight().Text(), c.to) << c.from;
        EXPECT_NEAR(E().HeightMM, c.mm, 1e-6) << c.from;
        EXPECT_TRUE(E().Dirty);
    }
    // Typed heights out of range keep the limits; a change of units shows the height again.
    E().txtHeight().setText("0.01");
    EXPECT_NEAR(E().HeightMM, 100, 1e-9);
    E().txtHeight().setText("2.5");
    Units().setCurrentDistanceUnits(units::DISTANCE_MILLIMETERS);
    E().RefreshStyleUnits();
    EXPECT_EQ(vb::Val(E().txtHeight().Text()), 2500);
    EXPECT_EQ(E().lblUnits().Caption(), vb::CStr(Units().GetDistanceUnitsTxtShort()));
}

TEST_F(TextControls, ADoubleClickOnTheHeightTakesATypedHeight) {
    AnswerPanel("350");
    E().txtHeight().DblClick.raise(-1);
    EXPECT_EQ(E().txtHeight().Text(), "350");
    EXPECT_NEAR(E().HeightMM, 350, 1e-9);
    AnswerPanel("");
    E().txtHeight().DblClick.raise(-1);
    EXPECT_EQ(E().txtHeight().Text(), "350");
}

TEST_F(TextControls, OrientateToTapsTakesTheLastTwoTapsOrSaysTwoAreNeeded) {
    const com::Late document(TREVAST_MODULE::MapDocument);
    answerNextMessage(1, "Two taps are needed");
    E().cmdToTaps().setValue(true);
    EXPECT_EQ(E().Angle, 0);
    EXPECT_FALSE(E().Dirty);
    for (const auto& [x, y] : {std::pair{1000.0, 1000.0}, std::pair{2000.0, 2732.0508}})
        document.call("TapAt", {Variant(x), Variant(y), Variant(0.0)});
    E().cmdToTaps().setValue(true);
    EXPECT_NEAR(E().Angle, std::floor(std::atan2(1732.0508, 1000.0) * 180 / units::kPi * 10) / 10, 0.05);
    EXPECT_TRUE(E().Dirty);
    EXPECT_EQ(vb::CLng(document.get("TapCount")), 0);
}

// The dial at 0, 30 and 90 degrees.
TEST_F(TextControls, TheDialMatchesItsGoldenPictures) {
    for (const int angle : {0, 30, 90}) {
        E().Angle = angle;
        E().DrawDial();
        E().picRotate().Refresh();
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(E().picRotate().widget()),
                                                     "text_dial_" + std::to_string(angle)))
            << angle;
    }
}

}  // namespace
