#include "startup/opening.h"

#include "frame/messages.h"
#include "platform/module_state.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <QWindow>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <system_error>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/commands.h"
#include "frame/main_window_face.h"
#include "frame/progress_aside.h"
#include "frame/progress_window.h"
#include "frame/viewer_services.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "startup/collection_table.h"
#include "startup/head_start.h"
#include "startup/hooks.h"
#include "startup/password_window.h"
#include "startup/preferences.h"
#include "startup/shell_face.h"
#include "store/globals.h"
#include "store/item_indexes.h"
#include "store/session.h"
#include "store/utilities.h"

namespace opening_module {
void reset() {
    GLB_pending_db_path.clear();
    GLB_compaction_failed = false;
    GLB_opening_timings = {};
}
}  // namespace opening_module
static const platform::ModuleReset openingReset{&opening_module::reset};

namespace {

constexpr int kBackupAgeSeconds = 12 * 3600;
constexpr int kCleanUpDays = 30;

// The progress window for a slow step met only now (a backup copied whole on
// a file system without hard links, indexes built for a file of an older
// version), when the start did not put it up because the copy begun with the
// program was already written.
void Please_wait_for_slow_step() {
    if (Please_wait_window()) return;
    Load_please_wait();
    platform::doEvents();
}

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

// A lock held by another connection (of this or another program): the only
// error that the "already open" message stands for.
bool isInUseError(const platform::Error& e) {
    return e.number() == platform::kErrFileInUse || e.number() == platform::kErrDatabaseLocked;
}

// Raises 3045 when another program has the file open: holding no lock now,
// it may still write to the file later, and would write into a file that a
// compacted copy has replaced.
void checkNotOpenElsewhere(bool open_elsewhere) {
    if (open_elsewhere) throw platform::Error(platform::kErrFileInUse, QStringLiteral("File already in use"));
}

// The error as the user reads it: a file that cannot be read as a database
// says so in plain words.
platform::Error shownError(const platform::Error& e) {
    if (e.number() == platform::kErrNotADatabase) return Not_our_database(GLB_db_path);
    return e;
}

// Whether the engine finds the database held by holder damaged: its check
// of every page finds something wrong, or cannot read them.
bool foundDamaged(platform::Database& holder) {
    try {
        return holder.quickCheck() != QLatin1String("ok");
    } catch (const std::exception& ex) {
        trace(QStringLiteral("start_or_restart check error=") + QString::number(asError(ex).number()));
        return true;
    }
}

// What a damaged database is told with: the engine's error and the backups
// beside it, which the file dialog that follows offers.
QString damagedText(const QString& db, const platform::Error& e) {
    QString text = QStringLiteral("Database '") + File_name_of_path(db) + QStringLiteral("' is damaged: ") + errorText(e);
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    QStringList backups;
    for (const QString& suffix : {QStringLiteral(".old"), QStringLiteral(".old.old"), QStringLiteral(".old.old.old")})
        if (QFileInfo(db + suffix).isFile()) backups << File_name_of_path(db + suffix);
    if (backups.isEmpty()) return text + QStringLiteral("\nIt has no backup copy beside it.");
    return text + QStringLiteral("\nIts backup copies: ") + backups.join(QStringLiteral(", ")) +
           QStringLiteral(".\nChoose one of them in the file dialog (files of type \"Backup copies\") to open it.");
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

// The file as it was before the compaction, kept open until the session
// connection is open. The last close of a replaced file gives its blocks
// back to the file system, which takes long on a large file (tens of
// milliseconds for 100,000 items): a thread of its own does that while the
// start goes on, instead of the reopening waiting for it.
class ReplacedFile {
public:
    ReplacedFile() = default;
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    ~ReplacedFile() {
        if (fd_ < 0) return;
        try {
            std::thread([fd = fd_] { ::close(fd); }).detach();
        } catch (const std::exception&) {
            ::close(fd_);  // no thread to be had: the wait is the start's
        }
    }
    void hold(const QString& path) {
        if (fd_ < 0) fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    }

private:
    int fd_ = -1;
};

enum class Session_result {
    Opened,
    Program_ended,  // Cancel in the compaction message
    Choose_again,   // the file cannot be used where it is: said, and the dialog offers it again
};

// Compaction, backups, schema and the session connection.
Session_result openSession(Call& c) {
    QElapsedTimer phase;
    const QString db = GLB_db_path;
    // The silent first try of a protected file without its password fails
    // here, as its open would, before the progress window would flash up;
    // a file that cannot be written or is in use is told as always.
    if (GLB_password.isEmpty() && platform::Database::needsPassword(db) && Unwritable_reason(db).isEmpty())
        throw platform::Error(platform::kErrInvalidArgument, QStringLiteral("Invalid argument."));
    // The compaction begins now, while the progress window goes up, unless
    // it began with the program: it makes its own look for other programs
    // and takes the lock itself.
    if (!Head_start_begun_for(db, GLB_password)) Begin_head_start(db, GLB_password, true);
    std::future<bool> open_elsewhere;
    // The progress window, without a Cancel button.
    if (GLB_please_wait_state == QLatin1String("Show cancel")) GLB_please_wait_state.clear();
    // The progress window is put on the screen and painted before the
    // compaction, which takes seconds on a large file (a repaint cannot draw
    // a window the display has not mapped yet); none when the copy begun with
    // the program is already written.
    if (!Head_start_ready_for(db)) {
        Load_please_wait();
        platform::doEvents();
    }

    GLB_compaction_failed = false;
    // Every road from here writes: the journal, the compacted copy, the
    // backups, the user's first change. A file that cannot take them is not
    // opened, rather than failing at the first of them.
    if (const QString reason = Unwritable_reason(db); !reason.isEmpty()) {
        Unload_please_wait();
        // A name too long is mended by a shorter one, not by a copy.
        const QString advice = Long_name_reason(db).isEmpty()
                                   ? QStringLiteral("Copy it to a folder where you can write, then open the copy.")
                                   : QStringLiteral("Give it a shorter name or move it to a shorter path, then open it.");
        message(QStringLiteral("Database '") + File_name_of_path(db) + QStringLiteral("' cannot be opened here: ") +
                reason + QStringLiteral(".\n") + advice);
        return Session_result::Choose_again;
    }
    // The exclusive connection is the lock: nothing beside the database is
    // touched before it is held, and only its holder replaces the file. Its
    // open rolls back a journal left by a crash.
    bool in_use = false;
    phase.start();
    c.compacting = true;
    // Declared before the holder: released after it.
    ReplacedFile replaced;
    // The holder's key (derived once per start) opens the session connection.
    std::unique_ptr<platform::Database> holder;
    Compacted_copy written;
    try {
        {
            // Waits for the copy; nothing when the head start stopped short
            // of a written copy, and the opening does it all.
            Head_start head = Take_head_start([](const QHash<QString, QString>& remembered) { Shell().prepare_main_window(remembered); });
            if (head.open_error) std::rethrow_exception(head.open_error);
            holder = std::move(head.holder);
            written = std::move(head.copy);
            open_elsewhere = std::move(head.open_elsewhere);
        }
        const bool shape_checked = holder != nullptr;  // by the head start, before its copy
        if (!holder) {
            open_elsewhere = Open_elsewhere_asked(db);
            holder = platform::Database::open(db, GLB_password, platform::OpenMode{true, false});
            // The engine's own lock keeps every other program out until the
            // compacted copy has taken the file's place.
            holder->holdWriteLock();
        }
        replaced.hold(db);
        if (open_elsewhere.valid()) checkNotOpenElsewhere(open_elsewhere.get());
        if (!shape_checked) Check_database_shape(*holder);
        Remove_working_files(db, written.path);
        const QStringList removed = Settle_backups(*holder, db, GLB_password);
        if (!removed.isEmpty()) {
            Set_hourglass(false);
            {
                const Progress_aside aside;  // it would cover the message
                platform::msgBox(QStringLiteral("These backup copies of the database could not be opened with its "
                                                "password and were removed: ") +
                                 removed.join(QStringLiteral(", ")));
            }
            Set_hourglass(true);
        }
        // The backup, when one is due, is the file as it was before the
        // compaction.
        const bool backup_due = Backup_due(db);
        if (!GLB_password.isEmpty()) trace(QStringLiteral("start_or_restart starting CompactDatabase"));
        try {
            Compact_database_file(*holder, db, backup_due, std::move(written));
        } catch (const std::exception& ex) {
            const platform::Error e = asError(ex);
            if (isInUseError(e)) throw e;
            // The copy failed before the look for programs that opened the
            // file meanwhile (the first look ran before the lock): asked here,
            // before the user may go on with the file.
            checkNotOpenElsewhere(platform::Database::openByAnotherProcess(db));
            // A copy that fails on a full disk says nothing of the file; any
            // other failure is looked into: a file the engine finds damaged
            // is not worked on, and its backups are offered instead.
            const bool damaged = e.number() != platform::kErrDiskFull && foundDamaged(*holder);
            if (!damaged && e.number() == platform::kErrNotADatabase) throw e;
            holder.reset();
            trace(QStringLiteral("start_or_restart error=") + QString::number(e.number()));
            Unload_please_wait();
            Set_hourglass(false);
            if (damaged) {
                platform::msgBox(damagedText(db, e));
                return Session_result::Choose_again;
            }
            // The file is whole but cannot be compacted here (a full disk):
            // said as it is. The user may go on with the file as it is,
            // unless a backup is due: its copy needs the room the compacted
            // copy did not find.
            const QString failed =
                QStringLiteral("Database '") + File_name_of_path(db) + QStringLiteral("' could not be compacted: ") + errorText(e);
            if (backup_due) {
                platform::msgBox(failed + QStringLiteral("\nIts backup copy cannot be written either.") +
                                 (e.number() == platform::kErrDiskFull
                                      ? QStringLiteral(" Free some space on the disk, then open it again.")
                                      : QString()));
                return Session_result::Choose_again;
            }
            const platform::Answer answer = platform::msgBox(
                failed + QStringLiteral("\nPress OK to continue, Cancel to quit."), platform::Buttons::OkCancel);
            if (answer != platform::Answer::Ok) return Session_result::Program_ended;
            Set_hourglass(true);
            GLB_compaction_failed = true;
        }
        if (!GLB_password.isEmpty() && !GLB_compaction_failed)
            trace(QStringLiteral("start_or_restart finished CompactDatabase"));
        GLB_opening_timings.compaction = elapsedMs(phase);
    } catch (const std::exception& ex) {
        const platform::Error e = asError(ex);
        if (!isInUseError(e)) throw e;  // its own message, at once
        written = Compacted_copy();  // gone before the lock is let go
        holder.reset();
        in_use = true;
    }
    c.compacting = false;
    if (in_use) {
        trace(QStringLiteral("start_or_restart error=") + QString::number(platform::kErrFileInUse));
        Unload_please_wait();
        Set_hourglass(false);
        const platform::Answer answer = platform::msgBox(
            QStringLiteral("Database '") + File_name_of_path(db) +
                QStringLiteral("' is already open by another instance of this program or by another program.\n"
                               "Press OK to continue, Cancel to quit."),
            platform::Buttons::OkCancel);
        if (answer != platform::Answer::Ok) return Session_result::Program_ended;
        Set_hourglass(true);
        GLB_compaction_failed = true;
    }

    // The session connection; the schema step runs on it unless the
    // compaction failed (the file is in use elsewhere).
    phase.start();
    if (holder) {
        try {
            Open_session(holder->reopen());
        } catch (const std::exception& ex) {
            // Replaced meanwhile by a file under another key: the password opens it.
            const platform::Error e = asError(ex);
            if (isInUseError(e)) throw e;
            holder.reset();
            Open_session(db, GLB_password);
        }
    } else {
        Open_session(db, GLB_password);
    }
    if (GLB_compaction_failed) {
        // The backups of the uncompacted file, once its shape is known.
        Check_database_shape(*GLB_db);
        QElapsedTimer backup;
        backup.start();
        Please_wait_for_slow_step();
        Back_up_database_file(db, GLB_password);
        GLB_opening_timings.backup = elapsedMs(backup);
    } else {
        Ensure_date_ref_field();
        Ensure_item_indexes(*GLB_db, Please_wait_for_slow_step);
    }
    GLB_opening_timings.session = elapsedMs(phase);
    trace(QStringLiteral("start_or_restart backups done"));
    trace(QStringLiteral("start_or_restart database opened"));
    return Session_result::Opened;
}

// Waits (a few seconds at most) until the display has mapped the window and
// its exposure has been handled (the window painted and sent: Qt marks it
// mapped then), then draws what is still pending at once: a window drawn
// before it is mapped stays black on the screen until the event loop runs
// again.
void paintNow(QWidget* w) {
    QElapsedTimer waited;
    waited.start();
    while (w->isVisible() && !w->isMinimized() &&
           !(w->windowHandle() && w->windowHandle()->isExposed() && w->testAttribute(Qt::WA_Mapped)) &&
           waited.elapsed() < 3000) {
        platform::doEvents();
        QThread::msleep(2);
    }
    platform::doEvents();
    w->repaint();
    QGuiApplication::sync();
}

// Preferences, main window and the duties of a new session.
void startSession(Call& c, const QElapsedTimer& since_start) {
    StartupHooks& hooks = Startup_hooks();
    QElapsedTimer phase;
    Start_noop();
    hooks.new_map_session();
    phase.start();
    Load_general_preferences();
    GLB_opening_timings.preferences = elapsedMs(phase);
    trace(QStringLiteral("start_or_restart finished Load_general_preferences"));
    // The main window and the menu form.
    phase.start();
    Shell().show_main_window();
    trace(QStringLiteral("start_or_restart finished f_ghost.Show"));
    Unload_please_wait();
    GLB_opening_timings.window = elapsedMs(phase);
    GLB_opening_timings.total = elapsedMs(since_start);
    // The map named on the command line.
    if (!c.command_map.isEmpty()) {
        Unload_please_wait();
        trace(QStringLiteral("start_or_restart open topic"));
        hooks.open_topic(c.command_map);
    }
    // The one-second timer; the toolbar as the preference says.
    Set_hourglass(false);
    trace(QStringLiteral("start_or_restart loading f_ghost"));
    Shell().start_main_window();
    // The main window is drawn before the clean-up and the due-item notice
    // can stand in front of it.
    if (QWidget* main = Main_window_face().window()) paintNow(main);
    trace(QStringLiteral("start_or_restart calling Check_expired_items"));
    Empty_start_step();
    // The clean-up, every 30 days.
    const QDate last = parseDate(Get_general_param(QStringLiteral("date_last_cleanup")));
    const QDateTime now = platform::now();
    if (!last.isValid() || last.daysTo(now.date()) >= kCleanUpDays) {
        // A failed clean-up is silent and leaves the date, so the next opening tries again.
        bool cleaned = true;
        try {
            Clean_up_database();
        } catch (const std::exception& e) {
            cleaned = false;
            trace(QStringLiteral("clean-up failed: ") + QString::fromLocal8Bit(e.what()));
        }
        if (cleaned) Set_general_param(QStringLiteral("date_last_cleanup"), Date_text(platform::now()));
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
    trace(QStringLiteral("Open_all_sticky_notes - entry"));
    Run_command_if_installed(CommandId::OpenAllStickyNotes);
    trace(QStringLiteral("Open_all_sticky_notes - exit"));
    if (Get_general_param(QStringLiteral("show_tips_on_startup")).compare(QLatin1String("N"), Qt::CaseInsensitive) != 0) {
        trace(QStringLiteral("f_tip.Show - start"));
        Run_command_if_installed(CommandId::Tips);
        trace(QStringLiteral("f_tip.Show - end"));
    }
}

}  // namespace

void Ensure_date_ref_field() {
    if (!GLB_db || !GLB_db->isOpen()) throw platform::Error(3420, QStringLiteral("Object invalid or no longer set."));
    Ensure_date_ref_field(*GLB_db);
}

void Ensure_date_ref_field(platform::Database& db) {
    // The field names alone: the rows are not read.
    for (const QString& field : db.fieldNames(QStringLiteral("repos")))
        if (field.compare(QLatin1String("date_ref"), Qt::CaseInsensitive) == 0) return;
    db.addField(QStringLiteral("repos"), QStringLiteral("date_ref"), QStringLiteral("DATETIME"));
}

bool Backup_due(const QString& db_path) {
    const QFileInfo newest(db_path + QStringLiteral(".old"));
    return !newest.exists() || newest.lastModified() <= platform::now().addSecs(-kBackupAgeSeconds);
}

void Rotate_backups(const QString& db_path) {
    const QString old1 = db_path + QStringLiteral(".old");
    const QString old2 = old1 + QStringLiteral(".old");
    const QString old3 = old2 + QStringLiteral(".old");
    const QString journal = QStringLiteral("-journal");
    removeIfExists(old3);
    removeIfExists(old3 + journal);
    renameIfExists(old2 + journal, old3 + journal);
    renameIfExists(old2, old3);
    renameIfExists(old1 + journal, old2 + journal);
    renameIfExists(old1, old2);
}

void Write_backup(const QString& db_path, const QString& password, const QString& backup_password,
                  const QByteArray& salt) {
    const QString copy = Working_file_name(db_path);
    // A copy through the engine: the file may be open elsewhere.
    if (backup_password == password && salt.isEmpty())
        platform::Database::compact(db_path, copy, password);  // checked and flushed, the same key
    else
        platform::Database::copyWithPassword(db_path, copy, password, backup_password, salt);
    try {
        Rotate_backups(db_path);
        renameOver(copy, db_path + QStringLiteral(".old"));
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
    syncFolderOf(db_path);
}

void Rewrite_backup(const QString& db_path, const QString& backup, const QString& password,
                    const QString& new_password, const QByteArray& salt) {
    const QString copy = Working_file_name(db_path);
    struct stat st;
    const bool timed = ::stat(QFile::encodeName(backup).constData(), &st) == 0;
    platform::Database::copyWithPassword(backup, copy, password, new_password, salt);  // checked and flushed
    try {
        // The backup keeps its age: it is not the newest copy for being written again.
        if (timed) {
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            ::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0);
        }
        renameOver(copy, backup);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
    ::unlink(QFile::encodeName(backup + QStringLiteral("-journal")).constData());
    syncFolderOf(backup);
}

bool Back_up_database_file(const QString& db_path, const QString& password) {
    if (!Backup_due(db_path)) return false;
    Write_backup(db_path, password, password);
    return true;
}

void Compact_database_file(platform::Database& holder, const QString& db_path, bool keep_as_backup,
                           Compacted_copy written) {
    if (!written.written()) written = Write_compacted_copy(holder, db_path);
    const QString old1 = db_path + QStringLiteral(".old");
    QString kept;
    QElapsedTimer backup;
    try {
        checkNotOpenElsewhere(written.open_elsewhere.get());
        if (keep_as_backup) {
            backup.start();
            // The file as it was stays as the newest backup: a second name for
            // it, given before the compacted copy takes the first one. A file
            // system without hard links gets a copy through the engine.
            kept = Working_file_name(db_path);
            if (::link(QFile::encodeName(db_path).constData(), QFile::encodeName(kept).constData()) != 0) {
                Please_wait_for_slow_step();
                holder.writeCopy(kept);
            }
            Rotate_backups(db_path);
            renameOver(kept, old1);
            kept.clear();
            GLB_opening_timings.backup = elapsedMs(backup);
        }
        renameOver(written.path, db_path);
        written.path.clear();  // in the database's place
    } catch (...) {
        if (!kept.isEmpty()) QFile::remove(kept);
        throw;
    }
    if (keep_as_backup) ::utimensat(AT_FDCWD, QFile::encodeName(old1).constData(), nullptr, 0);  // written now
    syncFolderOf(db_path);
}

namespace {

// "<base>.<letters and digits>.tmp", with or without "-journal".
bool isWorkingName(const QString& name, const QString& base) {
    QString rest = name;
    if (rest.endsWith(QLatin1String("-journal"))) rest.chop(8);
    if (!rest.startsWith(base + QLatin1Char('.')) || !rest.endsWith(QLatin1String(".tmp"))) return false;
    const QString token = rest.mid(base.size() + 1, rest.size() - base.size() - 5);
    if (token.isEmpty()) return false;
    for (QChar ch : token)
        if (!((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))))
            return false;
    return true;
}

}  // namespace

void Remove_working_files(const QString& db_path, const QString& keep) {
    const QString base = File_name_of_path(db_path);
    QStringList names;
    for (const QString& fixed : {QStringLiteral(".tmp"), QStringLiteral(".pwtmp"), QStringLiteral(".old.pwtmp"),
                                 QStringLiteral(".old.old.pwtmp"), QStringLiteral(".old.old.old.pwtmp")})
        names << base + fixed << base + fixed + QStringLiteral("-journal");
    // The folder is read entry by entry: the database's name is no pattern.
    const QFileInfo info(db_path);
    const QStringList entries =
        info.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QString kept = keep.isEmpty() ? QString() : File_name_of_path(keep);
    for (const QString& entry : entries)
        if (isWorkingName(entry, base) && entry != kept && entry != kept + QStringLiteral("-journal")) names << entry;
    // A left-over that cannot be removed does no harm: the opening goes on.
    const QString folder = info.absolutePath() + QLatin1Char('/');
    for (const QString& name : names) ::unlink(QFile::encodeName(folder + name).constData());
}

QStringList Settle_backups(platform::Database& holder, const QString& db_path, const QString& password) {
    QStringList removed;
    for (const QString& suffix : {QStringLiteral(".old"), QStringLiteral(".old.old"), QStringLiteral(".old.old.old")}) {
        const QString backup = db_path + suffix;
        const QString journal = backup + QStringLiteral("-journal");
        if (!Name_exists(backup)) {
            ::unlink(QFile::encodeName(journal).constData());  // it would roll back the next backup of that name
            continue;
        }
        const auto remove = [&] {
            ::unlink(QFile::encodeName(backup).constData());
            ::unlink(QFile::encodeName(journal).constData());
            removed << File_name_of_path(backup);
        };
        try {
            if (holder.hasPassword() && platform::Database::isPlainFile(backup)) {
                try {
                    Rewrite_backup(db_path, backup, QString(), password, platform::Database::keySalt(db_path));
                } catch (const std::exception& e) {
                    // Left as it was, it would keep the items readable without the password.
                    trace(QStringLiteral("start_or_restart backup not protected: ") + File_name_of_path(backup) +
                          QStringLiteral(" error=") + QString::number(asError(e).number()));
                    remove();
                }
                continue;
            }
            // A plain database's plain backup without a journal is kept
            // without opening it: opened or found damaged, it would stay as it is.
            if (!holder.hasPassword() && !Name_exists(journal) && platform::Database::isPlainFile(backup)) continue;
            if (holder.opensWithItsKey(backup)) continue;
            // Under the same password with a key of its own (written by an
            // older version): the password opens it.
            if (holder.hasPassword()) {
                try {
                    platform::Database::open(backup, password, platform::OpenMode{true, false});
                    continue;
                } catch (const platform::Error& e) {
                    if (e.number() != platform::kErrBadPassword) throw;
                }
            }
            remove();
        } catch (const std::exception& e) {
            // Damaged, or in use: left as it is, the opening goes on.
            trace(QStringLiteral("start_or_restart backup left as it is: ") + File_name_of_path(backup) +
                  QStringLiteral(" error=") + QString::number(asError(e).number()));
        }
    }
    if (!removed.isEmpty()) syncFolderOf(db_path);
    return removed;
}

Opening_result Open_database_and_main_window(bool use_command_line) {
    QElapsedTimer since_start;
    since_start.start();
    GLB_opening_timings = {};
    Call c;
    c.use_command_line = use_command_line;
    // The help contents greet a new user at the program's start with no
    // database remembered; a switch after a start on the command line's
    // database has none remembered either, and is no first start.
    const bool program_start = use_command_line;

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
        Remember_in_registro(QStringLiteral("last_db_file"), c.chosen);
    } else if (c.use_command_line) {
        c.command_path = Database_on_command_line(Glb_comando, &c.command_map);
        if (!Name_exists(c.command_path)) c.command_path.clear();
    }

    for (;;) {
        try {
            switch (step) {
            case Step::Choose:
                if (c.command_path.isEmpty()) {
                    c.chosen = Parametro_da_registro(QStringLiteral("last_db_file"));
                    if (!Name_exists(c.chosen)) {
                        c.chosen.clear();
                        if (program_start) Run_command_if_installed(CommandId::UserManual);
                    }
                    step = !c.chosen.isEmpty() && (c.use_command_line || c.dialog_skipped) ? Step::Check : Step::Dialog;
                } else {
                    c.chosen = c.command_path;
                    step = Step::Check;
                }
                break;

            case Step::Check:
                // A link is opened as the file it points to: the compacted
                // copy takes that file's place, never the link's.
                GLB_db_path = Database_file_of(c.chosen);
                GLB_db_named_path = c.chosen;
                if (!QFileInfo(c.chosen).isFile()) {
                    // A name that is there but no file to read (a pipe, a
                    // device, a folder, a link in a loop) is never opened:
                    // a pipe would wait for a writer for ever.
                    if (Name_exists(c.chosen)) throw Not_our_database(c.chosen);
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
                    Set_hourglass(true);
                    step = Step::Open;
                    break;
                }
                trace(QStringLiteral("start_or_restart calling password dialog"));
                {
                    // The compaction begins with the password's Enter.
                    const Password_answer answer = Ask_database_password({}, [] {
                        if (!Head_start_begun_for(GLB_db_path, GLB_password))
                            Begin_head_start(GLB_db_path, GLB_password, true);
                    });
                    trace(QStringLiteral("password dialog ended"));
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
                // The data folder, else the home folder: never a folder that is not there.
                QString start = c.chosen;
                if (start.isEmpty())
                    start = QFileInfo(platform::dataFolder()).isDir() ? platform::dataFolder() : QDir::homePath();
                // The backups beside a database are offered too: a damaged
                // database is given up for one of them.
                const QString path = platform::dialogs().openFile(
                    QStringLiteral("Select database file"), start,
                    kDatabaseFileFilter + QStringLiteral(";;Backup copies (*.old)"));
                if (path.isEmpty()) return Opening_result::Program_ended;
                c.chosen = path;
                trace(QStringLiteral("start_or_restart Scrivi_parametro_in_registro last_db_file ") + path);
                // Settings that cannot be saved are told once; the file opens
                // all the same, only not remembered for the next start.
                Remember_in_registro(QStringLiteral("last_db_file"), path);
                step = Step::Check;
                break;
            }

            case Step::Open:
                switch (openSession(c)) {
                case Session_result::Program_ended:
                    return Opening_result::Program_ended;
                case Session_result::Choose_again:
                    c.command_path.clear();
                    c.chosen = Database_path_shown();  // a link by its own name
                    step = Step::Dialog;
                    continue;
                case Session_result::Opened:
                    break;
                }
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
                message(errorText(shownError(e)));
                c.command_path.clear();
                c.chosen = GLB_db_path;
                step = Step::Dialog;
            }
        }
    }
}

void start_or_restart(bool first_time) {
    const Opening_result r = Open_database_and_main_window(first_time);
    // A main window built for an opening that opened nothing is not kept.
    if (r != Opening_result::Opened) Shell().drop_prepared_main_window();
    if (r == Opening_result::Program_ended) End_program_now();
}

void Empty_start_step() {}
void Start_noop() {}
