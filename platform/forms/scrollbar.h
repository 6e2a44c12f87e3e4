// The vertical scroll bar. Min and Max are 16-bit and Max may lie below Min: the bar then
// runs upside down, Min at the top still. Value outside the range, and SmallChange or
// LargeChange outside 1..32767, raise 380. Change follows a different Value from code, a
// click on an arrow or the page area, and the end of a drag (never the drag itself).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/control.h"

class QScrollBar;

namespace platform::forms {

class PLATFORM_FORMS_API VScrollBar : public Control {
public:
    VScrollBar(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "VScrollBar"; }

    std::int16_t Min() const { return min_; }
    void setMin(std::int16_t v);
    std::int16_t Max() const { return max_; }
    void setMax(std::int16_t v);
    std::int16_t Value() const { return value_; }
    void setValue(std::int16_t v);
    std::int16_t SmallChange() const { return smallChange_; }
    void setSmallChange(std::int16_t v);
    std::int16_t LargeChange() const { return largeChange_; }
    void setLargeChange(std::int16_t v);

    Event<> Change;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<VScrollBar>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    bool inRange(int v) const;
    void applyRange();
    void change(int v);
    QScrollBar* bar_;
    std::int16_t min_ = 0, max_ = 32767, value_ = 0, smallChange_ = 1, largeChange_ = 1;
};

}  // namespace platform::forms
