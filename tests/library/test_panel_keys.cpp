// The image viewer's main panel from the keyboard: Enter in a find box moves
// to "search picture...", and Enter there runs the search; Tab follows the
// screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "library/main_panel.h"
#include "library/registration.h"
#include "shell/main_window.h"
#include "startup/hooks.h"
#include "store/session.h"
#include "tests/support/world.h"
#include "viewer/registration.h"
#include "viewer/viewer_state.h"

namespace {
class PanelKeys : public ::testing::Test {
protected:
    testsupport::World world;
    void SetUp() override {
        testsupport::resetModuleState();
        startup_hooks::reset();
        GLB_mdi_loaded = true;  // closing the panel never ends the test program
        Register_viewer();
        Register_library();
    }
};
}  // namespace

TEST_F(PanelKeys, EnterInTheFindBoxThenEnterOnSearchRunsTheSearch) {
    const QString root = world.path(QStringLiteral("holiday"));
    QDir().mkpath(root);
    for (const char* name : {"boat1.jpg", "boat2.jpg", "town.jpg"}) {
        QFile f(root + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    GLB_init_dir_for_search = root;
    Open_image_viewer();
    auto* panel = dynamic_cast<f_start*>(Single_view(ViewKind::MainPanel));
    ASSERT_NE(panel, nullptr);
    panel->t_search_string_1->setFocus();
    QTest::keyClicks(panel->t_search_string_1, QStringLiteral("boat"));
    QTest::keyClick(panel->t_search_string_1, Qt::Key_Return);
    ASSERT_EQ(panel->window()->focusWidget(), panel->b_search_picture);
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::keyClick(panel->b_search_picture, Qt::Key_Return);
    EXPECT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_EQ(panel->Result_list_count(), 2);
}

// Tab goes through the panel as it reads: each frame from the top down, the
// options under it, then the rows of paths one below the other and the
// results; Shift+Tab goes back the same way. Every control that takes the
// focus is reached.
TEST_F(PanelKeys, TabFollowsTheScreen) {
    const QString picture = world.path(QStringLiteral("a.jpg"));
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), picture);
    GLB_slide_index = 1;
    Open_image_viewer();
    auto* panel = dynamic_cast<f_start*>(Single_view(ViewKind::MainPanel));
    ASSERT_NE(panel, nullptr);
    panel->show();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    const QStringList screen = {
        "b_open_picture", "b_open_last_picture", "b_delete_last_picture", "b_edit_last_picture", "b_search_picture",
        "t_search_string_1", "t_search_string_2", "t_search_string_3", "option_and",
        "b_build_slide_show", "b_open_slide_show", "b_resume_slide_show", "b_slideshow_from_search_results",
        "c_random", "c_auto_show", "t_interval", "c_black_screen", "c_fit_mode",
        "b_build_and_show_thumbnails", "b_show_thumbnail_file", "b_thumbnails_from_search_results",
        "o_sort_by_filename", "o_sort_ascending",
        "t_last_file", "b_rename_last_pic", "t_last_slideshow", "t_last_thumbnail_file", "t_picture_editor",
        "b_change_editor", "t_init_dir_for_search", "b_change_init_dir_for_search", "List1"};
    panel->b_open_picture->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->b_open_picture->hasFocus(); }));
    QStringList forward;
    for (int i = 0; i < screen.size(); ++i) {
        forward << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(forward, screen);
    EXPECT_EQ(QApplication::focusWidget(), panel->b_open_picture) << "Tab comes back to the first control";
    QStringList backward;
    for (int i = 0; i < screen.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(backward, screen);
}
