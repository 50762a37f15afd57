// The database layer on the shared generator's database (100,000 items, or
// ZEDOZADA_BENCH_ITEMS; plain and protected, with the indexes the opening
// adds), each connection opened as the program's session opens it (its page
// cache, its SQL dialect). Cold is the first use in a new process that opens
// the file; warm the median of five later uses in that process. Each is
// checked against the engine doing the same alone on a new connection (the
// engine's default cache, the program's SQL dialect) in the same run
// (engine_ms, ratio):
//  - BM_Open: the file opened, a protected one with its key derived from the
//    password, to its first statement; the engine: the key derived from the
//    password, the file opened, the same statement;
//  - BM_LikeScan: the items whose title or content holds a word (Jet's LIKE,
//    the reads of a global search), their numbers; the engine: the same
//    statement;
//  - BM_AllItems: every item read whole in item order; the engine: the same
//    statement.
#include <QCoreApplication>
#include <QElapsedTimer>

#include "bench/bench_support.h"
#include "bench/program_start.h"
#include "platform/db.h"

namespace {

const QString kLike = QStringLiteral("select item_nr from repos where item_title like ? or item_content like ?");
const QString kWord = QStringLiteral("*tersol*");
const QString kAll = QStringLiteral("select * from repos order by item_nr");
const QString kSchema = QStringLiteral("select count(*) from sqlite_master");

std::unique_ptr<platform::Database> sessionOpen(const QString& path, const QString& password) {
    auto db = platform::Database::open(path, password);
    db->useSessionCache();
    return db;
}

// A case in the new process: cold once, warm five times after a first use.
// use(db) times the program's step (db: the connection of the process, made
// by the first use) and says what it found; engine() the same alone.
struct Step {
    double ms = 0;
    qint64 found = 0;
};
bench::FirstUse runCase(bool warm, const std::function<Step()>& use, const std::function<Step()>& engine) {
    std::vector<double> program, engine_ms;
    bench::FirstUse r;
    for (int i = 0; i < (warm ? 6 : 1); ++i) {
        const Step p = use();
        const Step e = engine();
        if (p.found != e.found || e.found <= 0)
            return {-1, {}, QStringLiteral("the program found %1, the engine %2").arg(p.found).arg(e.found)};
        r.shown = QStringLiteral("found=%1").arg(e.found);
        if (!warm || i > 0) {
            program.push_back(p.ms);
            engine_ms.push_back(e.ms);
        }
    }
    r.ms = bench::median(program);
    r.engine_ms = bench::median(engine_ms);
    return r;
}

// The engine alone reading on a new connection: the rows of the statement,
// every column of each (as the program's recordset holds them).
Step engineRead(const QString& path, bool protectedFile, const QString& sql, const std::vector<QString>& params) {
    Step found;
    const QByteArray text = sql.toUtf8();
    found.ms = bench::engineTimed(path, protectedFile, [&](sqlite3* db) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, text.constData(), -1, &s, nullptr);
        for (size_t i = 0; s && i < params.size(); ++i) {
            const QByteArray b = params[i].toUtf8();
            sqlite3_bind_text(s, static_cast<int>(i) + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
        }
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c) sqlite3_column_text(s, c);
            ++found.found;
        }
        sqlite3_finalize(s);
    });
    return found;
}

bench::FirstUse databaseCase(const QString& name, const QString& path, const QString& password) {
    const bool warm = name.endsWith(QLatin1String("_warm"));
    const bool p = !password.isEmpty();
    std::unique_ptr<platform::Database> db;
    auto timed = [&](const std::function<qint64()>& step) {
        QElapsedTimer t;
        t.start();
        const qint64 found = step();
        return Step{t.nsecsElapsed() / 1e6, found};
    };
    if (name.startsWith(QLatin1String("open_")))
        return runCase(
            warm,
            [&] {
                return timed([&] {
                    db = sessionOpen(path, password);
                    return db->scalar(kSchema).toLongLong();
                });
            },
            [&] {
                // The key derived from the password as the engine does it.
                QElapsedTimer t;
                t.start();
                sqlite3* e = bench::engineOpen(path, p ? bench::rawKey(path) : std::string());
                const qint64 found = bench::engineRows(e, "select name from sqlite_master");
                sqlite3_close(e);
                return Step{t.nsecsElapsed() / 1e6, found};
            });
    const bool like = name.startsWith(QLatin1String("like_"));
    const QString sql = like ? kLike : kAll;
    const QVariantList params = like ? QVariantList{kWord, kWord} : QVariantList{};
    const std::vector<QString> engineParams = like ? std::vector<QString>{kWord, kWord} : std::vector<QString>{};
    db = sessionOpen(path, password);  // the process's connection, its cache empty
    return runCase(
        warm, [&] { return timed([&] { return db->openRecordset(sql, params)->recordCount(); }); },
        [&] { return engineRead(path, p, sql, engineParams); });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString use = bench::first_use_detail::argument(argc, argv, "first-use");
    if (!use.isEmpty()) {
        bench::FirstUse r;
        try {
            r = databaseCase(use, bench::first_use_detail::argument(argc, argv, "db"),
                             bench::first_use_detail::argument(argc, argv, "password"));
        } catch (const std::exception& e) {
            r.error = QString::fromLocal8Bit(e.what());
        }
        bench::Write_first_use(r);
        return 0;
    }
    bench::databasePath(false);
    bench::Register_program_case("BM_Open", "open");
    bench::Register_program_case("BM_LikeScan", "like");
    bench::Register_program_case("BM_AllItems", "all");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
