// File locks held for the connections of this process, and the look at a
// file's head that needs no connection.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/db_internal.h"

namespace platform::db_detail {

namespace {

// Kept for the whole run (never destroyed), so that a connection closed
// while the program exits still finds it.
struct LockRegistry {
    std::mutex mutex;
    std::vector<FileLock*> locks;
};

LockRegistry& registry() {
    static LockRegistry* r = new LockRegistry;
    return *r;
}

FileLock* findLock(dev_t dev, ino_t ino) {
    for (FileLock* l : registry().locks)
        if (l->dev == dev && l->ino == ino) return l;
    return nullptr;
}

Error fileInUse() { return Error(kErrFileInUse, QStringLiteral("File already in use")); }

}  // namespace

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
    if (FileLock* l = findLock(st.st_dev, st.st_ino)) return share(l);
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw openFailure(path, errno);
    struct stat fst;
    if (::fstat(fd, &fst) != 0) {
        int err = errno;
        ::close(fd);
        throw openFailure(path, err);
    }
    if (FileLock* l = findLock(fst.st_dev, fst.st_ino)) {  // replaced between stat and open
        ::close(fd);
        return share(l);
    }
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
    if (--l->users > 0) return;
    ::close(l->fd);
    auto& locks = registry().locks;
    locks.erase(std::find(locks.begin(), locks.end(), l));
    delete l;
}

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

bool Database::isPlainFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char header[16];
    std::lock_guard<std::mutex> guard(registry().mutex);
    if (FileLock* l = findLock(st.st_dev, st.st_ino))
        return readFully(l->fd, header, sizeof header, 0) && std::memcmp(header, kSqliteHeader, 16) == 0;
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = readFully(fd, header, sizeof header, 0) && std::memcmp(header, kSqliteHeader, 16) == 0;
    ::close(fd);
    return ok;
}

}  // namespace platform
