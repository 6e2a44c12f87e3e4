// The slider: its range and values, Change and Scroll from code, keys and drags, MouseDown
// before the value moves.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include "forms_testing.h"
#include "platform/forms/slider.h"

namespace formstest {
namespace {

using SliderTest = FormsTest;

TEST_F(SliderTest, RangeAndValuesWith380Outside) {
    frmBare f(module);
    f.Load();
    auto& s = f.add<Slider>("sld");
    s.Change = [&] { log.push_back("Change " + std::to_string(s.Value())); };
    struct Case {
        std::int32_t min, max, value;
        int error;
    };
    // An error of 0 means the value is accepted. The rows try both ends of a range and one step
    // beyond, values too large for 16 bits, and a range holding a single value.
    const Case cases[] = {
        {0, 10, 10, 0},  {0, 10, 11, 380},       {0, 10, -1, 380},       {-5, 5, -5, 0},
        {0, 100000, 70000, 0}, {0, 100000, 100001, 380}, {1, 1, 1, 0}, {1, 1, 0, 380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " " + std::to_string(c.value));
        // The minimum is first only lowered, then the maximum set, then the minimum raised, so the
        // range is never inverted on the way. From 0..100000 to 1..1 it passes through 0..1.
        s.setMin(std::min(c.min, s.Min()));
        s.setMax(c.max);
        s.setMin(c.min);
        // Read after the range is set, since a new range can itself move the value; a refused put
        // must leave this one.
        const std::int32_t before = s.Value();
        EXPECT_EQ(errorOf([&] { s.put("Value", toVariant(c.value)); }), c.error);
        EXPECT_EQ(s.Value(), c.error ? before : c.value);
        EXPECT_EQ(s.slider()->value(), s.Value());
    }
    // The cases above raised Change too. They end at value 1 in 1..1, so widening to 0..10 moves
    // nothing and logs nothing.
    log.clear();
    s.setMin(0);
    s.setMax(10);
    s.setValue(4);
    s.setValue(4);  // no change, no event
    s.setMax(3);    // the value moves into the range
    EXPECT_EQ(log, (Log{"Change 4", "Change 3"}));
    s.setTickFrequency(2);
    EXPECT_EQ(s.slider()->tickInterval(), 2);
}

TEST_F(SliderTest, KeysAndDragsRaiseChangeAndScroll) {
    frmBare f(module);
    f.Load();
    auto& s = f.add<Slider>("sld");
    f.Move(0, 0, 4000, 1500);
    s.Move(0, 0, 3000, 450);
    s.setMax(10);
    s.setLargeChange(3);
    f.Show();
    QSlider* w = s.slider();
    s.Change = [&] { log.push_back("Change " + std::to_string(s.Value())); };
    s.Scroll = [&] { log.push_back("Scroll " + std::to_string(s.Value())); };
    s.MouseDown = [&](std::int16_t button, std::int16_t, float x, float) {
        // Logging the value inside the handler shows whether it had already moved when MouseDown
        // was raised.
        log.push_back("MouseDown " + std::to_string(button) + " at " + std::to_string(s.Value()) +
                      (x > 0 ? " x" : " 0"));
    };
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &right);
    QKeyEvent page(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &page);
    // Right adds 1 to the starting 0, then Page Up adds LargeChange: 1 + 3 = 4. Keys raise no
    // Scroll.
    EXPECT_EQ(log, (Log{"Change 1", "Change 4"}));
    log.clear();
    // A drag of the handle: Scroll on each move, Change once at the end.
    QStyleOptionSlider option;
    // The option must mirror the widget's range, position and size, because the style computes the
    // handle's rectangle from it; with stale values the press could land beside the handle and
    // start no drag.
    option.initFrom(w);
    option.orientation = Qt::Horizontal;
    option.minimum = w->minimum();
    option.maximum = w->maximum();
    option.sliderPosition = w->sliderPosition();
    option.sliderValue = w->value();
    const QRect handle = w->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, w);
    const QPointF from = handle.center();
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Both moves are measured from the press point, so the handle ends 80 pixels to the right, not
    // 120.
    mouse(QEvent::MouseMove, from + QPointF(40, 0), Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPointF(80, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPointF(80, 0), Qt::NoButton);
    // One MouseDown, at least one Scroll and one Change; stopping here also keeps front and back
    // off an empty log.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "MouseDown 1 at 4 x");
    EXPECT_EQ(log.back(), "Change " + std::to_string(s.Value()));
    EXPECT_GT(s.Value(), 4);
    // Everything between the first and last entry must start with "Scroll "; how many there are
    // depends on the steps the moves cross.
    for (std::size_t i = 1; i + 1 < log.size(); ++i) EXPECT_EQ(log[i].rfind("Scroll ", 0), 0u) << log[i];
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("Change", 0) == 0; }), 1);
}

}  // namespace
}  // namespace formstest
