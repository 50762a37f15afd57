// Item display lines with their markers, and the text exports: the dated
// report, the clipboard text and the files they are written to.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "frame/item_export.h"
#include "platform/paths.h"
#include "startup/collection_table.h"
#include "startup/preferences.h"
#include "store/session.h"
#include "store/title_counts.h"
#include "tests/frame/fake_views.h"
#include "tests/support/world.h"

#include <sqlite3.h>

using testsupport::World;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The date line of every report at the test clock's time (1 March 2026, 9:00).
const QString kDateLine = QString(25, QLatin1Char(' ')) + QStringLiteral("01/03/26 09:00\r\n");

// Gives a marker text instead of an empty string when the file cannot be opened, so a missing file
// cannot pass for an empty one.
QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(unreadable)");
}

// Opens a session on a small store whose rows are picked for the edge cases of the tests: blanks
// and line breaks at the ends of texts, names and titles that differ only in case, a pair of equal
// titles, and a Journal item with two different dates.
class ItemExport : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests rely on the default slots, among them 1 for Agenda, 6 for Journal and 7 for
        // Books, so these are set before the store is opened.
        Set_default_collections();
        store = world.makeItemStore(
            QStringLiteral("items.zuk"),
            {
                {.collection = "Agenda", .cat = "Work", .title = "Meeting", .content = "Room 4  \r\n\r\n",
                 .dateExpiry = QDateTime(QDate(2026, 3, 5), QTime(14, 30))},
                {.collection = "Agenda", .cat = "Work", .title = "  Call Ann \r\n "},
                {.collection = "agenda", .cat = "work", .title = "Same map, other case"},
                {.collection = "Agenda", .cat = "Home", .title = "Paint", .content = "white\r\nand blue"},
                {.collection = "Journal", .cat = "2026", .title = "Walk",
                 .dateExpiry = QDateTime(QDate(2026, 9, 9), QTime(9, 0)), .dateRef = QDate(2026, 2, 1)},
                {.collection = "Books", .cat = "Novels", .title = "Duplicate", .content = "LINK=/x"},
                {.collection = "Books", .cat = "Novels", .title = "duplicate"},
                {.collection = "Books", .cat = "Poems", .title = "Odes"},
            });
        session = testviews::Open_session(store);
    }

    World world;
    QString store;
    testviews::SessionGuard session;
};

// In front of a title, ^ marks content that starts with LINK= or WWW in any case, and ~ marks
// other content; blank content gets no mark. A > after the title means the content names a map
// that exists, while a missing one counts as plain content. A title that is itself a reference
// gets ! when its target is missing: Odes lies under Poems, so "> books: novels.Odes" gets one.
TEST_F(ItemExport, DisplayLineMarkers) {
    // Longer than the 50 characters a Journal line takes from the content, so the line ends in
    // three dots; exactly 50 characters, tested further down, get none.
    const QString long_text = QString(80, QLatin1Char('a'));
    // Only the first line of the content is used; dropping the second line adds no dots.
    const QString short_break = QStringLiteral("first part\r\nsecond");
    // One call of Format_item_line: an empty date means the item has none, and slot picks the
    // rules, such as 6, where a title that is a date is rewritten as 01/02/26 and followed by the
    // content, or 1, where the date goes before the title and a time of midnight is left out.
    struct Case {
        QString title, content;
        QVariant date;
        int slot;
        bool as_reference;
        QString line;
    };
    const Case cases[] = {
        {"Books", "", {}, 45, true, "> Books"},
        {"> Books: Novels", "", {}, 45, true, "> Books: Novels"},
        {"> Books: Novels", "ignored", {}, 7, false, "> Books: Novels"},
        {"> Books: Missing", "", {}, 7, false, "> Books: Missing !"},
        {"> books: novels.Odes", "", {}, 7, false, "> books: novels.Odes !"},
        {"> Books: Poems.Odes", "", {}, 7, false, "> Books: Poems.Odes"},
        {"Pointer", "> Books: Poems\r\nmore", {}, 7, false, "Pointer >"},
        {"Pointer", "> Books: Missing", {}, 7, false, "~Pointer"},
        {"01/02/2026", long_text, {}, 6, false, "01/02/26 - " + QString(50, QLatin1Char('a')) + "..."},
        {"01/02/2026", short_break, {}, 6, false, "01/02/26 - first part"},
        {"2026-02-01", QString(50, QLatin1Char('b')), {}, 6, false, "01/02/26 - " + QString(50, QLatin1Char('b'))},
        // An emoji (two characters) across the 50th is left out whole, never cut in half.
        {"2026-02-01", QString(49, QLatin1Char('e')) + QStringLiteral("\U0001F600 later"), {}, 6, false,
         "01/02/26 - " + QString(49, QLatin1Char('e')) + "..."},
        {"Not a date", "LINK=/x", {}, 6, false, "Not a date"},
        {"Lunch", "", QDateTime(QDate(2026, 3, 5), QTime(0, 0)), 1, false, "05/03/2026 - Lunch"},
        {"Lunch", "", QStringLiteral("2026-03-05 12:15:00"), 1, false, "05/03/2026 12:15:00 - Lunch"},
        {"Site", "link=/home", {}, 4, false, "^Site"},
        {"Site", "WWW.example.com", {}, 4, false, "^Site"},
        {"Site", "    ", {}, 4, false, "Site"},
        {"Site", "text", {}, 4, false, "~Site"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.title + " / " + c.content).toStdString());
        EXPECT_EQ(Format_item_line(c.title, c.content, c.date, c.slot, c.as_reference), c.line);
    }
}

TEST_F(ItemExport, SimilarTitlesAreCountedOnceUntilTheDatabaseChanges) {
    // Off: no marker and no query.
    EXPECT_EQ(Format_item_line(QStringLiteral("Duplicate"), QStringLiteral("LINK=/x"), {}, 7, false), QStringLiteral("^Duplicate"));
    // With the indicator off the titles must not be looked up at all, so the counter stays at 0.
    EXPECT_EQ(Title_count_queries(), 0);

    GLB_similar_item_indicator = true;
    // 800 lines are formatted for only two different titles, duplicate in three spellings and
    // Odes. The + comes first, before ^ or ~, and appears when more than one item has the title.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Format_item_line(QStringLiteral("Duplicate"), QStringLiteral("LINK=/x"), {}, 7, false), QStringLiteral("+^Duplicate"));
        EXPECT_EQ(Format_item_line(QStringLiteral("DUPLICATE"), QStringLiteral("text"), {}, 7, false), QStringLiteral("+~DUPLICATE"));
        EXPECT_EQ(Format_item_line(QStringLiteral("duplicate"), QString(), {}, 7, false), QStringLiteral("+duplicate"));
        EXPECT_EQ(Format_item_line(QStringLiteral("Odes"), QString(), {}, 7, false), QStringLiteral("Odes"));
    }
    EXPECT_EQ(Title_count_queries(), 2);  // one per title whatever its case

    // A write of the session itself is seen at once.
    GLB_db->execute(QStringLiteral("insert into repos (collection, cat, item_title) values ('Books', 'Poems', 'Odes')"));
    // The insert made a second Odes, so the answer kept from the loop is out of date; one new
    // query brings the count to 3.
    EXPECT_EQ(Format_item_line(QStringLiteral("Odes"), QString(), {}, 7, false), QStringLiteral("+Odes"));
    EXPECT_EQ(Title_count_queries(), 3);

    // A write of another connection: seen at the next turn of the event loop,
    // or at the start of the next transaction (a refresh of all views).
    auto other = GLB_db->openAnother();
    // Deletes the one of the two without content, which leaves a single Duplicate and so removes
    // its +.
    other->execute(QStringLiteral("delete from repos where item_title = 'duplicate' and item_content is null"));
    // Supplies the turn of the event loop in which the other connection's write is noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(Format_item_line(QStringLiteral("Duplicate"), QString(), {}, 7, false), QStringLiteral("Duplicate"));
    EXPECT_EQ(Title_count_queries(), 4);

    other->execute(QStringLiteral("insert into repos (collection, cat, item_title) values ('Books', 'Poems', 'Duplicate')"));
    // The event loop is deliberately not run here, so starting the transaction must be enough by
    // itself to drop the old counts.
    GLB_db->beginReadTrans();
    EXPECT_EQ(Format_item_line(QStringLiteral("Duplicate"), QString(), {}, 7, false), QStringLiteral("+Duplicate"));
    GLB_db->commitTrans();
    EXPECT_EQ(Title_count_queries(), 5);
    other->close();

    // Many titles after a change (a report of every item): past the first
    // few thousand, one grouped query answers every other title.
    GLB_db->execute(QStringLiteral("insert into repos (collection, cat, item_title) values ('Books', 'Poems', 'Last')"));
    // None of these titles is in the store, so no line gets a +; their purpose is to ask for
    // enough different titles to make single queries give way to the grouped one.
    for (int i = 0; i < 2500; ++i)
        EXPECT_EQ(Format_item_line(QStringLiteral("t%1").arg(i), QString(), {}, 7, false), QStringLiteral("t%1").arg(i));
    // Neither title below has been asked for since the last insert. If the counter stays put,
    // their answers came from the grouped query.
    const int queries = Title_count_queries();
    EXPECT_EQ(Format_item_line(QStringLiteral("duplicate"), QString(), {}, 7, false), QStringLiteral("+duplicate"));
    EXPECT_EQ(Format_item_line(QStringLiteral("Last"), QString(), {}, 7, false), QStringLiteral("Last"));
    EXPECT_EQ(Title_count_queries(), queries);
    // Five queries had been made before the loop, so one query per title would have brought the
    // total to 2505.
    EXPECT_LT(queries, 5 + 2500);
}

// An empty query stands for the top map, whose rows are the collection names and not anything read
// from the database.
TEST_F(ItemExport, TopMapReportListsAllFortyFiveNames) {
    const QString text = Items_report_text(QString(), HandedList::Categories, QStringLiteral("Top map"));
    // The heading is in capitals and underlined with one dash per character: seven for TOP MAP.
    QString expected = kDateLine + kCrLf + QStringLiteral("TOP MAP\r\n-------\r\n");
    // Slots count from 1, so entry 0 of the name array is not part of the report.
    for (int k = 1; k <= 45; ++k) expected += QStringLiteral("-- ") + GLB_coll_name[k] + kCrLf;
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(text.contains(QStringLiteral("-- x01\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("-- x24\r\n-- Misc\r\n-- Apx\r\n-- All collections\r\n")));
}

TEST_F(ItemExport, ReportOfATableQuery) {
    // Sorting cat downwards puts Work before Home, which shows that the report follows the query's
    // order and does not sort by itself.
    const QString text = Items_report_text(
        QStringLiteral("select * from repos where collection in ('Agenda', 'Journal') order by collection, cat desc, item_nr"),
        HandedList::Items, QStringLiteral("Agenda"));
    // A heading is written when collection or category changes, ignoring case, so the agenda/work
    // row stays under Agenda: Work. Agenda shows its expiry date, but Journal its reference date:
    // 1 February and not 9 September. Titles and contents lose blanks and line breaks at their
    // ends, and the three-blank indent goes before the first content line only, so "and blue"
    // starts at the margin.
    const QString expected = kDateLine + kCrLf +
                             QStringLiteral("Agenda: Work\r\n"
                                            "------------\r\n"
                                            "-- 05/Mar/26 14:30 Meeting\r\n"
                                            "   Room 4\r\n"
                                            "-- Call Ann\r\n"
                                            "-- Same map, other case\r\n"
                                            "\r\n"
                                            "Agenda: Home\r\n"
                                            "------------\r\n"
                                            "-- Paint\r\n"
                                            "   white\r\nand blue\r\n"
                                            "\r\n"
                                            "Journal: 2026\r\n"
                                            "-------------\r\n"
                                            "-- 01/Feb/26 00:00 Walk\r\n");
    EXPECT_EQ(text, expected);

    // A query of the categories of a collection: a heading with the name.
    EXPECT_EQ(Items_report_text(QStringLiteral("select distinct cat from repos where collection = 'Books' order by cat"),
                                HandedList::Categories, QStringLiteral("Books")),
              kDateLine + kCrLf + QStringLiteral("Books\r\n-----\r\n-- Novels\r\n-- Poems\r\n"));

    // Nothing found: the date line (and the heading of a category query).
    EXPECT_EQ(Items_report_text(QStringLiteral("select * from repos where 1 = 0"), HandedList::Items, QStringLiteral("x")),
              kDateLine);
    // The heading of a category query comes from the name passed in and not from a row, so it is
    // written even when nothing is found; an item report takes its headings from the rows and has
    // none here.
    EXPECT_EQ(Items_report_text(QStringLiteral("select distinct cat from repos where 1 = 0"), HandedList::Categories,
                                QStringLiteral("Media")),
              kDateLine + kCrLf + QStringLiteral("Media\r\n-----\r\n"));
}

TEST_F(ItemExport, ClipboardText) {
    // Adds the three shapes the clipboard text treats differently: title only, title with content,
    // and content under a blank title.
    GLB_db->executeScript(QStringLiteral(
        "insert into repos (collection, cat, item_title) values ('Media', 'A', 'first');"
        "insert into repos (collection, cat, item_title, item_content) values ('Media', 'A', 'second', ' its content \r\n');"
        "insert into repos (collection, cat, item_title) values ('Media', 'A', 'third');"
        "insert into repos (collection, cat, item_title, item_content) values ('Media', 'B', '  ', 'content only');"));
    const QString media = QStringLiteral("select * from repos where collection = 'Media' and cat = 'A' order by item_nr");
    // Items are joined by a comma and a blank. One with content becomes a block of its own: an
    // empty line, the title, the trimmed content and another empty line. The separators stay
    // around the block, which is why a comma stands before the break and another before third.
    EXPECT_EQ(Items_clipboard_text(media, HandedList::Items),
              QStringLiteral("first, \r\n\r\nsecond\r\nits content\r\n\r\n, third"));
    // The last item has a blank title, so its title line is empty and three line breaks follow the
    // comma.
    EXPECT_EQ(Items_clipboard_text(QStringLiteral("select * from repos where collection = 'Media' and item_title <> "
                                                  "'second' order by item_nr"),
                                   HandedList::Items),
              QStringLiteral("first, third, \r\n\r\n\r\ncontent only\r\n\r\n"));
    EXPECT_EQ(Items_clipboard_text(QStringLiteral("select distinct cat from repos where collection = 'Books' order by cat"),
                                   HandedList::Categories),
              QStringLiteral("Novels, Poems"));
    const QString names = Items_clipboard_text(QString(), HandedList::Categories);
    EXPECT_TRUE(names.startsWith(QStringLiteral("Agenda, Contacts, File links, ")));
    EXPECT_TRUE(names.endsWith(QStringLiteral(", Misc, Apx, All collections")));
    // 45 names need 44 separators, so this fails if a name is left out or itself contains a comma
    // and a blank.
    EXPECT_EQ(names.count(QStringLiteral(", ")), 44);

    // Copying also writes the text to an export file, which ends with one line break more than the
    // clipboard has.
    Copy_items_to_clipboard(media, HandedList::Items, QStringLiteral("Media"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Items_clipboard_text(media, HandedList::Items));
    ASSERT_EQ(Export_files().size(), 1);
    EXPECT_EQ(readFile(Export_files()[0]), Items_clipboard_text(media, HandedList::Items) + kCrLf);
}

TEST_F(ItemExport, ExportFilesArePrivateUniqueAndOpened) {
    // Applies to all three files below, the report as well as the two plain texts.
    GLB_editor_extension = QStringLiteral("doc");
    Print_items_to_text_file(QString(), HandedList::Categories, QStringLiteral("Top map"));
    Open_text_in_word_processor(QStringLiteral("one\r\ntwo"));
    // The same text a second time must still get a file of its own, not overwrite or reuse the
    // first.
    Open_text_in_word_processor(QStringLiteral("one\r\ntwo"));
    const QStringList files = Export_files();
    ASSERT_EQ(files.size(), 3);
    // Turning the list into a set drops repeated paths, so a size of 3 means all the names differ.
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), 3);
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        const QFileInfo info(f);
        EXPECT_EQ(info.absolutePath(), platform::privateTempFolder());
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("TMP.")));
        EXPECT_EQ(info.suffix(), QStringLiteral("doc"));
        // Keeps only the read bits of group and others; the result must be empty, since exports
        // hold the user's own data.
        EXPECT_EQ(info.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    }
    // The expected text is built with an empty name although the file was printed as "Top map":
    // without a query the heading is TOP MAP whatever name is passed.
    EXPECT_EQ(readFile(files[0]), Items_report_text(QString(), HandedList::Categories, QString()) + kCrLf);
    EXPECT_EQ(readFile(files[1]), QStringLiteral("one\r\ntwo\r\n"));
    ASSERT_EQ(world.shell->calls.size(), 3u);
    // Files are opened in the order they were written, so call i belongs to file i.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(world.shell->calls[i].target, files[static_cast<int>(i)]);

    Remove_export_files();
    for (const QString& f : files) EXPECT_FALSE(QFileInfo::exists(f));
    // The list has to be emptied along with the files, or a later removal would work from paths
    // that are gone.
    EXPECT_TRUE(Export_files().isEmpty());
}

// Another instance of the program clears the private folder when it ends
// (simulated for each row read): an export being written meanwhile is never
// seen there half made, and is whole and opened once done.
QStringList g_seen_while_reading;

TEST_F(ItemExport, AnotherInstanceClearingThePrivateFolderTakesNoExportBeingWritten) {
    // Makes the clearing callable from SQL. It is not declared deterministic, so SQLite calls it
    // for each row instead of reusing one result, and it strikes while the export is still
    // reading. A lambda passed as a C callback cannot capture, which is why the names it finds go
    // into a global list.
    sqlite3_create_function(
        GLB_db->handle(), "clear_private_folder", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* context, int, sqlite3_value**) {
            QDir folder(platform::privateTempFolder());
            // Hidden files are included, so a half-made file under a dotted name would be noticed
            // too.
            for (const QString& f : folder.entryList(QDir::Files | QDir::Hidden)) {
                g_seen_while_reading << f;
                QFile::remove(folder.filePath(f));
            }
            // The value is of no interest; it merely fills the extra column named cleared.
            sqlite3_result_int(context, 0);
        },
        nullptr, nullptr);
    const QString sql = QStringLiteral("select *, clear_private_folder() as cleared from repos order by collection, cat, item_nr");
    // The expected texts are made before any export, from the same query, so they too run the
    // clearing function.
    const QString report = Items_report_text(sql, HandedList::Items, QStringLiteral("All")) + kCrLf;
    const QString copy = Items_clipboard_text(sql, HandedList::Items) + kCrLf;
    // Pairs one way of exporting with the whole text its file must hold in the end.
    struct Case {
        std::function<void()> export_items;
        QString file;
    };
    for (const Case& c : {Case{[&] { Print_items_to_text_file(sql, HandedList::Items, QStringLiteral("All")); }, report},
                          Case{[&] { Copy_items_to_clipboard(sql, HandedList::Items, QStringLiteral("All")); }, copy}}) {
        // Files of the previous round must go first, or the callback would find them and report
        // them as seen during this one.
        Remove_export_files();
        g_seen_while_reading.clear();
        world.shell->calls.clear();
        c.export_items();
        // Empty means that no file lay in the private folder at any moment a row was read.
        EXPECT_EQ(g_seen_while_reading, QStringList());
        // Both exports end by opening their file; the ASSERT protects the access to the first call
        // below.
        ASSERT_EQ(world.shell->calls.size(), 1u);
        EXPECT_EQ(readFile(world.shell->calls[0].target), c.file);
        // Losing a file halfway would be an error worth telling the user, so silence is part of
        // the expected result.
        EXPECT_TRUE(world.dialogs->messages().isEmpty());
    }
}

// The extension decides which program opens the file, so it is picked from known document types
// instead of being taken as typed.
TEST_F(ItemExport, OnlyDocumentTypesAreUsedAsExtension) {
    struct Case {
        const char* preference;
        const char* used;
    };
    // Only txt, doc, odt and rtf are kept, and DOC is turned into small letters. Everything else
    // becomes txt: an empty preference, types that can be run such as sh, desktop or jar, and
    // values with a path, a blank or a semicolon in them.
    for (const Case& c : {Case{"txt", "txt"}, Case{"DOC", "doc"}, Case{"odt", "odt"}, Case{"rtf", "rtf"}, Case{"", "txt"},
                          Case{"sh", "txt"}, Case{"desktop", "txt"}, Case{"exe", "txt"}, Case{"py", "txt"},
                          Case{"AppImage", "txt"}, Case{"jar", "txt"}, Case{"../x", "txt"}, Case{"a b", "txt"},
                          Case{"txt;rm", "txt"}, Case{"verylongextension", "txt"}}) {
        SCOPED_TRACE(c.preference);
        EXPECT_EQ(Export_extension(QString::fromLatin1(c.preference)), QString::fromLatin1(c.used));
    }
}

}  // namespace
