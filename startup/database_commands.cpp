#include "startup/database_commands.h"

#include "frame/commands.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/messages.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "startup/database_file.h"
#include "startup/opening.h"
#include "startup/password_window.h"
#include "startup/shutdown.h"
#include "store/session.h"
#include "store/utilities.h"

namespace database_commands_module {
void reset() { change_password = nullptr; }
}  // namespace database_commands_module
static const platform::ModuleReset databaseCommandsReset{&database_commands_module::reset};

namespace {

bool exists(const QString& path) {
    const QFileInfo f(path);
    return f.exists() || f.isSymLink();
}

bool isLink(const QString& path) { return QFileInfo(path).isSymLink(); }

platform::Error fileError(const QString& what, int err) {
    const long number = err == ENOSPC || err == EFBIG || err == EDQUOT ? platform::kErrDiskFull : platform::kErrGeneral;
    return platform::Error(number, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err)));
}

// Renames over the destination (one step on the same file system).
void renameFile(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw fileError(QStringLiteral("Cannot rename '%1' to '%2'").arg(from, to), errno);
}

// Makes a finished rename in a folder durable.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Raises 3045 when another connection (of this or another program) holds the file.
void checkNotInUse(const QString& path, const QString& password) {
    try {
        platform::Database::open(path, password, platform::OpenMode{true, false})->close();
    } catch (const platform::Error& e) {
        if (e.number() == platform::kErrFileInUse) throw;
        // Anything else (another key, not a database) says nothing about its use.
    }
}

// The collection-rename files that belong to the database by its name: the
// one beside it and the one in the program folder.
QStringList renameFilesOf(const QString& db_path) {
    const QString name = Name_without_extension(db_path) + QStringLiteral(".dat");
    return {Parent_dir_of_path(db_path) + QLatin1Char('/') + name, platform::programFolder() + QLatin1Char('/') + name};
}

QString errorText(const std::exception& e) {
    if (const auto* p = dynamic_cast<const platform::Error*>(&e))
        return QStringLiteral("Error ") + QString::number(p->number()) + QStringLiteral(" - ") + p->description();
    return QStringLiteral("Error ") + QString::number(platform::kErrGeneral) + QStringLiteral(" - ") +
           QString::fromLocal8Bit(e.what());
}

}  // namespace

// ---- Rename ------------------------------------------------------------------------

QString Rename_refusal(const QString& db_path, const QString& new_name) {
    if (new_name.compare(File_name_of_path(db_path), Qt::CaseInsensitive) == 0)
        return QStringLiteral("New name is equal to the current one.");
    if (new_name.contains(QLatin1Char('/')))
        return QStringLiteral("The new name cannot contain \"/\".");
    const QString new_path = Parent_dir_of_path(db_path) + QLatin1Char('/') + new_name;
    if (exists(new_path)) return QStringLiteral("File named \"") + new_name + QStringLiteral("\" already exists.");
    // Under a name the opening cannot work with, the database could not be
    // opened again.
    if (const QString reason = Long_name_reason(new_path); !reason.isEmpty())
        return QStringLiteral("The new name is too long: ") + reason + QLatin1Char('.');
    // The collection-rename file moves with the database; a link renamed
    // leaves the file it points to, and that file's rename files, as they are.
    if (isLink(db_path)) return {};
    const QStringList from = renameFilesOf(db_path), to = renameFilesOf(new_path);
    for (int i = 0; i < from.size(); ++i) {
        if (from[i] == to[i] || !exists(from[i])) continue;
        if (exists(to[i]))
            return QStringLiteral("File named \"") + File_name_of_path(to[i]) + QStringLiteral("\" already exists.");
    }
    return {};
}

namespace {

// Renames the closed database file and its collection-rename files; on a
// failure everything renamed so far takes its old name again. A database
// named by a link (file_path being the file it points to) is renamed as
// the link: the link takes the new name and still points to the same file,
// which keeps its name and its rename files.
void renameClosedDatabase(const QString& old_path, const QString& new_path, const QString& file_path,
                          const QString& password) {
    checkNotInUse(file_path, password);
    renameFile(old_path, new_path);
    if (old_path != file_path) {
        syncFolder(Parent_dir_of_path(new_path));
        return;
    }
    const QStringList from = renameFilesOf(old_path), to = renameFilesOf(new_path);
    QList<int> moved;
    try {
        for (int i = 0; i < from.size(); ++i) {
            if (from[i] == to[i] || !exists(from[i])) continue;
            renameFile(from[i], to[i]);
            moved << i;
        }
    } catch (...) {
        for (int i : moved) ::rename(QFile::encodeName(to[i]).constData(), QFile::encodeName(from[i]).constData());
        ::rename(QFile::encodeName(new_path).constData(), QFile::encodeName(old_path).constData());
        throw;
    }
    syncFolder(Parent_dir_of_path(new_path));
}

}  // namespace

void Rename_database() {
    // The name the user knows, a link's when the database was opened through
    // one; the file it leads to is the one the session works on.
    const QString file_path = GLB_db_path;
    const QString old_path = Database_path_shown();
    QString answer;
    for (;;) {
        {
            answer = Input_box(QStringLiteral("New name?"), QStringLiteral("Renaming the current database"),
                                        File_name_of_path(old_path));
        }
        if (answer.isEmpty()) return;
        const QString refusal = Rename_refusal(old_path, answer);
        if (refusal.isEmpty()) break;
        platform::msgBox(refusal);
    }
    const QString new_path = Parent_dir_of_path(old_path) + QLatin1Char('/') + answer;
    Write_trace(QStringLiteral("Rename_database ") + old_path + QStringLiteral(" -> ") + new_path);

    GLB_pending_db_path = new_path;
    if (!Close_views_and_main_window()) {
        // A view stayed open (its user went on working): nothing is renamed.
        GLB_pending_db_path.clear();
        return;
    }
    const QString password = GLB_password;
    Close_session();
    if (GLB_db_path != file_path || Database_file_of(old_path) != file_path) {
        // Another program took the file away meanwhile: the items were
        // written again under another name, and that file is reopened; the
        // file now under the old name is not this database's to rename.
        // A link turned elsewhere meanwhile is not renamed either: the file
        // the session had is opened again.
        GLB_pending_db_path = GLB_db_path;
        Change_database();
        return;
    }
    bool renamed = false;
    try {
        renameClosedDatabase(old_path, new_path, file_path, password);
        renamed = true;
        // The new name is remembered at once: whatever happens next, the
        // next start finds the file. Settings that cannot be saved are told
        // once, here or at the opening that follows.
        Remember_in_registro(QStringLiteral("last_db_file"), new_path);
    } catch (const std::exception& e) {
        // The switch opens the database under its old name.
        if (!renamed) GLB_pending_db_path = old_path;
        Show_error(e);
    }
    Change_database();
}

// ---- Save as -----------------------------------------------------------------------

namespace {

bool sameFile(const QString& a, const QString& b) {
    if (a == b) return true;
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// A checked copy of the database written through the engine beside the
// destination, then renamed into place.
void writeCopy(const QString& source, const QString& destination, const QString& password) {
    if (exists(destination)) checkNotInUse(destination, {});
    // Under a working name of the destination: its next opening removes
    // what a broken copy left.
    const QString temp = Working_file_name(destination);
    platform::Database::compact(source, temp, password);
    try {
        renameFile(temp, destination);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    syncFolder(Parent_dir_of_path(destination));
}

}  // namespace

void Save_database_as() {
    QString chosen;
    for (;;) {
        chosen = platform::dialogs().saveFile(QStringLiteral("Save database as"), Database_path_shown(),
                                              kDatabaseFileFilter);
        if (chosen.isEmpty()) return;
        if (sameFile(chosen, GLB_db_path)) {
            platform::msgBox(QStringLiteral("Destination file is equal to original file."));
            continue;
        }
        // A copy that could not be opened as a database is not written.
        const QString reason = Long_name_reason(chosen);
        if (reason.isEmpty()) break;
        platform::msgBox(QStringLiteral("The copy cannot be saved as \"") + File_name_of_path(chosen) +
                         QStringLiteral("\": ") + reason + QLatin1Char('.'));
    }
    Set_hourglass(true);
    try {
        writeCopy(GLB_db_path, chosen, GLB_password);
        Set_hourglass(false);
    } catch (const std::exception& e) {
        Set_hourglass(false);
        Show_error(e);
    }
}

// ---- New password ------------------------------------------------------------------

namespace {

// Asks in the password window with this caption; nullopt when cancelled.
// GLB_password keeps the password the database has: the lock, which may come
// while a later question is open, asks for that one, not for one typed here.
std::optional<QString> askPassword(const QString& caption) {
    const QString database_password = GLB_password;
    const Password_answer a = Ask_database_password([&caption](f_password& w) {
        w.setWindowTitle(caption);
        w.b_change_db->setEnabled(false);
    });
    const QString typed = GLB_password;
    GLB_password = database_password;
    if (a != Password_answer::Entered) return std::nullopt;
    return typed;
}

// The older backups, written again under the database's new password (and
// its key) as new copies renamed over them; one that the old password does
// not open is removed. Returns the names of the removed ones.
QStringList rewriteOlderBackups(const QString& db_path, const QString& old_password, const QString& new_password,
                                const QByteArray& salt) {
    QStringList removed;
    for (const QString& suffix : {QStringLiteral(".old.old"), QStringLiteral(".old.old.old")}) {
        const QString backup = db_path + suffix;
        if (!Name_exists(backup)) continue;
        try {
            Rewrite_backup(db_path, backup, old_password, new_password, salt);
        } catch (const std::exception&) {
            QFile::remove(backup + QStringLiteral("-journal"));
            if (QFile::remove(backup)) removed << File_name_of_path(backup);
        }
    }
    return removed;
}

// The backups of a plain database about to take a password, written under
// it beside the database under working names, then put in their places in
// one short run of renames (write, then place). The older ones move one
// step down as at a rotation: ".old" becomes ".old.old", ".old.old" becomes
// ".old.old.old", the oldest goes; the database as it is becomes the new
// ".old". Placed, every backup is under the password: a plain one that
// cannot be written again (one the empty password does not open, or a
// damaged one) goes without a copy. The working copies not placed are
// removed when this is dropped.
class Protected_backups {
public:
    Protected_backups(const QString& db_path, const QString& password, const QByteArray& salt)
        : path_(db_path), password_(password), salt_(salt) {}
    Protected_backups(const Protected_backups&) = delete;
    Protected_backups& operator=(const Protected_backups&) = delete;
    ~Protected_backups() {
        for (const Move& m : moves_)
            if (!m.placed) removeWithJournal(m.from);
    }

    // Writes every copy; raises (the copies written so far removed) when
    // one cannot be written for want of room or when the database cannot.
    void write() {
        const QString old1 = path_ + QStringLiteral(".old");
        for (const auto& [from, to] : {std::pair{old1 + QStringLiteral(".old"), old1 + QStringLiteral(".old.old")},
                                       std::pair{old1, old1 + QStringLiteral(".old")}}) {
            if (!Name_exists(from)) continue;
            try {
                moves_.push_back({copyOf(from, true), to});
            } catch (const platform::Error& e) {
                if (e.number() == platform::kErrDiskFull) throw;
                removed_ << File_name_of_path(to);  // nothing of it is kept without the password
            }
        }
        moves_.push_back({copyOf(path_, false), old1});
    }

    // Puts the copies in their places, the oldest first; every plain backup
    // without a copy goes. Each journal beside a backup goes first: it would
    // be taken for the new file's.
    void place() {
        for (const QString& suffix : {QStringLiteral(".old.old.old"), QStringLiteral(".old.old"), QStringLiteral(".old")}) {
            const QString backup = path_ + suffix;
            ::unlink(QFile::encodeName(backup + QStringLiteral("-journal")).constData());
            Move* move = nullptr;
            for (Move& m : moves_)
                if (m.to == backup) move = &m;
            if (move) {
                renameFile(move->from, backup);
                move->placed = true;
            } else if (::unlink(QFile::encodeName(backup).constData()) != 0 && errno != ENOENT) {
                throw fileError(QStringLiteral("Cannot delete '%1'").arg(backup), errno);
            }
        }
        syncFolder(Parent_dir_of_path(path_));
    }

    // After a change that failed: the backups placed under the password are
    // written again without it, as the database stayed plain. One that
    // cannot be is left; the next opening removes it.
    void undo() {
        for (const Move& m : moves_) {
            if (!m.placed) continue;
            try {
                Rewrite_backup(path_, m.to, password_, QString());
            } catch (const std::exception&) {
            }
        }
    }

    // The backups that went without a copy.
    QStringList removed() const { return removed_; }

private:
    struct Move {
        QString from, to;
        bool placed = false;
    };

    static void removeWithJournal(const QString& path) {
        ::unlink(QFile::encodeName(path).constData());
        ::unlink(QFile::encodeName(path + QStringLiteral("-journal")).constData());
    }

    // A copy of the plain file under the password; an older backup keeps
    // its age, as it is not the newest copy for being written again.
    QString copyOf(const QString& file, bool keep_age) {
        const QString copy = Working_file_name(path_);
        struct stat st;
        const bool timed = keep_age && ::stat(QFile::encodeName(file).constData(), &st) == 0;
        platform::Database::copyWithPassword(file, copy, QString(), password_, salt_);  // checked and flushed
        if (timed) {
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            ::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0);
        }
        return copy;
    }

    QString path_, password_;
    QByteArray salt_;
    std::vector<Move> moves_;
    QStringList removed_;
};

void openSession(const QString& path, const QString& password) {
    Open_session(path, password);
    GLB_db_path = path;
}

void setNewPassword(const QString& old_password, const QString& new_password) {
    // A file another program took away is written again first (and told):
    // the password is changed on the database's own items, or not at all.
    if (!Keep_database_file()) return;
    const QString path = GLB_db_path;
    // The backup taken before the change is under the new password already:
    // no copy under the old one is written on the way. The database and
    // every backup share the new key: a change from one password to another
    // keeps the file's salt, a new password gets a new one.
    QByteArray salt;
    try {
        if (!new_password.isEmpty()) {
            salt = platform::Database::keySalt(path);
            if (salt.isEmpty()) salt = platform::Database::newKeySalt();
        }
    } catch (const std::exception& e) {
        platform::msgBox(QStringLiteral("The database password has not been changed.\n") + errorText(e));
        return;
    }
    Set_hourglass(true);
    // A password given to a plain file: no plain copy is left beside it.
    const bool adding = old_password.isEmpty() && !new_password.isEmpty();
    Protected_backups protected_backups(path, new_password, salt);
    try {
        if (adding)
            protected_backups.write();
        else
            Write_backup(path, old_password, new_password, salt);
    } catch (const std::exception& e) {
        Set_hourglass(false);
        platform::msgBox(QStringLiteral("The database password has not been changed: the backup copy could not be "
                                        "written.\n") +
                         errorText(e));
        return;
    }
    // The table windows settle their pending edits before the session closes.
    Unload_all_tables();
    Close_session();
    std::optional<QString> failure;
    std::function<void()> before_replace;
    if (adding) before_replace = [&protected_backups] { protected_backups.place(); };
    try {
        if (database_commands_module::change_password)
            database_commands_module::change_password(path, old_password, new_password, salt, before_replace);
        else
            platform::Database::changePassword(path, old_password, new_password, salt, before_replace);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // Reopen with the key that works: the new one after a change, else the
    // old one (a failed change leaves the file as it was). A change whose
    // check afterwards failed may still have given the file the new key: what
    // the file opens with tells whether the password was changed.
    const QString first = failure ? old_password : new_password, second = failure ? new_password : old_password;
    QString opened_with;
    std::optional<QString> reopen_failure;
    for (const QString& key : {first, second}) {
        try {
            openSession(path, key);
            opened_with = key;
            reopen_failure.reset();
            break;
        } catch (const std::exception& e) {
            reopen_failure = errorText(e);
        }
    }
    if (!reopen_failure && opened_with == new_password && new_password != old_password) failure.reset();
    QStringList removed;
    if (adding) {
        if (failure)
            protected_backups.undo();
        else
            removed = protected_backups.removed();
    } else if (!failure) {
        removed = rewriteOlderBackups(path, old_password, new_password, salt);
    } else if (new_password != old_password) {
        // The new backup follows the key the file kept: the old one, as a
        // failed change leaves the file as it was (also when the file cannot
        // be opened again now, another program keeping it).
        try {
            Rewrite_backup(path, path + QStringLiteral(".old"), new_password, old_password,
                           platform::Database::keySalt(path));
        } catch (const std::exception&) {
            // The next opening removes a backup that the database's password does not open.
        }
    }
    Set_hourglass(false);
    if (reopen_failure) {
        platform::msgBox(QStringLiteral("The database could not be opened again.\n") + *reopen_failure);
        GLB_password.clear();
        Change_database();
        return;
    }
    GLB_password = opened_with;
    if (failure) {
        platform::msgBox(QStringLiteral("The database password has not been changed.\n") + *failure);
    } else {
        QString text = new_password.isEmpty()
                           ? QStringLiteral("The database password has been removed. The backup copies of the "
                                            "database were written again without a password.")
                           : QStringLiteral("The database password has been changed. The backup copies of the "
                                            "database were written again with the new password.");
        if (!removed.isEmpty())
            text += QStringLiteral("\nThese backup copies could not be opened with the old password and were "
                                   "removed: ") +
                    removed.join(QStringLiteral(", "));
        platform::msgBox(text);
    }
}

}  // namespace

void Change_database_password() {
    const QString old_password = GLB_password;
    if (!old_password.isEmpty()) {
        for (;;) {
            const auto typed = askPassword(QStringLiteral("Enter current password"));
            if (!typed) {
                GLB_password = old_password;
                return;
            }
            if (*typed == old_password) break;
            platform::msgBox(QStringLiteral("wrong password"));
        }
    }
    QString new_password;
    for (;;) {
        const auto first = askPassword(QStringLiteral("Enter new password"));
        if (!first) {
            GLB_password = old_password;
            return;
        }
        const auto repeated = askPassword(QStringLiteral("Repeat new password"));
        if (!repeated) {
            GLB_password = old_password;
            return;
        }
        if (*repeated == *first) {
            new_password = *first;
            break;
        }
        platform::msgBox(QStringLiteral("The repated password is different than the previous one."));
    }
    GLB_password = old_password;
    setNewPassword(old_password, new_password);
}

void Install_database_commands() {
    // The rename closes the menu form whose menu runs the command: it runs
    // once the menu's handler has returned.
    Install_command(CommandId::RenameDatabase, [] { platform::runLater([] { Rename_database(); }); });
    Install_command(CommandId::SaveDatabaseAs, [] { Save_database_as(); });
    Install_command(CommandId::ChangePassword, [] { Change_database_password(); });
}
