// The table window's text exports, "Print filtered items (export to text
// editor)" and "Copy filtered records to clipboard (separated by commas)", on
// items shaped like a user's: the file handed to the text editor and the text
// on the clipboard, byte for byte, against the texts kept in
// tests/data/exports; and a file that cannot be written whole.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "frame/item_export.h"
#include "platform/paths.h"
#include "tests/support/file_size_limit.h"
#include "tests/table/table_world.h"

namespace table_test {
namespace {

QDateTime at(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }

// Several pages of minutes: commas, quotes, tabs and the three kinds of line
// ends inside, blanks and line ends after.
QString minutes() {
    QString s;
    for (int page = 1; page <= 12; ++page) {
        for (int line = 1; line <= 60; ++line)
            s += QStringLiteral("p%1 l%2: \"agreed\", item,\titem; à bientôt\r\n").arg(page).arg(line);
        s += page % 3 == 0 ? QStringLiteral("\n") : page % 3 == 1 ? QStringLiteral("\r") : QStringLiteral("\f\r\n");
    }
    return s + QStringLiteral("  \r\n \r\n\n\r");
}

std::vector<ItemRow> userItems() {
    return {
        {.collection = "Agenda", .cat = "Work", .title = "Dentist", .content = "", .dateExpiry = at(1999, 12, 31, 23, 59)},
        {.collection = "Agenda", .cat = "Work", .title = "Conference, Berlin",
         .content = "She said \"bring the badge\", ok\r\nroom 4, floor 2\r\n", .dateExpiry = at(2071, 6, 15, 8, 5)},
        {.collection = "agenda", .cat = "WORK", .title = "  Call\tBob  \r\n \r\n"},
        {.collection = "Agenda", .cat = "Home", .title = "O'Brien \"Bob\"", .content = "   "},
        {.collection = "Agenda", .cat = "Home", .title = "Not a date", .dateExpiry = QStringLiteral("someday")},
        {.collection = "Agenda", .cat = "Home", .title = "Day only", .dateExpiry = QStringLiteral("2026-03-05")},
        {.collection = "Journal", .cat = "2026", .title = "2026-02-01", .content = "walked\nto the lake\rand back\r\n\r\n",
         .dateExpiry = at(2026, 9, 9, 9, 0), .dateRef = QDate(2026, 2, 1)},
        {.collection = "Journal", .cat = "1899", .title = "Old note", .dateRef = QStringLiteral("1899-12-30 00:00:00")},
        {.collection = "Journal", .cat = "2026", .title = "No day"},
        {.collection = "Contacts", .cat = "Città", .title = "Zoë Ærøskøbing 北京 😀", .content = "Straße 5\r\nΑθήνα"},
        {.collection = "Contacts", .cat = "CITTÀ", .title = "Same city, other case"},
        {.collection = "Contacts", .cat = "Città 😀", .title = "A map named with an emoji"},
        {.collection = "Contacts", .cat = "Città 😀", .title = "\xEF\xBB\xBF" "Byte order mark", .content = "\xEF\xBB\xBF" "x"},
        {.collection = "Books", .cat = "Minutes", .title = "Board meeting", .content = minutes()},
        {.collection = "Books", .cat = "Minutes", .title = "", .content = "content without a title"},
        {.collection = "Books", .cat = "Minutes", .title = "", .content = ""},
        {.collection = "Books", .cat = "Minutes", .title = "placeholder for bad bytes"},
        {.collection = "Apx", .cat = "Later", .title = "Far future", .dateExpiry = at(2100, 1, 1, 0, 0)},
        {.collection = "Old stuff", .cat = "", .title = "Not a collection", .dateExpiry = at(2026, 1, 2, 3, 4)},
    };
}

class TableExports : public TableTest {
protected:
    void SetUp() override {
        Open_store(userItems());
        // A Null title, a Null content, and a title saved by another program
        // in an 8-bit code page (not UTF-8).
        GLB_db->execute(QStringLiteral("update repos set item_title = null where item_content = 'content without a title'"));
        GLB_db->execute(QStringLiteral("update repos set item_content = null where item_title = 'Dentist'"));
        GLB_db->execute(QStringLiteral("update repos set item_title = cast(x'436166e920617520c46c61697420ff20eda08020c0af' as text) "
                                       "where item_title = 'placeholder for bad bytes'"));
    }

    // The file handed to the text editor by the last export, and its bytes.
    QByteArray Opened_file() {
        if (world.shell->calls.empty()) return "(nothing opened)";
        QFile f(world.shell->calls.back().target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    static QByteArray Kept(const QString& name) {
        QFile f(testsupport::testDataFolder() + QStringLiteral("/exports/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing) ") + name.toUtf8();
    }
    QStringList Files_in_private_folder() {
        return QDir(platform::privateTempFolder()).entryList(QDir::Files | QDir::Hidden);
    }
};

TEST_F(TableExports, FileAndClipboardKeepTheirTextByteForByte) {
    struct Case {
        int slot;
        const char* name;  // of the kept texts
    };
    for (const Case c : {Case{kAllCollectionsSlot, "all"}, Case{1, "agenda"}, Case{6, "journal"}, Case{3, "empty"}}) {
        SCOPED_TRACE(c.name);
        if (c.slot == 3) world.dialogs->answerInput(QStringLiteral("*"));  // an empty table asks what to find
        f_gentabx* w = Open(c.slot);
        ASSERT_TRUE(w);
        w->m_export_filtered_items_to_notepad->trigger();
        const QByteArray report = Opened_file();
        w->m_copy_to_clipboard->trigger();
        const QByteArray copy = Opened_file();
        const QByteArray clipboard = QGuiApplication::clipboard()->text().toUtf8();

        EXPECT_EQ(report, Kept(QStringLiteral("%1-print.txt").arg(QLatin1String(c.name))));
        EXPECT_EQ(copy, Kept(QStringLiteral("%1-copy.txt").arg(QLatin1String(c.name))));
        EXPECT_EQ(clipboard + "\r\n", copy);
        EXPECT_TRUE(world.dialogs->messages().isEmpty()) << world.dialogs->messages().join(u'\n').toStdString();
    }
}

TEST_F(TableExports, AFileThatCannotBeWrittenWholeIsNeitherKeptNorOpened) {
    f_gentabx* w = Open(kAllCollectionsSlot);
    ASSERT_TRUE(w);
    QAction* entries[] = {w->m_export_filtered_items_to_notepad, w->m_copy_to_clipboard};
    for (const rlim_t limit : {rlim_t(0), rlim_t(1000), rlim_t(20000)}) {
        for (QAction* entry : entries) {
            SCOPED_TRACE(entry->text().toStdString() + " within " + std::to_string(limit) + " bytes");
            world.dialogs->answerMessage(Answer::Ok);
            {
                const testsupport::FileSizeLimit full(limit);
                entry->trigger();
            }
            ASSERT_EQ(world.dialogs->messages().size(), 1);
            EXPECT_EQ(world.dialogs->messages()[0], QStringLiteral("Error 61 - Disk full"));
            world.dialogs->prompts.clear();
            EXPECT_TRUE(world.shell->calls.empty());
            EXPECT_TRUE(Export_files().isEmpty());
            EXPECT_EQ(Files_in_private_folder(), QStringList());
        }
    }
    // With room again the export is whole.
    w->m_export_filtered_items_to_notepad->trigger();
    EXPECT_EQ(Opened_file(), Kept(QStringLiteral("all-print.txt")));
}

}  // namespace
}  // namespace table_test
