// The viewer main panel: its layout, its options, the picture search and the
// thumbnail files it writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include <sys/stat.h>

#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "library/black_backdrop.h"
#include "library/main_panel.h"
#include "library/panel_layout.h"
#include "library/picture_search.h"
#include "library/registration.h"
#include "library/slide_show_file.h"
#include "library/slide_shows.h"
#include "library/thumbnail_files.h"
#include "platform/guard.h"
#include "shell/main_window.h"
#include "startup/hooks.h"
#include "store/session.h"
#include "tests/library/trash.h"
#include "tests/support/cpu_timer.h"
#include "tests/support/world.h"
#include "viewer/registration.h"
#include "viewer/viewer_state.h"

namespace {

void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class PanelTest : public ::testing::Test {
protected:
    testsupport::World world;
    void SetUp() override {
        testsupport::resetModuleState();
        startup_hooks::reset();
        // The main window counts as loaded, so closing the panel never ends
        // the test program.
        GLB_mdi_loaded = true;
        Register_viewer();
        Register_library();
    }
    void TearDown() override {
        Unload_single_view(ViewKind::MainPanel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GLB_mdi_loaded = false;
        EXPECT_TRUE(world.dialogs->allAnswered());
    }
    f_start* Panel() {
        Open_image_viewer();
        return dynamic_cast<f_start*>(Single_view(ViewKind::MainPanel));
    }
    QStringList TnfFiles() {
        QStringList names = QDir(GLB_tmp_pic).entryList({QStringLiteral("*.tnf")}, QDir::Files, QDir::Name);
        return names;
    }
};

TEST_F(PanelTest, ThumbnailSequencesAreNumberedAndReplaced) {
    world.screen->usable = QRect(0, 0, 800, 570);  // 12000 twips
    const QString a = world.path(QStringLiteral("a"));
    for (int i = 0; i < 25; ++i) Touch(a + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    Build_thumbnail_list(a);
    EXPECT_EQ(TnfFiles(), (QStringList{"_thumbnails_01.tnf", "_thumbnails_02.tnf"}));
    EXPECT_EQ(Read_thumbnail_file(QDir(GLB_tmp_pic).filePath("_thumbnails_01.tnf")).size(), 18);
    EXPECT_EQ(Read_thumbnail_file(QDir(GLB_tmp_pic).filePath("_thumbnails_02.tnf")).first(), a + "/p18.jpg");
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_thumbnail_file")),
              QDir(GLB_tmp_pic).filePath("_thumbnails_01.tnf"));
    EXPECT_TRUE(GLB_thumbnail_file.endsWith(QLatin1String("_thumbnails_02.tnf")));

    // A shorter sequence for another folder leaves no sheet of the old one;
    // another prefix (even one that looks like a pattern) is left alone.
    Touch(GLB_tmp_pic + "/_thumbnails_x.tnf");
    Touch(GLB_tmp_pic + "/search_and_$$_01.tnf");
    const QString b = world.path(QStringLiteral("b"));
    Touch(b + "/one.gif");
    GLB_random = -1;
    Build_thumbnail_list(b);
    EXPECT_EQ(TnfFiles(), (QStringList{"_thumbnails_01.tnf", "_thumbnails_x.tnf", "search_and_$$_01.tnf"}));
}

TEST_F(PanelTest, ThumbnailListsStopAtAThousandAndNumberPastNinetyNine) {
    world.screen->usable = QRect(0, 0, 640, 450);  // 9600 twips: 10 per sheet
    const QString a = world.path(QStringLiteral("many"));
    for (int i = 0; i < 1001; ++i) Touch(a + QStringLiteral("/p%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    GLB_random = -1;
    world.dialogs->answerMessage(platform::Answer::Ok);
    Build_thumbnail_list(a);
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("Too many pictures in list. Only the first 1000 will be shown.")});
    const QStringList files = TnfFiles();
    EXPECT_EQ(files.size(), 100);
    EXPECT_TRUE(files.contains(QStringLiteral("_thumbnails_100.tnf")));
    QSet<QString> seen;
    for (const QString& f : files)
        for (const QString& p : Read_thumbnail_file(QDir(GLB_tmp_pic).filePath(f))) seen.insert(p);
    EXPECT_EQ(seen.size(), 1000);  // random order: each picture once
}

// ---- The panel -------------------------------------------------------------------

TEST_F(PanelTest, OpensOnceAndKeepsItsOptions) {
    f_start* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(GLB_main_panel_open);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Image viewer"));
    Open_image_viewer();
    EXPECT_EQ(Single_view(ViewKind::MainPanel), panel);
    // No last picture: its commands are off.
    EXPECT_FALSE(panel->b_open_last_picture->isEnabled());
    EXPECT_FALSE(panel->b_rename_last_pic->isEnabled());
    // A first search starts in the home folder, not on the whole disk.
    EXPECT_EQ(panel->t_init_dir_for_search->text(), world.home());
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("init_dir_for_search")), world.home());
    world.dialogs->answerMessage(platform::Answer::No);
    QTest::mouseClick(panel->b_search_picture, Qt::LeftButton);
    EXPECT_EQ(world.dialogs->prompts.back().text,
              QStringLiteral("All gif/jpg/bmp files  in directory \"") + world.home() +
                  QStringLiteral("\" and all subdirectories will be searched. Proceed?"));

    panel->t_interval->clear();
    QTest::mouseClick(panel->c_auto_show, Qt::LeftButton);
    EXPECT_EQ(panel->t_interval->text(), QStringLiteral("2000"));
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("autom")), QStringLiteral("-1"));
    panel->t_interval->setText(QStringLiteral("abc"));
    EXPECT_EQ(GLB_interval, 2000);
    panel->t_interval->setText(QStringLiteral("1500"));
    EXPECT_NE(Parametro_da_registro(QStringLiteral("interval")), QStringLiteral("1500"));
    panel->o_sort_descending->click();
    panel->o_sort_by_datetime->click();
    EXPECT_TRUE(GLB_sort_descending);
    Unload_single_view(ViewKind::MainPanel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(GLB_main_panel_open);
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("interval")), QStringLiteral("1500"));

    panel = Panel();
    EXPECT_TRUE(panel->o_sort_ascending->isChecked());
    EXPECT_TRUE(panel->o_sort_by_filename->isChecked());
    EXPECT_FALSE(GLB_sort_by_datetime);
    EXPECT_EQ(panel->t_interval->text(), QStringLiteral("1500"));
}

TEST_F(PanelTest, SearchFillsTheListAndFeedsSlideShowsAndThumbnails) {
    const QString root = world.path(QStringLiteral("holiday"));
    Touch(root + "/sea/boat1.jpg");
    Touch(root + "/sea/boat2.JPG");
    Touch(root + "/town.jpg");
    GLB_init_dir_for_search = root;
    f_start* panel = Panel();
    panel->t_search_string_1->setText(QStringLiteral("sea"));
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::mouseClick(panel->b_search_picture, Qt::LeftButton);
    ASSERT_EQ(panel->Result_list_count(), 2);
    EXPECT_TRUE(panel->lab_search_results->text().endsWith(QLatin1String("files found: 2 ")));
    EXPECT_TRUE(panel->isEnabled());

    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::mouseClick(panel->b_thumbnails_from_search_results, Qt::LeftButton);
    EXPECT_TRUE(world.dialogs->messages().at(1).startsWith(QStringLiteral("The thumbnail file(s) will remain in directory \"")));
    EXPECT_TRUE(TnfFiles().contains(QStringLiteral("search_and_sea$$_01.tnf")));
    EXPECT_EQ(panel->t_last_thumbnail_file->text(), GLB_thumbnail_file);
    // The first sheet of the results is shown.
    EXPECT_TRUE(GLB_sheet_open);
    EXPECT_TRUE(GLB_thumbnail_file.endsWith(QLatin1String("search_and_sea$$_01.tnf")));
    Unload_single_view(ViewKind::Sheet);

    // An empty list says so.
    panel->t_search_string_1->setText(QStringLiteral("nothing"));
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::mouseClick(panel->b_search_picture, Qt::LeftButton);
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::mouseClick(panel->b_slideshow_from_search_results, Qt::LeftButton);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Search results list is empty"));
}

// Pictures and folders named in another system's encoding (not UTF-8), with
// pattern characters in the find string: the search goes into such a folder
// and lists such a name as it can spell it; opening one, or a slide show or
// thumbnails of the results, says why such a name cannot be shown instead of
// opening an empty window or failing without a word.
TEST_F(PanelTest, SearchListsNamesThatAreNotUtf8AndRefusesToOpenThem) {
    const QString root = world.path(QStringLiteral("old disk"));
    Touch(root + "/sea [1]*?'%_.jpg");
    Touch(root + "/sea plain.jpg");
    Touch(root + "/other.jpg");
    const QByteArray raw_root = QFile::encodeName(root);
    const QByteArray folder = raw_root + "/\xe9t\xe9 sea";  // not UTF-8
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    for (const QByteArray& name : {folder + "/inside.jpg", raw_root + "/sea \xe0 la plage.jpg"}) {
        FILE* f = std::fopen(name.constData(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    GLB_init_dir_for_search = root;
    f_start* panel = Panel();
    panel->t_search_string_1->setText(QStringLiteral("sea"));
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::mouseClick(panel->b_search_picture, Qt::LeftButton);
    QStringList listed;
    for (int i = 0; i < panel->Result_list_count(); ++i) listed << panel->Result_list_item(i);
    listed.sort();
    const QString bad = QString(QChar::ReplacementCharacter);
    EXPECT_EQ(listed, (QStringList{root + "/sea [1]*?'%_.jpg", root + "/sea plain.jpg", root + "/sea " + bad + " la plage.jpg",
                                   root + "/" + bad + "t" + bad + " sea/inside.jpg"}));

    // A pattern's characters are taken as they stand.
    panel->t_search_string_1->setText(QStringLiteral("[1]*?'%_"));
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::mouseClick(panel->b_search_picture, Qt::LeftButton);
    ASSERT_EQ(panel->Result_list_count(), 1);
    EXPECT_EQ(panel->Result_list_item(0), root + "/sea [1]*?'%_.jpg");

    panel->t_search_string_1->setText(QStringLiteral("inside"));
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::mouseClick(panel->b_search_picture, Qt::LeftButton);
    ASSERT_EQ(panel->Result_list_count(), 1);
    const QString unspellable = panel->Result_list_item(0);
    const QPoint line = panel->List1->visualItemRect(panel->List1->item(0)).center();
    world.dialogs->answerMessage(platform::Answer::Ok);
    // The first press of a double click selects the line.
    QTest::mouseClick(panel->List1->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseDClick(panel->List1->viewport(), Qt::LeftButton, {}, line);
    EXPECT_EQ(world.dialogs->messages().last(),
              QStringLiteral("The name of this file is not valid text (UTF-8), so it cannot be opened; rename it first: ") +
                  unspellable);
    EXPECT_TRUE(GLB_nf_windows.isEmpty());
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_picture_file")), QString());

    // A slide show of results that are all such names: said, and none starts.
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::mouseClick(panel->b_slideshow_from_search_results, Qt::LeftButton);
    EXPECT_TRUE(world.dialogs->messages().last().startsWith(
        QStringLiteral("1 picture of the list has a name that is not valid text (UTF-8)")))
        << qPrintable(world.dialogs->messages().last());
    EXPECT_TRUE(GLB_fs_windows.isEmpty());
    EXPECT_FALSE(GLB_slide_show_on);
    // Names the temporary folder's clean-up cannot spell.
    std::remove((folder + "/inside.jpg").constData());
    std::remove((raw_root + "/sea \xe0 la plage.jpg").constData());
    ::rmdir(folder.constData());
}

// A search that finds thousands of pictures (a tree of holiday folders) ends
// in a few seconds with every one listed, in the order found: adding a result
// to the list must not lay out every line already there again.
TEST_F(PanelTest, SearchFindingThousandsOfPicturesEndsInSeconds) {
    const QString root = world.path(QStringLiteral("photos"));
    QStringList made;
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 1000; ++i) {
            const QString p = root + QStringLiteral("/summer %1/a rather long picture name %2.jpg").arg(f).arg(i, 4, 10, QLatin1Char('0'));
            Touch(p);
        }
    GLB_init_dir_for_search = root;
    f_start* panel = Panel();
    world.dialogs->answerMessage(platform::Answer::Yes);
    testsupport::Cpu_timer clock;
    clock.start();
    QTest::mouseClick(panel->b_search_picture, Qt::LeftButton);
    const qint64 ms = clock.elapsed();
    ASSERT_EQ(panel->Result_list_count(), 4000);
    EXPECT_TRUE(panel->lab_search_results->text().endsWith(QLatin1String("files found: 4000 ")));
    EXPECT_LT(ms, 5000) << "the search took " << ms << " ms";
    // Each folder's pictures by name, folders in the order found; every line
    // is as wide as its path, so the list scrolls to the end of the longest.
    QStringList listed;
    for (int i = 0; i < panel->Result_list_count(); ++i) listed << panel->Result_list_item(i);
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), 4000);
    const QString longest = root + QStringLiteral("/summer 3/a rather long picture name 0999.jpg");
    EXPECT_TRUE(listed.contains(longest));
    panel->List1->scrollToItem(panel->List1->item(listed.indexOf(longest)));
    QApplication::processEvents();
    const QRect shown = panel->List1->visualItemRect(panel->List1->item(listed.indexOf(longest)));
    EXPECT_GE(shown.width(), panel->List1->fontMetrics().horizontalAdvance(longest));
}

// The caption follows the search a few times a second, not after every
// entry (50,000 entries took ten seconds of redrawing), and it is exact at
// the end and where the user stopped the search.
TEST_F(PanelTest, SearchCaptionIsDrawnAFewTimesASecondAndExactWhereTheSearchEnds) {
    const QString root = world.path(QStringLiteral("caption"));
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 200; ++i)
            Touch(root + QStringLiteral("/day %1/shot %2.%3").arg(f).arg(i, 3, 10, QLatin1Char('0')).arg(i % 2 ? "jpg" : "txt"));
    GLB_init_dir_for_search = root;
    f_start* panel = Panel();
    panel->show();
    QStringList drawn;
    QList<int> lines;  // the lines of the list as each caption is drawn
    struct Painted : QObject {
        QStringList* drawn;
        QList<int>* lines;
        f_start* panel;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                *drawn << panel->lab_search_results->text();
                *lines << panel->Result_list_count();
            }
            return false;
        }
    } painted;
    painted.drawn = &drawn;
    painted.lines = &lines;
    painted.panel = panel;
    panel->lab_search_results->installEventFilter(&painted);
    const auto found = [](const QString& caption) { return caption.section(QStringLiteral("files found: "), 1).trimmed().toInt(); };

    // No time passes: the caption is drawn once or twice, and ends exact.
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::mouseClick(panel->b_search_picture, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_LE(drawn.size(), 3) << qPrintable(drawn.join(QLatin1Char('\n')));
    EXPECT_EQ(panel->lab_search_results->text(),
              QStringLiteral("directories searched: 4  --  files searched: 603  --  files found: 300 "));
    EXPECT_EQ(panel->Result_list_count(), 300);

    // A fiftieth of a second between events: the caption follows the
    // search, the list keeps up with it (its count is the lines shown), and
    // it shows where the search stopped.
    drawn.clear();
    lines.clear();
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        world.clock->advanceMs(20);
        if (++ticks == 500) GLB_stop_scan = true;
    });
    tick.start(0);
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::mouseClick(panel->b_search_picture, Qt::LeftButton);
    tick.stop();
    QApplication::processEvents();
    const QString last = panel->lab_search_results->text();
    EXPECT_GT(drawn.size(), 10);
    EXPECT_LT(drawn.size(), 100);
    EXPECT_EQ(drawn.value(drawn.size() - 1), last);
    for (int i = 0; i < drawn.size(); ++i) {
        if (drawn[i].contains(QLatin1String("files found: "))) {
            EXPECT_EQ(found(drawn[i]), lines[i]) << qPrintable(drawn[i]);
        }
    }
    EXPECT_TRUE(last.startsWith(QLatin1String("directories searched: "))) << qPrintable(last);
    EXPECT_LT(last.section(QStringLiteral("files searched: "), 1).section(QLatin1Char(' '), 0, 0).toInt(), 603);
    EXPECT_EQ(found(last), panel->Result_list_count()) << qPrintable(last);
    EXPECT_GT(found(last), 0);
}

// The results come folder by folder, each folder's pictures by name
// (ignoring case) and its subfolders in that order, as the user sees them in
// a folder; the slide show and the thumbnails of the results follow it.
TEST_F(PanelTest, SearchListsEachFolderByName) {
    const QString root = world.path(QStringLiteral("album"));
    const QStringList names{"zebra.jpg", "Moon.jpg", "apple.jpg", "kiwi.gif", "Banana.bmp", "cherry.JPG", "yak.jpg"};
    for (const QString& n : names) Touch(root + "/" + n);
    for (const QString& sub : {QStringLiteral("winter"), QStringLiteral("Autumn"), QStringLiteral("spring")})
        for (const QString& n : {QStringLiteral("b.jpg"), QStringLiteral("A.jpg")}) Touch(root + "/" + sub + "/" + n);
    GLB_init_dir_for_search = root;
    f_start* panel = Panel();
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::mouseClick(panel->b_search_picture, Qt::LeftButton);
    QStringList listed;
    for (int i = 0; i < panel->Result_list_count(); ++i) listed << panel->Result_list_item(i).mid(root.size() + 1);
    EXPECT_EQ(listed, (QStringList{"apple.jpg", "Banana.bmp", "cherry.JPG", "kiwi.gif", "Moon.jpg", "yak.jpg", "zebra.jpg",
                                   "Autumn/A.jpg", "Autumn/b.jpg", "spring/A.jpg", "spring/b.jpg", "winter/A.jpg",
                                   "winter/b.jpg"}));
}

// Esc while nothing runs closes the panel; that stop request is not kept for
// the next search or folder scan, which would then find nothing at all.
TEST_F(PanelTest, EscapeThatClosedThePanelDoesNotStopALaterSearchOrScan) {
    const QString root = world.path(QStringLiteral("trip"));
    Touch(root + "/top.jpg");
    Touch(root + "/sea/one.jpg");
    Touch(root + "/sea/two.gif");
    GLB_init_dir_for_search = root;
    auto closeWithEscape = [](f_start* panel) {
        QTest::keyClick(panel, Qt::Key_Escape);
        QTRY_VERIFY(!GLB_main_panel_open);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    closeWithEscape(Panel());

    f_start* panel = Panel();
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::mouseClick(panel->b_search_picture, Qt::LeftButton);
    EXPECT_EQ(panel->Result_list_count(), 3);
    EXPECT_TRUE(panel->lab_search_results->text().endsWith(QLatin1String("files found: 3 ")))
        << panel->lab_search_results->text().toStdString();

    closeWithEscape(panel);
    const QString scan = world.path(QStringLiteral("dirscan.tmp"));
    Scan_folders_for_pictures(root, QString(), scan);
    EXPECT_EQ(Read_text_file_lines(scan).size(), 3);
}

TEST_F(PanelTest, BlackScreenOptionShowsAndClosesTheBackdrop) {
    Scrivi_parametro_in_registro(QStringLiteral("black_screen"), QStringLiteral("-1"));
    f_start* panel = Panel();
    ASSERT_TRUE(GLB_black_open);
    ASSERT_NE(Black_backdrop(), nullptr);
    EXPECT_EQ(Black_backdrop()->geometry().size(), QSize(1024, 738));  // the usable screen
    EXPECT_TRUE(panel->c_black_screen->isChecked());
    // Escape on the backdrop closes it; the option stays on.
    QTest::keyClick(Black_backdrop(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(GLB_black_open);
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("black_screen")), QStringLiteral("-1"));
    // Off and on again from the panel.
    QTest::mouseClick(panel->c_black_screen, Qt::LeftButton);
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("black_screen")), QStringLiteral("0"));
    QTest::mouseClick(panel->c_black_screen, Qt::LeftButton);
    EXPECT_TRUE(GLB_black_open);
    QTest::mouseClick(panel->c_black_screen, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(GLB_black_open);
}

TEST_F(PanelTest, RenameKeepsTheExtension) {
    const QString a = world.path(QStringLiteral("r/a.jpg"));
    Touch(a);
    Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), a);
    f_start* panel = Panel();
    ASSERT_TRUE(panel->b_rename_last_pic->isEnabled());
    world.dialogs->answerInput(QStringLiteral("b.gif"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerInput(QStringLiteral("b.JPG"));
    QTest::mouseClick(panel->b_rename_last_pic, Qt::LeftButton);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("File extension cannot be modified")});
    const QString b = world.path(QStringLiteral("r/b.JPG"));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_EQ(GLB_pic_file, b);
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_picture_file")), b);
}

// "show last picture" or "delete last picture" of a picture that is gone:
// the message names it, and the panel then has no last picture: show,
// delete, edit and rename are off and, if reached all the same, say there
// is none instead of asking about "".
TEST_F(PanelTest, AfterALastPictureNotFoundItsCommandsSayThereIsNone) {
    const QString gone = world.path(QStringLiteral("gone.jpg"));
    for (const char* command : {"show", "delete"}) {
        SCOPED_TRACE(command);
        Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), gone);
        world.dialogs->prompts.clear();
        f_start* panel = Panel();
        panel->Activate();
        QPushButton* pressed =
            QByteArray(command) == "show" ? panel->b_open_last_picture : panel->b_delete_last_picture;
        ASSERT_TRUE(pressed->isEnabled());
        ASSERT_TRUE(panel->b_rename_last_pic->isEnabled());
        world.dialogs->answerMessage(platform::Answer::Ok);
        QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_EQ(world.dialogs->messages(),
                  QStringList{QStringLiteral("File \"") + gone + QStringLiteral("\" not found")});
        EXPECT_TRUE(panel->t_last_file->text().isEmpty());
        EXPECT_TRUE(Parametro_da_registro(QStringLiteral("last_picture_file")).isEmpty());
        EXPECT_FALSE(panel->b_rename_last_pic->isEnabled());
        for (QPushButton* b : {panel->b_open_last_picture, panel->b_delete_last_picture, panel->b_edit_last_picture}) {
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_FALSE(b->isEnabled());
            b->setEnabled(true);
            world.dialogs->answerMessage(platform::Answer::Ok);
            b->click();
            EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("No last picture found."));
            EXPECT_FALSE(b->isEnabled());
        }
        EXPECT_EQ(world.dialogs->prompts.size(), 4) << "nothing asked about a picture without a name";
        // Shown again, the panel still has none.
        panel->Activate();
        EXPECT_TRUE(panel->t_last_file->text().isEmpty());
        EXPECT_FALSE(panel->b_delete_last_picture->isEnabled());
    }
}

// "delete last picture" on x.jpg of one folder, then on x.jpg of another:
// both are in the Trash with their own contents, the panel has no last
// picture, and slide shows skip both.
TEST_F(PanelTest, DeletingTheLastPictureSendsItToTheTrash) {
    const QString one = world.path(QStringLiteral("one/x.jpg"));
    const QString two = world.path(QStringLiteral("two/x.jpg"));
    for (const QString& p : {one, two}) {
        Touch(p);
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(p.toUtf8());
    }
    f_start* panel = Panel();
    for (const QString& p : {one, two}) {
        SCOPED_TRACE(p.toStdString());
        Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), p);
        panel->Activate();
        ASSERT_TRUE(panel->b_delete_last_picture->isEnabled());
        world.dialogs->answerMessage(platform::Answer::Ok);
        QTest::mouseClick(panel->b_delete_last_picture, Qt::LeftButton);
        EXPECT_EQ(world.dialogs->prompts.back().text, QStringLiteral("Do you really want to delete file ") + p + "?");
        EXPECT_FALSE(QFileInfo::exists(p));
        EXPECT_FALSE(panel->b_delete_last_picture->isEnabled());
        EXPECT_TRUE(panel->t_last_file->text().isEmpty());
        EXPECT_TRUE(Parametro_da_registro(QStringLiteral("last_picture_file")).isEmpty());
    }
    EXPECT_EQ(trash_test::Bytes(trash_test::Trashed_copy_of(one)), one.toUtf8());
    EXPECT_EQ(trash_test::Bytes(trash_test::Trashed_copy_of(two)), two.toUtf8());
    EXPECT_EQ(GLB_deleted_files, QLatin1Char('|') + one + QLatin1Char('|') + two);
}

// Dialogs that run something when a question comes up, before it is answered.
class AskingDialogs : public testsupport::FakeDialogs {
public:
    std::function<void()> on_question;
    platform::Answer message(const platform::MessageBox& box) override {
        if (on_question && box.buttons == platform::Buttons::OkCancel) on_question();
        return FakeDialogs::message(box);
    }
};

// "delete last picture" whose picture goes from the disk while its question
// waits: OK finds it gone, names it as "show last picture" does and forgets
// it; no error, nothing in the Trash or among the deleted files.
TEST_F(PanelTest, ALastPictureGoneWhileItsDeleteIsAskedIsForgotten) {
    const QString p = world.path(QStringLiteral("going/x.jpg"));
    Touch(p);
    auto dialogs = std::make_shared<AskingDialogs>();
    platform::services().dialogs = dialogs;
    dialogs->on_question = [&] { ASSERT_TRUE(QFile::remove(p)); };
    Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), p);
    f_start* panel = Panel();
    panel->Activate();
    ASSERT_TRUE(panel->b_delete_last_picture->isEnabled());
    const int errors = platform::guardedErrorCount();
    dialogs->answerMessage(platform::Answer::Ok);
    dialogs->answerMessage(platform::Answer::Ok);
    QTest::mouseClick(panel->b_delete_last_picture, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages(), (QStringList{QStringLiteral("Do you really want to delete file ") + p + "?",
                                                QStringLiteral("File \"") + p + QStringLiteral("\" not found")}));
    EXPECT_EQ(platform::guardedErrorCount(), errors);
    EXPECT_TRUE(panel->t_last_file->text().isEmpty());
    EXPECT_TRUE(Parametro_da_registro(QStringLiteral("last_picture_file")).isEmpty());
    for (QPushButton* b : {panel->b_open_last_picture, panel->b_delete_last_picture, panel->b_edit_last_picture,
                           panel->b_rename_last_pic})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(GLB_deleted_files.isEmpty());
    EXPECT_TRUE(trash_test::Trashed_copy_of(p).isEmpty());
    EXPECT_TRUE(dialogs->allAnswered());
    platform::services().dialogs = world.dialogs;
}

// The panel closed while its picture search runs, by the close box and by
// the program closing the viewer's windows (as a switch of database does):
// the search stops and nothing of the gone panel is touched afterwards.
TEST_F(PanelTest, ClosedDuringItsPictureSearchTheSearchStopsAndThePanelGoes) {
    const QString root = world.path(QStringLiteral("photos"));
    for (int f = 0; f < 10; ++f)
        for (int i = 0; i < 100; ++i) Touch(root + QStringLiteral("/day %1/shot %2.jpg").arg(f).arg(i));
    for (const bool unload : {false, true}) {
        SCOPED_TRACE(unload ? "windows closed" : "close box");
        GLB_init_dir_for_search = root;
        Open_image_viewer();
        QPointer<f_start> panel(dynamic_cast<f_start*>(Single_view(ViewKind::MainPanel)));
        ASSERT_TRUE(panel);
        panel->show();
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (++ticks != 20 || !panel) return;
            if (unload)
                Unload_single_view(ViewKind::MainPanel);
            else
                panel->close();
        });
        tick.start(0);
        world.dialogs->answerMessage(platform::Answer::Yes);
        panel->b_search_picture->click();
        tick.stop();
        EXPECT_GE(ticks, 20) << "the search ended before the close";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(panel.isNull());
        EXPECT_FALSE(GLB_main_panel_open);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

}  // namespace
