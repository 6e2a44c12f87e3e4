/*
 * Wraps a QCalendarWidget as a control whose value is an optional day, held beside the widget's
 * own selection. The user's choices arrive as Qt signals and go through select, which raises
 * SelChange only for a new day. The program's choices go from setValue straight to choose, which
 * blocks the widget's signals, so they raise no events.
 */
#include "platform/forms/calendar.h"

#include <cmath>

#include <QCalendarWidget>
#include <QDate>
#include <QSignalBlocker>

#include "platform/com/oledate.h"
#include "platform/vb/error.h"

namespace platform::forms {

namespace {

std::optional<DATE> fromQDate(const QDate& d) {
    if (!d.isValid()) return std::nullopt;
    com::CivilTime t;
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return com::ole_date_from_civil(t);
}

QDate toQDate(DATE d) {
    auto t = com::civil_from_ole_date(std::floor(d));
    // A number with no civil date becomes an invalid QDate, which is what setValue tests for.
    if (!t) return {};
    return QDate(t->year, t->month, t->day);
}

}  // namespace

Calendar::Calendar(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    cal_ = new QCalendarWidget;
    cal_->setGridVisible(true);
    // The widget is also the context object of the connections, so they end with it.
    QObject::connect(cal_, &QCalendarWidget::clicked, cal_, [this](QDate d) {
        if (auto day = fromQDate(d)) clicked(*day);
    });
    // A day chosen by the keys is a choice too, with no click.
    QObject::connect(cal_, &QCalendarWidget::selectionChanged, cal_, [this] {
        if (auto day = fromQDate(cal_->selectedDate())) select(*day);
    });
    QObject::connect(cal_, &QCalendarWidget::currentPageChanged, cal_, [this](int year, int month) {
        NewMonthYear.raise(indexOrNone(), static_cast<std::int16_t>(year), static_cast<std::int16_t>(month));
    });
    setWidget(cal_);
    // The default size is in twips, turned into the control's units by scale: at 15 twips a pixel
    // it is 182 by 158 pixels.
    setWidth(2730 / scale());
    setHeight(2370 / scale());
}

Variant Calendar::Value() const { return value_ ? Variant::from_date(*value_) : Variant::null(); }

void Calendar::setValue(const Variant& v) {
    if (v.vt == VT_NULL) {
        choose(std::nullopt);
        return;
    }
    // change_type converts in place, so it works on a copy and the caller's value keeps its type.
    Variant d(v);
    if (d.change_type(com::VT_DATE) < 0) vb::raise(vb::err::TypeMismatch);
    DATE day = std::floor(d.date);
    // Tested before choose, so a refused date leaves the earlier choice standing.
    if (!toQDate(day).isValid()) vb::raise(vb::err::InvalidProperty);
    choose(day);
}

std::int16_t Calendar::Day() const {
    auto t = value_ ? com::civil_from_ole_date(*value_) : std::nullopt;
    return t ? static_cast<std::int16_t>(t->day) : 0;
}

std::int16_t Calendar::Month() const {
    auto t = value_ ? com::civil_from_ole_date(*value_) : std::nullopt;
    return t ? static_cast<std::int16_t>(t->month) : 0;
}

std::int16_t Calendar::Year() const {
    auto t = value_ ? com::civil_from_ole_date(*value_) : std::nullopt;
    return t ? static_cast<std::int16_t>(t->year) : 0;
}

DATE Calendar::Today() const { return fromQDate(QDate::currentDate()).value_or(0); }

void Calendar::Refresh() { cal_->update(); }

void Calendar::choose(std::optional<DATE> day) {
    value_ = day;
    // Clearing empties value_ only. The widget still shows its selected day, and a click on that
    // day then counts as a new choice.
    if (!day) return;
    // Showing the chosen day's month is no user's move: NewMonthYear stays quiet.
    QSignalBlocker block(cal_);
    cal_->setSelectedDate(toQDate(*day));
}

void Calendar::select(DATE day) {
    // One click can reach here through both selectionChanged and clicked. The second call finds
    // the day already chosen, so SelChange is raised once.
    if (value_ && *value_ == day) return;
    choose(day);
    // Raised after value_ is set, so a handler that reads Value sees the new day.
    SelChange.raise(indexOrNone());
}

void Calendar::clicked(DATE day) {
    // The day Qt shows selected before any choice is no choice of the user's yet.
    select(day);
    // These two follow every valid click, also one on the day already chosen, where SelChange
    // stays quiet.
    DateClick.raise(indexOrNone(), day);
    Click.raise(indexOrNone());
}

// An array's new element takes element 0's handlers.
void Calendar::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& o = static_cast<const Calendar&>(from);
    Click.setIndexed(o.Click.indexed());
    SelChange.setIndexed(o.SelChange.indexed());
    DateClick.setIndexed(o.DateClick.indexed());
    NewMonthYear.setIndexed(o.NewMonthYear.indexed());
}

const MemberMap& Calendar::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Value", [](Object& o, Args) { return static_cast<Calendar&>(o).Value(); },
         [](Object& o, Args, const Variant& v) { static_cast<Calendar&>(o).setValue(v); }},
        {"Day", getter<&Calendar::Day>},
        {"Month", getter<&Calendar::Month>},
        {"Year", getter<&Calendar::Year>},
        {"Today", [](Object& o, Args) { return Variant::from_date(static_cast<Calendar&>(o).Today()); }},
        {"Refresh", nullptr, nullptr, method<&Calendar::Refresh>},
    });
    return table;
}

}  // namespace platform::forms
