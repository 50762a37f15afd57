// The database engine: SQLite through SQLCipher 3.4, opened the way the
// program expects (existing files only, shared or exclusive, with or without
// password), its connections and statements, and the Database object. The
// key, the file locks, the recordsets and the file-level operations have
// files of their own (db_key.cpp, db_lock.cpp, db_recordset.cpp, db_files.cpp).
#include "platform/db.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QFile>
#include <QRegularExpression>
#include <cstring>

#include "platform/db_dates.h"
#include "platform/db_internal.h"
#include "platform/db_rows.h"
#include "platform/memory_pages.h"

// The number is major * 1000000 + minor * 1000 + patch, so 3015002 stands for 3.15.2; a header of
// any other version stops the build here.
static_assert(SQLITE_VERSION_NUMBER == 3015002, "built against SQLite, not SQLCipher's sqlite3.h");

namespace platform {

namespace db_detail {

namespace {

// sqlError() compares the engine's whole message with this text before it looks at the result
// code, so the two wordings must stay identical or the failure gets another error number.
const char kTypeMismatchText[] = "Data type mismatch in criteria expression.";

}  // namespace

QString fileExistsText() { return QStringLiteral("File already exists"); }

Error notFound(const QString& path) {
    return Error(kErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
}

Error damaged(const QString& path) {
    return Error(kErrNotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
}

// err is an errno value. ENOTDIR means that a part of the path is not a directory, so the file
// cannot exist either and is reported as missing.
Error openFailure(const QString& path, int err) {
    if (err == ENOENT || err == ENOTDIR) return notFound(path);
    return Error(kErrGeneral, QStringLiteral("Cannot open the file '%1': %2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

// Turns an engine result into the program's error. Call it before anything else runs on the
// connection, because the engine's message describes its latest call. Without a connection the
// text comes from rc alone.
Error sqlError(sqlite3* db, int rc, bool hasKey, const QString& path) {
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    // The low byte of an extended code is its primary code: 2067 (unique constraint) & 0xff is 19,
    // SQLITE_CONSTRAINT. When the connection's last error is of another kind than rc, the extended
    // code does not belong to this failure and rc is used instead.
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
        // A wrong key decrypts the first page to noise, which the engine cannot tell from a file
        // that is no database. With a key in use the failure is therefore reported as a wrong
        // password.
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

// Binds one value to the parameter at i, counted from 1. In Qt 6 a variant that holds a null
// QString is not null itself, so it reaches the default case and is stored as empty text; only a
// variant without a value becomes NULL here.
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
                // SQLITE_TRANSIENT makes the engine copy the bytes during the call; u is gone at
                // the end of this block, before the statement is stepped.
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
            // A null pointer would bind NULL, so an empty array passes a pointer to an empty
            // literal and is stored as a blob of length zero. The text case below does the same.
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

// Copies the value out of the statement, so the result outlives the next step. NULL gives an
// invalid variant, while empty text gives a valid one with an empty string, which lets callers
// tell the two apart.
QVariant columnValue(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_TEXT: {
        auto t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        // The length is asked for after the text: sqlite3_column_text() may convert the value to
        // UTF-8, and the byte count must be that of the converted form.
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

void exec(const Conn& c, const QString& sql, const QVariantList& params) {
    Stmt s(c, sql);
    s.bind(params);
    while (s.step()) {
    }
}

// No row and a NULL in the first row both come back as an invalid variant; a caller that must tell
// them apart has to select something that is never NULL.
QVariant scalarOf(const Conn& c, const QString& sql, const QVariantList& params) {
    Stmt s(c, sql);
    s.bind(params);
    return s.step() ? columnValue(s.get(), 0) : QVariant();
}

// Doubles the quotes inside the name and wraps it in quotes, so a"b becomes "a""b". Names of
// tables and columns need this because they cannot be bound as parameters.
QString quoteIdent(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Opens a connection: lock, header, key, check, settings.
std::shared_ptr<Conn> openConn(const QString& path, const QString& password, OpenMode mode,
                               const SecretKey* givenKey, OpenPurpose purpose) {
    auto c = std::make_shared<Conn>();
    c->path = path;
    // The lock comes first: the header below is read through the lock's own descriptor, and the
    // engine opens the file only while the lock is held. An exception from any later step destroys
    // c and with it what the connection has gathered so far.
    c->lock = acquireLock(path, mode.exclusive);

    // A file being created has no header to judge by, so only the given key decides whether it is
    // protected; the password argument plays no part in this branch.
    if (purpose == OpenPurpose::Create) {
        if (givenKey && !givenKey->empty()) {
            c->key = *givenKey;
            c->hasKey = true;
        }
    } else {
        struct stat st;
        unsigned char header[16];
        if (::fstat(c->lock->fd, &st) != 0) throw openFailure(path, errno);
        const bool read = readFully(c->lock->fd, header, sizeof header, 0);
        const FileShape shape = fileShape(read ? header : nullptr, st.st_size);
        if (shape == FileShape::Damaged) throw damaged(path);
        if (shape == FileShape::Protected) {
            // A given key wins over the password, which saves the slow derivation. Otherwise the
            // key is derived from the password and the header, whose 16 bytes are the salt of a
            // protected file. A plain file reaches neither, so a password or key given for it is
            // ignored.
            if (givenKey && !givenKey->empty()) c->key = *givenKey;
            else if (password.isEmpty())
                throw Error(kErrInvalidArgument, QStringLiteral("Invalid argument."));
            else c->key = SecretKey::derive(password, header);
            c->hasKey = true;
        }
    }

    const QByteArray native = QFile::encodeName(path);
    // Neither flag set includes SQLITE_OPEN_CREATE, so the engine refuses a missing file instead
    // of making an empty one.
    int flags = mode.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(native.constData(), &c->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (!c->db) throw Error(kErrGeneral, QString::fromUtf8(sqlite3_errstr(rc)));
        throw sqlError(*c, rc);
    }
    registerJetSql(c->db);
    sqlite3_busy_timeout(c->db, kBusyTimeoutMs);
    if (c->hasKey) {
        // The key must be set before the first read of the file, and the page size and iteration
        // count after the key but still before that read. SQLCipher 3 would otherwise take its own
        // default page size of 1024 and fail to decrypt the first page.
        rc = sqlite3_key(c->db, c->key.data(), c->key.size());
        if (rc != SQLITE_OK) throw sqlError(*c, rc);
        exec(*c, QStringLiteral("PRAGMA cipher_page_size = 4096"));
        exec(*c, QStringLiteral("PRAGMA kdf_iter = %1").arg(kKdfIterations));
    }
    // The key (or the file) is good when the schema can be read.
    exec(*c, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    exec(*c, QStringLiteral("PRAGMA synchronous = FULL"));
    exec(*c, QStringLiteral("PRAGMA temp_store = MEMORY"));
    // Write-ahead logging is recorded in the file itself, so a file left in that mode is switched
    // back here. The mode is asked for first and set only when it differs; a read-only connection
    // cannot change it, and KeepJournal leaves it as found.
    if (!mode.readOnly && purpose != OpenPurpose::KeepJournal) {
        QString jm = scalarOf(*c, QStringLiteral("PRAGMA journal_mode")).toString();
        if (jm.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            exec(*c, QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    return c;
}

}  // namespace db_detail

using namespace db_detail;

// ---------------------------------------------------------------------------
// Database

Database::Database() : d(std::make_unique<Impl>()) {}

Database::~Database() { close(); }

std::unique_ptr<Database> Database::open(const QString& path, const QString& password, OpenMode mode) {
    std::unique_ptr<Database> db(new Database());
    db->d->conn = openConn(path, password, mode, nullptr);
    db->d->mode = mode;
    return db;
}

// Hands over the key instead of a password, so nothing is derived again. For a plain file
// openConn() does not look at the key.
std::unique_ptr<Database> Database::openAnother(OpenMode mode) const {
    const Conn& c = d->c();
    std::unique_ptr<Database> db(new Database());
    db->d->conn = openConn(c.path, QString(), mode, &c.key);
    db->d->mode = mode;
    return db;
}

std::function<std::unique_ptr<Database>()> Database::anotherOpener(OpenMode mode) const {
    const Conn& c = d->c();
    // The closure owns copies of the path, key and mode and refers to nothing in this object, so
    // it may be called after this database is closed or destroyed.
    return [path = c.path, key = c.key, mode] {
        std::unique_ptr<Database> db(new Database());
        db->d->conn = openConn(path, QString(), mode, &key);
        db->d->mode = mode;
        return db;
    };
}

std::unique_ptr<Database> Database::reopen(OpenMode mode) {
    const Conn& c = d->c();
    // c refers to the connection that close() gives up, so the path and key are copied out first.
    // When the new opening fails, this database stays closed.
    const QString path = c.path;
    const SecretKey key = c.key;
    close();
    std::unique_ptr<Database> db(new Database());
    db->d->conn = openConn(path, QString(), mode, &key);
    db->d->mode = mode;
    return db;
}

void Database::holdWriteLock() {
    const Conn& c = d->c();
    if (d->depth > 0) throw Error(kErrGeneral, QStringLiteral("The write lock cannot be taken inside a transaction."));
    // In exclusive locking mode the engine keeps a lock once taken; an empty
    // exclusive transaction takes the strongest one. A transaction of
    // another program ends in far less than a second.
    exec(c, QStringLiteral("PRAGMA main.locking_mode = EXCLUSIVE"));
    // The wait for this lock differs from the usual one; both the failing and the successful way
    // out put the usual wait back.
    sqlite3_busy_timeout(c.db, kLockWaitMs);
    try {
        exec(c, QStringLiteral("BEGIN EXCLUSIVE"));
        exec(c, QStringLiteral("COMMIT"));
    } catch (const Error& e) {
        sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
        // Run through the engine directly, with its result ignored, so that a failure here cannot
        // replace the error being handled.
        sqlite3_exec(c.db, "PRAGMA main.locking_mode = NORMAL", nullptr, nullptr, nullptr);
        if (e.number() == kErrDatabaseLocked)
            throw Error(kErrFileInUse, QStringLiteral("File already in use"));
        throw;
    }
    sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
}


// The engine's default, 2 MB: measured on a 100,000-item file, the first
// scan of all contents took 4 to 10 times as long with a 64 MB cache.
void Database::useSessionCache() {
    // A negative cache_size is a size in KiB; a positive one would count pages.
    exec(d->c(), QStringLiteral("PRAGMA cache_size = -%1").arg(kSessionCacheKiB));
}

// Ask this before integer() or utf8() on the same column: those may convert the value, after which
// the engine no longer vouches for its type.
bool RowView::isNull(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }
qint64 RowView::integer(int column) const { return sqlite3_column_int64(s_, column); }
QByteArrayView RowView::utf8(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(s_, column)) : QByteArrayView();
}

// Calls f on the caller's thread, once for each row. The row view and the text it returns hold
// only during that call, so f must copy what it wants to keep.
void forEachRow(Database& db, const QString& sql, const QVariantList& params,
                const std::function<void(const RowView&)>& f) {
    if (!db.isOpen()) throw Error(kErrGeneral, QStringLiteral("The database is closed."));
    // The statement comes from the connection's cache and goes back to it: a
    // reader that runs at each change of a window does not prepare it anew.
    // The connection lives until the walk ends, should a row's handler close
    // the database.
    const std::shared_ptr<Conn> conn = db.d->conn;
    // Declared after conn and so destroyed before it: the statement is given back while its
    // connection still exists, also when f raises.
    Stmt s(*conn, sql);
    s.bind(params);
    const RowView row(s.get());
    while (s.step()) f(row);
}

void Database::close() {
    if (!d || !d->conn) return;
    d->depth = 0;  // an open transaction is rolled back by the close
    // Gives up only this object's share. A forEachRow() under way holds another, and then the
    // connection ends with that walk.
    d->conn.reset();
}

bool Database::isOpen() const { return d->conn != nullptr; }
QString Database::path() const { return d->conn ? d->conn->path : QString(); }
bool Database::hasPassword() const { return d->conn && d->conn->hasKey; }
// Tells the mode asked for at opening; a lock taken by holdWriteLock() does not show here.
bool Database::isExclusive() const { return d->conn && d->mode.exclusive; }
sqlite3* Database::handle() const { return d->conn ? d->conn->db : nullptr; }

Statement::Statement(Database& db, const char* sql) : db_(db) {
    sqlite3* h = db.handle();
    if (!h) throw Error(kErrGeneral, QStringLiteral("Object invalid or no longer set."));
    if (sqlite3_prepare_v2(h, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        // The message is copied before the finalize, which may change the connection's error
        // state.
        const QString message = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw Error(kErrSql, message);
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QByteArray Statement::columnName(int index) const { return QByteArray(sqlite3_column_name(stmt_, index)); }

// After it has returned false, a further call makes the engine start the query over from its first
// row.
bool Statement::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw Error(kErrGeneral, QString::fromUtf8(sqlite3_errmsg(db_.handle())));
}

bool Statement::isNull(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

QByteArrayView Statement::text(int index) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    return p ? QByteArrayView(p, sqlite3_column_bytes(stmt_, index)) : QByteArrayView();
}

qint64 Statement::int64(int index) const { return sqlite3_column_int64(stmt_, index); }

void Statement::bindNull(int index) { sqlite3_bind_null(stmt_, index); }

void Statement::bindInt64(int index, qint64 value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::bindText(int index, QByteArrayView utf8) {
    // SQLITE_STATIC keeps the caller's pointer instead of copying. A null view has a null pointer
    // and binds NULL; an empty view with a real pointer binds empty text.
    sqlite3_bind_text(stmt_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_STATIC);
}

bool Statement::run() {
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_.handle()));
        sqlite3_reset(stmt_);
        const int primary = rc & 0xFF;
        throw Error(primary == SQLITE_FULL || primary == SQLITE_IOERR ? kErrDiskFull : kErrGeneral, message);
    }
    // The engine counts the rows of the latest INSERT, UPDATE or DELETE, so an UPDATE that matches
    // no row gives 0 and the result is false.
    const bool changed = sqlite3_changes(db_.handle()) > 0;
    sqlite3_reset(stmt_);
    // A reset keeps the bound values, and those pointers are valid only until this call returns.
    // Cleared, a parameter left unbound for the next run reads as NULL.
    sqlite3_clear_bindings(stmt_);
    return changed;
}

qint64 Database::totalChanges() const { return d->conn ? sqlite3_total_changes(d->conn->db) : 0; }

// Autocommit is off between BEGIN and its end, so this also sees a BEGIN sent through execute(),
// which inTransaction() does not count.
bool Database::engineInTransaction() const { return d->conn && sqlite3_get_autocommit(d->conn->db) == 0; }

QStringList Database::columnNames(const QString& sql) const {
    QStringList names;
    if (!d->conn) return names;
    const QByteArray text = adaptJetSql(sql).toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(d->conn->db, text.constData(), static_cast<int>(text.size()), &s, nullptr) == SQLITE_OK && s)
        for (int i = 0; i < sqlite3_column_count(s); ++i) names << QString::fromUtf8(sqlite3_column_name(s, i));
    sqlite3_finalize(s);
    return names;
}

qint64 Database::execute(const QString& sql, const QVariantList& params) {
    const Conn& c = d->c();
    Stmt s(c, sql);
    s.bind(params);
    while (s.step()) {
    }
    // The engine keeps the count of the last change across statements that only read, so a SELECT
    // after a DELETE of 5 rows would otherwise report 5.
    return s.empty() || sqlite3_stmt_readonly(s.get()) ? 0 : sqlite3_changes(c.db);
}

// Prepares one statement at a time and goes on from where the engine stopped reading. It opens no
// transaction, so statements before a failing one keep their effect unless the caller began one.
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
        // Blanks or a comment after the last semicolon prepare to no statement at all.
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

// BEGIN IMMEDIATE takes the write lock now, so a conflict with another writer shows here and not
// at the first change. Inner levels are savepoints named by the depth before the call: the second
// call, at depth 1, makes zdz_level1. The depth grows only after the engine has agreed.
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
        // The name uses depth - 1 because the depth was raised after the savepoint was made: at
        // depth 2 the open one is zdz_level1.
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
        // A COMMIT refused because of a lock leaves the transaction open, and the depth stays so
        // that the caller can try again or roll back. It drops to 0 only when the engine has ended
        // the transaction itself.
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
        // ROLLBACK TO undoes the changes but leaves the savepoint open; the release removes it, so
        // its name can be used again at this level.
        exec(c, QStringLiteral("RELEASE zdz_level%1").arg(level));
        --d->depth;
        return;
    }
    d->depth = 0;
    // After some errors the engine has already rolled back by itself, and a ROLLBACK without a
    // transaction would fail.
    if (!sqlite3_get_autocommit(c.db)) exec(c, QStringLiteral("ROLLBACK"));
}

bool Database::inTransaction() const { return d->depth > 0; }

void Database::setBusyWait(int milliseconds) {
    // Zero turns waiting off: a statement that meets a held lock then fails at once.
    sqlite3_busy_timeout(d->c().db, milliseconds < 0 ? kBusyTimeoutMs : milliseconds);
}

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
    // The type enters the SQL as it stands, since it can be neither bound nor quoted. The pattern
    // takes words with an optional size, such as DECIMAL(10, 2), and refuses quotes, semicolons
    // and other punctuation.
    static const QRegularExpression kType(QStringLiteral("^[A-Za-z][A-Za-z0-9_ ]*(\\(\\s*\\d+\\s*(,\\s*\\d+\\s*)?\\))?$"));
    if (!kType.match(type.trimmed()).hasMatch())
        throw Error(kErrSql, QStringLiteral("Invalid field data type '%1'.").arg(type));
    exec(d->c(), QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoteIdent(table), quoteIdent(field), type.trimmed()));
}

QString Database::integrityCheck() { return checkFindings(d->c(), true); }

QString Database::quickCheck() { return checkFindings(d->c(), false); }

QString dateTimeToStored(const QDateTime& dt) {
    if (!dt.isValid()) return QString();
    // Parts of a second and the time zone are dropped: noon UTC on a machine two hours ahead is
    // stored as 14:00:00. With its fixed width the text sorts in order of time.
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime storedToDateTime(const QString& text) {
    QByteArray u = text.toUtf8();
    dates::Parts p;
    if (!dates::parseStored(u.constData(), u.size(), p)) return QDateTime();
    return dates::toDateTime(p);
}

namespace {

// The engine's own allocator, to which the program's hands every request.
sqlite3_mem_methods& engineAllocator() {
    static sqlite3_mem_methods m{};
    return m;
}

// A piece of at least this size is put in place at once.
constexpr int kPlacedAtOnceBytes = 256 * 1024;

// The size asked for decides: 262144 bytes are put in place at once, 262143 are left to arrive as
// they are touched.
void placeAtOnce(void* piece, int bytes) {
    if (bytes >= kPlacedAtOnceBytes) placePagesAtOnce(piece, static_cast<std::size_t>(bytes));
}

void* allocatePlaced(int bytes) {
    void* piece = engineAllocator().xMalloc(bytes);
    placeAtOnce(piece, bytes);
    return piece;
}

void* reallocatePlaced(void* old, int bytes) {
    void* piece = engineAllocator().xRealloc(old, bytes);
    // The whole piece is passed on, not just its growth, because the engine's allocator may have
    // moved it.
    placeAtOnce(piece, bytes);
    return piece;
}

}  // namespace

void Database::prepareEngineMemory() {
    static bool prepared = false;
    if (prepared) return;
    sqlite3_mem_methods engine{};
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &engine) != SQLITE_OK || !engine.xMalloc) return;
    // Must be filled before the replacements are installed, because they forward every request
    // through it.
    engineAllocator() = engine;
    // Only the two functions that hand out memory are replaced. Freeing and sizing stay the
    // engine's, which works because the pieces come unaltered from its own allocator.
    sqlite3_mem_methods placed = engine;
    placed.xMalloc = allocatePlaced;
    placed.xRealloc = reallocatePlaced;
    // Refused once the engine has started: it keeps its own ways.
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &placed) != SQLITE_OK) return;
    // No count of the memory in use: kept, it takes one lock of the whole
    // process at each allocation, so that two connections reading at once
    // (the count of a table's rows beside the sort of its numbers) wait
    // for each other.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // Each page cache takes its memory, up to the session's size, in one
    // piece at its first page.
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, -kSessionCacheKiB);
    prepared = true;
}

}  // namespace platform
