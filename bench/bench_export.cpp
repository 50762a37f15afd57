// Text export and clipboard copy of a 100,000-item query, and the display
// lines of those items with the similar-title marker on.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>

#include "platform/db.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "startup/collection_table.h"
#include "store/item_export.h"
#include "store/session.h"

namespace {

constexpr int kItems = 100000;

// Opens nothing: the benchmark measures the program's part.
class QuietShell : public platform::Shell {
public:
    bool openPath(const QString&) override { return true; }
    bool openUrl(const QUrl&) override { return true; }
    bool startProgram(const QString&, const QStringList&) override { return true; }
    bool hasHandlerFor(const QString&) override { return false; }
};

struct Store {
    QTemporaryDir dir;
    QString path;
    Store() {
        path = dir.filePath(QStringLiteral("items.zuk"));
        platform::Database::createItemStore(path);
        auto db = platform::Database::open(path);
        platform::Transaction t(*db);
        const char* collections[] = {"Agenda", "Contacts", "File links", "Internet URLs", "Money",
                                     "Journal", "Books", "Media", "Glossary", "Encyclopedia"};
        for (int i = 0; i < kItems; ++i) {
            const QString content = i % 3 == 0 ? QString() : QStringLiteral("Some content of item %1, with a second line\r\nand more words here.").arg(i);
            db->execute(QStringLiteral("insert into repos (collection, cat, item_title, item_content, date_expiry, date_ref) "
                                       "values (?, ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(collections[i % 10]), QStringLiteral("Category %1").arg(i % 50),
                         QStringLiteral("Item title %1").arg(i % 90000), content,
                         i % 10 == 0 ? QVariant(QStringLiteral("2026-03-05 14:30:00")) : QVariant(),
                         i % 10 == 5 ? QVariant(QStringLiteral("2026-02-01 00:00:00")) : QVariant()});
        }
        t.commit();
    }
};

Store& store() {
    static Store s;
    return s;
}

void openSession() {
    Close_session();
    GLB_db = platform::Database::open(store().path);
    GLB_db_open = -1;
    platform::Services services;
    services.shell = std::make_shared<QuietShell>();
    platform::install(services);
    Set_default_collections();
}

const QString kAll = QStringLiteral("select * from repos order by collection, cat, item_title");

void BM_ReadRows(benchmark::State& state) {
    openSession();
    for (auto _ : state) {
        auto rs = GLB_db->openRecordset(kAll);
        benchmark::DoNotOptimize(rs->recordCount());
    }
    Close_session();
}
BENCHMARK(BM_ReadRows)->Unit(benchmark::kMillisecond);

void BM_ReportText(benchmark::State& state) {
    openSession();
    for (auto _ : state) benchmark::DoNotOptimize(Items_report_text(kAll, QStringLiteral("All")).size());
    Close_session();
}
BENCHMARK(BM_ReportText)->Unit(benchmark::kMillisecond);

void BM_PrintItemsToTextFile(benchmark::State& state) {
    openSession();
    for (auto _ : state) {
        Print_items_to_text_file(kAll, QStringLiteral("All"));
        state.PauseTiming();
        Remove_export_files();
        state.ResumeTiming();
    }
    Close_session();
}
BENCHMARK(BM_PrintItemsToTextFile)->Unit(benchmark::kMillisecond);

void BM_CopyItemsToClipboard(benchmark::State& state) {
    openSession();
    for (auto _ : state) {
        Copy_items_to_clipboard(kAll, QStringLiteral("All"));
        state.PauseTiming();
        Remove_export_files();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(QGuiApplication::clipboard()->text().size());
    Close_session();
}
BENCHMARK(BM_CopyItemsToClipboard)->Unit(benchmark::kMillisecond);

// Every item's display line with the similar-title marker on: one grouped
// query for all of them.
void BM_FormatItemLinesWithSimilarTitles(benchmark::State& state) {
    openSession();
    GLB_similar_item_indicator = true;
    auto rs = GLB_db->openRecordset(QStringLiteral("select item_title, item_content, date_expiry from repos"));
    std::vector<std::tuple<QString, QString, QVariant>> rows;
    for (; !rs->eof(); rs->moveNext()) rows.emplace_back(rs->text(QStringLiteral("item_title")), rs->text(QStringLiteral("item_content")), rs->value(QStringLiteral("date_expiry")));
    rs.reset();
    for (auto _ : state) {
        // A change of the database, as before a refresh: the counts are read again once.
        state.PauseTiming();
        GLB_db->execute(QStringLiteral("insert into gen_params (param, value) values ('bench', 'x')"));
        GLB_db->execute(QStringLiteral("delete from gen_params where param = 'bench'"));
        state.ResumeTiming();
        for (const auto& [title, content, date] : rows) benchmark::DoNotOptimize(Format_item_line(title, content, date, 7, false));
    }
    state.counters["lines"] = static_cast<double>(rows.size());
    state.counters["count_queries"] = Title_count_queries();
    GLB_similar_item_indicator = false;
    Close_session();
}
BENCHMARK(BM_FormatItemLinesWithSimilarTitles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
