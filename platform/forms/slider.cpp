/*
 * Keeps a 32-bit value and its range in step with a QSlider and tells a drag from other moves.
 * While the thumb is held, valueChanged stores each value and raises Scroll, and the release
 * raises Change if the value differs from the one at the press. Other moves, and writes from code,
 * go through change(), which raises Change at once. An event filter raises MouseDown before the
 * widget handles the press. Writes to the widget block its signals, so they do not come back as
 * the user's moves.
 */
#include "platform/forms/slider.h"

#include <algorithm>

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>

#include "platform/forms/forms_internal.h"
#include "platform/vb/error.h"

namespace platform::forms {

// The press reaches the handler before the slider moves its value.
class SliderMouseFilter : public QObject {
public:
    explicit SliderMouseFilter(Slider& s) : slider_(s) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress) return false;
        const auto& m = *static_cast<QMouseEvent*>(e);
        // Qt gives the position in pixels; this factor turns it into twips divided by the
        // control's scale.
        const double unit = kTwipsPerPixel / slider_.scale();
        slider_.MouseDown.raise(slider_.indexOrNone(), detail::mouseButtonOf(m), detail::shiftOf(m.modifiers()),
                                static_cast<float>(m.position().x() * unit), static_cast<float>(m.position().y() * unit));
        // False lets the press go on to the slider; true would swallow it and the thumb would not
        // move.
        return false;
    }

private:
    Slider& slider_;
};

Slider::Slider(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setTickPosition(QSlider::TicksBelow);
    // The widget gets only a plain pointer to the filter; filter_ owns it.
    filter_ = std::make_unique<SliderMouseFilter>(*this);
    slider_->installEventFilter(filter_.get());
    // Signals reach us only from the user: code writes block them.
    QObject::connect(slider_, &QSlider::sliderPressed, slider_, [this] { dragStart_ = value_; });
    // Only a held thumb counts as a drag. Keys and page clicks arrive with the slider not down and
    // take the change() path.
    QObject::connect(slider_, &QSlider::valueChanged, slider_, [this](int v) {
        if (slider_->isSliderDown()) {
            if (v == value_) return;
            value_ = v;
            Scroll.raise(indexOrNone());
        } else {
            change(v);
        }
    });
    // Pressed at 3 and dragged through 4 to 5, the slider raises Scroll twice and Change once,
    // here. Dragged back to 3 before the release, it raises no Change.
    QObject::connect(slider_, &QSlider::sliderReleased, slider_, [this] {
        if (value_ != dragStart_) Change.raise(indexOrNone());
    });
    setWidget(slider_);
    setWidth(2400 / scale());
    setHeight(630 / scale());
    applyRange();
}

// The widget goes after the slider's members (with the control's base): its last signals
// find no slider. A deleted filter leaves the widget's filters by itself.
Slider::~Slider() {
    // The lambdas were connected with slider_ as both sender and context, so this one call drops
    // them all. It needs a live widget, hence the check.
    if (widget()) QObject::disconnect(slider_, nullptr, slider_, nullptr);
}

void Slider::applyRange() {
    // setRange() may clamp the widget's value and emit valueChanged; unblocked, that would raise
    // Change in the middle of the update.
    QSignalBlocker block(slider_);
    slider_->setRange(std::min(min_, max_), std::max(min_, max_));
    slider_->setInvertedAppearance(max_ < min_);
    slider_->setInvertedControls(max_ < min_);
    slider_->setSingleStep(smallChange_);
    slider_->setPageStep(largeChange_);
    slider_->setTickInterval(tickFrequency_);
    slider_->setValue(value_);
}

namespace {
bool within(std::int32_t v, std::int32_t a, std::int32_t b) { return v >= std::min(a, b) && v <= std::max(a, b); }
}  // namespace

void Slider::setMin(std::int32_t v) {
    min_ = v;
    applyRange();
    if (!within(value_, min_, max_)) change(std::clamp(value_, std::min(min_, max_), std::max(min_, max_)));
}

// The range is applied before the value is checked: with Value 7 in 0..10, Max = 5 moves Value to
// 5 and raises Change once.
void Slider::setMax(std::int32_t v) {
    max_ = v;
    applyRange();
    if (!within(value_, min_, max_)) change(std::clamp(value_, std::min(min_, max_), std::max(min_, max_)));
}

void Slider::setValue(std::int32_t v) {
    if (!within(v, min_, max_)) vb::raise(vb::err::InvalidProperty);
    change(v);
}

void Slider::setSmallChange(std::int32_t v) {
    // Zero is accepted here, while the scroll bar's steps start at 1.
    if (v < 0) vb::raise(vb::err::InvalidProperty);
    smallChange_ = v;
    applyRange();
}

void Slider::setLargeChange(std::int32_t v) {
    if (v < 0) vb::raise(vb::err::InvalidProperty);
    largeChange_ = v;
    applyRange();
}

void Slider::setTickFrequency(std::int32_t v) {
    // Zero is accepted: Qt then picks the tick spacing from the single and page steps.
    if (v < 0) vb::raise(vb::err::InvalidProperty);
    tickFrequency_ = v;
    applyRange();
}

void Slider::change(std::int32_t v) {
    {
        QSignalBlocker block(slider_);
        slider_->setValue(v);
    }
    if (v == value_) return;
    // Stored before the event, so a handler that reads Value sees the new one, and one that writes
    // the same value again raises nothing.
    value_ = v;
    Change.raise(indexOrNone());
}

// Assigns the fields directly so that copying raises no Change. dragStart_ is left out because
// each press sets it anew.
void Slider::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& s = static_cast<const Slider&>(from);
    Change.setIndexed(s.Change.indexed());
    Scroll.setIndexed(s.Scroll.indexed());
    MouseDown.setIndexed(s.MouseDown.indexed());
    min_ = s.min_;
    max_ = s.max_;
    value_ = s.value_;
    smallChange_ = s.smallChange_;
    largeChange_ = s.largeChange_;
    tickFrequency_ = s.tickFrequency_;
    applyRange();
}

const MemberMap& Slider::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Min", getter<&Slider::Min>, putter<&Slider::setMin>},
        {"Max", getter<&Slider::Max>, putter<&Slider::setMax>},
        {"Value", getter<&Slider::Value>, putter<&Slider::setValue>},
        {"SmallChange", getter<&Slider::SmallChange>, putter<&Slider::setSmallChange>},
        {"LargeChange", getter<&Slider::LargeChange>, putter<&Slider::setLargeChange>},
        {"TickFrequency", getter<&Slider::TickFrequency>, putter<&Slider::setTickFrequency>},
    });
    return table;
}

}  // namespace platform::forms
