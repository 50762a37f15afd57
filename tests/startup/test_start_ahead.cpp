// The work the start does ahead of the opening's own order: the copy begun
// with the program, the copy begun at the password's Enter, the main window
// and its menu form built while the copy is written, the toolbar's pictures
// drawn before the window's first paint. What the user sees must be what an
// opening that did everything in turn shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QToolBar>

#include "frame/commands.h"
#include "platform/db.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell/toolbar.h"
#include "startup/head_start.h"
#include "startup/hooks.h"
#include "startup/opening.h"
#include "store/globals.h"
#include "store/item_indexes.h"
#include "store/session.h"
#include "store/utilities.h"
#include "tests/startup/opening_support.h"
#include "tests/startup/password_script.h"
#include "tests/support/world.h"

using testsupport::PasswordScript;
using testsupport::World;

namespace {

class StartAhead : public ::testing::Test {
protected:
    void SetUp() override {
        GLB_product_short_name = QStringLiteral("Bruvo");
        testsupport::Install_quiet_start_hooks();
    }
    void TearDown() override {
        End_head_start();
        Close_session();
    }
    // A file of this version has every index; one of an older version lacks
    // those added since, which its first opening builds.
    QString store(const QString& name, const QString& password = {}, bool older_version = false) {
        const QString path = world.makeItemStore(name, {{.collection = "Agenda", .cat = "Work", .title = "one"}}, password);
        if (!older_version) Ensure_item_indexes(*platform::Database::open(path, password));
        return path;
    }
    World world;
};

TEST_F(StartAhead, TheProgressWindowShowsOnlyWhileThereIsACopyToWaitFor) {
    struct Case {
        const char* name;
        bool begun_with_program;
        bool older_version;  // its indexes are built after the copy
        bool shown;
    };
    for (const Case& c : {Case{"no copy begun", false, false, true}, Case{"copy written with the program", true, false, false},
                          Case{"copy written with the program, file of an older version", true, true, true}}) {
        SCOPED_TRACE(c.name);
        Close_session();
        main_window_module::reset();
        const QString db = store(QStringLiteral("ahead %1%2.zuk").arg(c.begun_with_program).arg(c.older_version), {},
                                 c.older_version);
        if (c.begun_with_program) {
            Begin_head_start(db, {}, false);
            ASSERT_TRUE(QTest::qWaitFor([&] { return Head_start_ready_for(db); }, 10000));
        }
        Glb_comando = db;
        testsupport::ProgressShows progress;
        ASSERT_EQ(Open_database_and_main_window(true), Opening_result::Opened);
        EXPECT_EQ(progress.count > 0, c.shown);
        ASSERT_NE(Main_window(), nullptr);
        EXPECT_TRUE(Main_window()->isVisible());
        EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos")).toInt(), 1);
        EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
    }
}

TEST_F(StartAhead, ThePasswordsEnterBeginsTheCopyOfTheProtectedFile) {
    const QString db = store(QStringLiteral("secret.zuk"), QStringLiteral("right one"));
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), db);
    world.dialogs->answerMessage(platform::Answer::Ok);
    bool begun_at_wrong = false, begun_at_right = false;
    PasswordScript script;
    script
        .then([&](f_password& w) {
            QTest::keyClicks(w.t_password, QStringLiteral("wrong"));
            QTest::keyClick(w.t_password, Qt::Key_Return);
            begun_at_wrong = Head_start_begun_for(db, QStringLiteral("wrong"));
        })
        .then([&](f_password& w) {
            QTest::keyClicks(w.t_password, QStringLiteral("right one"));
            QTest::keyClick(w.t_password, Qt::Key_Return);
            // Begun before the window's loop has returned to the opening.
            begun_at_right = Head_start_begun_for(db, QStringLiteral("right one"));
        });
    Glb_comando.clear();
    ASSERT_EQ(Open_database_and_main_window(true), Opening_result::Opened);
    EXPECT_TRUE(begun_at_wrong);
    EXPECT_TRUE(begun_at_right);
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);  // the wrong password, told once
    EXPECT_TRUE(GLB_db->hasPassword());
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos")).toInt(), 1);
    EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
}

// The menu form built with the prepared window reads the database's
// preferences when the window is loaded, as one built then does.
TEST_F(StartAhead, APreparedMainWindowShowsTheMenusAndToolbarOfTheOpenedDatabase) {
    const QString db = store(QStringLiteral("prefs.zuk"));
    {
        auto c = platform::Database::open(db);
        for (const char* key : {"large_toolbar", "mdiform_min_size"})
            c->execute(QStringLiteral("insert into gen_params (param, value) values (?, 'Y')"), {QString::fromLatin1(key)});
        c->execute(QStringLiteral("insert into gen_params (param, value) values ('icona_print_visible', '0')"));
    }
    Prepare_main_window({});
    EXPECT_EQ(Menu_form(), nullptr);  // built, not loaded before the database is open
    Glb_comando = db;
    ASSERT_EQ(Open_database_and_main_window(true), Opening_result::Opened);
    ASSERT_NE(Menu_form(), nullptr);
    const QStringList prepared_keys = Toolbar_button_keys();
    EXPECT_TRUE(Menu_form()->m_large_toolbar->isChecked());
    EXPECT_TRUE(Menu_form()->m_mdiform_minimum_size->isChecked());
    EXPECT_EQ(Main_window()->Toolbar1->iconSize(), QSize(32, 32));
    EXPECT_FALSE(prepared_keys.contains(QStringLiteral("print")));
    EXPECT_EQ(Main_window()->findChildren<f_ghost*>().size(), 1);
    // Built again after the opening, the same menus and buttons.
    ASSERT_TRUE(Rebuild_main_window());
    EXPECT_EQ(Toolbar_button_keys(), prepared_keys);
    EXPECT_TRUE(Menu_form()->m_large_toolbar->isChecked());
}

TEST_F(StartAhead, PicturesDrawnAheadAreThePicturesDrawnAtTheFirstPaint) {
    // Collection slots, the default, tool pictures.
    const int elements[] = {1, 2, 18, 43, 45, 0, 50, 51, 55, 61, 64, 69};
    std::vector<QImage> at_paint;
    for (int e : elements) at_paint.push_back(Design_picture(e).pixmap(16, 16).toImage());
    Draw_toolbar_pictures_ahead();
    for (std::size_t i = 0; i < std::size(elements); ++i) {
        SCOPED_TRACE(elements[i]);
        const QImage ahead = Design_picture(elements[i]).pixmap(16, 16).toImage();
        EXPECT_FALSE(ahead.isNull());
        EXPECT_EQ(ahead.convertToFormat(QImage::Format_ARGB32), at_paint[i].convertToFormat(QImage::Format_ARGB32));
    }
}

}  // namespace
