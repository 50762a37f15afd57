// The rules of a synchronisation for single items: finding an item's twin,
// comparing fields, the difference and description texts, and copying.
#include <gtest/gtest.h>

#include <QLocale>

#include <map>

#include "exchange/sync_items.h"
#include "platform/db.h"
#include "store/exchange_rows.h"
#include "tests/support/world.h"

using testsupport::ItemRow;
using testsupport::World;

namespace {

// The expected texts are spelled with this line ending, because the comparisons below are exact
// and a bare line feed would fail them.
const QString kCrLf = QStringLiteral("\r\n");

class SyncItems : public ::testing::Test {
protected:
    // Builds a store file from the rows and opens it. The caller owns the database, and each test
    // keeps it in a local variable for as long as it uses recordsets opened on it.
    std::unique_ptr<platform::Database> store(const QString& name, const std::vector<ItemRow>& rows) {
        return platform::Database::open(world.makeItemStore(name, rows));
    }
    // The row of the item number, as a recordset standing on it.
    static std::unique_ptr<platform::Recordset> row(platform::Database& db, qint64 item_nr) {
        // The number is bound as a parameter. A test that looks a row up this way sets itemNr
        // itself, so that it knows which row it gets.
        return db.openRecordset(QStringLiteral("select * from repos where item_nr=?"), {item_nr});
    }
    // Collects the titles in the recordset's own order. Callers compare the result with an ordered
    // list, so the order of the rows counts as well as their number.
    static QStringList titlesOf(platform::Recordset& rs) {
        QStringList out;
        // An empty recordset is answered before moveFirst, so a key without a twin simply gives an
        // empty list.
        if (rs.recordCount() == 0) return out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out << rs.text(QStringLiteral("item_title"));
        return out;
    }
    // googletest builds a new fixture object for each test, so each test works with its own World.
    World world;
};

// The key is collection, category and title. Case is ignored and the category must match as a
// whole, so "work" does not find "Work, Home". The row in Books has the same category and title as
// the first one and must stay out of the result.
TEST_F(SyncItems, TheKeyFindsTwinsAsTheViewsCompare) {
    // The stored title is this text plus "x", 255 characters in all. Searching for the 254
    // characters must find nothing, which shows that a key is not matched as a mere prefix.
    const QString t254(254, QLatin1Char('t'));
    // Exactly 255 characters: 250 letters and five more, four of them pattern characters. A longer
    // stored title is found by its first 255 characters, so the row that goes on with " and more"
    // matches. The row with the same 250 letters followed by "zzzzza" does not, since the
    // characters stand for themselves.
    const QString t255 = QString(250, QLatin1Char('u')) + QStringLiteral("*?#[a");
    auto db = store(QStringLiteral("keys.zuk"),
                    {{.collection = "Agenda", .cat = "Work", .title = "Plan"},
                     {.collection = "agenda", .cat = "WORK", .title = "plan"},
                     {.collection = "Agenda", .cat = "Work, Home", .title = "Plan"},
                     {.collection = "Agenda", .cat = "O'Neil", .title = "it's"},
                     {.collection = "Agenda", .cat = "???", .title = "***"},
                     {.collection = "Agenda", .cat = "abc", .title = "xyz"},
                     {.collection = "Agenda", .title = "no category"},
                     {.collection = "Agenda", .cat = "Long", .title = t254 + QStringLiteral("x")},
                     {.collection = "Agenda", .cat = "Long", .title = t255 + QStringLiteral(" and more")},
                     {.collection = "Agenda", .cat = "Long", .title = QString(250, QLatin1Char('u')) + QStringLiteral("zzzzza")},
                     {.collection = "Books", .cat = "Work", .title = "Plan"}});
    struct Case {
        QString cat, title;
        QStringList found;
    };
    const std::vector<Case> cases = {
        {"work", "PLAN", {"Plan", "plan"}},
        {"O'Neil", "it's", {"it's"}},
        {"???", "***", {"***"}},
        {"?b?", "xyz", {}},
        {"", "no category", {"no category"}},
        {"Long", t254, {}},
        {"Long", t255, {t255 + QStringLiteral(" and more")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.cat + QLatin1Char('|') + c.title.left(20)).toStdString());
        auto rs = Open_sync_key_rows(*db, QStringLiteral("Agenda"), c.cat, c.title);
        EXPECT_EQ(titlesOf(*rs), c.found);
    }
}

// Rows 1 and 5 differ in seq and date_expiry but count as equal, so those two fields take no part
// in the comparison. Rows 3 and 4 set an empty text against a field that was not given. Rows 6 and
// 7 differ in the case of accented letters and in outer blanks; row 8 is one second later than
// both, which is enough to differ.
TEST_F(SyncItems, FieldsCompareTrimmedIgnoringCaseWithNullAsEmpty) {
    auto db = store(QStringLiteral("cmp.zuk"),
                    {{.collection = "Agenda", .cat = "C", .title = "T", .content = "Value ", .itemNr = 1},
                     {.collection = "Agenda", .cat = "C", .title = "T", .content = "vALUE", .itemNr = 2},
                     {.collection = "Agenda", .cat = "C", .title = "T", .content = "", .mark = "", .itemNr = 3},
                     {.collection = "Agenda", .cat = "C", .title = "T", .itemNr = 4},
                     {.collection = "Agenda", .cat = "C", .title = "T", .content = "Value", .seq = "009",
                      .dateExpiry = QDateTime(QDate(2026, 1, 1), QTime(0, 0)), .itemNr = 5},
                     {.collection = "Agenda", .cat = "C", .title = "T", .content = "\u00c9T\u00c9 ", .itemId = "+7",
                      .dateRef = QDateTime(QDate(2026, 1, 2), QTime(0, 0)), .itemNr = 6},
                     {.collection = "Agenda", .cat = "C", .title = "T", .content = "\u00e9t\u00e9", .itemId = " +7",
                      .dateRef = QDateTime(QDate(2026, 1, 2), QTime(0, 0)), .itemNr = 7},
                     {.collection = "Agenda", .cat = "C", .title = "T", .content = "\u00e9t\u00e9", .itemId = "+7",
                      .dateRef = QDateTime(QDate(2026, 1, 2), QTime(0, 0, 1)), .itemNr = 8}});
    struct Case {
        qint64 local, foreign;
        bool differs;
    };
    // The rows as a pass reads them all at once follow the same rule.
    std::map<qint64, Sync_row> read;
    for (const Sync_row& r : Read_sync_rows(*db)) read[r.item_nr] = r;
    // Must hold before the loop, because operator[] on the map would quietly insert a default row
    // for a missing number and the comparison would then run on that.
    ASSERT_EQ(read.size(), 8u);
    for (const Case c : {Case{1, 2, false}, Case{3, 4, false}, Case{4, 4, false}, Case{1, 5, false}, Case{4, 1, true},
                         Case{6, 7, false}, Case{6, 8, true}, Case{1, 6, true}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.local).arg(c.foreign).toStdString());
        // Declared inside the loop so that no text from an earlier case can satisfy or spoil the
        // check for emptiness.
        QString diff;
        // The two recordsets are temporaries that live until the end of this statement, long
        // enough for the comparison.
        EXPECT_EQ(Sync_rows_differ(*row(*db, c.local), *row(*db, c.foreign), diff), c.differs);
        EXPECT_EQ(diff.isEmpty(), !c.differs);
        // The recordset comparison and the comparison of rows read in bulk must give the same
        // verdict for each pair.
        EXPECT_EQ(Same_sync_rows(read[c.local], read[c.foreign]), !c.differs);
    }
}

// Regional settings whose short date has a two-digit year (American,
// Italian, German) must not make dates a hundred years apart one date, nor
// show them so that the user cannot tell them apart.
TEST_F(SyncItems, DatesAHundredYearsApartDifferUnderEveryRegionalSetting) {
    // Same day and month in three centuries. Only rows 1 and 2 differ purely in the year; row 3
    // also has a time of day, which the texts must show.
    auto db = store(QStringLiteral("years.zuk"),
                    {{.collection = "Agenda", .cat = "C", .title = "Birthday",
                      .dateRef = QDateTime(QDate(1925, 3, 1), QTime(0, 0)), .itemNr = 1},
                     {.collection = "Agenda", .cat = "C", .title = "Birthday",
                      .dateRef = QDateTime(QDate(2025, 3, 1), QTime(0, 0)), .itemNr = 2},
                     {.collection = "Agenda", .cat = "C", .title = "Birthday",
                      .dateRef = QDateTime(QDate(2125, 3, 1), QTime(9, 30)), .itemNr = 3}});
    // Read once, before the loop changes the locale, so the same values are compared under each
    // regional setting.
    std::map<qint64, Sync_row> read;
    for (const Sync_row& r : Read_sync_rows(*db)) read[r.item_nr] = r;
    // A default-constructed QLocale takes the current default, which is put back after the loop.
    // The loop uses only EXPECT checks, which do not leave the test; an ASSERT there could return
    // before the default is restored and so affect later tests.
    const QLocale before;
    struct Case {
        const char* locale;
        const char* y1925;
        const char* y2125;
    };
    // Order, separators and padding follow the locale, but the year has four digits throughout: 1
    // March 1925 is 3/1/1925 in en_US and 01/03/1925 in it_IT.
    for (const Case c : {Case{"en_US", "3/1/1925", "3/1/2125 09:30:00"}, Case{"it_IT", "01/03/1925", "01/03/2125 09:30:00"},
                         Case{"de_DE", "01.03.1925", "01.03.2125 09:30:00"}, Case{"en_GB", "01/03/1925", "01/03/2125 09:30:00"}}) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        for (const auto& [a, b] : {std::pair<qint64, qint64>{1, 2}, {2, 3}, {1, 3}}) {
            QString diff;
            EXPECT_TRUE(Sync_rows_differ(*row(*db, a), *row(*db, b), diff)) << a << " " << b;
            EXPECT_FALSE(Same_sync_rows(read[a], read[b])) << a << " " << b;
        }
        QString diff;
        Sync_rows_differ(*row(*db, 1), *row(*db, 3), diff);
        // The line break directly after the date matters: it shows that a value at midnight is
        // written without a time.
        EXPECT_TRUE(diff.contains(QStringLiteral("Value in local database:    \r\n") + QLatin1String(c.y1925) + kCrLf))
            << diff.toStdString();
        EXPECT_TRUE(diff.contains(QStringLiteral("Value in foreign database: \r\n") + QLatin1String(c.y2125) + kCrLf))
            << diff.toStdString();
        EXPECT_TRUE(Describe_sync_item(QStringLiteral("Agenda"), *row(*db, 1))
                        .contains(QStringLiteral("Date: ") + QLatin1String(c.y1925) + kCrLf));
    }
    QLocale::setDefault(before);
}

// The header and the key lines appear once, followed by a block for each differing field, here
// item_content and then date_ref. Of the 600 characters, 511 are shown and "..." is added; a value
// of exactly 511 is shown whole and without dots.
TEST_F(SyncItems, TheDifferenceTextHasOneHeaderAndABlockPerFieldCutAt511) {
    const QString c600(600, QLatin1Char('a'));
    const QString c511(511, QLatin1Char('b'));
    auto db = store(QStringLiteral("diff.zuk"),
                    {{.collection = "Agenda", .cat = "Work", .title = "Plan", .content = c600,
                      .dateRef = QDateTime(QDate(2026, 1, 2), QTime(0, 0)), .itemNr = 1},
                     {.collection = "Agenda", .cat = "Work", .title = "Plan", .content = c511,
                      .dateRef = QDateTime(QDate(2026, 1, 2), QTime(10, 30)), .itemNr = 2},
                     {.collection = "Agenda", .cat = "Work", .title = "Plan", .mark = "M", .itemNr = 3},
                     {.collection = "Agenda", .cat = "Work", .title = "Plan", .itemNr = 4}});
    QString diff;
    ASSERT_TRUE(Sync_rows_differ(*row(*db, 1), *row(*db, 2), diff));
    // The dates are expected day first, so this text depends on the default locale in force. The
    // blanks after the colons belong to the text too.
    EXPECT_EQ(diff, QStringLiteral("Item found with different values in local and foreign databases") + kCrLf + kCrLf +
                        "Collection: Agenda" + kCrLf + "Cat: Work" + kCrLf + "Item title: Plan" + kCrLf + kCrLf +
                        "Field: item_content" + kCrLf + kCrLf + "--------- Value in local database:    " + kCrLf +
                        QString(511, QLatin1Char('a')) + "..." + kCrLf + kCrLf +
                        "--------- Value in foreign database: " + kCrLf + c511 + kCrLf + kCrLf + "Field: date_ref" +
                        kCrLf + kCrLf + "--------- Value in local database:    " + kCrLf + "02/01/2026" + kCrLf + kCrLf +
                        "--------- Value in foreign database: " + kCrLf + "02/01/2026 10:30:00" + kCrLf);
    // Long contents that differ only after their first 511 characters (a line
    // added at the end of long notes): each value is shown from a little before
    // the first difference, so that the user sees what differs.
    QString notes;
    // Whole lines are added until there are at least 3000 characters, so the only difference, the
    // last letter, lies far beyond the first 511.
    for (int i = 0; notes.size() < 3000; ++i) notes += QStringLiteral("Line %1 of the notes: call back\r\n").arg(i);
    auto edited = store(QStringLiteral("edited.zuk"),
                        {{.collection = "Agenda", .cat = "Work", .title = "Notes", .content = notes + "edited on A",
                          .itemNr = 1},
                         {.collection = "Agenda", .cat = "Work", .title = "Notes", .content = notes + "edited on B",
                          .itemNr = 2}});
    // diff still holds the text of the first comparison. The count of three pieces below therefore
    // also requires that the function replaces the text instead of appending to it.
    ASSERT_TRUE(Sync_rows_differ(*row(*edited, 1), *row(*edited, 2), diff));
    const QStringList blocks = diff.split(QStringLiteral("--------- Value in "));
    // The part before the first value, the local value and the foreign value: exactly one field
    // differs.
    ASSERT_EQ(blocks.size(), 3);
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        // Drops the rest of the label line and keeps everything after its line break, including
        // the breaks inside the notes; trimming removes those that close the block.
        const QString value = blocks[i].section(kCrLf, 1).trimmed();
        EXPECT_TRUE(value.endsWith(i == 1 ? QStringLiteral("edited on A") : QStringLiteral("edited on B")))
            << value.right(40).toStdString();
        EXPECT_TRUE(value.startsWith(QStringLiteral("...")));
        // The three extra characters are the leading dots, which are not counted in the limit.
        EXPECT_LE(value.size(), kSyncValueLimit + 3);
    }
    // Null against a value: an empty value line.
    ASSERT_TRUE(Sync_rows_differ(*row(*db, 4), *row(*db, 3), diff));
    // Three line breaks follow the local label: the end of the label line, the empty value line
    // and the blank line between the values.
    EXPECT_TRUE(diff.endsWith(QStringLiteral("Field: mark") + kCrLf + kCrLf + "--------- Value in local database:    " +
                              kCrLf + kCrLf + kCrLf + "--------- Value in foreign database: " + kCrLf + "M" + kCrLf));
}

TEST_F(SyncItems, TheDescriptionShowsTheDateOnlyWhenThereIsOne) {
    auto db = store(QStringLiteral("describe.zuk"),
                    {{.collection = "agenda", .cat = "Work", .title = "Plan",
                      .dateRef = QDateTime(QDate(2026, 1, 2), QTime(8, 0)), .itemNr = 1},
                     {.collection = "Agenda", .cat = "Work", .title = "Plan", .itemNr = 2}});
    // The row stores "agenda", yet the text says "Agenda": the collection shown is the one passed
    // in, not the one in the row. The last line has no line break after it.
    EXPECT_EQ(Describe_sync_item(QStringLiteral("Agenda"), *row(*db, 1)),
              QStringLiteral("Collection: Agenda\r\nCat: Work\r\nDate: 02/01/2026 08:00:00\r\nItem title: Plan"));
    EXPECT_EQ(Describe_sync_item(QStringLiteral("Agenda"), *row(*db, 2)),
              QStringLiteral("Collection: Agenda\r\nCat: Work\r\nItem title: Plan"));
}

// With false, Copy_sync_item overwrites the row the target recordset stands on; with true, it adds
// a row. In both cases the source's item_nr and date_notified stay behind, while content, seq,
// date_expiry and item_id are carried over.
TEST_F(SyncItems, CopyingKeepsTheTargetsNumberAndNotificationAndANewRowGetsItsOwn) {
    auto local = store(QStringLiteral("local.zuk"),
                       {{.collection = "Agenda", .cat = "Work", .title = "Plan", .content = "new", .mark = "M",
                         .itemId = "+7", .seq = "004", .dateExpiry = QDateTime(QDate(2026, 5, 1), QTime(9, 0)),
                         .dateNotified = QDateTime(QDate(2026, 4, 1), QTime(9, 0)), .itemNr = 40}});
    auto foreign = store(QStringLiteral("foreign.zuk"),
                         {{.collection = "Agenda", .cat = "Work", .title = "Plan", .content = "old", .seq = "001",
                           .dateNotified = QDateTime(QDate(2025, 1, 1), QTime(0, 0)), .itemNr = 7}});
    auto source = row(*local, 40);
    auto twins = Open_sync_key_rows(*foreign, QStringLiteral("Agenda"), QStringLiteral("Work"), QStringLiteral("Plan"));
    Copy_sync_item(*source, *twins, false);
    // Reads the row again by its old number, so the checks see what is stored and also prove that
    // the target is still number 7.
    auto copied = row(*foreign, 7);
    EXPECT_EQ(copied->text(QStringLiteral("item_content")), QStringLiteral("new"));
    EXPECT_EQ(copied->text(QStringLiteral("seq")), QStringLiteral("004"));
    EXPECT_EQ(copied->text(QStringLiteral("date_expiry")), QStringLiteral("2026-05-01 09:00:00"));
    EXPECT_EQ(copied->text(QStringLiteral("date_notified")), QStringLiteral("2025-01-01 00:00:00"));

    // No row has this key, so the recordset is empty and serves only as the place to add to. The
    // new row takes its values from the source, not from the key searched for here.
    auto none = Open_sync_key_rows(*foreign, QStringLiteral("Agenda"), QStringLiteral("Other"), QStringLiteral("x"));
    Copy_sync_item(*source, *none, true);
    auto added = foreign->openRecordset(QStringLiteral("select * from repos where item_nr<>7"));
    ASSERT_EQ(added->recordCount(), 1);
    // The new number follows the highest one in the foreign store, 7, and is not the source's 40.
    EXPECT_EQ(added->value(QStringLiteral("item_nr")).toLongLong(), 8);
    // The source was notified on 1 April 2026, but the new row starts without a notification date.
    EXPECT_TRUE(added->isNull(QStringLiteral("date_notified")));
    EXPECT_EQ(added->text(QStringLiteral("item_id")), QStringLiteral("+7"));
}

}  // namespace
