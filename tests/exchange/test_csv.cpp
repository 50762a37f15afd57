// The CSV file of all items: the bytes the export writes, the round trip
// through an import, the reading of damaged files of earlier versions, and
// what a failure leaves behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringEncoder>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "exchange/csv_format.h"
#include "exchange/csv_transfer.h"
#include "platform/db.h"
#include "tests/support/world.h"

using testsupport::ItemRow;
using testsupport::World;

namespace {

const QByteArray kHeader =
    "\"item_nr\",\"collection\",\"cat\",\"mark\",\"item_id\",\"seq\",\"item_title\",\"item_content\","
    "\"date_expiry\",\"date_remind\",\"date_notified\",\"date_ref\",\r\n";

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class Csv : public ::testing::Test {
protected:
    std::unique_ptr<platform::Database> store(const QString& name, const std::vector<ItemRow>& rows = {}) {
        return platform::Database::open(world.makeItemStore(name, rows));
    }
    // Imports the bytes into an empty store; the questions answer from the list.
    Csv_import_result import(const QByteArray& bytes, QList<bool> answers = {}) {
        target = store(QStringLiteral("target%1.zuk").arg(++stores));
        return Import_csv_text(*target, Decode_csv_bytes(bytes), [&](const QString& last) {
            questions << last;
            EXPECT_FALSE(answers.isEmpty()) << "unexpected format question";
            return answers.isEmpty() ? false : answers.takeFirst();
        });
    }
    QVariant field(qint64 item_nr, const char* name) {
        return target->scalar(QStringLiteral("select %1 from repos where item_nr=?").arg(QLatin1String(name)), {item_nr});
    }
    qint64 count() { return target->scalar(QStringLiteral("select count(*) from repos")).toLongLong(); }

    World world;
    std::unique_ptr<platform::Database> target;
    QStringList questions;
    int stores = 0;
};

TEST_F(Csv, EmptyTableAndOneRowGiveTheseBytes) {
    auto empty = store(QStringLiteral("empty.zuk"));
    const QString path = world.path(QStringLiteral("empty.csv"));
    EXPECT_EQ(Write_recordset_csv(*empty, path), 0);
    EXPECT_EQ(readFile(path), kHeader);

    auto one = store(QStringLiteral("one.zuk"), {{.itemNr = 7}});
    EXPECT_EQ(Write_recordset_csv(*one, path), 1);
    EXPECT_EQ(readFile(path), kHeader + "\"7\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\r\n");

    auto full = store(QStringLiteral("full.zuk"),
                      {{.collection = "Agenda", .cat = "Work", .title = "Say \"hi\"", .content = "a,b\r\nc",
                        .seq = "001", .dateExpiry = QDateTime(QDate(2026, 3, 5), QTime(14, 30)),
                        .dateRef = QDateTime(QDate(2026, 2, 1), QTime(0, 0)), .itemNr = 12}});
    EXPECT_EQ(Write_recordset_csv(*full, path), 1);
    EXPECT_EQ(readFile(path), kHeader + "\"12\",\"Agenda\",\"Work\",\"\",\"\",\"001\",\"Say \"\"hi\"\"\",\"a,b\r\nc\","
                                        "\"2026-03-05 14:30:00\",\"\",\"\",\"2026-02-01 00:00:00\",\r\n");
}

TEST_F(Csv, RoundTripKeepsEveryValueAndASecondImportCountsDuplicates) {
    const QString awkward = QStringLiteral("\"quoted\", comma\r\nsecond line \"\" and \u00e9\u20ac\u4e2d end\"");
    auto source = store(QStringLiteral("source.zuk"),
                        {{.collection = "Agenda", .cat = "2024", .title = "", .content = awkward, .mark = "X",
                          .itemId = "+7", .seq = "003", .dateExpiry = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)),
                          .dateRemind = QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                          .dateNotified = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), .itemNr = 5},
                         {.collection = "Books", .cat = "Novels", .title = "***", .content = "-5", .itemNr = 9},
                         {.collection = "Books", .cat = "Novels", .title = "  padded  ", .itemNr = 100000}});
    const QString path = world.path(QStringLiteral("all.csv"));
    ASSERT_EQ(Write_recordset_csv(*source, path), 3);

    Csv_import_result r = import(readFile(path));
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(r.duplicates, 0);
    EXPECT_EQ(r.dropped, 0);
    EXPECT_FALSE(r.incomplete);
    const char* fields[] = {"collection", "cat", "mark", "item_id", "seq", "item_title", "item_content",
                            "date_expiry", "date_remind", "date_notified", "date_ref"};
    for (qint64 nr : {5, 9, 100000}) {
        for (const char* f : fields) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(nr).arg(QLatin1String(f)).toStdString());
            const QVariant before =
                source->scalar(QStringLiteral("select %1 from repos where item_nr=?").arg(QLatin1String(f)), {nr});
            const QVariant after = field(nr, f);
            // Null and the empty text are one value in the file.
            EXPECT_EQ(before.toString(), after.toString());
        }
    }
    const QByteArray again = readFile(path);
    r = Import_csv_text(*target, Decode_csv_bytes(again), [](const QString&) { return true; });
    EXPECT_EQ(r.imported, 0);
    EXPECT_EQ(r.duplicates, 3);
    EXPECT_EQ(count(), 3);
}

TEST_F(Csv, OldFilesWithLoneQuotesAreGluedAndRegionalDatesRead) {
    // The world's regional settings are British: day, month, year.
    const QByteArray old = kHeader +
                           // a quote in the title and in the content, as old versions wrote them
                           "\"1\",\"Agenda\",\"Work\",\"\",\"\",\"001\",\"The \"best\" one\",\"He said \"no\", "
                           "then left\",\"05/03/2026 14:30:00\",\"\",\"\",\"01/02/2026\",\r\n"
                           // an empty title takes the next value
                           "\"2\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"\",\"content\",\"\",\"\",\"\",\"\",\r\n";
    Csv_import_result r = import(old);
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(field(1, "item_title").toString(), QStringLiteral("The \"best\" one"));
    // The content broke at the quote before the comma and is joined again without it.
    EXPECT_EQ(field(1, "item_content").toString(), QStringLiteral("He said \"nothen left\""));
    EXPECT_EQ(field(1, "date_ref").toString(), QStringLiteral("2026-02-01 00:00:00"));
    EXPECT_EQ(field(1, "date_expiry").toString(), QStringLiteral("2026-03-05 14:30:00"));
    // A well-formed line keeps its empty title.
    EXPECT_TRUE(field(2, "item_title").isNull());
    EXPECT_EQ(field(2, "item_content").toString(), QStringLiteral("content"));
}

// A file of another program (a spreadsheet saved as CSV) writes its dates
// in the regional short form, often with a two-digit year or without
// leading zeros: each reads as the date the user means, years from 30 to 99
// in the 1900s and from 00 to 29 in the 2000s.
TEST_F(Csv, DatesOfASpreadsheetReadAsTheDatesTheyMean) {
    const QLocale before;
    const QByteArray head =
        "item_nr,collection,cat,mark,item_id,seq,item_title,item_content,date_expiry,date_remind,date_notified,date_ref\r\n";
    struct Case {
        const char* locale;
        const char* line;
        const char* expiry;
        const char* remind;
        const char* ref;
    };
    for (const Case c :
         {Case{"de_DE", "5,Agenda,Work,,,001,Title,\"He said \"\"no\"\", then left\",01.03.24,1.3.2024,,31.12.1999\r\n",
               "2024-03-01 00:00:00", "2024-03-01 00:00:00", "1999-12-31 00:00:00"},
          Case{"en_US", "5,Agenda,Work,,,001,Title,plain,3/1/24,12/31/29,,1/1/30 10:00\r\n", "2024-03-01 00:00:00",
               "2029-12-31 00:00:00", "1930-01-01 10:00:00"},
          Case{"it_IT", "5,Agenda,Work,,,001,Title,plain,1/3/24 08:15:00,01/03/2024,,5/6/99\r\n",
               "2024-03-01 08:15:00", "2024-03-01 00:00:00", "1999-06-05 00:00:00"}}) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        const Csv_import_result r = import(head + c.line);
        EXPECT_EQ(r.imported, 1);
        EXPECT_EQ(field(5, "date_expiry").toString(), QLatin1String(c.expiry));
        EXPECT_EQ(field(5, "date_remind").toString(), QLatin1String(c.remind));
        EXPECT_EQ(field(5, "date_ref").toString(), QLatin1String(c.ref));
    }
    QLocale::setDefault(before);
    EXPECT_EQ(field(5, "item_content").toString(), QStringLiteral("plain"));
}

// Other programs write ISO dates with a "T" between day and time, or with
// no seconds: each is stored in the database's one form, so that the item
// falls due at its time and sorts among the other times of its day, in a
// well-formed line and in a damaged one alike.
TEST_F(Csv, IsoDatesOfOtherProgramsAreStoredInTheDatabasesForm) {
    const QByteArray head =
        "item_nr,collection,cat,mark,item_id,seq,item_title,item_content,date_expiry,date_remind,date_notified,date_ref\n";
    const Csv_import_result r =
        import(head + "5,Agenda,Work,,,,Dentist,plain,2026-03-01T10:00:00,2026-03-01T09:45:00Z,,2026-03-01 08:05\n" +
               "6,Agenda,Work,,,,Call,\"He said \"no\", then\",2026-03-01T10:00:00,,,,\n");
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(field(5, "date_expiry").toString(), QStringLiteral("2026-03-01 10:00:00"));
    EXPECT_EQ(field(5, "date_remind").toString(), QStringLiteral("2026-03-01 09:45:00"));
    EXPECT_EQ(field(5, "date_ref").toString(), QStringLiteral("2026-03-01 08:05:00"));
    EXPECT_EQ(field(6, "date_expiry").toString(), QStringLiteral("2026-03-01 10:00:00"));
    // Due at noon of that day, as the calendar asks.
    EXPECT_EQ(target->scalar(QStringLiteral("select count(*) from repos where date_expiry<=?"),
                             {QStringLiteral("2026-03-01 12:00:00")})
                  .toLongLong(),
              2);
}

// The database holds dates of the years 100 to 9999. A date of another year
// ("0016-03-01", a year typed short) is no date: left empty in a record,
// part of the content in a damaged one. Every date stored reads back.
TEST_F(Csv, ADateOfAYearTheDatabaseCannotHoldIsNoDate) {
    const QByteArray head =
        "item_nr,collection,cat,mark,item_id,seq,item_title,item_content,date_expiry,date_remind,date_notified,date_ref\n";
    const Csv_import_result r = import(head + "5,Agenda,Work,,,,t,plain,0016-03-01,0099-12-31 10:00,,0100-01-01\n" +
                                       "6,Agenda,Work,,,,t,c,0016-03-01,2026-01-01,,,x\n");
    EXPECT_EQ(r.imported, 2);
    EXPECT_TRUE(field(5, "date_expiry").isNull());
    EXPECT_TRUE(field(5, "date_remind").isNull());
    EXPECT_EQ(field(5, "date_ref").toString(), QStringLiteral("0100-01-01 00:00:00"));
    EXPECT_EQ(field(6, "item_content").toString(), QStringLiteral("c0016-03-01"));
    EXPECT_EQ(field(6, "date_expiry").toString(), QStringLiteral("2026-01-01 00:00:00"));
}

TEST_F(Csv, AFileWithoutRecordsIsReadWhileTheProgramAnswers) {
    // A log of 200,000 lines holds no record: the import reports its
    // progress as it reads, so the program answers, and it imports nothing.
    QByteArray log;
    for (int i = 0; i < 200000; ++i) log += "2026-01-01 10:00:00, ERROR, the disk, is full - again\n";
    auto db = store(QStringLiteral("log.zuk"));
    int reports = 0;
    const Csv_import_result r = Import_csv_bytes(*db, log, [](const QString&) { return true; }, [&](qint64) { ++reports; });
    EXPECT_EQ(r.imported, 0);
    EXPECT_GE(reports, 5);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from repos")).toLongLong(), 0);
}

TEST_F(Csv, BrokenContentIsRejoinedUpToTheNextDate) {
    // The content a "b", c "d", e as old versions wrote it: three values.
    const QByteArray old = "\"3\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"title\",\"a \"b\", c \"d\", e\","
                           "\"2026-01-01 10:00:00\",\"\",\"\",\"\",\r\n";
    Csv_import_result r = import(old);
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(field(3, "item_content").toString(), QStringLiteral("a \"bc \"d\"e\""));
    EXPECT_EQ(field(3, "date_expiry").toString(), QStringLiteral("2026-01-01 10:00:00"));
}

TEST_F(Csv, AnUnusableCollectionDropsTheRecordAndAsksBeforeTheNext) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<bool> answers;
        qint64 imported;
        qint64 dropped;
        QStringList questions;
        bool incomplete;
    };
    const QByteArray good1 = "\"1\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"a\",\"\",\"\",\"\",\"\",\"\",\r\n";
    const QByteArray good3 = "\"3\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"c\",\"\",\"\",\"\",\"\",\"\",\r\n";
    // A record with a numeric collection and one value too many (not well-formed).
    const QByteArray bad2 = "\"2\",\"2024\",\"Work\",\"x\",\"\",\"\",\"\",\"b\",\"\",\"\",\"\",\"\",\"\",\r\n";
    const std::vector<Case> cases = {
        {"OK goes on", good1 + bad2 + good3, {true}, 2, 1, {"1"}, false},
        {"Cancel ends with what was added", good1 + bad2 + good3, {false}, 1, 1, {"1"}, false},
        {"no record before", bad2 + good3, {true}, 1, 1, {""}, false},
        {"never asked without a later record", good1 + bad2, {}, 1, 1, {}, false},
        {"a value with a minus never starts a record", "\"-5\",\"Agenda\",\"Work\"\r\n" + good3, {}, 1, 0, {}, false},
        {"file ends after the title", good1 + "\"4\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"t\"", {}, 1, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        Csv_import_result r = import(c.bytes, c.answers);
        EXPECT_EQ(r.imported, c.imported);
        EXPECT_EQ(r.dropped, c.dropped);
        EXPECT_EQ(r.incomplete, c.incomplete);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(count(), c.imported);
    }
}

// A record whose title does not fit the field (255 characters) is a format
// error of that record: it is dropped, the question before the next record
// names its item number, and the other records are imported.
TEST_F(Csv, ATitleTooLongForItsFieldDropsItsRecordAndTheQuestionNamesIt) {
    const auto line = [](const char* nr, const QString& title, const char* extra = "") {
        return "\"" + QByteArray(nr) + "\",\"Agenda\",\"Work\",\"\",\"\",\"001\",\"" + title.toUtf8() + "\",\"text\"" +
               extra + ",\"\",\"\",\"\",\"\",\r\n";
    };
    const QString long_title(300, QLatin1Char('t'));
    const QByteArray good1 = line("1", QStringLiteral("a")), good3 = line("3", QStringLiteral("c"));
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<bool> answers;
        QList<qint64> kept;
        QStringList questions;
    };
    const std::vector<Case> cases = {
        {"a line as the export writes it", good1 + line("2", long_title) + good3, {true}, {1, 3}, {"2"}},
        {"a damaged line read value by value", good1 + line("2", long_title, ",\"more\"") + good3, {true}, {1, 3}, {"2"}},
        {"Cancel ends with what was added", good1 + line("2", long_title) + good3, {false}, {1}, {"2"}},
        {"the last record: no question", good1 + line("2", long_title), {}, {1}, {}},
        {"an earlier dropped record is asked about first",
         good1 + "\"2\",\"\",\"Work\",\"\",\"\",\"\",\"b\",\"\",\"\",\"\",\"\",\"\",\r\n" + line("4", long_title) + good3, {true},
         {1, 3}, {"1"}},
        {"255 letters of two bytes fit", good1 + line("2", QString(255, QChar(0x00E9))) + good3, {}, {1, 2, 3}, {}},
        {"256 letters do not", good1 + line("2", QString(256, QChar(0x00E9))) + good3, {true}, {1, 3}, {"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        const Csv_import_result r = import(kHeader + c.bytes, c.answers);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(r.imported, c.kept.size());
        QList<qint64> kept;
        for (auto rs = target->openRecordset(QStringLiteral("select item_nr from repos order by item_nr")); !rs->eof();
             rs->moveNext())
            kept << rs->value(0).toLongLong();
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(Csv, AWellFormedRecordIsTestedLikeAnyOtherAndItsNumberMustLeaveRoomForNewItems) {
    // Each record is written as the export writes it, followed by a good one.
    const auto line = [](const char* nr, const char* collection, const char* cat) {
        return QByteArray("\"") + nr + "\",\"" + collection + "\",\"" + cat +
               "\",\"\",\"\",\"001\",\"title\",\"text\",\"2026-01-02 03:04:05\",\"\",\"\",\"\",\r\n";
    };
    const QByteArray good = line("3", "Agenda", "Work");
    struct Case {
        const char* name;
        QByteArray record;
        bool kept;
        qint64 item_nr;  // of the record when kept
    };
    const std::vector<Case> cases = {
        {"numeric collection", line("5", "2024", "Work"), false, 0},
        {"empty collection", line("5", "", "Work"), false, 0},
        {"blank collection", line("5", "   ", "Work"), false, 0},
        {"empty category", line("5", "Agenda", ""), false, 0},
        {"numeric category", line("5", "Agenda", "2024"), true, 5},
        {"number of a power", line("1e300", "Agenda", "Work"), false, 0},
        {"beyond 64 bits", line("99999999999999999999", "Agenda", "Work"), false, 0},
        {"largest 64-bit number", line("9223372036854775807", "Agenda", "Work"), false, 0},
        {"beyond a Long", line("2147483648", "Agenda", "Work"), false, 0},
        {"decimal", line("1.5", "Agenda", "Work"), false, 0},
        {"zero", line("0", "Agenda", "Work"), false, 0},
        {"largest Long", line("2147483647", "Agenda", "Work"), true, 2147483647},
        {"plus sign", line("+7", "Agenda", "Work"), true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        const Csv_import_result r = import(kHeader + c.record + good, c.kept ? QList<bool>{} : QList<bool>{true});
        EXPECT_EQ(r.imported, c.kept ? 2 : 1);
        EXPECT_EQ(r.dropped, c.kept ? 0 : 1);
        EXPECT_EQ(questions, c.kept ? QStringList{} : QStringList{QString()});
        EXPECT_EQ(count(), r.imported);
        if (c.kept) { EXPECT_EQ(field(c.item_nr, "item_title").toString(), QStringLiteral("title")); }
        // A new item still gets a number.
        EXPECT_NO_THROW(target->execute(QStringLiteral("insert into repos (collection, cat, item_title) "
                                                       "values ('Agenda', 'Work', 'new')")));
    }
    // The same tests hold for a record read from a damaged line.
    questions.clear();
    const Csv_import_result r =
        import("\"1e300\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"t\",\"\",\"\",\"\",\"\",\"\",\"\",\r\n" + good, {true});
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(questions, QStringList{QString()});
    EXPECT_EQ(field(3, "item_title").toString(), QStringLiteral("title"));
}

TEST_F(Csv, TextThatIsNotUtf8IsReadAsTheWindowsCodePage) {
    EXPECT_EQ(Decode_csv_bytes("caf\xe9 \x80 \x93x\x94"), QStringLiteral("caf\u00e9 \u20ac \u201cx\u201d"));
    EXPECT_EQ(Decode_csv_bytes("\xEF\xBB\xBF" "caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
}

// The bytes of a file are taken as UTF-8 or as the code page exactly as the
// text of the file is decoded: the title on disk is the same either way.
TEST_F(Csv, AFileIsReadAsUtf8OnlyWhenAllOfItIsValid) {
    const QByteArray cases[] = {
        "plain title",
        "caf\xc3\xa9 at the end of eight bytes \xe2\x82\xac",
        "1234567\xc3\xa9",           // a sequence across the first eight bytes
        "caf\xe9",                    // the code page
        "\xc0\xaf overlong",
        "\xed\xa0\x80 surrogate",
        "beyond \xf4\x90\x80\x80",
        "cut \xe2\x82",
        "\x80 lone continuation",
        "noncharacter \xef\xbf\xbe",
        "\xf0\x9f\x98\x80 four bytes",
    };
    for (const QByteArray& title : cases) {
        SCOPED_TRACE(title.toHex().toStdString());
        for (const QByteArray& bom :
             {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF")}) {
            const QByteArray file = bom + kHeader + "\"1\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"" + title +
                                    "\",\"\",\"\",\"\",\"\",\"\",\r\n";
            auto by_bytes = store(QStringLiteral("bytes%1.zuk").arg(++stores));
            EXPECT_EQ(Import_csv_bytes(*by_bytes, file, {}).imported, 1);
            const Csv_import_result r = import(file);
            EXPECT_EQ(r.imported, 1);
            EXPECT_EQ(by_bytes->scalar(QStringLiteral("select item_title from repos")).toString(),
                      field(1, "item_title").toString());
        }
    }
}

// What other programs save as "CSV (Unicode)" or "Unicode text": UTF-16 with
// its byte-order mark, little or big end, with CR LF, LF or CR line ends.
// The items come back as the same file in UTF-8 gives them.
TEST_F(Csv, AUtf16FileWithItsMarkIsReadAsItsText) {
    const QString title = QStringLiteral("Caf\u00e9 \U0001F600 \u201cquoted\u201d; a, b");
    const QString content = QStringLiteral("line 1\r\nline \u00e0 2");
    for (const char* end : {"\r\n", "\n", "\r"}) {
        const QString text = QString::fromUtf8(kHeader).replace(QStringLiteral("\r\n"), QLatin1String(end)) +
                             QStringLiteral("\"7\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"%1\",\"%2\",\"2031-05-06 07:08:09\",\"\",\"\",\"\",")
                                 .arg(title, content) +
                             QLatin1String(end);
        for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
            SCOPED_TRACE(QByteArray(end).toHex().toStdString() + (encoding == QStringConverter::Utf16LE ? " LE" : " BE"));
            QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
            const QByteArray file = encoder(text);
            auto by_bytes = store(QStringLiteral("bytes%1.zuk").arg(++stores));
            const Csv_import_result from_bytes = Import_csv_bytes(*by_bytes, file, {});
            EXPECT_EQ(from_bytes.imported, 1);
            EXPECT_FALSE(from_bytes.incomplete);
            EXPECT_EQ(by_bytes->scalar(QStringLiteral("select item_title from repos where item_nr=7")).toString(), title);
            EXPECT_EQ(by_bytes->scalar(QStringLiteral("select item_content from repos where item_nr=7")).toString(), content);
            EXPECT_EQ(by_bytes->scalar(QStringLiteral("select date_expiry from repos where item_nr=7")).toString(),
                      QStringLiteral("2031-05-06 07:08:09"));
            EXPECT_EQ(import(file).imported, 1);
            EXPECT_EQ(field(7, "item_title").toString(), title);
        }
    }
}

// The import refuses a file whose start is not text. A database, a picture
// or a file of zeros is refused; text is not, UTF-16 text neither, and an
// export whose values hold a zero byte comes back whole.
TEST_F(Csv, OnlyAFileWhoseStartIsNotTextIsTakenForBinary) {
    const QString odd = QStringLiteral("before") + QChar(0) + QStringLiteral("after \u00e9");
    auto source = store(QStringLiteral("zero.zuk"), {{.collection = "Agenda", .cat = "Work", .title = odd, .content = odd, .itemNr = 4}});
    const QString csv = world.path(QStringLiteral("zero.csv"));
    ASSERT_EQ(Write_recordset_csv(*source, csv), 1);
    const QByteArray exported = readFile(csv);
    ASSERT_TRUE(exported.contains('\0'));
    EXPECT_FALSE(Is_csv_binary(exported));
    EXPECT_EQ(import(exported).imported, 1);
    EXPECT_EQ(field(4, "item_content").toString(), odd);
    EXPECT_EQ(field(4, "item_title").toString(), odd);

    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray unicode = utf16(QString::fromUtf8(kHeader));
    EXPECT_FALSE(Is_csv_binary(unicode));
    EXPECT_FALSE(Is_csv_binary(kHeader));
    EXPECT_FALSE(Is_csv_binary(QByteArray()));
    // Text with a zero byte whose end, or the end of the head read, falls
    // after or inside a character of two, three or four bytes.
    const auto withZero = [](const char* tail, qsizetype size) {
        return QByteArray(64, 'x') + QByteArray("\0,", 2) + QByteArray(tail, size);
    };
    EXPECT_FALSE(Is_csv_binary(withZero("caf\xC3\xA9\r\n", 7)));
    for (int bytes = 1; bytes <= 4; ++bytes) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(Is_csv_binary(withZero("\xF0\x9F\x98\x80", bytes)));
        EXPECT_FALSE(Is_csv_binary(withZero("\xD0\x96\xE4\xB8\xAD", bytes + 1)));
    }
    EXPECT_TRUE(Is_csv_binary(withZero("\xE4\xB8,b", 4)));  // a cut character inside is no UTF-8

    EXPECT_TRUE(Is_csv_binary(QByteArray(65536, '\0')));
    EXPECT_TRUE(Is_csv_binary(readFile(world.makeItemStore(QStringLiteral("plain.zuk"))).left(65536)));
    EXPECT_TRUE(Is_csv_binary(readFile(world.makeItemStore(QStringLiteral("protected.zuk"), {}, QStringLiteral("pw"))).left(65536)));
    // A JPEG's start: its marks, then a table of zeros and small numbers.
    EXPECT_TRUE(Is_csv_binary(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20)));
}

TEST_F(Csv, ReplaceDoubledQuotesOnlyInsideQuotedStretches) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"\"a\"\"b\"", "\"a&quot;b\""},
        {"a\"\"b", "a\"\"b"},
        {"\"x\" \"\"", "\"x\" \"\""},  // that pair opens and closes a new stretch
        {"\"\"\"\"\"", "\"&quot;&quot;"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(Replace_doubled_quotes(QString::fromUtf8(in)), QString::fromUtf8(out));
    }
}

TEST_F(Csv, AFailedExportLeavesTheOldFileAndSaysSo) {
    auto db = store(QStringLiteral("items.zuk"), {{.collection = "Agenda", .title = "a"}});
    const QString path = world.path(QStringLiteral("kept.csv"));
    writeFile(path, "old contents");
    // A folder where the file should go cannot be replaced.
    const QString folder = world.path(QStringLiteral("a folder.csv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THROW(Write_recordset_csv(*db, folder), platform::Error);
    EXPECT_THROW(Write_recordset_csv(*db, world.path(QStringLiteral("missing/dir/x.csv"))), platform::Error);
    EXPECT_EQ(readFile(path), QByteArray("old contents"));
    // The disk filling up half-way: files may not grow past 64 KiB.
    {
        platform::Transaction t(*db);
        for (int i = 0; i < 2000; ++i)
            db->execute(QStringLiteral("insert into repos (collection, item_content) values ('Agenda', ?)"),
                        {QString(100, QLatin1Char('c'))});
        t.commit();
    }
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(Write_recordset_csv(*db, path), platform::Error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(readFile(path), QByteArray("old contents"));
    EXPECT_TRUE(QDir(world.root()).entryList({QStringLiteral("kept.csv.*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Csv, AFailureOrAKillDuringImportLeavesTheDatabaseWhole) {
    QByteArray bytes = kHeader;
    for (int i = 1; i <= 20000; ++i)
        bytes += QStringLiteral("\"%1\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"title %1\",\"content\",\"\",\"\",\"\",\"\",\r\n")
                     .arg(i)
                     .toUtf8();
    const QString path = world.makeItemStore(QStringLiteral("killed.zuk"), {{.collection = "Agenda", .title = "kept", .itemNr = 900000}});

    // A failure part-way (the progress report raises) leaves nothing of the import.
    {
        auto db = platform::Database::open(path);
        EXPECT_THROW(Import_csv_text(*db, QString::fromUtf8(bytes), {},
                                     [](qint64 done) {
                                         if (done >= 4000) throw platform::Error(platform::kErrDiskFull, "full");
                                     }),
                     platform::Error);
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from repos")).toLongLong(), 1);
    }

    // The import keeps its pages in a larger cache: after a failure part-way
    // through a database whose items it added to (their pages, indexes and
    // free pages changed), every item is there as it was, and the session's
    // cache is as it was.
    {
        auto db = platform::Database::open(path);
        db->useSessionCache();
        {
            platform::Transaction t(*db);
            for (int i = 0; i < 3000; ++i)
                db->execute(QStringLiteral("insert into repos (collection, cat, item_title, item_content) values "
                                           "('Agenda', ?, ?, ?)"),
                            {QStringLiteral("Cat %1").arg(i % 40), QStringLiteral("old %1").arg(i), QString(300, QLatin1Char('x'))});
            db->execute(QStringLiteral("delete from repos where item_title like 'old *5'"));
            t.commit();
        }
        const QString before = db->scalar(QStringLiteral("select group_concat(item_nr || item_title) from repos")).toString();
        const qint64 cache = db->scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
        EXPECT_THROW(Import_csv_bytes(*db, bytes, {},
                                      [](qint64 done) {
                                          if (done >= 16000) throw platform::Error(platform::kErrDiskFull, "full");
                                      }),
                     platform::Error);
        EXPECT_EQ(db->scalar(QStringLiteral("select group_concat(item_nr || item_title) from repos")).toString(), before);
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), cache);
        EXPECT_EQ(db->integrityCheck(), QStringLiteral("ok"));
        db->execute(QStringLiteral("delete from repos where item_title like 'old *'"));
    }

    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_fds[0]);
        auto db = platform::Database::open(path);
        Import_csv_text(*db, QString::fromUtf8(bytes), {}, [&](qint64 done) {
            if (done == 6000) {
                const char c = 'x';
                (void)!::write(pipe_fds[1], &c, 1);
                for (;;) ::pause();
            }
        });
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    char c = 0;
    ASSERT_EQ(::read(pipe_fds[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipe_fds[0]);
    auto db = platform::Database::open(path);
    EXPECT_EQ(db->integrityCheck(), QStringLiteral("ok"));
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from repos")).toLongLong(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select item_title from repos")).toString(), QStringLiteral("kept"));
}

}  // namespace
