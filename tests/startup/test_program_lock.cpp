// The one-second tick and the program lock: the idle count, the lock with
// its three tries, the minute refresh, the interval prompt.
#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include "frame/screen_geometry.h"
#include "platform/forms.h"
#include "startup/program_lock.h"
#include "startup/shutdown.h"
#include "tests/startup/password_script.h"
#include "tests/support/main_window_world.h"

using testsupport::MainWindowWorld;
using testsupport::PasswordScript;

namespace {

// Tests the idle count and the program lock by calling One_second_tick directly, with the window's
// own timer stopped and the clock moved by hand. When the count reaches the interval, the tick
// itself opens the password window and returns after the answer, so a PasswordScript has to be
// queued before the tick or command that locks. A Seen record carries the state during the lock
// out to the test, which compares it with the state afterwards. The remaining tests cover the
// minute refresh, which shares the same tick, and the prompt that changes the interval.
const QString kPassword = QStringLiteral("Secret9");

class ProgramLock : public MainWindowWorld {
protected:
    // May be called several times in one test: the counter gives every store a new file name,
    // lock1.zuk, lock2.zuk and so on. The password goes in twice, once to protect the new store
    // and once to open it.
    void openLocked(const Params& params = {{"lock_interval", "180"}}, const QString& password = kPassword) {
        open(store(QStringLiteral("lock%1.zuk").arg(++stores), params, password), password);
        // Otherwise real ticks could slip in while Qt handles events and spoil the exact counts.
        menu()->Timer1->setIntervalMs(0);  // the test ticks by itself
        due_checks = 0;  // the opening's own check
    }
    int stores = 0;
    // Leaves the clock where it is, so a run of ticks counts one idle second each; tests that need
    // time to pass move the clock themselves.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) One_second_tick();
    }
    // What the lock looked like while its window was open.
    struct Seen {
        // The flags start at the opposite of what a lock should show, so a record that was not
        // filled in fails the checks.
        bool main_visible = true;
        bool locked = false;
        bool input_box_open = false;
        bool change_db_visible = true;
        bool in_front = true;  // kept above the other programs' windows
        QString note;
        int due_checks = 0;
    };
    // Types the password after noting the state; n nested ticks run first.
    std::function<void(f_password&)> noting(Seen& seen, const QString& typed, int nested_ticks = 0) {
        // Holds seen by reference, so the record must live until the window has been answered; the
        // typed text is copied.
        return [this, &seen, typed, nested_ticks](f_password& w) {
            seen.main_visible = main()->isVisible();
            seen.locked = GLB_program_locked;
            seen.input_box_open = GLB_input_box_open;
            seen.change_db_visible = w.b_change_db->isVisible();
            seen.in_front = w.windowHandle() && (w.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
            // Looked up by object name. If the label is absent, note stays empty and the
            // comparison of the text fails.
            if (auto* note = w.findChild<QLabel*>(QStringLiteral("lab_explanation"))) seen.note = note->text();
            for (int i = 0; i < nested_ticks; ++i) {
                // A full minute for every nested tick, enough to make a refresh due each time if
                // the lock did not hold it back.
                world.clock->advanceMs(60000);
                One_second_tick();
            }
            // Taken after the nested ticks, unlike the fields above, so it includes any check that
            // ran during the lock.
            seen.due_checks = due_checks;
            QTest::keyClicks(w.t_password, typed);
            QTest::keyClick(w.t_password, Qt::Key_Return);
        };
    }
};

TEST_F(ProgramLock, TheIntervalsLastTickLocksAndThePasswordUnlocks) {
    openLocked();
    PasswordScript script;
    // One short of the interval of 180: the count stands at 179 and nothing has locked yet.
    ticks(179);
    EXPECT_EQ(GLB_idle_seconds, 179);
    EXPECT_TRUE(main()->isVisible());
    Seen seen;
    script.then(noting(seen, kPassword));
    // The 180th tick locks. It returns after the script has typed the password, so all checks
    // below see the unlocked program.
    ticks(1);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_FALSE(seen.main_visible) << "every window is hidden while locked";
    EXPECT_TRUE(seen.locked);
    EXPECT_TRUE(seen.input_box_open) << "the views' timers wait";
    EXPECT_FALSE(seen.change_db_visible);
    EXPECT_FALSE(seen.in_front) << "the user may be working in another program";
    EXPECT_EQ(seen.note, QStringLiteral("To unlock the program, enter the database password and press OK. To quit the "
                                        "program, press Cancel.\nThe current auto-lock interval is 180 secs of "
                                        "inactivity. You may change it through the 'preferences' menu."));
    EXPECT_TRUE(main()->isVisible());
    EXPECT_FALSE(GLB_program_locked);
    EXPECT_FALSE(GLB_input_box_open);
    EXPECT_EQ(GLB_idle_seconds, 0);
    EXPECT_TRUE(menu()->Timer1->enabled());
    EXPECT_EQ(GLB_password, kPassword);
    EXPECT_EQ(startup_hooks::ended_count, 0);
}

// A machine that slept (no ticks) with the program idle: the first tick after
// it woke locks when the interval passed meanwhile; a clock put back counts
// one second a tick.
TEST_F(ProgramLock, TheTimeTheMachineSleptCountsAsIdle) {
    openLocked();
    PasswordScript script;
    ticks(10);
    // With the clock an hour back the elapsed time is negative; the two ticks still add one each,
    // taking the count from 10 to 12. The jump forward that follows adds 7200 seconds, far beyond
    // 180.
    world.clock->advanceMs(-3600 * 1000);
    ticks(2);
    EXPECT_EQ(GLB_idle_seconds, 12);
    world.clock->advanceMs(2 * 3600 * 1000);  // the machine slept two hours
    Seen seen;
    script.then(noting(seen, kPassword));
    ticks(1);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_TRUE(seen.locked);
    EXPECT_EQ(GLB_idle_seconds, 0);
}

TEST_F(ProgramLock, ActivityRestartsTheCount) {
    openLocked();
    ticks(170);
    // Movement over the background and a key in the menu form both count as activity. Without the
    // two restarts the 519 ticks of this test would pass the interval of 180 more than twice.
    QTest::mouseMove(background(), QPoint(30, 30));
    EXPECT_EQ(GLB_idle_seconds, 0);
    ticks(170);
    QTest::keyClick(menu(), Qt::Key_Shift);
    EXPECT_EQ(GLB_idle_seconds, 0);
    ticks(179);  // no password window comes
}

TEST_F(ProgramLock, WithoutAnIntervalOnlyTheCommandLocks) {
    openLocked({{"lock_interval", "0"}});
    ticks(500);
    // With an interval of 0 the ticks do not count at all, so a later change of the interval
    // starts from nothing.
    EXPECT_EQ(GLB_idle_seconds, 0);
    PasswordScript script;
    script.enter(kPassword);
    choose(menu()->m_lock_the_program);
    EXPECT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(GLB_idle_seconds, 0);
}

TEST_F(ProgramLock, ADatabaseWithoutPasswordCannotBeLocked) {
    openLocked({{"lock_interval", "60"}}, QString());
    // Answers are queued before the call that shows the message.
    world.dialogs->answerMessage(platform::Answer::Ok);
    Lock_the_program();
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("The program cannot be locked as the current database has no password.")});
    EXPECT_EQ(GLB_idle_seconds, 0);
    // The interval passes without a lock, and the minute refresh goes on.
    for (int minute = 1; minute <= 3; ++minute) {
        // The clock jumps a whole minute before the sixty ticks, so each round both passes the
        // 60-second interval and makes one refresh due.
        world.clock->advanceMs(60000);
        ticks(60);
        EXPECT_EQ(due_checks, minute);
    }
    EXPECT_FALSE(due_check_open_calendar);
    EXPECT_TRUE(main()->isVisible());
}

TEST_F(ProgramLock, TheMinuteRefreshComesEverySixtySeconds) {
    // No interval, since the jumps of the clock below would otherwise count as idle time and could
    // lock the program.
    openLocked({{"lock_interval", "0"}});
    // The menu form loaded at 09:00:00 noted 08:59:59 as its last refresh.
    world.clock->advanceMs(58000);
    // 09:00:58 is 59 seconds after the noted refresh, one too few. The next second makes it 60 and
    // the check runs; the same pattern repeats at 09:01:58 and 09:01:59.
    ticks(1);
    EXPECT_EQ(due_checks, 0);
    world.clock->advanceMs(1000);
    ticks(1);
    EXPECT_EQ(due_checks, 1);
    EXPECT_TRUE(main()->windowTitle().endsWith(QStringLiteral("09:00")));
    world.clock->advanceMs(59000);
    ticks(1);
    EXPECT_EQ(due_checks, 1);
    world.clock->advanceMs(1000);
    ticks(1);
    EXPECT_EQ(due_checks, 2);
    EXPECT_TRUE(main()->windowTitle().endsWith(QStringLiteral("09:01")));
    // Past midnight the time of day is smaller: a refresh.
    world.clock->current = QDateTime(QDate(2026, 3, 2), QTime(0, 0, 5));
    ticks(1);
    EXPECT_EQ(due_checks, 3);
}

TEST_F(ProgramLock, DueItemNoticesWaitForTheUnlock) {
    openLocked();
    PasswordScript script;
    Seen seen;
    script.then(noting(seen, kPassword, 3));
    const int before = due_checks;
    Lock_the_program();
    EXPECT_EQ(seen.due_checks, before) << "no due-item check while locked";
    // Three minutes passed during the lock, yet one check makes up for them, not three.
    EXPECT_EQ(due_checks, before + 1) << "the check that fell in the lock runs at the unlock";
}

TEST_F(ProgramLock, NestedTicksDuringTheLockNeitherCountNorLockAgain) {
    openLocked({{"lock_interval", "30"}});
    PasswordScript script;
    script.then([this](f_password& w) {
        // A value other than 0, so that both counting on and resetting would show. The 100 ticks
        // are well past the interval of 30, and a second lock would add another entry to
        // script.seen.
        GLB_idle_seconds = 5;
        ticks(100);
        EXPECT_EQ(GLB_idle_seconds, 5);
        QTest::keyClicks(w.t_password, kPassword);
        QTest::keyClick(w.t_password, Qt::Key_Return);
    });
    Lock_the_program();
    EXPECT_EQ(script.seen.size(), 1u);
}

TEST_F(ProgramLock, WrongPasswordsAndCancel) {
    struct {
        const char* what;
        QStringList typed;  // "<cancel>" presses Cancel
        int invalid_messages;
        bool ends;
    } const cases[] = {
        {"other letter case is wrong, then right", {"secret9", "Secret9"}, 1, false},
        {"two wrong, then right", {"x", "y", "Secret9"}, 2, false},
        {"three wrong end the program", {"x", "y", "z"}, 3, true},
        {"an empty password ends it at once", {""}, 0, true},
        {"Cancel ends it at once", {"<cancel>"}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases run within one test, so the session, the main window's state, the count of
        // endings and the recorded prompts have to be cleared by hand before the next store is
        // opened.
        Close_session();
        main_window_module::reset();
        startup_hooks::ended_count = 0;
        GLB_save_without_asking = false;
        world.dialogs->prompts.clear();
        openLocked();
        testsupport::Register_child_views(views, {ViewKind::Table});
        Open_table_view(7);
        auto* table = static_cast<testsupport::ChildView*>(views.last(ViewKind::Table));
        // One answer for each expected message, queued before the lock starts.
        for (int i = 0; i < c.invalid_messages; ++i) world.dialogs->answerMessage(platform::Answer::Ok);
        {
            PasswordScript script;
            for (const QString& t : c.typed) {
                if (t == QLatin1String("<cancel>")) script.cancel();
                else script.enter(t);
            }
            Lock_the_program();
        }
        EXPECT_EQ(world.dialogs->messages(), QStringList(c.invalid_messages, QStringLiteral("Invalid password.")));
        // The hook counts the request to end, so the test process itself goes on.
        EXPECT_EQ(startup_hooks::ended_count, c.ends ? 1 : 0);
        if (c.ends) {
            EXPECT_TRUE(table->saved_without_asking) << "pending edits are saved without asking";
        } else {
            // After the right password the table opened before the lock is still loaded: locking
            // hides the views, it does not close them.
            EXPECT_TRUE(GLB_table_loaded[7]);
            EXPECT_TRUE(main()->isVisible());
        }
        // A wrong entry must not replace the known password, or the next try would be compared
        // with the wrong text.
        EXPECT_EQ(GLB_password, kPassword);
        EXPECT_FALSE(GLB_program_locked);
    }
}

TEST_F(ProgramLock, AMaximisedMainWindowComesBackNormalWithItsSize) {
    openLocked();
    platform::setWindowState(main(), platform::WindowState::Maximized);
    // The change of state may take effect later, through the window manager; measuring at once
    // could give the old size.
    ASSERT_TRUE(QTest::qWaitFor([this] { return platform::windowState(main()) == platform::WindowState::Maximized; }));
    // Measured while maximised: the window comes back in the normal state but with this size, give
    // or take 15 units.
    const double width = Form_width(main()), height = Form_height(main());
    PasswordScript script;
    script.enter(kPassword);
    Lock_the_program();
    EXPECT_TRUE(Form_is_normal(main()));
    EXPECT_NEAR(Form_width(main()), width, 15);
    EXPECT_NEAR(Form_height(main()), height, 15);
}

TEST_F(ProgramLock, AMinimisedMainWindowIsRestoredAfterTheUnlock) {
    openLocked();
    platform::setWindowState(main(), platform::WindowState::Minimized);
    PasswordScript script;
    script.enter(kPassword);
    Lock_the_program();
    // Both checks are needed, because Qt counts a minimised window as visible too.
    EXPECT_TRUE(Form_is_normal(main()));
    EXPECT_TRUE(main()->isVisible());
}

TEST_F(ProgramLock, NoTickActsDuringADatabaseSwitch) {
    // An interval of one second and a jump of ten minutes make a lock and a refresh due at once,
    // so the flag alone holds the ticks back.
    openLocked({{"lock_interval", "1"}});
    GLB_switching_database = true;
    world.clock->advanceMs(600000);
    ticks(10);
    EXPECT_EQ(GLB_idle_seconds, 0);
    EXPECT_EQ(due_checks, 0);
    // The flag is global; left set, it would silence the ticks of the tests that follow.
    GLB_switching_database = false;
}

TEST_F(ProgramLock, TheIntervalPrompt) {
    openLocked();
    // Answers are minutes, the interval is kept in seconds: 1,5 gives 90. A quarter of a minute is
    // 15 seconds, below the minimum of 30, so the prompt comes again. 35791394 minutes are
    // 2147483640 seconds and just fit 2147483647; one minute more does not. The cases share one
    // session, so their order matters: a case may start from the interval the one before it left.
    struct {
        QStringList answers;
        QStringList messages;
        long interval;
    } const cases[] = {
        {{"1,5"}, {}, 90},
        {{"0,25", ""}, {"Value should not be less than 0.5 minutes"}, 90},
        {{"-1", "abc", "0.5"}, {"Value should not be less than 0.5 minutes", "Invalid value"}, 30},
        // Seconds beyond what the interval holds are no valid value.
        {{"1e19", "35791395", "1"}, {"Invalid value", "Invalid value"}, 60},
        {{"35791394"}, {}, 2147483640},
        {{"1,000"}, {}, 60},  // the comma is the decimal mark
        {{"0"}, {}, 0},
        {{""}, {}, 0},
        {{"2.25"}, {}, 135},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.join(QLatin1Char('|')).toStdString());
        world.dialogs->prompts.clear();
        // All answers are queued before the command, as the prompt repeats until it accepts one.
        for (const QString& a : c.answers) world.dialogs->answerInput(a);
        for (int i = 0; i < c.messages.size(); ++i) world.dialogs->answerMessage(platform::Answer::Ok);
        GLB_idle_seconds = 7;
        choose(menu()->m_lock_interval);
        EXPECT_EQ(world.dialogs->messages(), c.messages);
        EXPECT_EQ(GLB_lock_interval, c.interval);
        EXPECT_EQ(Get_general_param(QStringLiteral("lock_interval")).toLong(), c.interval);
    }
    // The prompts were cleared for every case, so these are those of the last one. Its default is
    // 0.0 because the interval was 0 before it; the menu then shows the new 135 seconds, 2.25
    // minutes, rounded to 2.3.
    EXPECT_EQ(world.dialogs->prompts.front().title, QStringLiteral("Changing preferred auto-lock interval"));
    EXPECT_EQ(world.dialogs->prompts.front().text, QStringLiteral("New interval (minimum 0.5 minutes)? (minutes, 0 = no auto-lock)"));
    EXPECT_EQ(world.dialogs->prompts.front().defaultValue, QStringLiteral("0.0"));
    EXPECT_EQ(menu()->m_lock_interval->text(), QStringLiteral("Auto-lock timer (minutes, 0 = no auto lock, now = 2.3 mins)"));
}

TEST_F(ProgramLock, AnIntervalWithoutPasswordIsWarnedAbout) {
    openLocked({}, QString());
    world.dialogs->answerInput(QStringLiteral("2"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    choose(menu()->m_lock_interval);
    // The warning does not reject the answer: 2 minutes are kept as 120 seconds.
    EXPECT_EQ(GLB_lock_interval, 120);
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("No database password is set. The auto-lock function will not function when the "
                                         "database password is blank.")});
}

}  // namespace
