// The month calendar over a real QCalendarWidget, clicked through its own day grid.
#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>

#include "forms_testing.h"
#include "platform/com/oledate.h"
#include "platform/forms/calendar.h"

namespace formstest {
namespace {

using CalendarTest = FormsTest;

// The conversion's result is dereferenced unchecked, so callers must pass a date that exists.
DATE dateOf(int y, int m, int d) { return *platform::com::ole_date_from_civil({y, m, d}); }

// Presses and lets go on the cell showing `day` of the month on show (days 8 to 20 show once).
void clickDay(QCalendarWidget* cal, int day) {
    // QCalendarWidget offers no accessor for its day grid, so the view is found by type among its
    // children.
    auto* view = cal->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            QModelIndex i = model->index(r, c);
            // Row 0 and column 0 hold the weekday names and week numbers; a week number 14 would
            // otherwise pass for day 14.
            if (model->data(i).toInt() != day || r == 0 || c == 0) continue;
            QPointF at = view->visualRect(i).center();
            for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                // The button state is the one after the event: left held on the press, nothing
                // held on the release. The events go to the viewport, where an item view takes its
                // mouse input.
                QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view->viewport(), &e);
            }
            return;
        }
    // Reached only when the whole grid was searched without a match, as a found cell returns
    // above.
    ADD_FAILURE() << "no cell shows " << day;
}

TEST_F(CalendarTest, NoDayUntilClickedThenDateClickSetsAll) {
    frmBare f(module);
    f.Load();
    auto& cal = f.add<Calendar>("calDate");
    f.Show();
    Log log;
    cal.SelChange = [&] { log.push_back("SelChange"); };
    cal.DateClick = [&](DATE d) { log.push_back("DateClick " + std::to_string(static_cast<int>(d))); };
    cal.Click = [&] { log.push_back("Click"); };
    cal.NewMonthYear = [&](std::int16_t y, std::int16_t m) {
        log.push_back("NewMonthYear " + std::to_string(y) + "/" + std::to_string(m));
    };
    EXPECT_EQ(TypeName(cal), "MonthView");
    // Before any choice Value is Null and the three parts read 0, so a caller can tell "no day"
    // from a real date.
    EXPECT_EQ(cal.Value().vt, VT_NULL);
    for (const char* member : {"Day", "Month", "Year"})
        EXPECT_EQ(fromVariant<std::int16_t>(cal.get(member)), 0) << member;

    // Fixes the month so that the test does not depend on today's date. Clearing the log drops
    // whatever the page change itself raised.
    cal.calendarWidget()->setCurrentPage(2024, 3);
    log.clear();
    clickDay(cal.calendarWidget(), 14);
    const DATE chosen = dateOf(2024, 3, 14);
    // SelChange comes first, then the click events. DateClick carries the whole day number, 45365
    // for 14 March 2024.
    EXPECT_EQ(log, (Log{"SelChange", "DateClick " + std::to_string(static_cast<int>(chosen)), "Click"}));
    EXPECT_EQ(cal.Value().vt, platform::com::VT_DATE);
    EXPECT_EQ(cal.Value().date, chosen);
    EXPECT_EQ(cal.Day(), 14);
    EXPECT_EQ(cal.Month(), 3);
    EXPECT_EQ(cal.Year(), 2024);

    // The same day again is no new choice.
    log.clear();
    clickDay(cal.calendarWidget(), 14);
    EXPECT_EQ(log, (Log{"DateClick " + std::to_string(static_cast<int>(chosen)), "Click"}));

    // Moving a month on keeps the day chosen.
    log.clear();
    // The button is found by the object name Qt gives it inside the calendar. The click changes
    // the page but not the selection, so only NewMonthYear is expected.
    cal.calendarWidget()->findChild<QToolButton*>("qt_calendar_nextmonth")->click();
    EXPECT_EQ(log, (Log{"NewMonthYear 2024/4"}));
    EXPECT_EQ(cal.Value().date, chosen);
    EXPECT_EQ(cal.Day(), 14);

    // A day reached with the keys is chosen without a click.
    log.clear();
    auto* view = cal.calendarWidget()->findChild<QTableView*>();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Keys go to the view itself, not to its viewport as the mouse events do.
    QCoreApplication::sendEvent(view, &right);
    EXPECT_EQ(log, (Log{"SelChange"}));
    // The page shows April while the choice is still 14 March, so the day the key lands on is read
    // back from the widget rather than assumed.
    const QDate moved = cal.calendarWidget()->selectedDate();
    EXPECT_NE(cal.Value().date, chosen);
    EXPECT_EQ(cal.Value().date, dateOf(moved.year(), moved.month(), moved.day()));
}

TEST_F(CalendarTest, ValueFromCodeTodayAndRefresh) {
    frmBare f(module);
    f.Load();
    auto& cal = f.add<Calendar>("calDate");
    int moves = 0, choices = 0;
    cal.NewMonthYear = [&](std::int16_t, std::int16_t) { ++moves; };
    cal.SelChange = [&] { ++choices; };
    // A time of day is dropped; text converts as dates do.
    cal.put("Value", Variant::from_date(dateOf(1999, 12, 31) + 0.75));
    // The added 0.75 is 18:00. Exact equality with the whole day fails if any of it is kept.
    EXPECT_EQ(cal.Value().date, dateOf(1999, 12, 31));
    EXPECT_EQ(cal.calendarWidget()->selectedDate(), QDate(1999, 12, 31));
    // The text is read month first, and 29 February exists in 2000 because that year divides by
    // 400.
    cal.put("Value", Variant::from_utf8("2/29/2000"));
    EXPECT_EQ(cal.Year(), 2000);
    EXPECT_EQ(cal.Month(), 2);
    EXPECT_EQ(cal.Day(), 29);
    // Text that is no date raises 13, and the next check shows that the earlier choice survives
    // the failed write.
    EXPECT_EQ(errorOf([&] { cal.put("Value", Variant::from_utf8("not a date")); }), 13);
    EXPECT_EQ(cal.Day(), 29);
    // Null takes the choice away again, which brings the parts back to 0.
    cal.put("Value", Variant::null());
    EXPECT_EQ(cal.Value().vt, VT_NULL);
    EXPECT_EQ(cal.Year(), 0);
    // Covers every write above, the refused one and the Null included: neither handler may have
    // run.
    EXPECT_EQ((moves + choices), 0) << "code moves no event";

    const QDate today = QDate::currentDate();
    Variant t = cal.get("Today");
    EXPECT_EQ(t.vt, platform::com::VT_DATE);
    EXPECT_EQ(t.date, dateOf(today.year(), today.month(), today.day()));
    EXPECT_NO_THROW(cal.call("Refresh"));
}

}  // namespace
}  // namespace formstest
