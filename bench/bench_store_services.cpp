// The item store services on a 100,000-item store: the refresh of 20 open
// views, map existence, reference lookups and a map's reference scan over all
// contents.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "platform/db.h"
#include "store/collections.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/refresh.h"
#include "store/session.h"
#include "store/view_registry.h"

namespace {

constexpr int kItems = 100000;
const char* const kCollections[] = {"Agenda", "Contacts", "File links", "Internet URLs", "Money", "Journal",
                                    "Books",  "Media",    "Projects",   "Ideas"};

void fillCollections() {
    for (int k = 1; k <= kCollectionSlots; ++k) GLB_coll_name[k] = QStringLiteral("x%1").arg(k, 2, 10, QLatin1Char('0'));
    for (int k = 1; k <= 10; ++k) GLB_coll_name[k] = QString::fromLatin1(kCollections[k - 1]);
    GLB_coll_name[45] = QStringLiteral("All collections");
}

// 100,000 items in 10 collections of 200 categories; one in 40 rows lists two
// categories; one in 50 contents holds a reference to a category of Agenda.
struct Store {
    QTemporaryDir dir;
    QString path;
    Store() {
        path = dir.filePath(QStringLiteral("items.zuk"));
        platform::Database::createItemStore(path);
        auto db = platform::Database::open(path);
        QRandomGenerator rng(42);
        const QString filler = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ").repeated(5);
        platform::Transaction t(*db);
        for (int i = 0; i < kItems; ++i) {
            const int c = i % 10;
            const int cat = (i / 10) % 200;
            QString cats = QStringLiteral("cat %1").arg(cat);
            if (i % 40 == 0) cats += QStringLiteral(", cat %1").arg((cat + 7) % 200);
            QString content = filler;
            if (i % 50 == 0) content = QStringLiteral("> Agenda: cat %1\r\n").arg(rng.bounded(200)) + filler;
            db->execute(QStringLiteral("insert into repos (collection, cat, item_title, item_content) values (?, ?, ?, ?)"),
                        {QString::fromLatin1(kCollections[c]), cats, QStringLiteral("item %1").arg(i), content});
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
    fillCollections();
}

// A view that answers the refresh; with work set it reads its map's rows as a
// real view would.
class BenchView : public View {
public:
    BenchView(ViewKind kind, bool work) : kind_(kind), work_(work) {}
    ViewKind kind() const override { return kind_; }
    void Load() override {
        switch (kind_) {
        case ViewKind::TagMap: slot_ = GLB_map_new_slot; colcat_ = GLB_colcat; break;
        case ViewKind::Table: slot_ = GLB_collection_idx; GLB_table_loaded[slot_] = true; break;
        case ViewKind::Editor:
            slot_ = Free_edit_form_slot();
            GLB_edit_in_use[slot_] = true;
            break;
        case ViewKind::Calendar: GLB_calendar_open = true; break;
        case ViewKind::Tree: GLB_tree_open = true; break;
        default: break;
        }
    }
    void Unload() override {}
    void Rinfresca() override { work(); }
    void Refresh_table() override { work(); }

private:
    void work() {
        if (!work_) return;
        const QString map = colcat_.isEmpty() ? QStringLiteral("Books: cat 3") : colcat_;
        auto rs = GLB_db->openRecordset(QStringLiteral("select item_nr, item_title from repos where collection=? and cat=?"),
                                        {Collection_of(map), Category_of(map)});
        benchmark::DoNotOptimize(rs->recordCount());
    }
    ViewKind kind_;
    bool work_;
    int slot_ = 0;
    QString colcat_;
};

std::vector<std::unique_ptr<BenchView>> g_views;

// 20 views: calendar, tree, 4 tables, 10 tag maps and 4 editors.
void openTwentyViews(bool work) {
    g_views.clear();
    view_registry_module::reset();
    for (ViewKind kind : {ViewKind::TagMap, ViewKind::Table, ViewKind::Editor, ViewKind::Calendar, ViewKind::Tree})
        Register_view_factory(kind, [kind, work]() -> View* {
            g_views.push_back(std::make_unique<BenchView>(kind, work));
            return g_views.back().get();
        });
    Load_single_view(ViewKind::Calendar);
    Load_single_view(ViewKind::Tree);
    for (int k : {1, 3, 7, 45}) Open_table_view(k);
    for (int m = 0; m < 10; ++m) Open_tag_map(QStringLiteral("%1: cat %2").arg(QString::fromLatin1(kCollections[m]), QString::number(m * 13)));
    for (int e = 1; e <= 4; ++e) {
        GLB_edit_item_nr = e * 1000;
        Open_edit_form(e * 1000);
    }
}

void BM_RefreshAllViews(benchmark::State& state) {
    openSession();
    const bool work = state.range(0) != 0;
    openTwentyViews(work);
    for (auto _ : state) Refresh_all_views();
    g_views.clear();
    Close_session();
}
BENCHMARK(BM_RefreshAllViews)->Arg(0)->Arg(1)->ArgName("views_read_their_rows")->Unit(benchmark::kMicrosecond);

// The same 20 views' reads without the refresh's walk and transaction, for comparison.
void BM_TwentyViewReadsAlone(benchmark::State& state) {
    openSession();
    openTwentyViews(true);
    for (auto _ : state)
        for (auto& v : g_views) v->Rinfresca();
    g_views.clear();
    Close_session();
}
BENCHMARK(BM_TwentyViewReadsAlone)->Unit(benchmark::kMicrosecond);

void BM_MapHasItems(benchmark::State& state) {
    openSession();
    const bool exact = state.range(0) != 0;
    const bool hit = state.range(1) != 0;
    const QString map = hit ? QStringLiteral("Agenda: cat 7") : QStringLiteral("Agenda: no such cat");
    for (auto _ : state) benchmark::DoNotOptimize(Map_has_items(map, exact));
    Close_session();
}
BENCHMARK(BM_MapHasItems)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"exact", "hit"})->Unit(benchmark::kMicrosecond);

void BM_ReferenceExists(benchmark::State& state) {
    openSession();
    const QString ref = state.range(0) ? QStringLiteral("> Journal: cat 5.item 10055")
                                       : QStringLiteral("> Journal: cat 5");
    for (auto _ : state) benchmark::DoNotOptimize(Reference_exists(ref));
    Close_session();
}
BENCHMARK(BM_ReferenceExists)->Arg(0)->Arg(1)->ArgName("item")->Unit(benchmark::kMicrosecond);

void BM_FindItemNr(benchmark::State& state) {
    openSession();
    for (auto _ : state) benchmark::DoNotOptimize(Find_item_nr(QStringLiteral("Journal: cat 5.item 10055")));
    Close_session();
}
BENCHMARK(BM_FindItemNr)->Unit(benchmark::kMicrosecond);

// A map's reference scan over all 100,000 contents.
void BM_FindReferencesToMap(benchmark::State& state) {
    openSession();
    qint64 found = 0;
    for (auto _ : state) {
        const QString refs = Find_references_to_map(QStringLiteral("Agenda: cat 17"));
        found = refs.count(QLatin1Char('\n'));
        benchmark::DoNotOptimize(found);
    }
    state.counters["references"] = static_cast<double>(found);
    Close_session();
}
BENCHMARK(BM_FindReferencesToMap)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_views.clear();
    Close_session();
    return 0;
}
