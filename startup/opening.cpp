#include "startup/opening.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QToolBar>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "startup/collection_table.h"
#include "startup/hooks.h"
#include "startup/main_window.h"
#include "startup/password_window.h"
#include "startup/preferences.h"
#include "startup/program_start.h"
#include "store/globals.h"
#include "store/progress_window.h"
#include "store/session.h"
#include "store/trace.h"
#include "store/utilities.h"
#include "store/viewer_services.h"

namespace opening_module {
void reset() {
    GLB_pending_db_path.clear();
    GLB_compaction_failed = false;
    GLB_opening_timings = {};
}
}  // namespace opening_module

namespace {

constexpr int kBackupAgeSeconds = 12 * 3600;
constexpr int kCleanUpDays = 30;

// The working state of one opening.
struct Call {
    bool use_command_line = false;
    QString command_path;  // database path of the command line
    QString command_map;   // map name after "|" on the command line
    QString chosen;        // the chosen path
    bool dialog_skipped = false;  // the password window was skipped once
    int failures = 0;             // password failures
    bool compacting = false;      // the in-use check and the compaction run
};

enum class Step { Choose, Check, Password, Dialog, Open };

void trace(const QString& text) { Write_trace(text); }

platform::Error asError(const std::exception& e) {
    if (auto* pe = dynamic_cast<const platform::Error*>(&e)) return *pe;
    return platform::Error(platform::kErrGeneral, QString::fromLocal8Bit(e.what()));
}

// A wrong password, or no password given for a protected file.
bool isPasswordError(const platform::Error& e) {
    return e.number() == platform::kErrBadPassword ||
           (e.number() == platform::kErrInvalidArgument && GLB_password.isEmpty());
}

QString errorText(const platform::Error& e) {
    return QStringLiteral("error ") + QString::number(e.number()) + QStringLiteral(" - ") + e.description();
}

void message(const QString& text) {
    Set_hourglass(false);
    platform::msgBox(text);
}

platform::Error fileError(const QString& what, const QString& path) {
    return platform::Error(platform::kErrGeneral, QStringLiteral("%1 '%2': %3")
                                                      .arg(what, path, QString::fromLocal8Bit(std::strerror(errno))));
}

void removeIfExists(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw fileError(QStringLiteral("Cannot delete the file"), path);
}

// Renames over an existing file in one step (the file system's rename).
void renameOver(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw fileError(QStringLiteral("Cannot rename the file"), from);
}

void renameIfExists(const QString& from, const QString& to) {
    if (QFileInfo::exists(from)) renameOver(from, to);
}

void syncFolderOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Raises 3045 when another connection (of this or another program) holds the
// file. Only the file lock is asked for: no key is derived here (a protected
// file answers "no password given" once its lock was granted).
void checkNotInUse(const QString& path) {
    try {
        platform::OpenMode mode;
        mode.exclusive = true;
        mode.readOnly = true;
        platform::Database::open(path, QString(), mode)->close();
    } catch (const platform::Error& e) {
        if (e.number() != platform::kErrInvalidArgument) throw;
    }
}

// A date as the program writes it ("yyyy/mm/dd" with the locale's separator)
// or in the stored form; invalid when the text is none.
QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    const QDateTime stored = platform::storedToDateTime(t);
    if (stored.isValid()) return stored.date();
    const QDate local = QLocale().toDate(t, QLocale::ShortFormat);
    if (local.isValid()) return local;
    return QLocale().toDate(t, QLocale::LongFormat);
}

double elapsedMs(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Compaction, backups, schema and the session connection.
// Returns false when the program must end (Cancel in the compaction message).
bool openSession(Call& c) {
    QElapsedTimer phase;
    // The progress window, without a Cancel button.
    if (GLB_please_wait_state == QLatin1String("Show cancel")) GLB_please_wait_state.clear();
    Load_please_wait();
    platform::doEvents();

    const QString db = GLB_db_path;
    // A copy left by a broken compaction goes first.
    removeIfExists(db + QStringLiteral(".tmp"));
    removeIfExists(db + QStringLiteral(".tmp-journal"));
    GLB_compaction_failed = false;
    try {
        phase.start();
        c.compacting = true;
        checkNotInUse(db);
        // The backup, when one is due, is the file as it was before
        // the compaction.
        const bool backup_due = Backup_due(db);
        if (!GLB_password.isEmpty()) trace(QStringLiteral("start_or_restart starting CompactDatabase"));
        Compact_database_file(db, GLB_password, backup_due);
        if (!GLB_password.isEmpty()) trace(QStringLiteral("start_or_restart finished CompactDatabase"));
        GLB_opening_timings.compaction = elapsedMs(phase);
        c.compacting = false;
    } catch (const std::exception& ex) {
        const platform::Error e = asError(ex);
        if (!c.compacting || isPasswordError(e)) throw e;
        trace(QStringLiteral("start_or_restart error=") + QString::number(e.number()));
        Unload_please_wait();
        Set_hourglass(false);
        const platform::Answer answer = platform::msgBox(
            QStringLiteral("Database '") + File_name_of_path(db) +
                QStringLiteral("' is already open by another instance of this program or by another program.\n"
                               "Press OK to continue, Cancel to quit."),
            platform::Buttons::OkCancel);
        if (answer != platform::Answer::Ok) return false;
        Set_hourglass(true);
        GLB_compaction_failed = true;
        c.compacting = false;
        // The backups of the uncompacted file.
        phase.start();
        Back_up_database_file(db, GLB_password);
        GLB_opening_timings.backup = elapsedMs(phase);
    }

    // The session connection; the schema step runs on it unless the
    // compaction failed (the file is in use elsewhere).
    phase.start();
    GLB_db = platform::Database::open(db, GLB_password);
    GLB_db_open = -1;
    if (!GLB_compaction_failed) Ensure_date_ref_field();
    GLB_opening_timings.session = elapsedMs(phase);
    trace(QStringLiteral("start_or_restart backups done"));
    trace(QStringLiteral("start_or_restart database opened"));
    return true;
}

// Preferences, main window and the duties of a new session.
void startSession(Call& c, const QElapsedTimer& since_start) {
    StartupHooks& hooks = startup_hooks::current();
    QElapsedTimer phase;
    Start_noop();
    platform::doEvents();
    hooks.new_map_session();
    phase.start();
    Load_general_preferences();
    GLB_opening_timings.preferences = elapsedMs(phase);
    trace(QStringLiteral("start_or_restart finished Load_general_preferences"));
    // The main window and the menu form.
    phase.start();
    MDIForm1* w = Show_main_window();
    w->Set_back_color(GLB_back_color);
    Set_main_window_title();
    f_ghost* menu = Load_menu_form();
    menu->show();
    trace(QStringLiteral("start_or_restart finished f_ghost.Show"));
    Unload_please_wait();
    GLB_opening_timings.window = elapsedMs(phase);
    GLB_opening_timings.total = elapsedMs(since_start);
    // The map named on the command line.
    if (!c.command_map.isEmpty()) {
        Unload_please_wait();
        platform::doEvents();
        trace(QStringLiteral("start_or_restart open topic"));
        hooks.open_topic(c.command_map);
        platform::doEvents();
    }
    // The one-second timer; the toolbar as the preference says.
    Set_hourglass(false);
    trace(QStringLiteral("start_or_restart loading f_ghost"));
    menu = Load_menu_form();
    menu->Timer1->setEnabled(true);
    if (MDIForm1* main = Main_window()) {
        if (!menu->m_show_toolbar->isChecked()) main->Toolbar1->hide();
        main->activateWindow();
        main->setFocus();
    }
    trace(QStringLiteral("start_or_restart calling Check_expired_items"));
    Empty_start_step();
    // The clean-up, every 30 days.
    const QDate last = parseDate(Get_general_param(QStringLiteral("date_last_cleanup")));
    const QDateTime now = platform::now();
    if (!last.isValid() || last.daysTo(now.date()) >= kCleanUpDays) {
        Clean_up_database();
        Set_general_param(QStringLiteral("date_last_cleanup"), Date_text(platform::now()));
    }
    // The due items.
    bool open_calendar = true;
    Check_expired_items(open_calendar);
    // The start sound.
    QString sound = Get_general_param(QStringLiteral("sound_path_startup"));
    if (sound.isEmpty()) {
        const QString applause = platform::programFolder() + QStringLiteral("/applause.wav");
        if (Path_exist(applause)) {
            sound = applause;
            Set_general_param(QStringLiteral("sound_path_startup"), sound);
        }
    }
    if (sound.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) hooks.play_sound_file(sound, false);
    trace(QStringLiteral("start_or_restart finished Check_expired_items"));
    // The start maps, the sticky notes and the tip of the day.
    if (GLB_open_start_maps) {
        trace(QStringLiteral("Carica_start_maps - entry"));
        hooks.open_start_maps(false);
        trace(QStringLiteral("Carica_start_maps - exit"));
    }
    platform::doEvents();
    trace(QStringLiteral("Open_all_sticky_notes - entry"));
    hooks.open_all_sticky_notes();
    trace(QStringLiteral("Open_all_sticky_notes - exit"));
    platform::doEvents();
    if (Get_general_param(QStringLiteral("show_tips_on_startup")).compare(QLatin1String("N"), Qt::CaseInsensitive) != 0) {
        trace(QStringLiteral("f_tip.Show - start"));
        hooks.show_tips();
        trace(QStringLiteral("f_tip.Show - end"));
    }
}

}  // namespace

void Ensure_date_ref_field() {
    if (!GLB_db || !GLB_db->isOpen()) throw platform::Error(3420, QStringLiteral("Object invalid or no longer set."));
    // The field names alone: the rows are not read.
    for (const QString& field : GLB_db->fieldNames(QStringLiteral("repos")))
        if (field.compare(QLatin1String("date_ref"), Qt::CaseInsensitive) == 0) return;
    platform::doEvents();
    GLB_db->addField(QStringLiteral("repos"), QStringLiteral("date_ref"), QStringLiteral("DATETIME"));
    platform::doEvents();
}

bool Backup_due(const QString& db_path) {
    const QFileInfo newest(db_path + QStringLiteral(".old"));
    return !newest.exists() || newest.lastModified() <= platform::now().addSecs(-kBackupAgeSeconds);
}

void Rotate_backups(const QString& db_path) {
    const QString old1 = db_path + QStringLiteral(".old");
    const QString old2 = old1 + QStringLiteral(".old");
    const QString old3 = old2 + QStringLiteral(".old");
    removeIfExists(old3);
    renameIfExists(old2, old3);
    renameIfExists(old1, old2);
}

bool Back_up_database_file(const QString& db_path, const QString& password) {
    if (!Backup_due(db_path)) return false;
    Rotate_backups(db_path);
    // A copy through the engine: the file may be open elsewhere.
    platform::Database::compact(db_path, db_path + QStringLiteral(".old"), password);
    return true;
}

void Compact_database_file(const QString& db_path, const QString& password, bool keep_as_backup) {
    const QString tmp = db_path + QStringLiteral(".tmp");
    const QString old1 = db_path + QStringLiteral(".old");
    platform::Database::compact(db_path, tmp, password);  // checked and flushed
    QElapsedTimer backup;
    try {
        if (keep_as_backup) {
            backup.start();
            Rotate_backups(db_path);
            // The file as it was stays as the newest backup: a second name for
            // it, given before the compacted copy takes the first one. A file
            // system without hard links gets a copy through the engine.
            if (::link(QFile::encodeName(db_path).constData(), QFile::encodeName(old1).constData()) != 0)
                platform::Database::compact(db_path, old1, password);
            GLB_opening_timings.backup = elapsedMs(backup);
        }
        renameOver(tmp, db_path);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    if (keep_as_backup) ::utimensat(AT_FDCWD, QFile::encodeName(old1).constData(), nullptr, 0);  // written now
    syncFolderOf(db_path);
}

Opening_result Open_database_and_main_window(bool use_command_line) {
    QElapsedTimer since_start;
    since_start.start();
    GLB_opening_timings = {};
    Call c;
    c.use_command_line = use_command_line;

    Set_hourglass(true);
    std::srand(static_cast<unsigned>(platform::monotonicMs() ^ QDateTime::currentMSecsSinceEpoch()));
    Set_default_collections();
    trace(QStringLiteral("start_or_restart Glb_comando=") + Glb_comando);

    Step step = Step::Choose;
    if (!GLB_pending_db_path.isEmpty()) {
        // A renamed database.
        c.chosen = GLB_pending_db_path;
        GLB_pending_db_path.clear();
        step = Step::Check;
        try {
            Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), c.chosen);
        } catch (const std::exception& ex) {
            message(errorText(asError(ex)));
        }
    } else if (c.use_command_line) {
        // "<database path>|<map name>" or a database path alone.
        const QString command = Glb_comando.trimmed();
        const int bar = static_cast<int>(command.indexOf(QLatin1Char('|')));
        if (bar >= 0) {
            c.command_map = command.mid(bar + 1).trimmed();
            c.command_path = command.left(bar).trimmed();
        } else {
            c.command_path = command;
        }
        if (!Path_exist(c.command_path)) c.command_path.clear();
    }

    for (;;) {
        try {
            switch (step) {
            case Step::Choose:
                if (c.command_path.isEmpty()) {
                    c.chosen = Parametro_da_registro(QStringLiteral("last_db_file"));
                    if (!Path_exist(c.chosen)) {
                        c.chosen.clear();
                        startup_hooks::current().show_help_finder();
                    }
                    step = !c.chosen.isEmpty() && (c.use_command_line || c.dialog_skipped) ? Step::Check : Step::Dialog;
                } else {
                    c.chosen = c.command_path;
                    step = Step::Check;
                }
                break;

            case Step::Check:
                GLB_db_path = c.chosen;
                if (!QFileInfo(c.chosen).isFile()) {
                    message(QStringLiteral("File not found"));
                    c.use_command_line = false;
                    c.command_path.clear();  // else the same missing path would come back
                    step = Step::Choose;
                } else {
                    Set_hourglass(false);
                    step = Step::Password;
                }
                break;

            case Step::Password:
                if (Parametro_da_registro(QStringLiteral("skip_login")).compare(QLatin1String("N"), Qt::CaseInsensitive) != 0 &&
                    !c.dialog_skipped) {
                    c.dialog_skipped = true;
                    trace(QStringLiteral("password dialog skipped"));
                    platform::doEvents();
                    Set_hourglass(true);
                    step = Step::Open;
                    break;
                }
                trace(QStringLiteral("start_or_restart calling password dialog"));
                {
                    const Password_answer answer = Ask_database_password();
                    trace(QStringLiteral("password dialog ended"));
                    platform::doEvents();
                    if (answer == Password_answer::Cancelled) {
                        Set_hourglass(false);
                        return GLB_main_panel_open ? Opening_result::No_database : Opening_result::Program_ended;
                    }
                    Set_hourglass(true);
                    step = answer == Password_answer::Change_database ? Step::Dialog : Step::Open;
                }
                break;

            case Step::Dialog: {
                Set_hourglass(false);
                const QString start = c.chosen.isEmpty() ? platform::dataFolder() : c.chosen;
                const QString path = platform::dialogs().openFile(QStringLiteral("Select database file"), start,
                                                                  kDatabaseFileFilter);
                if (path.isEmpty()) return Opening_result::Program_ended;
                c.chosen = path;
                trace(QStringLiteral("start_or_restart Scrivi_parametro_in_registro last_db_file ") + path);
                Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), path);
                step = Step::Check;
                break;
            }

            case Step::Open:
                if (!openSession(c)) return Opening_result::Program_ended;
                startSession(c, since_start);
                return Opening_result::Opened;
            }
        } catch (const std::exception& ex) {
            const platform::Error e = asError(ex);
            trace(QStringLiteral("start_or_restart error=") + QString::number(e.number()));
            Unload_please_wait();
            Close_session();  // nothing of a failed opening stays open
            if (step == Step::Open && isPasswordError(e)) {
                ++c.failures;
                if (!(c.failures == 1 && c.dialog_skipped)) {
                    const bool missing = e.number() == platform::kErrInvalidArgument && GLB_password.isEmpty();
                    message(missing ? QStringLiteral("Missing password.") : errorText(e));
                }
                if (c.use_command_line) {
                    c.use_command_line = false;
                    step = Step::Choose;
                } else if (c.failures >= 3) {
                    return Opening_result::Program_ended;
                } else {
                    step = Step::Password;
                }
            } else {
                message(errorText(e));
                c.command_path.clear();
                c.chosen = GLB_db_path;
                step = Step::Dialog;
            }
        }
    }
}

void start_or_restart(bool first_time) {
    if (Open_database_and_main_window(first_time) == Opening_result::Program_ended) End_program_now();
}
