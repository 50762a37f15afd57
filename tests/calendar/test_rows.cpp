// The calendar's statements on the item table: filters, the expired list's
// two forms, duplicates and the expiry days the searches walk.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

#include "calendar/calendar_rules.h"
#include "calendar/list_model.h"
#include "platform/db.h"
#include "store/calendar_rows.h"
#include "store/session.h"
#include "tests/support/world.h"

namespace {

using testsupport::ItemRow;

QDateTime At(int day, int h = 0, int m = 0) {
    return QDateTime(QDate(2026, 3, 1).addDays(day - 1), QTime(h, m));
}

class CalendarRows : public ::testing::Test {
protected:
    void Open(const std::vector<ItemRow>& rows) {
        world.openSession(world.makeItemStore(QStringLiteral("rows.zuk"), rows));
    }
    void TearDown() override { Close_session(); }
    static QStringList Titles(std::unique_ptr<platform::Recordset> rs) {
        QStringList out;
        for (; !rs->eof(); rs->moveNext()) out << rs->text(QStringLiteral("item_title"));
        return out;
    }
    testsupport::World world;
};

TEST_F(CalendarRows, DayRowsByExpiryOrReminderAndFilters) {
    Open({{.collection = "Agenda", .cat = "Work", .title = "a", .mark = "13", .seq = "002", .dateExpiry = At(4, 10, 0)},
          {.collection = "Agenda", .cat = "Home's", .title = "b", .mark = "2", .dateExpiry = At(9), .dateRemind = At(4, 8, 0)},
          {.collection = "Agenda", .cat = "Work", .title = "c", .mark = "13", .seq = "001", .dateExpiry = At(4, 10, 0)},
          {.collection = "Agenda", .cat = "Work", .title = "d", .dateExpiry = At(5)},
          {.collection = "Agenda", .cat = "Work", .title = "e", .dateRemind = At(4, 23, 59)}});
    // Ordered by expiry (Null first), mark and position.
    EXPECT_EQ(Titles(Calendar_day_rows(At(4).date(), {})),
              (QStringList{QStringLiteral("e"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    struct Case {
        const char* mark;
        const char* cat;
        QStringList titles;
    };
    const Case cases[] = {
        {"3", "", {QStringLiteral("c"), QStringLiteral("a")}},
        {"NOT 3", "", {QStringLiteral("b")}},  // a Null mark is not listed
        {"not", "", {}},                        // "not" alone is a mark that contains it
        {"   ", "", {QStringLiteral("e"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}},
        {"", "'s", {QStringLiteral("b")}},
        {"1?", "wo", {QStringLiteral("c"), QStringLiteral("a")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(QString::fromLatin1(c.mark), QString::fromLatin1(c.cat)).toStdString());
        EXPECT_EQ(Titles(Calendar_day_rows(At(4).date(), {QString::fromLatin1(c.mark), QString::fromLatin1(c.cat)})),
                  c.titles);
    }
}

TEST_F(CalendarRows, ExpiredRowsWithAndWithoutToday) {
    Open({{.collection = "Agenda", .cat = "W", .title = "yesterday", .dateExpiry = At(3, 10, 0)},
          {.collection = "Agenda", .cat = "W", .title = "this morning", .dateExpiry = At(4, 7, 0)},
          {.collection = "Agenda", .cat = "W", .title = "reminded", .dateExpiry = At(9), .dateRemind = At(4, 8, 0)},
          {.collection = "Agenda", .cat = "W", .title = "later today", .dateExpiry = At(4, 18, 0)}});
    const QDateTime now = At(4, 9, 0);
    EXPECT_EQ(Titles(Calendar_expired_rows(now, false, {})),
              (QStringList{QStringLiteral("yesterday"), QStringLiteral("this morning"), QStringLiteral("reminded")}));
    EXPECT_EQ(Titles(Calendar_expired_rows(now, true, {})), QStringList{QStringLiteral("yesterday")});
}

TEST_F(CalendarRows, DuplicatesAndWrites) {
    Open({{.collection = "Agenda", .cat = "Misc", .title = "???", .dateExpiry = At(4)},
          {.collection = "Agenda", .cat = "Misc", .title = "call", .dateExpiry = At(4, 9, 30)}});
    // Pattern characters and quotes are plain text here.
    EXPECT_NE(Calendar_duplicate_item(QStringLiteral("agenda"), QStringLiteral("misc"), QStringLiteral("???"), At(4, 15, 0)), 0);
    EXPECT_EQ(Calendar_duplicate_item(QStringLiteral("Agenda"), QStringLiteral("Misc"), QStringLiteral("a?c"), std::nullopt), 0);
    // Only an expiry at midnight of the picked day is the same item.
    EXPECT_EQ(Calendar_duplicate_item(QStringLiteral("Agenda"), QStringLiteral("Misc"), QStringLiteral("call"), At(4, 9, 30)), 0);
    EXPECT_NE(Calendar_duplicate_item(QStringLiteral("Agenda"), QStringLiteral("Misc"), QStringLiteral("call"), std::nullopt), 0);

    CalendarItemFields f{.collection = QStringLiteral("Agenda"), .cat = QStringLiteral("Misc"),
                         .title = QStringLiteral("it's"), .content = QString(), .mark = QString(),
                         .expiry = At(6, 10, 0), .remind = QDateTime(), .notified = QDateTime()};
    const qint64 nr = Calendar_insert_item(f);
    ASSERT_GT(nr, 0);
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select date_expiry from repos where item_nr=?"), {nr}).toString(),
              QStringLiteral("2026-03-06 10:00:00"));
    EXPECT_TRUE(GLB_db->scalar(QStringLiteral("select date_remind from repos where item_nr=?"), {nr}).isNull());
    f.title = QStringLiteral("renamed");
    EXPECT_TRUE(Calendar_update_item(nr, f));
    EXPECT_TRUE(Calendar_delete_item(nr));
    EXPECT_FALSE(Calendar_update_item(nr, f));
    EXPECT_FALSE(Calendar_item_dates(nr).has_value());
}

TEST_F(CalendarRows, ExpiryDaysAndBusyRows) {
    Open({{.collection = "Agenda", .cat = "W", .title = "1", .dateExpiry = At(3, 10, 0)},
          {.collection = "Agenda", .cat = "W", .title = "2", .dateExpiry = At(3, 12, 0), .dateRemind = At(2)},
          {.collection = "Agenda", .cat = "W", .title = "3", .dateExpiry = At(7)},
          {.collection = "Agenda", .cat = "W", .title = "4", .dateRemind = At(8)}});
    EXPECT_EQ(Calendar_expiry_days_from(At(3).date()), (std::vector<QDate>{At(3).date(), At(7).date()}));
    EXPECT_EQ(Calendar_expiry_days_from(At(4).date(), 1), std::vector<QDate>{At(7).date()});
    EXPECT_EQ(Calendar_expiry_days_before(At(7).date()), std::vector<QDate>{At(3).date()});
    EXPECT_TRUE(Calendar_expiry_days_from(At(8).date()).empty());
    const std::vector<CalendarDayCount> busy = Calendar_busy_days();
    ASSERT_EQ(busy.size(), 4u);  // day 2 (a reminder), day 3 (two expiries), day 7, day 8
    EXPECT_EQ(busy[0].day, At(2).date());
    EXPECT_EQ(busy[1].day, At(3).date());
    EXPECT_EQ(busy[1].count, 2);
    EXPECT_EQ(busy[3].day, At(8).date());
}

TEST_F(CalendarRows, BusyDaysCountAReminderOnItsOwnExpiryDayOnce) {
    Open({{.collection = "Agenda", .cat = "W", .title = "same day", .dateExpiry = At(3, 10, 0), .dateRemind = At(3, 8, 0)},
          {.collection = "Agenda", .cat = "W", .title = "day before", .dateExpiry = At(5, 10, 0), .dateRemind = At(4, 9, 0)},
          {.collection = "Agenda", .cat = "W", .title = "reminder alone", .dateRemind = At(3, 12, 0)},
          {.collection = "Agenda", .cat = "W", .title = "expiry alone", .dateExpiry = At(4, 23, 59)},
          {.collection = "Agenda", .cat = "W", .title = "undated"},
          {.collection = "Agenda", .cat = "W", .title = "past", .dateExpiry = At(-400)},
          // A value that is no date counts nowhere; its row's reminder counts.
          {.collection = "Agenda", .cat = "W", .title = "no date", .dateExpiry = QStringLiteral("soon"),
           .dateRemind = At(5, 8, 0)},
          {.collection = "Agenda", .cat = "W", .title = "number", .dateExpiry = 45000, .dateRemind = At(5, 9, 0)}});
    const std::vector<CalendarDayCount> busy = Calendar_busy_days();
    // Read on a connection of its own (as the calendar's opening does), the same days.
    const std::vector<CalendarDayCount> beside = Calendar_busy_days_read().take();
    ASSERT_EQ(beside.size(), busy.size());
    for (size_t i = 0; i < busy.size(); ++i)
        EXPECT_TRUE(beside[i].day == busy[i].day && beside[i].count == busy[i].count) << i;
    const CalendarBusyCounts c = Count_busy_days(busy, At(3).date(), At(1).date(), At(42).date());
    EXPECT_EQ(c.strip[0], 2);  // "same day" once, "reminder alone"
    EXPECT_EQ(c.strip[1], 2);  // "day before"'s reminder, "expiry alone"
    EXPECT_EQ(c.strip[2], 3);  // "day before"'s expiry, the reminders of "no date" and "number"
    EXPECT_EQ(c.expired, 1);
    EXPECT_EQ(c.bold, (std::vector<QDate>{At(3).date(), At(4).date(), At(5).date()}));
}

// On a store whose items carry long contents (their dates then lie on
// overflow pages), the busy days and an empty expired list read a few pages
// of the date indexes, not the items.
TEST_F(CalendarRows, BusyDaysAndAnEmptyExpiredListReadOnlyTheDateIndexes) {
    std::vector<ItemRow> rows;
    const QString long_text = QString(QStringLiteral("a long note of many words ")).repeated(400);
    for (int i = 0; i < 400; ++i)
        rows.push_back({.collection = "Agenda", .cat = "W", .title = QStringLiteral("item %1").arg(i),
                        .content = long_text,
                        .dateExpiry = i % 2 ? QVariant(At(100 + i, 9, 0)) : QVariant(),
                        .dateRemind = i % 3 ? QVariant() : QVariant(At(99 + i, 9, 0))});
    Open(rows);
    const qint64 file_pages = GLB_db->scalar(QStringLiteral("pragma page_count")).toLongLong();
    auto pagesRead = [&](const std::function<void()>& read) {
        int misses = 0, high = 0;
        sqlite3_db_status(GLB_db->handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &high, 1);
        read();
        sqlite3_db_status(GLB_db->handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &high, 1);
        return misses;
    };
    int busy = 0;
    const int busy_pages = pagesRead([&] {
        for (const CalendarDayCount& d : Calendar_busy_days()) busy += d.count;
    });
    EXPECT_EQ(busy, 200 + 134);  // every expiry and every reminder (the day before it)
    EXPECT_LT(busy_pages, file_pages / 20) << "of " << file_pages;
    int expired = -1;
    const int expired_pages = pagesRead([&] { expired = static_cast<int>(Calendar_expired_rows(At(1), false, {})->recordCount()); });
    EXPECT_EQ(expired, 0);
    EXPECT_LT(expired_pages, file_pages / 20) << "of " << file_pages;
}

// Items of the lists as a user's calendar holds them: many at one moment
// (marks and positions to order them, "10" after "9"), reminders without
// expiry, reminders come while the expiry is ahead, long contents.
std::vector<ItemRow> ListedItems() {
    std::vector<ItemRow> rows;
    const char* marks[] = {"", "2", "1", "13", "B", "b"};
    for (int i = 0; i < 700; ++i) {
        ItemRow r{.collection = "Agenda", .cat = i % 4 ? "Work" : "Home", .title = QStringLiteral("item %1").arg(i)};
        r.mark = QString::fromLatin1(marks[i % 6]);
        r.seq = QString::number(i % 11);
        if (i % 7 == 0) r.content = QString(QStringLiteral("words of a long note ")).repeated(60);
        // Three moments a day over ten days, so a page ends inside a moment.
        if (i % 13 != 5) r.dateExpiry = At(1 + i % 10, 9 + (i / 10) % 3, 0);
        if (i % 13 == 5 || i % 9 == 0) r.dateRemind = At(i % 10, 8, 0);
        if (i % 31 == 0) r.dateExpiry = At(30, 9, 0);  // reminded, due later
        rows.push_back(r);
    }
    return rows;
}

std::vector<qint64> Numbers(std::unique_ptr<platform::Recordset> rs) {
    std::vector<qint64> out;
    for (; !rs->eof(); rs->moveNext()) out.push_back(rs->value(QStringLiteral("item_nr")).toLongLong());
    return out;
}

// Stored texts that are no plain dates go in the engine's order, that of
// their UTF-8 bytes: a character past U+FFFF after every other.
TEST(CalendarExpiryKeys, TextsGoInTheOrderOfTheirBytes) {
    const QString texts[] = {QString(),
                             QStringLiteral("2026-03-04 09:00:00"),
                             QStringLiteral("2026-03-04 09:00:00x"),
                             QStringLiteral("2026-03-04 10:00:00"),
                             QStringLiteral("Z"),
                             QStringLiteral("a"),
                             QString::fromUtf8("\xc3\xa9t\xc3\xa9"),       // U+00E9
                             QString::fromUtf8("\xed\x9f\xbf"),             // U+D7FF
                             QString::fromUtf8("\xee\x80\x80"),             // U+E000
                             QString::fromUtf8("\xef\xbf\xbd"),             // U+FFFD
                             QString::fromUtf8("\xf0\x9f\x93\x85"),        // U+1F4C5, a surrogate pair
                             QString::fromUtf8("\xf0\x9f\x93\x85!")};
    for (const QString& a : texts)
        for (const QString& b : texts) {
            const CalendarExpiryKey ka{CalendarExpiryKey::Text, 0, a}, kb{CalendarExpiryKey::Text, 0, b};
            EXPECT_EQ(ka < kb, a.toUtf8() < b.toUtf8()) << a.toStdString() << " / " << b.toStdString();
        }
}

// Read page by page, from the end first, a list holds the lines of its
// whole statement in its order.
TEST_F(CalendarRows, ListsReadAsShownHoldTheLinesOfTheirStatementInOrder) {
    Open(ListedItems());
    const QDateTime now = At(7, 10, 30);
    struct Case {
        const char* name;
        CalendarList which;
        QDate day;
        CalendarFilter filter;
        bool hide_today;
    };
    const Case cases[] = {
        {"expired", CalendarList::Expired, {}, {}, false},
        {"expired except today", CalendarList::Expired, {}, {}, true},
        {"expired, mark 1", CalendarList::Expired, {}, {QStringLiteral("1"), QString()}, false},
        {"expired, not 3, Home", CalendarList::Expired, {}, {QStringLiteral("not 3"), QStringLiteral("ho")}, false},
        {"day", CalendarList::Day, At(3).date(), {}, false},
        {"today", CalendarList::Today, now.date(), {}, false},
        {"day, b", CalendarList::Day, At(5).date(), {QStringLiteral("b"), QString()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<qint64> whole =
            Numbers(c.which == CalendarList::Expired ? Calendar_expired_rows(now, c.hide_today, c.filter)
                                                     : Calendar_day_rows(c.day, c.filter));
        ASSERT_FALSE(whole.empty());
        CalendarListModel list;
        list.Build({c.which, c.day, now, true, c.filter, c.hide_today});
        ASSERT_EQ(list.rowCount(), static_cast<int>(whole.size()));
        std::vector<qint64> shown(whole.size());
        for (int row = list.rowCount() - 1; row >= 0; --row) {
            const QString line = list.data(list.index(row), Qt::UserRole).toString();
            ASSERT_EQ(line.size(), 263);
            shown[static_cast<size_t>(row)] = Calendar_line_item_nr(line);
            EXPECT_TRUE(Calendar_line_visible_text(line).contains(QLatin1String("item "))) << row;
        }
        EXPECT_EQ(shown, whole);
        EXPECT_EQ(list.Item_numbers(), whole);
        const qint64 far = whole[whole.size() * 3 / 4];
        EXPECT_EQ(list.Row_of_item(far), static_cast<int>(whole.size() * 3 / 4));
    }
}

// Opening the expired list of many items with long contents reads the rows
// of its first page, not those of every item it lists.
TEST_F(CalendarRows, TheExpiredListReadsTheRowsOfItsFirstPage) {
    std::vector<ItemRow> rows;
    const QString long_text = QString(QStringLiteral("a long note of many words ")).repeated(100);
    for (int i = 0; i < 1500; ++i)
        rows.push_back({.collection = "Agenda", .cat = "W", .title = QStringLiteral("item %1").arg(i),
                        .content = long_text, .dateExpiry = At(-i, 9, 0),
                        .dateRemind = i % 3 ? QVariant() : QVariant(At(-i - 1, 9, 0))});
    Open(rows);
    const qint64 file_pages = GLB_db->scalar(QStringLiteral("pragma page_count")).toLongLong();
    int misses = 0, high = 0;
    sqlite3_db_status(GLB_db->handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &high, 1);
    CalendarListModel list;
    list.Build({CalendarList::Expired, {}, At(1), true, {}, false});
    sqlite3_db_status(GLB_db->handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &high, 1);
    EXPECT_EQ(list.rowCount(), 1500);
    EXPECT_LT(misses, file_pages / 8) << "of " << file_pages;
    EXPECT_TRUE(Calendar_line_visible_text(list.Line(1499)).endsWith(QLatin1String("~item 0")));
}

}  // namespace
