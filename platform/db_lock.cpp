// File locks held for the connections of this process, and the look at a
// file's head that needs no connection.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <mutex>

#include "platform/db_internal.h"

namespace platform::db_detail {

namespace {

// Kept for the whole run (never destroyed), so that a connection closed
// while the program exits still finds it.
struct LockRegistry {
    // Guards the list and the user counts of its entries. It stays held from lookup to insertion,
    // so that two threads cannot both add the same file.
    std::mutex mutex;
    std::vector<FileLock*> locks;
};

LockRegistry& registry() {
    static LockRegistry* r = new LockRegistry;
    return *r;
}

// The caller holds the registry's mutex. Device and inode identify the file, so two paths to it,
// through a link for instance, find the same entry.
FileLock* findLock(dev_t dev, ino_t ino) {
    for (FileLock* l : registry().locks)
        if (l->dev == dev && l->ino == ino) return l;
    return nullptr;
}

Error fileInUse() { return Error(kErrFileInUse, QStringLiteral("File already in use")); }

}  // namespace

// The first user opens and locks the file; later ones only raise the count, so two shared
// connections make one descriptor with users = 2. An exclusive request is refused while the file
// has an entry, even if that entry is only shared.
FileLock* acquireLock(const QString& path, bool exclusive) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0) throw openFailure(path, errno);
    if (!S_ISREG(st.st_mode)) throw notFound(path);
    std::lock_guard<std::mutex> guard(registry().mutex);
    auto share = [&](FileLock* l) {
        if (l->exclusive || exclusive) throw fileInUse();
        ++l->users;
        return l;
    };
    // Looked up before any open, so that a file already held normally needs no second descriptor.
    if (FileLock* l = findLock(st.st_dev, st.st_ino)) return share(l);
    // Close-on-exec, since a program started from this process would otherwise inherit the
    // descriptor and keep the flock alive after our close.
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw openFailure(path, errno);
    struct stat fst;
    if (::fstat(fd, &fst) != 0) {
        // Saved first, as close may change errno.
        int err = errno;
        ::close(fd);
        throw openFailure(path, err);
    }
    if (FileLock* l = findLock(fst.st_dev, fst.st_ino)) {  // replaced between stat and open
        ::close(fd);
        return share(l);
    }
    // Does not wait: a conflicting lock held elsewhere gives EWOULDBLOCK at once, which is told as
    // a file in use.
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) throw fileInUse();
        throw openFailure(path, err);
    }
    auto l = new FileLock;
    l->fd = fd;
    l->dev = fst.st_dev;
    l->ino = fst.st_ino;
    l->users = 1;
    l->exclusive = exclusive;
    registry().locks.push_back(l);
    return l;
}

void releaseLock(FileLock* l) {
    std::lock_guard<std::mutex> guard(registry().mutex);
    // The last user's close also gives up the flock, so there is no separate unlock.
    if (--l->users > 0) return;
    ::close(l->fd);
    auto& locks = registry().locks;
    locks.erase(std::find(locks.begin(), locks.end(), l));
    delete l;
}

// Reads exactly n bytes or fails: a short read goes on where it stopped, and an end of file before
// n bytes gives false. pread leaves the position of the shared descriptor alone.
bool readFully(int fd, void* buf, size_t n, off_t at) {
    auto p = static_cast<char*>(buf);
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
        at += r;
    }
    return true;
}

}  // namespace platform::db_detail

namespace platform {

using namespace db_detail;

bool Database::openByAnotherProcess(const QString& path) {
    struct stat target;
    if (::stat(QFile::encodeName(path).constData(), &target) != 0) return false;
    // Each process's open files are links under /proc/<pid>/fd; those of
    // other users' processes cannot be read and are not ours to care for.
    const pid_t self = ::getpid();
    DIR* procs = ::opendir("/proc");
    if (!procs) return false;
    bool found = false;
    while (!found) {
        const dirent* p = ::readdir(procs);
        if (!p) break;
        char* end = nullptr;
        const long pid = std::strtol(p->d_name, &end, 10);
        // Skips names that are not whole numbers, such as "self", and this process.
        if (pid <= 0 || *end != '\0' || pid == self) continue;
        const std::string fds = std::string("/proc/") + p->d_name + "/fd";
        DIR* dir = ::opendir(fds.c_str());
        if (!dir) continue;
        while (const dirent* f = ::readdir(dir)) {
            if (f->d_name[0] == '.') continue;
            struct stat st;
            // stat follows the link to the open file itself, so the match does not depend on the
            // path it was opened by.
            if (::stat((fds + '/' + f->d_name).c_str(), &st) == 0 && st.st_dev == target.st_dev &&
                st.st_ino == target.st_ino) {
                found = true;
                break;
            }
        }
        ::closedir(dir);
    }
    ::closedir(procs);
    return found;
}

namespace {

// The first 16 bytes of a regular file and its size; false when it cannot be read.
bool readHeader(const QString& path, char (&header)[16], off_t& size) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = st.st_size;
    std::lock_guard<std::mutex> guard(registry().mutex);
    // A file in use is read through the descriptor already held, because opening and closing
    // another would drop SQLite's locks on it. The mutex keeps releaseLock from closing it during
    // the read.
    if (FileLock* l = findLock(st.st_dev, st.st_ino)) return readFully(l->fd, header, sizeof header, 0);
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = readFully(fd, header, sizeof header, 0);
    ::close(fd);
    return ok;
}

}  // namespace

bool Database::isPlainFile(const QString& path) {
    char header[16];
    off_t size = 0;
    return readHeader(path, header, size) && std::memcmp(header, kSqliteHeader, 16) == 0;
}

bool Database::needsPassword(const QString& path) {
    char header[16];
    off_t size = 0;
    if (!readHeader(path, header, size) || fileShape(header, size) != FileShape::Protected) return false;
    // Free: the open's lock would be had now.
    try {
        // Taken and given back at once, so a later open can still find the file in use.
        releaseLock(acquireLock(path, true));
        return true;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace platform
