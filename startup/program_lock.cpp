#include "startup/program_lock.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTime>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/hot_keys.h"
#include "frame/main_window_face.h"
#include "frame/screen_geometry.h"
#include "frame/view_protocol.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/jet_sql.h"
#include "platform/services.h"
#include "startup/hooks.h"
#include "startup/password_window.h"
#include "startup/preferences.h"
#include "startup/shell_face.h"
#include "startup/shutdown.h"
#include "store/numbers.h"
#include "store/session.h"

namespace {

constexpr int kPasswordTries = 3;
constexpr double kRefreshPeriod = 60;

// A due-item check that fell inside the lock waits for the unlock.
bool g_check_after_unlock = false;

// The seconds of the clock since the menu form's last tick, at least one: a
// machine that slept (its ticks stopped) counts the time it slept, so an
// auto-lock that fell due meanwhile comes at the first tick after it woke. A
// clock put back counts the one second of the tick.
qint64 secondsSinceLastTick(TickState* menu) {
    if (!menu) return 1;
    const QDateTime now = platform::now();
    const qint64 seconds = menu->last_tick_time.isValid() ? menu->last_tick_time.secsTo(now) : 1;
    menu->last_tick_time = now;
    return std::max<qint64>(1, seconds);
}

// A long run (an import, the clean-up, an export's reading) holds the
// session in a transaction and lets the program repaint meanwhile. A lock
// then would stop the run half done behind the password window (and Cancel
// there would end the program inside it), and the due-item check's writes
// would join the run's transaction and share its fate: both wait for the
// first tick after the run.
bool sessionInTransaction() { return GLB_db && GLB_db->isOpen() && GLB_db->inTransaction(); }

void minuteRefresh() {
    Set_main_window_title();
    bool open_calendar = false;
    Check_expired_items(open_calendar);
}

// Hides every window of the program; shows them again when it goes.
// A dialog that waits for an answer (a question, an input box, a password
// window) keeps waiting: it is taken off the screen through its native
// window, as hiding the dialog itself would end it with no answer.
class HiddenWindows {
public:
    HiddenWindows() {
        for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
            hidden_.emplace_back(w);
            if (QWindow* native = w->windowHandle()) native->hide();
            else w->hide();
        }
    }
    void showAgain() {
        for (const QPointer<QWidget>& w : hidden_) {
            if (!w) continue;
            if (QWindow* native = w->windowHandle()) native->show();
            else w->show();
        }
        hidden_.clear();
    }

private:
    std::vector<QPointer<QWidget>> hidden_;
};

}  // namespace

double Seconds_since_midnight() {
    const QTime t = platform::now().time();
    return t.msecsSinceStartOfDay() / 1000.0;
}

QString Lock_interval_caption() {
    return QStringLiteral("Auto-lock timer (minutes, 0 = no auto lock, now = ") +
           QString::number(static_cast<double>(GLB_lock_interval) / 60.0, 'f', 1) + QStringLiteral(" mins)");
}

QString Lock_explanation_text() {
    QString text = QStringLiteral("To unlock the program, enter the database password and press OK. To quit the program, press Cancel.");
    if (GLB_lock_interval != 0)
        text += QStringLiteral("\nThe current auto-lock interval is ") + QString::number(GLB_lock_interval) +
                QStringLiteral(" secs of inactivity. You may change it through the 'preferences' menu.");
    return text;
}

void One_second_tick() {
    if (GLB_switching_database) return;
    TickState* menu = Shell().tick_state();
    const bool locking = (menu && menu->lock_in_progress) || GLB_program_locked;
    // A database file another program took away: the items are written
    // again before the next save meets it.
    if (!locking) Keep_database_file_between_commands();
    const qint64 seconds = secondsSinceLastTick(menu);
    const bool waiting = sessionInTransaction();
    if (!locking) {
        if (GLB_idle_seconds >= kForcedLock) {
            if (waiting) return;  // the lock asked for comes after the run
            // A lock was asked for.
            if (GLB_password.isEmpty()) {
                GLB_idle_seconds = 0;
                platform::msgBox(QStringLiteral("The program cannot be locked as the current database has no password."));
            } else {
                Lock_program_now();
                return;  // the unlock ran the refresh that was due
            }
        } else if (GLB_lock_interval != 0 && !GLB_password.isEmpty()) {
            // Idle seconds count only while a lock is possible.
            GLB_idle_seconds = std::min<qint64>(GLB_idle_seconds + seconds, kForcedLock - 1);
            if (GLB_idle_seconds >= GLB_lock_interval && !waiting) {
                Lock_program_now();
                return;
            }
        }
    }
    menu = Shell().tick_state();
    if (!menu || waiting) return;
    const double now = Seconds_since_midnight();
    const double since = now - menu->last_refresh_time;
    if (since < 0 || since >= kRefreshPeriod) {
        menu->last_refresh_time = now;
        if (locking) {
            g_check_after_unlock = true;  // notices wait for the unlock
        } else {
            minuteRefresh();
        }
    }
}

void Lock_the_program() {
    GLB_idle_seconds = kForcedLock;
    One_second_tick();
}

void Lock_program_now() {
    TickState* menu = Shell().tick_state();
    if (menu) menu->lock_in_progress = true;
    GLB_program_locked = true;
    const bool input_box_was_open = GLB_input_box_open;
    GLB_input_box_open = true;  // the views' timers wait

    QWidget* main = Main_window_face().window();
    double kept_height = 0, kept_width = 0;
    bool was_minimized = false;
    if (main) {
        kept_height = std::round(Form_height(main));
        kept_width = std::round(Form_width(main));
        if (platform::windowState(main) == platform::WindowState::Maximized)
            platform::setWindowState(main, platform::WindowState::Normal);
        was_minimized = platform::windowState(main) == platform::WindowState::Minimized;
    }
    const bool quit_on_last = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    HiddenWindows hidden;

    const QString expected = GLB_password;
    auto endFromLock = [&] {
        hidden.showAgain();
        QGuiApplication::setQuitOnLastWindowClosed(quit_on_last);
        if (TickState* m = Shell().tick_state()) m->lock_in_progress = false;
        GLB_program_locked = false;
        GLB_input_box_open = input_box_was_open;
        End_program_from_lock();
    };
    for (int tries = 0;;) {
        const Password_answer answer = Ask_database_password([](f_password& w) {
            w.b_change_db->hide();
            w.Set_explanation(Lock_explanation_text());
        });
        if (answer != Password_answer::Entered || GLB_password.isEmpty()) {
            GLB_password = expected;
            endFromLock();
            return;
        }
        if (GLB_password != expected) {
            GLB_password = expected;
            platform::msgBox(QStringLiteral("Invalid password."));
            if (++tries < kPasswordTries) continue;
            endFromLock();
            return;
        }
        break;
    }

    // Unlocked.
    menu = Shell().tick_state();
    if (menu) menu->lock_in_progress = false;
    GLB_program_locked = false;
    GLB_input_box_open = input_box_was_open;
    hidden.showAgain();
    QGuiApplication::setQuitOnLastWindowClosed(quit_on_last);
    main = Main_window_face().window();
    if (main) {
        if (was_minimized || platform::windowState(main) == platform::WindowState::Minimized) {
            platform::setWindowState(main, platform::WindowState::Normal);
        } else {
            Set_form_height(main, kept_height);
            Set_form_width(main, kept_width);
            main->update();
        }
        main->activateWindow();
    }
    // The idle count starts again at the unlock. The tick that locked did
    // not tick again while it waited for the password (a timer is not
    // re-entered), so its clock is set too: the next tick counts from now,
    // not the seconds the program stood locked.
    if (menu) {
        menu->last_tick_time = platform::now();
        Shell().start_tick();
    }
    GLB_idle_seconds = 0;
    if (g_check_after_unlock) {
        g_check_after_unlock = false;
        minuteRefresh();
    }
}
