// The data exchange on a 100,000-item database with realistic contents: the
// CSV export and import of all items, each beside the sqlite3 shell's
// ".mode csv" export and ".import" of the same data, and a synchronisation of
// two 100,000-item databases that differ in 1,000 items (every question
// answered No, so each run does the same work). Cold runs open a new
// connection first (empty page cache); warm runs reuse it.
#include "bench/bench_support.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#include "exchange/csv_format.h"
#include "exchange/csv_transfer.h"
#include "exchange/registration.h"
#include "exchange/sync_window.h"
#include "platform/db.h"
#include "platform/services.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/session.h"
#include "store/view_registry.h"

namespace {

constexpr int kItems = 100000;
constexpr int kDifferences = 1000;

// Answers No to every question and OK to every message.
class ScriptedDialogs : public platform::Dialogs {
public:
    int questions = 0;
    platform::Answer message(const platform::MessageBox& box) override {
        if (box.buttons == platform::Buttons::YesNoCancel) {
            ++questions;
            return platform::Answer::No;
        }
        return platform::Answer::Ok;
    }
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};
std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();

// Items over the first ten collections and 400 categories, with titles, marks, ids,
// positions, contents from a few words to a few hundred characters (commas,
// quotes, line breaks, accents) and dates on some of them.
void fill(platform::Database& db) {
    const QString words = QStringLiteral(
        "Meeting with the \"team\" about the budget, then lunch; call back the supplier, check the invoice "
        "n\u00b0 4711 and send the r\u00e9sum\u00e9.\r\nSecond line: https://example.org/page?id=");
    platform::Transaction t(db);
    for (int i = 0; i < kItems; ++i) {
        const int length = (i * 37) % words.size();
        const QString content = i % 7 == 0 ? QString() : words.left(length) + QString::number(i);
        db.execute(QStringLiteral("insert into repos (collection, cat, mark, item_id, seq, item_title, item_content, "
                                  "date_expiry, date_remind, date_ref) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {QString::fromLatin1(bench::kCollections[i % 10]), QStringLiteral("Category %1").arg(i % 400),
                    i % 5 == 0 ? QVariant(QStringLiteral("X")) : QVariant(),
                    i % 50 == 0 ? QVariant(QStringLiteral("+7")) : QVariant(),
                    QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0')), QStringLiteral("Item title %1").arg(i),
                    content, i % 10 == 0 ? QVariant(QStringLiteral("2026-03-05 14:30:00")) : QVariant(),
                    i % 20 == 0 ? QVariant(QStringLiteral("2026-03-04 09:00:00")) : QVariant(),
                    i % 3 == 0 ? QVariant(QStringLiteral("2025-11-%1 00:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')))
                               : QVariant()});
    }
    t.commit();
}

struct Stores {
    QTemporaryDir dir;
    QString local, foreign, csv, shell_csv;
    Stores() {
        bench::useHomeIn(dir);
        local = dir.filePath(QStringLiteral("local.zuk"));
        foreign = dir.filePath(QStringLiteral("foreign.zuk"));
        csv = dir.filePath(QStringLiteral("items.csv"));
        shell_csv = dir.filePath(QStringLiteral("shell.csv"));
        platform::Database::createItemStore(local);
        fill(*platform::Database::open(local));
        platform::Database::createItemStore(foreign);
        auto f = platform::Database::open(foreign);
        fill(*f);
        f->execute(QStringLiteral("update repos set item_content = item_content || ' (changed)' where item_nr % ? = 0"),
                   {kItems / kDifferences});
    }
    QString fresh(const QString& name) {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        platform::Database::createItemStore(path);
        return path;
    }
};

Stores& stores() {
    static Stores s;
    return s;
}

void openSession() { bench::openSession(stores().local); }

bool runShell(const QStringList& args, const QString& output = {}) {
    QProcess p;
    if (!output.isEmpty()) p.setStandardOutputFile(output);
    p.start(QStringLiteral("sqlite3"), args);
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

bool haveShell() { return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty(); }

void BM_CsvExport(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openSession();
    qint64 n = 0;
    for (auto _ : state) {
        if (cold) openSession();
        n = Write_recordset_csv(*GLB_db, stores().csv);
    }
    if (n != kItems) state.SkipWithError("not every item was written");
    state.counters["items"] = static_cast<double>(n);
    Close_session();
}
BENCHMARK(BM_CsvExport)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SqliteShellCsvExport(benchmark::State& state) {
    if (!haveShell()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    for (auto _ : state)
        if (!runShell({QStringLiteral("-csv"), stores().local, QStringLiteral("select * from repos")}, stores().shell_csv))
            state.SkipWithError("the shell failed");
}
BENCHMARK(BM_SqliteShellCsvExport)->Unit(benchmark::kMillisecond);

void BM_CsvImport(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    {
        auto db = platform::Database::open(stores().local);
        Write_recordset_csv(*db, stores().csv);
    }
    qint64 imported = 0;
    std::unique_ptr<platform::Database> target;
    for (auto _ : state) {
        state.PauseTiming();
        target.reset();
        const QString path = stores().fresh(QStringLiteral("import.zuk"));
        if (!cold) target = platform::Database::open(path);
        state.ResumeTiming();
        if (cold) target = platform::Database::open(path);
        QFile file(stores().csv);
        file.open(QIODevice::ReadOnly);
        const Csv_import_result r =
            Import_csv_text(*target, Decode_csv_bytes(file.readAll()), [](const QString&) { return true; });
        imported = r.imported;
    }
    if (imported != kItems) state.SkipWithError("not every item was imported");
    state.counters["items"] = static_cast<double>(imported);
}
BENCHMARK(BM_CsvImport)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SqliteShellCsvImport(benchmark::State& state) {
    if (!haveShell()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    runShell({QStringLiteral("-csv"), stores().local, QStringLiteral("select * from repos")}, stores().shell_csv);
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = stores().fresh(QStringLiteral("shell_import.zuk"));
        state.ResumeTiming();
        if (!runShell({path, QStringLiteral(".mode csv"), QStringLiteral(".import ") + stores().shell_csv + QStringLiteral(" repos")}))
            state.SkipWithError("the shell failed");
    }
}
BENCHMARK(BM_SqliteShellCsvImport)->Unit(benchmark::kMillisecond);

void BM_SyncWithThousandDifferences(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openSession();
    Set_default_collections();
    for (int k = 1; k <= kCollectionSlots; ++k) GLB_coll_visible[k] = true;
    Set_general_param(QStringLiteral("sync_foreign_database"), stores().foreign);
    for (int k = 1; k <= 44; ++k) Set_general_param(QStringLiteral("coll%1_sync").arg(k, 2, 10, QLatin1Char('0')), "1");
    Register_exchange();
    int questions = 0;
    for (auto _ : state) {
        if (cold) {
            openSession();
            Unload_single_view(ViewKind::Sync);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        auto* w = dynamic_cast<f_sync*>(Load_single_view(ViewKind::Sync));
        if (!w) {
            state.SkipWithError("the window did not open");
            break;
        }
        w->Form_Activate();
        dialogs->questions = 0;
        w->Esegui();
        questions = dialogs->questions;
    }
    // Each differing item is asked about twice in each pass (both directions).
    if (questions != 4 * kDifferences) state.SkipWithError("unexpected number of questions");
    state.counters["questions"] = questions;
    Unload_single_view(ViewKind::Sync);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Close_session();
}
BENCHMARK(BM_SyncWithThousandDifferences)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::Services services = platform::realServices();
    services.dialogs = dialogs;
    platform::install(services);
    stores();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Close_session();
    return 0;
}
