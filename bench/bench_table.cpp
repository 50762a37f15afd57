// The table window on a 100,000-item database with realistic contents: the
// all-collections table opened to its first rows shown, a filter change to
// its new rows shown next to the same query run alone, and scrolling the
// whole grid. Cold runs open the database afresh before each measure (the
// first time after a start); warm runs reuse the open session.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTableView>
#include <cstdio>
#include <random>

#include "platform/clock.h"
#include "platform/db.h"
#include "platform/services.h"
#include "startup/collection_table.h"
#include "startup/main_window.h"
#include "store/collections.h"
#include "store/session.h"
#include "store/table_rows.h"
#include "store/view_registry.h"
#include "table/grid_model.h"
#include "table/grid_query.h"
#include "table/registration.h"
#include "table/table_window.h"

namespace {

constexpr int kItems = 100000;
constexpr int kVersion = 1;  // bump when the generated data changes

class PrintedDialogs : public platform::Dialogs {
public:
    // The answer to Yes/No questions (the deletion's question says Yes).
    static inline platform::Answer yes_no = platform::Answer::No;
    platform::Answer message(const platform::MessageBox& box) override {
        if (box.buttons == platform::Buttons::YesNo) return yes_no;
        std::fprintf(stderr, "message: %s\n", qPrintable(box.text));
        return platform::Answer::Ok;
    }
    QString input(const QString& prompt, const QString&, const QString&) override {
        std::fprintf(stderr, "input: %s\n", qPrintable(prompt));
        return {};
    }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};

QString storePath() { return QDir::tempPath() + QStringLiteral("/zedozada_bench_table.zuk"); }

bool usable() {
    try {
        auto db = platform::Database::open(storePath());
        return db->scalar("pragma user_version").toLongLong() == kVersion &&
               db->scalar("select count(*) from repos").toLongLong() == kItems;
    } catch (const platform::Error&) {
        return false;
    }
}

// Items of 18 collections, 30 categories each with their order, positions,
// titles of 2 to 6 words, contents of 20 to 80 words (some with links and
// several lines, a few long notes), identifiers, and dates on a third of them.
void generate() {
    if (usable()) return;
    QFile::remove(storePath());
    std::fprintf(stderr, "making the %d-item store %s ...\n", kItems, qPrintable(storePath()));
    std::mt19937 gen(20261214);
    static const char* const syllables[] = {"ka", "lo", "mi", "ren", "sto", "va", "de", "pu", "tri", "no",
                                            "sa", "gel", "bo", "fi", "zu", "ar", "el", "to", "quin", "ma"};
    std::uniform_int_distribution<int> syl(0, 19), len(1, 4);
    QStringList words;
    while (words.size() < 3000) {
        QString w;
        for (int i = len(gen); i > 0; --i) w += QLatin1String(syllables[syl(gen)]);
        words << w;
    }
    std::uniform_int_distribution<int> word(0, words.size() - 1), titleLen(2, 6), contentLen(20, 80),
        percent(0, 99), days(-400, 400);
    auto text = [&](int n) {
        QStringList out;
        for (int i = 0; i < n; ++i) out << words[word(gen)];
        return out.join(QLatin1Char(' '));
    };
    const char* collections[] = {"Agenda", "Contacts", "File links", "Internet URLs", "Money", "Journal",
                                 "Books", "Media", "Glossary", "Encyclopedia", "Myself", "Persons",
                                 "Favorites", "Wisdom", "Improvement", "Profession", "Misc", "Apx"};
    platform::Database::createItemStore(storePath());
    auto db = platform::Database::open(storePath());
    platform::Transaction t(*db);
    for (const char* c : collections)
        for (int k = 0; k < 30; ++k)
            db->execute(QStringLiteral("insert into cat_seq (collection, cat, seq) values (?,?,?)"),
                        {QString::fromLatin1(c), QStringLiteral("Cat %1").arg(k), k + 1});
    const QDateTime base(QDate(2026, 12, 14), QTime(9, 0));
    QHash<QString, int> positions;
    for (int i = 0; i < kItems; ++i) {
        const QString collection = QString::fromLatin1(collections[i % 18]);
        const QString cat = QStringLiteral("Cat %1").arg((i / 18) % 30);
        const int seq = ++positions[collection + cat];
        QString content = text(contentLen(gen));
        const int p = percent(gen);
        if (p < 10) content = QStringLiteral("LINK=/home/user/docs/") + words[word(gen)] + QStringLiteral(".pdf\r\n") + content;
        else if (p < 25) content += QStringLiteral("\r\n") + text(30) + QStringLiteral("\r\n") + text(30);
        else if (p < 27) content = text(400);  // long notes
        const bool dated = percent(gen) < 33;
        db->execute(QStringLiteral("insert into repos (collection, cat, mark, item_id, seq, item_title, item_content, "
                                   "date_expiry, date_remind, date_ref) values (?,?,?,?,?,?,?,?,?,?)"),
                    {collection, cat, p < 5 ? QVariant(QStringLiteral("x")) : QVariant(),
                     QString::number(i % 997), QStringLiteral("%1").arg(seq, 3, 10, QLatin1Char('0')),
                     text(titleLen(gen)), content,
                     dated ? QVariant(base.addDays(days(gen))) : QVariant(),
                     dated ? QVariant(base.addDays(days(gen))) : QVariant(),
                     percent(gen) < 50 ? QVariant(base.addDays(-days(gen) - 400)) : QVariant()});
    }
    db->execute(QStringLiteral("pragma user_version = %1").arg(kVersion));
    t.commit();
}

void openSession() {
    for (int k = 1; k <= kCollectionSlots; ++k)
        if (f_gentabx* w = Table_window(k)) w->b_save->setEnabled(false);
    Unload_all_tables();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Close_session();
    GLB_db = platform::Database::open(storePath());
    GLB_db_open = -1;
    GLB_db_path = storePath();
}

void startProgram() {
    openSession();
    Set_default_collections();
    Install_main_window_services();
    Register_table_view();
    if (!Main_window()) Show_main_window();
    Load_menu_form();
    Main_window()->resize(1200, 900);
    QApplication::processEvents();
}

f_gentabx* openAllCollections() {
    Open_table_view(kAllCollectionsSlot);
    QApplication::processEvents();  // shown and painted
    return Table_window(kAllCollectionsSlot);
}

void closeTables() {
    Unload_all_tables();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void openAllCollectionsTable(benchmark::State& state, bool cold) {
    startProgram();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            closeTables();
            openSession();
            state.ResumeTiming();
        }
        f_gentabx* w = openAllCollections();
        state.PauseTiming();
        if (!w || w->model->rowCount() != kItems) state.SkipWithError("the table did not open with every item");
        else state.counters["pages read"] = w->model->pagesRead();
        closeTables();
        state.ResumeTiming();
    }
}
void BM_OpenAllCollectionsTable_Cold(benchmark::State& state) { openAllCollectionsTable(state, true); }
void BM_OpenAllCollectionsTable_Warm(benchmark::State& state) { openAllCollectionsTable(state, false); }
BENCHMARK(BM_OpenAllCollectionsTable_Cold)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenAllCollectionsTable_Warm)->Unit(benchmark::kMillisecond);

// The filters a user types, one after another.
const char* const kFilters[] = {"ka", "lo and mi", "(sto or va) and de", "tri", ""};

void filterChange(benchmark::State& state, bool cold) {
    startProgram();
    f_gentabx* w = openAllCollections();
    if (!w) {
        state.SkipWithError("the table did not open");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const QString filter = QString::fromLatin1(kFilters[i++ % 5]);
        if (cold) {
            state.PauseTiming();
            closeTables();
            openSession();
            w = openAllCollections();
            state.ResumeTiming();
        }
        w->VL_last_query_time = platform::monotonicMs() - 10000;  // no typing pause pending
        w->t_filter_title->setText(filter);
        QApplication::processEvents();  // new rows shown
    }
    closeTables();
}
void BM_FilterChange_Cold(benchmark::State& state) { filterChange(state, true); }
void BM_FilterChange_Warm(benchmark::State& state) { filterChange(state, false); }
BENCHMARK(BM_FilterChange_Cold)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilterChange_Warm)->Unit(benchmark::kMillisecond);

// The same queries run alone on the session (every item number in the grid's
// order): the yardstick of a filter change.
void queryAlone(benchmark::State& state, bool cold) {
    openSession();
    int i = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            openSession();
            state.ResumeTiming();
        }
        GridFilters f;
        f.title = QString::fromLatin1(kFilters[i++ % 5]);
        GridSort sort;
        sort.column = 1;
        const GridQuery q = Build_grid_query(kAllCollectionsSlot, GLB_coll_name[kAllCollectionsSlot], f, sort);
        benchmark::DoNotOptimize(Table_item_numbers(q.numbers_sql, q.params).size());
    }
}
void BM_SameQueryAlone_Cold(benchmark::State& state) { queryAlone(state, true); }
void BM_SameQueryAlone_Warm(benchmark::State& state) { queryAlone(state, false); }
BENCHMARK(BM_SameQueryAlone_Cold)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SameQueryAlone_Warm)->Unit(benchmark::kMillisecond);

// The item numbers of the all-collections table in its order: the part of
// opening the table that the database does.
void BM_OpeningQueryOfAllCollections(benchmark::State& state) {
    openSession();
    const GridQuery q = Build_grid_query(kAllCollectionsSlot, GLB_coll_name[kAllCollectionsSlot], {}, GridSort{1, {}});
    for (auto _ : state) benchmark::DoNotOptimize(Table_item_numbers(q.numbers_sql, q.params).size());
}
BENCHMARK(BM_OpeningQueryOfAllCollections)->Unit(benchmark::kMillisecond);

// Scrolling the grid from the first row to the last, a screen at a time.
void BM_ScrollWholeGrid(benchmark::State& state) {
    startProgram();
    f_gentabx* w = openAllCollections();
    if (!w) {
        state.SkipWithError("the table did not open");
        return;
    }
    QScrollBar* bar = w->grid->verticalScrollBar();
    int screens = 0;
    const int before = w->model->pagesRead();
    // 2,000 screens spread from the first row to the last, each painted.
    for (auto _ : state) {
        for (int i = 0; i <= 2000; ++i) {
            bar->setValue(static_cast<int>(static_cast<qint64>(bar->maximum()) * i / 2000));
            w->grid->viewport()->repaint();
            ++screens;
        }
    }
    state.counters["screens"] = screens;
    state.counters["pages read"] = w->model->pagesRead() - before;
    state.counters["rows per read"] = TableGridModel::kPageRows;
    closeTables();
}
BENCHMARK(BM_ScrollWholeGrid)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Positions and bulk deletion, on a copy of the store -------------------------
//
// Each measure works on a fresh copy (the original stays as generated). Cold:
// measured right after the session opened the copy; warm: after a first read
// of every row has filled the database's cache.

QString copyPath() { return QDir::tempPath() + QStringLiteral("/zedozada_bench_table_copy.zuk"); }

// A fresh copy, changed by `prepare`, opened as the session.
void openCopy(const QString& prepare, bool warm) {
    closeTables();
    Close_session();
    QFile::remove(copyPath());
    QFile::copy(storePath(), copyPath());
    {
        auto db = platform::Database::open(copyPath());
        if (!prepare.isEmpty()) db->executeScript(prepare);
    }
    GLB_db = platform::Database::open(copyPath());
    GLB_db_open = -1;
    GLB_db_path = copyPath();
    if (warm)
        benchmark::DoNotOptimize(
            GLB_db->scalar(QStringLiteral("select sum(length(item_title) + length(seq) + length(cat)) from repos")));
}

// Every item in one collection, positions scrambled (none in title order).
const char* const kOneCollection =
    "update repos set collection = 'Agenda', seq = printf('%03d', (item_nr * 7919) % 100000 + 1);";

void sortAllCategories(benchmark::State& state, bool warm) {
    qint64 written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        openCopy(QString::fromLatin1(kOneCollection), warm);
        state.ResumeTiming();
        written = Sort_all_category_items(QStringLiteral("Agenda"));
    }
    state.counters["rows written"] = double(written);
    Close_session();
    QFile::remove(copyPath());
}
void BM_SortAllCategoriesOf100000_Cold(benchmark::State& state) { sortAllCategories(state, false); }
void BM_SortAllCategoriesOf100000_Warm(benchmark::State& state) { sortAllCategories(state, true); }
BENCHMARK(BM_SortAllCategoriesOf100000_Cold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortAllCategoriesOf100000_Warm)->Unit(benchmark::kMillisecond)->Iterations(3);

// Renumbering: a row dropped into the largest category of the one collection
// (every item of it renumbered after the target).
void renumberCategory(benchmark::State& state, bool warm) {
    for (auto _ : state) {
        state.PauseTiming();
        openCopy(QString::fromLatin1(kOneCollection) + QStringLiteral("update repos set cat = 'Cat 0';"), warm);
        const qint64 first = GLB_db->scalar(QStringLiteral("select min(item_nr) from repos")).toLongLong();
        const qint64 last = GLB_db->scalar(QStringLiteral("select max(item_nr) from repos")).toLongLong();
        state.ResumeTiming();
        Drop_item_before(QStringLiteral("Agenda"), QStringLiteral("Cat 0"), first, last);
    }
    Close_session();
    QFile::remove(copyPath());
}
void BM_RenumberCategoryOf100000_Cold(benchmark::State& state) { renumberCategory(state, false); }
void BM_RenumberCategoryOf100000_Warm(benchmark::State& state) { renumberCategory(state, true); }
BENCHMARK(BM_RenumberCategoryOf100000_Cold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenumberCategoryOf100000_Warm)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Delete all filtered records" in a table whose filter selects 10,000 of
// the 100,000 items: the question answered Yes, the rows deleted in one
// transaction and the views refreshed.
void deleteFiltered(benchmark::State& state, bool warm) {
    startProgram();
    PrintedDialogs::yes_no = platform::Answer::Yes;
    qint64 left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        openCopy(QStringLiteral("update repos set collection = 'Agenda', mark = "
                                "case when item_nr % 10 = 0 then 'zap' else null end;"),
                 warm);
        Set_default_collections();
        Open_table_view(1);
        QApplication::processEvents();
        f_gentabx* w = Table_window(1);
        if (!w) {
            state.SkipWithError("the table did not open");
            break;
        }
        w->t_filter_mark->setText(QStringLiteral("zap"));
        w->Filter_changed();
        if (w->model->rowCount() != kItems / 10) {
            state.SkipWithError("the filter does not select 10,000 items");
            break;
        }
        state.ResumeTiming();
        w->m_delete_all_filtered_records_Click();
        QApplication::processEvents();
        state.PauseTiming();
        left = GLB_db->scalar(QStringLiteral("select count(*) from repos")).toLongLong();
        closeTables();
        state.ResumeTiming();
    }
    PrintedDialogs::yes_no = platform::Answer::No;
    state.counters["items left"] = double(left);
    Close_session();
    QFile::remove(copyPath());
}
void BM_DeleteFiltered10000_Cold(benchmark::State& state) { deleteFiltered(state, false); }
void BM_DeleteFiltered10000_Warm(benchmark::State& state) { deleteFiltered(state, true); }
BENCHMARK(BM_DeleteFiltered10000_Cold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteFiltered10000_Warm)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and the program folder of the run stay in a temporary folder.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.filePath(QStringLiteral("home"))));
    qputenv("ZEDOZADA_HOME", QFile::encodeName(home.filePath(QStringLiteral("prog"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QApplication app(argc, argv);
    platform::Services services = platform::realServices();
    services.dialogs = std::make_shared<PrintedDialogs>();
    platform::install(services);
    generate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeTables();
    main_window_module::reset();
    Close_session();
    return 0;
}
