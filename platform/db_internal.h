#pragma once
// The inside of the database engine, shared by its files: db.cpp
// (connections, statements, the Database object), db_key.cpp (the key),
// db_lock.cpp (file locks), db_recordset.cpp (recordsets) and db_files.cpp
// (create, compact, copy, password changes). Nothing outside platform/
// includes it.

#include <openssl/crypto.h>
#include <sqlite3.h>
#include <sys/types.h>

#include <QString>
#include <QVariant>
#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/db.h"
#include "platform/jet_sql.h"

namespace platform::db_detail {

inline constexpr long kErrNoEdit = 3020;         // Update or CancelUpdate without AddNew or Edit
inline constexpr long kErrNoTransaction = 3034;  // commit or rollback without a transaction
inline constexpr int kKdfIterations = 256000;
inline constexpr int kSaltSize = 16;
inline constexpr int kKeySize = 32;
inline constexpr int kBusyTimeoutMs = 5000;
inline constexpr int kLockWaitMs = 1000;  // for the write lock held across a file's replacement
inline constexpr char kSqliteHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                           'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// What a file is by its first 16 bytes (null when they cannot be read) and
// its size: a plain database starts with kSqliteHeader; a protected one is
// whole pages of 4096 bytes (the page size of every protected file) and
// starts with its random salt; anything else is damaged. Sixteen random
// bytes hold 4 different values or fewer once in about 10^20 files, while a
// file of zeros or of one filler byte always does: such a file is told as
// damaged, never asked a password for.
enum class FileShape { Plain, Protected, Damaged };
inline FileShape fileShape(const void* header, long long size) {
    constexpr long long kProtectedPage = 4096;
    if (!header || size < 512) return FileShape::Damaged;
    if (std::memcmp(header, kSqliteHeader, sizeof kSqliteHeader) == 0) return FileShape::Plain;
    if (size < kProtectedPage || size % kProtectedPage != 0) return FileShape::Damaged;  // not whole pages
    const auto* bytes = static_cast<const unsigned char*>(header);
    int different = 0;
    for (int i = 0; i < 16; ++i) {
        bool seen = false;
        for (int j = 0; j < i && !seen; ++j) seen = bytes[j] == bytes[i];
        if (!seen) ++different;
    }
    return different > 4 ? FileShape::Protected : FileShape::Damaged;
}

QString fileExistsText();
Error notFound(const QString& path);
Error damaged(const QString& path);
Error openFailure(const QString& path, int err);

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
    static SecretKey derive(const QString& password, const unsigned char* salt);
    static SecretKey withNewSalt(const QString& password);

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

// Takes the file's lock for a new connection of ours (3045 when another
// connection holds it the other way); released by releaseLock.
FileLock* acquireLock(const QString& path, bool exclusive);
void releaseLock(FileLock* l);
bool readFully(int fd, void* buf, size_t n, off_t at);
void syncFolderOf(const QString& path);
void removeFileAndJournal(const QString& path);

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

Error sqlError(sqlite3* db, int rc, bool hasKey, const QString& path);
Error sqlError(const Conn& c, int rc);
void bindValue(const Conn& c, sqlite3_stmt* s, int i, const QVariant& v);
QVariant columnValue(sqlite3_stmt* s, int i);
// The findings of PRAGMA integrity_check (whole) or quick_check on c: "ok"
// when it finds nothing wrong.
QString checkFindings(const Conn& c, bool whole);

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

void exec(const Conn& c, const QString& sql, const QVariantList& params = {});
QVariant scalarOf(const Conn& c, const QString& sql, const QVariantList& params = {});
QString quoteIdent(const QString& name);

enum class OpenPurpose { Normal, KeepJournal, Create };

// Opens a connection: lock, header, key, check, settings.
std::shared_ptr<Conn> openConn(const QString& path, const QString& password, OpenMode mode,
                               const SecretKey* givenKey, OpenPurpose purpose = OpenPurpose::Normal);

}  // namespace platform::db_detail

namespace platform {

struct Database::Impl {
    std::shared_ptr<db_detail::Conn> conn;
    OpenMode mode;
    int depth = 0;  // transaction nesting

    const db_detail::Conn& c() const {
        if (!conn) throw Error(kErrGeneral, QStringLiteral("The database is closed."));
        return *conn;
    }
};

}  // namespace platform
