// Opening a database from the start of the opening to the main window shown,
// on a generated store of 100,000 items (about 30 MB with contents), plain and
// protected, with and without a backup copy due. The counters split the time:
// compaction (in-use check, export, check, flush, rename; one key derivation
// when protected), backup (the rotation and the file kept as it was, part of
// the compaction's time), session (the
// connection with its key derivation and the schema check), preferences
// (preferences, collection table and flags) and window (main window and menu
// form shown). BM_KeyDerivation measures one protected open alone.
#include "bench/bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/db.h"
#include "platform/services.h"
#include "startup/main_window.h"
#include "startup/opening.h"
#include "store/globals.h"
#include "store/session.h"

namespace {

constexpr int kItems = 100000;
const QString kPassword = QStringLiteral("bench password");

// A dialog here means the opening went wrong: it is printed and cancelled.
class NoDialogs : public platform::Dialogs {
public:
    platform::Answer message(const platform::MessageBox& box) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(box.text));
        return platform::Answer::Cancel;
    }
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QString& title, const QString&, const QString&) override {
        std::fprintf(stderr, "file dialog: %s\n", qPrintable(title));
        return {};
    }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};

struct Stores {
    QTemporaryDir dir;
    QString plain, encrypted;

    Stores() {
        qputenv("ZEDOZADA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("prog"))));
        platform::Services s = platform::realServices();
        s.settings = std::make_shared<platform::Settings>(dir.filePath(QStringLiteral("zedozada.conf")));
        s.sound = std::make_shared<bench::SilentSound>();
        s.dialogs = std::make_shared<NoDialogs>();
        platform::install(s);
        GLB_product_short_name = QStringLiteral("Bruvo");

        plain = dir.filePath(QStringLiteral("plain.zuk"));
        encrypted = dir.filePath(QStringLiteral("encrypted.zuk"));
        fill(plain, QString());
        fill(encrypted, kPassword);
    }

    static void fill(const QString& path, const QString& password) {
        platform::Database::createItemStore(path, password);
        auto db = platform::Database::open(path, password);
        platform::Transaction t(*db);
        const char* const collections[] = {"Agenda", "Contacts", "File links", "Internet URLs", "Journal", "Books"};
        const QString body = QStringLiteral(
            "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore "
            "et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud. ");
        for (int i = 0; i < kItems; ++i) {
            db->execute(QStringLiteral("insert into repos (collection, cat, seq, item_title, item_content, date_ref) "
                                       "values (?, ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(collections[i % 6]), QStringLiteral("category %1").arg(i % 300),
                         QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0')),
                         QStringLiteral("Item number %1").arg(i), body + QString::number(i),
                         QStringLiteral("2026-03-01 09:00:00")});
        }
        for (int i = 0; i < 200; ++i)
            db->execute(QStringLiteral("insert into gen_params (param, value) values (?, ?)"),
                        {QStringLiteral("param_%1").arg(i), QString::number(i)});
        db->execute(QStringLiteral("insert into gen_params (param, value) values ('date_last_cleanup', '2999/01/01')"));
        db->execute(QStringLiteral("insert into gen_params (param, value) values ('sound_path_startup', 'none')"));
        t.commit();
    }
};

Stores& stores() {
    static Stores s;
    return s;
}

void BM_OpenToMainWindow(benchmark::State& state) {
    const bool encrypted = state.range(0) != 0;
    const bool backup_due = state.range(1) != 0;
    const QString path = encrypted ? stores().encrypted : stores().plain;
    Opening_timings sum;
    if (!backup_due) {  // a fresh backup exists before the first measured opening
        GLB_password = encrypted ? kPassword : QString();
        Glb_comando = path;
        Open_database_and_main_window(true);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Close_session();
        main_window_module::reset();
        if (backup_due) QFile::remove(path + QStringLiteral(".old"));
        GLB_password = encrypted ? kPassword : QString();
        Glb_comando = path;
        state.ResumeTiming();
        if (Open_database_and_main_window(true) != Opening_result::Opened) {
            state.SkipWithError("the database did not open");
            break;
        }
        sum.backup += GLB_opening_timings.backup;
        sum.compaction += GLB_opening_timings.compaction;
        sum.session += GLB_opening_timings.session;
        sum.preferences += GLB_opening_timings.preferences;
        sum.window += GLB_opening_timings.window;
        sum.total += GLB_opening_timings.total;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["compaction_ms"] = sum.compaction / n;
    state.counters["backup_ms"] = sum.backup / n;
    state.counters["session_ms"] = sum.session / n;
    state.counters["preferences_ms"] = sum.preferences / n;
    state.counters["window_ms"] = sum.window / n;
    state.counters["to_window_ms"] = sum.total / n;
    state.counters["file_MB"] = static_cast<double>(QFile(path).size()) / 1e6;
    Close_session();
    main_window_module::reset();
}
BENCHMARK(BM_OpenToMainWindow)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"encrypted", "backup_due"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_KeyDerivation(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::Database::open(stores().encrypted, kPassword));
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Close_session();
    return 0;
}
