// The end of the program and the database switch while another program holds
// the database's write lock, or while the database cannot be written at all.
#include <QFileInfo>

#include "frame/commands.h"
#include "platform/db.h"
#include "platform/forms.h"
#include "startup/shutdown.h"
#include "store/session.h"
#include "tests/support/main_window_world.h"
#include "tests/support/other_writer.h"

using testsupport::MainWindowWorld;

namespace {

// The same constant names the file on disk and builds the expected message, so a comparison with
// End_lock_message(kOddName) also shows that the quotes, brackets and pattern letters reach the
// user unaltered.
const QString kOddName = QStringLiteral("it's \"our\" [list] *? notes.zuk");

using OtherProgram = testsupport::OtherProgramTransaction;
using testsupport::End_lock_message;

enum class Road { CtrlQ, MenuQuit, CloseBox };

// The name becomes the last part of the test's name. GoogleTest accepts only letters, digits and
// underscores there, and each name must be unique within the suite.
struct EndCase {
    const char* name;
    Road road;
    bool exclusive;
};

// The tests under the ShutdownFaults alias run this fixture through TEST_F, without a parameter.
// The helpers here must therefore not call GetParam(); the road is handed to end() as an argument
// instead.
class ShutdownLocked : public MainWindowWorld, public ::testing::WithParamInterface<EndCase> {
protected:
    // A store shaped like a user's, under a name with blanks, quotes and
    // pattern letters, with a remembered place of the main window.
    void openOddStore() {
        std::vector<testsupport::ItemRow> rows;
        // Odd numbers go to Agenda and even ones to Books, 20 each; the multiples of 3 are the 13
        // Home items. The content letter follows i % 26, so item 1 is filled with b, item 26 with
        // a. expectUntouched() counts on the total of 40.
        for (int i = 1; i <= 40; ++i)
            rows.push_back({.collection = i % 2 ? QStringLiteral("Agenda") : QStringLiteral("Books"),
                            .cat = i % 3 ? QStringLiteral("Work") : QStringLiteral("Home"),
                            .title = QStringLiteral("item %1 'quoted' [x] *?").arg(i),
                            .content = QString(300, QLatin1Char('a' + i % 26))});
        path_ = store(kOddName, {{"mdiform_left", "1500"}, {"mdiform_top", "750"}}, {}, rows);
        open(path_);
        // The window has to leave its remembered place: with 900 and 450 against the stored 1500
        // and 750, a write that slipped through at the end would show in expectUntouched().
        platform::setWindowTwips(main(), {900, 450, 9000, 6000});
    }
    void end(Road road) {
        switch (road) {
        case Road::CtrlQ: QTest::keyClick(menu(), Qt::Key_Q, Qt::ControlModifier); break;
        case Road::MenuQuit: choose(menu()->m_quit); break;
        case Road::CloseBox: main()->close(); break;
        }
    }
    // What the file holds afterwards, read by a connection of its own.
    void expectUntouched() {
        // Call this only once the other program has let go of the file, since an exclusive lock
        // can keep readers out too.
        auto db = platform::Database::open(path_);
        EXPECT_EQ(db->integrityCheck(), QStringLiteral("ok"));
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from repos")).toInt(), 40);
        EXPECT_EQ(db->scalar(QStringLiteral("select value from gen_params where param='mdiform_left'")).toString(),
                  QStringLiteral("1500"));
        EXPECT_EQ(db->scalar(QStringLiteral("select value from gen_params where param='mdiform_top'")).toString(),
                  QStringLiteral("750"));
    }
    QString path_;
};

TEST_P(ShutdownLocked, TheProgramSaysWhatCouldNotBeSavedOnceAndEnds) {
    openOddStore();
    OtherProgram other(path_, GetParam().exclusive);
    // The answer is laid ready first, because the message comes up while end() is still running.
    world.dialogs->answerMessage(platform::Answer::Ok);
    end(GetParam().road);
    EXPECT_EQ(startup_hooks::ended_count, 1);
    // Comparing the whole list checks the wording and also that no second message followed.
    EXPECT_EQ(world.dialogs->messages(), QStringList{End_lock_message(kOddName)});
    other.release();
    expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Roads, ShutdownLocked,
                         ::testing::Values(EndCase{"CtrlQ", Road::CtrlQ, false},
                                           EndCase{"MenuQuit", Road::MenuQuit, false},
                                           EndCase{"CloseBox", Road::CloseBox, false},
                                           EndCase{"CtrlQKeptOut", Road::CtrlQ, true}),
                         [](const auto& info) { return std::string(info.param.name); });

using ShutdownFaults = ShutdownLocked;

TEST_F(ShutdownFaults, AWriteFailingOtherwiseKeepsItsOwnMessageAndTheProgramEnds) {
    openOddStore();
    GLB_db->execute(QStringLiteral("PRAGMA query_only = 1"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(menu(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(startup_hooks::ended_count, 1);
    // Stops the test here if there is no message, as first() below needs a list that isn't empty.
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages().first().startsWith(QStringLiteral("Error 3027 - ")))
        << world.dialogs->messages().first().toStdString();
    expectUntouched();
}

TEST_F(ShutdownFaults, AnEndThatAViewStopsLeavesTheWritesWorking) {
    openOddStore();
    // Must come before the view is opened: the cast below relies on the table view being a
    // ChildView.
    testsupport::Register_child_views(views);
    Open_table_view(7);
    auto* table = static_cast<testsupport::ChildView*>(views.last(ViewKind::Table));
    table->refuse_to_close = true;
    {
        // The block bounds the lock's life; leaving it destroys the transaction, so the write
        // after it finds the file free.
        OtherProgram other(path_, false);
        world.dialogs->answerMessage(platform::Answer::Ok);
        End_program();
        EXPECT_EQ(startup_hooks::ended_count, 0) << "the user went on working";
        EXPECT_EQ(world.dialogs->messages(), QStringList{End_lock_message(kOddName)});
    }
    // The lock is free again: the session writes as before.
    Set_general_param(QStringLiteral("mdiform_left"), QStringLiteral("2400"));
    EXPECT_EQ(Get_general_param(QStringLiteral("mdiform_left")), QStringLiteral("2400"));
    table->refuse_to_close = false;
}

TEST_F(ShutdownFaults, TheSwitchSaysWhatCouldNotBeSavedAndGoesOn) {
    openOddStore();
    const QString second = store(QStringLiteral("second.zuk"));
    OtherProgram other(path_, false);
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerOpenFile(second);
    Change_database();
    // The switch carries on from Timer1 after Change_database() has returned, so the checks wait
    // until the timer rests, 20 seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([] { return !Main_hidden_form().Timer1->isActive(); }, 20000));
    ASSERT_FALSE(world.dialogs->messages().isEmpty());
    EXPECT_EQ(world.dialogs->messages().first(), End_lock_message(kOddName));
    EXPECT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_EQ(GLB_db_path, second);
    ASSERT_NE(main(), nullptr);
    EXPECT_TRUE(main()->isVisible());
    EXPECT_EQ(startup_hooks::ended_count, 0);
    // The next database's session writes as usual.
    Set_general_param(QStringLiteral("mdiform_left"), QStringLiteral("2400"));
    EXPECT_EQ(Get_general_param(QStringLiteral("mdiform_left")), QStringLiteral("2400"));
    // The lock on the first file was held until now, so the 2400 written above went to the second
    // one. The first must still say 1500.
    other.release();
    expectUntouched();
}

}  // namespace
