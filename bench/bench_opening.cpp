// The opening of a database as the program runs it, on the shared
// generator's database (100,000 items, or ZEDOZADA_BENCH_ITEMS; plain and
// protected), in a program of its own (program_start.h), the password
// window answered at once and the time it stood waiting taken off:
//  - cold: the program's start in a new process, from its Main on the
//    database to its return (compaction, the backup that is due at the first
//    start of the day, schema and indexes, session, preferences, main
//    window, due-item check, sticky notes, tips);
//  - warm: the median of five database switches to the same file later in
//    that process (every window closed, the file chosen again, the same
//    opening; its backup not due).
// Each opening's file is checked afterwards: whole (the engine's integrity
// check), every item there, a whole backup beside it. engine_ms is the
// engine alone doing the opening's fixed work on the same file in the same
// run (compaction, its check, reopening, the preference rows; one key
// derivation when protected); ratio is the program's over the engine's. The
// counters compaction_ms, backup_ms, session_ms and to_window_ms split the
// program's time (the opening's own measures).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include "bench/bench_support.h"
#include "bench/program_start.h"
#include "shell/main_window.h"
#include "startup/opening.h"
#include "startup/shutdown.h"
#include "store/globals.h"

namespace start_bench {
double engineCompactAndReopen(const QString& path, bool encrypted);
}

namespace {

// In the started process: the password window's waits, from before the start.
struct Started {
    QElapsedTimer since;
    std::unique_ptr<bench::Password_waits> waits;
};
Started& started() {
    static Started s;
    return s;
}

// The file dialog of a database switch chooses the same file again.
class SameFileDialogs : public bench::PrintedDialogs {
public:
    QString openFile(const QString&, const QString&, const QString&) override {
        return bench::Started_database().path;
    }
};

void beforeStart(const QString& password) {
    platform::Services s = platform::services();
    s.dialogs = std::make_shared<SameFileDialogs>();
    platform::install(s);
    started().waits = std::make_unique<bench::Password_waits>(password);
    started().since.start();
}

// What an opening showed, with its phases; the password's wait taken off.
QString openingFigures(double waited) {
    const Opening_timings& t = GLB_opening_timings;
    const qint64 items = GLB_db ? GLB_db->scalar(QStringLiteral("select count(*) from repos")).toLongLong() : -1;
    const bool shown = Main_window() && Main_window()->isVisible();
    return QStringLiteral("items=%1;window=%2;compaction=%3;backup=%4;session=%5;to_window=%6")
        .arg(items)
        .arg(shown ? 1 : 0)
        .arg(t.compaction)
        .arg(t.backup)
        .arg(t.session)
        .arg(t.total - waited);
}

bench::FirstUse opening(bool warm) {
    // The start itself is the cold opening.
    const double start_waited = started().waits->ms();
    bench::FirstUse r{started().since.nsecsElapsed() / 1e6 - start_waited, openingFigures(start_waited), {}};
    if (!warm) return r;
    std::vector<double> ms;
    for (int i = 0; i < 6; ++i) {
        const double waited_before = started().waits->ms();
        QElapsedTimer t;
        t.start();
        Switch_database();
        QApplication::processEvents();
        const double waited = started().waits->ms() - waited_before;
        r.shown = openingFigures(waited);
        if (i > 0) ms.push_back(t.nsecsElapsed() / 1e6 - waited);
    }
    r.ms = bench::median(ms);
    return r;
}

// The figure of a name in what the opening showed.
double figure(const QString& shown, const QString& name) {
    for (const QString& part : shown.split(QLatin1Char(';')))
        if (part.startsWith(name + QLatin1Char('='))) return part.mid(name.size() + 1).toDouble();
    return -1;
}

// Whether the engine finds the file whole (its integrity check) and its
// items; an empty answer when it does.
QString fileTrouble(const QString& file, bool protectedFile, qint64 items) {
    if (!QFile::exists(file)) return file + QStringLiteral(" is missing");
    sqlite3* db = bench::engineOpen(file, protectedFile ? bench::rawKey(file) : std::string());
    sqlite3_stmt* s = nullptr;
    QString answer;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) answer += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    const qint64 found = bench::engineRows(db, "select item_nr from repos");
    sqlite3_close(db);
    if (answer != QLatin1String("ok")) return file + QStringLiteral(": ") + answer;
    if (found != items) return file + QStringLiteral(" holds %1 items of %2").arg(found).arg(items);
    return {};
}

void BM_Opening(benchmark::State& state) {
    const bool p = state.range(0) != 0;
    const bool cold = state.range(1) != 0;
    const QString path = bench::databasePath(p);
    const qint64 items = bench::itemsFromEnvironment();
    std::vector<double> program, engine, compaction, backup, session, to_window;
    for (auto _ : state) {
        if (cold)  // the first start of the day: a backup is due
            for (const char* suffix : {".old", ".old.old", ".old.old.old"}) QFile::remove(path + QLatin1String(suffix));
        const bench::FirstUse r = bench::First_use_in_new_process(
            cold ? QStringLiteral("opening_cold") : QStringLiteral("opening_warm"), path, p ? bench::kPassword : QString());
        QString trouble = r.error;
        if (trouble.isEmpty() && (figure(r.shown, QStringLiteral("items")) != items || figure(r.shown, QStringLiteral("window")) != 1))
            trouble = QStringLiteral("the opening showed ") + r.shown;
        if (trouble.isEmpty()) trouble = fileTrouble(path, p, items);
        if (trouble.isEmpty()) trouble = fileTrouble(path + QStringLiteral(".old"), p, items);
        if (!trouble.isEmpty()) {
            state.SkipWithError(trouble.toStdString().c_str());
            break;
        }
        state.SetIterationTime(r.ms / 1000);
        program.push_back(r.ms);
        compaction.push_back(figure(r.shown, QStringLiteral("compaction")));
        backup.push_back(figure(r.shown, QStringLiteral("backup")));
        session.push_back(figure(r.shown, QStringLiteral("session")));
        to_window.push_back(figure(r.shown, QStringLiteral("to_window")));
        engine.push_back(start_bench::engineCompactAndReopen(path, p));
    }
    if (program.empty()) return;
    state.counters["program_ms"] = bench::median(program);
    state.counters["engine_ms"] = bench::median(engine);
    state.counters["ratio"] = bench::median(program) / std::max(0.001, bench::median(engine));
    state.counters["compaction_ms"] = bench::median(compaction);
    state.counters["backup_ms"] = bench::median(backup);
    state.counters["session_ms"] = bench::median(session);
    state.counters["to_window_ms"] = bench::median(to_window);
    state.counters["file_MB"] = static_cast<double>(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_Opening)
    ->ArgNames({"protected", "cold"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const std::map<QString, bench::FirstUseAction> uses{
        {QStringLiteral("opening_cold"), [] { return opening(false); }},
        {QStringLiteral("opening_warm"), [] { return opening(true); }},
    };
    const QString password = bench::first_use_detail::argument(argc, argv, "password");
    return bench::Run_program_benches(
        argc, argv, uses, [] { bench::databasePath(false); }, [] {}, [password](const QString&) { beforeStart(password); });
}

// The engine's compaction and reopening, shared with the start bench; last:
// it brings the X header, which defines short macro names.
#include "bench/start_and_first_use.h"
