// The exchange commands as the user reaches them: the CSV export and import
// of the general menu, and the clean-up run by the opening.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include "exchange/commands.h"
#include "exchange/registration.h"
#include "frame/progress_window.h"
#include "startup/program_lock.h"
#include "store/utilities.h"
#include "tests/startup/password_script.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/main_window_world.h"
#include "tests/support/startup_hooks_double.h"

using platform::Answer;
using testsupport::ItemRow;
using testsupport::MainWindowWorld;

namespace {

class ExchangeCommands : public MainWindowWorld {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        Register_exchange();
        // The opening's clean-up is the exchange part's.
        testsupport::Startup_hooks_double().on_clean_up_database = Clean_up_database_now;
    }
    void TearDown() override {
        MainWindowWorld::TearDown();
        EXPECT_TRUE(world.dialogs->allAnswered());
    }
    void openWith(const std::vector<ItemRow>& rows, const QString& name = QStringLiteral("main.zuk")) {
        open(store(name, {{QStringLiteral("date_last_cleanup"), QStringLiteral("2026/03/01")}}, {}, rows));
    }
    qint64 items() { return GLB_db->scalar(QStringLiteral("select count(*) from repos")).toLongLong(); }
    // A CSV file whose second record has a field too many: the import asks
    // whether the format is right.
    QString brokenCsv() {
        const QString broken = world.path(QStringLiteral("broken.csv"));
        QFile f(broken);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"50\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"a\",\"\",\"\",\"\",\"\",\"\",\r\n"
                "\"51\",\"\",\"Work\",\"\",\"\",\"\",\"b\",\"x\",\"\",\"\",\"\",\"\",\"\",\r\n"
                "\"52\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"c\",\"\",\"\",\"\",\"\",\"\",\r\n");
        return broken;
    }
};

TEST_F(ExchangeCommands, ExportThenImportThroughTheMenu) {
    openWith({{.collection = "Agenda", .cat = "Work", .title = "one", .itemNr = 3},
              {.collection = "Books", .cat = "Novels", .title = "two", .content = "a \"quoted\"\r\nline", .itemNr = 8}});
    const QString csv = world.path(QStringLiteral("out.csv"));
    // Cancel does nothing.
    world.dialogs->answerSaveFile(QString());
    Run_menu_entry(QStringLiteral("m_export_csv"));
    EXPECT_TRUE(world.dialogs->messages().isEmpty());
    EXPECT_EQ(world.dialogs->prompts.back().defaultValue, Parent_dir_of_path(GLB_db_path) + QStringLiteral("/main"));

    world.dialogs->answerSaveFile(csv);
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_export_csv"));
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("End of export.2 records exported."));
    ASSERT_TRUE(QFile::exists(csv));

    // The same file into the same database: every record is a duplicate.
    world.dialogs->answerOpenFile(csv);
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_import_csv"));
    EXPECT_EQ(world.dialogs->messages().last(),
              QStringLiteral("End of import. 0 records imported.\r\n2 duplicate records."));

    // Into an empty database.
    Close_session();
    open(world.makeItemStore(QStringLiteral("empty.zuk")));
    world.dialogs->answerOpenFile(csv);
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_import_csv"));
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("End of import. 2 records imported."));
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select item_content from repos where item_nr=8")).toString(),
              QStringLiteral("a \"quoted\"\r\nline"));
}

// A database opened through a link is exported beside the link, under its
// name, not beside the file the link leads to.
TEST_F(ExchangeCommands, TheExportIsOfferedBesideTheLinkTheDatabaseWasOpenedBy) {
    const QString file = store(QStringLiteral("real.zuk"), {{QStringLiteral("date_last_cleanup"), QStringLiteral("2026/03/01")}});
    QDir().mkpath(world.path(QStringLiteral("desk")));
    const QString link = world.path(QStringLiteral("desk/my notes.zuk"));
    ASSERT_TRUE(QFile::link(file, link));
    open(link);
    world.dialogs->answerSaveFile(QString());
    Run_menu_entry(QStringLiteral("m_export_csv"));
    EXPECT_EQ(world.dialogs->prompts.back().defaultValue, world.path(QStringLiteral("desk/my notes")));
}

TEST_F(ExchangeCommands, BadFilesGiveAClearMessageAndChangeNothing) {
    openWith({{.collection = "Agenda", .cat = "Work", .title = "one"}});
    // A file that cannot be read.
    world.dialogs->answerOpenFile(world.path(QStringLiteral("missing.csv")));
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_import_csv"));
    EXPECT_TRUE(world.dialogs->messages().last().startsWith(QStringLiteral("Error: ")));
    // A place where the file cannot be written.
    world.dialogs->answerSaveFile(world.path(QStringLiteral("no/such/folder/x.csv")));
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_export_csv"));
    EXPECT_TRUE(world.dialogs->messages().last().startsWith(QStringLiteral("Error: ")));
    EXPECT_TRUE(world.dialogs->messages().last().endsWith(QStringLiteral("Nothing was exported.")));
    // The open database itself is never replaced by an export.
    world.dialogs->answerSaveFile(GLB_db_path);
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_export_csv"));
    EXPECT_TRUE(world.dialogs->messages().last().endsWith(QStringLiteral("Nothing was exported.")));
    EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
    EXPECT_TRUE(platform::Database::isPlainFile(GLB_db_path));
    // A damaged file: the format question, Cancel, and the end message.
    const QString broken = brokenCsv();
    world.dialogs->answerOpenFile(broken);
    world.dialogs->answerMessage(Answer::Cancel);
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_import_csv"));
    const auto& p = world.dialogs->prompts;
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[p.size() - 2].text,
              QStringLiteral("Format error in or after item id 50. Click OK to continue or Cancel to exit."));
    EXPECT_EQ(p[p.size() - 2].buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(p[p.size() - 2].icon, platform::Icon::Question);
    EXPECT_EQ(p.back().text, QStringLiteral("End of import. 1 records imported.\r\n1 records dropped (format errors)."));
    EXPECT_EQ(items(), 2);
}

// The progress window of an import stays above every window: while the
// format question waits it is out of the way, or it would cover the question
// and its buttons.
TEST_F(ExchangeCommands, TheProgressWindowCoversNoFormatQuestion) {
    openWith({{.collection = "Agenda", .cat = "Work", .title = "one"}});
    const QString broken = brokenCsv();
    // Sees each message box as it comes up, then answers from the world's queue.
    struct Seeing : testsupport::FakeDialogs {
        std::shared_ptr<testsupport::FakeDialogs> queue;
        QStringList covered;
        platform::Answer message(const platform::MessageBox& box) override {
            if (f_please_wait* p = Please_wait_window(); p && p->isVisible()) covered << box.text;
            return queue->message(box);
        }
        QString openFile(const QString& t, const QString& s, const QString& f) override { return queue->openFile(t, s, f); }
    };
    auto seeing = std::make_shared<Seeing>();
    seeing->queue = world.dialogs;
    const auto saved = platform::services().dialogs;
    platform::services().dialogs = seeing;
    world.dialogs->answerOpenFile(broken);
    world.dialogs->answerMessage(Answer::Ok);
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_import_csv"));
    platform::services().dialogs = saved;
    EXPECT_TRUE(world.dialogs->messages().first().startsWith(QStringLiteral("Format error in or after item id 50.")));
    EXPECT_TRUE(seeing->covered.isEmpty()) << seeing->covered.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(items(), 3);
}

// A double quote that never closes (a quote typed at the start of a value
// in a spreadsheet file, a closing quote deleted by hand) would take every
// line after it into one value: the records there would be lost without a
// word. The import adds nothing and names the line; a file merely cut short
// inside its last record keeps the records before it.
TEST_F(ExchangeCommands, AQuoteThatNeverClosesNamesItsLineAndImportsNothing) {
    const auto lines = [](int damaged, const QByteArray& content, const QByteArray& ref) {
        QByteArray bytes = "item_nr,collection,cat,mark,item_id,seq,item_title,item_content,date_expiry,"
                           "date_remind,date_notified,date_ref\r\n";
        for (int i = 1; i <= 100; ++i)
            bytes += QByteArray::number(1000 + i) + ",Agenda,Work,,,001,t" + QByteArray::number(i) + "," +
                     (i == damaged ? content : QByteArray("plain")) + ",,,," +
                     (i == damaged ? ref : QByteArray("2024-01-01")) + "\r\n";
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList messages;
        qint64 added;
    };
    const QString never_closed =
        QStringLiteral("Error: the double quote that opens a value on line 51 is never closed, so every line after it "
                       "would be read as that one value.\r\nNothing was imported.");
    const std::vector<Case> cases = {
        {"in a content", lines(50, "\"5 inch screws", "2024-01-01"), {never_closed}, 0},
        {"in the last value of a line", lines(50, "plain", "\"2024-01-01"), {never_closed}, 0},
        {"a file cut short in its last record",
         lines(0, "", "") + "1101,Agenda,Work,,,001,t101,\"cut\r\nshort",
         {QStringLiteral("Last record incomplete."), QStringLiteral("End of import. 100 records imported.")}, 100},
        {"a file cut short in a content line that begins with a number",
         lines(0, "", "") + "1101,Agenda,Work,,,001,t101,\"Budget\r\n10,000 euros saved",
         {QStringLiteral("Last record incomplete."), QStringLiteral("End of import. 100 records imported.")}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWith({}, QStringLiteral("%1.zuk").arg(QLatin1String(c.name).size()));
        const QString csv = world.path(QStringLiteral("damaged.csv"));
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        world.dialogs->answerOpenFile(csv);
        for (int i = 0; i < c.messages.size(); ++i) world.dialogs->answerMessage(Answer::Ok);
        const qsizetype before = world.dialogs->messages().size();
        const qint64 stored = items();
        Run_menu_entry(QStringLiteral("m_import_csv"));
        EXPECT_EQ(world.dialogs->messages().mid(before), c.messages);
        EXPECT_EQ(items() - stored, c.added);
        Close_session();
    }
}

// A spreadsheet saved with semicolons (or tabs) between the values holds no
// record an import can read: the end message says why, and nothing is
// added. A file of commas whose contents hold semicolons imports as ever.
TEST_F(ExchangeCommands, AFileOfSemicolonsOrTabsSaysWhyNoRecordWasImported) {
    openWith({{.collection = "Agenda", .cat = "Work", .title = "one"}});
    struct Case {
        const char* name;
        QByteArray bytes;
        QString end;
    };
    const QString none = QStringLiteral(
        "End of import. 0 records imported.\r\n\r\nNo record was found: the values of this file are separated by %1, "
        "and an import reads values separated by commas. Save the file again with commas as separators and import it "
        "again.");
    const Case cases[] = {
        {"semicolons, a header and quoted values",
         "\xEF\xBB\xBF\"item_nr\";\"collection\";\"cat\";\"mark\";\"item_id\";\"seq\";\"item_title\";\"item_content\";"
         "\"date_expiry\";\"date_remind\";\"date_notified\";\"date_ref\"\r\n"
         "\"40\";\"Agenda\";\"Work\";\"\";\"\";\"001\";\"Call\";\"a, b\";\"\";\"\";\"\";\"\"\r\n",
         none.arg(QStringLiteral("semicolons"))},
        {"semicolons, bare values", "41;Agenda;Work;;;001;Call;x;;;;\n42;Agenda;Work;;;002;Mail;y;;;;\n",
         none.arg(QStringLiteral("semicolons"))},
        {"tabs", "43\tAgenda\tWork\t\t\t001\tCall\tx\t\t\t\t\r\n", none.arg(QStringLiteral("tabs"))},
        {"commas with semicolons inside",
         "\"44\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"a;b;c;d;e;f;g;h;i;j;k;l;m\",\"\",\"\",\"\",\"\",\"\",\r\n",
         QStringLiteral("End of import. 1 records imported.")},
        {"no record and no other separator", "just a line of text\r\n",
         QStringLiteral("End of import. 0 records imported.")},
    };
    qint64 expected = items();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = world.path(QStringLiteral("sheet.csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        world.dialogs->answerOpenFile(path);
        world.dialogs->answerMessage(Answer::Ok);
        Run_menu_entry(QStringLiteral("m_import_csv"));
        EXPECT_EQ(world.dialogs->messages().last(), c.end);
        if (c.end.contains(QStringLiteral("1 records imported"))) ++expected;
        EXPECT_EQ(items(), expected);
    }
}

// An item whose title is longer than the field (255 characters), written by
// another program, goes into the export as it is. Importing that file into
// another database drops that record alone: the format question names it,
// the other ten records are imported.
TEST_F(ExchangeCommands, AnExportedTitleTooLongForItsFieldDropsOnlyItsRecord) {
    std::vector<ItemRow> rows;
    for (int i = 1; i <= 11; ++i)
        rows.push_back({.collection = "Agenda",
                        .cat = "Work",
                        .title = i == 6 ? QString(300, QLatin1Char('t')) : QString::number(i),
                        .itemNr = i});
    openWith(rows);
    const QString csv = world.path(QStringLiteral("all.csv"));
    world.dialogs->answerSaveFile(csv);
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_export_csv"));
    ASSERT_EQ(world.dialogs->messages().last(), QStringLiteral("End of export.11 records exported."));

    Close_session();
    open(world.makeItemStore(QStringLiteral("empty.zuk")));
    const qsizetype before = world.dialogs->messages().size();
    world.dialogs->answerOpenFile(csv);
    world.dialogs->answerMessage(Answer::Ok);
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_import_csv"));
    EXPECT_EQ(world.dialogs->messages().mid(before),
              (QStringList{QStringLiteral("Format error in or after item id 6. Click OK to continue or Cancel to exit."),
                           QStringLiteral("End of import. 10 records imported.\r\n1 records dropped (format errors).")}));
    EXPECT_EQ(items(), 10);
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos where item_nr=6")).toLongLong(), 0);
}

// The one-second tick goes on while an import waits for its format question
// (and while it repaints between rows), inside the import's transaction. A
// lock there would stop the import half done behind the password window, and
// the due-item check's writes would share the import's fate: both wait for
// the first ticks after the import.
TEST_F(ExchangeCommands, TheLockAndTheDueCheckWaitForTheImportsEnd) {
    const QString password = QStringLiteral("Secret9");
    struct Case {
        const char* name;
        QString interval;
        size_t locks;
    };
    const Case cases[] = {{"auto-lock due", QStringLiteral("180"), 1}, {"no auto-lock", QStringLiteral("0"), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(store(QStringLiteral("lock%1.zuk").arg(c.interval),
                   {{QStringLiteral("date_last_cleanup"), QStringLiteral("2026/03/01")},
                    {QStringLiteral("lock_interval"), c.interval}},
                   password),
             password);
        menu()->Timer1->setIntervalMs(0);  // the test ticks by itself
        due_checks = 0;                    // the opening's own
        testsupport::PasswordScript script;
        for (size_t i = 0; i < c.locks; ++i) script.enter(password);
        // Ticks once while the format question waits, with the lock and the
        // minute refresh due.
        struct Ticking : testsupport::FakeDialogs {
            std::shared_ptr<testsupport::FakeDialogs> queue;
            std::function<void()> tick;
            platform::Answer message(const platform::MessageBox& box) override {
                if (box.text.startsWith(QStringLiteral("Format error"))) tick();
                return queue->message(box);
            }
            QString openFile(const QString& t, const QString& s, const QString& f) override { return queue->openFile(t, s, f); }
        };
        auto ticking = std::make_shared<Ticking>();
        ticking->queue = world.dialogs;
        bool in_transaction = false;
        size_t locks_inside = 0;
        int checks_inside = 0;
        ticking->tick = [&] {
            GLB_idle_seconds = 179;
            world.clock->advanceMs(61000);
            One_second_tick();
            in_transaction = GLB_db->inTransaction();
            locks_inside = script.seen.size();
            checks_inside = due_checks;
        };
        const auto saved = platform::services().dialogs;
        platform::services().dialogs = ticking;
        world.dialogs->answerOpenFile(brokenCsv());
        world.dialogs->answerMessage(Answer::Ok);
        world.dialogs->answerMessage(Answer::Ok);
        Run_menu_entry(QStringLiteral("m_import_csv"));
        platform::services().dialogs = saved;
        EXPECT_TRUE(in_transaction) << "the question waits inside the import";
        EXPECT_EQ(locks_inside, 0u);
        EXPECT_EQ(checks_inside, 0);
        EXPECT_EQ(items(), 3);
        One_second_tick();
        One_second_tick();
        EXPECT_EQ(script.seen.size(), c.locks);
        EXPECT_EQ(due_checks, 1);
        Close_session();
    }
}

// A file picked by mistake that is no text (the database itself, a picture,
// a large file of another program) is refused at once with a message: its
// bytes are not read as values, and nothing is added. A UTF-16 text file
// holds zero bytes too and is imported.
TEST_F(ExchangeCommands, AFileThatIsNotTextIsRefusedAndAUtf16FileIsImported) {
    openWith({{.collection = "Agenda", .cat = "Work", .title = "one", .content = "12,Agenda,Work,,,,t,c,,,,,\r\n"}});
    const QString sparse = world.path(QStringLiteral("video [1] 50% 'x'.csv"));
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(256) << 20));  // no disk used: a hole
    }
    for (const QString& path : {GLB_db_path, sparse}) {
        SCOPED_TRACE(path.toStdString());
        world.dialogs->answerOpenFile(path);
        world.dialogs->answerMessage(Answer::Ok);
        Run_menu_entry(QStringLiteral("m_import_csv"));
        EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Error: ") + path +
                                                        QStringLiteral(" is not a CSV file (it holds binary data).\r\n") +
                                                        QStringLiteral("Nothing was imported."));
        EXPECT_EQ(items(), 1);
    }
    const QString utf16 = world.path(QStringLiteral("unicode.csv"));
    {
        QFile f(utf16);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        f.write(encoder(QStringLiteral("\"9\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"t\u00e9\",\"\",\"\",\"\",\"\",\"\",\r\n")));
    }
    world.dialogs->answerOpenFile(utf16);
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_import_csv"));
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("End of import. 1 records imported."));
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select item_title from repos where item_nr=9")).toString(), QStringLiteral("t\u00e9"));
}

// The disk fills up while a large file is imported: the message says so and
// that nothing was imported; the database holds what it held and is whole.
TEST_F(ExchangeCommands, AFullDiskDuringAnImportLeavesTheDatabaseAsItWas) {
    openWith({{.collection = "Agenda", .cat = "Work", .title = "kept", .content = "as it was", .itemNr = 900000}});
    const QString csv = world.path(QStringLiteral("large.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray content = QByteArray(3000, 'c');
        for (int i = 1; i <= 3000; ++i)
            f.write("\"" + QByteArray::number(i) + "\",\"Agenda\",\"Work\",\"\",\"\",\"\",\"title " + QByteArray::number(i) +
                    "\",\"" + content + "\",\"\",\"\",\"\",\"\",\r\n");
    }
    world.dialogs->answerOpenFile(csv);
    world.dialogs->answerMessage(Answer::Ok);  // the error
    world.dialogs->answerMessage(Answer::Ok);  // nothing imported
    {
        const testsupport::FileSizeLimit full(static_cast<rlim_t>(QFileInfo(GLB_db_path).size() + 1000000));
        Run_menu_entry(QStringLiteral("m_import_csv"));
    }
    const QStringList m = world.dialogs->messages();
    ASSERT_EQ(m.size(), 2) << m.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Error 3035 - "))) << m[0].toStdString();
    EXPECT_EQ(m[1], QStringLiteral("The import was undone: no record was imported."));
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select item_content from repos where item_nr=900000")).toString(),
              QStringLiteral("as it was"));
    EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
    Close_session();
    auto reopened = platform::Database::open(world.path(QStringLiteral("main.zuk")));
    EXPECT_EQ(reopened->integrityCheck(), QStringLiteral("ok"));
    EXPECT_EQ(reopened->scalar(QStringLiteral("select count(*) from repos")).toLongLong(), 1);
}

TEST_F(ExchangeCommands, TheOpeningCleansUpWhenThirtyDaysHavePassed) {
    const QString path = world.makeItemStore(QStringLiteral("clean.zuk"), {{.collection = "Agenda", .cat = "Work", .title = "one"}});
    {
        auto db = platform::Database::open(path);
        db->execute(QStringLiteral("insert into map_params (colcat, param, value) values ('Agenda: Gone', '#x', '1')"));
        db->execute(QStringLiteral("insert into map_params (colcat, param, value) values ('Agenda: Work', '#x', '1')"));
        db->execute(QStringLiteral("insert into gen_params (param, value) values ('date_last_cleanup', '2026/01/30')"));
    }
    open(path);  // the clock says 2026-03-01
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from map_params")).toLongLong(), 1);
    EXPECT_EQ(Get_general_param(QStringLiteral("date_last_cleanup")), QStringLiteral("2026/03/01"));
}

}  // namespace
