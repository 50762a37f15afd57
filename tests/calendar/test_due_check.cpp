// The due-item check as the opening and the minute refresh run it: the notice
// of newly due items with its sound, told items left quiet, and recurring
// items advancing to their next occurrence.
#include <QAction>
#include <QElapsedTimer>
#include <ctime>
#include <functional>
#include <utility>
#include <QFile>
#include <sqlite3.h>

#include "frame/item_running.h"
#include "platform/paths.h"
#include "startup/hooks.h"
#include "store/calendar_rows.h"
#include "store/collections.h"
#include "store/item_indexes.h"
#include "store/preference_values.h"
#include "tests/calendar/calendar_world.h"
#include "tests/support/cpu_timer.h"
#include "tests/support/waits.h"

namespace calendar_test {
namespace {

class DueCheckTest : public CalendarTest {
protected:
    void Check(bool open_calendar) {
        bool flag = open_calendar;
        Check_expired_items(flag);
        QApplication::processEvents();
    }
    // The minute's check, the clock at t.
    void Check_at(const QDateTime& t) {
        world.clock->current = t;
        Check(false);
    }
    QVariant Field(const QString& title, const QString& field) {
        return Scalar(QStringLiteral("select ") + field + QStringLiteral(" from repos where item_title=? "
                                                                         "order by item_nr desc"),
                      {title});
    }
    QString Wav() {
        const QString path = platform::programFolder() + QStringLiteral("/expired.wav");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("RIFF");
        return path;
    }
};

TEST_F(DueCheckTest, NewlyDueItemsAreAnnouncedOnceWithTheirSound) {
    Open_store({
        {.collection = "Agenda", .cat = "Misc", .title = "Call the bank", .dateExpiry = At(4, 8, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "call THE bank", .dateExpiry = At(9, 8, 0),
         .dateRemind = At(3, 18, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "Call", .dateExpiry = At(2, 8, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "told before", .dateExpiry = At(1, 8, 0),
         .dateNotified = At(1, 8, 1)},
        {.collection = "Agenda", .cat = "Misc", .title = "next week", .dateExpiry = At(11, 8, 0)},
    });
    GLB_sounds_on = true;
    const QString wav = Wav();
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);
    // One line per title, compared whole and without regard to case, in item order.
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("Events expired or to be reminded: \r\n\r\n- Call the bank\r\n- Call")});
    EXPECT_EQ(world.sound->played, QStringList{wav});
    EXPECT_EQ(Get_general_param(QStringLiteral("sound_path_expirations")), wav);
    for (const char* t : {"Call the bank", "call THE bank", "Call"})
        EXPECT_EQ(Field(QString::fromLatin1(t), QStringLiteral("date_notified")).toDateTime(), At(4, 9, 0)) << t;
    EXPECT_TRUE(Field(QStringLiteral("next week"), QStringLiteral("date_notified")).isNull());
    // The notice brings up the calendar.
    EXPECT_TRUE(GLB_calendar_open);
    // A minute later nothing is new: no notice, no sound.
    world.clock->current = At(4, 9, 1);
    Check(false);
    EXPECT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.sound->played.size(), 1u);
}

TEST_F(DueCheckTest, TheNoticeFollowsTheSoundWhileTheProgramRuns) {
    Open_store({{.collection = "Agenda", .cat = "Misc", .title = "Call the bank", .dateExpiry = At(4, 8, 0)}});
    GLB_sounds_on = true;
    // A sound of 0.3 seconds (8000 bytes a second).
    auto le = [](quint32 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        return b;
    };
    const QString wav = Wav();
    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF" + le(36 + 2400, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(8000, 4) +
            le(1, 2) + le(8, 2) + "data" + le(2400, 4) + QByteArray(2400, '\x80'));
    f.close();
    world.dialogs->answerMessage(platform::Answer::Ok);
    QElapsedTimer elapsed;
    elapsed.start();
    bool flag = false;
    Check_expired_items(flag);
    // The check has returned with the sound playing; the notice comes after it.
    EXPECT_EQ(world.sound->played, QStringList{wav});
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_FALSE(GLB_calendar_open);
    QTRY_COMPARE(world.dialogs->messages(),
                 QStringList{QStringLiteral("Events expired or to be reminded: \r\n\r\n- Call the bank")});
    EXPECT_GE(elapsed.elapsed(), 290);
    EXPECT_TRUE(GLB_calendar_open);
    EXPECT_EQ(Field(QStringLiteral("Call the bank"), QStringLiteral("date_notified")).toDateTime(), At(4, 9, 0));
}

TEST_F(DueCheckTest, SoundSettings) {
    struct Case {
        const char* setting;
        bool default_file;
        bool plays;
        const char* stored;
    };
    const Case cases[] = {
        {"NONE", true, false, "NONE"},
        {"", false, false, ""},
    };
    Open_store();
    GLB_sounds_on = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        GLB_db->execute(QStringLiteral("insert into repos (collection, cat, item_title, date_expiry) "
                                       "values ('Agenda', 'Misc', ?, ?)"),
                        {QString::fromLatin1(c.setting) + QStringLiteral(" due"), platform::dateTimeToStored(At(4, 8))});
        Set_general_param(QStringLiteral("sound_path_expirations"), QString::fromLatin1(c.setting));
        if (c.default_file) Wav();
        else QFile::remove(platform::programFolder() + QStringLiteral("/expired.wav"));
        world.sound->played.clear();
        world.dialogs->answerMessage(platform::Answer::Ok);
        Check(false);
        EXPECT_EQ(world.dialogs->messages().size(), 1);
        EXPECT_EQ(!world.sound->played.isEmpty(), c.plays);
        EXPECT_EQ(Get_general_param(QStringLiteral("sound_path_expirations")), QString::fromLatin1(c.stored));
        world.dialogs->prompts.clear();
        Unload_single_view(ViewKind::Calendar);
    }
}

TEST_F(DueCheckTest, ToldItemsOpenTheCalendarOnlyAtStartAndNothingDueDoesNothing) {
    Open_store({{.collection = "Agenda", .cat = "Misc", .title = "told", .dateExpiry = At(3, 8, 0),
                 .dateNotified = At(3, 8, 0)}});
    Check(false);
    EXPECT_FALSE(GLB_calendar_open);
    Check(true);
    EXPECT_TRUE(GLB_calendar_open);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    Unload_single_view(ViewKind::Calendar);
    // Nothing due: not even the start opens the calendar.
    GLB_db->execute(QStringLiteral("update repos set date_expiry=?"), {platform::dateTimeToStored(At(8))});
    Check(true);
    EXPECT_FALSE(GLB_calendar_open);
}

TEST_F(DueCheckTest, AMinuteWithNothingNewWaitsForNoOtherProgramWriting) {
    Open_store({{.collection = "Agenda", .cat = "Misc", .title = "told", .dateExpiry = At(3, 8, 0),
                 .dateNotified = At(3, 8, 0)},
                // Told, and its code has no next date: nothing to write either.
                {.collection = "Agenda", .cat = "Misc", .title = "shown weekly", .itemId = "+W",
                 .dateExpiry = At(3, 8, 0), .dateNotified = At(3, 8, 0)},
                {.collection = "Agenda", .cat = "Misc", .title = "next week", .dateExpiry = At(11, 8, 0)}});
    // Another program is in the middle of writing to the file.
    auto other = platform::Database::open(db_path);
    other->execute(QStringLiteral("BEGIN IMMEDIATE"));
    other->execute(QStringLiteral("update repos set item_content='edited' where item_title='next week'"));
    // A check that waited for the writer would sleep out the whole wait for a
    // busy file, here a minute; half of that is room for a busy machine.
    GLB_db->setBusyWait(60000);
    QElapsedTimer elapsed;
    elapsed.start();
    Check(false);
    EXPECT_LT(elapsed.elapsed(), 30000);
    GLB_db->setBusyWait(-1);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    other->execute(QStringLiteral("COMMIT"));
    // Once something falls due, it is told as always.
    world.clock->current = At(11, 9, 0);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Events expired or to be reminded: \r\n\r\n- next week")});
}

TEST_F(DueCheckTest, NoCheckWhileTheFirstCollectionIsUnavailable) {
    Open_store({{.collection = "Agenda", .cat = "Misc", .title = "due", .dateExpiry = At(4, 8, 0)}});
    GLB_coll_available[1] = false;
    Check(true);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_TRUE(Field(QStringLiteral("due"), QStringLiteral("date_notified")).isNull());
}

TEST_F(DueCheckTest, RecurringItemsAdvanceOnTheirExpiryAndRetireOrDelete) {
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "weekly", .itemId = "+7", .seq = "004",
         .dateExpiry = At(4, 9, 0).addDays(-20), .dateRemind = At(4, 8, 0).addDays(-20),
         .dateNotified = At(1)},
        // A reminder alone announces; the occurrence waits for its expiry.
        {.collection = "Agenda", .cat = "Work", .title = "monthly", .itemId = "+M", .dateExpiry = At(9, 10, 0),
         .dateRemind = At(4, 8, 0)},
        {.collection = "Agenda", .cat = "Work", .title = "shown weekly", .itemId = "+W", .dateExpiry = At(3, 10, 0)},
    });
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("Events expired or to be reminded: \r\n\r\n- monthly\r\n- shown weekly")});
    auto rows = [&](const QString& title) {
        QStringList out;
        auto rs = GLB_db->openRecordset(QStringLiteral("select item_id, date_expiry, date_remind, date_notified, seq "
                                                       "from repos where item_title=? order by item_nr"),
                                        {title});
        for (; !rs->eof(); rs->moveNext())
            out << rs->text(QStringLiteral("item_id")) + QLatin1Char(' ') +
                       rs->dateTime(QStringLiteral("date_expiry")).toString(QStringLiteral("dd HH:mm")) +
                       QLatin1Char(' ') + rs->dateTime(QStringLiteral("date_remind")).toString(QStringLiteral("dd HH:mm")) +
                       (rs->isNull(QStringLiteral("date_notified")) ? QStringLiteral(" untold") : QString()) +
                       QLatin1Char(' ') + rs->text(QStringLiteral("seq"));
        return out;
    };
    // 20 days overdue: the missed weeks are skipped, the first occurrence retired.
    EXPECT_EQ(rows(QStringLiteral("weekly")),
              (QStringList{QStringLiteral("^+7 12 09:00 12 08:00 004"), QStringLiteral("+7 05 09:00 05 08:00 untold 004")}));
    EXPECT_EQ(rows(QStringLiteral("monthly")), QStringList{QStringLiteral("+M 09 10:00 04 08:00 ")});
    EXPECT_EQ(rows(QStringLiteral("shown weekly")).size(), 1);
    // The next occurrence falls due: announced, advanced, and this time the
    // occurring row is deleted because the first retired row exists.
    world.clock->current = At(5, 9, 0);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);
    EXPECT_EQ(world.dialogs->messages().back(),
              QStringLiteral("Events expired or to be reminded: \r\n\r\n- weekly"));
    EXPECT_EQ(rows(QStringLiteral("weekly")),
              (QStringList{QStringLiteral("^+7 12 09:00 12 08:00 004"), QStringLiteral("+7 12 09:00 12 08:00 untold 004")}));
}

// A yearly item kept year by year by the minute check: a series that began
// on 29 February stands on 28 February in the years without it and comes
// back on the 29th in the leap years, also when the check runs years late;
// a series that began on 28 February stays on the 28th.
TEST_F(DueCheckTest, AYearlyItemOf29FebruaryComesBackOnThe29thInLeapYears) {
    const auto T = [](int y, int month, int day, int h = 12) { return QDateTime(QDate(y, month, day), QTime(h, 0)); };
    world.clock->current = T(2024, 2, 1);
    Open_store({
        {.collection = "Agenda", .cat = "Home", .title = "leap birthday", .itemId = "+Y", .dateExpiry = T(2024, 2, 29),
         .dateRemind = T(2024, 2, 29, 9)},
        {.collection = "Agenda", .cat = "Home", .title = "28th", .itemId = "+Y", .dateExpiry = T(2027, 2, 28)},
    });
    const auto current = [&](const QString& title) {
        auto rs = GLB_db->openRecordset(QStringLiteral("select date_expiry, date_remind from repos where item_title=? "
                                                       "and item_id='+Y'"),
                                        {title});
        if (rs->eof()) return QString();
        return rs->text(QStringLiteral("date_expiry")) + QStringLiteral(" r ") + rs->text(QStringLiteral("date_remind"));
    };
    struct Step {
        QDateTime now;
        const char* birthday;
    };
    for (const Step& step : std::vector<Step>{
             {T(2024, 2, 29, 13), "2025-02-28 12:00:00 r 2025-02-28 09:00:00"},
             {T(2025, 2, 28, 13), "2026-02-28 12:00:00 r 2026-02-28 09:00:00"},
             {T(2026, 2, 28, 13), "2027-02-28 12:00:00 r 2027-02-28 09:00:00"},
             {T(2027, 2, 28, 13), "2028-02-29 12:00:00 r 2028-02-29 09:00:00"},
             {T(2028, 2, 29, 13), "2029-02-28 12:00:00 r 2029-02-28 09:00:00"},
             // Years late, the first occurrence not in the past is a 29th again.
             {T(2031, 6, 1), "2032-02-29 12:00:00 r 2032-02-29 09:00:00"},
         }) {
        SCOPED_TRACE(step.now.toString(Qt::ISODate).toStdString());
        world.clock->current = step.now;
        world.dialogs->answerMessage(platform::Answer::Ok);
        Check(false);
        EXPECT_EQ(current(QStringLiteral("leap birthday")), QString::fromLatin1(step.birthday));
        world.dialogs->prompts.clear();
    }
    EXPECT_EQ(current(QStringLiteral("28th")), QStringLiteral("2032-02-28 12:00:00 r "));
    // The first occurrence stays as the record of the series.
    EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_title='leap birthday' and item_id='^+Y'"))
                  .toString(),
              QStringLiteral("2024-02-29 12:00:00"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title='leap birthday'")).toInt(), 2);
}

// The user deletes, or renames, the first occurrence of a series that the
// check kept (its retired row) in the calendar, while the series stands
// short of its day: a yearly series of 29 February comes back on the 29th in
// the next leap year all the same, and a monthly reminder cut to 28 February
// comes back on the 30th in March, as it would have with the first row.
class DueCheckWithoutTheFirstRow : public DueCheckTest, public ::testing::WithParamInterface<bool> {
protected:
    // The calendar as the user drives it: the retired row of the title in
    // the expired list, then Delete and Yes, or a new title and F12.
    void Remove_first_row(const QString& title) {
        const qint64 nr = Scalar(QStringLiteral("select item_nr from repos where item_title=? and item_id like '^*'"),
                                 {title})
                              .toLongLong();
        ASSERT_NE(nr, 0);
        f_calendar* w = Open();
        ASSERT_NE(w, nullptr);
        const int row = w->list_expired->Lines()->Row_of_item(nr);
        ASSERT_GE(row, 0);
        Click_line(w->list_expired, row);
        ASSERT_EQ(Current_item(w), nr);
        if (GetParam()) {
            world.dialogs->answerMessage(platform::Answer::Yes);
            QTest::keyClick(w->list_expired, Qt::Key_Delete);
            EXPECT_TRUE(Scalar(QStringLiteral("select item_nr from repos where item_nr=?"), {nr}).isNull());
        } else {
            w->t_item_title->setFocus();
            QTest::keyClicks(w->t_item_title, QStringLiteral(" (first)"));
            QTest::keyClick(w->t_item_title, Qt::Key_F12);
            EXPECT_EQ(Scalar(QStringLiteral("select item_title from repos where item_nr=?"), {nr}).toString(),
                      title + QStringLiteral(" (first)"));
        }
        EXPECT_TRUE(world.dialogs->allAnswered());
        GLB_save_without_asking = true;
        Unload_single_view(ViewKind::Calendar);
    }
    QString Current(const QString& title, const QString& code) {
        return Scalar(QStringLiteral("select date_expiry || ' r ' || date_remind from repos where item_title=? "
                                     "and item_id=?"),
                      {title, code})
            .toString();
    }
    void Check_at_told(const QDateTime& t) {
        world.dialogs->answerMessage(platform::Answer::Ok);
        Check_at(t);
        world.dialogs->prompts.clear();
    }
};

TEST_P(DueCheckWithoutTheFirstRow, AYearlySeriesOf29FebruaryStillComesBackOnThe29th) {
    const auto T = [](int y, int month, int day, int h = 12) { return QDateTime(QDate(y, month, day), QTime(h, 0)); };
    world.clock->current = T(2024, 2, 1);
    Open_store({{.collection = "Agenda", .cat = "Home", .title = "leap birthday", .itemId = "+Y",
                 .dateExpiry = T(2024, 2, 29), .dateRemind = T(2024, 2, 29, 9)}});
    Check_at_told(T(2024, 2, 29, 13));
    ASSERT_EQ(Current(QStringLiteral("leap birthday"), QStringLiteral("+Y")),
              QStringLiteral("2025-02-28 12:00:00 r 2025-02-28 09:00:00"));
    Remove_first_row(QStringLiteral("leap birthday"));
    for (const auto& [now, expected] : std::vector<std::pair<QDateTime, const char*>>{
             {T(2025, 2, 28, 13), "2026-02-28 12:00:00 r 2026-02-28 09:00:00"},
             {T(2026, 2, 28, 13), "2027-02-28 12:00:00 r 2027-02-28 09:00:00"},
             {T(2027, 2, 28, 13), "2028-02-29 12:00:00 r 2028-02-29 09:00:00"},
             {T(2028, 2, 29, 13), "2029-02-28 12:00:00 r 2029-02-28 09:00:00"},
             {T(2031, 6, 1), "2032-02-29 12:00:00 r 2032-02-29 09:00:00"},
         }) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        Check_at_told(now);
        EXPECT_EQ(Current(QStringLiteral("leap birthday"), QStringLiteral("+Y")), QString::fromLatin1(expected));
    }
    // On its day again, the series keeps nothing more in the file.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from map_params")).toInt(), 0);
}

TEST_P(DueCheckWithoutTheFirstRow, AMonthlyReminderCutToAShortMonthStillGoesBackToItsDay) {
    const auto T = [](int month, int day, int h) { return QDateTime(QDate(2026, month, day), QTime(h, 0)); };
    world.clock->current = T(3, 1, 12);
    Open_store({{.collection = "Agenda", .cat = "Home", .title = "gas", .itemId = "+M", .dateExpiry = T(3, 2, 9),
                 .dateRemind = T(1, 30, 9)}});
    Check_at_told(T(3, 2, 10));
    ASSERT_EQ(Current(QStringLiteral("gas"), QStringLiteral("+M")),
              QStringLiteral("2026-04-02 09:00:00 r 2026-02-28 09:00:00"));
    Remove_first_row(QStringLiteral("gas"));
    for (const auto& [now, expected] : std::vector<std::pair<QDateTime, const char*>>{
             {T(4, 2, 10), "2026-05-02 09:00:00 r 2026-03-30 09:00:00"},
             {T(5, 2, 10), "2026-06-02 09:00:00 r 2026-04-30 09:00:00"},
             {T(6, 2, 10), "2026-07-02 09:00:00 r 2026-05-30 09:00:00"},
         }) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        Check_at_told(now);
        EXPECT_EQ(Current(QStringLiteral("gas"), QStringLiteral("+M")), QString::fromLatin1(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(DeletedOrRenamed, DueCheckWithoutTheFirstRow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Deleted" : "Renamed");
                         });

// A monthly item on the 29th, 30th or 31st skips the months without its day;
// its reminder moves by as many months as the expiry, so it stays the same
// days before it: a reminder the day before the 31st never comes a month
// early, and one on the 30th before an expiry on the 2nd never comes after
// the expiry.
TEST_F(DueCheckTest, AMonthlyReminderStaysBeforeItsExpiryWhenMonthsAreSkipped) {
    const auto T = [](int month, int day, int h) { return QDateTime(QDate(2026, month, day), QTime(h, 0)); };
    world.clock->current = T(3, 1, 12);
    Open_store({
        {.collection = "Agenda", .cat = "Home", .title = "rent", .itemId = "+M", .dateExpiry = T(3, 31, 9),
         .dateRemind = T(3, 30, 9), .dateNotified = T(3, 30, 9)},
        {.collection = "Agenda", .cat = "Home", .title = "card", .itemId = "+M", .dateExpiry = T(2, 2, 9),
         .dateRemind = T(1, 30, 9), .dateNotified = T(1, 30, 9)},
        {.collection = "Agenda", .cat = "Home", .title = "gas", .itemId = "+M", .dateExpiry = T(3, 2, 9),
         .dateRemind = T(1, 30, 9), .dateNotified = T(1, 30, 9)},
    });
    const auto current = [&](const QString& title) {
        return Scalar(QStringLiteral("select date_expiry || ' r ' || date_remind from repos where item_title=? "
                                     "and item_id='+M'"),
                      {title})
            .toString();
    };
    // "gas" moves a month at a time: its reminder, cut to 28 February,
    // goes back to the 30th in March and after.
    struct Step {
        QDateTime now;
        const char *rent, *card, *gas;
    };
    for (const Step& step : std::vector<Step>{
             {T(3, 2, 10), "2026-03-31 09:00:00 r 2026-03-30 09:00:00", "2026-04-02 09:00:00 r 2026-03-30 09:00:00",
              "2026-04-02 09:00:00 r 2026-02-28 09:00:00"},
             {T(3, 31, 10), "2026-05-31 09:00:00 r 2026-05-30 09:00:00", "2026-04-02 09:00:00 r 2026-03-30 09:00:00",
              "2026-04-02 09:00:00 r 2026-02-28 09:00:00"},
             {T(4, 2, 10), "2026-05-31 09:00:00 r 2026-05-30 09:00:00", "2026-05-02 09:00:00 r 2026-04-30 09:00:00",
              "2026-05-02 09:00:00 r 2026-03-30 09:00:00"},
             {T(5, 31, 10), "2026-07-31 09:00:00 r 2026-07-30 09:00:00", "2026-06-02 09:00:00 r 2026-05-30 09:00:00",
              "2026-06-02 09:00:00 r 2026-04-30 09:00:00"},
         }) {
        SCOPED_TRACE(step.now.toString(Qt::ISODate).toStdString());
        world.clock->current = step.now;
        world.dialogs->answerMessage(platform::Answer::Ok);
        Check(false);
        EXPECT_EQ(current(QStringLiteral("rent")), QString::fromLatin1(step.rent));
        EXPECT_EQ(current(QStringLiteral("card")), QString::fromLatin1(step.card));
        EXPECT_EQ(current(QStringLiteral("gas")), QString::fromLatin1(step.gas));
        world.dialogs->prompts.clear();
    }
}

// The user is changing a weekly item in the calendar when its expiry comes:
// the minute check tells it and leaves its occurrence to the check after
// the save, so the user's changes go into the series and are kept, instead
// of going to the row the check retired, or being refused as "Item not
// found" because the check deleted the row.
TEST_F(DueCheckTest, ARecurringItemBeingEditedWhenItFallsDueKeepsTheChanges) {
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "standup", .itemId = "^+7", .dateExpiry = At(4, 9, 30).addDays(-7),
         .dateNotified = At(4, 9, 30).addDays(-7)},
        {.collection = "Agenda", .cat = "Work", .title = "standup", .content = "room 4", .itemId = "+7",
         .dateExpiry = At(4, 9, 30)},
    });
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->list_today->count(), 1);
    Click_line(w->list_today, 0);
    ASSERT_EQ(w->t_item_content->toPlainText(), QStringLiteral("room 4"));
    w->t_item_content->setFocus();
    QTest::keyClick(w->t_item_content, Qt::Key_End);
    QTest::keyClicks(w->t_item_content, QStringLiteral(", bring the slides"));
    ASSERT_TRUE(w->b_save->isEnabled());
    // The expiry comes while the user types: the notice, then the calendar
    // asks about the pending edit, and the user saves it.
    world.clock->current = At(4, 9, 31);
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerMessage(platform::Answer::Yes);
    Check(false);
    EXPECT_EQ(world.dialogs->messages().first(), QStringLiteral("Events expired or to be reminded: \r\n\r\n- standup"));
    EXPECT_FALSE(w->b_save->isEnabled());
    // The next minute moves the series on, with the user's changes.
    world.clock->current = At(4, 9, 32);
    Check(false);
    EXPECT_EQ(Scalar(QStringLiteral("select item_content from repos where item_title='standup' and item_id='+7'"))
                  .toString(),
              QStringLiteral("room 4, bring the slides"));
    EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_title='standup' and item_id='+7'"))
                  .toString(),
              QStringLiteral("2026-03-11 09:30:00"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title='standup'")).toInt(), 2);
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// Dialogs that run a tick (the minute's check) while the question or input
// box of the given title is up, once, then answer as the fake does.
struct TickingDialogs : platform::Dialogs {
    std::shared_ptr<testsupport::FakeDialogs> fake;
    QString title;
    std::function<void()> tick;
    void Tick_on(const QString& t) {
        if (t == title && tick) std::exchange(tick, nullptr)();
    }
    platform::Answer message(const platform::MessageBox& box) override {
        Tick_on(box.title);
        return fake->message(box);
    }
    QString input(const QString& p, const QString& t, const QString& d) override {
        Tick_on(t);
        return fake->input(p, t, d);
    }
    QString openFile(const QString& t, const QString& s, const QString& f) override { return fake->openFile(t, s, f); }
    QString saveFile(const QString& t, const QString& s, const QString& f) override { return fake->saveFile(t, s, f); }
    QString chooseFolder(const QString& t, const QString& s) override { return fake->chooseFolder(t, s); }
    std::optional<QColor> chooseColor(const QColor& c) override { return fake->chooseColor(c); }
};

// Puts in place dialogs that run tick once while the question or box of the
// given title is up (the minute's check coming then), answering as fake does.
void Tick_during(const std::shared_ptr<testsupport::FakeDialogs>& fake, const QString& title, std::function<void()> tick) {
    auto ticking = std::make_shared<TickingDialogs>();
    ticking->fake = fake;
    ticking->title = title;
    ticking->tick = std::move(tick);
    platform::services().dialogs = ticking;
}

// The minute's check comes while the calendar asks whether to delete a
// weekly item, or to set it done, and the item falls due in that minute: the
// check tells it and leaves the series where it is, and the answer Yes acts
// on that item, ending the series; the item the refresh selected meanwhile
// is not touched.
class DueCheckDuringAQuestion : public DueCheckTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(DueCheckDuringAQuestion, TheItemAskedAboutIsTheOneActedOn) {
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "standup", .itemId = "^+7", .dateExpiry = At(4, 9, 30).addDays(-7),
         .dateNotified = At(4, 9, 30).addDays(-7)},
        {.collection = "Agenda", .cat = "Work", .title = "standup", .itemId = "+7", .dateExpiry = At(4, 9, 30)},
        {.collection = "Agenda", .cat = "Work", .title = "lunch", .dateExpiry = At(4, 12, 0)},
    });
    Tick_during(world.dialogs, QStringLiteral("Deleting item"), [&] { Check_at(At(4, 9, 31)); });
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->list_today->count(), 2);
    Click_line(w->list_today, 0);
    ASSERT_EQ(w->t_item_title->text(), QStringLiteral("standup"));
    world.dialogs->answerMessage(platform::Answer::Ok);   // the notice
    world.dialogs->answerMessage(platform::Answer::Yes);  // the question
    // Set done then opens the Journal's table, which this world leaves out.
    if (GetParam() == Qt::Key_F8) world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(w->list_today, GetParam());
    platform::services().dialogs = world.dialogs;
    EXPECT_EQ(world.dialogs->messages().first(), QStringLiteral("Events expired or to be reminded: \r\n\r\n- standup"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title='lunch' and collection='Agenda' "
                                    "and date_expiry='2026-03-04 12:00:00'"))
                  .toInt(),
              1);
    // No occurrence of the series is left to come.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title='standup' and item_id='+7' "
                                    "and date_expiry is not null"))
                  .toInt(),
              0);
    if (GetParam() == Qt::Key_F8)
        EXPECT_EQ(Scalar(QStringLiteral("select date_ref from repos where item_title='standup' and collection='Journal'"))
                      .toString(),
                  QStringLiteral("2026-03-04 00:00:00"));
    else
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title='standup'")).toInt(), 1);
    EXPECT_TRUE(world.dialogs->allAnswered());
}

INSTANTIATE_TEST_SUITE_P(DeleteAndDone, DueCheckDuringAQuestion, ::testing::Values(Qt::Key_Delete, Qt::Key_F8));

// The minute's check tells an item while the calendar asks whether to
// delete another one, and its refresh selects the first line meanwhile:
// after Yes the line after the deleted one is selected, as without the
// check.
TEST_F(DueCheckTest, ADeleteDuringTheCheckSelectsTheLineAfterTheDeletedOne) {
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "standup", .dateExpiry = At(4, 9, 30)},
        {.collection = "Agenda", .cat = "Work", .title = "lunch", .dateExpiry = At(4, 12, 0)},
        {.collection = "Agenda", .cat = "Work", .title = "review", .dateExpiry = At(4, 15, 0)},
    });
    Tick_during(world.dialogs, QStringLiteral("Deleting item"), [&] { Check_at(At(4, 9, 31)); });
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->list_today->count(), 3);
    Click_line(w->list_today, 1);
    ASSERT_EQ(w->t_item_title->text(), QStringLiteral("lunch"));
    world.dialogs->answerMessage(platform::Answer::Ok);   // the notice
    world.dialogs->answerMessage(platform::Answer::Yes);  // the question
    QTest::keyClick(w->list_today, Qt::Key_Delete);
    platform::services().dialogs = world.dialogs;
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title='lunch'")).toInt(), 0);
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("review"));
    EXPECT_EQ(Current_item(w), Item_nr_of(QStringLiteral("review")));
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// The minute's check tells an item while the calendar asks whether to save
// the edit of another one (the user pressed Escape, or closes the window):
// the question is asked once, and Yes saves the edit.
class DueCheckDuringTheSaveQuestion : public DueCheckTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DueCheckDuringTheSaveQuestion, IsAskedOnce) {
    const bool closing = GetParam();
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "standup", .dateExpiry = At(4, 9, 30)},
        {.collection = "Agenda", .cat = "Work", .title = "lunch", .content = "room 4", .dateExpiry = At(4, 12, 0)},
    });
    Tick_during(world.dialogs, QStringLiteral("Saving changes"), [&] { Check_at(At(4, 9, 31)); });
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->list_today->count(), 2);
    Click_line(w->list_today, 1);
    ASSERT_EQ(w->t_item_content->toPlainText(), QStringLiteral("room 4"));
    w->t_item_content->setFocus();
    QTest::keyClick(w->t_item_content, Qt::Key_End);
    QTest::keyClicks(w->t_item_content, QStringLiteral(", bring the slides"));
    ASSERT_TRUE(w->b_save->isEnabled());
    world.dialogs->answerMessage(platform::Answer::Ok);   // the notice
    world.dialogs->answerMessage(platform::Answer::Yes);  // the question
    if (closing) {
        w->Frame()->close();
        QApplication::processEvents();
    } else {
        QTest::keyClick(w->t_item_content, Qt::Key_Escape);
        EXPECT_FALSE(w->b_save->isEnabled());
    }
    platform::services().dialogs = world.dialogs;
    int asked = 0;
    for (const auto& p : world.dialogs->prompts) asked += p.title == QLatin1String("Saving changes");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(world.dialogs->messages().first(), QStringLiteral("Events expired or to be reminded: \r\n\r\n- standup"));
    EXPECT_EQ(Field(QStringLiteral("lunch"), QStringLiteral("item_content")).toString(),
              QStringLiteral("room 4, bring the slides"));
    EXPECT_TRUE(world.dialogs->allAnswered());
}

INSTANTIATE_TEST_SUITE_P(EscapeAndClose, DueCheckDuringTheSaveQuestion, ::testing::Values(false, true));

// The minute's check tells an item while a save asks whether to replace an
// item of the same title: the save goes on with the answer, and the refresh
// asks nothing about the edit on top of it.
TEST_F(DueCheckTest, ADueItemDuringTheReplaceQuestionAsksNothingMore) {
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "standup", .dateExpiry = At(4, 9, 30)},
        {.collection = "Agenda", .cat = "Work", .title = "lunch", .content = "room 4", .dateExpiry = At(5, 0, 0)},
    });
    Tick_during(world.dialogs, QStringLiteral("Saving last changes"), [&] { Check_at(At(4, 9, 31)); });
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    w->b_add->click();
    w->t_date_exp->setValue(At(5, 15, 0));
    w->t_cat->setText(QStringLiteral("Work"));
    QTest::keyClicks(w->t_item_title, QStringLiteral("lunch"));
    QTest::keyClicks(w->t_item_content, QStringLiteral("room 5"));
    world.dialogs->answerMessage(platform::Answer::Ok);   // the notice
    world.dialogs->answerMessage(platform::Answer::Yes);  // replace it
    w->b_save->click();
    platform::services().dialogs = world.dialogs;
    int asked = 0;
    for (const auto& p : world.dialogs->prompts) asked += p.title == QLatin1String("Saving changes");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title='lunch'")).toInt(), 1);
    EXPECT_EQ(Field(QStringLiteral("lunch"), QStringLiteral("item_content")).toString(), QStringLiteral("room 5"));
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// The minute's check comes while the calendar asks whether a weekly item
// dropped on a later line of its day takes that line's time, and the item
// falls due in that minute: Yes moves that occurrence to the later time,
// as without the check, instead of the check moving the series on beneath
// the question and the drop then finding no item.
TEST_F(DueCheckTest, AWeeklyItemDroppedWhileItFallsDueTakesTheTimeItWasDroppedOn) {
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "standup", .itemId = "^+7", .dateExpiry = At(4, 9, 30).addDays(-7),
         .dateNotified = At(4, 9, 30).addDays(-7)},
        {.collection = "Agenda", .cat = "Work", .title = "standup", .itemId = "+7", .dateExpiry = At(4, 9, 30)},
        {.collection = "Agenda", .cat = "Work", .title = "lunch", .dateExpiry = At(4, 12, 0)},
    });
    Tick_during(world.dialogs, QStringLiteral("Changing the expiration time"), [&] { Check_at(At(4, 9, 31)); });
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->list_today->count(), 2);
    const qint64 standup =
        Scalar(QStringLiteral("select item_nr from repos where item_title='standup' and item_id='+7'")).toLongLong();
    world.dialogs->answerMessage(platform::Answer::Ok);   // the notice
    world.dialogs->answerMessage(platform::Answer::Yes);  // the question
    Drag_line(w->list_today, standup, w->list_today->viewport(),
              w->list_today->visualItemRect(w->list_today->item(1)).center());
    platform::services().dialogs = world.dialogs;
    EXPECT_EQ(world.dialogs->messages().first(), QStringLiteral("Events expired or to be reminded: \r\n\r\n- standup"));
    EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_title='standup' and item_id='+7'"))
                  .toString(),
              QStringLiteral("2026-03-04 12:00:00"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title='standup'")).toInt(), 2);
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// Midnight passes while a recurrence entry asks its question, or the number
// of days, for an item of today's list (listed by its reminder, due in two
// days): the minute's refresh lists the new day, whose first line is
// selected, and the answer still goes to the item it was given for.
struct RecurrenceCase {
    const char* entry;
    const char* item_id;  // the asked-about item's code before
    const char* asked;    // the title of the question or input box
    const char* typed;    // the number of days typed, if asked
    const char* after;    // its code after
};
class DueCheckDuringARecurrenceEntry : public DueCheckTest, public ::testing::WithParamInterface<RecurrenceCase> {};

TEST_P(DueCheckDuringARecurrenceEntry, TheAnswerGoesToTheItemItWasGivenFor) {
    const RecurrenceCase& c = GetParam();
    world.clock->current = At(4, 23, 59);
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "call", .itemId = c.item_id, .dateExpiry = At(6, 10, 0),
         .dateRemind = At(4, 23, 0), .dateNotified = At(4, 23, 0)},
        {.collection = "Agenda", .cat = "Work", .title = "breakfast", .dateExpiry = At(5, 8, 0)},
    });
    Tick_during(world.dialogs, QString::fromLatin1(c.asked), [&] { Check_at(At(5, 0, 0).addSecs(60)); });
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->list_today->count(), 1);
    Click_line(w->list_today, 0);
    ASSERT_EQ(w->t_item_title->text(), QStringLiteral("call"));
    if (*c.typed) world.dialogs->answerInput(QString::fromLatin1(c.typed));
    else world.dialogs->answerMessage(platform::Answer::Ok);
    w->findChild<QAction*>(QString::fromLatin1(c.entry))->trigger();
    platform::services().dialogs = world.dialogs;
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("breakfast"));
    EXPECT_EQ(Field(QStringLiteral("call"), QStringLiteral("item_id")).toString(), QString::fromLatin1(c.after));
    EXPECT_EQ(Field(QStringLiteral("breakfast"), QStringLiteral("item_id")).toString(), QString());
    EXPECT_EQ(world.dialogs->messages().size(), *c.typed ? 0 : 1);
    EXPECT_TRUE(world.dialogs->allAnswered());
}

INSTANTIATE_TEST_SUITE_P(
    QuestionAndNumberOfDays, DueCheckDuringARecurrenceEntry,
    ::testing::Values(RecurrenceCase{"m_recurrence_1_week", "ABC", "Setting item recurrence", "", "+7"},
                      RecurrenceCase{"m_recurrnce_n_days", "", "setting item recurrence", "3", "+3"}));

// The machine sleeps three days over the end of a leap February while the
// program runs, then its clock is set back an hour. The minute check after the
// wake tells each item that fell due once, and moves each recurring item to
// its first occurrence not in the past; the hour back tells and moves nothing
// again; the next occurrence that falls due is told in its turn.
TEST_F(DueCheckTest, AClockThatJumpsDaysAheadThenAnHourBackTellsEachItemOnce) {
    const auto T = [](int month, int day, int h, int m = 0) { return QDateTime(QDate(2028, month, day), QTime(h, m)); };
    world.clock->current = T(2, 27, 9);
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "daily", .itemId = "+1", .dateExpiry = T(2, 27, 10),
         .dateRemind = T(2, 27, 9, 30)},
        {.collection = "Agenda", .cat = "Work", .title = "weekly", .itemId = "+7", .dateExpiry = T(2, 28, 8)},
        {.collection = "Agenda", .cat = "Work", .title = "monthly", .itemId = "+M", .dateExpiry = T(2, 29, 12)},
        {.collection = "Agenda", .cat = "Home", .title = "yearly", .itemId = "+Y", .dateExpiry = T(2, 29, 12)},
        {.collection = "Agenda", .cat = "Home", .title = "shown weekly", .itemId = "+W", .dateExpiry = T(2, 28, 18)},
        {.collection = "Agenda", .cat = "Home", .title = "dentist", .dateExpiry = T(2, 28, 11)},
        {.collection = "Agenda", .cat = "Home", .title = "next week", .dateExpiry = T(3, 6, 11)},
    });
    Check(false);  // nothing due yet
    EXPECT_TRUE(world.dialogs->messages().isEmpty());
    const auto current = [&](const QString& title) {
        auto rs = GLB_db->openRecordset(QStringLiteral("select date_expiry, date_remind, date_notified from repos "
                                                       "where item_title=? and ifnull(item_id, '') not like '^*' order by item_nr"),
                                        {title});
        QStringList out;
        for (; !rs->eof(); rs->moveNext())
            out << rs->dateTime(QStringLiteral("date_expiry")).toString(QStringLiteral("MM-dd HH:mm")) +
                       (rs->isNull(QStringLiteral("date_remind"))
                            ? QString()
                            : QStringLiteral(" r ") + rs->dateTime(QStringLiteral("date_remind")).toString(QStringLiteral("MM-dd HH:mm"))) +
                       (rs->isNull(QStringLiteral("date_notified")) ? QStringLiteral(" untold") : QString());
        return out.join(QLatin1Char('|'));
    };
    const auto told = [&] {
        QStringList lines = world.dialogs->messages().value(0).split(QStringLiteral("\r\n")).mid(2);
        lines.sort();
        world.dialogs->prompts.clear();
        return lines;
    };

    world.clock->current = T(3, 1, 9);  // three days later
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);
    EXPECT_EQ(told(), (QStringList{"- daily", "- dentist", "- monthly", "- shown weekly", "- weekly", "- yearly"}));
    EXPECT_EQ(current(QStringLiteral("daily")), QStringLiteral("03-01 10:00 r 03-01 09:30 untold"));
    EXPECT_EQ(current(QStringLiteral("weekly")), QStringLiteral("03-06 08:00 untold"));
    EXPECT_EQ(current(QStringLiteral("monthly")), QStringLiteral("03-29 12:00 untold"));
    EXPECT_EQ(current(QStringLiteral("yearly")).left(11), QStringLiteral("02-28 12:00"));
    EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_title='yearly' and item_id='+Y'")).toString(),
              QStringLiteral("2029-02-28 12:00:00"));
    EXPECT_EQ(current(QStringLiteral("shown weekly")), QStringLiteral("02-28 18:00"));
    EXPECT_EQ(current(QStringLiteral("dentist")), QStringLiteral("02-28 11:00"));
    const QString after_wake = Scalar(QStringLiteral("select group_concat(item_nr || item_id || date_expiry || "
                                                     "ifnull(date_notified, '-'), ';') from repos")).toString();

    world.clock->current = T(3, 1, 8);  // an hour back
    Check(false);
    world.clock->current = T(3, 1, 9, 20);
    Check(false);
    EXPECT_TRUE(world.dialogs->messages().isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(item_nr || item_id || date_expiry || ifnull(date_notified, '-'), ';') "
                                    "from repos")).toString(),
              after_wake);

    world.clock->current = T(3, 1, 9, 31);  // the new reminder of "daily"
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);
    EXPECT_EQ(told(), QStringList{"- daily"});
    EXPECT_EQ(current(QStringLiteral("daily")), QStringLiteral("03-01 10:00 r 03-01 09:30"));
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// A daily reminder at 02:30 in Paris, where the clocks go from 02:00 to 03:00
// on 28 March 2027, and in New York, where they do so on 14 March 2027: on
// the day of the change the occurrence comes at the moment as long after the
// day's start (03:30), and from the next day on at 02:30 again, as the user
// set it.
struct ClockChange {
    const char* zone;
    int day;  // of the change, in March 2027
};
class DueCheckOverAClockChange : public DueCheckTest, public ::testing::WithParamInterface<ClockChange> {};

TEST_P(DueCheckOverAClockChange, ARecurringTimeTheClocksSkipOnceStaysTheItemsTime) {
    const ClockChange c = GetParam();
    qputenv("TZ", c.zone);
    ::tzset();
    const auto T = [](int day, int h, int m = 0) { return QDateTime(QDate(2027, 3, day), QTime(h, m)); };
    ASSERT_FALSE(T(c.day, 2, 30).isValid()) << "the zone has no change that day";
    world.clock->current = T(c.day - 1, 2, 31);
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "pills", .itemId = "+1",
                 .dateExpiry = T(c.day - 1, 2, 30), .dateRemind = T(c.day - 1, 2, 15)}});
    const auto current = [&] {
        auto rs = GLB_db->openRecordset(QStringLiteral("select date_expiry, date_remind from repos where item_id='+1'"));
        return std::pair{rs->dateTime(QStringLiteral("date_expiry")), rs->dateTime(QStringLiteral("date_remind"))};
    };
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);
    EXPECT_EQ(current(), std::pair(T(c.day, 3, 30), T(c.day, 3, 15)));  // the day of the change
    world.clock->current = T(c.day, 3, 31);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);
    EXPECT_EQ(current(), std::pair(T(c.day + 1, 2, 30), T(c.day + 1, 2, 15)));
    world.clock->current = T(c.day + 1, 2, 31);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);
    EXPECT_EQ(current(), std::pair(T(c.day + 2, 2, 30), T(c.day + 2, 2, 15)));
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// The program closed over the night after the change and checking again
// between the set time and an hour later: the occurrence at the set time of
// that morning is already past, so the next one comes a day later, and the
// item is told once.
TEST_P(DueCheckOverAClockChange, AnOccurrenceThatTheSetTimePutsBeforeNowIsPassedOver) {
    const ClockChange c = GetParam();
    qputenv("TZ", c.zone);
    ::tzset();
    const auto T = [](int day, int h, int m = 0) { return QDateTime(QDate(2027, 3, day), QTime(h, m)); };
    world.clock->current = T(c.day - 1, 2, 31);
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "pills", .itemId = "+1",
                 .dateExpiry = T(c.day - 1, 2, 30)}});
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);  // stored for 02:30 on the day of the change, read as 03:30
    world.clock->current = T(c.day + 1, 3, 0);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);
    auto rs = GLB_db->openRecordset(QStringLiteral("select date_expiry from repos where item_id='+1'"));
    EXPECT_EQ(rs->dateTime(QStringLiteral("date_expiry")), T(c.day + 2, 2, 30));
    world.clock->current = T(c.day + 1, 3, 1);
    const qsizetype told = world.dialogs->messages().size();
    Check(false);
    EXPECT_EQ(world.dialogs->messages().size(), told);
    EXPECT_TRUE(world.dialogs->allAnswered());
}

INSTANTIATE_TEST_SUITE_P(Zones, DueCheckOverAClockChange,
                         ::testing::Values(ClockChange{"Europe/Paris", 28}, ClockChange{"America/New_York", 14}));

TEST_F(DueCheckTest, ACheckThatCannotWriteLeavesEveryItemToBeToldAgain) {
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "weekly", .itemId = "+7", .dateExpiry = At(3, 9, 0)},
        {.collection = "Agenda", .cat = "Work", .title = "dentist", .dateExpiry = At(4, 8, 0)},
    });
    // The disk refuses the new occurrence after the notices were marked.
    GLB_db->execute(QStringLiteral(
        "create trigger refuse before insert on repos begin select raise(abort, 'disk full'); end"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages().first().startsWith(QStringLiteral("Error "))) << world.dialogs->messages().first().toStdString();
    EXPECT_TRUE(world.dialogs->messages().first().contains(QStringLiteral("disk full")));
    // Nothing was written: both items wait to be told, the series has not moved.
    EXPECT_TRUE(Field(QStringLiteral("dentist"), QStringLiteral("date_notified")).isNull());
    EXPECT_TRUE(Field(QStringLiteral("weekly"), QStringLiteral("date_notified")).isNull());
    EXPECT_EQ(Field(QStringLiteral("weekly"), QStringLiteral("item_id")).toString(), QStringLiteral("+7"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos")).toInt(), 2);

    // Once the disk takes writes again, the next check tells both.
    GLB_db->execute(QStringLiteral("drop trigger refuse"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check(false);
    EXPECT_EQ(world.dialogs->messages().back(),
              QStringLiteral("Events expired or to be reminded: \r\n\r\n- weekly\r\n- dentist"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title='weekly'")).toInt(), 2);
}

// A file whose items were never told (a first opening of an imported or
// synchronised file): tens of thousands of newly due items. Each title is
// listed once and all are marked as told, while the user waits seconds, not
// minutes, for the program to come up.
TEST_F(DueCheckTest, TensOfThousandsOfNewlyDueItemsAreToldAtOnce) {
    Open_store();
    const int n = 40000;
    {
        platform::Transaction t(*GLB_db);
        for (int i = 0; i < n; ++i)
            GLB_db->execute(QStringLiteral("insert into repos (collection, cat, item_title, date_expiry) values "
                                           "('Agenda', 'Work', ?, ?)"),
                            {i % 10 == 9 ? QStringLiteral("MEETING %1 with O'Brien").arg(i - 1)
                                         : QStringLiteral("Meeting %1 with O'Brien").arg(i),
                             At(1).addSecs(-60 * i)});
        t.commit();
    }
    world.dialogs->answerMessage(platform::Answer::Ok);
    testsupport::Cpu_timer timer;
    timer.start();
    Check(true);
    const qint64 ms = timer.elapsed();
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    const QStringList lines = world.dialogs->messages().first().split(QStringLiteral("\r\n"));
    // The heading, the blank line and each title once: every tenth title
    // repeats the one before in capitals.
    EXPECT_EQ(lines.size(), 2 + n - n / 10);
    EXPECT_EQ(lines.value(2), QStringLiteral("- Meeting 0 with O'Brien"));
    EXPECT_EQ(lines.count(QStringLiteral("- Meeting 8 with O'Brien")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where date_notified is null")).toInt(), 0);
    EXPECT_LT(ms, 10000) << "the check took " << ms << " ms";
}

// A file of years of use: the items told long ago far outnumber the few the
// check has work for. The file as the opening leaves it (with the indexes it
// adds) and as an older opening left it: the same items told, the same rows
// written, as the plain reading of every due row selects them.
class DueCheckOnAFileOfYears : public DueCheckTest, public ::testing::WithParamInterface<bool> {
protected:
    // Every due row, told or not, filtered as the check's work is defined.
    std::vector<CalendarDueRow> Due_rows_read_plainly() {
        const QString n = platform::dateTimeToStored(world.clock->current);
        auto rs = GLB_db->openRecordset(
            QStringLiteral("select item_nr, item_title, item_id, date_notified, date_expiry from repos "
                           "where (date_remind <= ? or date_expiry <= ?) "
                           "and (date_notified is null or (substr(item_id,1,1)='+' and date_expiry<=?)) "
                           "order by item_nr"),
            {n, n, n});
        std::vector<CalendarDueRow> rows;
        for (; !rs->eof(); rs->moveNext())
            rows.push_back({rs->value(0).toLongLong(), rs->text(QStringLiteral("item_title")),
                            rs->text(QStringLiteral("item_id")), !rs->isNull(QStringLiteral("date_notified")),
                            rs->dateTime(QStringLiteral("date_expiry"))});
        return rows;
    }
    QStringList Table() {
        QStringList out;
        auto rs = GLB_db->openRecordset(QStringLiteral(
            "select item_nr, item_title, item_id, date_expiry, date_remind, date_notified from repos order by item_nr"));
        for (; !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < 6; ++i) cells << (rs->value(i).isNull() ? QStringLiteral("null") : rs->value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_P(DueCheckOnAFileOfYears, TellsAndAdvancesExactlyTheItemsDueAndNotTold) {
    const QDateTime now = At(4, 9, 0);
    const QString told_at = platform::dateTimeToStored(At(1, 8, 0));
    struct Case {
        const char* title;
        const char* item_id;
        QVariant expiry, remind;
        bool told;
        bool announced;  // listed in the notice and marked as told
        bool advanced;   // gets its next occurrence
    };
    const QVariant none;
    const Case cases[] = {
        {"overdue, told", "", now.addDays(-40), none, true, false, false},
        {"overdue", "", now.addDays(-40), none, false, true, false},
        {"due this very second", "", now, none, false, true, false},
        {"due a second from now", "", now.addSecs(1), none, false, false, false},
        {"later today", "", At(4, 17, 0), none, false, false, false},
        {"next year", "", now.addYears(1), none, false, false, false},
        {"reminder come, expiry ahead", "", At(9, 8, 0), At(4, 8, 0), false, true, false},
        {"reminder come and told, expiry ahead", "", At(9, 8, 0), At(4, 8, 0), true, false, false},
        {"reminder ahead, expiry gone", "", At(2, 8, 0), At(5, 8, 0), false, true, false},
        {"a reminder alone, come", "", none, At(3, 8, 0), false, true, false},
        {"a reminder alone, ahead", "", none, At(6, 8, 0), false, false, false},
        {"a day without its hour", "", QStringLiteral("2026-03-02"), none, false, true, false},
        {"no dates", "", none, none, false, false, false},
        {"weekly, told, overdue", "+7", At(2, 9, 0), At(2, 8, 0), true, false, true},
        {"monthly, reminder come", "+M", At(9, 10, 0), At(4, 8, 0), false, true, false},
        {"yearly, overdue, not told", "+Y", At(3, 10, 0), none, false, true, true},
        {"weekly, told, ahead", "+7", At(6, 9, 0), At(3, 8, 0), true, false, false},
        {"a recurring reminder alone, told", "+7", none, At(3, 8, 0), true, false, false},
        {"retired occurrence, told", "^+7", At(2, 9, 0), none, true, false, false},
        {"retired occurrence, not told", "^+7", At(2, 9, 0), none, false, true, false},
    };
    std::vector<ItemRow> rows;
    // Three years of told items, one a day, a year of items ahead, and
    // undated notes, before, between and after the cases.
    for (int d = 1; d <= 1100; ++d)
        rows.push_back({.collection = "Agenda", .cat = "Past", .title = QStringLiteral("past %1").arg(d),
                        .dateExpiry = now.addDays(-d).addSecs(-3600), .dateRemind = d % 3 ? QVariant() : now.addDays(-d - 1),
                        .dateNotified = told_at});
    for (const Case& c : cases) {
        rows.push_back({.collection = "Agenda", .cat = "Cases", .title = QString::fromUtf8(c.title),
                        .itemId = QString::fromLatin1(c.item_id), .dateExpiry = c.expiry, .dateRemind = c.remind,
                        .dateNotified = c.told ? QVariant(told_at) : QVariant()});
        for (int i = 0; i < 20; ++i)
            rows.push_back({.collection = "Notes", .cat = "Misc", .title = QStringLiteral("note %1").arg(rows.size())});
    }
    for (int d = 1; d <= 365; ++d)
        rows.push_back({.collection = "Agenda", .cat = "Ahead", .title = QStringLiteral("ahead %1").arg(d),
                        .dateExpiry = now.addDays(d), .dateRemind = d % 2 ? QVariant() : now.addDays(d - 1)});
    Open_store(rows);
    if (GetParam()) Ensure_item_indexes(*GLB_db);

    // What the check reads is what the plain reading of every due row selects.
    const std::vector<CalendarDueRow> expected = Due_rows_read_plainly();
    const std::vector<CalendarDueRow> read = Calendar_due_rows(now);
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(expected[i].title.toStdString());
        EXPECT_EQ(read[i].item_nr, expected[i].item_nr);
        EXPECT_EQ(read[i].title, expected[i].title);
        EXPECT_EQ(read[i].item_id, expected[i].item_id);
        EXPECT_EQ(read[i].told, expected[i].told);
        EXPECT_EQ(read[i].expiry, expected[i].expiry);
    }

    const QStringList before = Table();
    world.dialogs->answerMessage(platform::Answer::Ok);
    // The statements by which the check reads the due rows, values in place.
    QStringList statements;
    sqlite3_trace_v2(
        GLB_db->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* into, void* stmt, void*) {
            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
            const QString text = QString::fromUtf8(sql);
            sqlite3_free(sql);
            if (text.startsWith(QLatin1String("select")) && text.contains(QLatin1String("date_notified")))
                static_cast<QStringList*>(into)->append(text);
            return 0;
        },
        &statements);
    Check(false);
    sqlite3_trace_v2(GLB_db->handle(), 0, nullptr, nullptr);
    QString notice = QStringLiteral("Events expired or to be reminded: \r\n");
    for (const Case& c : cases)
        if (c.announced) notice += QStringLiteral("\r\n- ") + QString::fromUtf8(c.title);
    EXPECT_EQ(world.dialogs->messages(), QStringList{notice});

    // Rows written: the announced ones marked told, now; each advanced one
    // retired ("^" before its code) with its next occurrence added, untold;
    // every other row as it was.
    const QStringList after = Table();
    ASSERT_GE(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QStringList was = before[i].split(QLatin1Char('|'));
        const QStringList is = after[i].split(QLatin1Char('|'));
        const Case* c = nullptr;
        for (const Case& k : cases)
            if (was[1] == QString::fromUtf8(k.title)) c = &k;
        QStringList expect = was;
        if (c && c->announced) expect[5] = platform::dateTimeToStored(now);
        if (c && c->advanced) expect[2] = QLatin1Char('^') + was[2];
        EXPECT_EQ(is, expect);
    }
    QStringList added;
    for (qsizetype i = before.size(); i < after.size(); ++i) {
        const QStringList is = after[i].split(QLatin1Char('|'));
        EXPECT_EQ(is[5], QStringLiteral("null")) << after[i].toStdString();
        added << is[1] + QLatin1Char(' ') + is[2];
    }
    EXPECT_EQ(added, (QStringList{QStringLiteral("weekly, told, overdue +7"), QStringLiteral("yearly, overdue, not told +Y")}));
    EXPECT_TRUE(GLB_calendar_open);

    // The check reads the rows it has work for through the file's indexes
    // of them, never the years of told items (nor, on an older file, does it
    // fail for want of them).
    if (GetParam()) {
        ASSERT_FALSE(statements.isEmpty());
        for (const QString& statement : statements) {
            QString plan;
            auto rs = GLB_db->openRecordset(QStringLiteral("explain query plan ") + statement);
            for (; !rs->eof(); rs->moveNext()) plan += rs->text(QStringLiteral("detail")) + QLatin1Char('\n');
            SCOPED_TRACE(plan.toStdString());
            for (const char* index :
                 {"INDEX repos_untold_expiry", "INDEX repos_untold_remind", "INDEX repos_recurring_expiry"})
                EXPECT_TRUE(plan.contains(QLatin1String(index)));
            EXPECT_FALSE(plan.contains(QLatin1String("repos_date_expiry")));
            EXPECT_FALSE(plan.contains(QLatin1String("repos_date_remind")));
            EXPECT_FALSE(plan.contains(QLatin1String("SCAN TABLE repos")));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DueCheckOnAFileOfYears, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AsTheOpeningLeavesIt" : "WithoutTheNewerIndexes"; });

}  // namespace
}  // namespace calendar_test
