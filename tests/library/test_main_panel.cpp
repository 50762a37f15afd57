// The viewer main panel: its layout, its options, the picture search and the
// thumbnail files it writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QSet>
#include <QTest>

#include "library/black_backdrop.h"
#include "library/main_panel.h"
#include "library/panel_layout.h"
#include "library/picture_search.h"
#include "library/registration.h"
#include "library/slide_show_file.h"
#include "library/thumbnail_files.h"
#include "startup/hooks.h"
#include "startup/main_window.h"
#include "store/session.h"
#include "store/view_registry.h"
#include "store/viewer_services.h"
#include "tests/library/trash.h"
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

// ---- Layout --------------------------------------------------------------------

TEST(PanelLayout, FramesButtonsAndRowsFollowTheirEdges) {
    LabelSizes labels;
    for (const char* n : {"lab_string1", "lab_string2", "lab_string3", "lab_show_interval", "lab_last_picture",
                          "lab_last_slideshow", "lab_last_thumbnail", "l_picture_editor", "lab_init_dir_for_search",
                          "lab_search_results"})
        labels.insert(QString::fromLatin1(n), {0, 0, 600, 195});
    const PanelLayout l = Compute_panel_layout(labels);
    EXPECT_EQ(l.width, 8460);
    for (const char* frame : {"fra_pictures", "fra_slides", "fra_thumbnails"}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(l[frame].top, 60);
        EXPECT_EQ(l[frame].width, 2680);
    }
    EXPECT_EQ(l["fra_pictures"].left, 60);
    EXPECT_EQ(l["fra_slides"].left, 2830);
    EXPECT_EQ(l["fra_thumbnails"].left, 5600);
    const char* pictureButtons[] = {"b_open_picture", "b_open_last_picture", "b_delete_last_picture",
                                    "b_edit_last_picture", "b_search_picture"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(pictureButtons[i]);
        const TwipsBox b = l[pictureButtons[i]];
        EXPECT_EQ(b.left, 90);
        EXPECT_EQ(b.top, 220 + 300 * i);
        EXPECT_EQ(b.width, 2500);
        EXPECT_EQ(b.height, 300);
    }
    EXPECT_EQ(l["b_build_slide_show"].top, 220);
    EXPECT_EQ(l["b_thumbnails_from_search_results"].top, 820);
    // Find boxes: 2500 - label - 120 wide, 45 right of the label.
    EXPECT_EQ(l["t_search_string_1"].width, 2500 - 600 - 120);
    EXPECT_EQ(l["t_search_string_2"].left, 90 + 600 + 45);
    EXPECT_EQ(l["t_search_string_3"].height, 240);
    // Sort options overlap by 30.
    EXPECT_EQ(l["o_sort_by_datetime"].top, 270);
    // Path rows: labels end 45 before the boxes, which end with the buttons.
    EXPECT_EQ(l["t_last_file"].left, 500 + 600 + 45);
    EXPECT_EQ(l["lab_last_slideshow"].right(), l["t_last_file"].left - 45);
    EXPECT_EQ(l["t_last_slideshow"].right(), l["b_rename_last_pic"].right());
    EXPECT_EQ(l["List1"].width, l["b_change_init_dir_for_search"].right() - 60);
    EXPECT_EQ(l.height, l["List1"].bottom() + 845);
}

TEST(PanelLayout, LongerCaptionsMoveTheBoxes) {
    LabelSizes labels;
    labels.insert(QStringLiteral("lab_string1"), {0, 0, 900, 195});
    labels.insert(QStringLiteral("lab_last_picture"), {0, 0, 1000, 195});
    labels.insert(QStringLiteral("lab_last_slideshow"), {0, 0, 1400, 195});
    const PanelLayout l = Compute_panel_layout(labels);
    EXPECT_EQ(l["t_search_string_1"].width, 2500 - 900 - 120);
    EXPECT_EQ(l["t_search_string_3"].width, 2500 - 900 - 120);
    EXPECT_EQ(l["t_last_file"].left, 1545);
    EXPECT_EQ(l["t_picture_editor"].left, 1545);
    EXPECT_EQ(l["b_change_editor"].left, 1545 + 5800 + 45);
    EXPECT_EQ(l["lab_last_slideshow"].left, 1545 - 45 - 1400);
}

// ---- Search ---------------------------------------------------------------------

TEST(PictureSearch, MatchesQuestionsAndPrefixes) {
    struct Case {
        FindStrings find;
        bool all_of;
        const char* path;
        bool match;
    };
    const Case cases[] = {
        {{"sea", "", "2004"}, true, "/p/SEA/2004/a.jpg", true},
        {{"sea", "", "2004"}, true, "/p/sea/a.jpg", false},
        {{"sea", "", "2004"}, false, "/p/sea/a.jpg", true},
        {{"", "  ", ""}, true, "/p/x.gif", true},
        {{"boat", "", ""}, false, "/p/boat.bmp", true},
        {{"boat", "", ""}, true, "/p/boat.bmp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Search_path_matches(QString::fromLatin1(c.path), c.find, c.all_of), c.match);
    }
    EXPECT_FALSE(Is_search_picture(QStringLiteral("x.jpeg")));
    EXPECT_TRUE(Is_search_picture(QStringLiteral("X.JPG")));
    EXPECT_EQ(Search_thumbnail_prefix({"sea", "boat", ""}, true), QStringLiteral("search_and_sea$boat$_"));
    EXPECT_EQ(Search_thumbnail_prefix({"", "", ""}, false), QStringLiteral("search_or_$$_"));
    EXPECT_EQ(Search_thumbnail_prefix({"a/b", "*", "?["}, true), QStringLiteral("search_and_a_b$_$___"));
    EXPECT_EQ(Search_question({"", "", ""}, true, "/p"),
              QStringLiteral("All gif/jpg/bmp files  in directory \"/p\" and all subdirectories will be searched. Proceed?"));
    EXPECT_TRUE(Search_question({" ", "", ""}, false, "/p")
                    .contains(QStringLiteral(" whose names contain string in 'find 1' or string in 'find 2' or ")));
    EXPECT_EQ(Search_progress_text({3, 20, 4}),
              QStringLiteral("directories searched: 3  --  files searched: 20  --  files found: 4 "));
}

TEST(PictureSearch, WalksLevelByLevelAndStops) {
    testsupport::World world;
    const QString root = world.path(QStringLiteral("pics"));
    Touch(root + "/deep/deeper/z.jpg");
    Touch(root + "/deep/y.gif");
    Touch(root + "/a.jpg");
    Touch(root + "/notes.txt");
    Touch(root + "/b.jpeg");
    // Links are passed over: a link to a folder above would never end.
    ASSERT_TRUE(QFile::link(root, root + "/deep/loop"));
    ASSERT_TRUE(QFile::link(root + "/a.jpg", root + "/deep/c.jpg"));
    QStringList found;
    SearchCounts last;
    EXPECT_TRUE(Search_pictures(root + "/", {"", "", ""}, true, [&](const QString& p) { found << p; },
                                [&](const SearchCounts& c) { last = c; }, [] { return false; }));
    EXPECT_EQ(found, (QStringList{root + "/a.jpg", root + "/deep/y.gif", root + "/deep/deeper/z.jpg"}));
    EXPECT_EQ(last.folders, 3);
    EXPECT_EQ(last.found, 3);
    int asked = 0;
    found.clear();
    EXPECT_FALSE(Search_pictures(root, {"", "", ""}, true, [&](const QString& p) { found << p; }, nullptr,
                                 [&] { return ++asked > 1; }));
    EXPECT_LE(found.size(), 1);
}

// ---- Thumbnail files ---------------------------------------------------------------

TEST(ThumbnailGrid, WidthsAreTestedForEquality) {
    struct Case {
        int width, row, sheet;
    };
    for (const Case c : {Case{9600, 5, 10}, Case{12000, 6, 18}, Case{9601, 7, 28}, Case{15360, 7, 28}}) {
        SCOPED_TRACE(c.width);
        int row = 0, sheet = 0;
        Thumbnail_grid_for_width(c.width, row, sheet);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(sheet, c.sheet);
    }
    EXPECT_EQ(Thumbnail_file_name(QStringLiteral("_thumbnails_"), 7), QStringLiteral("_thumbnails_07.tnf"));
    EXPECT_EQ(Thumbnail_file_name(QStringLiteral("_thumbnails_"), 100), QStringLiteral("_thumbnails_100.tnf"));
    EXPECT_EQ(Thumbnail_file_number(QStringLiteral("/t/search_or_a_1$$_100.tnf")), 100);
}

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

}  // namespace
