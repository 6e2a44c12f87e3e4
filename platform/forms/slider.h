// The slider (TypeName "Slider"): 32-bit Min, Max and Value (a value outside the range
// raises 380; a range that leaves the value out moves it to the nearest end), tick marks
// every TickFrequency. Change follows a different Value from code, keys, a page click and
// the end of a drag; Scroll follows each move of a drag; MouseDown comes before the press
// moves the value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/control.h"

class QSlider;

namespace platform::forms {

class PLATFORM_FORMS_API Slider : public Control {
public:
    Slider(Form& form, std::string name, Control* container);
    ~Slider() override;
    std::string typeName() const override { return "Slider"; }

    std::int32_t Min() const { return min_; }
    void setMin(std::int32_t v);
    std::int32_t Max() const { return max_; }
    void setMax(std::int32_t v);
    std::int32_t Value() const { return value_; }
    void setValue(std::int32_t v);
    std::int32_t SmallChange() const { return smallChange_; }
    void setSmallChange(std::int32_t v);
    std::int32_t LargeChange() const { return largeChange_; }
    void setLargeChange(std::int32_t v);
    std::int32_t TickFrequency() const { return tickFrequency_; }
    void setTickFrequency(std::int32_t v);
    QSlider* slider() const { return slider_; }

    Event<> Change, Scroll;
    // Button, shift, x and y in twips over the slider.
    Event<std::int16_t, std::int16_t, float, float> MouseDown;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<Slider>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    friend class SliderMouseFilter;
    void applyRange();
    void change(std::int32_t v);
    QSlider* slider_;
    std::unique_ptr<QObject> filter_;
    std::int32_t min_ = 0, max_ = 10, value_ = 0, smallChange_ = 1, largeChange_ = 5, tickFrequency_ = 1;
    std::int32_t dragStart_ = 0;
};

}  // namespace platform::forms
