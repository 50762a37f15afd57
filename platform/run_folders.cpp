// Folders of one run of the program inside a shared folder, held by a lock.
#include "platform/run_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A folder being made carries this name until its lock is held; one left by
// a run that died in those few instructions goes after an hour.
const QLatin1String kMakingPrefix(".making-");
constexpr qint64 kMakingLeftAfterSeconds = 3600;

struct Run {
    QString folder;
    int lock = -1;  // the folder itself, open and locked
};

// This process's runs, by parent folder. The private temporary folder is
// asked for from worker threads too: every use of the map holds runsMutex().
std::map<QString, Run>& runs() {
    static std::map<QString, Run> all;
    return all;
}

std::mutex& runsMutex() {
    static std::mutex mutex;
    return mutex;
}

bool isRunName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^run-[0-9]+-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

int openFolder(const QString& folder) {
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

// The run's folder is still there under its name: the folder we hold.
bool stillThere(const Run& run) {
    struct stat held {}, named {};
    if (run.lock < 0 || ::fstat(run.lock, &held) != 0) return false;
    if (::lstat(QFile::encodeName(run.folder).constData(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void release(Run& run) {
    if (run.lock >= 0) ::close(run.lock);
    run = Run{};
}

// Removes a folder and all it holds; links inside it are removed, never
// followed.
void removeTree(const QString& folder) { QDir(folder).removeRecursively(); }

// Makes a new run folder in parent: made under a passing name, its lock taken,
// then renamed to its run name, so a run folder always has its lock held from
// the moment it bears its name.
Run makeRun(const QString& parent) {
    const QString pid = QString::number(::getpid());
    for (int attempt = 0; attempt < 10; ++attempt) {
        QDir().mkpath(parent);  // another instance's end may have removed it meanwhile
        QByteArray name = QFile::encodeName(parent + QLatin1Char('/') + kMakingPrefix + QStringLiteral("run-") + pid +
                                            QStringLiteral("-XXXXXX"));
        if (!::mkdtemp(name.data())) {  // mode 0700
            if (errno == ENOENT) continue;
            return {};
        }
        const QString making = QFile::decodeName(name);
        const QString folder = parent + QStringLiteral("/run-") + pid + QLatin1Char('-') + making.right(6);
        const int fd = openFolder(making);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
        // RENAME_NOREPLACE is not on every file system; a plain rename may
        // replace only an empty folder, and a run folder in use is held.
        if (locked && ::rename(name.constData(), QFile::encodeName(folder).constData()) == 0) return {folder, fd};
        if (fd >= 0) ::close(fd);
        removeTree(making);
    }
    return {};
}

// Removes the folders of ended runs in parent, the one named ours excepted;
// returns how many other runs, running or being made, keep a folder there.
int removeEndedRuns(const QString& parent, const QString& ours) {
    int running = 0;
    const QDir dir(parent);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString name = entry.fileName();
        const QString folder = entry.absoluteFilePath();
        if (name.startsWith(kMakingPrefix)) {
            if (!isRunName(name.mid(kMakingPrefix.size()))) continue;
            // A run being made: it takes its lock and its run name at once.
            if (now - entry.lastModified().toSecsSinceEpoch() > kMakingLeftAfterSeconds)
                removeTree(folder);
            else
                ++running;
            continue;
        }
        if (!isRunName(name) || name == ours) continue;
        const int fd = openFolder(folder);
        if (fd < 0) {
            if (errno != ENOENT) ++running;  // gone meanwhile, or left alone
            continue;
        }
        // Its run has ended when the lock is free; a lock that cannot be
        // tried (a file system without locks) keeps the folder.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeTree(folder);
        else
            ++running;
        ::close(fd);
    }
    return running;
}

}  // namespace

QString ownRunFolder(const QString& parent_folder) {
    const QString parent = QDir::cleanPath(parent_folder);
    const std::lock_guard<std::mutex> hold(runsMutex());
    Run& run = runs()[parent];
    if (stillThere(run)) return run.folder;
    release(run);
    removeEndedRuns(parent, QString());
    run = makeRun(parent);
    return run.folder;
}

void removeOwnRunFolder(const QString& parent_folder) {
    const std::lock_guard<std::mutex> hold(runsMutex());
    const auto it = runs().find(QDir::cleanPath(parent_folder));
    if (it == runs().end()) return;
    if (stillThere(it->second)) removeTree(it->second.folder);
    release(it->second);
    runs().erase(it);
}

int removeEndedRunFolders(const QString& parent_folder) {
    const QString parent = QDir::cleanPath(parent_folder);
    const std::lock_guard<std::mutex> hold(runsMutex());
    const auto own = runs().find(parent);
    return removeEndedRuns(parent, own == runs().end() ? QString() : QFileInfo(own->second.folder).fileName());
}

}  // namespace platform
