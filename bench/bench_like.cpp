// The program's LIKE (Jet's pattern rules, letters of every alphabet folded)
// against the engine's own (ASCII letters folded), on the same texts in
// memory: 100,000 titles and contents made by the shared generator's words,
// once in ASCII only and once with a share of letters beyond ASCII (German
// and French words, as a user's notes hold them). Each case counts the
// texts a pattern finds, the program's LIKE on a connection with the
// program's SQL dialect, the engine's on a connection without it, in the
// same run (program_ms, engine_ms, ratio; the median of the iterations):
//  - a common word, a rare word, a word beyond ASCII typed in lower case,
//    the same word typed in capitals (the engine's LIKE cannot fold it: it
//    is timed on the word as the texts spell it, as for a word beyond ASCII
//    that begins with a capital), and a word with a wildcard.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <vector>

#include "bench/bench_support.h"
#include "platform/jet_sql.h"

namespace {

constexpr int kTexts = 100000;

// The generator's words; with accents, a share of their syllables spelt
// with letters beyond ASCII, and a few words of German and French.
QStringList texts(bool accents) {
    QRandomGenerator g(4242);
    bench::Words words(g);
    static const char* const pairs[][2] = {{"ru", "rü"}, {"sa", "sä"}, {"to", "tö"}, {"de", "dé"},
                                           {"ce", "çe"}, {"ter", "tèr"}, {"ss", "ß"}};
    static const char* const extra[] = {"Zürich", "Köln", "Straße", "café", "Genève", "Übersee", "même"};
    QStringList out;
    for (int i = 0; i < kTexts; ++i) {
        QString t = words.text(2 + static_cast<int>(g.bounded(i % 3 == 0 ? 60 : 7)));
        if (accents) {
            for (const auto& p : pairs)
                if (g.bounded(2) == 0) t.replace(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));
            if (g.bounded(20) == 0) t += QLatin1Char(' ') + QString::fromUtf8(extra[g.bounded(7)]);
        }
        out << t;
    }
    return out;
}

sqlite3* connection(bool program, bool accents) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    if (program) platform::registerJetSql(db);
    sqlite3_exec(db, "create table t (x text)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "insert into t values (?)", -1, &s, nullptr);
    for (const QString& t : texts(accents)) {
        const QByteArray u = t.toUtf8();
        sqlite3_bind_text(s, 1, u.constData(), u.size(), SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    return db;
}

// The texts the pattern finds, and the time.
std::pair<qint64, double> count(sqlite3* db, const char* pattern) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from t where x like ?", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, pattern, -1, SQLITE_STATIC);
    qint64 n = -1;
    if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return {n, t.nsecsElapsed() / 1e6};
}

struct Kind {
    const char* name;
    const char* program;  // Jet's pattern
    const char* engine;   // the engine's
};
const Kind kKinds[] = {
    {"common", "*ka*", "%ka%"},
    {"rare", "*tersol*", "%tersol%"},
    {"beyond_ascii", "*zürich*", "%zürich%"},
    {"beyond_ascii_capitals", "*ZÜRICH*", "%zürich%"},
    {"beyond_ascii_first", "*übersee*", "%Übersee%"},
    {"wildcard", "*k?ru*", "%k_ru%"},
};

void BM_Like(benchmark::State& state) {
    const bool accents = state.range(0) != 0;
    const Kind& kind = kKinds[state.range(1)];
    static sqlite3* dbs[2][2] = {};  // [program][accents]
    for (int p = 0; p < 2; ++p)
        if (!dbs[p][accents]) dbs[p][accents] = connection(p != 0, accents);
    std::vector<double> program, engine;
    for (auto _ : state) {
        const auto [found, ms] = count(dbs[1][accents], kind.program);
        const auto [engine_found, engine_ms] = count(dbs[0][accents], kind.engine);
        // The engine folds ASCII letters only: it finds no more than the
        // program; in the texts beyond ASCII, some.
        if (found < engine_found || (accents && engine_found <= 0)) {
            state.SkipWithError("the program's LIKE and the engine's found other texts");
            return;
        }
        state.SetIterationTime(ms / 1000);
        program.push_back(ms);
        engine.push_back(engine_ms);
        state.counters["found"] = double(found);
    }
    state.SetLabel(kind.name);
    state.counters["program_ms"] = bench::median(program);
    state.counters["engine_ms"] = bench::median(engine);
    state.counters["ratio"] = bench::median(program) / std::max(0.001, bench::median(engine));
}
BENCHMARK(BM_Like)
    ->ArgNames({"accents", "kind"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5}})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
