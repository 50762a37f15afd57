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

// The engine's own LIKE on a connection, in place of the program's: its
// pattern rule (sqlite3_strlike: "%" "_", ASCII letters folded). False when
// the connection still answers with the program's (Jet's "[a]" matches "a").
inline void engineOwnLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!pattern || !text) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, sqlite3_strlike(pattern, text, 0) == 0);
}
inline bool Use_engine_own_like(sqlite3* db) {
    sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, engineOwnLike, nullptr,
                               nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    int own = -1;
    if (sqlite3_prepare_v2(db, "select 'a' like '[a]', 'AbC' like 'a%c'", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        own = sqlite3_column_int(s, 0) == 0 && sqlite3_column_int(s, 1) == 1;
    sqlite3_finalize(s);
    return own == 1;
}

// The statements of a grid as the engine runs them: bound values as text;
// with own_like each "*word*" pattern is bound in the engine's own pattern
// rule, "*" as "%" and "?" as "_" (the benches' words hold no other
// wildcard, nor "%" or "_").
struct Engine_statement {
    QByteArray sql;
    std::vector<QString> params;
};
inline Engine_statement Engine_statement_of(const QString& sql, const GridQuery& q, bool own_like = false) {
    Engine_statement e{platform::adaptJetSql(sql).toUtf8(), {}};
    for (const QVariant& v : q.params) {
        QString p = v.toString();
        if (own_like && p.size() >= 2 && p.startsWith(QLatin1Char('*')) && p.endsWith(QLatin1Char('*')))
            p.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
        e.params.push_back(p);
    }
    return e;
}
// The first page of item numbers an unfiltered grid shows first.
inline std::vector<Engine_statement> Engine_first_screen(const GridQuery& q, int page_rows) {
    return {Engine_statement_of(q.numbers_sql + QStringLiteral(" limit %1").arg(page_rows), q)};
}
// The count of its rows, which its caption shows.
inline Engine_statement Engine_count(const GridQuery& q) { return Engine_statement_of(q.count_sql_alone, q); }

// The engine alone running the statements in turn on a new connection to
// the started program's database (with its own LIKE when own_like): the rows
// of the last one (its first column when it yields one row, as a count
// does, else its rows; -1 when the engine's own LIKE could not be had) and
// the time.
inline std::pair<qint64, double> Engine_statements(const std::vector<Engine_statement>& statements,
                                                   bool own_like = false) {
    const Started& started = Started_database();
    const std::string key = started.password.isEmpty() ? std::string() : rawKey(started.path);
    QElapsedTimer t;
    t.start();
    sqlite3* db = engineOpen(started.path, key);
    qint64 rows = -1;
    if (!own_like || Use_engine_own_like(db)) {
        for (const Engine_statement& e : statements) {
            std::vector<qint64> numbers;
            rows = engineRows(db, e.sql.constData(), e.params, &numbers);
            if (rows == 1 && e.sql.startsWith("Select count(*)")) rows = numbers[0];
        }
    }
    sqlite3_close(db);
    return {rows, t.nsecsElapsed() / 1e6};
}
}  // namespace bench
