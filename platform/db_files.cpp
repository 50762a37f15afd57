// The file-level operations of the engine: create an item store, compact or
// copy a database, change its password. A new file is written beside its
// place, checked and flushed, and only then renamed into it; a change from
// one password to another is written in place under the engine's journal.
// Either way the user always has one whole copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/db_internal.h"

namespace platform {

namespace db_detail {

// Builds new database files and puts them in place. The copying operations share one path: refuse
// an existing target, create it empty, fill it through exportInto, reopen and flush it in
// checkAndFlush, and sync the folder so that the new name is on the disk too. Once the empty file
// exists, a failure on that path removes it and its journal before the error goes on.
// changePassword uses the path with a temporary file and a rename when a password is added or
// removed, but rekeys in place when one password replaces another. Syncing the folder is a best
// effort: its errors are not reported.
void syncFolderOf(const QString& path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The journal has to go as well: SQLite could take one left behind for the unfinished transaction
// of a later file with the same name and roll it back into that file. Files that are not there are
// no error.
void removeFileAndJournal(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// A sound database gives the single line "ok", which callers compare with; otherwise the findings
// come back one per line. The quick check leaves out comparing index content with the tables.
QString checkFindings(const Conn& c, bool whole) {
    Stmt s(c, whole ? QStringLiteral("PRAGMA integrity_check") : QStringLiteral("PRAGMA quick_check"));
    QStringList lines;
    while (s.step()) lines << columnValue(s.get(), 0).toString();
    return lines.join(QLatin1Char('\n'));
}

namespace {

// Copies the whole database of c into the new empty file dst, encrypted with
// key (plain when key is empty).
void exportInto(const Conn& c, const QString& dst, const SecretKey& key) {
    {
        Stmt attach(c, QStringLiteral("ATTACH DATABASE ? AS zdz_copy KEY ?"));
        QByteArray dstName = QFile::encodeName(dst);
        sqlite3_bind_text(attach.get(), 1, dstName.constData(), dstName.size(), SQLITE_TRANSIENT);
        // SQLITE_STATIC makes SQLite read the key where it lies, without a copy, so key must
        // outlive the step below. The file name is bound with a copy.
        sqlite3_bind_text(attach.get(), 2, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC);
        attach.step();
    }
    bool inTrans = false;
    try {
        // SQLCipher needs these settings before the first access to the attached database, when it
        // sets up the cipher; after the export has begun they would come too late.
        if (!key.empty()) {
            exec(c, QStringLiteral("PRAGMA zdz_copy.cipher_page_size = 4096"));
            exec(c, QStringLiteral("PRAGMA zdz_copy.kdf_iter = %1").arg(kKdfIterations));
        }
        // sqlcipher_export does not carry user_version over, so it is read here and written to the
        // copy in the same transaction.
        qint64 userVersion = scalarOf(c, QStringLiteral("PRAGMA main.user_version")).toLongLong();
        exec(c, QStringLiteral("BEGIN"));
        inTrans = true;
        exec(c, QStringLiteral("SELECT sqlcipher_export('zdz_copy')"));
        exec(c, QStringLiteral("PRAGMA zdz_copy.user_version = %1").arg(userVersion));
        exec(c, QStringLiteral("COMMIT"));
        inTrans = false;
        exec(c, QStringLiteral("DETACH DATABASE zdz_copy"));
    } catch (...) {
        // The rollback comes first because a database with an open transaction cannot be detached.
        // Both results are ignored so that the first error reaches the caller. Without the detach,
        // a connection that lives on, as in writeCopy, would keep the name zdz_copy taken and the
        // next copy would fail.
        if (inTrans) sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(c.db, "DETACH DATABASE zdz_copy", nullptr, nullptr, nullptr);
        throw;
    }
}

// Checks the copy at path (opened with key) and flushes it to the disk.
void checkAndFlush(const QString& path, const SecretKey& key) {
    // A connection of its own reads the copy back with the key, which also proves that the key
    // opens it.
    auto copy = openConn(path, QString(), OpenMode{true, false}, &key);
    QString result = checkFindings(*copy, false);
    if (result != QLatin1String("ok"))
        throw Error(kErrNotADatabase, QStringLiteral("The copy '%1' did not pass the check: %2").arg(path, result));
    // fsync covers the whole file, including what the exporting connection wrote through other
    // descriptors.
    if (::fsync(copy->lock->fd) != 0)
        throw Error(kErrDiskFull, QStringLiteral("Could not write the database file '%1' to the disk.").arg(path));
}

// Creates path as a new empty file; fails when it exists.
void createEmptyFile(const QString& path, mode_t perms = 0666) {
    // O_EXCL makes the test and the creation one step, so a file that appears after a caller's
    // pathExists is refused, not overwritten. The umask still narrows perms.
    int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, perms);
    if (fd < 0) {
        if (errno == EEXIST) throw Error(kErrGeneral, fileExistsText());
        throw openFailure(path, errno);
    }
    ::close(fd);
}

bool pathExists(const QString& path) {
    struct stat st;
    // lstat does not follow links, so a link that points nowhere also counts as existing.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

}  // namespace db_detail

using namespace db_detail;

void Database::createItemStore(const QString& path, const QString& password) {
    if (pathExists(path)) throw Error(kErrGeneral, fileExistsText());
    SecretKey key;
    if (!password.isEmpty()) key = SecretKey::withNewSalt(password);
    // Stands before the try on purpose: if another file has taken the path, the handler below must
    // not delete it. The other operations keep the same order.
    createEmptyFile(path);
    try {
        auto c = openConn(path, QString(), OpenMode{true, false}, &key, OpenPurpose::Create);
        exec(*c, QStringLiteral("BEGIN IMMEDIATE"));
        // Run in order, tables before their indexes. AUTOINCREMENT keeps the number of a deleted
        // item from being given out again. SEQNUM is not built into SQLite, so a connection that
        // compares or sorts seq must have it registered. Stored dates stay text in DATETIME
        // columns, as they do not read as numbers.
        const char* const schema[] = {
            "CREATE TABLE repos (item_nr INTEGER PRIMARY KEY AUTOINCREMENT, collection TEXT COLLATE NOCASE, "
            "cat TEXT COLLATE NOCASE, mark TEXT COLLATE NOCASE, item_id TEXT COLLATE NOCASE, "
            "seq TEXT COLLATE SEQNUM, item_title TEXT COLLATE NOCASE, item_content TEXT COLLATE NOCASE, "
            "date_expiry DATETIME, date_remind DATETIME, date_notified DATETIME, date_ref DATETIME)",
            "CREATE TABLE cat_seq (collection TEXT COLLATE NOCASE, cat TEXT COLLATE NOCASE, seq INTEGER)",
            "CREATE TABLE gen_params (param TEXT COLLATE NOCASE, value TEXT)",
            "CREATE TABLE map_params (colcat TEXT COLLATE NOCASE, param TEXT COLLATE NOCASE, value TEXT)",
            "CREATE INDEX repos_collection_cat ON repos (collection, cat)",
            "CREATE INDEX repos_item_title ON repos (item_title)",
            "CREATE INDEX repos_date_expiry ON repos (date_expiry)",
            "CREATE INDEX repos_date_remind ON repos (date_remind)",
            "CREATE INDEX repos_mark ON repos (mark)",
            "CREATE INDEX cat_seq_collection_cat ON cat_seq (collection, cat)",
            "CREATE INDEX gen_params_param ON gen_params (param)",
            "CREATE INDEX map_params_colcat_param ON map_params (colcat, param)",
        };
        try {
            for (const char* sql : schema) exec(*c, QString::fromLatin1(sql));
            exec(*c, QStringLiteral("COMMIT"));
        } catch (...) {
            // Ends the transaction while the connection is still open; the outer handler then
            // deletes the file.
            sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        if (::fsync(c->lock->fd) != 0)
            throw Error(kErrDiskFull, QStringLiteral("Could not write the database file '%1' to the disk.").arg(path));
    } catch (...) {
        removeFileAndJournal(path);
        throw;
    }
    syncFolderOf(path);
}

void Database::compact(const QString& src, const QString& dst, const QString& password) {
    if (pathExists(dst)) throw Error(kErrGeneral, fileExistsText());
    auto source = openConn(src, password, OpenMode{}, nullptr, OpenPurpose::KeepJournal);
    struct stat st;
    // The copy takes over the permission bits of the source, so a database private to its owner
    // does not become readable to others. If they cannot be read, the usual 0666 less the umask
    // applies.
    mode_t perms = ::fstat(source->lock->fd, &st) == 0 ? (st.st_mode & 0777) : 0666;
    createEmptyFile(dst, perms);
    try {
        // The export writes the content anew into an empty file, so unused pages of the source are
        // left behind.
        exportInto(*source, dst, source->key);
        // Copied because the key is needed for the check after source, which owns it, is closed.
        SecretKey key = source->key;
        source.reset();
        checkAndFlush(dst, key);
    } catch (...) {
        removeFileAndJournal(dst);
        throw;
    }
    syncFolderOf(dst);
}

namespace db_detail {
namespace {

// An empty password gives an empty key, meaning a plain file. With a salt of kSaltSize bytes the
// same password gives the same key again; a salt of another length, also an empty one, is no error
// but leads to a new salt.
SecretKey keyFor(const QString& password, const QByteArray& salt) {
    if (password.isEmpty()) return {};
    if (salt.size() == kSaltSize) return SecretKey::derive(password, reinterpret_cast<const unsigned char*>(salt.constData()));
    return SecretKey::withNewSalt(password);
}

}  // namespace
}  // namespace db_detail

QByteArray Database::keySalt(const QString& path) {
    if (isPlainFile(path)) return {};
    // SQLCipher keeps the salt in the first bytes of the file, unencrypted, so no password is
    // needed. A file that is plain, unreadable or shorter than 512 bytes gives an empty result,
    // which keyFor answers with a new salt.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 512) return {};
    const QByteArray salt = f.read(kSaltSize);
    return salt.size() == kSaltSize ? salt : QByteArray();
}

QByteArray Database::newKeySalt() {
    QByteArray salt(kSaltSize, '\0');
    // The buffer starts as zeros, so a failure has to throw: returning it would give out a fixed
    // salt.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltSize) != 1)
        throw Error(kErrGeneral, QStringLiteral("No random numbers for a new database key."));
    return salt;
}

bool Database::opensWithItsKey(const QString& path) const {
    const Conn& c = d->c();
    try {
        openConn(path, QString(), OpenMode{true, false}, &c.key);
        return true;
    } catch (const Error& e) {
        // Only these two errors mean that the key does not fit. Others, such as a failed read, go
        // on to the caller instead of passing for a wrong key.
        if (e.number() == kErrBadPassword || e.number() == kErrInvalidArgument) return false;
        throw;
    }
}

void Database::copyWithPassword(const QString& src, const QString& dst, const QString& password,
                                const QString& newPassword, const QByteArray& newSalt) {
    if (pathExists(dst)) throw Error(kErrGeneral, fileExistsText());
    auto source = openConn(src, password, OpenMode{}, nullptr, OpenPurpose::KeepJournal);
    // Derived before the target is created, so a failure here leaves no file behind.
    SecretKey key = keyFor(newPassword, newSalt);
    struct stat st;
    mode_t perms = ::fstat(source->lock->fd, &st) == 0 ? (st.st_mode & 0777) : 0666;
    createEmptyFile(dst, perms);
    try {
        exportInto(*source, dst, key);
        source.reset();
        checkAndFlush(dst, key);
    } catch (...) {
        removeFileAndJournal(dst);
        throw;
    }
    syncFolderOf(dst);
}

void Database::writeCopy(const QString& dst, const std::function<void()>& written) {
    const Conn& c = d->c();
    // exportInto issues its own BEGIN, which SQLite refuses inside an open transaction.
    if (d->depth > 0) throw Error(kErrGeneral, QStringLiteral("A copy cannot be written inside a transaction."));
    if (pathExists(dst)) throw Error(kErrGeneral, fileExistsText());
    struct stat st;
    mode_t perms = ::fstat(c.lock->fd, &st) == 0 ? (st.st_mode & 0777) : 0666;
    createEmptyFile(dst, perms);
    try {
        exportInto(c, dst, c.key);
        // Runs when the copy is filled but not yet checked; an exception from it removes the copy.
        if (written) written();
        checkAndFlush(dst, c.key);
    } catch (...) {
        removeFileAndJournal(dst);
        throw;
    }
    syncFolderOf(dst);
}

void Database::interrupt() {
    // SQLite allows this call from another thread while a statement runs, provided the connection
    // is not closed before it returns.
    if (d->conn && d->conn->db) sqlite3_interrupt(d->conn->db);
}

void Database::changePassword(const QString& path, const QString& oldPassword, const QString& newPassword,
                              const QByteArray& newSalt, const std::function<void()>& beforeReplace) {
    auto c = openConn(path, oldPassword, OpenMode{true, false}, nullptr);
    if (!c->hasKey && newPassword.isEmpty()) return;  // plain already
    if (c->hasKey && !newPassword.isEmpty()) {
        unsigned char salt[kSaltSize];
        // The new key uses the salt already at the start of the file. On this path newSalt is not
        // used and beforeReplace is not called.
        if (!readFully(c->lock->fd, salt, sizeof salt, 0))
            throw Error(kErrGeneral, QStringLiteral("Cannot read the file '%1'.").arg(path));
        SecretKey key = SecretKey::derive(newPassword, salt);
        int rc = sqlite3_rekey(c->db, key.data(), key.size());
        if (rc != SQLITE_OK) throw sqlError(*c, rc);
        c.reset();
        // The file must open with the new password.
        auto check = openConn(path, QString(), OpenMode{true, false}, &key);
        if (checkFindings(*check, false) != QLatin1String("ok"))
            throw Error(kErrNotADatabase, QStringLiteral("The database '%1' did not pass the check.").arg(path));
        return;
    }
    // Adding or removing the password: a new copy replaces the file.
    const QString temp = path + QStringLiteral(".pwtmp");
    // Leftovers of an interrupted run would make createEmptyFile fail.
    removeFileAndJournal(temp);
    SecretKey key = keyFor(newPassword, newSalt);
    struct stat st;
    mode_t perms = ::fstat(c->lock->fd, &st) == 0 ? (st.st_mode & 0777) : 0666;
    createEmptyFile(temp, perms);
    try {
        exportInto(*c, temp, key);
        checkAndFlush(temp, key);
        // The last point at which an exception still leaves the original as it was: only the
        // temporary copy is removed.
        if (beforeReplace) beforeReplace();
        // Whoever opens path finds either the old file or the complete new one. The copy has been
        // checked and flushed by now, so the name never leads to half-written content.
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
            throw Error(kErrDiskFull, QStringLiteral("Cannot replace the file '%1': %2")
                                          .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    } catch (...) {
        removeFileAndJournal(temp);
        throw;
    }
    syncFolderOf(path);
}

}  // namespace platform
