// The slide-show window: choosing slides (sequential, backward, random with
// its history, resume), sizing and fit mode, the status bar, its prompts and
// keys, deleting, and the end of a show with its slide-show file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include "frame/view_registry.h"
#include "library/slide_show_file.h"
#include "platform/error.h"
#include "shell/main_window.h"
#include "store/session.h"
#include "tests/library/trash.h"
#include "tests/viewer/viewer_world.h"
#include "viewer/slide_show_window.h"

using namespace viewer_test;

namespace {

class SlideShowTest : public ViewerTest {
protected:
    void TearDown() override {
        slide_show_window_module::reset();
        ViewerTest::TearDown();
    }
    QStringList Pictures(int n, int w = 160, int h = 120) {
        QStringList paths;
        for (int i = 1; i <= n; ++i) paths << Make_picture(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), w, h);
        return paths;
    }
    // Starts a show of the paths as a slide-show file does.
    form_fs* Start(const QStringList& paths, bool random = false) {
        Clear_slide_list();
        for (const QString& p : paths) GLB_slide_paths[++GLB_slide_count] = p;
        GLB_slide_show_on = true;
        GLB_random = random ? -1 : 0;
        GLB_slide_index = 0;
        GLB_slide_history.fill(0);
        GLB_slide_history_pos = 0;
        New_slide_show_window();
        return Slide_show_window(GLB_fs_count);
    }
    // The slide number the status bar shows ("path (i/n)").
    static int Shown(form_fs* w) {
        const QString t = w->l_filename->toolTip();
        return t.mid(t.lastIndexOf(QLatin1Char('(')) + 1).section(QLatin1Char('/'), 0, 0).toInt();
    }
    static void Key(form_fs* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, key, mods); }
    static void Click(QWidget* label) { QTest::mouseClick(label, Qt::LeftButton); }
};

TEST_F(SlideShowTest, SequentialShowStepsForwardBackwardAndWraps) {
    const QStringList paths = Pictures(4);
    form_fs* w = Start(paths);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(Shown(w), 1);
    EXPECT_EQ(w->l_filename->text(), paths[0] + QStringLiteral(" (1/4)"));
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_picture_file")), paths[0]);
    EXPECT_EQ(GLB_fs_windows, QStringLiteral("|0001"));

    Key(w, Qt::Key_Space);
    EXPECT_EQ(Shown(w), 2);
    Key(w, Qt::Key_Backspace);
    EXPECT_EQ(Shown(w), 1);
    Key(w, Qt::Key_Backspace);
    EXPECT_EQ(Shown(w), 4) << "backward from the first slide shows the last";
    // Emptied entries (deleted or not showable) are skipped going backward.
    GLB_slide_paths[3].clear();
    Key(w, Qt::Key_PageUp);
    EXPECT_EQ(Shown(w), 2);
    Click(w->l_forward);
    EXPECT_EQ(Shown(w), 4) << "forward skips the emptied entry too";
    EXPECT_EQ(w->l_unseen->text(), QStringLiteral(" Unseen=1"));
    Key(w, Qt::Key_Space);  // past the end: the first slide, all marks cleared
    EXPECT_EQ(Shown(w), 1);
    EXPECT_EQ(w->l_unseen->text(), QStringLiteral(" Unseen=(3)"));
}

TEST_F(SlideShowTest, AKeyPressedDuringALoadIsNotLost) {
    const QStringList paths = Pictures(4);
    form_fs* w = Start(paths);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Shown(w), 1);
    // The user presses Space twice quickly: the second press waits in the
    // queue while the first one loads its slide, and then shows the next.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
    Key(w, Qt::Key_Space);
    EXPECT_EQ(Shown(w), 2);
    QTRY_COMPARE(Shown(w), 3);
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1024, 768));
    const QRect pic = w->Picture1->geometry();
    EXPECT_LE(std::abs(pic.center().x() - 511), 1);
    EXPECT_LE(std::abs(pic.center().y() - 383), 1);
}

TEST_F(SlideShowTest, OneSlideWrapsEveryStepAndTheRefreshDoesNotCount) {
    form_fs* w = Start(Pictures(1));
    EXPECT_EQ(w->l_unseen->text(), QStringLiteral(" Unseen=0"));
    Key(w, Qt::Key_Space);
    EXPECT_EQ(Shown(w), 1);
    EXPECT_EQ(w->l_unseen->text(), QStringLiteral(" Unseen=(0)"));
    const int seen = GLB_seen_count;
    Key(w, Qt::Key_F5);
    EXPECT_EQ(Shown(w), 1);
    EXPECT_EQ(GLB_seen_count, seen);
}

TEST_F(SlideShowTest, ResumeIndexIsShownFirstAndCleared) {
    GLB_resume_index = 5;
    form_fs* w = Start(Pictures(6));
    EXPECT_EQ(Shown(w), 5);
    EXPECT_EQ(GLB_resume_index, 0);
    EXPECT_TRUE(GLB_slide_seen[5]);
    Key(w, Qt::Key_Space);
    EXPECT_EQ(Shown(w), 6);
}

TEST_F(SlideShowTest, RandomOrderShowsEverySlideOnceThenReplaysItsHistory) {
    form_fs* w = Start(Pictures(5), true);
    QList<int> order{Shown(w)};
    for (int i = 0; i < 4; ++i) {
        Key(w, Qt::Key_Space);
        order << Shown(w);
    }
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (QList<int>{1, 2, 3, 4, 5})) << "each slide once before any repeats";
    // Back through the history, stopping at its first entry, then forward again.
    for (int i = 3; i >= 0; --i) {
        Key(w, Qt::Key_Backspace);
        EXPECT_EQ(Shown(w), order[i]);
    }
    Key(w, Qt::Key_Backspace);
    EXPECT_EQ(Shown(w), order[0]) << "stepping back at the first entry stays on it";
    Key(w, Qt::Key_Space);
    EXPECT_EQ(Shown(w), order[1]) << "forward replays the history first";
    // All seen: a new pass begins with the marks cleared and the count in brackets.
    for (int i = 0; i < 4; ++i) Key(w, Qt::Key_Space);
    EXPECT_TRUE(w->l_unseen->text().startsWith(QStringLiteral(" Unseen=(")));
}

TEST_F(SlideShowTest, HistoryKeepsTheLastTwentySlides) {
    form_fs* w = Start(Pictures(25));
    for (int i = 0; i < 20; ++i) Key(w, Qt::Key_Space);
    EXPECT_EQ(GLB_slide_history_pos, 20);
    EXPECT_EQ(GLB_slide_history[1], 2) << "the 21st slide pushed the first out";
    EXPECT_EQ(GLB_slide_history[20], 21);
    Key(w, Qt::Key_F5);  // the same slide again is kept once
    EXPECT_EQ(GLB_slide_history[20], 21);
    EXPECT_EQ(GLB_slide_history[19], 20);
}

TEST_F(SlideShowTest, BadFileNameTwiceInARowStopsTheLoad) {
    const QString text = folder() + QStringLiteral("/notes.txt");
    QFile(text).open(QIODevice::WriteOnly);
    world.dialogs->answerMessage(platform::Answer::Ok);
    form_fs* w = Start({text, QString(), text});
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Bad file name: ") + text});
    EXPECT_FALSE(w->fs_loading);
}

TEST_F(SlideShowTest, AListWithNothingShowableEndsTheShowWithAMessage) {
    world.dialogs->answerMessage(platform::Answer::Ok);      // nothing can be shown
    world.dialogs->answerMessage(platform::Answer::Cancel);  // do not save the list
    form_fs* w = Start({QString(), QString()});
    EXPECT_TRUE(QTest::qWaitFor([&] { return GLB_fs_windows.isEmpty(); }));
    EXPECT_EQ(world.dialogs->messages(), (QStringList{QStringLiteral("No picture of the slide show can be shown."),
                                                     QStringLiteral("Do you want to save the slide show file?")}));
    Q_UNUSED(w);
}

TEST_F(SlideShowTest, PicturesAreFittedToTheFreeHeightAndFitModeEnlarges) {
    // The screen: 15360 x 11520 twips.
    struct Case {
        int w, h;
        bool fit;
        bool bar;
        bool enlarged;
    };
    // 14600 twips wide: 760 narrower than the screen, not enlarged; 14400: 960 narrower, enlarged.
    const Case cases[] = {{2000, 1500, false, false, false}, {973, 400, true, false, false},
                          {960, 400, true, false, true},     {200, 300, true, false, true},
                          {200, 300, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 fit %3").arg(c.w).arg(c.h).arg(c.fit).toStdString());
        GLB_fit_mode = c.fit;
        GLB_comments_visible = c.bar;
        form_fs* w = Start({Make_picture(QStringLiteral("f%1.jpg").arg(c.w), c.w, c.h)});
        const QRect pic = w->Picture1->geometry();
        EXPECT_NEAR(double(pic.width()) / pic.height(), double(c.w) / c.h, 0.02);
        EXPECT_NEAR(pic.center().x(), 511, 1) << "centred";
        EXPECT_NEAR(pic.center().y(), 383, 1);
        const double bar = w->fs_bar_height / 15;
        if (c.w > 1024) {
            EXPECT_EQ(pic.width(), 1024);
        } else if (c.enlarged) {
            EXPECT_TRUE(pic.width() >= 1023 || pic.height() >= 768 - 2 * bar - 1) << pic.width() << "x" << pic.height();
        } else {
            EXPECT_EQ(pic.size(), QSize(c.w, c.h));
        }
        world.dialogs->answerMessage(platform::Answer::Cancel);  // not saved
        w->Unload();
    }
}

TEST_F(SlideShowTest, StatusBarShowsTheStateAndItsLabelsSteerTheShow) {
    GLB_comments_visible = true;
    GLB_interval = 3000;
    const QString deep = folder() + QLatin1Char('/') + QString(60, QLatin1Char('d'));
    QDir().mkpath(deep);
    const QString long_path = deep + QStringLiteral("/x.jpg");
    ASSERT_TRUE(Quarters(100, 80).save(long_path));
    form_fs* w = Start({long_path, Make_picture(QStringLiteral("b.jpg"), 100, 80)});
    const QString whole = long_path + QStringLiteral(" (1/2)");
    ASSERT_GT(whole.size(), 80);
    EXPECT_EQ(w->l_filename->text(), QStringLiteral("...") + whole.right(79));
    EXPECT_EQ(w->l_filename->toolTip(), whole);
    EXPECT_EQ(w->l_auto->text(), QStringLiteral("Manual*/Auto(F9)"));
    EXPECT_EQ(w->l_interval->text(), QStringLiteral("Interval=3000"));
    EXPECT_EQ(w->l_random->text(), QStringLiteral("Sequential"));
    EXPECT_TRUE(w->l_backward->isVisible());
    // Along the bottom, in order, the arrows around the middle.
    EXPECT_EQ(w->l_filename->geometry().right() + 1 + 6, 1024);
    EXPECT_LT(w->l_auto->x(), w->l_interval->x());
    EXPECT_LT(w->l_unseen->x(), w->l_backward->x());

    Click(w->l_random);
    EXPECT_EQ(w->l_random->text(), QStringLiteral(" Random "));
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("random")), QStringLiteral("-1"));
    Click(w->l_random);
    // Hiding the bar leaves the blank strip from the left edge; a click on it shows the bar again.
    Click(w->l_show_hide);
    EXPECT_FALSE(w->l_filename->isVisible());
    EXPECT_TRUE(w->l_show_hide->isVisible());
    EXPECT_EQ(w->l_show_hide->x(), 0);
    EXPECT_TRUE(w->l_show_hide->text().trimmed().isEmpty());
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("comments_hidden")), QStringLiteral("-1"));
    Click(w->l_show_hide);
    EXPECT_TRUE(w->l_filename->isVisible());
    EXPECT_EQ(w->l_show_hide->text(), QStringLiteral("Hide status (H)"));
}

TEST_F(SlideShowTest, NarrowScreenMovesTheArrowsRightOfTheLeftGroup) {
    world.screen->screen = QRect(0, 0, 480, 640);
    GLB_comments_visible = true;
    form_fs* w = Start(Pictures(2));
    const int gap = qRound(200 / 15.0);
    EXPECT_NEAR(w->l_backward->x(), w->l_unseen->x() + w->l_unseen->width() + gap, 1);
    EXPECT_NEAR(w->l_forward->x(), w->l_backward->x() + w->l_backward->width() + gap, 1);
}

TEST_F(SlideShowTest, NextPictureNumberPromptAcceptsOnlyNumbersOfTheList) {
    form_fs* w = Start(Pictures(10));
    for (const char* a : {"0", "11", "abc", "3"}) world.dialogs->answerInput(QString::fromLatin1(a));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Click(w->l_filename);
    EXPECT_EQ(Shown(w), 3);
    EXPECT_EQ(world.dialogs->messages(), (QStringList{QStringLiteral("Numeber not allowed"), QStringLiteral("Numeber not allowed"),
                                                     QStringLiteral("Format error")}));
    EXPECT_EQ(world.dialogs->prompts.front().text, QStringLiteral("Picture number? (type a number from 1 to 10)"));
    EXPECT_EQ(world.dialogs->prompts.front().defaultValue, QStringLiteral("1"));
}

TEST_F(SlideShowTest, AutomaticAdvanceRunsOnTheTimerAndStopsForTheMenu) {
    GLB_autom = -1;
    GLB_interval = 40;
    form_fs* w = Start(Pictures(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(w) == 2; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(w) == 3; }));
    EXPECT_EQ(w->l_auto->text(), QStringLiteral("Manual/Auto*(F9)"));
    // The right button stops the automatic advance even when the menu closes without a choice.
    QTest::mousePress(w->Picture1, Qt::RightButton);
    EXPECT_EQ(GLB_autom, 0);
    w->m_popup->close();
    const int now = Shown(w);
    QTest::qWait(150);
    EXPECT_EQ(Shown(w), now);
    // F9 switches it on again: the next slide at once.
    Key(w, Qt::Key_F9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(w) == now % 3 + 1; }));
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("autom")), QStringLiteral("-1"));
    Key(w, Qt::Key_M);
    EXPECT_EQ(GLB_autom, 0);
}

TEST_F(SlideShowTest, DeletingTheSlideTrashesItAndShowsTheNextInManualMode) {
    GLB_autom = -1;
    GLB_interval = 100000;
    const QStringList paths = Pictures(3);
    form_fs* w = Start(paths);
    world.dialogs->answerMessage(platform::Answer::No);
    Key(w, Qt::Key_Delete);
    EXPECT_TRUE(QFileInfo::exists(paths[0])) << "No keeps the file";
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Deleting last picture"));
    EXPECT_EQ(world.dialogs->prompts.back().defaultButton, 2);
    EXPECT_EQ(Shown(w), 1);

    GLB_autom = -1;
    world.dialogs->answerMessage(platform::Answer::Yes);
    w->m_delete_pic->trigger();
    EXPECT_FALSE(QFileInfo::exists(paths[0]));
    const QString trashed = trash_test::Trashed_copy_of(paths[0]);
    EXPECT_TRUE(!trashed.isEmpty() && QFileInfo::exists(trashed)) << "the picture can be had back from the Trash";
    EXPECT_EQ(GLB_autom, 0);
    EXPECT_EQ(Shown(w), 2);
    EXPECT_TRUE(GLB_deleted_files.contains(paths[0]));
    // The list written now leaves the deleted picture out, keeps the marks, keys last.
    const QString ssf = world.path(QStringLiteral("show.ssf"));
    ASSERT_TRUE(w->Write_slide_show_file(ssf));
    const QStringList lines = Read_text_file_lines(ssf);
    EXPECT_EQ(lines, (QStringList{paths[1] + QStringLiteral("|1"), paths[2] + QStringLiteral("|0"),
                                  QStringLiteral("*index_of_last_slide_viewed=2"), QStringLiteral("*random/sequential=sequential"),
                                  QStringLiteral("*autom/manual=manual"), QStringLiteral("*interval=100000"),
                                  QStringLiteral("*comments_visible=NO")}));
    QFile f(ssf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("|1\r\n")) << "lines end with CR LF";
}

TEST_F(SlideShowTest, EndOfShowAsksToSaveOrRewritesTheUsersFile) {
    const QStringList paths = Pictures(2);
    // Not the user's file: the question; OK leads to the save dialog.
    form_fs* w = Start(paths);
    const QString chosen = world.path(QStringLiteral("mine.ssf"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerSaveFile(chosen);
    Key(w, Qt::Key_Escape);
    EXPECT_TRUE(GLB_fs_windows.isEmpty());
    EXPECT_EQ(world.dialogs->messages().value(0), QStringLiteral("Do you want to save the slide show file?"));
    EXPECT_EQ(world.dialogs->prompts.back().defaultValue, folder() + QStringLiteral("/_slide_show.ssf"));
    EXPECT_TRUE(QFileInfo::exists(chosen));
    EXPECT_EQ(GLB_resume_index, 1);
    EXPECT_EQ(GLB_slide_show_file, chosen) << "the saved file is the show's file";
    EXPECT_TRUE(GLB_ssf_named_by_user);
    // A show of the user's file: the end rewrites it without a question.
    const int prompts = static_cast<int>(world.dialogs->prompts.size());
    w = Start(paths);
    Key(w, Qt::Key_Space);
    Key(w, Qt::Key_Escape);
    EXPECT_EQ(static_cast<int>(world.dialogs->prompts.size()), prompts);
    EXPECT_TRUE(Read_text_file_lines(chosen).contains(QStringLiteral("*index_of_last_slide_viewed=2")));
}

// A show of the user's own file runs on its timer while a new slide list is
// being built (a folder slide show started from the main panel empties the
// list, then asks about subfolders): the ticks wait for the list instead of
// ending the show, and an end meanwhile never rewrites the user's file
// without its pictures.
TEST_F(SlideShowTest, AnEmptiedListNeitherEndsTheShowNorEmptiesTheUsersFile) {
    const QStringList paths = Pictures(3);
    const QString mine = world.path(QStringLiteral("mine.ssf"));
    Write_text_file_lines(mine, {paths[0] + QStringLiteral("|0"), paths[1] + QStringLiteral("|0"), paths[2] + QStringLiteral("|0")});
    GLB_slide_show_file = mine;
    GLB_ssf_named_by_user = true;
    GLB_autom = -1;
    GLB_interval = 20;
    form_fs* w = Start(paths);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(w) == 2; }));

    Clear_slide_list();
    QTest::qWait(200);
    EXPECT_FALSE(GLB_fs_windows.isEmpty()) << "the show waits";
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_EQ(Read_text_file_lines(mine).size(), 3);

    Key(w, Qt::Key_Escape);
    EXPECT_TRUE(GLB_fs_windows.isEmpty());
    const QStringList kept = Read_text_file_lines(mine);
    for (const QString& p : paths) EXPECT_TRUE(kept.contains(p + QStringLiteral("|0"))) << qPrintable(p);
}

TEST_F(SlideShowTest, FullScreenOfAPictureWindowAndBack) {
    form_nf* nf = Open(Make_picture(QStringLiteral("one.jpg"), 300, 200));
    ASSERT_NE(nf, nullptr);
    const QSize shown = nf->Imagex->size();
    QTest::keyClick(nf, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return GLB_nf_windows.isEmpty(); }));
    form_fs* w = Slide_show_window(GLB_fs_count);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Picture1->size(), shown) << "the picture keeps the size it had";
    EXPECT_FALSE(w->l_show_hide->isVisible());
    // Keys of a slide list do nothing here; Page Down moves the picture.
    const QPoint at = w->Picture1->pos();
    Key(w, Qt::Key_F9);
    Key(w, Qt::Key_PageDown);
    EXPECT_EQ(w->Picture1->pos(), at - QPoint(0, 320));
    Key(w, Qt::Key_Slash);
    EXPECT_EQ(w->Picture1->size(), QSize(300, 200));
    Key(w, Qt::Key_B);
    EXPECT_TRUE(QTest::qWaitFor([&] { return GLB_fs_windows.isEmpty(); }));
    EXPECT_FALSE(GLB_nf_windows.isEmpty()) << "back to a picture window";
}

TEST_F(SlideShowTest, FullScreenFromTheShowsNormalViewLeavesTheShowWhereItWas) {
    // A running show, its slide opened in a picture window beside it ("Open
    // normal view without closing this view"), and from there the full screen
    // (B, Enter or a double click): that picture alone, and the show untouched.
    const QStringList paths = Pictures(3);
    for (const int road : {0, 1, 2}) {
        SCOPED_TRACE(road == 0 ? "B" : road == 1 ? "Enter" : "double click");
        const int ended = startup_hooks::ended_count;
        GLB_resume_index = 0;  // each road from the first slide
        world.dialogs->prompts.clear();
        QPointer<form_fs> show = Start(paths);
        ASSERT_TRUE(show);
        ASSERT_EQ(Shown(show), 1);
        show->m_open_with_default_viewer->trigger();
        form_nf* nf = Newest_picture_window();
        ASSERT_NE(nf, nullptr);
        const QSize size = nf->Imagex->size();
        if (road == 0) QTest::keyClick(nf, Qt::Key_B);
        else if (road == 1) QTest::keyClick(nf, Qt::Key_Return);
        else QTest::mouseDClick(nf->Imagex, Qt::LeftButton);
        QPointer<form_fs> full = Slide_show_window(GLB_fs_count);
        ASSERT_TRUE(full);
        ASSERT_NE(full.data(), show.data());
        EXPECT_FALSE(full->l_show_hide->isVisible()) << "one picture, no status bar of a show";
        EXPECT_FALSE(full->windowTitle().contains(QStringLiteral("p02"))) << qPrintable(full->windowTitle());
        EXPECT_EQ(full->Picture1->size(), size) << "the picture at the size it had";
        world.dialogs->answerMessage(platform::Answer::No);
        full->m_delete_pic->trigger();
        EXPECT_EQ(world.dialogs->messages().value(0),
                  QStringLiteral("Do you really want to delete file ") + paths[0] + QLatin1Char('?'));
        world.dialogs->prompts.clear();
        // Its refresh and its Escape leave the show running where it was.
        Key(full, Qt::Key_F5);
        Key(full, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return full.isNull(); }));
        EXPECT_EQ(startup_hooks::ended_count, ended) << "the show is still open";
        ASSERT_TRUE(show);
        EXPECT_TRUE(world.dialogs->prompts.empty()) << "no question about the show's file";
        Key(show, Qt::Key_Space);
        EXPECT_EQ(Shown(show), 2) << "the show goes on from its own slide";
        world.dialogs->answerMessage(platform::Answer::Cancel);  // do not save the list
        show->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SlideShowTest, EditingNeedsAnEditorAndAPicture) {
    form_fs* w = Start(Pictures(1));
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(w, 'e');
    EXPECT_EQ(world.dialogs->messages().value(0), QStringLiteral("Path of picture editor is wrong."));
    GLB_picture_editor = world.path(QStringLiteral("editor"));
    QFile(GLB_picture_editor).open(QIODevice::WriteOnly);
    QTest::keyClick(w, 'e');
    ASSERT_EQ(world.shell->calls.size(), 1u);
    EXPECT_EQ(world.shell->calls[0].arguments, QStringList{w->fs_path});
}

}  // namespace

TEST_F(SlideShowTest, TheFolderShowAndTheSheetTakeThePictureWindowsPlace) {
    GLB_mdi_loaded = true;  // closing the last viewer window does not end the test program
    const QStringList paths = Pictures(3);
    // The folder's show as the image library builds it; none when the user
    // cancels its question.
    bool cancel = true;
    bool fail = false;
    QString asked_folder;
    const auto failing = [&] {
        if (fail) throw platform::Error(61, QStringLiteral("Disk full"));
    };
    GLB_build_slide_show_from_folder = [&](const QString& f, bool list_only) {
        asked_folder = f;
        EXPECT_FALSE(list_only);
        failing();
        if (!cancel) Start(paths);
    };
    GLB_build_and_show_thumbnails = [&](const QString&) {
        failing();
        GLB_sheet_open = !cancel;
    };

    for (const Qt::Key key : {Qt::Key_S, Qt::Key_T}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        cancel = true;
        QPointer<form_nf> nf = Open(paths[1]);
        ASSERT_TRUE(nf);
        QTest::keyClick(nf, key);
        ASSERT_TRUE(nf);
        EXPECT_TRUE(nf->isVisible()) << "nothing started: the window is back";
        // A build that fails (a full disk for the sheet's files) is told, and
        // the picture comes back.
        fail = true;
        world.dialogs->answerMessage(platform::Answer::Ok);
        QTest::keyClick(nf, key);
        fail = false;
        ASSERT_TRUE(nf);
        EXPECT_TRUE(nf->isVisible()) << "the build failed: the window is back";

        // The show or the sheet of the folder runs, and the picture window is
        // closed, so that it cannot come up over them.
        cancel = false;
        QTest::keyClick(nf, key);
        EXPECT_TRUE(GLB_nf_windows.isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return nf.isNull(); }));
        if (key == Qt::Key_S) {
            EXPECT_EQ(asked_folder, folder());
            ASSERT_FALSE(GLB_fs_windows.isEmpty());
            world.dialogs->answerMessage(platform::Answer::Cancel);  // do not save the list
            Slide_show_window(GLB_fs_count)->Unload();
        }
        GLB_sheet_open = false;
    }
    GLB_mdi_loaded = false;
}

TEST_F(SlideShowTest, FullScreenActsOnTheFileOfTheWindowItCameFrom) {
    // Another picture opened after this one: the full-screen picture is still
    // this window's, and so is the file its commands name.
    const QString first = Make_picture(QStringLiteral("first.jpg"), 300, 200);
    const QString second = Make_picture(QStringLiteral("second.jpg"), 200, 300);
    for (const bool borderless : {false, true}) {
        SCOPED_TRACE(borderless ? "from a borderless window" : "from a picture window");
        form_nf* nf = Open(first);
        ASSERT_NE(nf, nullptr);
        QWidget* from = nf;
        if (borderless) {
            QTest::keyClick(nf, 'h');
            from = Newest_borderless_window();
            ASSERT_NE(from, nullptr);
        }
        form_nf* other = Open(second);
        ASSERT_NE(other, nullptr);
        QTest::keyClick(from, Qt::Key_Return);
        form_fs* w = Slide_show_window(GLB_fs_count);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Picture1->size(), QSize(300, 200));
        world.dialogs->answerMessage(platform::Answer::No);
        w->m_delete_pic->trigger();
        EXPECT_EQ(world.dialogs->messages().value(0),
                  QStringLiteral("Do you really want to delete file ") + first + QLatin1Char('?'));
        world.dialogs->prompts.clear();
        EXPECT_TRUE(QFileInfo::exists(second));
        w->Unload();
        other->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SlideShowTest, TheFullScreenOfOnePictureLeavesTheOrderAndTheAdvanceOfShowsAlone) {
    // R, S, M, U, F5, / and the right button steer a slide list. On one
    // picture alone (B from a picture window) they change neither the order
    // nor the automatic advance that a show beside it, or the next show, goes
    // by; nor do they send the picture back to a picture window.
    const QStringList paths = Pictures(3);
    for (const bool show_runs : {false, true}) {
        SCOPED_TRACE(show_runs ? "a show runs beside it" : "no show runs");
        QPointer<form_fs> show;
        QPointer<form_nf> nf;
        if (show_runs) {
            show = Start(paths);
            ASSERT_TRUE(show);
            show->m_open_with_default_viewer->trigger();
            nf = Newest_picture_window();
        } else {
            nf = Open(paths[1]);
        }
        ASSERT_TRUE(nf);
        // The show (or the next one) runs in sequential order, advancing by itself.
        GLB_random = 0;
        GLB_autom = -1;
        GLB_interval = 50;
        Scrivi_parametro_in_registro(QStringLiteral("random"), QStringLiteral("0"));
        Scrivi_parametro_in_registro(QStringLiteral("autom"), QStringLiteral("-1"));
        if (show) show->restart_timer();
        QTest::keyClick(nf, Qt::Key_B);
        QPointer<form_fs> full = Slide_show_window(GLB_fs_count);
        ASSERT_TRUE(full);
        ASSERT_NE(full.data(), show.data());
        world.dialogs->prompts.clear();

        for (const Qt::Key key : {Qt::Key_R, Qt::Key_S, Qt::Key_M, Qt::Key_U, Qt::Key_F5, Qt::Key_Slash}) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString());
            Key(full, key);
            ASSERT_TRUE(full && full->isVisible()) << "the full screen stays";
            EXPECT_TRUE(GLB_nf_windows.isEmpty()) << "no picture window came back";
            EXPECT_EQ(GLB_random, 0);
            EXPECT_NE(GLB_autom, 0);
        }
        QTest::mousePress(full->Picture1, Qt::RightButton);
        if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
        EXPECT_NE(GLB_autom, 0) << "the right button";
        EXPECT_EQ(Parametro_da_registro(QStringLiteral("random")), QStringLiteral("0"));
        EXPECT_EQ(Parametro_da_registro(QStringLiteral("autom")), QStringLiteral("-1"));
        EXPECT_TRUE(world.dialogs->prompts.empty()) << qPrintable(world.dialogs->messages().join(QLatin1Char('\n')));
        // Its menu offers no status bar to hide: one picture has none.
        EXPECT_FALSE(full->m_hide_show_status_bar->isVisible());

        if (show) {
            const int at = Shown(show);
            EXPECT_TRUE(QTest::qWaitFor([&] { return show && Shown(show) != at; }, 3000))
                << "the show beside it goes on by itself";
            ASSERT_TRUE(show);
            EXPECT_TRUE(show->Shows_slides());
        }
        full->Unload();
        if (show) {
            GLB_autom = 0;
            world.dialogs->answerMessage(platform::Answer::Cancel);  // do not save the list
            show->Unload();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        world.dialogs->prompts.clear();
    }
}

TEST_F(SlideShowTest, OpeningAnotherPictureOrTheNormalFormatLeavesAShowRunning) {
    // While a show runs, a picture window beside it opens another picture, or
    // a borderless window goes back to its normal format: the show is still a
    // show, goes on by itself and ends as a show.
    GLB_mdi_loaded = true;  // closing the last viewer window does not end the test program
    const QStringList paths = Pictures(3);
    const QString other = Make_picture(QStringLiteral("other.jpg"), 200, 150);
    for (const int road : {0, 1, 2}) {
        SCOPED_TRACE(road == 0 ? "open another picture" : road == 1 ? "close this picture and open another" : "normal format");
        QPointer<form_fs> show = Start(paths);
        ASSERT_TRUE(show);
        show->m_open_with_default_viewer->trigger();
        QPointer<form_nf> nf = Newest_picture_window();
        ASSERT_TRUE(nf);
        if (road < 2) {
            world.dialogs->answerOpenFile(other);
            (road == 0 ? nf->m_open_another_picture_without_closing_this_one : nf->m_close_this_picture_and_open_another_one)
                ->trigger();
        } else {
            QTest::keyClick(nf, 'h');
            form_nf2* b = Newest_borderless_window();
            ASSERT_NE(b, nullptr);
            b->m_normal_format->trigger();
        }
        EXPECT_TRUE(show->Shows_slides());
        GLB_interval = 50;
        GLB_autom = -1;
        show->restart_timer();
        const int at = Shown(show);
        EXPECT_TRUE(QTest::qWaitFor([&] { return show && Shown(show) != at; }, 3000)) << "the show goes on by itself";
        ASSERT_TRUE(show);
        GLB_autom = 0;
        world.dialogs->prompts.clear();
        world.dialogs->answerMessage(platform::Answer::Cancel);
        Key(show, Qt::Key_Escape);
        EXPECT_EQ(world.dialogs->messages().value(0), QStringLiteral("Do you want to save the slide show file?"))
            << "the show ends as a show";
        world.dialogs->prompts.clear();
        Close_picture_windows();
        for (auto& [slot, b] : GLB_nf2_forms)
            if (b) b->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    GLB_mdi_loaded = false;
}
