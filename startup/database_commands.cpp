#include "startup/database_commands.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "startup/main_menu.h"
#include "startup/main_window.h"
#include "startup/opening.h"
#include "startup/password_window.h"
#include "startup/shutdown.h"
#include "store/session.h"
#include "store/trace.h"
#include "store/utilities.h"
#include "store/view_protocol.h"
#include "store/view_registry.h"

namespace {


bool exists(const QString& path) {
    const QFileInfo f(path);
    return f.exists() || f.isSymLink();
}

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

// A name beside the file that nothing uses.
QString freeNameBeside(const QString& path, const QString& suffix) {
    const QString folder = Parent_dir_of_path(path);
    for (;;) {
        const QString candidate = folder + QStringLiteral("/.") + File_name_of_path(path) + QLatin1Char('.') +
                                  QString::number(QRandomGenerator::global()->generate(), 36) + suffix;
        if (!exists(candidate)) return candidate;
    }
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
    // The collection-rename file moves with the database.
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
// failure everything renamed so far takes its old name again.
void renameClosedDatabase(const QString& old_path, const QString& new_path, const QString& password) {
    checkNotInUse(old_path, password);
    renameFile(old_path, new_path);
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
    const QString old_path = GLB_db_path;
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
    GLB_db_open = 0;
    platform::doEvents();
    try {
        renameClosedDatabase(old_path, new_path, password);
    } catch (const std::exception& e) {
        // The switch opens the database under its old name.
        GLB_pending_db_path = old_path;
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
    const QString temp = freeNameBeside(destination, QStringLiteral(".tmp"));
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
        chosen = platform::dialogs().saveFile(QStringLiteral("Save database as"), GLB_db_path,
                                              kDatabaseFileFilter);
        if (chosen.isEmpty()) return;
        if (!sameFile(chosen, GLB_db_path)) break;
        platform::msgBox(QStringLiteral("Destination file is equal to original file."));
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
std::optional<QString> askPassword(const QString& caption) {
    const Password_answer a = Ask_database_password([&caption](f_password& w) {
        w.setWindowTitle(caption);
        w.b_change_db->setEnabled(false);
    });
    if (a != Password_answer::Entered) return std::nullopt;
    return GLB_password;
}

// "<db>.old" through the engine; the older backups rotate only once the new
// copy is whole.
void backUp(const QString& db_path, const QString& password) {
    const QString temp = freeNameBeside(db_path, QStringLiteral(".old.tmp"));
    platform::Database::compact(db_path, temp, password);
    try {
        Rotate_backups(db_path);
        renameFile(temp, db_path + QStringLiteral(".old"));
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    syncFolder(Parent_dir_of_path(db_path));
}

void openSession(const QString& path, const QString& password) {
    GLB_db = platform::Database::open(path, password);
    GLB_db_path = path;
    GLB_db_open = -1;
}

void setNewPassword(const QString& old_password, const QString& new_password) {
    const QString path = GLB_db_path;
    Set_hourglass(true);
    try {
        backUp(path, old_password);
    } catch (const std::exception& e) {
        Set_hourglass(false);
        platform::msgBox(QStringLiteral("The database password has not been changed: the backup copy could not be "
                                        "written.\n") +
                         errorText(e));
        return;
    }
    // The table windows hold connections of their own.
    Unload_all_tables();
    platform::doEvents();
    Close_session();
    std::optional<QString> failure;
    try {
        platform::Database::changePassword(path, old_password, new_password);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // Reopen with the key that works: the new one after a change, else the
    // old one (a failed change leaves the file as it was).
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
    Install_menu_command(QStringLiteral("m_rename"), [] { Rename_database(); });
    Install_menu_command(QStringLiteral("m_save_as"), [] { Save_database_as(); });
    Install_menu_command(QStringLiteral("m_change_password"), [] { Change_database_password(); });
}
