// The calendar over a user's year of items, driven as the user drives it:
// choosing days one after another, far dates, hostile titles and dates.
#include "tests/calendar/calendar_world.h"

namespace calendar_test {
namespace {

// Each click on a day of the strip shows that day's first item in the edit
// frame, also when the day list kept the focus from the click before: the
// frame never goes on showing an item of another day.
TEST_F(CalendarTest, EachDayChosenOnTheStripShowsItsOwnFirstItem) {
    std::vector<ItemRow> rows;
    for (int day = 5; day <= 8; ++day)
        for (int h = 9; h <= 11; ++h)
            rows.push_back({.collection = "Agenda", .cat = "Work",
                            .title = QStringLiteral("day %1 at %2").arg(day).arg(h),
                            .dateExpiry = At(day, h, 0)});
    Open_store(rows);
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    for (int label : {2, 3, 5, 4, 2}) {
        const int day = 3 + label;  // label 1 is today, the 4th
        SCOPED_TRACE(day);
        QTest::mouseClick(w->Lab_day[static_cast<size_t>(label)], Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(w->monthview->selectedDate(), At(day).date());
        EXPECT_EQ(w->List_calendar->currentRow(), 0);
        EXPECT_EQ(w->t_item_title->text(), QStringLiteral("day %1 at 9").arg(day));
        EXPECT_EQ(Current_item(w), Item_nr_of(QStringLiteral("day %1 at 9").arg(day)));
    }
}

}  // namespace
}  // namespace calendar_test
