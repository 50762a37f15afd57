// The folders the program works in, and the first set-up of the per-user
// program folder.
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db.h"
#include "platform/run_folders.h"
#include "platform/services.h"

namespace platform {

namespace {

QString& resourcesOverride() {
    static QString folder;
    return folder;
}

QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

// A folder that is ours alone: a real directory (not a symlink) owned by us,
// with no access for others.
bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 0077) != 0) {
        if (::chmod(path.constData(), 0700) != 0) return false;
    }
    return true;
}

// Copies the files of src that dst lacks, keeping the folder structure.
void copyMissing(const QString& src, const QString& dst) {
    const QDir from(src);
    QDirIterator it(src, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = from.relativeFilePath(file);
        const QString target = dst + QLatin1Char('/') + rel;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFile::copy(file, target)) {
            // Copies of read-only installed files stay writable for the user.
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        }
    }
}

}  // namespace

QString programFolder() {
    const QString home = qEnvironmentVariable("ZEDOZADA_HOME");
    if (!home.isEmpty()) return QDir::cleanPath(home);
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.isEmpty()) return QDir::cleanPath(data) + QStringLiteral("/zedozada");
    return homeFolder() + QStringLiteral("/.local/share/zedozada");
}

QString resourcesFolder() {
    if (!resourcesOverride().isEmpty()) return resourcesOverride();
    const QString env = qEnvironmentVariable("ZEDOZADA_RESOURCES");
    if (!env.isEmpty()) return QDir::cleanPath(env);
#ifdef ZEDOZADA_RESOURCES_DIR
    {
        const QString built = QStringLiteral(ZEDOZADA_RESOURCES_DIR);
        if (!built.isEmpty() && QFileInfo(built).isDir()) return QDir::cleanPath(built);
    }
#endif
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zedozada"));
}

void setResourcesFolder(const QString& folder) {
    resourcesOverride() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString generatedResourcesFolder() {
#ifdef ZEDOZADA_GENERATED_RESOURCES_DIR
    const QString built = QStringLiteral(ZEDOZADA_GENERATED_RESOURCES_DIR);
    if (!built.isEmpty() && QFileInfo(built).isDir()) return QDir::cleanPath(built);
#endif
    return {};
}

QString dataFolder() { return homeFolder() + QStringLiteral("/Veltrano Data"); }

namespace {

// The per-user folder that holds the private temporary folder of each running
// instance: "zedozada-<uid>" in the system's temporary folder, mode 0700.
// Made when missing unless make is false ("" then when it is not there).
QString privateTempParent(bool make) {
    const QString name = QStringLiteral("zedozada-%1").arg(::geteuid());
    QStringList bases;
    const QString tmp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (!tmp.isEmpty()) bases << QDir::cleanPath(tmp);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) bases << QDir::cleanPath(runtime);

    for (const QString& base : bases) {
        const QString path = base + QLatin1Char('/') + name;
        const QByteArray p = QFile::encodeName(path);
        if (make && ::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) continue;
        if (isPrivateFolder(p)) return path;
    }

    // The usual name is taken by someone else or by a link: a unique folder of
    // our own (QTemporaryDir makes it with mode 0700), kept for the whole run.
    static QString fallback;
    if (!fallback.isEmpty() && isPrivateFolder(QFile::encodeName(fallback))) return fallback;
    if (!make) return {};
    QTemporaryDir fresh((bases.isEmpty() ? QDir::tempPath() : bases.first()) + QLatin1Char('/') + name +
                        QStringLiteral("-XXXXXX"));
    fresh.setAutoRemove(false);
    if (fresh.isValid() && isPrivateFolder(QFile::encodeName(fresh.path()))) {
        fallback = fresh.path();
        return fallback;
    }
    return {};
}

}  // namespace

QString privateTempFolder() {
    const QString parent = privateTempParent(true);
    return parent.isEmpty() ? QString() : ownRunFolder(parent);
}

void removePrivateTempFolders() {
    const QString parent = privateTempParent(false);
    if (parent.isEmpty()) return;
    removeOwnRunFolder(parent);
    removeEndedRunFolders(parent);
}

QString setUpProgramFolder() {
    const QString prog = programFolder();
    const bool isNew = !QFileInfo(prog).isDir();
    // What could not be made is told once all that can be made is: the user
    // goes on to the file dialog.
    QStringList problems;
    const auto failed = [&problems](const QString& what, const QString& path, int err) {
        problems << QStringLiteral("%1 '%2' cannot be created: %3.")
                        .arg(what, path, QString::fromLocal8Bit(std::strerror(err)));
    };
    const auto makeFolder = [](const QString& path) {
        errno = 0;
        if (QDir().mkpath(path) && QFileInfo(path).isDir()) return 0;
        return errno != 0 ? errno : ENOTDIR;
    };
    const int progError = isNew ? makeFolder(prog) : 0;
    if (progError != 0) {
        failed(QStringLiteral("The program folder"), prog, progError);
    } else {
        const QString res = resourcesFolder();
        if (QFileInfo(res).isDir() && QDir(res).canonicalPath() != QDir(prog).canonicalPath()) copyMissing(res, prog);
        const QString generated = generatedResourcesFolder();
        if (!generated.isEmpty() && QDir(generated).canonicalPath() != QDir(prog).canonicalPath())
            copyMissing(generated, prog);
    }

    // A starter database whenever the user has none to open: the program
    // folder may exist from an earlier start that made nothing else.
    const QString data = dataFolder();
    const QString starter = data + QLatin1Char('/') + QLatin1String(kStarterDatabaseName);
    const auto done = [&problems](const QString& made) {
        if (problems.isEmpty()) return made;
        problems << QStringLiteral("Choose a database in the file dialog.");
        throw Error(kErrGeneral, problems.join(QLatin1Char('\n')));
    };
    if (QFileInfo::exists(starter) || QFileInfo(starter).isSymLink()) return done({});
    if (!isNew || progError != 0) {
        const QString remembered = settings().value(QStringLiteral("last_db_file"));
        if (!remembered.trimmed().isEmpty() && QFileInfo(remembered).isFile()) return done({});
    }
    if (const int err = makeFolder(data); err != 0) {
        failed(QStringLiteral("The database folder"), data, err);
        return done({});
    }
    bool made = false;
    try {
        Database::createItemStore(starter);
        made = true;
        // A first look a user expects: the toolbar shown on a calm background.
        auto db = Database::open(starter);
        Transaction t(*db);
        db->execute(QStringLiteral("insert into gen_params (param, value) values ('show_toolbar', 'Y')"));
        db->execute(QStringLiteral("insert into gen_params (param, value) values ('back_color', ?)"),
                    {QString::number(96 + 256 * 112 + 65536 * 136)});
        t.commit();
    } catch (const Error& e) {
        // Never half made; a file another program made meanwhile is its own.
        if (made) QFile::remove(starter);
        problems << QStringLiteral("The database '%1' cannot be created: %2").arg(starter, e.description());
        return done({});
    }
    return done(starter);
}

}  // namespace platform
