// The month calendar. Value is a date (DATE, days since 30 December 1899) or Null while no
// day is chosen; Day, Month and Year are 0 then. A day the user clicks or moves to with the
// keys raises SelChange when the chosen day changes; a click then raises DateClick with the
// date and Click; moving to another month or
// year without choosing a day raises NewMonthYear and keeps Value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/com/variant.h"
#include "platform/forms/control.h"

class QCalendarWidget;

namespace platform::forms {

class PLATFORM_FORMS_API Calendar : public Control {
public:
    Calendar(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "MonthView"; }

    // A VT_DATE, or VT_NULL while no day is chosen. Setting Null clears the choice; anything
    // else converts to a date (13 for what does not, 380 outside the dates the calendar shows).
    Variant Value() const;
    void setValue(const Variant& v);
    std::int16_t Day() const;
    std::int16_t Month() const;
    std::int16_t Year() const;
    // Today's date, whole days.
    DATE Today() const;
    // Repaints the calendar.
    void Refresh();
    QCalendarWidget* calendarWidget() const { return cal_; }

    Event<> Click, SelChange;
    Event<DATE> DateClick;
    Event<std::int16_t, std::int16_t> NewMonthYear;  // the year and month now shown

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<Calendar>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    void choose(std::optional<DATE> day);
    void select(DATE day);
    void clicked(DATE day);
    QCalendarWidget* cal_;
    std::optional<DATE> value_;
};

}  // namespace platform::forms
