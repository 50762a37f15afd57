// The rules of reminders and of the printed calendar: recurrence steps with
// their month and year edges and the catch-up of missed periods, the notice
// lines, the move of an expiry to today, and the report's dates, wrapping and
// order.
#include <gtest/gtest.h>

#include <QLocale>
#include <ctime>

#include "calendar/print_rules.h"
#include "calendar/reminders.h"
#include "tests/support/world.h"

namespace {

QDateTime D(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

TEST(Recurrence, OneStepOfEachCode) {
    struct Case {
        const char* code;
        QDateTime from;
        QDateTime next;  // invalid: no next date
    };
    const Case cases[] = {
        {"+1", D(2026, 3, 4, 14, 30), D(2026, 3, 5, 14, 30)},
        {"+7", D(2026, 3, 30, 9), D(2026, 4, 6, 9)},
        {"+0.5", D(2026, 3, 4, 8), D(2026, 3, 4, 20)},
        {"+2.5", D(2026, 3, 4, 8), D(2026, 3, 6, 20)},
        // Monthly: the same day of the next month that has it.
        {"+M", D(2026, 1, 31, 10), D(2026, 3, 31, 10)},
        {"+m", D(2026, 1, 30), D(2026, 3, 30)},
        {"+M", D(2024, 1, 29), D(2024, 2, 29)},
        {"+M", D(2026, 1, 15), D(2026, 2, 15)},
        {"+M", D(2026, 1, 1), D(2026, 2, 1)},
        {"+M", D(2026, 1, 4), D(2026, 2, 4)},
        {"+M", D(2026, 12, 31), D(2027, 1, 31)},
        {"+M", D(2026, 3, 31), D(2026, 5, 31)},
        // Yearly: the same date; 29 February gives 28 February.
        {"+Y", D(2024, 2, 29, 7), D(2025, 2, 28, 7)},
        {"+y", D(2024, 1, 1), D(2025, 1, 1)},
        {"+Y", D(2025, 3, 10), D(2026, 3, 10)},
        // No next date.
        {"+W", D(2026, 3, 4), {}},
        {"+Wx", D(2026, 3, 4), {}},
        {"+", D(2026, 3, 4), {}},
        {"+Q", D(2026, 3, 4), {}},
        {"+0", D(2026, 3, 4), {}},
        {"+-3", D(2026, 3, 4), {}},
        {"^+7", D(2026, 3, 4), {}},
        {"", D(2026, 3, 4), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        const auto next = Next_occurrence(QString::fromLatin1(c.code), c.from, {}, c.from.addSecs(-60));
        if (!c.next.isValid()) {
            EXPECT_FALSE(next.has_value());
            continue;
        }
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(next->expiry, c.next);
        EXPECT_FALSE(next->remind.isValid());
    }
}

TEST(Recurrence, MissedPeriodsAreSkippedAndTheReminderFollows) {
    const QDateTime now = D(2026, 3, 4, 9);
    // Weekly, 20 days overdue: the first of the series not in the past (tomorrow).
    auto next = Next_occurrence(QStringLiteral("+7"), now.addDays(-20), now.addDays(-21), now);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->expiry, now.addDays(1));
    EXPECT_EQ(next->remind, now);
    // Exactly at now counts as not in the past.
    next = Next_occurrence(QStringLiteral("+1"), now.addDays(-3), {}, now);
    EXPECT_EQ(next->expiry, now);
    // Monthly on the 31st, many months late: only months with a 31st.
    next = Next_occurrence(QStringLiteral("+M"), D(2025, 1, 31, 8), {}, now);
    EXPECT_EQ(next->expiry, D(2026, 3, 31, 8));
    next = Next_occurrence(QStringLiteral("+M"), D(2025, 1, 31, 8), {}, D(2026, 4, 2));
    EXPECT_EQ(next->expiry, D(2026, 5, 31, 8));
    // Yearly, years late.
    next = Next_occurrence(QStringLiteral("+Y"), D(2019, 6, 1, 12), D(2019, 5, 31, 12), now);
    EXPECT_EQ(next->expiry, D(2026, 6, 1, 12));
    EXPECT_EQ(next->remind, D(2026, 5, 31, 12));
    // Yearly on 29 February, years late: a leap year keeps the 29th.
    next = Next_occurrence(QStringLiteral("+Y"), D(2024, 2, 29, 12), D(2024, 2, 28, 12), D(2028, 2, 29, 11));
    EXPECT_EQ(next->expiry, D(2028, 2, 29, 12));
    EXPECT_EQ(next->remind, D(2028, 2, 28, 12));
    next = Next_occurrence(QStringLiteral("+Y"), D(2024, 2, 29, 12), {}, D(2027, 2, 1));
    EXPECT_EQ(next->expiry, D(2027, 2, 28, 12));
    // A far-off small step is computed, not walked.
    next = Next_occurrence(QStringLiteral("+0.01"), D(1990, 1, 1), {}, now);
    ASSERT_TRUE(next);
    EXPECT_GE(next->expiry, now);
    EXPECT_LT(next->expiry, now.addSecs(865));
    // Without an expiry nothing advances.
    EXPECT_FALSE(Next_occurrence(QStringLiteral("+1"), {}, now, now));
}

TEST(Notice, EachTitleOnceWholeLinesIgnoringCase) {
    QString notice;
    EXPECT_TRUE(Add_notice_title(notice, QStringLiteral("Call the bank")));
    EXPECT_FALSE(Add_notice_title(notice, QStringLiteral("call THE bank")));
    // The beginning of a listed title is a title of its own.
    EXPECT_TRUE(Add_notice_title(notice, QStringLiteral("Call")));
    EXPECT_EQ(Notice_text(notice),
              QStringLiteral("Events expired or to be reminded: \r\n\r\n- Call the bank\r\n- Call"));
}

TEST(ExpiryToToday, KeepsTheTimeOfDay) {
    const QDate today(2026, 3, 4);
    EXPECT_EQ(Expiry_moved_to_today(D(2026, 3, 1, 14, 30), today), D(2026, 3, 4, 14, 30));
    EXPECT_EQ(Expiry_moved_to_today(D(2026, 3, 11, 9), today), D(2026, 3, 4, 9));
    EXPECT_EQ(Expiry_moved_to_today(D(2020, 1, 1), today), D(2026, 3, 4));
}

// Rome's clocks go from 02:00 to 03:00 on 29 March 2026: a date moved onto
// that day at a time the clocks skip is the moment as long after the day's
// start, never no date at all (which would store the item without one).
TEST(DaylightSaving, ATimeTheClocksSkipMovesOnAndIsNeverLost) {
    testsupport::World world;  // restores the zone
    qputenv("TZ", "Europe/Rome");
    ::tzset();
    const QDateTime skipped(QDate(2026, 3, 29), QTime(3, 30));
    ASSERT_FALSE(QDateTime(QDate(2026, 3, 29), QTime(2, 30)).isValid()) << "the zone has no change that day";
    EXPECT_EQ(Local_date_time(QDate(2026, 3, 29), QTime(2, 30)), skipped);
    EXPECT_EQ(Local_date_time(QDate(2026, 3, 29), QTime(1, 59)), D(2026, 3, 29, 1, 59));
    EXPECT_EQ(Local_date_time(QDate(2026, 10, 25), QTime(2, 30)), D(2026, 10, 25, 2, 30));
    EXPECT_EQ(Expiry_moved_to_today(D(2026, 3, 20, 2, 30), QDate(2026, 3, 29)), skipped);
    struct Case {
        const char* code;
        QDateTime from;
        QDateTime next;
    };
    const Case cases[] = {
        {"+1", D(2026, 3, 28, 2, 30), skipped},
        {"+7", D(2026, 3, 22, 2, 30), skipped},
        {"+M", D(2026, 2, 28, 2, 30), QDateTime(QDate(2026, 3, 28), QTime(2, 30))},
        {"+M", D(2026, 1, 29, 2, 30), skipped},  // February has no 29th
        {"+Y", D(2025, 3, 29, 2, 30), skipped},
        {"+M", D(2026, 3, 29, 3, 30), D(2026, 4, 29, 3, 30)},
        // Twice a day, at 8 and 20 o'clock, on the clock of the wall over
        // both changes (12 hours of time would give 9 o'clock all summer).
        {"+0.5", D(2026, 3, 28, 20), D(2026, 3, 29, 8)},
        {"+0.5", D(2026, 10, 24, 20), D(2026, 10, 25, 8)},
        {"+1.5", D(2026, 3, 28, 20), D(2026, 3, 30, 8)},
        {"+0.5", D(2026, 3, 28, 14, 30), skipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        ASSERT_TRUE(c.from.isValid());
        const auto next = Next_occurrence(QString::fromLatin1(c.code), c.from, c.from, c.from.addSecs(60));
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(next->expiry, c.next);
        EXPECT_EQ(next->remind, c.next);
    }
}

TEST(PrintCalendar, WrapsAtBlanksAndPointsAndCutsLongWords) {
    const QString in7(7, QLatin1Char(' '));
    EXPECT_EQ(Wrap_text_lines(QString(), 70, 7), QString());
    EXPECT_EQ(Wrap_text_lines(QStringLiteral("short"), 70, 7), in7 + QStringLiteral("short"));
    // A line break within the width ends the line there.
    EXPECT_EQ(Wrap_text_lines(QStringLiteral("one\r\ntwo"), 70, 7), in7 + "one\r\n" + in7 + "two");
    // So does a line feed alone, as notes from other programs of this system
    // break their lines: every printed line is indented, none breaks unindented.
    EXPECT_EQ(Wrap_text_lines(QStringLiteral("one\ntwo\r\nthree\n"), 70, 7),
              in7 + "one\r\n" + in7 + "two\r\n" + in7 + "three");
    // A long text breaks after the last blank or point that fits.
    const QString words = QString(QStringLiteral("word ")).repeated(20).trimmed();  // 99 characters
    const QStringList lines = Wrap_text_lines(words, 70, 7).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    // The cut after a blank keeps the blank.
    EXPECT_EQ(lines[0], in7 + QString(QStringLiteral("word ")).repeated(14));
    EXPECT_EQ(lines[1], in7 + QString(QStringLiteral("word ")).repeated(6).trimmed());
    for (const QString& l : lines) EXPECT_LE(l.size(), 77);
    const QString dotted = QString(65, QLatin1Char('a')) + QStringLiteral(".bbbbbbbbbb");
    EXPECT_EQ(Wrap_text_lines(dotted, 70, 0), QString(65, QLatin1Char('a')) + ".\r\nbbbbbbbbbb");
    // A word longer than the width is cut hard.
    const QString word(75, QLatin1Char('x'));
    EXPECT_EQ(Wrap_text_lines(word, 70, 7), in7 + QString(70, QLatin1Char('x')) + "\r\n" + in7 + "xxxxx");
}

TEST(PrintCalendar, ReportLinesOrderAndDates) {
    testsupport::World world;  // fixed locale
    const QDateTime now = D(2026, 3, 4, 9, 5);
    const std::vector<CalendarPrintRow> expiries{
        {"Misc", "dentist", "", D(2026, 3, 6, 10), D(2026, 3, 5, 18)},
        {"Work", "report", "draft first", D(2026, 3, 5, 18), {}},
        {"Home", "a \xc2\xa7 title", "", D(2027, 1, 2, 8), {}},
    };
    const std::vector<CalendarPrintRow> reminders{
        {"Misc", "dentist", "", D(2026, 3, 6, 10), D(2026, 3, 5, 18)},
        {"Misc", "call", "", {}, D(2026, 3, 5, 7)},
    };
    const QString text = Print_calendar_text(QDate(2026, 3, 4), QDate(2027, 1, 31), now, expiries, reminders);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith(QString(15, QLatin1Char(' '))));
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" - Calendar from ")));
    EXPECT_EQ(lines[1], QString());
    const QLocale l;
    const QString mar5 = l.toString(D(2026, 3, 5), QStringLiteral("MMM-dd"));
    const QString mar6 = l.toString(D(2026, 3, 6), QStringLiteral("MMM-dd"));
    // By time; at the same minute the expiry first; Misc without category;
    // reminders of items without expiry too; a title with "§" stays whole.
    EXPECT_EQ(lines[2], mar5 + " 07:00 (R) call");
    EXPECT_EQ(lines[3], mar5 + " 18:00 (E) Work: report");
    EXPECT_EQ(lines[4], QString(7, QLatin1Char(' ')) + "draft first");
    EXPECT_TRUE(lines[5].startsWith(mar5 + " 18:00 (R) dentist (expires ")) << lines[5].toStdString();
    EXPECT_EQ(lines[6], mar6 + " 10:00 (E) dentist");
    EXPECT_EQ(lines[7], QStringLiteral("2027-") + l.toString(D(2027, 1, 2), QStringLiteral("MMM-dd")) +
                            QString::fromUtf8(" 08:00 (E) Home: a \xc2\xa7 title"));
}

}  // namespace
