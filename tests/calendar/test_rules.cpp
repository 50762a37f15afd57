// The calendar's rules without a window: layout numbers, list lines, date
// prefixes, busy-day counts, day searches and the save's rules.
#include <gtest/gtest.h>

#include <QLocale>

#include "calendar/calendar_rules.h"
#include "calendar/layout.h"
#include "tests/support/world.h"

namespace {

// With the time left out it gives midnight, which the calendar's formatters can treat as a day
// without a time of its own.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// ---- Layout ----------------------------------------------------------------------

TEST(CalendarLayout, ClassTwoAtItsMinimumSize) {
    const CalendarLayout L = Layout_calendar_form(10735, 7295, 2, 1900, 0, 0);
    EXPECT_EQ(L["fra_exp_and_today"].width, 10380);
    EXPECT_EQ(L["list_expired"].width, 4515);
    EXPECT_EQ(L["list_today"].left, 4695);
    EXPECT_EQ(L["list_today"].width, 5515);
    EXPECT_EQ(L["list_expired"].height, 1250);
    EXPECT_EQ(L["list_today"].height, 1250);
    // The day labels touch each other: label n stands at 330 + (n - 1) * 240, so label 40 is at
    // 330 + 39 * 240 = 9690. A change to the label width therefore moves every label after the
    // first.
    EXPECT_EQ(L.lab_day[1].width, 240);
    EXPECT_EQ(L.lab_day[1].left, 330);
    EXPECT_EQ(L.lab_day[40].left, 9690);
    // The buttons step by their width plus a gap: 57 + 1200 + 87 = 1344.
    EXPECT_EQ(L["b_add"].left, 57);
    EXPECT_EQ(L["b_edit"].left, 1344);
    EXPECT_EQ(L["b_add"].width, 1200);
    EXPECT_TRUE(L.full_layout);
    EXPECT_TRUE(L.strip_visible);
    // The window keeps its width less 120 (the classic frame) and fits the edit frame.
    EXPECT_EQ(L.window_width, 10735 - 120);
    EXPECT_EQ(L.window_height, L["fra_edit"].bottom() + 430);
    // The pickers stand one below the other.
    EXPECT_EQ(L["t_date_rem"].left, L["t_date_exp"].left);
    EXPECT_GT(L["t_date_rem"].top, L["t_date_exp"].bottom());
}

// Class one takes its measures from a fixed width of 9335, whatever size is passed in. The three
// widths stand below, at and above it, and each must give the same numbers.
TEST(CalendarLayout, ClassOneHasAFixedSizeAndHidesTheStripAndFields) {
    for (double w : {5000.0, 9335.0, 14000.0}) {
        SCOPED_TRACE(w);
        const CalendarLayout L = Layout_calendar_form(w, w * 0.7, 1, 1900, 30, 45);
        EXPECT_FALSE(L.full_layout);
        EXPECT_FALSE(L.strip_visible);
        EXPECT_EQ(L["fra_exp_and_today"].width, 9335 - 235);
        EXPECT_EQ(L["b_add"].width, 1080);
        EXPECT_EQ(L["t_date_rem"].top, L["t_date_exp"].top);
        EXPECT_EQ(L["t_date_rem"].left, L["t_date_exp"].right() + 200);
        EXPECT_EQ(L["t_item_title"].width, 8650);
        // The calendar frame ends where the hidden strip would begin, so the strip leaves no empty
        // band inside it.
        EXPECT_EQ(L["fra_calendar"].height, L["fra_histo"].top);
        // The 30 is the fifth argument, an extra added to the window's width. The class two test
        // passes 0 there, so only this check would notice it being dropped.
        EXPECT_EQ(L.window_width, 9335 + 30);
    }
}

TEST(CalendarLayout, ClassThreeAndTallerWindows) {
    // The same surplus height over each class's minimum.
    const CalendarLayout two = Layout_calendar_form(10735, 7295 + 200, 2, 1900, 0, 0);
    // The two minimum heights differ by 1360. Of that, 410 goes to the upper lists and 640 to the
    // edit frame, where the content box grows and the expiry picker moves down by the same 640.
    const CalendarLayout three = Layout_calendar_form(10735, 8655 + 200, 3, 1900, 0, 0);
    EXPECT_EQ(three["list_expired"].height - two["list_expired"].height, 410);
    EXPECT_EQ(three["t_date_exp"].top - two["t_date_exp"].top, 640);
    EXPECT_EQ(three["t_item_content"].height - two["t_item_content"].height, 640);
    EXPECT_EQ(three["fra_edit"].height - two["fra_edit"].height, 640);

    // Height above the minimum goes to the upper lists alone: 500 more makes them 500 taller and
    // pushes the calendar and edit frames down by 500.
    const CalendarLayout taller = Layout_calendar_form(10735, 7295 + 500, 2, 1900, 0, 0);
    const CalendarLayout base = Layout_calendar_form(10735, 7295, 2, 1900, 0, 0);
    EXPECT_EQ(taller["list_today"].height - base["list_today"].height, 500);
    EXPECT_EQ(taller["fra_calendar"].top - base["fra_calendar"].top, 500);
    EXPECT_EQ(taller["fra_edit"].top - base["fra_edit"].top, 500);

    // Narrower than the minimum: widened first.
    const CalendarLayout narrow = Layout_calendar_form(8000, 7295, 2, 1900, 0, 0);
    EXPECT_EQ(narrow["fra_exp_and_today"].width, 10380);
}

// ---- Lines ----------------------------------------------------------------------------

TEST(CalendarLines, LineFormatAndItemNumber) {
    // A line is 255 places of text followed by the item number in 8 digits, 263 in all. The 11
    // characters here are filled up to 255, and Calendar_line_visible_text takes the filling and
    // the number off again.
    const QString line = Calendar_list_line(QStringLiteral("10:00 title"), 340);
    EXPECT_EQ(line.size(), 263);
    EXPECT_TRUE(line.endsWith(QStringLiteral("00000340")));
    EXPECT_EQ(Calendar_line_item_nr(line), 340);
    EXPECT_EQ(Calendar_line_visible_text(line), QStringLiteral("10:00 title"));
    // 300 characters are cut to 255 before the number is added. Without the cut the number would
    // not stand in the last 8 places, where Calendar_line_item_nr reads it.
    const QString long_line = Calendar_list_line(QString(300, QLatin1Char('x')), 12);
    EXPECT_EQ(long_line.size(), 263);
    EXPECT_EQ(Calendar_line_item_nr(long_line), 12);
    EXPECT_EQ(Calendar_line_item_nr(QString()), 0);
}

// The last argument switches the whole part on or off. Both texts are trimmed, an empty one drops
// out together with the slash, and when both are empty no brackets remain. The mark "sticky_note"
// is left out as if it were empty. The trailing space parts the brackets from the title.
TEST(CalendarLines, BracketPart) {
    EXPECT_EQ(Calendar_bracket_part(QStringLiteral("1"), QStringLiteral("+7"), true), QStringLiteral("[1 / +7] "));
    EXPECT_EQ(Calendar_bracket_part(QStringLiteral("1"), QStringLiteral("+7"), false), QString());
    EXPECT_EQ(Calendar_bracket_part(QStringLiteral("sticky_note"), QStringLiteral("x"), true), QStringLiteral("[x] "));
    EXPECT_EQ(Calendar_bracket_part(QStringLiteral("   "), QString(), true), QString());
    EXPECT_EQ(Calendar_bracket_part(QStringLiteral(" a "), QString(), true), QStringLiteral("[a] "));
}

class CalendarDates : public ::testing::Test {
protected:
    testsupport::World world;  // C locale: 24-hour clock, short date "d MMM yyyy"
    // Builds the expected date from the default locale, as the C locale's short format is Qt's to
    // define; the tests then check how the parts are joined, not how Qt spells a date.
    QString date(const QDateTime& d) { return QLocale().toString(d.date(), QLocale::ShortFormat); }
};

TEST_F(CalendarDates, FormatCalendarDate) {
    EXPECT_FALSE(Calendar_twelve_hour_clock());
    // The last argument hides a time of midnight: with true, 00:00 gives an empty text or the date
    // alone, with false it is written out. Any other time is shown, after the date in the "short
    // date" form.
    EXPECT_EQ(Format_calendar_date(at(2026, 3, 1, 14, 30), QStringLiteral("time only"), true), QStringLiteral("14:30"));
    EXPECT_EQ(Format_calendar_date(at(2026, 3, 1), QStringLiteral("time only"), true), QString());
    EXPECT_EQ(Format_calendar_date(at(2026, 3, 1), QStringLiteral("time only"), false), QStringLiteral("00:00"));
    EXPECT_EQ(Format_calendar_date(at(2026, 3, 1), QStringLiteral("short date"), true), date(at(2026, 3, 1)));
    EXPECT_EQ(Format_calendar_date(at(2026, 3, 1, 9, 5), QStringLiteral("short date"), true),
              date(at(2026, 3, 1)) + QStringLiteral(" 09:05"));
}

TEST_F(CalendarDates, TwelveHourLocale) {
    // The default locale belongs to the whole process, not to the fixture. The prefix test below
    // expects a 24-hour clock, so the locale has to be back at C by the time it runs.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(Calendar_twelve_hour_clock());
    EXPECT_EQ(Format_calendar_date(at(2026, 3, 1, 14, 30), QStringLiteral("time only"), true), QStringLiteral("02:30 PM"));
    const CalendarPickerFormat f = Calendar_picker_format(true, 12);
    EXPECT_EQ(f.width, 2530);
    EXPECT_EQ(f.pattern, QStringLiteral("MM/dd/yy hh:mm AP"));
    EXPECT_EQ(Calendar_picker_format(false, 10).width, 1900);
    EXPECT_EQ(Calendar_picker_format(false, 11).width, 2200);
}

// The Today list shows a time alone, the other lists the short date too. "(r)" marks a reminder
// still to come and "(R)" one that has passed. With now at 08:00 and the expiry tomorrow at 10:00,
// a reminder at 09:00 shows its own time, "09:00 (r)", while one at 07:00 gives way to the
// expiry's time, "10:00 (R)". An item without an expiry gets no prefix.
TEST_F(CalendarDates, DatePrefixes) {
    const QDateTime now = at(2026, 3, 1, 8, 0);  // today is 1 March
    const QDate today = now.date();
    const QDate other(2026, 3, 5);
    struct Case {
        const char* name;
        CalendarList list;
        QDateTime expiry, remind;
        QDate day;
        QString prefix;
    };
    const Case cases[] = {
        {"today, due 14:30", CalendarList::Today, at(2026, 3, 1, 14, 30), {}, today, QStringLiteral("14:30 ")},
        {"today, due at midnight", CalendarList::Today, at(2026, 3, 1), {}, today, QStringLiteral(" ")},
        {"reminder today ahead of tomorrow's expiry", CalendarList::Today, at(2026, 3, 2, 10, 0),
         at(2026, 3, 1, 9, 0), today, QStringLiteral("09:00 (r) ")},
        {"reminder come", CalendarList::Today, at(2026, 3, 2, 10, 0), at(2026, 3, 1, 7, 0), today,
         QStringLiteral("10:00 (R) ")},
        {"other day, at midnight", CalendarList::Day, at(2026, 3, 5), {}, other, date(at(2026, 3, 5)) + QLatin1Char(' ')},
        {"other day, 10:00", CalendarList::Day, at(2026, 3, 5, 10, 0), {}, other,
         date(at(2026, 3, 5)) + QStringLiteral(" 10:00 ")},
        {"expired", CalendarList::Expired, at(2026, 2, 27, 10, 0), {}, today,
         date(at(2026, 2, 27)) + QStringLiteral(" 10:00 ")},
        {"reminded", CalendarList::Expired, at(2026, 3, 5), at(2026, 2, 28, 9, 0), today,
         date(at(2026, 3, 5)) + QStringLiteral(" (R ") + date(at(2026, 2, 28)) + QStringLiteral(" 09:00) ")},
        {"reminder alone", CalendarList::Day, {}, at(2026, 3, 5, 9, 0), other, QString()},
        {"passed expiry on the day", CalendarList::Day, at(2026, 2, 20, 10, 0), {}, QDate(2026, 2, 20),
         date(at(2026, 2, 20)) + QStringLiteral(" 10:00 ")},
    };
    // The trace names the failing row, and EXPECT_EQ lets the remaining rows run after a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Calendar_date_prefix(c.list, c.expiry, c.remind, c.day, now), c.prefix);
    }
}

// ---- Month view and busy days ---------------------------------------------------------------

TEST(CalendarMonth, FirstCellFollowsTheFirstWeekday) {
    // March 2026 begins on a Sunday.
    EXPECT_EQ(Calendar_first_cell(2026, 3, 2), QDate(2026, 2, 23));  // Monday first
    EXPECT_EQ(Calendar_first_cell(2026, 3, 1), QDate(2026, 2, 22));  // Sunday first: a whole week before
    // The height is 24 times the argument plus 2: 10 gives 242, and each step adds 24.
    EXPECT_EQ(Calendar_list_line_height(10), 242);
    EXPECT_EQ(Calendar_list_line_height(11), 266);
    EXPECT_EQ(Calendar_list_line_height(12), 290);
    EXPECT_EQ(Calendar_list_line_height(9), 218);
}

// Each entry is a day with its number of dates. strip[0] is today and the index counts days from
// there, so the entry two days ahead lands in strip[2]. The one 45 days ahead lies past the strip
// and goes to more. A null QDate sorts before every valid date, so it has to be left out
// explicitly or its 3 would be counted as expired.
TEST(CalendarMonth, BusyCounts) {
    const QDate today(2026, 3, 4);  // a Wednesday
    const std::vector<CalendarDayCount> days = {
        {today.addDays(-1), 1},  // a reminder yesterday
        {today, 2},              // two dates today
        {today.addDays(2), 2},
        {today.addDays(45), 1},  // far ahead
        {QDate(), 3},            // no date: nowhere
    };
    // The last two dates bound the month view's cells, both included: 23 February to 5 April is
    // six weeks. Only days inside them turn bold, which takes in yesterday but not 18 April.
    const CalendarBusyCounts c = Count_busy_days(days, today, QDate(2026, 2, 23), QDate(2026, 4, 5));
    EXPECT_EQ(c.strip[0], 2);
    EXPECT_EQ(c.strip[2], 2);
    EXPECT_EQ(c.strip[1], 0);
    EXPECT_EQ(c.expired, 1);
    EXPECT_EQ(c.more, 1);
    const std::vector<QDate> bold{today.addDays(-1), today, today.addDays(2)};
    EXPECT_EQ(c.bold, bold);
}

// Label 1 is today, so label n is today plus n - 1 days. From Wednesday the 4th, labels 4 and 5
// are Saturday and Sunday, and label 6 is a weekday again.
TEST(CalendarMonth, StripColours) {
    const QDate wednesday(2026, 3, 4);
    EXPECT_EQ(Calendar_strip_color(1, wednesday), 0xC0FFC0);
    EXPECT_EQ(Calendar_strip_color(2, wednesday), 0xFFFFC0);
    EXPECT_EQ(Calendar_strip_color(4, wednesday), 0xE0E0E0);
    EXPECT_EQ(Calendar_strip_color(5, wednesday), 0xE0E0E0);
    EXPECT_EQ(Calendar_strip_color(6, wednesday), 0xFFFFC0);
    EXPECT_EQ(Calendar_strip_color(1, QDate(2026, 3, 7)), 0xC0FFC0);  // today wins over Saturday
}

// The search begins on the day beside the given one, so the start day is never the answer even
// when it is free. Busy days are stepped over one at a time: from Monday, with Tuesday and
// Wednesday taken, it stops at Thursday.
TEST(CalendarMonth, FreeDays) {
    const QDate monday(2026, 3, 2), tuesday(2026, 3, 3), wednesday(2026, 3, 4), thursday(2026, 3, 5);
    EXPECT_EQ(Calendar_next_free_day(monday, {tuesday, wednesday}), thursday);
    EXPECT_EQ(Calendar_next_free_day(monday, {}), tuesday);
    EXPECT_EQ(Calendar_next_free_day(monday, {thursday}), tuesday);
    EXPECT_EQ(Calendar_previous_free_day(thursday, {wednesday, tuesday}), monday);
    EXPECT_EQ(Calendar_previous_free_day(thursday, {}), wednesday);
}

// ---- Save rules -------------------------------------------------------------------------------

TEST(CalendarSaveRules, Validation) {
    const QDateTime e = at(2026, 3, 1, 10, 0);
    // A reminder at the very moment of the expiry is accepted; only a later one is refused. The
    // comparison needs both dates, so an item with just one of them passes.
    EXPECT_EQ(Calendar_validation_message(QStringLiteral("x"), e, e), QString());
    EXPECT_EQ(Calendar_validation_message(QStringLiteral("x"), e, e.addSecs(60)),
              QStringLiteral("Reminder date is later than date expiry."));
    EXPECT_EQ(Calendar_validation_message(QStringLiteral("x"), {}, e), QString());
    EXPECT_EQ(Calendar_validation_message(QStringLiteral("x"), e, {}), QString());
    // A title of blanks counts as empty. The space at the start of the message is part of the
    // expected text.
    EXPECT_EQ(Calendar_validation_message(QStringLiteral("   "), e, {}), QStringLiteral(" Item title should not be empty."));
}

TEST(CalendarSaveRules, Notification) {
    const QDateTime now = at(2026, 3, 1, 9, 0);
    // An earlier time that differs from now, so that a kept notification can be told apart from a
    // fresh one.
    const QDateTime told = at(2026, 2, 1, 9, 0);
    // An expiry already past is stored as notified at once. An invalid result leaves the item
    // still to be told, as with a future expiry or none.
    EXPECT_EQ(Calendar_notified_on_insert(now.addDays(-1), now), now);
    EXPECT_FALSE(Calendar_notified_on_insert(now.addDays(1), now).isValid());
    EXPECT_FALSE(Calendar_notified_on_insert({}, now).isValid());
    // An edit that moves the expiry or the reminder after now clears it.
    EXPECT_FALSE(Calendar_notified_on_update(now.addDays(1), {}, told, now).isValid());
    // The expiry is past here, but the reminder is a minute ahead, and that alone clears the
    // stored time.
    EXPECT_FALSE(Calendar_notified_on_update(now.addDays(-1), now.addSecs(60), told, now).isValid());
    EXPECT_FALSE(Calendar_notified_on_update({}, now.addDays(1), told, now).isValid());
    // A past item keeps its notification time, or gets now.
    EXPECT_EQ(Calendar_notified_on_update(now.addDays(-1), {}, told, now), told);
    EXPECT_EQ(Calendar_notified_on_update(now.addDays(-1), {}, {}, now), now);
    // Without expiry the stored time stays.
    EXPECT_EQ(Calendar_notified_on_update({}, {}, told, now), told);
}

// The code is turned into a count and a unit, with the plural only above one. The digit in "+W2"
// does not show in the name. A code that is not recognised, including a known one with "^" before
// it, gives an empty text.
TEST(CalendarSaveRules, RecurrenceNames) {
    EXPECT_EQ(Recurrence_name(QStringLiteral("+1")), QStringLiteral("1 day"));
    EXPECT_EQ(Recurrence_name(QStringLiteral("+7")), QStringLiteral("7 days"));
    EXPECT_EQ(Recurrence_name(QStringLiteral("+M")), QStringLiteral("1 month"));
    EXPECT_EQ(Recurrence_name(QStringLiteral("+W2")), QStringLiteral("1 week"));
    EXPECT_EQ(Recurrence_name(QStringLiteral("+Y")), QStringLiteral("1 year"));
    EXPECT_EQ(Recurrence_name(QStringLiteral("^+7")), QString());
    EXPECT_EQ(Recurrence_name(QStringLiteral("+x")), QString());
}

}  // namespace
