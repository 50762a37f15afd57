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
// `more`, when given, runs on the same connection after the statement;
// `numbers`, when given, receives the item numbers in the grid's order, and
// the titles of the last `last_titles` of them are read one by one after it
// (the rows a grid shows at its end).
inline std::pair<qint64, double> Engine_grid_numbers(const GridQuery& q, const char* more = nullptr,
                                                     std::vector<qint64>* numbers = nullptr, int last_titles = 0) {
    std::vector<QString> params;
    for (const QVariant& v : q.params) params.push_back(v.toString());
    const QByteArray sql = platform::adaptJetSql(q.numbers_sql).toUtf8();
    const Started& started = Started_database();
    const std::string key = started.password.isEmpty() ? std::string() : rawKey(started.path);
    QElapsedTimer t;
    t.start();
    sqlite3* db = engineOpen(started.path, key);
    std::vector<qint64> own;
    if (last_titles > 0 && !numbers) numbers = &own;
    const qint64 rows = engineRows(db, sql.constData(), params, numbers);
    if (more) engineRows(db, more);
    if (last_titles > 0) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "select item_title from repos where item_nr=?", -1, &s, nullptr);
        for (size_t i = numbers->size() > size_t(last_titles) ? numbers->size() - last_titles : 0; i < numbers->size();
             ++i) {
            sqlite3_bind_int64(s, 1, (*numbers)[i]);
            if (sqlite3_step(s) == SQLITE_ROW) sqlite3_column_text(s, 0);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return {rows, t.nsecsElapsed() / 1e6};
}
}  // namespace bench
