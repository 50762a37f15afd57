#pragma once
// The database engine of the program: SQLite through SQLCipher, with the
// program's SQL dialect (Jet LIKE rules, Jet functions) on every connection.
//
// Every failure raises platform::Error with one of the numbers of error.h:
// 3031 wrong password, 3001 no password given for a protected file,
// 3022 duplicate key, 3024 file not found, 3045 file in use, 3343 damaged.
//
// Values: text is QString, numbers qint64/double, Null is a null QVariant.
// Dates are stored as local text "YYYY-MM-DD HH:MM:SS"; a QDateTime or QDate
// given as a value is written in that form.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

inline constexpr long kErrFileInUse = 3045;  // another connection holds the file

struct OpenMode {
    bool exclusive = false;  // no other connection of any program may hold the file
    bool readOnly = false;
};

class Database;

// A result set read whole when opened (no statement stays open), with a
// current row and DAO-style editing. A recordset over a single table
// (select ... from <table> [where/order by ...]) is updatable.
class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool eof() const;  // past the last row (also when empty)
    bool bof() const;  // before the first row (also when empty)
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    qint64 recordCount() const;
    qint64 absolutePosition() const;  // 0-based current row, -1 at BOF/EOF
    void setAbsolutePosition(qint64 row);

    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const;  // -1 when missing; case-insensitive
    // Current row's value; raises 3021 without a current row, 3265 for an unknown field.
    QVariant value(const QString& name) const;
    QVariant value(int index) const;
    QString text(const QString& name) const;      // Null reads as ""
    QDateTime dateTime(const QString& name) const;  // Null or no date reads as invalid
    bool isNull(const QString& name) const;

    // Editing. addNew() starts a new row (fields Null), edit() starts a change of
    // the current row; setValue() fills fields; update() writes the row in one
    // statement and returns the row's item key (rowid). After update() of a new
    // row the new row is appended to the rows and becomes current.
    void addNew();
    void edit();
    void setValue(const QString& name, const QVariant& value);
    qint64 update();
    void cancelUpdate();
    void deleteCurrent();  // deletes the current row; current row becomes the next
    bool updatable() const;

private:
    friend class Database;
    struct Impl;
    explicit Recordset(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file; never creates one. An empty password opens a
    // plain file; a password given for a plain file is not needed and ignored.
    static std::unique_ptr<Database> open(const QString& path, const QString& password = {},
                                          OpenMode mode = {});
    // A further connection to the same file, reusing the key derived when this
    // one was opened.
    std::unique_ptr<Database> openAnother(OpenMode mode = {}) const;
    // What opens such a further connection when called, in any thread: it
    // holds its own copy of the path and the key.
    std::function<std::unique_ptr<Database>()> anotherOpener(OpenMode mode = {}) const;
    // Closes this connection and opens the same path again in mode with the
    // key derived when this one was opened (no second derivation). The file
    // may have been replaced meanwhile by a copy under the same key.
    std::unique_ptr<Database> reopen(OpenMode mode = {});
    // Gives this connection the page cache of the connection the user works
    // through (kSessionCacheKiB: the engine's small default, which first
    // scans of a large file read fastest with).
    void useSessionCache();

    // Creates a new empty item store: repos, cat_seq, gen_params, map_params
    // with the program's indexes. Fails when the file exists.
    static void createItemStore(const QString& path, const QString& password = {});

    // Writes a compacted copy of src into dst (which must not exist), with the
    // same password. The copy is complete and flushed when this returns.
    static void compact(const QString& src, const QString& dst, const QString& password);
    // As compact, but the copy is protected by newPassword (plain when empty):
    // no copy under another key is written on the way. With newSalt (16
    // bytes) the copy's key is derived with it, so that files written for
    // one password share one key; else with a new random salt.
    static void copyWithPassword(const QString& src, const QString& dst, const QString& password,
                                 const QString& newPassword, const QByteArray& newSalt = {});
    // The salt of a protected file's key (its first 16 bytes); empty for a
    // plain file or one that cannot be read.
    static QByteArray keySalt(const QString& path);
    // A new random salt for files about to be protected.
    static QByteArray newKeySalt();
    // Whether the file opens with this connection's key (a plain file's
    // connection: whether it is plain); a journal left beside it by a crash
    // is rolled back. False for a file under another key; raises the other
    // failures (damaged, in use, ...).
    bool opensWithItsKey(const QString& path) const;
    // Writes a compacted copy of this open database into dst (which must not
    // exist), with the same key; complete and flushed when this returns. An
    // exclusive connection keeps every other one out while the copy is made.
    // written, when given, runs once the copy is written, before it is
    // checked and flushed.
    void writeCopy(const QString& dst, const std::function<void()>& written = {});

    // Takes the engine's own write lock on the file and keeps it until this
    // connection closes: no connection of any program reads or writes the
    // file meanwhile, while this one goes on reading it and writing copies.
    // Raises 3045 when a connection of another program holds a lock now (a
    // transaction under way).
    void holdWriteLock();
    // Whether a process other than this one has the file open: a program
    // that holds no lock now may still write to it later.
    static bool openByAnotherProcess(const QString& path);
    // Stops what this connection is doing (a copy being written, a long
    // statement) as soon as it can; the statement fails. The one call that
    // may come from another thread while the connection works.
    void interrupt();

    // Sets, changes or removes the password of a closed file (empty oldPassword:
    // plain file; empty newPassword: remove). The file is replaced only by a
    // complete, checked copy.
    // Adding a password derives the key with newSalt when it is given.
    // Where the password is added or removed, beforeReplace (when given) runs
    // once the new copy is written and checked, while this call still keeps
    // every other connection out, just before the copy takes the file's
    // place; when it raises, the file stays as it was. A change from one
    // password to another, made in place, does not call it.
    static void changePassword(const QString& path, const QString& oldPassword,
                               const QString& newPassword, const QByteArray& newSalt = {},
                               const std::function<void()>& beforeReplace = {});

    // True when the file starts as a plain (unencrypted) SQLite database.
    static bool isPlainFile(const QString& path);
    // True when opening the file now without a password can only fail for
    // want of it ("Invalid argument.", 3001): a protected file as far as its
    // first bytes and size tell, that no connection holds. False for a
    // plain, damaged, unreadable or busy file.
    static bool needsPassword(const QString& path);
    // Lets each page cache of the engine take its memory (up to the
    // session's cache size) in one piece at its first page, put in place at
    // once rather than page by page as the cache fills: a page taken alone
    // costs a page fault, 1,500 of them in an opening, about a tenth of a
    // millisecond each on a virtual machine. Called once, before any
    // database is opened in the process; does nothing after that.
    static void prepareEngineMemory();
    // How many keys this process has derived from passwords so far (each
    // derivation is deliberately slow, about a tenth of a second).
    static long keyDerivations();

    void close();
    bool isOpen() const;
    QString path() const;
    bool hasPassword() const;
    bool isExclusive() const;

    // Runs one statement (values bound to "?" in order); returns rows changed.
    qint64 execute(const QString& sql, const QVariantList& params = {});
    // Runs several statements separated by ";", no values.
    void executeScript(const QString& sql);
    std::unique_ptr<Recordset> openRecordset(const QString& sql, const QVariantList& params = {});
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertId() const;
    // Rows inserted, changed or deleted through this connection since it
    // opened (0 when closed): a reader that kept rows tells by it that this
    // connection wrote meanwhile.
    qint64 totalChanges() const;
    // The engine has a transaction open on this connection, however it was
    // begun (false when closed).
    bool engineInTransaction() const;
    // The names of the columns the query returns, found by preparing it, not
    // running it; empty when it does not prepare.
    QStringList columnNames(const QString& sql) const;

    // Transactions nest: only the outermost commits or rolls back.
    void beginTrans();
    // Starts a transaction that takes the write lock only when it first writes
    // (for a series of reads that must see one state). Ends like beginTrans.
    void beginReadTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const;
    // How long a statement waits for a lock that another connection holds
    // before it fails with 3008; negative: the usual wait.
    void setBusyWait(int milliseconds);

    bool tableExists(const QString& table);
    QStringList fieldNames(const QString& table);
    // type: "DATETIME", "TEXT", "INTEGER", ... (added as the last field)
    void addField(const QString& table, const QString& field, const QString& type);

    // "ok" when PRAGMA integrity_check finds nothing wrong, else its findings.
    QString integrityCheck();
    // The same for PRAGMA quick_check: every page read, no index matched
    // against its table (a fraction of the time on a large file).
    QString quickCheck();

    sqlite3* handle() const;

private:
    // Steps a statement of the connection's own cache (platform/db_rows.h).
    friend void forEachRow(Database&, const QString&, const QVariantList&,
                           const std::function<void(const class RowView&)>&);
    Database();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A statement prepared once and stepped many times, for the loops where
// preparing it again or copying every value would cost: a walk through every
// row of a large table, or one row written after another. The SQL is the
// engine's own (no Jet forms). Lives no longer than its connection.
class Statement {
public:
    // Raises kErrSql when the statement does not prepare.
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int columnCount() const;
    QByteArray columnName(int index) const;
    // Steps to the next row: false past the last; raises 3000 when the
    // engine fails.
    bool next();
    // The current row's values: the stored text as UTF-8 (a number as its
    // digits), valid until the next step; Null reads as a null view.
    bool isNull(int index) const;
    QByteArrayView text(int index) const;
    qint64 int64(int index) const;

    // Values bound to the "?" (1-based), read by run() without a copy: they
    // must live until run() returns.
    void bindNull(int index);
    void bindInt64(int index, qint64 value);
    void bindText(int index, QByteArrayView utf8);
    // Runs a statement that returns no rows with the values bound, then
    // clears them: whether a row changed. A full disk or a failed write
    // raises kErrDiskFull, other failures 3000.
    bool run();

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Commits on commit(); rolls back when left without it.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.beginTrans(); }
    ~Transaction() {
        if (!done_) {
            try {
                db_.rollbackTrans();
            } catch (...) {
            }
        }
    }
    void commit() {
        db_.commitTrans();
        done_ = true;
    }

private:
    Database& db_;
    bool done_ = false;
};

// Local date text as stored: "YYYY-MM-DD HH:MM:SS".
QString dateTimeToStored(const QDateTime& dt);
// Reads a stored date (also "YYYY-MM-DD", "YYYY/MM/DD[ hh:mm[:ss]]");
// invalid when it is none.
QDateTime storedToDateTime(const QString& text);

}  // namespace platform
