// The dialect's SQL functions and SQL texts: three values, one per line, go
// to every function as text and as the number they read as; the whole input
// is also adapted as an SQL text and compiled (never run).
#include <sqlite3.h>

#include "platform/jet_sql.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

sqlite3* connection() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        if (sqlite3_open(":memory:", &d) != SQLITE_OK) fuzz::fail("jet_functions", QStringLiteral("no database"));
        platform::registerJetSql(d);
        return d;
    }();
    return db;
}

const char* const kCalls[] = {
    "val(?1)", "cvdate(?1)", "year(?1)", "month(?1)", "day(?1)", "format(?1)", "format(?1, ?2)",
    "len(?1)", "Left(?1, ?2)", "Right(?1, ?2)", "mid(?1, ?2)", "mid(?1, ?2, ?3)", "instr(?1, ?2)",
    "instr(?3, ?1, ?2)", "trim(?1)", "ltrim(?1)", "rtrim(?1)", "ucase(?1)", "lcase(?1)",
    "iif(?1, ?2, ?3)", "nz(?1)", "nz(?1, ?2)", "?1 like ?2", "like(?2, ?1, ?3)",
    "?1 < ?2 collate SEQNUM",
};

void run(sqlite3* db, const QString& sql, const QStringList& values, bool numbers) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = platform::adaptJetSql(sql).toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &st, nullptr) != SQLITE_OK) {
        fuzz::fail("jet_functions", QStringLiteral("cannot compile ") + sql);
    }
    for (int i = 0; i < 3; ++i) {
        if (numbers) {
            sqlite3_bind_double(st, i + 1, platform::jetVal(values[i]));
        } else {
            const QByteArray v = values[i].toUtf8();
            sqlite3_bind_text(st, i + 1, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
}

}  // namespace

ZEDOZADA_FUZZ_TARGET(jet_functions) {
    sqlite3* db = connection();
    const QStringList values = fuzz::parts(data, size, 3);
    for (const char* call : kCalls) {
        const QString sql = QStringLiteral("select ") + QLatin1String(call);
        run(db, sql, values, false);
        run(db, sql, values, true);
    }
    // The whole input as an SQL text: adapted, then compiled only.
    const QByteArray adapted = platform::adaptJetSql(fuzz::text(data, size)).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, adapted.constData(), static_cast<int>(adapted.size()), &st, nullptr);
    sqlite3_finalize(st);
    return 0;
}
