// The database engine: opening and its errors, locks, encryption, password
// changes, compaction, transactions, recordsets and value binding.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

#include "platform/db.h"
#include "platform/db_rows.h"

using platform::Database;
using platform::Error;
using platform::OpenMode;

namespace {

// Runs f and returns the number of the platform::Error it raises (0 if none).
long errorOf(const std::function<void()>& f) {
    // Catches platform::Error alone; another kind of exception passes through and fails the test.
    // Since 0 stands for no error, a call that wrongly succeeds also fails the comparison with the
    // expected number.
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

// A file that cannot be opened reads as empty bytes, just like an empty one, so the tests check
// for absence with QFile::exists().
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open ends
// this helper, not the test that called it.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray randomBytes(int n) {
    QByteArray b(n, '\0');
    // The fixed seed gives the same bytes on each run, so what opening makes of the random files
    // does not vary.
    QRandomGenerator gen(42);
    for (char& c : b) c = static_cast<char>(gen.bounded(256));
    return b;
}

// GoogleTest builds a new fixture for each test, so each has its own folder. The connections are
// locals of the test body and close before the folder is removed.
class DbTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // An item store with the given titles (item_content is a longer text).
    QString makeStore(const QString& name, const QString& password, const QStringList& titles) {
        const QString p = path(name);
        Database::createItemStore(p, password);
        auto db = Database::open(p, password);
        // One transaction for the rows, declared after db so that it ends before the connection
        // closes. When the function returns, its lock on the file is gone and the caller may open
        // it exclusively.
        platform::Transaction t(*db);
        for (const QString& title : titles)
            db->execute("insert into repos (collection, cat, item_title, item_content) values (?,?,?,?)",
                        {"col", "cat", title, QString("content of %1 ").arg(title).repeated(20)});
        t.commit();
        return p;
    }

    static QStringList titles(Database& db) {
        QStringList out;
        // Ordering by item_nr gives the order of insertion, so the result can be compared directly
        // with the list passed to makeStore().
        auto rs = db.openRecordset("select item_title from repos order by item_nr");
        for (; !rs->eof(); rs->moveNext()) out << rs->text("item_title");
        return out;
    }
};

// In a new store these get item_nr 1 to 5, which later tests rely on: "Beta" is 2, "Délta" 4 and
// "epsilon" 5. The accented title also checks the text encoding on the way in and out.
const QStringList kTitles = {"alpha", "Beta", "gamma", "Délta", "epsilon"};

TEST_F(DbTest, CreatesTheItemStoreAndOpensAndCloses) {
    const QString p = makeStore("store.db", {}, {});
    auto db = Database::open(p);
    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(db->path(), p);
    EXPECT_FALSE(db->hasPassword());
    EXPECT_FALSE(db->isExclusive());
    // The comparison covers the order of the columns as well as their names.
    EXPECT_EQ(db->fieldNames("repos"),
              QStringList({"item_nr", "collection", "cat", "mark", "item_id", "seq", "item_title", "item_content",
                           "date_expiry", "date_remind", "date_notified", "date_ref"}));
    EXPECT_EQ(db->fieldNames("cat_seq"), QStringList({"collection", "cat", "seq"}));
    EXPECT_EQ(db->fieldNames("gen_params"), QStringList({"param", "value"}));
    EXPECT_EQ(db->fieldNames("map_params"), QStringList({"colcat", "param", "value"}));
    EXPECT_TRUE(db->tableExists("REPOS"));
    EXPECT_FALSE(db->tableExists("nothing"));
    // SQLite stores no SQL text for the indexes it makes itself for keys and unique columns, so
    // the condition counts just those created by a statement.
    EXPECT_EQ(db->scalar("select count(*) from sqlite_master where type = 'index' and sql is not null").toLongLong(), 8);
    EXPECT_EQ(db->scalar("select count(*) from sqlite_master where name = 'repos_mark'").toLongLong(), 1);
    EXPECT_EQ(db->scalar("pragma journal_mode").toString(), "delete");
    // 2 is SQLite's FULL: it syncs the file at each critical moment of a commit.
    EXPECT_EQ(db->scalar("pragma synchronous").toLongLong(), 2);
    db->useSessionCache();
    // SQLite takes a negative cache_size as KiB and a positive one as a number of pages, hence the
    // minus sign.
    EXPECT_EQ(db->scalar("pragma cache_size").toLongLong(), -platform::kSessionCacheKiB);
    EXPECT_EQ(db->integrityCheck(), "ok");

    // Parameter rows may repeat; text keys ignore case.
    db->execute("insert into gen_params (param, value) values ('Colour', '1')");
    db->execute("insert into gen_params (param, value) values ('colour', '2')");
    EXPECT_EQ(db->scalar("select count(*) from gen_params where param = 'COLOUR'").toLongLong(), 2);

    db->close();
    EXPECT_FALSE(db->isOpen());
    // A closed connection raises an ordinary error when used, so callers can handle it like other
    // failures.
    EXPECT_EQ(errorOf([&] { db->execute("select 1"); }), platform::kErrGeneral);

    const QByteArray before = readAll(p);
    // Creating a store over an existing file is refused. The comparison of the bytes shows that
    // the refusal comes before anything is written.
    EXPECT_EQ(errorOf([&] { Database::createItemStore(p); }), platform::kErrGeneral);
    EXPECT_EQ(readAll(p), before);
}

// What a reader that keeps rows asks of the connection: whether it wrote or
// holds a transaction meanwhile, and which columns a query returns.
TEST_F(DbTest, ChangesTransactionsAndColumnsAsTheConnectionTellsThem) {
    auto db = Database::open(makeStore("store.db", {}, {"alpha"}));
    // The counter runs for the life of the connection, so the test compares it with a starting
    // value, not with zero.
    const qint64 before = db->totalChanges();
    EXPECT_FALSE(db->engineInTransaction());
    db->beginTrans();
    EXPECT_TRUE(db->engineInTransaction());
    db->execute("update repos set cat = 'x'");
    db->execute("update repos set cat = 'x' where 1 = 0");
    db->commitTrans();
    // The store has one row: the first update changes it and adds 1, the second matches no row and
    // adds nothing.
    EXPECT_EQ(db->totalChanges(), before + 1);
    EXPECT_FALSE(db->engineInTransaction());
    EXPECT_EQ(db->columnNames("select item_title, cat as Category from repos where item_title like 'a*'"),
              QStringList({"item_title", "Category"}));
    // A query that cannot be prepared gives an empty list here, where execute() and
    // openRecordset() raise kErrSql.
    EXPECT_TRUE(db->columnNames("select nothing from nowhere").isEmpty());
    db->close();
    // After close() these three answer with zero, false and an empty list instead of raising as
    // execute() does.
    EXPECT_EQ(db->totalChanges(), 0);
    EXPECT_FALSE(db->engineInTransaction());
    EXPECT_TRUE(db->columnNames("select 1").isEmpty());
}

// A statement prepared once: rows written one after another with values
// bound as they stand (a row that is ignored changes nothing), then walked
// back as stored text.
TEST_F(DbTest, APreparedStatementWritesAndWalksRows) {
    auto db = Database::open(makeStore("store.db", {}, {}));
    // Preparing happens in the constructor, so a bad query raises there and no statement object
    // comes into being.
    EXPECT_EQ(errorOf([&] { platform::Statement(*db, "select nothing from nowhere"); }), platform::kErrSql);
    {
        platform::Statement insert(*db, "insert or ignore into repos (item_nr, item_title, cat) values (?, ?, ?)");
        const QByteArray title = QString("Délta 'x'").toUtf8();
        // Bound values are numbered from 1, while the columns read back through walk below are
        // numbered from 0.
        insert.bindInt64(1, 7);
        insert.bindText(2, title);
        insert.bindNull(3);
        EXPECT_TRUE(insert.run());
        insert.bindInt64(1, 7);  // the same key: ignored
        insert.bindText(2, QByteArrayView("other"));
        // run() tells whether a row was written. Key 7 is taken, "or ignore" skips the row, and
        // the result is false without an error.
        EXPECT_FALSE(insert.run());
        insert.bindInt64(1, 8);  // the bindings of the last row are gone
        EXPECT_TRUE(insert.run());
    }
    platform::Statement walk(*db, "select item_nr, item_title, cat from repos order by item_nr");
    EXPECT_EQ(walk.columnCount(), 3);
    EXPECT_EQ(walk.columnName(1), QByteArray("item_title"));
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(walk.int64(0), 7);
    // text() gives the stored UTF-8 bytes, so the caller decodes them.
    EXPECT_EQ(QString::fromUtf8(walk.text(1)), "Délta 'x'");
    EXPECT_TRUE(walk.isNull(2));
    // A Null column gives a null view, which keeps it apart from an empty text.
    EXPECT_TRUE(walk.text(2).isNull());
    ASSERT_TRUE(walk.next());
    // The same column that was read as a number above can be read as text: key 8 comes back as its
    // digits.
    EXPECT_EQ(walk.text(0), QByteArrayView("8"));
    // "other" was bound for the ignored row. Null here shows that it did not leak into the next
    // row.
    EXPECT_TRUE(walk.isNull(1));
    EXPECT_FALSE(walk.next());
}

TEST_F(DbTest, MissingFileIsNotCreated) {
    const QString p = path("missing.db");
    EXPECT_EQ(errorOf([&] { Database::open(p); }), platform::kErrFileNotFound);
    // Opening exclusively must not create the file either, although it asks for more than a shared
    // open.
    EXPECT_EQ(errorOf([&] { Database::open(p, "pw", OpenMode{true, false}); }), platform::kErrFileNotFound);
    // A missing folder gives the same error as a missing file, so callers have one case to handle.
    EXPECT_EQ(errorOf([&] { Database::open(path("nofolder/x.db")); }), platform::kErrFileNotFound);
    EXPECT_FALSE(QFile::exists(p));
}

TEST_F(DbTest, PasswordConditionsAndDuplicateKeyAreToldApart) {
    const QString enc = makeStore("enc.db", "secret", kTitles);
    const QString plain = makeStore("plain.db", {}, kTitles);

    // No password and a wrong password give different numbers, so a caller can ask for one or say
    // that the one given is wrong. "Secret" fails against "secret": case counts.
    EXPECT_EQ(errorOf([&] { Database::open(enc); }), platform::kErrInvalidArgument);
    EXPECT_EQ(errorOf([&] { Database::open(enc, "Secret"); }), platform::kErrBadPassword);
    auto db = Database::open(enc, "secret");
    EXPECT_TRUE(db->hasPassword());
    EXPECT_EQ(titles(*db), kTitles);

    // A password given for a plain file is not needed.
    auto p = Database::open(plain, "whatever");
    EXPECT_FALSE(p->hasPassword());
    EXPECT_EQ(titles(*p), kTitles);

    // Written out instead of using errorOf() because the text of the error is checked as well as
    // its number.
    try {
        db->execute("insert into repos (item_nr, item_title) values (1, 'again')");
        FAIL() << "duplicate key accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), platform::kErrDuplicateKey);
        EXPECT_TRUE(e.description().contains("repos.item_nr")) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains("secret"));
    }
    // The five titles differ, so the index can be built. After that "ALPHA" collides with "alpha",
    // because the column compares without regard to case.
    db->execute("create unique index u_title on repos (item_title)");
    EXPECT_EQ(errorOf([&] { db->execute("insert into repos (item_title) values ('ALPHA')"); }),
              platform::kErrDuplicateKey);
}

TEST_F(DbTest, BrokenFilesGiveAnErrorAndStayUnchanged) {
    QStringList many;
    // 300 rows make the file larger than 16 pages of 4096 bytes, so half of it is still many whole
    // pages.
    for (int i = 0; i < 300; ++i) many << QString("title %1").arg(i);
    const QString plain = makeStore("plain.db", {}, many);
    const QString enc = makeStore("enc.db", "pw", many);
    auto truncated = [&](const QString& src, const QString& name) {
        QByteArray b = readAll(src);
        // EXPECT rather than ASSERT: the lambda returns a value, and the bare return of an ASSERT
        // would not compile in it.
        EXPECT_GT(b.size(), 16 * 4096);
        // Integer division rounds half the size down to a page boundary: 100000 bytes give 50000,
        // then 12 pages, 49152 bytes. The cut file still has a length that a database may have, so
        // the length alone does not give it away.
        writeAll(path(name), b.left(b.size() / 2 / 4096 * 4096));
        return path(name);
    };
    struct Case {
        QString file;
        QString password;
        long expected;
    };
    // Three whole pages without a readable header look just like an encrypted file, so the answer
    // is about the password and not about the format.
    writeAll(path("random.db"), randomBytes(3 * 4096));
    // 1000 bytes are not a whole number of pages, so the file is no database whether or not a
    // password is given.
    writeAll(path("odd.db"), randomBytes(1000));
    writeAll(path("empty.db"), QByteArray());
    writeAll(path("text.db"), QByteArray("just some text\n").repeated(100));
    const std::vector<Case> cases = {
        {path("random.db"), "", platform::kErrInvalidArgument},  // could be a protected file
        {path("random.db"), "pw", platform::kErrBadPassword},
        {path("odd.db"), "", platform::kErrNotADatabase},
        {path("odd.db"), "pw", platform::kErrNotADatabase},
        {path("empty.db"), "", platform::kErrNotADatabase},
        {path("text.db"), "", platform::kErrNotADatabase},
        {truncated(plain, "plain-cut.db"), "", platform::kErrNotADatabase},
        {truncated(enc, "enc-cut.db"), "pw", platform::kErrNotADatabase},
    };
    for (const Case& c : cases) {
        const QByteArray before = readAll(c.file);
        // The verdict must not depend on the mode of opening, so each file is tried shared and
        // exclusive.
        for (bool exclusive : {false, true})
            EXPECT_EQ(errorOf([&] { Database::open(c.file, c.password, OpenMode{exclusive, false}); }), c.expected)
                << c.file.toStdString() << " / " << c.password.toStdString();
        EXPECT_EQ(readAll(c.file), before) << c.file.toStdString();
        // A journal left behind would show that the failed open had started to change the file.
        EXPECT_FALSE(QFile::exists(c.file + "-journal"));
    }
}

TEST_F(DbTest, ExclusiveAndSharedOpensConflict) {
    const QString p = makeStore("store.db", {}, kTitles);
    {
        // The braces limit the life of this connection; its lock must be gone before the shared
        // opens below.
        auto ex = Database::open(p, {}, OpenMode{true, false});
        EXPECT_TRUE(ex->isExclusive());
        EXPECT_EQ(errorOf([&] { Database::open(p); }), platform::kErrFileInUse);
        EXPECT_EQ(errorOf([&] { Database::open(p, {}, OpenMode{false, true}); }), platform::kErrFileInUse);
        // A connection gets no special treatment from its own exclusive lock: a second one in the
        // same process is refused like a stranger.
        EXPECT_EQ(errorOf([&] { ex->openAnother(); }), platform::kErrFileInUse);
        // Another program honouring the lock is kept out as well.
        EXPECT_EQ(QProcess::execute("flock", {"-n", "-s", p, "true"}), 1);
    }
    auto a = Database::open(p);
    // A read-only connection takes part in the shared lock too, which the steps after a.reset()
    // depend on.
    auto b = a->openAnother(OpenMode{false, true});
    EXPECT_EQ(titles(*b), kTitles);
    EXPECT_EQ(errorOf([&] { Database::open(p, {}, OpenMode{true, false}); }), platform::kErrFileInUse);
    // With -n, flock gives up at once with status 1 if it cannot have the lock. Refusing -x while
    // granting -s shows that a and b hold a shared lock on the file.
    EXPECT_EQ(QProcess::execute("flock", {"-n", "-x", p, "true"}), 1);
    EXPECT_EQ(QProcess::execute("flock", {"-n", "-s", p, "true"}), 0);
    // One shared holder is enough to keep an exclusive open out, even the read-only b. After b has
    // gone as well, the open succeeds.
    a.reset();
    EXPECT_EQ(errorOf([&] { Database::open(p, {}, OpenMode{true, false}); }), platform::kErrFileInUse);
    b.reset();
    EXPECT_NO_THROW(Database::open(p, {}, OpenMode{true, false}));

    // A lock held by another process.
    QProcess holder;  // cat runs, and echoes, only once flock holds the lock
    holder.start("flock", {"-x", p, "cat"});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("held\n");
    // The echoed line proves that the lock is held. Waiting for the process to start would not be
    // enough, since flock might not have locked yet.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    EXPECT_EQ(errorOf([&] { Database::open(p); }), platform::kErrFileInUse);
    // End of input ends cat, then flock, and the lock goes with the process. Waiting for the
    // finish keeps the next open from coming too early.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_NO_THROW(Database::open(p));
}

TEST_F(DbTest, BusyDatabaseGives3008) {
    const QString p = makeStore("store.db", {}, kTitles);
    auto a = Database::open(p);
    auto b = a->openAnother();
    // Limits how long b waits for a lock to 50 ms, so the insert that must fail returns quickly.
    sqlite3_busy_timeout(b->handle(), 50);
    a->beginTrans();
    // The first write in the transaction takes SQLite's write lock, and it stays until the commit.
    // The insert through b therefore fails meanwhile.
    a->execute("insert into repos (item_title) values ('held')");
    EXPECT_EQ(errorOf([&] { b->execute("insert into repos (item_title) values ('waits')"); }),
              platform::kErrDatabaseLocked);
    a->commitTrans();
    // Once a has committed, the same statement passes; execute() returns the number of rows it
    // changed.
    EXPECT_EQ(b->execute("insert into repos (item_title) values ('waits')"), 1);
}

// Runs f with writes limited to files of at most limit bytes (the system
// refuses the rest) and returns the number of the error raised.
long errorUnderFileSizeLimit(off_t limit, const std::function<void()>& f) {
    struct sigaction ignore {}, old {};
    // The default action of SIGXFSZ ends the process. When it is ignored, the write that goes past
    // the limit fails with an error instead, and that error is what the tests need.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = static_cast<rlim_t>(limit);
    setrlimit(RLIMIT_FSIZE, &small);
    // errorOf() turns the raised error into a number, so control reaches the two calls that put
    // the limit and the signal handling back.
    long number = errorOf(f);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    return number;
}

// Failed writes give 3035 and leave every file whole: the store keeps its
// committed rows, a failed copy or password change leaves nothing behind.
TEST_F(DbTest, FailedWritesGive3035AndKeepTheFiles) {
    const QString p = makeStore("store.db", {}, kTitles);
    const qint64 size = QFileInfo(p).size();
    auto db = Database::open(p);
    const QString big(4000, QChar('x'));
    // 200 rows of 4000 characters need about 800000 bytes, while the limit leaves 65536 above the
    // present size. The transaction cannot fit, whether the write fails at an insert or at the
    // commit.
    EXPECT_EQ(errorUnderFileSizeLimit(size + 64 * 1024,
                                      [&] {
                                          platform::Transaction t(*db);
                                          for (int i = 0; i < 200; ++i)
                                              db->execute("insert into repos (item_title, item_content) values "
                                                          "('big', ?)",
                                                          {big});
                                          t.commit();
                                      }),
              platform::kErrDiskFull);
    // The error left the block before a successful commit, so the destructor of Transaction must
    // have rolled back.
    EXPECT_FALSE(db->inTransaction());
    // changePassword() is refused while another connection has the file open, so this one has to
    // go before the next steps.
    db.reset();

    const QByteArray before = readAll(p);
    // 8192 bytes are two pages, too few for the tables and indexes of a store, so the copy fails
    // partway.
    EXPECT_EQ(errorUnderFileSizeLimit(8192, [&] { Database::compact(p, path("copy.db"), {}); }),
              platform::kErrDiskFull);
    EXPECT_FALSE(QFile::exists(path("copy.db")));
    EXPECT_EQ(errorUnderFileSizeLimit(8192, [&] { Database::changePassword(p, {}, "pw"); }), platform::kErrDiskFull);
    // The password change works through a file with this suffix. It must be gone after a failure,
    // and the original must be byte for byte as before.
    EXPECT_FALSE(QFile::exists(p + ".pwtmp"));
    EXPECT_EQ(readAll(p), before);

    auto again = Database::open(p);
    EXPECT_EQ(again->integrityCheck(), "ok");
    EXPECT_EQ(titles(*again), kTitles);
}

TEST_F(DbTest, ProtectedFileIsReallyEncrypted) {
    const QString marker = "MarkerTitleXyzzy";
    const QString enc = makeStore("enc.db", "pw", {marker});
    const QString plain = makeStore("plain.db", {}, {marker});
    EXPECT_TRUE(readAll(plain).contains(marker.toUtf8()));  // the probe works
    EXPECT_TRUE(Database::isPlainFile(plain));
    const QByteArray bytes = readAll(enc);
    EXPECT_FALSE(bytes.contains(marker.toUtf8()));
    // Each unencrypted SQLite file starts with this text, so even the fixed header has to be
    // unreadable in a protected store.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(Database::isPlainFile(enc));
    // A missing file is not plain either, so a false answer does not by itself mean that the file
    // is encrypted.
    EXPECT_FALSE(Database::isPlainFile(path("missing.db")));
    EXPECT_EQ(bytes.size() % 4096, 0);
}

// The raw key this layer derives and SQLCipher's own passphrase handling
// (cipher_page_size 4096, kdf_iter 256000) open the same files.
TEST_F(DbTest, KeyMatchesSqlCipherPassphrase) {
    // Returns the handle through a pointer because the ASSERT macros need a function that returns
    // void.
    auto passphraseDb = [](const QString& file, sqlite3** db) {
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        // The key is given before the database is first read. strlen counts bytes: the eight
        // letters make nine bytes in UTF-8, since ä takes two.
        ASSERT_EQ(sqlite3_key(*db, "pässword", int(strlen("pässword"))), SQLITE_OK);
        // These settings have to follow the key and come before the first access, because
        // SQLCipher derives the key and reads the first page at that point.
        ASSERT_EQ(sqlite3_exec(*db, "PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 256000;", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
    };
    // Made with the passphrase, opened here.
    const QString made = path("made.db");
    sqlite3* db = nullptr;
    passphraseDb(made, &db);
    ASSERT_EQ(sqlite3_exec(db, "create table t(a); insert into t values ('hello');", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The Database is a temporary that closes at the end of the statement. Reading the row back
    // shows that the derived key opens pages written with the passphrase.
    EXPECT_EQ(Database::open(made, "pässword")->scalar("select a from t").toString(), "hello");

    // Made here, opened with the passphrase.
    const QString store = makeStore("store.db", "pässword", kTitles);
    db = nullptr;
    passphraseDb(store, &db);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select count(*) from repos", -1, &st, nullptr), SQLITE_OK);
    // Stepping reads and decrypts real pages, so a wrong key would show here at the latest.
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), kTitles.size());
    sqlite3_finalize(st);
    sqlite3_close(db);

    // And with the command-line tool.
    const QString tool = QStandardPaths::findExecutable("sqlcipher");
    // Skipping ends the test at this point. The checks above have run by then, so the part that
    // needs the tool stays last.
    if (tool.isEmpty()) GTEST_SKIP() << "no sqlcipher tool";
    QProcess cli;
    cli.start(tool, {store});
    ASSERT_TRUE(cli.waitForStarted());
    cli.write("PRAGMA key='pässword'; PRAGMA cipher_page_size=4096; PRAGMA kdf_iter=256000;\n"
              "select count(*) from sqlite_master where type='table';\n");
    // The end of input makes the tool finish; without it the wait below would run into its time
    // limit.
    cli.closeWriteChannel();
    ASSERT_TRUE(cli.waitForFinished());
    EXPECT_EQ(cli.readAllStandardOutput().trimmed(), "5");  // four tables and sqlite_sequence
}

TEST_F(DbTest, PasswordRoundTripsKeepEveryRow) {
    const QString p = makeStore("store.db", {}, kTitles);
    {
        auto db = Database::open(p);
        // user_version lives in the file header, outside the tables, so it tells whether a
        // password change carries more than the rows.
        db->execute("pragma user_version = 7");
        db->execute("delete from repos where item_title = 'epsilon'");  // item_nr 5 must not come back
    }
    const QStringList kept = kTitles.mid(0, 4);
    // Opens the file afresh and closes it on return. A connection left open would make the next
    // changePassword() fail with kErrFileInUse.
    auto check = [&](const QString& password) {
        auto db = Database::open(p, password);
        EXPECT_EQ(db->hasPassword(), !password.isEmpty());
        EXPECT_EQ(titles(*db), kept);
        EXPECT_EQ(db->scalar("pragma user_version").toLongLong(), 7);
        EXPECT_EQ(db->integrityCheck(), "ok");
        EXPECT_FALSE(QFile::exists(p + ".pwtmp"));
    };

    // The three changes cover each direction: plain to protected, one password to another, and
    // back to plain.
    Database::changePassword(p, {}, "first");
    EXPECT_FALSE(Database::isPlainFile(p));
    check("first");
    EXPECT_EQ(errorOf([&] { Database::open(p); }), platform::kErrInvalidArgument);

    Database::changePassword(p, "first", "second");
    check("second");
    // The old password must stop working once the new one is in force.
    EXPECT_EQ(errorOf([&] { Database::open(p, "first"); }), platform::kErrBadPassword);

    Database::changePassword(p, "second", {});
    EXPECT_TRUE(Database::isPlainFile(p));
    check({});

    auto db = Database::open(p);
    db->execute("insert into repos (item_title) values ('zeta')");
    // The key counter stood at 5 before the deletion. Had one of the three changes lost it, the
    // next key would be 5 again, the number of the deleted item.
    EXPECT_EQ(db->lastInsertId(), 6);
}

TEST_F(DbTest, FailedPasswordChangesLeaveTheFileUnchanged) {
    const QString p = makeStore("store.db", "right", kTitles);
    const QByteArray before = readAll(p);
    EXPECT_EQ(errorOf([&] { Database::changePassword(p, "wrong", "new"); }), platform::kErrBadPassword);
    EXPECT_EQ(errorOf([&] { Database::changePassword(p, "wrong", {}); }), platform::kErrBadPassword);
    // An empty old password on a protected file gives the same number as opening it without a
    // password, not kErrBadPassword.
    EXPECT_EQ(errorOf([&] { Database::changePassword(p, {}, "new"); }), platform::kErrInvalidArgument);
    {
        // Even a read-only shared connection blocks the change, since the file has to be free of
        // other users. The current password is right here, so the lock is the reason for the
        // refusal.
        auto other = Database::open(p, "right", OpenMode{false, true});
        EXPECT_EQ(errorOf([&] { Database::changePassword(p, "right", "new"); }), platform::kErrFileInUse);
        EXPECT_EQ(errorOf([&] { Database::changePassword(p, "right", {}); }), platform::kErrFileInUse);
    }
    EXPECT_EQ(readAll(p), before);
    EXPECT_FALSE(QFile::exists(p + ".pwtmp"));
    EXPECT_EQ(errorOf([&] { Database::changePassword(path("missing.db"), {}, "x"); }), platform::kErrFileNotFound);
}

TEST_F(DbTest, CompactKeepsRowsAndKey) {
    // The password is also the prefix of the file names, so the two rounds use "src.db" and
    // "pwsrc.db" in the same folder without meeting.
    for (const QString& password : {QString(), QString("pw")}) {
        SCOPED_TRACE(password.toStdString());
        const QString src = makeStore(password + "src.db", password, kTitles);
        {
            auto db = Database::open(src, password);
            db->execute("pragma user_version = 3");
            // The highest key is deleted before compaction. If the copy worked out its counter
            // from the remaining rows, the next key would be 5 and not 6.
            db->execute("delete from repos where item_nr = 5");
        }
        const QByteArray srcBytes = readAll(src);
        const QString dst = path(password + "dst.db");
        Database::compact(src, dst, password);
        EXPECT_EQ(readAll(src), srcBytes);
        // The copy keeps the protection of its source: plain stays plain and protected stays
        // protected.
        EXPECT_EQ(Database::isPlainFile(dst), password.isEmpty());
        {
            auto db = Database::open(dst, password);
            EXPECT_EQ(titles(*db), kTitles.mid(0, 4));
            EXPECT_EQ(db->scalar("pragma user_version").toLongLong(), 3);
            EXPECT_EQ(db->fieldNames("repos").size(), 12);
            db->execute("insert into repos (item_title) values ('new')");
            EXPECT_EQ(db->lastInsertId(), 6);  // the counter survives
            EXPECT_EQ(db->integrityCheck(), "ok");
        }
        // An existing destination is refused and left alone.
        const QByteArray dstBytes = readAll(dst);
        EXPECT_EQ(errorOf([&] { Database::compact(src, dst, password); }), platform::kErrGeneral);
        EXPECT_EQ(readAll(dst), dstBytes);
    }
    // The protected source from the second round of the loop, used again here.
    const QString enc = path("pwsrc.db");
    EXPECT_EQ(errorOf([&] { Database::compact(enc, path("wrong.db"), "nope"); }), platform::kErrBadPassword);
    // With the wrong password nothing may be left at the destination, or a later attempt would be
    // refused because the file exists.
    EXPECT_FALSE(QFile::exists(path("wrong.db")));
    EXPECT_EQ(errorOf([&] { Database::compact(path("missing.db"), path("m.db"), {}); }), platform::kErrFileNotFound);
    EXPECT_FALSE(QFile::exists(path("m.db")));
}

// The copies the opening and the password change make: under another
// password (never under the old one on the way), and from the connection
// that holds the file's lock while nobody else may open it.
TEST_F(DbTest, CopiesUnderANewPasswordOrFromTheHolderOfTheLock) {
    // An empty string means no password, on either side.
    struct Case {
        QString from, to;
    };
    // Adding, replacing and removing a password are tried in turn. The names of the files contain
    // both passwords, as in "old-new-src.db", so the cases do not collide.
    for (const Case& c : {Case{"", "new"}, Case{"old", "new"}, Case{"old", ""}}) {
        SCOPED_TRACE((c.from + " -> " + c.to).toStdString());
        const QString src = makeStore(c.from + "-" + c.to + "-src.db", c.from, kTitles);
        const QByteArray before = readAll(src);
        const QString dst = path(c.from + "-" + c.to + "-dst.db");
        Database::copyWithPassword(src, dst, c.from, c.to);
        EXPECT_EQ(readAll(src), before);
        EXPECT_EQ(Database::isPlainFile(dst), c.to.isEmpty());
        auto db = Database::open(dst, c.to);
        EXPECT_EQ(titles(*db), kTitles);
        EXPECT_EQ(db->integrityCheck(), "ok");
    }

    const QString src = makeStore("held.db", "pw", kTitles);
    // An exclusive holder makes a copy through a second connection impossible, so writeCopy() has
    // to work through the connection that already has the lock.
    auto holder = Database::open(src, "pw", OpenMode{true, false});
    EXPECT_EQ(errorOf([&] { Database::open(src, "pw"); }), platform::kErrFileInUse);
    holder->writeCopy(path("held-copy.db"));
    // writeCopy() is given no password: the copy opens under the one the holder was opened with.
    EXPECT_EQ(titles(*Database::open(path("held-copy.db"), "pw")), kTitles);
    // Refused: an existing destination, a copy inside a transaction.
    EXPECT_EQ(errorOf([&] { holder->writeCopy(path("held-copy.db")); }), platform::kErrGeneral);
    holder->beginTrans();
    EXPECT_EQ(errorOf([&] { holder->writeCopy(path("in-trans.db")); }), platform::kErrGeneral);
    holder->rollbackTrans();
    // The refusal inside the transaction must come before the destination is created.
    EXPECT_FALSE(QFile::exists(path("in-trans.db")));
    // A full disk leaves no copy.
    EXPECT_EQ(errorUnderFileSizeLimit(8192, [&] { holder->writeCopy(path("full.db")); }), platform::kErrDiskFull);
    EXPECT_FALSE(QFile::exists(path("full.db")));
}

TEST_F(DbTest, AddFieldPutsTheFieldLast) {
    const QString p = makeStore("store.db", {}, kTitles);
    auto db = Database::open(p);
    db->addField("repos", "date_extra", "DATETIME");
    EXPECT_EQ(db->fieldNames("repos").last(), "date_extra");
    auto rs = db->openRecordset("select * from repos");
    EXPECT_EQ(rs->fieldName(rs->fieldCount() - 1), "date_extra");
    // Rows that existed before the field was added hold Null in it. The name is found whatever its
    // case.
    EXPECT_TRUE(rs->isNull("DATE_EXTRA"));
    // The type goes into the statement as text, so a type that carries a second statement has to
    // be refused. The check of the table at the end shows that the second one did not run.
    EXPECT_EQ(errorOf([&] { db->addField("repos", "x", "TEXT; drop table repos"); }), platform::kErrSql);
    EXPECT_EQ(errorOf([&] { db->addField("repos", "date_extra", "TEXT"); }), platform::kErrSql);
    EXPECT_TRUE(db->tableExists("repos"));
}

TEST_F(DbTest, NestedTransactionsCommitAndRollBack) {
    const QString p = makeStore("store.db", {}, {});
    auto db = Database::open(p);
    auto count = [&] { return db->scalar("select count(*) from repos").toLongLong(); };
    auto add = [&](const QString& t) { db->execute("insert into repos (item_title) values (?)", {t}); };

    // Levels are counted: an inner commit or rollback settles its own level, and only the
    // outermost commit makes the rows visible to others.
    db->beginTrans();
    add("a");
    db->beginTrans();
    add("b");
    db->rollbackTrans();  // the inner level only
    // Rolling back the inner level takes "b" away but leaves the outer transaction open with "a"
    // in it.
    EXPECT_TRUE(db->inTransaction());
    db->beginTrans();
    add("c");
    db->commitTrans();
    EXPECT_TRUE(db->inTransaction());
    // Not visible to another connection before the outer commit.
    auto other = db->openAnother(OpenMode{false, true});
    EXPECT_EQ(other->scalar("select count(*) from repos").toLongLong(), 0);
    db->commitTrans();
    EXPECT_FALSE(db->inTransaction());
    // "a" and "c" arrive together. "b" is missing because its own level was rolled back.
    EXPECT_EQ(other->scalar("select group_concat(item_title, '') from repos").toString(), "ac");

    db->beginTrans();
    add("d");
    db->beginTrans();
    add("e");
    // This commit is provisional: the outer rollback that follows takes "e" away together with
    // "d", so the count stays 2.
    db->commitTrans();
    db->rollbackTrans();
    EXPECT_EQ(count(), 2);

    {
        platform::Transaction t(*db);
        add("f");
    }  // left without commit
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(db->inTransaction());
    // With no transaction open, commit and rollback both raise this number instead of passing
    // silently.
    EXPECT_EQ(errorOf([&] { db->commitTrans(); }), 3034);
    EXPECT_EQ(errorOf([&] { db->rollbackTrans(); }), 3034);
}

TEST_F(DbTest, RecordsetNavigation) {
    const QString p = makeStore("store.db", {}, kTitles);
    auto db = Database::open(p);
    // Item 1 is left out, so positions 0 to 3 hold items 2 to 5, "Beta" to "epsilon".
    auto rs = db->openRecordset("select item_nr, item_title as Title from repos where item_nr > ? order by item_nr",
                                {1});
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(rs->fieldCount(), 2);
    EXPECT_EQ(rs->fieldName(1), "Title");
    EXPECT_EQ(rs->fieldIndex("TITLE"), 1);
    // A field is known by its name in the result. Once item_title is renamed to Title, the
    // original name is not found and gives -1.
    EXPECT_EQ(rs->fieldIndex("item_title"), -1);
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(rs->absolutePosition(), 0);
    EXPECT_EQ(rs->value("title").toString(), "Beta");
    EXPECT_EQ(rs->value(0), QVariant(qint64(2)));
    EXPECT_EQ(errorOf([&] { rs->value("nothing"); }), platform::kErrFieldNotFound);
    EXPECT_EQ(errorOf([&] { rs->value(2); }), platform::kErrFieldNotFound);

    QStringList seen;
    for (; !rs->eof(); rs->moveNext()) seen << rs->text("title");
    EXPECT_EQ(seen, kTitles.mid(1));
    // Past the last row there is no position and no value. Reading or moving further raises an
    // error, but movePrevious() leads back to the last row.
    EXPECT_EQ(rs->absolutePosition(), -1);
    EXPECT_EQ(errorOf([&] { rs->value("title"); }), platform::kErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->moveNext(); }), platform::kErrNoCurrentRecord);
    rs->movePrevious();
    EXPECT_EQ(rs->text("title"), "epsilon");
    rs->moveFirst();
    rs->movePrevious();
    // The same state at the front: one step before the first row is allowed and sets bof(), a
    // second one raises.
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(errorOf([&] { rs->movePrevious(); }), platform::kErrNoCurrentRecord);
    rs->setAbsolutePosition(2);
    // Positions count from 0, so 2 is the third row of the result, item 4.
    EXPECT_EQ(rs->text("title"), "Délta");
    rs->moveLast();
    EXPECT_EQ(rs->absolutePosition(), 3);
    // With four rows the last position is 3, so 4 is refused and not treated as the end.
    EXPECT_EQ(errorOf([&] { rs->setAbsolutePosition(4); }), platform::kErrInvalidArgument);

    auto empty = db->openRecordset("select * from repos where 0");
    // With no rows both ends are true at once. The fields are still known, so a caller can read
    // their names without a row.
    EXPECT_TRUE(empty->eof());
    EXPECT_TRUE(empty->bof());
    EXPECT_EQ(empty->recordCount(), 0);
    EXPECT_EQ(empty->fieldCount(), 12);
    EXPECT_EQ(errorOf([&] { empty->moveFirst(); }), platform::kErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty->edit(); }), platform::kErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty->deleteCurrent(); }), platform::kErrNoCurrentRecord);
}

TEST_F(DbTest, RecordsetEditsTheTable) {
    const QString p = makeStore("store.db", {}, kTitles);
    auto db = Database::open(p);
    // A counter and a default value give the engine something to fill in, so the test can see
    // whether update() reads the finished row back.
    db->execute("create table notes (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, made TEXT DEFAULT 'today')");
    auto rs = db->openRecordset("select * from notes order by id");
    ASSERT_TRUE(rs->updatable());
    rs->addNew();
    rs->setValue("NAME", "first");
    EXPECT_EQ(rs->value("name").toString(), "first");  // the row being added
    // update() returns the key of the row written, not a number of rows. The update of item 4
    // further down returns 4.
    EXPECT_EQ(rs->update(), 1);
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value("id").toLongLong(), 1);  // counter and default read back
    EXPECT_EQ(rs->text("made"), "today");
    rs->addNew();
    rs->setValue("name", "second");
    EXPECT_EQ(rs->update(), 2);
    // The row just added becomes the current one, here the second, at position 1.
    EXPECT_EQ(rs->absolutePosition(), 1);
    // Setting a value needs edit() or addNew() first, and update() ends that state, so both calls
    // here raise.
    EXPECT_EQ(errorOf([&] { rs->setValue("name", "x"); }), 3020);
    EXPECT_EQ(errorOf([&] { rs->update(); }), 3020);
    // The comma runs addNew() first, so a new row is pending when the unknown field raises.
    // cancelUpdate() then drops it, and the count stays 2.
    EXPECT_EQ(errorOf([&] { rs->addNew(), rs->setValue("nothing", 1); }), platform::kErrFieldNotFound);
    rs->cancelUpdate();
    EXPECT_EQ(rs->recordCount(), 2);

    rs->moveFirst();
    rs->edit();
    // An invalid QVariant stands for Null and is stored as such.
    rs->setValue("name", QVariant());
    EXPECT_EQ(rs->update(), 1);
    EXPECT_TRUE(rs->isNull("name"));
    EXPECT_EQ(db->scalar("select count(*) from notes where name is null").toLongLong(), 1);

    rs->deleteCurrent();
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->text("name"), "second");  // the next row is current
    EXPECT_EQ(db->scalar("select group_concat(name) from notes").toString(), "second");

    // A filtered single-table select with an alias updates through its columns;
    // its "order by 2" still means the second field.
    auto items = db->openRecordset("select r.item_title t, r.item_nr from repos r where r.item_nr >= 3 order by 2");
    ASSERT_TRUE(items->updatable());
    EXPECT_EQ(items->value("item_nr").toLongLong(), 3);
    // The recordset holds items 3, 4 and 5, so this moves to item 4.
    items->moveNext();
    items->edit();
    // "t" is an alias; the update has to find the column item_title behind it, as the query on the
    // table below confirms.
    items->setValue("t", "changed");
    EXPECT_EQ(items->update(), 4);
    EXPECT_EQ(items->text("T"), "changed");
    EXPECT_EQ(db->scalar("select item_title from repos where item_nr = 4").toString(), "changed");
    items->moveLast();
    items->deleteCurrent();
    // The deleted row was the last, so no following row can become current and the recordset
    // stands at its end.
    EXPECT_TRUE(items->eof());
    EXPECT_EQ(items->recordCount(), 2);
    EXPECT_EQ(db->scalar("select count(*) from repos").toLongLong(), 4);

    // Editing after the connection went away raises instead of crashing.
    auto left = db->openRecordset("select * from notes");
    db->close();
    // edit() and setValue() work on the row held in memory, so they pass on a closed connection.
    // Only update() needs the database and raises.
    left->edit();
    left->setValue("name", "late");
    EXPECT_EQ(errorOf([&] { left->update(); }), platform::kErrGeneral);
}

TEST_F(DbTest, OnlySingleTableSelectsAreUpdatable) {
    const QString p = makeStore("store.db", {}, kTitles);
    auto db = Database::open(p);
    // Its cat matches that of the items from makeStore(), so the two join queries return rows and
    // the refusals below are tried on them as well.
    db->execute("insert into cat_seq (collection, cat, seq) values ('col', 'cat', 1)");
    // The third query has "from" and "join" inside a quoted text and a second table in a subquery.
    // Neither may make it count as a query over several tables.
    const std::vector<std::pair<QString, bool>> cases = {
        {"select * from repos", true},
        {"SELECT item_title FROM repos WHERE item_title LIKE 'a*' ORDER BY item_title", true},
        {"select * from repos where item_nr in (select seq from cat_seq where cat = 'from x join y')", true},
        {"select r.item_title, c.seq from repos r join cat_seq c on r.cat = c.cat", false},
        {"select r.item_title from repos r, cat_seq c where r.cat = c.cat", false},
        {"select distinct cat from repos", false},
        {"select cat, count(*) from repos group by cat", false},
        {"select count(*) from repos", false},
        {"select * from (select * from repos)", false},
        {"select item_title from repos union select cat from cat_seq", false},
        {"select 1", false},
    };
    for (const auto& [sql, updatable] : cases) {
        auto rs = db->openRecordset(sql);
        EXPECT_EQ(rs->updatable(), updatable) << sql.toStdString();
        // Without a current row, edit() and deleteCurrent() may fail for lack of a row, which
        // would say nothing about updating. So the refusals are tried where there is one.
        if (!updatable && !rs->eof()) {
            EXPECT_EQ(errorOf([&] { rs->edit(); }), platform::kErrNotUpdatable) << sql.toStdString();
            EXPECT_EQ(errorOf([&] { rs->addNew(); }), platform::kErrNotUpdatable);
            EXPECT_EQ(errorOf([&] { rs->deleteCurrent(); }), platform::kErrNotUpdatable);
            EXPECT_EQ(errorOf([&] { rs->update(); }), platform::kErrNotUpdatable);
        }
    }
    // A computed field of an updatable recordset cannot be set.
    auto rs = db->openRecordset("select item_nr, upper(item_title) as up from repos");
    // The recordset as a whole may be edited since item_nr comes from the table, so the refusal
    // comes at the computed field and not at edit().
    rs->edit();
    EXPECT_EQ(errorOf([&] { rs->setValue("up", "x"); }), platform::kErrNotUpdatable);
}

TEST_F(DbTest, BindsAndReadsValues) {
    const QString p = makeStore("store.db", {}, {});
    auto db = Database::open(p);
    // Columns without a type leave values as they were bound, so typeof() shows what the binding
    // chose and not a conversion by the column.
    db->execute("create table v (a, b, c, d, e, f, g, h)");
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 5, 9));
    // 1 shifted by 40 does not fit in 32 bits, so it shows that large integers are bound at full
    // width.
    db->execute("insert into v values (?,?,?,?,?,?,?,?)",
                {QString("text é"), 42, qint64(1) << 40, 2.5, true, when, QDate(2024, 3, 1), QVariant()});
    auto rs = db->openRecordset("select a, typeof(a), b, c, d, e, f, g, h, typeof(h) from v");
    EXPECT_EQ(rs->value(0), QVariant(QString("text é")));
    EXPECT_EQ(rs->value(1).toString(), "text");
    EXPECT_EQ(rs->value(2), QVariant(qint64(42)));
    EXPECT_EQ(rs->value(3), QVariant(qint64(1) << 40));
    EXPECT_EQ(rs->value(4), QVariant(2.5));
    // SQLite has no boolean type: true is stored as the integer 1 and comes back as one.
    EXPECT_EQ(rs->value(5), QVariant(qint64(1)));
    EXPECT_EQ(rs->value(6), QVariant(QString("2024-02-29 13:05:09")));
    EXPECT_EQ(rs->dateTime("f"), when);
    // A date without a time is stored with midnight, so it has the same form as a date with one.
    EXPECT_EQ(rs->value(7), QVariant(QString("2024-03-01 00:00:00")));
    EXPECT_FALSE(rs->value(8).isValid());
    EXPECT_EQ(rs->value(9).toString(), "null");
    // Null reads as an empty text and as an invalid date; value() and isNull() are what tell it
    // apart from an empty text.
    EXPECT_EQ(rs->text("h"), "");
    EXPECT_FALSE(rs->dateTime("h").isValid());
    // A text that is no date gives an invalid QDateTime here and raises nothing.
    EXPECT_FALSE(rs->dateTime("a").isValid());

    // An empty text is not Null.
    db->execute("insert into v (a) values (?)", {QString("")});
    auto e = db->openRecordset("select a from v where rowid = 2");
    EXPECT_FALSE(e->isNull("a"));
    EXPECT_EQ(db->scalar("select typeof(a) from v where rowid = 2").toString(), "text");
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    EXPECT_EQ(db->scalar("select x'00ff'"), QVariant(QByteArray("\x00\xff", 2)));
    // scalar() on a query without rows gives an invalid value, the same as for a Null.
    EXPECT_FALSE(db->scalar("select a from v where 0").isValid());

    // Fewer values than question marks is an error; the missing one is not taken as Null.
    EXPECT_EQ(errorOf([&] { db->execute("insert into v (a) values (?)", {}); }), platform::kErrSql);
    // execute() takes a single statement. Several go through executeScript(), which must not split
    // at the semicolon inside the quoted text that follows.
    EXPECT_EQ(errorOf([&] { db->execute("select 1; select 2"); }), platform::kErrSql);
    db->executeScript("insert into v (a) values ('s1'); insert into v (a) values ('it''s; fine');");
    EXPECT_EQ(db->scalar("select count(*) from v").toLongLong(), 4);
    // In these patterns * stands for any run of characters: the first matches "s1", the second
    // "it's; fine", which makes two changed rows.
    EXPECT_EQ(db->execute("update v set b = 1 where a like 's*' or a like 'it*'"), 2);
}

// Texts of every size, on either side of the blocks a recordset keeps its
// texts in, come back whole and in their rows, also past several megabytes.
TEST_F(DbTest, RecordsetKeepsTextsOfEverySize) {
    const QString p = makeStore("sizes.db", {}, {});
    auto db = Database::open(p);
    db->execute("create table t (n, a)");
    // The sizes sit just below, at and just above 16 KiB, and at and just above 256 KiB, with tiny
    // and empty texts between large ones. One round is about 2.4 million characters, the four
    // together about 9.6 million.
    const std::vector<int> sizes = {1, 0, 16 * 1024 - 1, 16 * 1024, 16 * 1024 + 1, 40000, 200000, 262144, 262145,
                                    700000, 5, 900000, 3};
    // The letter depends on the row, so neighbouring rows differ and a text that lands in the
    // wrong row is noticed even if its length is right. Row 0 gives "a", row 100 gives "w".
    const auto text = [](int row, int size) { return QString(QChar(u'a' + row % 26)).repeated(size); };
    platform::Transaction t(*db);
    // The key is the round times 100 plus the index of the size, so n % 100 leads back to the
    // size: row 207 has index 7, 262144 characters.
    for (int round = 0; round < 4; ++round)
        for (size_t i = 0; i < sizes.size(); ++i)
            db->execute("insert into t values (?, ?)",
                        {qint64(round * 100 + i), text(int(round * 100 + i), sizes[i])});
    t.commit();
    auto rs = db->openRecordset("select n, a from t order by n");
    int rows = 0;
    for (; !rs->eof(); rs->moveNext(), ++rows) {
        const int n = rs->value("n").toInt();
        // ASSERT stops at the first wrong row, which keeps the output from filling with texts of
        // hundreds of thousands of characters.
        ASSERT_EQ(rs->text("a"), text(n, sizes[n % 100])) << "row " << n;
    }
    // 4 rounds of 13 sizes make 52 rows. The count catches rows that are missing, which the loop
    // itself would not notice.
    EXPECT_EQ(rows, int(4 * sizes.size()));
}

TEST_F(DbTest, SqlErrorsAreMapped) {
    const QString p = makeStore("store.db", {}, kTitles);
    auto db = Database::open(p);
    EXPECT_EQ(errorOf([&] { db->execute("selec 1"); }), platform::kErrSql);
    EXPECT_EQ(errorOf([&] { db->execute("select * from nothing"); }), platform::kErrSql);
    // An error raised inside an SQL function keeps its own number and is not reported as a general
    // SQL error.
    EXPECT_EQ(errorOf([&] { db->scalar("select cvdate('no date')"); }), platform::kErrTypeMismatch);
    // The error comes out of openRecordset() itself, when the first title fails to convert, and
    // not from a later move.
    EXPECT_EQ(errorOf([&] { db->openRecordset("select * from repos where cvdate(item_title) > now()"); }),
              platform::kErrTypeMismatch);

    // Writing through a read-only connection is refused with the same number as editing a
    // recordset that cannot be updated.
    auto ro = Database::open(p, {}, OpenMode{false, true});
    EXPECT_EQ(errorOf([&] { ro->execute("delete from repos"); }), platform::kErrNotUpdatable);
    EXPECT_EQ(db->scalar("select count(*) from repos").toLongLong(), kTitles.size());
}

TEST_F(DbTest, AnotherConnectionReusesTheKey) {
    const QString p = makeStore("store.db", "pw", kTitles);
    auto db = Database::open(p, "pw");
    // No password is passed: the second connection takes over the key of the first.
    auto other = db->openAnother();
    EXPECT_TRUE(other->hasPassword());
    db->execute("insert into repos (item_title) values ('from first')");
    EXPECT_EQ(other->scalar("select count(*) from repos where item_title = 'FROM FIRST'").toLongLong(), 1);
    db->close();
    // The second connection stays usable after the first has closed, and sees the five titles and
    // the added one.
    EXPECT_EQ(titles(*other).size(), kTitles.size() + 1);
    // Once closed, a connection can no longer serve as the source of another.
    EXPECT_EQ(errorOf([&] { db->openAnother(); }), platform::kErrGeneral);
}

TEST_F(DbTest, ReopenKeepsTheKeyWithoutDerivingItAgain) {
    const QString p = makeStore("store.db", "pw", kTitles);
    auto holder = Database::open(p, "pw", platform::OpenMode{true, false});
    // Taken after the first open, so the difference further down counts just the derivations that
    // follow.
    const long derived = Database::keyDerivations();
    // A compacted copy under the same key takes the file's place meanwhile.
    const QString copy = path("copy.db");
    holder->writeCopy(copy);
    // The holder's lock belongs to the file it opened, so the path can be given to another file
    // meanwhile. reopen() must then find the copy there.
    ASSERT_TRUE(QFile::remove(p));
    ASSERT_TRUE(QFile::rename(copy, p));
    // reopen() closes the old connection and returns a new one on the same path. It is shared,
    // though the old one was exclusive.
    auto session = holder->reopen();
    EXPECT_FALSE(holder->isOpen());
    EXPECT_FALSE(session->isExclusive());
    EXPECT_TRUE(session->hasPassword());
    EXPECT_EQ(titles(*session), kTitles);
    auto other = Database::open(p, "pw");  // no longer held exclusively
    // Opening by password derives the key once. writeCopy() and reopen() used the key already
    // there and add nothing.
    EXPECT_EQ(Database::keyDerivations(), derived + 1);  // only the one just above
    // A file replaced under another key is refused, not misread.
    other->close();
    const QString foreign = makeStore("foreign.db", "another", {"x"});
    ASSERT_TRUE(QFile::remove(p));
    ASSERT_TRUE(QFile::rename(foreign, p));
    // reopen() tries the key it holds and does not ask for a password, so a store under another
    // key shows up as a wrong password.
    EXPECT_EQ(errorOf([&] { session->reopen(); }), platform::kErrBadPassword);
}

TEST(DbDates, StoredTextRoundTrips) {
    const QDateTime dt(QDate(2023, 12, 31), QTime(23, 59, 58));
    EXPECT_EQ(platform::dateTimeToStored(dt), "2023-12-31 23:59:58");
    // An invalid date becomes an empty text, and the table below shows the way back: an empty text
    // becomes an invalid date.
    EXPECT_EQ(platform::dateTimeToStored(QDateTime()), "");
    // Accepted are three separators, single digits, missing seconds, a missing time and blanks
    // around the text. A day that does not exist, hour 24, the day first, a trailing letter and
    // digits without separators give an invalid date, not an error.
    const std::vector<std::pair<QString, QDateTime>> cases = {
        {"2023-12-31 23:59:58", dt},
        {"2023-12-31", QDateTime(QDate(2023, 12, 31), QTime(0, 0))},
        {"2023/12/31", QDateTime(QDate(2023, 12, 31), QTime(0, 0))},
        {"2023.1.5 7:08", QDateTime(QDate(2023, 1, 5), QTime(7, 8))},
        {" 2024-02-29 10:00:01 ", QDateTime(QDate(2024, 2, 29), QTime(10, 0, 1))},
        {"2023-02-29", QDateTime()},
        {"2023-12-31 24:00", QDateTime()},
        {"31/12/2023", QDateTime()},
        {"2023-12-31x", QDateTime()},
        {"", QDateTime()},
        {"20231231", QDateTime()},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(platform::storedToDateTime(text), expected) << text.toStdString();
}

}  // namespace
