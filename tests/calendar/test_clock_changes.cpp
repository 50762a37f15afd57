// The calendar where the clocks change: times typed on the day the clocks go
// forward, in the zones where users meet it.
#include <QFile>
#include <ctime>

#include "calendar/print_window.h"
#include "tests/calendar/calendar_world.h"

namespace calendar_test {
namespace {

class ZoneTest : public CalendarTest {
protected:
    void Zone(const char* tz) {
        qputenv("TZ", tz);
        ::tzset();
    }
    void TearDown() override {
        CalendarTest::TearDown();
        Zone("UTC");
    }
};

struct ForwardDay {
    const char* zone;
    QDate day;
    const char* typed;    // day, month, year, hour and minute as the user types them
    const char* shown;    // the field after the save
    const char* stored;
};

// A time typed into the hour that the clocks leave out is the moment as long
// after the day's start: the item is saved at the time the clocks show then,
// not at midnight nor an hour early, and the field shows what was saved.
TEST_F(ZoneTest, ATimeTypedIntoTheHourTheClocksSkipIsSavedAsTheClocksShowIt) {
    const ForwardDay cases[] = {
        {"Europe/London", QDate(2026, 3, 29), "2903260130", "29/03/26 02:30", "2026-03-29 02:30:00"},
        {"America/St_Johns", QDate(2026, 3, 8), "0803260230", "08/03/26 03:30", "2026-03-08 03:30:00"},
        // Half an hour only.
        {"Australia/Lord_Howe", QDate(2026, 10, 4), "0410260215", "04/10/26 02:45", "2026-10-04 02:45:00"},
        // A time beside the change is kept as typed.
        {"Europe/London", QDate(2026, 3, 29), "2903260045", "29/03/26 00:45", "2026-03-29 00:45:00"},
    };
    int n = 0;
    for (const ForwardDay& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.typed);
        Zone(c.zone);
        world.clock->current = QDateTime(c.day.addDays(-1), QTime(20, 0));
        Open_store({}, QStringLiteral("zone%1.zuk").arg(++n));
        f_calendar* w = Open();
        ASSERT_NE(w, nullptr);
        w->b_add->click();
        QTest::keyClicks(w->t_item_title, QStringLiteral("night shift"));
        QDateTimeEdit* e = w->t_date_exp->edit();
        e->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        QTest::keyClick(w->t_item_title, Qt::Key_Return);
        EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_title='night shift'")).toString(),
                  QString::fromLatin1(c.stored));
        // The day's list and the field show it at that time.
        w->monthview->setSelectedDate(c.day);
        ASSERT_EQ(w->List_calendar->count(), 1);
        EXPECT_EQ(Lines(w->List_calendar).value(0),
                  Date(QDateTime(c.day, QTime(0, 0))) + QLatin1Char(' ') + QString::fromLatin1(c.shown).mid(9) +
                      QStringLiteral(" night shift"));
        Click_line(w->List_calendar, 0);
        EXPECT_EQ(e->text(), QString::fromLatin1(c.shown));
        EXPECT_TRUE(world.dialogs->allAnswered());
        GLB_save_without_asking = true;
        Unload_single_view(ViewKind::Calendar);
        main_window_module::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Close_session();
    }
}

// Where the clocks go forward at midnight (Chile in September), the day
// starts at 01:00: a new item on that day takes it, instead of no date at
// all, and stays in the day's lists.
TEST_F(ZoneTest, ANewItemOnADayThatStartsAtOneIsDatedThatDay) {
    Zone("America/Santiago");
    world.clock->current = QDateTime(QDate(2026, 9, 6), QTime(10, 0));
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "brunch", .dateExpiry = "2026-09-06 11:00:00"}});
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    w->b_add->click();
    EXPECT_TRUE(w->t_date_exp->hasDate());
    QTest::keyClicks(w->t_item_title, QStringLiteral("fiestas patrias"));
    QTest::keyClick(w->t_item_title, Qt::Key_Return);
    EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_title='fiestas patrias'")).toString(),
              QStringLiteral("2026-09-06 01:00:00"));
    EXPECT_EQ(Lines(w->list_today), (QStringList{QStringLiteral("01:00 fiestas patrias"), QStringLiteral("11:00 brunch")}));
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// Items around Sunday 6 September 2026 in Santiago, whose day starts at
// 01:00 (the clocks go forward at midnight), with more of a test's own.
std::vector<ItemRow> Around_the_sixth(std::vector<ItemRow> more) {
    std::vector<ItemRow> rows{
        {.collection = "Agenda", .cat = "Work", .title = "thursday", .dateExpiry = "2026-09-04 20:00:00"},
        {.collection = "Agenda", .cat = "Work", .title = "saturday", .dateExpiry = "2026-09-05 20:00:00"},
        {.collection = "Agenda", .cat = "Work", .title = "sunday", .dateExpiry = "2026-09-06 11:00:00"},
    };
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// The days beside a day that starts at 01:00 list their own items: the day
// before keeps its evening, the day itself not the days before it.
TEST_F(ZoneTest, TheDaysAroundADayThatStartsAtOneListTheirOwnItems) {
    Zone("America/Santiago");
    world.clock->current = QDateTime(QDate(2026, 9, 3), QTime(10, 0));
    Open_store(Around_the_sixth({
        {.collection = "Agenda", .cat = "Work", .title = "monday", .dateExpiry = "2026-09-07 08:00:00"},
    }));
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    struct Day {
        int day;
        const char* time;
        const char* title;
    };
    for (const Day& d : {Day{5, "20:00", "saturday"}, Day{6, "11:00", "sunday"}, Day{7, "08:00", "monday"}}) {
        SCOPED_TRACE(d.title);
        const QDate date(2026, 9, d.day);
        w->monthview->setSelectedDate(date);
        EXPECT_EQ(Lines(w->List_calendar),
                  QStringList{Date(QDateTime(date, QTime(12, 0))) + QLatin1Char(' ') + QString::fromLatin1(d.time) +
                              QLatin1Char(' ') + QString::fromLatin1(d.title)});
    }
    // The strip counts one item on each of those days.
    for (int i = 3; i <= 5; ++i) EXPECT_EQ(w->Lab_histo[i]->text(), QStringLiteral("1")) << i;
    // On the day itself its list of today holds its item only.
    world.clock->current = QDateTime(QDate(2026, 9, 6), QTime(10, 0));
    Unload_single_view(ViewKind::Calendar);
    w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Lines(w->list_today), QStringList{QStringLiteral("11:00 sunday")});
    EXPECT_EQ(Lines(w->List_calendar), QStringList{QStringLiteral("11:00 sunday")});
}

// The printed calendar of a range that starts or ends on such a day holds
// the items of the range, and its heading names both days.
TEST_F(ZoneTest, APrintedRangeBesideADayThatStartsAtOneHoldsItsOwnItems) {
    Zone("America/Santiago");
    world.clock->current = QDateTime(QDate(2026, 9, 3), QTime(10, 0));
    Open_store(Around_the_sixth({
        // A time the clocks skip, as an import from another zone stores it:
        // printed on the day the day lists show it.
        {.collection = "Agenda", .cat = "Work", .title = "skipped hour", .dateExpiry = "2026-09-06 00:30:00"},
    }));
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    for (int day : {5, 6}) {
        SCOPED_TRACE(day);
        w->findChild<QAction*>(QStringLiteral("m_print_calendar"))->trigger();
        auto* p = dynamic_cast<f_print_calendar*>(Single_view(ViewKind::PrintCalendar));
        ASSERT_NE(p, nullptr);
        p->date_from->setDate(QDate(2026, 9, day));
        p->date_to->setDate(QDate(2026, 9, day));
        p->b_print->click();
        ASSERT_FALSE(world.shell->calls.empty());
        QFile f(world.shell->calls.back().target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        const QString date = QStringLiteral("%1/09/26").arg(day, 2, 10, QLatin1Char('0'));
        ASSERT_EQ(lines.size(), day == 5 ? 2 : 3);
        EXPECT_EQ(lines.join('\n').contains(QStringLiteral("skipped hour")), day == 6);
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - Calendar from ") + date + QStringLiteral(" to ") + date))
            << lines[0].toStdString();
        EXPECT_TRUE(lines.back().endsWith(day == 5 ? QStringLiteral(" 20:00 (E) Work: saturday")
                                               : QStringLiteral(" 11:00 (E) Work: sunday")))
            << lines.back().toStdString();
        QTest::keyClick(p, Qt::Key_Escape);
        QTRY_COMPARE(Single_view(ViewKind::PrintCalendar), nullptr);
    }
}

}  // namespace
}  // namespace calendar_test
