#pragma once
// The engine alone running the table grid's statement on a new connection to
// the started program's database (the key derived before the clock starts,
// as the program's session has its key): the item numbers it yields and the
// time, for the benches that compare a search with the engine.

#include "bench/bench_support.h"
#include "bench/program_start.h"
#include "platform/jet_sql.h"
#include "store/table_query.h"

#include <QElapsedTimer>
#include <utility>

namespace bench {
// `more`, when given, runs on the same connection after the statement.
inline std::pair<qint64, double> Engine_grid_numbers(const GridQuery& q, const char* more = nullptr) {
    std::vector<QString> params;
    for (const QVariant& v : q.params) params.push_back(v.toString());
    const QByteArray sql = platform::adaptJetSql(q.numbers_sql).toUtf8();
    const Started& started = Started_database();
    const std::string key = started.password.isEmpty() ? std::string() : rawKey(started.path);
    QElapsedTimer t;
    t.start();
    sqlite3* db = engineOpen(started.path, key);
    const qint64 rows = engineRows(db, sql.constData(), params);
    if (more) engineRows(db, more);
    sqlite3_close(db);
    return {rows, t.nsecsElapsed() / 1e6};
}
}  // namespace bench
