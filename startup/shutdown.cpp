#include "startup/shutdown.h"

#include "frame/messages.h"
#include "platform/module_state.h"

#include "platform/guard.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "frame/hot_keys.h"
#include "frame/main_window_face.h"
#include "frame/progress_window.h"
#include "frame/refresh.h"
#include "frame/screen_geometry.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "startup/database_file.h"
#include "startup/hooks.h"
#include "startup/opening.h"
#include "startup/preferences.h"
#include "startup/shell_face.h"
#include "frame/error_message_filter.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

// The writes of a session's end (the places of the windows, the views'
// settings) while another program may hold the database's write lock. The
// first write asks for the lock, waiting as every write does; when it is
// still held, the other writes of this end are skipped instead of each
// waiting as long and failing, the user is told once, and the end goes on.
struct EndWrites {
    int depth = 0;          // ends under way (the end, the switch, closing the views)
    bool asked = false;     // the write lock was asked for in this end
    bool locked = false;    // another program holds it: the end's writes are skipped
    bool failed = false;    // a write failed otherwise (its own message was shown)
    int db_open = 0;        // GLB_db_open before the writes were skipped
    bool quiet = false;     // the system asked for the end: no one is there to answer
    bool finish_queued = false;
};
EndWrites gEnd;

// A save failed on the file another program took away: the message that
// tells where the items were written says so too.
bool changeLost = false;
// The file whose items could not be written again between commands: the
// end and the switch try again, and say so.
QString keepFailedFor;
// The file that was moved away whole (its folder renamed, a disk taken out)
// and whose items could not be written again at its name: they are in the
// moved file, so the end goes on, and the user was told.
QString movedKeptFor;
// Whether the last check found the session's file moved away whole: still
// open here under another name, not deleted.
bool movedAway = false;
// The user is typing: a key came within this pause.
constexpr qint64 kTypingPauseMs = 1500;
qint64 lastKeyMs = -1;
// Inside the check between commands, and what it held back to tell.
bool betweenCommandsRoad = false;
QStringList heldTells;
bool heldTellsQueued = false;

// The session's file as first seen at its name (its device and inode, which
// stay its own while it is open): once the name leads elsewhere or nowhere,
// another program deleted, replaced or moved the file. Until it is seen the
// open files are looked through at each check.
struct SeenFile {
    QString path;
    quint64 closings = 0;
    dev_t device = 0;
    ino_t inode = 0;
};
SeenFile seenFile;

bool sessionWritable() { return GLB_db_open == -1 && GLB_db && GLB_db->isOpen(); }

// The remaining writes of this end are skipped: the general parameters are
// not written, and any other write fails at once instead of waiting.
void skipEndWrites() {
    if (gEnd.locked) return;
    gEnd.locked = true;
    Refresh_quiet_when_locked(true);
    gEnd.db_open = GLB_db_open;
    GLB_db_open = 0;
    if (GLB_db && GLB_db->isOpen()) GLB_db->setBusyWait(0);
}

void finishEndWrites();

// Whether the writes of this end are off: the first call asks the engine for
// the write lock (an empty transaction) and waits for it as other writes do.
bool endWritesOff() {
    if (!gEnd.asked) {
        gEnd.asked = true;
        // When no end takes the report, it comes once the event loop is free.
        if (!gEnd.finish_queued) {
            gEnd.finish_queued = true;
            platform::runLater([] {
                gEnd.finish_queued = false;
                if (gEnd.depth == 0) finishEndWrites();
            });
        }
        if (sessionWritable() && !GLB_db->inTransaction()) {
            try {
                GLB_db->beginTrans();
                GLB_db->commitTrans();
            } catch (const platform::Error& e) {
                if (e.number() == platform::kErrDatabaseLocked) skipEndWrites();
                // Any other failure shows at the write that meets it.
            }
        }
    }
    return gEnd.locked || gEnd.failed;
}

// Runs one write of the end: a busy lock turns the rest off, to be told once;
// another failure shows its own message now; neither stops the end.
void endWrite(const std::function<void()>& write) {
    if (endWritesOff()) return;
    try {
        write();
    } catch (const std::exception& e) {
        auto* engine = dynamic_cast<const platform::Error*>(&e);
        if (engine && engine->number() == platform::kErrDatabaseLocked) {
            skipEndWrites();
            return;
        }
        gEnd.failed = true;
        if (!gEnd.quiet) {
            Show_error(e);
            return;
        }
        try {
            Write_trace(QStringLiteral("Error: ") + (engine ? engine->description() : QString::fromLocal8Bit(e.what())));
        } catch (...) {
        }
    }
}

// Tells what this end could not save, and lets the writes run again.
void finishEndWrites() {
    const bool locked = gEnd.locked;
    const bool quiet = gEnd.quiet;
    if (locked) {
        Refresh_quiet_when_locked(false);
        GLB_db_open = gEnd.db_open;
        if (GLB_db && GLB_db->isOpen()) GLB_db->setBusyWait(-1);
    }
    gEnd.asked = gEnd.locked = gEnd.failed = false;
    if (!locked) return;
    const QString text = QStringLiteral("Database '%1' is in use by another program: the window positions and "
                                        "preferences of this session could not be saved.")
                             .arg(QFileInfo(GLB_db_path).fileName());
    try {
        Write_trace(text);
    } catch (...) {
    }
    if (!quiet) platform::msgBox(text, platform::Buttons::Ok, platform::Icon::Exclamation);
}

// One end under way: the writes inside it share one answer about the lock.
struct EndScope {
    EndScope() { ++gEnd.depth; }
    ~EndScope() { --gEnd.depth; }
    EndScope(const EndScope&) = delete;
    EndScope& operator=(const EndScope&) = delete;
};

}  // namespace

namespace shutdown_module {
void reset() {
    GLB_switching_database = false;
    Main_hidden_form().Timer1->setEnabled(false);
    gEnd = {};
    changeLost = false;
    keepFailedFor.clear();
    movedKeptFor.clear();
    movedAway = false;
    seenFile = {};
    lastKeyMs = -1;
    betweenCommandsRoad = false;
    heldTells.clear();
    Refresh_quiet_when_locked(false);
}
}  // namespace shutdown_module
static const platform::ModuleReset shutdownReset{&shutdown_module::reset};

namespace {

void removeFilesIn(const QString& folder, bool remove_folder) {
    QDir dir(folder);
    if (!dir.exists()) return;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(f.absoluteFilePath());  // a file in use elsewhere simply stays
    if (remove_folder) QDir().rmdir(folder);  // only when empty
}

// A view window still shown in the main window or on its own.
bool anyViewLeft() {
    for (QMdiSubWindow* sub : Main_window_face().child_windows())
        if (sub->isVisible()) return true;
    return false;
}

// A view window still shown other than a random item window (those close on
// the second pass of Close_all_windows).
bool viewBesidesRandomItemsLeft() {
    for (QMdiSubWindow* sub : Main_window_face().child_windows()) {
        if (!sub->isVisible()) continue;
        bool random_item = false;
        for (int i = 1; i <= kMaxRandomItems && !random_item; ++i) {
            QWidget* w = GLB_random_item_in_use[i] && GLB_random_item_forms[i] ? GLB_random_item_forms[i]->window() : nullptr;
            random_item = w && (w == sub || sub->isAncestorOf(w));
        }
        if (!random_item) return true;
    }
    return false;
}

// Closes every view through its normal close, twice as Close_all_windows
// asks (random item windows go on the second pass). A view that stays on
// screen (its user went on working, or its pending text could not be
// written) ends the closing there: it was asked once, and is not asked again
// in the same end. False then.
bool closeEveryView() {
    const int refused = Unloads_refused();
    Close_all_windows();
    // The end asked by the system closes the random item windows too.
    if (Unloads_refused() != refused && viewBesidesRandomItemsLeft() && !gEnd.quiet) return false;
    Close_all_windows();
    return Unloads_refused() == refused || !anyViewLeft();
}

// The dialogs while the end asked by the system runs: nobody answers.
class NobodyAnswers : public platform::Dialogs {
public:
    platform::Answer message(const platform::MessageBox& box) override {
        unanswered(box.text);
        switch (box.buttons) {
        case platform::Buttons::Ok: return platform::Answer::Ok;
        case platform::Buttons::YesNo: return platform::Answer::No;
        case platform::Buttons::AbortRetryIgnore: return platform::Answer::Abort;
        case platform::Buttons::OkCancel:
        case platform::Buttons::YesNoCancel:
        case platform::Buttons::RetryCancel: break;
        }
        return platform::Answer::Cancel;
    }
    QString input(const QString& prompt, const QString&, const QString&) override {
        unanswered(prompt);
        return {};
    }
    QString openFile(const QString& title, const QString&, const QString&) override {
        unanswered(title);
        return {};
    }
    QString saveFile(const QString& title, const QString&, const QString&) override {
        unanswered(title);
        return {};
    }
    QString chooseFolder(const QString& title, const QString&) override {
        unanswered(title);
        return {};
    }
    std::optional<QColor> chooseColor(const QColor&) override {
        unanswered(QStringLiteral("colour"));
        return std::nullopt;
    }

private:
    static void unanswered(const QString& text) {
        try {
            Write_trace(QStringLiteral("Not asked at the end asked by the system: ") + text);
        } catch (...) {
        }
    }
};

void endProgram(bool forced) {
    EndScope end;
    if (!Close_views_for_end() && !forced) {
        finishEndWrites();
        return;  // the user went on working
    }
    Remove_temporary_files();
    Save_main_window_position();
    finishEndWrites();
    Unload_Form1();
    End_program_now();
}

}  // namespace

namespace {

// Whether the file the session holds open has lost its name: another program
// deleted it, moved it away or put another file in its place. The engine then
// refuses every write to it, and the items go with the last connection.
bool sessionFileGone(const QString& db_path) {
    movedAway = false;
    if (!GLB_db || !GLB_db->isOpen() || db_path.isEmpty()) return false;
    struct stat at_name {};
    const bool named = ::stat(QFile::encodeName(db_path).constData(), &at_name) == 0;
    const bool seen = seenFile.path == db_path && seenFile.closings == GLB_session_closings;
    if (seen && named && seenFile.device == at_name.st_dev && seenFile.inode == at_name.st_ino) return false;
    // Look through the open files: the one at the name open here is the
    // session's (a connection put in place of another one opens it); else
    // the session's file lost its name when it is open here as deleted, or
    // still open as it was seen.
    const QFileInfo info(db_path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    QSet<QByteArray> names{QFile::encodeName(info.absoluteFilePath()) + " (deleted)"};
    if (!folder.isEmpty()) names << QFile::encodeName(folder + QLatin1Char('/') + info.fileName()) + " (deleted)";
    const QDir fds(QStringLiteral("/proc/self/fd"));
    bool open_at_name = false, deleted_at_name = false, seen_open = false, seen_linked = false;
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        if (n > 0 && names.contains(QByteArray(target, static_cast<int>(n)))) deleted_at_name = true;
        struct stat open_file {};
        if (::stat(link.constData(), &open_file) != 0) continue;
        if (named && open_file.st_dev == at_name.st_dev && open_file.st_ino == at_name.st_ino) open_at_name = true;
        if (seen && open_file.st_dev == seenFile.device && open_file.st_ino == seenFile.inode) {
            seen_open = true;
            seen_linked = seen_linked || open_file.st_nlink > 0;
        }
    }
    if (open_at_name) {
        seenFile = {db_path, GLB_session_closings, at_name.st_dev, at_name.st_ino};
        return false;
    }
    movedAway = !deleted_at_name && seen_open && seen_linked;
    return deleted_at_name || seen_open;
}

// Where the items go: the file's own name when it is free, else a new name
// beside the file another program put there, which is left as it is.
QString keptName(const QString& db_path) {
    if (!Name_exists(db_path)) return db_path;
    const QFileInfo info(db_path);
    const QString base = Parent_dir_of_path(db_path) + QLatin1Char('/') + Name_without_extension(db_path);
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int i = 1;; ++i) {
        const QString number = i > 1 ? QLatin1Char(' ') + QString::number(i) : QString();
        const QString name = base + QStringLiteral(" recovered") + number + ext;
        if (!Name_exists(name)) return name;
    }
}

bool typingNow() { return lastKeyMs >= 0 && platform::monotonicMs() - lastKeyMs < kTypingPauseMs; }

// What was found between two commands is told once the keys typed
// meanwhile (while the items were written) have reached their window, and
// the typing pauses: a message that comes up in the middle of the typing
// takes the keys that follow (they are lost to the window typed in), and a
// blank or Enter among them answers it unread. The items are written at
// once; only the telling waits.
// While such a message is up, the keys of the typing under way (each within
// the typing pause of the key before, or in the first moment of the
// message, before it can have been read) are no answer to it: they are kept
// and go, in their order, to the window typed in once the message is
// answered. A key after a pause answers it as usual.
constexpr qint64 kFirstMomentMs = 1000;
class TypingPastMessage : public QObject {
public:
    explicit TypingPastMessage(const QString& text)
        : text_(text), target_(QApplication::focusWidget()), shownMs_(platform::monotonicMs()),
          previousKeyMs_(lastKeyMs) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TypingPastMessage() override {
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto& e : held_)
            if (target_) QCoreApplication::postEvent(target_, e.release());
    }
    TypingPastMessage(const TypingPastMessage&) = delete;
    TypingPastMessage& operator=(const TypingPastMessage&) = delete;

    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        return platform::guardedValue(false, [&] { return holdKey(o, e); });
    }

private:
    bool holdKey(QObject* o, QEvent* e) {
        auto* w = qobject_cast<QWidget*>(o);
        // Only this message: another one over it (a lock's) takes its keys.
        auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!w || !modal || w->window() != modal || modal->text() != text_) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (e->type() == QEvent::KeyPress) {
            const qint64 now = platform::monotonicMs();
            const bool typing = (previousKeyMs_ >= 0 && now - previousKeyMs_ < kTypingPauseMs) ||
                                now - shownMs_ < kFirstMomentMs;
            previousKeyMs_ = now;
            if (!typing) return false;
            heldKeys_.insert(key->key());
        } else if (!heldKeys_.remove(key->key())) {
            return false;
        }
        held_.emplace_back(new QKeyEvent(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                         key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                         key->isAutoRepeat(), key->count()));
        return true;
    }

    QString text_;
    QPointer<QWidget> target_;
    qint64 shownMs_;
    qint64 previousKeyMs_;  // the last key before this one, in any window
    QSet<int> heldKeys_;
    std::vector<std::unique_ptr<QKeyEvent>> held_;
};

void showTell(const QString& text) {
    TypingPastMessage typing(text);
    platform::msgBox(text, platform::Buttons::Ok, platform::Icon::Exclamation);
}

void tellHeldWhenQuiet() {
    heldTellsQueued = false;
    if (heldTells.isEmpty()) return;
    // Not inside a long run either (an import pumps events under its busy
    // pointer and progress window, with its transaction open).
    const bool busy = typingNow() || GLB_switching_database || gEnd.depth > 0 || GLB_program_locked ||
                      QThread::currentThread()->loopLevel() > 1 || (GLB_db && GLB_db->inTransaction()) ||
                      QApplication::overrideCursor() || Please_wait_window();
    if (busy) {
        heldTellsQueued = true;
        platform::runAfter(0.25, &tellHeldWhenQuiet);
        return;
    }
    Tell_held_file_messages();
}

void tellOrTrace(const QString& text) {
    Write_trace(text);
    if (gEnd.quiet) return;
    if (betweenCommandsRoad) {
        heldTells << text;
        if (!heldTellsQueued) {
            heldTellsQueued = true;
            platform::runAfter(0.25, &tellHeldWhenQuiet);
        }
        return;
    }
    showTell(text);
}

}  // namespace

void Note_key_typed() { lastKeyMs = platform::monotonicMs(); }

void Tell_held_file_messages() {
    const QStringList texts = std::exchange(heldTells, {});
    if (gEnd.quiet) return;
    for (const QString& text : texts) showTell(text);
}

bool Keep_database_file() {
    // A command that needs the file (an end, a switch, a password change)
    // first tells what was held back during the typing.
    if (!betweenCommandsRoad) Tell_held_file_messages();
    const QString db_path = GLB_db_path;
    if (db_path == movedKeptFor || !sessionFileGone(db_path)) return true;
    const QString file = QFileInfo(db_path).fileName();
    if (GLB_db->inTransaction()) {
        tellOrTrace(QStringLiteral("Database '%1' was deleted or replaced by another program while it was open, and "
                                   "its items cannot be written again while a run writes to it.")
                        .arg(file));
        return false;
    }
    const QString kept = keptName(db_path);
    const QString temp = Working_file_name(kept);
    try {
        Busy_pointer busy;
        GLB_db->writeCopy(temp);
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(kept).constData()) != 0)
            throw platform::Error(platform::kErrGeneral, QStringLiteral("Cannot rename '%1' to '%2': %3")
                                                             .arg(temp, kept, QString::fromLocal8Bit(std::strerror(errno))));
    } catch (const std::exception& e) {
        QFile::remove(temp);
        auto* engine = dynamic_cast<const platform::Error*>(&e);
        const QString why = engine ? engine->description() : QString::fromLocal8Bit(e.what());
        const QString lost = changeLost ? QStringLiteral("\nThe change being saved when this was found could not be "
                                                         "saved.")
                                        : QString();
        changeLost = false;
        if (movedAway) {
            // Its folder renamed or its disk taken out: the items are whole in
            // the moved file, and no end needs to wait for them.
            movedKeptFor = db_path;
            tellOrTrace(QStringLiteral("Database '%1' was moved away by another program while it was open, and its "
                                       "items could not be written again at its name: %2\nThe items are in the "
                                       "moved file; changes made from now on cannot be saved.")
                            .arg(file, why) +
                        lost);
            return true;
        }
        tellOrTrace(QStringLiteral("Database '%1' was deleted or replaced by another program while it was open, and "
                                   "its items could not be written again: %2\nFree some space on the disk or save "
                                   "the database under another name, then try again.")
                        .arg(file, why) +
                    lost);
        return false;
    }
    // From here on the items are in the kept file: the session and the next
    // start take it.
    const QString password = GLB_password;
    Close_session();
    GLB_db_path = kept;
    try {
        Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), kept);
    } catch (...) {
    }
    QString reopen_error;
    try {
        Open_session(kept, password);
    } catch (const std::exception& e) {
        // The copy is written and whole; the session cannot go on in it.
        auto* engine = dynamic_cast<const platform::Error*>(&e);
        reopen_error = engine ? engine->description() : QString::fromLocal8Bit(e.what());
    }
    Set_main_window_title();
    QString text = QStringLiteral("Database '%1' was deleted or replaced by another program while it was open. Its "
                                  "items have been written again to '%2'.")
                       .arg(file, kept);
    if (!reopen_error.isEmpty())
        text += QStringLiteral("\nThat file could not be opened again (%1): changes made from now on cannot be "
                               "saved. Close the program and start it on that file.")
                    .arg(reopen_error);
    if (changeLost)
        text += QStringLiteral("\nThe change being saved when this was found could not be saved: please make it again.");
    changeLost = false;
    tellOrTrace(text);
    return true;
}

namespace {

// Nothing is under way: no end, switch or lock, no open transaction, no
// window waits for an answer (the event loop is the program's own), and no
// long run lets the program answer between its steps (its hourglass or its
// progress window is up).
bool betweenCommands() {
    return !GLB_switching_database && gEnd.depth == 0 && !GLB_program_locked && sessionWritable() &&
           !GLB_db->inTransaction() && QThread::currentThread()->loopLevel() <= 1 &&
           !QApplication::overrideCursor() && !Please_wait_window();
}

// A save that met the file taken away: the engine's "read-only" error is not
// shown; the items are written again once the command has ended, and told
// there. Where that cannot be now, the user is told plainly instead.
bool tellFailedSave(long number, const QString&) {
    if (number != platform::kErrNotUpdatable || !sessionFileGone(GLB_db_path)) return false;
    const bool moved = GLB_db_path == movedKeptFor;
    if (QThread::currentThread()->loopLevel() <= 1 && keepFailedFor != GLB_db_path && !moved) {
        changeLost = true;
        platform::runLater([] { Keep_database_file_between_commands(); });
        return true;
    }
    tellOrTrace(QStringLiteral("Database '%1' was %2 by another program while it was open, so this change could "
                               "not be saved.")
                    .arg(QFileInfo(GLB_db_path).fileName(),
                         moved ? QStringLiteral("moved away") : QStringLiteral("deleted or replaced")));
    return true;
}
const bool failedSaveFilterInstalled = (Set_error_message_filter(&tellFailedSave), true);

}  // namespace

void Keep_database_file_between_commands() {
    static bool running = false;
    if (running || !betweenCommands() || GLB_db_path == keepFailedFor || GLB_db_path == movedKeptFor) return;
    if (!sessionFileGone(GLB_db_path)) return;
    running = true;
    betweenCommandsRoad = true;
    const QString path = GLB_db_path;
    bool kept = false;
    try {
        kept = Keep_database_file();
    } catch (...) {
        betweenCommandsRoad = running = false;
        throw;
    }
    if (!kept) keepFailedFor = path;
    betweenCommandsRoad = false;
    running = false;
}

bool Close_views_for_end() {
    // A rebuild of the main window is no end: its writes go as usual.
    const bool rebuild = GLB_main_window_reload && gEnd.depth == 0;
    // Items that could not be written again keep the program open, unless
    // the system asked for the end (a logout).
    if (!Keep_database_file() && !gEnd.quiet) return false;
    EndScope end;
    if (!rebuild) endWritesOff();
    // Each view closes as when closed by hand: it saves its place and
    // settles its pending edits.
    if (!closeEveryView()) return false;
    Main_window_face().close_child_windows();
    return !anyViewLeft();
}

void Remove_temporary_files() {
    const QString folder = platform::programFolder();
    const QString buff = folder + QStringLiteral("/buff.tmp");
    if (Path_exist(buff)) QFile::remove(buff);
    removeFilesIn(folder + QStringLiteral("/tmp"), true);
    // This run's private temporary folder goes, and those of runs that have
    // ended; those of other running instances stay.
    platform::removePrivateTempFolders();
    // The help index file gets plain attributes (writable by its owner).
    const QString gid = folder + QStringLiteral("/zedozada.gid");
    if (Path_exist(gid)) QFile::setPermissions(gid, QFile::permissions(gid) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

void End_program() { endProgram(false); }

void End_program_from_lock() {
    GLB_save_without_asking = true;
    endProgram(true);
}

void Save_main_window_position() {
    if (!GLB_mdi_loaded) return;
    QWidget* w = Main_window_face().window();
    if (!w || platform::windowState(w) == platform::WindowState::Minimized) return;
    // A window not yet shown at its place (a message of its load is up) keeps
    // the place remembered before.
    if (Shell().place_pending()) return;
    // Whole numbers in the file's own notation, whatever the locale.
    auto text = [](double v) { return QString::number(static_cast<float>(v), 'g', 9); };
    // Within an end its own check came first ("Save and quit" comes here before it).
    if (gEnd.depth == 0) Keep_database_file();
    endWrite([&] {
        Set_general_param(QStringLiteral("mdiform_top"), text(Form_top(w)));
        Set_general_param(QStringLiteral("mdiform_left"), text(Form_left(w)));
        Set_general_param(QStringLiteral("mdiform_width"), text(Form_width(w)));
        Set_general_param(QStringLiteral("mdiform_height"), text(Form_height(w)));
    });
    // A rebuild of the main window tells at once; an end tells once, at its close.
    if (GLB_main_window_reload && gEnd.depth == 0) finishEndWrites();
}

void End_asked_by_system() {
    gEnd.quiet = true;
    GLB_save_without_asking = true;
    platform::services().dialogs = std::make_shared<NobodyAnswers>();
}

void End_program_asked_by_system() { endProgram(true); }

void Unload_Form1() { GLB_viewer_flag_b = false; }

f_main::f_main() {
    setObjectName(QStringLiteral("f_main"));
    Timer1 = new platform::FormTimer(this);
    Timer1->setIntervalMs(1);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void f_main::Timer1_Timer() { Switch_database(); }

f_main& Main_hidden_form() {
    static f_main* form = new f_main();  // lives as long as the program
    return *form;
}

void Change_database() {
    Main_hidden_form().Timer1->setEnabled(true);
    Shell().unload_menu_form();
}

bool Close_views_and_main_window() {
    if (!Keep_database_file()) return false;
    EndScope end;
    endWritesOff();
    GLB_switching_database = true;
    if (closeEveryView()) {
        GLB_main_window_reload = true;
        if (Shell().unload_main_window()) return true;
    }
    // A view stayed open (its user went on working): the switch is off, and
    // the menu form comes back with its timer.
    GLB_main_window_reload = false;
    GLB_switching_database = false;
    finishEndWrites();
    Shell().show_menu_form();
    return false;
}

void Switch_database() {
    Main_hidden_form().Timer1->setEnabled(false);
    const bool quit_on_last = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const QString old_password = GLB_password;
    if (!Close_views_and_main_window()) {
        GLB_password = old_password;
        QGuiApplication::setQuitOnLastWindowClosed(quit_on_last);
        return;
    }
    // What could not be saved is told before the next database is chosen.
    finishEndWrites();
    GLB_password.clear();
    if (GLB_db_open) Close_session();
    GLB_db_open = 0;
    GLB_switching_database = true;
    start_or_restart(false);
    GLB_switching_database = false;
    if (QWidget* w = Main_window_face().window()) w->show();
    GLB_main_window_reload = false;
    QGuiApplication::setQuitOnLastWindowClosed(quit_on_last);
}
