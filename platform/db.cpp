// The database engine: SQLite through SQLCipher 3.4, opened the way the
// program expects (existing files only, shared or exclusive, with or without
// password), recordsets read whole, and the file-level operations (create,
// compact, change password) that always leave one whole copy on disk.
#include "platform/db.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cctype>
#include <cerrno>
#include <deque>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/db_dates.h"
#include "platform/jet_sql.h"

static_assert(SQLITE_VERSION_NUMBER == 3015002, "built against SQLite, not SQLCipher's sqlite3.h");

namespace platform {

namespace {

constexpr long kErrNoEdit = 3020;         // Update or CancelUpdate without AddNew or Edit
constexpr long kErrNoTransaction = 3034;  // commit or rollback without a transaction
constexpr int kKdfIterations = 256000;
constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
constexpr int kBusyTimeoutMs = 5000;
const char kSqliteHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
const char kTypeMismatchText[] = "Data type mismatch in criteria expression.";

QString fileExistsText() { return QStringLiteral("File already exists"); }

Error notFound(const QString& path) {
    return Error(kErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
}

Error damaged(const QString& path) {
    return Error(kErrNotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
}

// ---------------------------------------------------------------------------
// The key: "x'<64 hex key><32 hex salt>'", SQLCipher's raw key form. Kept in
// memory only and wiped when dropped.

class SecretKey {
public:
    SecretKey() = default;
    SecretKey(const SecretKey& o) : bytes_(o.bytes_) {}
    SecretKey& operator=(const SecretKey& o) {
        if (this != &o) {
            wipe();
            bytes_ = o.bytes_;
        }
        return *this;
    }
    ~SecretKey() { wipe(); }

    void wipe() {
        if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
        bytes_.clear();
    }
    bool empty() const { return bytes_.empty(); }
    const char* data() const { return bytes_.data(); }
    int size() const { return static_cast<int>(bytes_.size()); }

    // Derives the key of password with salt (PBKDF2-HMAC-SHA1, as SQLCipher 3).
    static SecretKey derive(const QString& password, const unsigned char* salt) {
        QByteArray pw = password.toUtf8();
        unsigned char key[kKeySize];
        int ok = PKCS5_PBKDF2_HMAC_SHA1(pw.constData(), static_cast<int>(pw.size()), salt, kSaltSize,
                                        kKdfIterations, kKeySize, key);
        OPENSSL_cleanse(pw.data(), pw.size());
        if (ok != 1) throw Error(kErrGeneral, QStringLiteral("The key of the database could not be derived."));
        static const char hex[] = "0123456789abcdef";
        SecretKey k;
        k.bytes_.reserve(3 + 2 * (kKeySize + kSaltSize));
        k.bytes_.push_back('x');
        k.bytes_.push_back('\'');
        for (int i = 0; i < kKeySize; ++i) {
            k.bytes_.push_back(hex[key[i] >> 4]);
            k.bytes_.push_back(hex[key[i] & 15]);
        }
        for (int i = 0; i < kSaltSize; ++i) {
            k.bytes_.push_back(hex[salt[i] >> 4]);
            k.bytes_.push_back(hex[salt[i] & 15]);
        }
        k.bytes_.push_back('\'');
        OPENSSL_cleanse(key, sizeof key);
        return k;
    }

    static SecretKey withNewSalt(const QString& password) {
        unsigned char salt[kSaltSize];
        if (RAND_bytes(salt, kSaltSize) != 1)
            throw Error(kErrGeneral, QStringLiteral("No random numbers for a new database key."));
        return derive(password, salt);
    }

private:
    std::vector<char> bytes_;
};

// ---------------------------------------------------------------------------
// File locks. One descriptor per file for the whole process, holding a flock
// (shared or exclusive) for as long as a connection of ours uses the file.
// The descriptor is closed only when no connection of ours uses the file any
// more: closing any descriptor of a file drops the process's POSIX locks on it,
// which are SQLite's own transaction locks.

struct FileLock {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    int users = 0;
    bool exclusive = false;
};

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

Error openFailure(const QString& path, int err) {
    if (err == ENOENT || err == ENOTDIR) return notFound(path);
    return Error(kErrGeneral, QStringLiteral("Cannot open the file '%1': %2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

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

void syncFolderOf(const QString& path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void removeFileAndJournal(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// ---------------------------------------------------------------------------
// Connections and statements

struct Conn {
    sqlite3* db = nullptr;
    QString path;
    bool hasKey = false;
    SecretKey key;
    FileLock* lock = nullptr;
    // Prepared statements kept for reuse, by their SQL text. A statement in
    // the cache is reset: it holds no lock and no row.
    mutable std::unordered_map<QString, sqlite3_stmt*> cache;

    void clearCache() const {
        for (auto& [sql, st] : cache) sqlite3_finalize(st);
        cache.clear();
    }

    ~Conn() {
        clearCache();
        if (db) sqlite3_close_v2(db);  // first: SQLite drops its own locks
        if (lock) releaseLock(lock);
    }
};

Error sqlError(sqlite3* db, int rc, bool hasKey, const QString& path) {
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    if ((ext & 0xff) != (rc & 0xff)) ext = rc;
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (msg == QLatin1String(kTypeMismatchText)) return Error(kErrTypeMismatch, msg);
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE)
            return Error(kErrDuplicateKey,
                         QStringLiteral("The changes you requested to the table were not successful "
                                        "because they would create duplicate values in the index, "
                                        "primary key, or relationship (%1).")
                             .arg(msg));
        return Error(kErrSql, msg);
    case SQLITE_FULL:
    case SQLITE_IOERR:
        return Error(kErrDiskFull,
                     QStringLiteral("Could not write the database file '%1': the disk is full or "
                                    "the file cannot be written (%2).")
                         .arg(path, msg));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Error(kErrDatabaseLocked,
                     QStringLiteral("The database '%1' is locked by another connection (%2).").arg(path, msg));
    case SQLITE_NOTADB:
        if (hasKey) return Error(kErrBadPassword, QStringLiteral("Not a valid password."));
        return damaged(path);
    case SQLITE_CORRUPT:
        return damaged(path);
    case SQLITE_READONLY:
        return Error(kErrNotUpdatable, QStringLiteral("Cannot update. Database or object is read-only."));
    case SQLITE_MISMATCH:
        return Error(kErrTypeMismatch, QStringLiteral("Data type mismatch (%1).").arg(msg));
    case SQLITE_ERROR:
        return Error(kErrSql, msg);
    default:
        return Error(kErrGeneral, msg);
    }
}

Error sqlError(const Conn& c, int rc) { return sqlError(c.db, rc, c.hasKey, c.path); }

void bindValue(const Conn& c, sqlite3_stmt* s, int i, const QVariant& v) {
    int rc;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(s, i);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(s, i, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(s, i, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(s, i, v.toDouble());
            break;
        case QMetaType::QDateTime: {
            QDateTime dt = v.toDateTime();
            if (!dt.isValid()) {
                rc = sqlite3_bind_null(s, i);
            } else {
                QByteArray u = dateTimeToStored(dt).toUtf8();
                rc = sqlite3_bind_text(s, i, u.constData(), u.size(), SQLITE_TRANSIENT);
            }
            break;
        }
        case QMetaType::QDate: {
            QDate d = v.toDate();
            if (!d.isValid()) {
                rc = sqlite3_bind_null(s, i);
            } else {
                QByteArray u = dateTimeToStored(QDateTime(d, QTime(0, 0))).toUtf8();
                rc = sqlite3_bind_text(s, i, u.constData(), u.size(), SQLITE_TRANSIENT);
            }
            break;
        }
        case QMetaType::QByteArray: {
            QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(s, i, b.isEmpty() ? "" : b.constData(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            QByteArray u = v.toString().toUtf8();
            rc = sqlite3_bind_text(s, i, u.isEmpty() ? "" : u.constData(), u.size(), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK) throw sqlError(c, rc);
}

QVariant columnValue(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_TEXT: {
        auto t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        int n = sqlite3_column_bytes(s, i);
        return QVariant(n == 0 ? QStringLiteral("") : QString::fromUtf8(t, n));
    }
    case SQLITE_BLOB: {
        auto b = static_cast<const char*>(sqlite3_column_blob(s, i));
        return QVariant(QByteArray(b, sqlite3_column_bytes(s, i)));
    }
    default:
        return QVariant();
    }
}

// One prepared statement. Statements made from a text are taken from and
// given back to the connection's cache; the others are finalized when they go.
class Stmt {
public:
    Stmt(const Conn& c, const QString& sql) : c_(c) {
        auto it = c.cache.find(sql);
        if (it != c.cache.end()) {
            s_ = it->second;
            c.cache.erase(it);
        } else {
            prepare(adaptJetSql(sql).toUtf8());
        }
        if (s_) cacheKey_ = sql;
    }
    Stmt(const Conn& c, const QByteArray& sql) : c_(c) { prepare(sql); }
    ~Stmt() {
        if (!s_) return;
        if (!cacheKey_.isNull() && sqlite3_reset(s_) == SQLITE_OK && sqlite3_clear_bindings(s_) == SQLITE_OK &&
            !c_.cache.count(cacheKey_)) {
            if (c_.cache.size() >= kCacheSize) c_.clearCache();
            c_.cache.emplace(cacheKey_, s_);
            return;
        }
        sqlite3_finalize(s_);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    sqlite3_stmt* get() const { return s_; }
    bool empty() const { return s_ == nullptr; }

    void bind(const QVariantList& params) {
        if (!s_) return;
        int n = sqlite3_bind_parameter_count(s_);
        if (params.size() < n)
            throw Error(kErrSql, QStringLiteral("Too few parameters. Expected %1.").arg(n));
        if (params.size() > n)
            throw Error(kErrSql, QStringLiteral("Too many parameters. Expected %1.").arg(n));
        for (int i = 0; i < n; ++i) bindValue(c_, s_, i + 1, params[i]);
    }

    // True while there is a row.
    bool step() {
        if (!s_) return false;
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw sqlError(c_, rc);
    }

private:
    static constexpr size_t kCacheSize = 64;

    void prepare(const QByteArray& sql) {
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(c_.db, sql.constData(), static_cast<int>(sql.size()), &s_, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s_);
            s_ = nullptr;
            throw sqlError(c_, rc);
        }
        if (tail) {
            const char* end = sql.constData() + sql.size();
            while (tail < end && (std::isspace(static_cast<unsigned char>(*tail)) || *tail == ';')) ++tail;
            if (tail < end) {
                sqlite3_finalize(s_);
                s_ = nullptr;
                throw Error(kErrSql, QStringLiteral("Characters found after end of SQL statement."));
            }
        }
    }

    const Conn& c_;
    sqlite3_stmt* s_ = nullptr;
    QString cacheKey_;
};

void exec(const Conn& c, const QString& sql, const QVariantList& params = {}) {
    Stmt s(c, sql);
    s.bind(params);
    while (s.step()) {
    }
}

QVariant scalarOf(const Conn& c, const QString& sql, const QVariantList& params = {}) {
    Stmt s(c, sql);
    s.bind(params);
    return s.step() ? columnValue(s.get(), 0) : QVariant();
}

QString quoteIdent(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

enum class OpenPurpose { Normal, KeepJournal, Create };

// Opens a connection: lock, header, key, check, settings.
std::shared_ptr<Conn> openConn(const QString& path, const QString& password, OpenMode mode,
                               const SecretKey* givenKey, OpenPurpose purpose = OpenPurpose::Normal) {
    auto c = std::make_shared<Conn>();
    c->path = path;
    c->lock = acquireLock(path, mode.exclusive);

    if (purpose == OpenPurpose::Create) {
        if (givenKey && !givenKey->empty()) {
            c->key = *givenKey;
            c->hasKey = true;
        }
    } else {
        struct stat st;
        unsigned char header[16];
        if (::fstat(c->lock->fd, &st) != 0) throw openFailure(path, errno);
        if (st.st_size < 512 || !readFully(c->lock->fd, header, sizeof header, 0)) throw damaged(path);
        bool plain = std::memcmp(header, kSqliteHeader, sizeof header) == 0;
        if (!plain) {
            if (st.st_size % 512 != 0) throw damaged(path);  // no page size divides it
            if (givenKey && !givenKey->empty()) c->key = *givenKey;
            else if (password.isEmpty())
                throw Error(kErrInvalidArgument, QStringLiteral("Invalid argument."));
            else c->key = SecretKey::derive(password, header);
            c->hasKey = true;
        }
    }

    const QByteArray native = QFile::encodeName(path);
    int flags = mode.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(native.constData(), &c->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (!c->db) throw Error(kErrGeneral, QString::fromUtf8(sqlite3_errstr(rc)));
        throw sqlError(*c, rc);
    }
    registerJetSql(c->db);
    sqlite3_busy_timeout(c->db, kBusyTimeoutMs);
    if (c->hasKey) {
        rc = sqlite3_key(c->db, c->key.data(), c->key.size());
        if (rc != SQLITE_OK) throw sqlError(*c, rc);
        exec(*c, QStringLiteral("PRAGMA cipher_page_size = 4096"));
        exec(*c, QStringLiteral("PRAGMA kdf_iter = %1").arg(kKdfIterations));
    }
    // The key (or the file) is good when the schema can be read.
    exec(*c, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    exec(*c, QStringLiteral("PRAGMA synchronous = FULL"));
    exec(*c, QStringLiteral("PRAGMA cache_size = -65536"));
    exec(*c, QStringLiteral("PRAGMA temp_store = MEMORY"));
    if (!mode.readOnly && purpose != OpenPurpose::KeepJournal) {
        QString jm = scalarOf(*c, QStringLiteral("PRAGMA journal_mode")).toString();
        if (jm.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            exec(*c, QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    return c;
}

QString quickCheck(const Conn& c) {
    Stmt s(c, QStringLiteral("PRAGMA quick_check"));
    QStringList lines;
    while (s.step()) lines << columnValue(s.get(), 0).toString();
    return lines.join(QLatin1Char('\n'));
}

// Copies the whole database of c into the new empty file dst, encrypted with
// key (plain when key is empty).
void exportInto(const Conn& c, const QString& dst, const SecretKey& key) {
    {
        Stmt attach(c, QStringLiteral("ATTACH DATABASE ? AS zdz_copy KEY ?"));
        QByteArray dstName = QFile::encodeName(dst);
        sqlite3_bind_text(attach.get(), 1, dstName.constData(), dstName.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(attach.get(), 2, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC);
        attach.step();
    }
    bool inTrans = false;
    try {
        if (!key.empty()) {
            exec(c, QStringLiteral("PRAGMA zdz_copy.cipher_page_size = 4096"));
            exec(c, QStringLiteral("PRAGMA zdz_copy.kdf_iter = %1").arg(kKdfIterations));
        }
        qint64 userVersion = scalarOf(c, QStringLiteral("PRAGMA main.user_version")).toLongLong();
        exec(c, QStringLiteral("BEGIN"));
        inTrans = true;
        exec(c, QStringLiteral("SELECT sqlcipher_export('zdz_copy')"));
        exec(c, QStringLiteral("PRAGMA zdz_copy.user_version = %1").arg(userVersion));
        exec(c, QStringLiteral("COMMIT"));
        inTrans = false;
        exec(c, QStringLiteral("DETACH DATABASE zdz_copy"));
    } catch (...) {
        if (inTrans) sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(c.db, "DETACH DATABASE zdz_copy", nullptr, nullptr, nullptr);
        throw;
    }
}

// Checks the copy at path (opened with key) and flushes it to the disk.
void checkAndFlush(const QString& path, const SecretKey& key) {
    auto copy = openConn(path, QString(), OpenMode{true, false}, &key);
    QString result = quickCheck(*copy);
    if (result != QLatin1String("ok"))
        throw Error(kErrNotADatabase, QStringLiteral("The copy '%1' did not pass the check: %2").arg(path, result));
    if (::fsync(copy->lock->fd) != 0)
        throw Error(kErrDiskFull, QStringLiteral("Could not write the database file '%1' to the disk.").arg(path));
}

// Creates path as a new empty file; fails when it exists.
void createEmptyFile(const QString& path, mode_t perms = 0666) {
    int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, perms);
    if (fd < 0) {
        if (errno == EEXIST) throw Error(kErrGeneral, fileExistsText());
        throw openFailure(path, errno);
    }
    ::close(fd);
}

bool pathExists(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// ---------------------------------------------------------------------------
// The shape of a select: updatable when over one table.

struct SelectShape {
    QString table;      // as written
    QString tableName;  // unquoted
    QString ref;        // the alias, else the table as written
    qsizetype fromStart = 0;  // where " from" begins
    QString selectList;
    QString fromPart;  // "from <table> [alias]"
};

// Lower-case copy of the SQL of the same length, with the insides of quotes and
// brackets replaced by 'x' and comments by blanks.
QString maskSql(const QString& sql) {
    QString m = sql;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            for (qsizetype k = i + 1; k < j && k < n; ++k) m[k] = QLatin1Char('x');
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            qsizetype j = sql.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0) j = n;
            for (qsizetype k = i + 1; k < j; ++k) m[k] = QLatin1Char('x');
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0) j = n;
            for (qsizetype k = i; k < j; ++k) m[k] = QLatin1Char(' ');
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            for (qsizetype k = i; k < j; ++k) m[k] = QLatin1Char(' ');
            i = j;
        } else {
            m[i] = c.toLower();
            ++i;
        }
    }
    return m;
}

struct SqlToken {
    qsizetype start, end;
    int depth;
    enum Kind { Word, Quoted, Punct } kind;
    QString text;  // masked, lower case
};

std::vector<SqlToken> tokenize(const QString& m) {
    std::vector<SqlToken> out;
    int depth = 0;
    const qsizetype n = m.size();
    auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    for (qsizetype i = 0; i < n;) {
        QChar c = m[i];
        if (c.isSpace()) {
            ++i;
        } else if (wordChar(c)) {
            qsizetype j = i;
            while (j < n && wordChar(m[j])) ++j;
            out.push_back({i, j, depth, SqlToken::Word, m.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = m.indexOf(close, i + 1);
            j = j < 0 ? n : j + 1;
            out.push_back({i, j, depth, SqlToken::Quoted, m.mid(i, j - i)});
            i = j;
        } else {
            if (c == QLatin1Char(')')) --depth;
            out.push_back({i, i + 1, depth, SqlToken::Punct, QString(c)});
            if (c == QLatin1Char('(')) ++depth;
            ++i;
        }
    }
    return out;
}

QString unquote(const QString& ident) {
    if (ident.size() >= 2) {
        QChar a = ident.front(), b = ident.back();
        if ((a == QLatin1Char('[') && b == QLatin1Char(']')) || (a == QLatin1Char('"') && b == QLatin1Char('"')) ||
            (a == QLatin1Char('`') && b == QLatin1Char('`'))) {
            QString inner = ident.mid(1, ident.size() - 2);
            if (a != QLatin1Char('[')) inner.replace(QString(2, a), QString(a));
            return inner;
        }
    }
    return ident;
}

std::optional<SelectShape> analyzeSelect(const QString& sql) {
    const QString m = maskSql(sql);
    const std::vector<SqlToken> t = tokenize(m);
    if (t.empty() || t[0].kind != SqlToken::Word || t[0].text != QLatin1String("select")) return std::nullopt;
    static const QStringList kRefused = {QStringLiteral("distinct"), QStringLiteral("join"),
                                         QStringLiteral("group"),    QStringLiteral("having"),
                                         QStringLiteral("union"),    QStringLiteral("intersect"),
                                         QStringLiteral("except"),   QStringLiteral("values")};
    static const QStringList kAggregates = {QStringLiteral("count"), QStringLiteral("sum"),
                                            QStringLiteral("avg"),   QStringLiteral("min"),
                                            QStringLiteral("max"),   QStringLiteral("total"),
                                            QStringLiteral("group_concat")};
    size_t from = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].depth != 0 || t[i].kind != SqlToken::Word) continue;
        if (kRefused.contains(t[i].text)) return std::nullopt;
        if (!from && t[i].text == QLatin1String("from")) from = i;
        if (!from && kAggregates.contains(t[i].text) && i + 1 < t.size() && t[i + 1].text == QLatin1String("("))
            return std::nullopt;
    }
    if (!from || from + 1 >= t.size()) return std::nullopt;
    SelectShape s;
    s.fromStart = t[from].start;
    s.selectList = sql.mid(t[0].end, s.fromStart - t[0].end);
    if (m.mid(t[0].end, s.fromStart - t[0].end).contains(QLatin1Char('?'))) return std::nullopt;
    size_t i = from + 1;
    if (t[i].kind == SqlToken::Punct) return std::nullopt;  // a subquery or worse
    s.table = sql.mid(t[i].start, t[i].end - t[i].start);
    s.tableName = unquote(s.table);
    s.ref = s.table;
    ++i;
    auto isClause = [&](size_t k) {
        return t[k].kind == SqlToken::Word &&
               (t[k].text == QLatin1String("where") || t[k].text == QLatin1String("order") ||
                t[k].text == QLatin1String("limit"));
    };
    if (i < t.size() && t[i].kind == SqlToken::Word && t[i].text == QLatin1String("as")) {
        if (i + 1 >= t.size() || t[i + 1].kind == SqlToken::Punct) return std::nullopt;
        s.ref = sql.mid(t[i + 1].start, t[i + 1].end - t[i + 1].start);
        i += 2;
    } else if (i < t.size() && t[i].kind != SqlToken::Punct && !isClause(i)) {
        s.ref = sql.mid(t[i].start, t[i].end - t[i].start);
        ++i;
    }
    s.fromPart = sql.mid(t[from].start, t[i - 1].end - t[from].start);
    if (i < t.size()) {
        bool endsHere = true;
        for (size_t k = i; k < t.size(); ++k)
            if (t[k].text != QLatin1String(";")) endsHere = false;
        if (!endsHere && !isClause(i)) return std::nullopt;
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Recordset

namespace {

// The rows of a recordset, read whole. A cell holds a number, or where its
// UTF-8 text lies in the store's chunks: no string is made for a cell until its
// value is asked for.
class RowStore {
public:
    int fields = 0;

    qint64 size() const { return static_cast<qint64>(rowids_.size()); }
    bool empty() const { return rowids_.empty(); }
    qint64 rowid(qint64 row) const { return rowids_[row]; }

    // Appends columns 0..fields-1 of the statement's current row.
    void appendFrom(sqlite3_stmt* s, qint64 rowid) {
        for (int i = 0; i < fields; ++i) cells_.push_back(cellFrom(s, i));
        rowids_.push_back(rowid);
    }
    void append(const std::vector<QVariant>& values, qint64 rowid) {
        for (int i = 0; i < fields; ++i) cells_.push_back(cellFrom(values[i]));
        rowids_.push_back(rowid);
    }
    void replaceFrom(qint64 row, sqlite3_stmt* s) {
        for (int i = 0; i < fields; ++i) cells_[row * fields + i] = cellFrom(s, i);
    }
    void replace(qint64 row, const std::vector<QVariant>& values) {
        for (int i = 0; i < fields; ++i) cells_[row * fields + i] = cellFrom(values[i]);
    }
    void erase(qint64 row) {
        cells_.erase(cells_.begin() + row * fields, cells_.begin() + (row + 1) * fields);
        rowids_.erase(rowids_.begin() + row);
    }

    QVariant value(qint64 row, int field) const {
        const Cell& c = cells_[row * fields + field];
        switch (c.kind) {
        case Cell::Int:
            return QVariant(c.number);
        case Cell::Real: {
            double d;
            std::memcpy(&d, &c.number, sizeof d);
            return QVariant(d);
        }
        case Cell::Text:
            if (c.size == 0) return QVariant(QStringLiteral(""));
            return QVariant(QString::fromUtf8(c.bytes, c.size));
        case Cell::Blob:
            return QVariant(c.size ? QByteArray(c.bytes, c.size) : QByteArray(""));
        default:
            return QVariant();
        }
    }

private:
    struct Cell {
        enum Kind : quint8 { Null, Int, Real, Text, Blob };
        union {
            qint64 number = 0;   // Int: the value; Real: its bits
            const char* bytes;   // Text, Blob: in one of the chunks
        };
        qint32 size = 0;
        Kind kind = Null;
    };
    // Texts go into chunks that never move, so a growing recordset copies no text.
    static constexpr size_t kChunk = 1 << 20;
    std::deque<Cell> cells_;  // grows without moving what it holds
    std::vector<std::unique_ptr<char[]>> chunks_, large_;
    size_t chunkUsed_ = kChunk;
    std::vector<qint64> rowids_;

    Cell bytesCell(const char* p, qsizetype n, Cell::Kind kind) {
        Cell c;
        c.kind = kind;
        c.size = static_cast<qint32>(n);
        const size_t size = static_cast<size_t>(n);
        c.bytes = nullptr;
        if (size == 0) return c;
        char* to;
        if (size > kChunk / 4) {  // a large one gets its own block
            large_.push_back(std::make_unique_for_overwrite<char[]>(size));
            to = large_.back().get();
        } else {
            if (chunkUsed_ + size > kChunk) {
                chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
                chunkUsed_ = 0;
            }
            to = chunks_.back().get() + chunkUsed_;
            chunkUsed_ += size;
        }
        std::memcpy(to, p, size);
        c.bytes = to;
        return c;
    }
    Cell cellFrom(sqlite3_stmt* s, int i) {
        Cell c;
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER:
            c.kind = Cell::Int;
            c.number = sqlite3_column_int64(s, i);
            return c;
        case SQLITE_FLOAT: {
            double d = sqlite3_column_double(s, i);
            c.kind = Cell::Real;
            std::memcpy(&c.number, &d, sizeof d);
            return c;
        }
        case SQLITE_TEXT: {
            auto t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            return bytesCell(t, sqlite3_column_bytes(s, i), Cell::Text);
        }
        case SQLITE_BLOB: {
            auto b = static_cast<const char*>(sqlite3_column_blob(s, i));
            return bytesCell(b, sqlite3_column_bytes(s, i), Cell::Blob);
        }
        default:
            return c;
        }
    }
    // A value as the database would hold it.
    Cell cellFrom(const QVariant& v) {
        Cell c;
        if (!v.isValid() || v.isNull()) return c;
        switch (v.typeId()) {
        case QMetaType::Bool:
            c.kind = Cell::Int;
            c.number = v.toBool() ? 1 : 0;
            return c;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            c.kind = Cell::Int;
            c.number = v.toLongLong();
            return c;
        case QMetaType::Double:
        case QMetaType::Float: {
            double d = v.toDouble();
            c.kind = Cell::Real;
            std::memcpy(&c.number, &d, sizeof d);
            return c;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            return bytesCell(b.constData(), b.size(), Cell::Blob);
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            if (!dt.isValid()) return c;
            const QByteArray u = dateTimeToStored(dt).toUtf8();
            return bytesCell(u.constData(), u.size(), Cell::Text);
        }
        default: {
            const QByteArray u = v.toString().toUtf8();
            return bytesCell(u.constData(), u.size(), Cell::Text);
        }
        }
    }
};

}  // namespace

struct Recordset::Impl {
    std::weak_ptr<Conn> conn;
    QStringList names;
    RowStore rows;
    qint64 pos = 0;  // -1 before the first row, rows.size() past the last

    bool updatable = false;
    SelectShape shape;
    QStringList origins;  // the table's column behind each field; empty when none

    enum class Editing { None, Adding, Changing } editing = Editing::None;
    std::vector<QVariant> buffer;
    std::vector<bool> touched;

    qint64 count() const { return rows.size(); }
    bool hasCurrent() const { return pos >= 0 && pos < count(); }

    int index(const QString& name) const {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    int requireIndex(const QString& name) const {
        int i = index(name);
        if (i < 0) throw Error(kErrFieldNotFound, QStringLiteral("Item not found in this collection."));
        return i;
    }
    void requireCurrent() const {
        if (!hasCurrent()) throw Error(kErrNoCurrentRecord, QStringLiteral("No current record."));
    }
    void requireUpdatable() const {
        if (!updatable)
            throw Error(kErrNotUpdatable, QStringLiteral("Cannot update. Database or object is read-only."));
    }
    std::shared_ptr<Conn> connection() const {
        auto c = conn.lock();
        if (!c || !c->db) throw Error(kErrGeneral, QStringLiteral("The database is closed."));
        return c;
    }

    // Reads one row of the table again into the given row; false when it is gone.
    bool reread(const Conn& c, qint64 rowid, qint64 row) {
        Stmt s(c, QStringLiteral("SELECT %2, %1.rowid %3 WHERE %1.rowid = ?")
                      .arg(shape.ref, shape.selectList, shape.fromPart));
        s.bind({rowid});
        if (!s.step() || sqlite3_column_count(s.get()) != rows.fields + 1) return false;
        if (row == rows.size()) rows.appendFrom(s.get(), rowid);
        else rows.replaceFrom(row, s.get());
        return true;
    }
};

Recordset::Recordset(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Recordset::~Recordset() = default;

bool Recordset::eof() const { return d->rows.empty() || d->pos >= d->count(); }
bool Recordset::bof() const { return d->rows.empty() || d->pos < 0; }

void Recordset::moveFirst() {
    if (d->rows.empty()) throw Error(kErrNoCurrentRecord, QStringLiteral("No current record."));
    d->editing = Impl::Editing::None;
    d->pos = 0;
}

void Recordset::moveLast() {
    if (d->rows.empty()) throw Error(kErrNoCurrentRecord, QStringLiteral("No current record."));
    d->editing = Impl::Editing::None;
    d->pos = d->count() - 1;
}

void Recordset::moveNext() {
    if (eof()) throw Error(kErrNoCurrentRecord, QStringLiteral("No current record."));
    d->editing = Impl::Editing::None;
    ++d->pos;
}

void Recordset::movePrevious() {
    if (bof()) throw Error(kErrNoCurrentRecord, QStringLiteral("No current record."));
    d->editing = Impl::Editing::None;
    --d->pos;
}

qint64 Recordset::recordCount() const { return d->count(); }

qint64 Recordset::absolutePosition() const { return d->hasCurrent() ? d->pos : -1; }

void Recordset::setAbsolutePosition(qint64 row) {
    if (row < 0 || row >= d->count()) throw Error(kErrInvalidArgument, QStringLiteral("Invalid argument."));
    d->editing = Impl::Editing::None;
    d->pos = row;
}

int Recordset::fieldCount() const { return static_cast<int>(d->names.size()); }

QString Recordset::fieldName(int index) const {
    if (index < 0 || index >= d->names.size())
        throw Error(kErrFieldNotFound, QStringLiteral("Item not found in this collection."));
    return d->names[index];
}

int Recordset::fieldIndex(const QString& name) const { return d->index(name); }

QVariant Recordset::value(const QString& name) const { return value(d->requireIndex(name)); }

QVariant Recordset::value(int index) const {
    if (index < 0 || index >= d->names.size())
        throw Error(kErrFieldNotFound, QStringLiteral("Item not found in this collection."));
    if (d->editing != Impl::Editing::None && d->touched[index]) return d->buffer[index];
    if (d->editing == Impl::Editing::Adding) return QVariant();
    d->requireCurrent();
    return d->rows.value(d->pos, index);
}

QString Recordset::text(const QString& name) const {
    QVariant v = value(name);
    return v.isValid() ? v.toString() : QString();
}

QDateTime Recordset::dateTime(const QString& name) const {
    QVariant v = value(name);
    if (!v.isValid()) return QDateTime();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) {
        dates::Parts p;
        return dates::fromSerial(v.toDouble(), p) ? dates::toDateTime(p) : QDateTime();
    }
    return storedToDateTime(v.toString());
}

bool Recordset::isNull(const QString& name) const { return !value(name).isValid(); }

void Recordset::addNew() {
    d->requireUpdatable();
    d->editing = Impl::Editing::Adding;
    d->buffer.assign(d->names.size(), QVariant());
    d->touched.assign(d->names.size(), false);
}

void Recordset::edit() {
    d->requireUpdatable();
    d->requireCurrent();
    d->editing = Impl::Editing::Changing;
    d->buffer.resize(d->names.size());
    for (int i = 0; i < d->names.size(); ++i) d->buffer[i] = d->rows.value(d->pos, i);
    d->touched.assign(d->names.size(), false);
}

void Recordset::setValue(const QString& name, const QVariant& value) {
    int i = d->requireIndex(name);
    if (d->editing == Impl::Editing::None)
        throw Error(kErrNoEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (d->origins[i].isEmpty())
        throw Error(kErrNotUpdatable, QStringLiteral("Field '%1' cannot be updated.").arg(d->names[i]));
    d->buffer[i] = value;
    d->touched[i] = true;
}

qint64 Recordset::update() {
    d->requireUpdatable();
    if (d->editing == Impl::Editing::None)
        throw Error(kErrNoEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    auto c = d->connection();
    QStringList cols;
    QVariantList values;
    for (size_t i = 0; i < d->touched.size(); ++i) {
        if (!d->touched[i]) continue;
        cols << quoteIdent(d->origins[i]);
        values << d->buffer[i];
    }
    qint64 rowid;
    if (d->editing == Impl::Editing::Adding) {
        QString sql;
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d->shape.table);
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(d->shape.table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
        exec(*c, sql, values);
        rowid = sqlite3_last_insert_rowid(c->db);
        if (!d->reread(*c, rowid, d->count())) d->rows.append(d->buffer, rowid);
        d->pos = d->count() - 1;
    } else {
        d->requireCurrent();
        rowid = d->rows.rowid(d->pos);
        if (!cols.isEmpty()) {
            for (QString& col : cols) col += QStringLiteral(" = ?");
            values << rowid;
            exec(*c, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(d->shape.table, cols.join(QLatin1Char(','))),
                 values);
            if (!d->reread(*c, rowid, d->pos)) d->rows.replace(d->pos, d->buffer);
        }
    }
    d->editing = Impl::Editing::None;
    d->buffer.clear();
    d->touched.clear();
    return rowid;
}

void Recordset::cancelUpdate() {
    d->editing = Impl::Editing::None;
    d->buffer.clear();
    d->touched.clear();
}

void Recordset::deleteCurrent() {
    d->requireUpdatable();
    d->requireCurrent();
    auto c = d->connection();
    exec(*c, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(d->shape.table), {d->rows.rowid(d->pos)});
    d->rows.erase(d->pos);
    d->editing = Impl::Editing::None;
}

bool Recordset::updatable() const { return d->updatable; }

// ---------------------------------------------------------------------------
// Database

struct Database::Impl {
    std::shared_ptr<Conn> conn;
    OpenMode mode;
    int depth = 0;  // transaction nesting

    const Conn& c() const {
        if (!conn) throw Error(kErrGeneral, QStringLiteral("The database is closed."));
        return *conn;
    }
};

Database::Database() : d(std::make_unique<Impl>()) {}

Database::~Database() { close(); }

std::unique_ptr<Database> Database::open(const QString& path, const QString& password, OpenMode mode) {
    std::unique_ptr<Database> db(new Database());
    db->d->conn = openConn(path, password, mode, nullptr);
    db->d->mode = mode;
    return db;
}

std::unique_ptr<Database> Database::openAnother(OpenMode mode) const {
    const Conn& c = d->c();
    std::unique_ptr<Database> db(new Database());
    db->d->conn = openConn(c.path, QString(), mode, &c.key);
    db->d->mode = mode;
    return db;
}

void Database::close() {
    if (!d || !d->conn) return;
    d->depth = 0;  // an open transaction is rolled back by the close
    d->conn.reset();
}

bool Database::isOpen() const { return d->conn != nullptr; }
QString Database::path() const { return d->conn ? d->conn->path : QString(); }
bool Database::hasPassword() const { return d->conn && d->conn->hasKey; }
bool Database::isExclusive() const { return d->conn && d->mode.exclusive; }
sqlite3* Database::handle() const { return d->conn ? d->conn->db : nullptr; }

qint64 Database::execute(const QString& sql, const QVariantList& params) {
    const Conn& c = d->c();
    Stmt s(c, sql);
    s.bind(params);
    while (s.step()) {
    }
    return s.empty() || sqlite3_stmt_readonly(s.get()) ? 0 : sqlite3_changes(c.db);
}

void Database::executeScript(const QString& sql) {
    const Conn& c = d->c();
    const QByteArray all = adaptJetSql(sql).toUtf8();
    const char* p = all.constData();
    const char* end = p + all.size();
    while (p < end) {
        sqlite3_stmt* s = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(c.db, p, static_cast<int>(end - p), &s, &tail);
        if (rc != SQLITE_OK) throw sqlError(c, rc);
        if (s) {
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            }
            sqlite3_finalize(s);
            if (rc != SQLITE_DONE) throw sqlError(c, rc);
        }
        if (!tail || tail <= p) break;
        p = tail;
    }
}

std::unique_ptr<Recordset> Database::openRecordset(const QString& sql, const QVariantList& params) {
    auto conn = d->conn;
    if (!conn) throw Error(kErrGeneral, QStringLiteral("The database is closed."));
    auto impl = std::make_unique<Recordset::Impl>();
    impl->conn = conn;
    std::unique_ptr<Stmt> s;
    if (auto shape = analyzeSelect(sql)) {
        // The rowid goes last, so that "order by 2" keeps its meaning.
        QString withRowid = sql.left(shape->fromStart) + QStringLiteral(", ") + shape->ref +
                            QStringLiteral(".rowid ") + sql.mid(shape->fromStart);
        try {
            s = std::make_unique<Stmt>(*conn, withRowid);
            impl->updatable = true;
            impl->shape = *shape;
        } catch (const Error&) {  // a view or a table without rowid: read only
            s.reset();
        }
    }
    if (!s) s = std::make_unique<Stmt>(*conn, sql);
    s->bind(params);
    sqlite3_stmt* st = s->get();
    const int n = st ? sqlite3_column_count(st) : 0;
    const int fields = impl->updatable ? n - 1 : n;
    for (int i = 0; i < fields; ++i) {
        impl->names << QString::fromUtf8(sqlite3_column_name(st, i));
        QString origin;
        if (impl->updatable) {
            const char* table = sqlite3_column_table_name(st, i);
            const char* column = sqlite3_column_origin_name(st, i);
            if (table && column &&
                QString::fromUtf8(table).compare(impl->shape.tableName, Qt::CaseInsensitive) == 0)
                origin = QString::fromUtf8(column);
        }
        impl->origins << origin;
    }
    impl->rows.fields = fields;
    while (s->step()) impl->rows.appendFrom(st, impl->updatable ? sqlite3_column_int64(st, fields) : 0);
    impl->pos = 0;
    return std::unique_ptr<Recordset>(new Recordset(std::move(impl)));
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) { return scalarOf(d->c(), sql, params); }

qint64 Database::lastInsertId() const { return sqlite3_last_insert_rowid(d->c().db); }

void Database::beginTrans() {
    const Conn& c = d->c();
    if (d->depth == 0) exec(c, QStringLiteral("BEGIN IMMEDIATE"));
    else exec(c, QStringLiteral("SAVEPOINT zdz_level%1").arg(d->depth));
    ++d->depth;
}

void Database::beginReadTrans() {
    const Conn& c = d->c();
    if (d->depth == 0) exec(c, QStringLiteral("BEGIN"));
    else exec(c, QStringLiteral("SAVEPOINT zdz_level%1").arg(d->depth));
    ++d->depth;
}

void Database::commitTrans() {
    const Conn& c = d->c();
    if (d->depth == 0)
        throw Error(kErrNoTransaction, QStringLiteral("You tried to commit or rollback a transaction without first "
                                                      "beginning a transaction."));
    if (d->depth > 1) {
        exec(c, QStringLiteral("RELEASE zdz_level%1").arg(d->depth - 1));
        --d->depth;
        return;
    }
    if (sqlite3_get_autocommit(c.db)) {  // the engine already rolled it back after an error
        d->depth = 0;
        throw Error(kErrGeneral, QStringLiteral("The transaction was rolled back after an error."));
    }
    try {
        exec(c, QStringLiteral("COMMIT"));
    } catch (...) {
        if (sqlite3_get_autocommit(c.db)) d->depth = 0;
        throw;
    }
    d->depth = 0;
}

void Database::rollbackTrans() {
    const Conn& c = d->c();
    if (d->depth == 0)
        throw Error(kErrNoTransaction, QStringLiteral("You tried to commit or rollback a transaction without first "
                                                      "beginning a transaction."));
    if (d->depth > 1) {
        const int level = d->depth - 1;
        exec(c, QStringLiteral("ROLLBACK TO zdz_level%1").arg(level));
        exec(c, QStringLiteral("RELEASE zdz_level%1").arg(level));
        --d->depth;
        return;
    }
    d->depth = 0;
    if (!sqlite3_get_autocommit(c.db)) exec(c, QStringLiteral("ROLLBACK"));
}

bool Database::inTransaction() const { return d->depth > 0; }

bool Database::tableExists(const QString& table) {
    return scalarOf(d->c(),
                    QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ? "
                                   "COLLATE NOCASE"),
                    {table})
        .isValid();
}

QStringList Database::fieldNames(const QString& table) {
    Stmt s(d->c(), QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(table)));
    QStringList names;
    while (s.step()) names << columnValue(s.get(), 1).toString();
    if (names.isEmpty()) throw Error(kErrFieldNotFound, QStringLiteral("Item not found in this collection."));
    return names;
}

void Database::addField(const QString& table, const QString& field, const QString& type) {
    static const QRegularExpression kType(QStringLiteral("^[A-Za-z][A-Za-z0-9_ ]*(\\(\\s*\\d+\\s*(,\\s*\\d+\\s*)?\\))?$"));
    if (!kType.match(type.trimmed()).hasMatch())
        throw Error(kErrSql, QStringLiteral("Invalid field data type '%1'.").arg(type));
    exec(d->c(), QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoteIdent(table), quoteIdent(field), type.trimmed()));
}

QString Database::integrityCheck() {
    Stmt s(d->c(), QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    while (s.step()) lines << columnValue(s.get(), 0).toString();
    return lines.join(QLatin1Char('\n'));
}

void Database::createItemStore(const QString& path, const QString& password) {
    if (pathExists(path)) throw Error(kErrGeneral, fileExistsText());
    SecretKey key;
    if (!password.isEmpty()) key = SecretKey::withNewSalt(password);
    createEmptyFile(path);
    try {
        auto c = openConn(path, QString(), OpenMode{true, false}, &key, OpenPurpose::Create);
        exec(*c, QStringLiteral("BEGIN IMMEDIATE"));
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
            "CREATE INDEX cat_seq_collection_cat ON cat_seq (collection, cat)",
            "CREATE INDEX gen_params_param ON gen_params (param)",
            "CREATE INDEX map_params_colcat_param ON map_params (colcat, param)",
        };
        try {
            for (const char* sql : schema) exec(*c, QString::fromLatin1(sql));
            exec(*c, QStringLiteral("COMMIT"));
        } catch (...) {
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
    mode_t perms = ::fstat(source->lock->fd, &st) == 0 ? (st.st_mode & 0777) : 0666;
    createEmptyFile(dst, perms);
    try {
        exportInto(*source, dst, source->key);
        SecretKey key = source->key;
        source.reset();
        checkAndFlush(dst, key);
    } catch (...) {
        removeFileAndJournal(dst);
        throw;
    }
    syncFolderOf(dst);
}

void Database::changePassword(const QString& path, const QString& oldPassword, const QString& newPassword) {
    auto c = openConn(path, oldPassword, OpenMode{true, false}, nullptr);
    if (!c->hasKey && newPassword.isEmpty()) return;  // plain already
    if (c->hasKey && !newPassword.isEmpty()) {
        unsigned char salt[kSaltSize];
        if (!readFully(c->lock->fd, salt, sizeof salt, 0))
            throw Error(kErrGeneral, QStringLiteral("Cannot read the file '%1'.").arg(path));
        SecretKey key = SecretKey::derive(newPassword, salt);
        int rc = sqlite3_rekey(c->db, key.data(), key.size());
        if (rc != SQLITE_OK) throw sqlError(*c, rc);
        c.reset();
        // The file must open with the new password.
        auto check = openConn(path, QString(), OpenMode{true, false}, &key);
        if (quickCheck(*check) != QLatin1String("ok"))
            throw Error(kErrNotADatabase, QStringLiteral("The database '%1' did not pass the check.").arg(path));
        return;
    }
    // Adding or removing the password: a new copy replaces the file.
    const QString temp = path + QStringLiteral(".pwtmp");
    removeFileAndJournal(temp);
    SecretKey key;
    if (!newPassword.isEmpty()) key = SecretKey::withNewSalt(newPassword);
    struct stat st;
    mode_t perms = ::fstat(c->lock->fd, &st) == 0 ? (st.st_mode & 0777) : 0666;
    createEmptyFile(temp, perms);
    try {
        exportInto(*c, temp, key);
        checkAndFlush(temp, key);
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
            throw Error(kErrDiskFull, QStringLiteral("Cannot replace the file '%1': %2")
                                          .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    } catch (...) {
        removeFileAndJournal(temp);
        throw;
    }
    syncFolderOf(path);
}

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

QString dateTimeToStored(const QDateTime& dt) {
    if (!dt.isValid()) return QString();
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime storedToDateTime(const QString& text) {
    QByteArray u = text.toUtf8();
    dates::Parts p;
    if (!dates::parseStored(u.constData(), u.size(), p)) return QDateTime();
    return dates::toDateTime(p);
}

}  // namespace platform
