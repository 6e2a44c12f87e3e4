/*
 * Keeps a 16-bit value, its range and its steps, and has a QScrollBar show them. The range and
 * step setters store a field, then applyRange() pushes the whole state to the bar. Moves by the
 * user and by code both end in change(), which stores the value and raises Change if it differs.
 * Writes to the bar block its signals, so none of them comes back as a user's move.
 */
#include "platform/forms/scrollbar.h"

#include <algorithm>

#include <QScrollBar>
#include <QSignalBlocker>

#include "platform/vb/error.h"

namespace platform::forms {

VScrollBar::VScrollBar(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container) {
    bar_ = new QScrollBar(Qt::Vertical);
    // Without tracking the bar's value follows a drag only when the thumb is let go.
    bar_->setTracking(false);
    QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int v) { change(v); });
    setWidget(bar_);
    setWidth(255 / scale());
    setHeight(1215 / scale());
    applyRange();
}

bool VScrollBar::inRange(int v) const { return v >= std::min(min_, max_) && v <= std::max(min_, max_); }

void VScrollBar::applyRange() {
    QSignalBlocker block(bar_);
    // Qt collapses a range whose maximum lies below its minimum, so the ends go in sorted: Min 100
    // with Max 0 becomes 0..100.
    bar_->setRange(std::min(min_, max_), std::max(min_, max_));
    // Min stays at the top: a bar whose Max is below Min counts down the way it runs.
    bar_->setInvertedAppearance(max_ < min_);
    bar_->setInvertedControls(max_ < min_);
    bar_->setSingleStep(smallChange_);
    bar_->setPageStep(largeChange_);
    // The bar clamps a value_ outside the new range for itself alone; value_ stays as it was until
    // setMin() or setMax() calls change().
    bar_->setValue(value_);
}

void VScrollBar::setMin(std::int16_t v) {
    min_ = v;
    applyRange();
    // A value the new range leaves out moves to its nearest end.
    if (!inRange(value_)) change(std::clamp<int>(value_, std::min(min_, max_), std::max(min_, max_)));
}

// Each setter clamps at once: from 0..10 with Value 5, Min = 100 moves Value to 10, then Max = 200
// moves it to 100, and Change is raised twice.
void VScrollBar::setMax(std::int16_t v) {
    max_ = v;
    applyRange();
    if (!inRange(value_)) change(std::clamp<int>(value_, std::min(min_, max_), std::max(min_, max_)));
}

void VScrollBar::setValue(std::int16_t v) {
    if (!inRange(v)) vb::raise(vb::err::InvalidProperty);
    change(v);
}

void VScrollBar::setSmallChange(std::int16_t v) {
    if (v < 1) vb::raise(vb::err::InvalidProperty);
    smallChange_ = v;
    applyRange();
}

void VScrollBar::setLargeChange(std::int16_t v) {
    if (v < 1) vb::raise(vb::err::InvalidProperty);
    largeChange_ = v;
    applyRange();
}

void VScrollBar::change(int v) {
    {
        QSignalBlocker block(bar_);
        bar_->setValue(v);
    }
    if (v == value_) return;
    // Stored before the event, so a handler reads the new Value. Both ends of the range are
    // 16-bit, so the cast loses nothing.
    value_ = static_cast<std::int16_t>(v);
    Change.raise(indexOrNone());
}

// Assigns the fields directly, since the setters could raise Change on a half-copied range.
void VScrollBar::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& b = static_cast<const VScrollBar&>(from);
    Change.setIndexed(b.Change.indexed());
    min_ = b.min_;
    max_ = b.max_;
    value_ = b.value_;
    smallChange_ = b.smallChange_;
    largeChange_ = b.largeChange_;
    applyRange();
}

const MemberMap& VScrollBar::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Min", getter<&VScrollBar::Min>, putter<&VScrollBar::setMin>},
        {"Max", getter<&VScrollBar::Max>, putter<&VScrollBar::setMax>},
        {"Value", getter<&VScrollBar::Value>, putter<&VScrollBar::setValue>},
        {"SmallChange", getter<&VScrollBar::SmallChange>, putter<&VScrollBar::setSmallChange>},
        {"LargeChange", getter<&VScrollBar::LargeChange>, putter<&VScrollBar::setLargeChange>},
    });
    return table;
}

}  // namespace platform::forms
