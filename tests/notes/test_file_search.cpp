// The file search: what a search lists and counts, links through loops,
// the question before searching the whole disk, stopping, links into the
// tables, browsing to a new file, and the start folder.
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "notes/file_search.h"
#include "notes/navigation_rules.h"
#include "table/registration.h"
#include "table/table_window.h"
#include "tests/notes/navigation_world.h"
#include "tests/notes/tab_walk.h"

using namespace notes_test;

namespace {

class FileSearch : public NavigationTest {
protected:
    void SetUp() override {
        Open_navigation_store();
        top = world.path(QStringLiteral("files"));
        for (const char* f : {"Docs/notes.txt", "Docs/MyDOC.txt", "b/zeta.doc", "b/Alpha.DOC", "b/.hidden.doc",
                              "empty/", "page.HTM", "page.html"})
            make(QString::fromUtf8(f));
        // A link back to the top must not walk it twice.
        QFile::link(top, top + QStringLiteral("/b/loop"));
        Scrivi_parametro_in_registro(QStringLiteral("init_dir_for_search"), top);
    }
    void make(const QString& relative) {
        const QString full = top + QLatin1Char('/') + relative;
        if (relative.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(full);
            return;
        }
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    f_file_search* Search(const QString& text, bool include_dirs = false) {
        auto* s = Show<f_file_search>(ViewKind::FileSearch);
        if (!s) return nullptr;
        s->c_include_dir_names->setChecked(include_dirs);
        s->t_search_string_1->setText(text);
        QTest::keyClick(s->t_search_string_1, Qt::Key_Return);
        return s;
    }
    QString top;
};

}  // namespace

TEST_F(FileSearch, ListsMatchingNamesSortedWithFoldersAndCounts) {
    f_file_search* s = Search(QStringLiteral("doc"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("File search"));
    EXPECT_EQ(s->t_init_dir_for_search->text(), top);
    const QStringList expected{top + "/b/Alpha.DOC", top + "/b/zeta.doc", top + "/Docs/", top + "/Docs/MyDOC.txt"};
    EXPECT_EQ(Entries(s->List1), expected);
    // Folders: files, Docs, b, empty (the loop is not walked again); entries: 5 at
    // the top, 2 in Docs, 3 in b (the hidden file is not seen, the loop is).
    EXPECT_EQ(s->lab_search_results->text(), File_search_status(4, 10, 4));
    EXPECT_FALSE(s->lab_search_results->font().italic());
    EXPECT_TRUE(s->b_create_link->isEnabled());
    EXPECT_TRUE(s->b_open->isEnabled());
    EXPECT_FALSE(s->b_stop->isEnabled());
    EXPECT_EQ(s->List1->currentRow(), 0);

    // Clicking the check box searches again with whole paths.
    QTest::mouseClick(s->c_include_dir_names, Qt::LeftButton);
    EXPECT_TRUE(Entries(s->List1).contains(top + "/Docs/notes.txt"));
    EXPECT_EQ(s->List1->count(), 5);

    // Typing a new string disables the link until the next search.
    QTest::keyClicks(s->t_search_string_1, QStringLiteral("x"));
    EXPECT_FALSE(s->b_create_link->isEnabled());
    QTest::keyClick(s->t_search_string_1, Qt::Key_Return);
    EXPECT_EQ(s->List1->count(), 0);
    EXPECT_FALSE(s->b_create_link->isEnabled());
    EXPECT_FALSE(s->b_open->isEnabled());
}

TEST_F(FileSearch, TheWholeDiskIsSearchedOnlyAfterAYes) {
    Scrivi_parametro_in_registro(QStringLiteral("init_dir_for_search"), QStringLiteral("/"));
    world.dialogs->answerMessage(platform::Answer::No);
    f_file_search* s = Search(QString());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(world.dialogs->messages().last(),
              QStringLiteral("All files  in directory \"/\" and all subdirectories will be searched. Proceed?"));
    EXPECT_EQ(s->List1->count(), 0);
    EXPECT_FALSE(s->b_stop->isEnabled());
    EXPECT_EQ(File_search_question(QStringLiteral("a b"), QStringLiteral("/")),
              QStringLiteral("All files whose names contain the string \"a b\" which are  in directory \"/\" and all "
                             "subdirectories will be searched. Proceed?"));
}

// The remembered start folder was removed (or a file stands in its place):
// the search says so instead of finding nothing without a word.
TEST_F(FileSearch, AStartFolderThatIsGoneIsSaid) {
    for (const QString& start : {top + QStringLiteral("/gone"), top + QStringLiteral("/page.html")}) {
        SCOPED_TRACE(start.toStdString());
        Scrivi_parametro_in_registro(QStringLiteral("init_dir_for_search"), start);
        world.dialogs->answerMessage(platform::Answer::Ok);
        f_file_search* s = Search(QStringLiteral("doc"));
        ASSERT_NE(s, nullptr);
        ASSERT_FALSE(world.dialogs->messages().isEmpty());
        EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Error 76 - Path not found: ") + start);
        EXPECT_EQ(s->List1->count(), 0);
        EXPECT_FALSE(s->b_stop->isEnabled());
        Unload_single_view(ViewKind::FileSearch);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FileSearch, LinksGoToTheInternetOrTheFileTable) {
    f_file_search* s = Search(QStringLiteral("page"));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Entries(s->List1), (QStringList{top + "/page.HTM", top + "/page.html"}));
    QTest::mouseClick(s->b_create_link, Qt::LeftButton);
    s->List1->setCurrentRow(1);
    QTest::keyClick(s->List1, Qt::Key_L);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].slot, 4);
    EXPECT_EQ(opened[1].slot, 3);
    // Both tables skip their first search: they are about to take a link.
    EXPECT_TRUE(opened[0].link_pending);
    EXPECT_TRUE(opened[1].link_pending);
    // L typed in the search box is text, not a command.
    s->t_search_string_1->setFocus();
    QTest::keyClick(s->t_search_string_1, Qt::Key_L);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(FileSearch, BrowseToANewFileCreatesItAndListsItAlone) {
    f_file_search* s = Show<f_file_search>(ViewKind::FileSearch);
    ASSERT_NE(s, nullptr);
    const QString fresh = top + QStringLiteral("/new.txt");
    world.dialogs->answerOpenFile(fresh);
    QTest::mouseClick(s->b_browse, Qt::LeftButton);
    // The dialog takes a name that is not there yet.
    EXPECT_EQ(world.dialogs->prompts.back().kind, QStringLiteral("open or new"));
    QFile f(fresh);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Title of document ") + fresh + QStringLiteral("\r\n"));
    EXPECT_EQ(Entries(s->List1), QStringList{fresh});
    EXPECT_TRUE(s->b_create_link->isEnabled());
    world.dialogs->answerOpenFile(QString());  // Cancel changes nothing
    QTest::mouseClick(s->b_browse, Qt::LeftButton);
    EXPECT_EQ(s->List1->count(), 1);
}

TEST_F(FileSearch, EscStopsFirstThenCloses) {
    f_file_search* s = Search(QStringLiteral("doc"));
    ASSERT_NE(s, nullptr);
    QTest::keyClick(s->List1, Qt::Key_Escape);
    EXPECT_TRUE(GLB_file_search_open);
    QTest::keyClick(s->List1, Qt::Key_Escape);
    EXPECT_FALSE(GLB_file_search_open);
}

TEST(FileSearchWalk, StopsWhenAskedAndSkipsUnreadableFolders) {
    testsupport::World world;
    const QString top = world.path(QStringLiteral("walk"));
    for (int i = 0; i < 5; ++i) QDir().mkpath(top + QStringLiteral("/d%1/qqz").arg(i));
    QDir().mkpath(top + QStringLiteral("/locked/inner"));
    QFile::setPermissions(top + QStringLiteral("/locked"), QFileDevice::Permissions());
    QStringList found;
    File_search_counts counts;
    int steps = 0;
    EXPECT_FALSE(Walk_file_search(top, QString(), false, [&](const QString& f) { found << f; },
                                  [&](const File_search_counts&) { return ++steps < 3; }, counts));
    EXPECT_EQ(steps, 3);
    found.clear();
    counts = {};
    EXPECT_TRUE(Walk_file_search(top, QStringLiteral("qqz"), false, [&](const QString& f) { found << f; },
                                 [](const File_search_counts&) { return true; }, counts));
    EXPECT_EQ(found.size(), 5);
    if (::geteuid() != 0) { EXPECT_EQ(counts.unreadable, 1); }
    QFile::setPermissions(top + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
}

// Names written by other systems need not be UTF-8: such a file is listed
// (its undecodable bytes shown as replacement characters) and such a folder is
// searched like any other, instead of both being passed over unseen.
TEST(FileSearchWalk, NamesThatAreNotUtf8AreSearchedAndListed) {
    testsupport::World world;
    const QString top = world.path(QStringLiteral("bytes"));
    QDir().mkpath(top);
    const QByteArray base = QFile::encodeName(top);
    const QByteArray file = base + "/report \xff\xfe old.txt";
    const QByteArray folder = base + "/archive \xe9t\xe9";
    const QByteArray inner = folder + "/inner notes.txt";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    for (const QByteArray& f : {file, inner}) ::close(::open(f.constData(), O_CREAT | O_WRONLY, 0644));
    const struct {
        const char* search;
        int found;
    } cases[] = {{"report", 1}, {"inner", 1}, {"archive", 1}, {"", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        QStringList found;
        File_search_counts counts;
        EXPECT_TRUE(Walk_file_search(top, QString::fromLatin1(c.search), false, [&](const QString& f) { found << f; },
                                     [](const File_search_counts&) { return true; }, counts));
        EXPECT_EQ(found.size(), c.found) << found.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(counts.directories, 2);
        EXPECT_EQ(counts.files, 3);
    }
    ::unlink(inner.constData());
    ::rmdir(folder.constData());
    ::unlink(file.constData());
}

// Such a file, listed under its changed name, is found under no name the
// program can give: linking, opening or browsing to it is refused with the
// reason, and no new file of the changed name is made in its place.
TEST_F(FileSearch, AFileWhoseNameIsNotUtf8IsNeitherLinkedNorOpenedNorMade) {
    const QByteArray raw = QFile::encodeName(top) + "/report \xff old.txt";
    ::close(::open(raw.constData(), O_CREAT | O_WRONLY, 0644));
    f_file_search* s = Search(QStringLiteral("report"));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->List1->count(), 1);
    const QString shown = s->List1->item(0)->text();
    ASSERT_TRUE(shown.contains(QChar::ReplacementCharacter));
    s->List1->setCurrentRow(0);
    const QString refused = QStringLiteral("The name of this file is not valid text (UTF-8), so it cannot be ");
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::mouseClick(s->b_create_link, Qt::LeftButton);
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::mouseClick(s->b_open, Qt::LeftButton);
    world.dialogs->answerOpenFile(shown);
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::mouseClick(s->b_browse, Qt::LeftButton);
    EXPECT_EQ(world.dialogs->messages(),
              (QStringList{refused + QStringLiteral("linked; rename it first: ") + shown,
                           refused + QStringLiteral("opened; rename it first: ") + shown,
                           refused + QStringLiteral("linked; rename it first: ") + shown}));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(world.shell->calls.empty());
    EXPECT_FALSE(QFileInfo::exists(shown));
    ::unlink(raw.constData());
}

TEST_F(FileSearch, TheRealTableTakesTheLinkAsANewRecord) {
    Register_table_view();
    f_file_search* s = Search(QStringLiteral("page.htm"));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->List1->count(), 2);
    s->List1->setCurrentRow(0);
    QTest::mouseClick(s->b_create_link, Qt::LeftButton);
    auto* table = dynamic_cast<f_gentabx*>(GLB_table_forms[4]);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(GLB_table_loaded[4]);
    EXPECT_TRUE(table->Edit_in_progress());
    EXPECT_EQ(table->Content_text(), QStringLiteral("LINK=") + top + QStringLiteral("/page.HTM"));
    // The unfinished record cannot be kept without its title.
    GLB_save_without_asking = true;
    world.dialogs->answerMessage(platform::Answer::Ok);
    Unload_all_tables();
    GLB_save_without_asking = false;
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("\"Title\" should not be empty."));
}

// A search that finds tens of thousands of files fills its list less often
// as it grows: at the end every name is listed, in order, and counted.
// (tests/e2e/notes_file_search_many.sh times it in the real program.)
TEST_F(FileSearch, ManyFoundFilesAreAllListedInOrderAndCounted) {
    constexpr int kFolders = 40, kPerFolder = 1000;
    for (int d = 0; d < kFolders; ++d) {
        const QByteArray folder = QFile::encodeName(top + QStringLiteral("/many/f%1").arg(d, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)));
        for (int f = 0; f < kPerFolder; ++f) {
            const QByteArray name = folder + "/Report " + QByteArray::number(f) + " [x] 50%.txt";
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0600);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    f_file_search* s = Search(QStringLiteral("report"));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->List1->count(), kFolders * kPerFolder);
    EXPECT_EQ(s->List1->item(0)->text(), top + QStringLiteral("/many/f00/Report 0 [x] 50%.txt"));
    EXPECT_EQ(s->List1->item(1)->text(), top + QStringLiteral("/many/f00/Report 1 [x] 50%.txt"));
    EXPECT_EQ(s->List1->item(kFolders * kPerFolder - 1)->text(), top + QStringLiteral("/many/f%1/Report 999 [x] 50%.txt").arg(kFolders - 1));
    EXPECT_EQ(s->lab_search_results->text(), File_search_status(4 + 1 + kFolders, 10 + 1 + kFolders * (kPerFolder + 1), kFolders * kPerFolder));
}

// Tab follows the screen in the file search, before a search and with its
// results listed (the link button then usable).
TEST_F(FileSearch, TabFollowsTheScreen) {
    auto* s = Show<f_file_search>(ViewKind::FileSearch);
    ASSERT_NE(s, nullptr);
    s->Frame()->activateWindow();
    EXPECT_TRUE(Expect_tab_follows_the_screen(s, s->t_search_string_1).contains(s->b_exit));
    s = Search(QStringLiteral("doc"));
    ASSERT_NE(s, nullptr);
    QTRY_VERIFY(!s->b_stop->isEnabled());
    s->List1->setCurrentRow(0);
    QTRY_VERIFY(s->b_create_link->isEnabled());
    const QList<QWidget*> walk = Expect_tab_follows_the_screen(s, s->t_search_string_1);
    EXPECT_TRUE(walk.contains(s->List1));
    EXPECT_TRUE(walk.contains(s->b_create_link));
}
