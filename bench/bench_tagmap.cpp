// Tag maps on the shared 100,000-item database, opened as the program opens
// it: opening the category map of 200 tags (load, layout, shown); an item
// moved between two of twenty open maps of 50 tags (the drop writes it, every
// open map reloads and shows the change); and a drop, a sort and a rename on
// the 200-tag map with their writes and the refresh of the twenty maps. Each
// cold (on a new session connection) and warm; the first two next to the
// engine doing the same writes and reads alone in the same run (engine_ms,
// ratio).
#include "bench/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include "frame/refresh.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "platform/db.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "shell/main_window.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/session.h"
#include "tagmap/mouse.h"
#include "tagmap/registration.h"
#include "tagmap/tagmap_window.h"

namespace {

// The generator's maps: "Agenda: Big" of 200 items, "Agenda: Map 1" .. "Map 20"
// of 50, and in "Map 7" the item "Map 7 item 5".
const QString kBigMap = QStringLiteral("Agenda: Big");
const QString kMovedTitle = QStringLiteral("Map 7 item 5");

QString path() { return bench::databasePath(false); }
void openDatabase() { bench::openSessionAsOpened(path(), QString()); }

QTemporaryDir& home() {
    static QTemporaryDir dir;
    return dir;
}

void openProgram() {
    openDatabase();
    Set_default_collections();
    for (int k = 1; k <= kCollectionSlots; ++k) {
        GLB_coll_visible[k] = true;
        GLB_coll_open_as_map[k] = true;
        GLB_cat_open_as_map[k] = true;
    }
    Install_main_window_services();
    Register_tag_map_view();
    if (!Main_window()) Show_main_window();
    Load_menu_form();
    Main_window()->resize(1200, 900);
    QApplication::processEvents();
}

void closeMaps() {
    Unload_all_tag_maps();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The open map of that name.
f_tagmap* mapNamed(const QString& name) {
    for (int s = 1; s <= GLB_map_count; ++s)
        if (f_tagmap* w = Tag_map_in_slot(s); w && GLB_map_colcat[s].compare(name, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

// The captions the map's tags show.
QStringList captions(const f_tagmap* w) {
    QStringList out;
    if (!w) return out;
    for (std::size_t i = 1; i < w->pan.size(); ++i) out << w->pan[i]->text();
    return out;
}
bool shows(const f_tagmap* w, const QString& title) {
    for (const QString& c : captions(w))
        if (c.contains(title)) return true;
    return false;
}

// ---- The engine alone ---------------------------------------------------------------

struct Engine {
    sqlite3* db = nullptr;
    explicit Engine(const QString& file) : db(bench::engineOpen(file, std::string())) {}
    ~Engine() { sqlite3_close(db); }
    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // Runs a statement with text (or whole-number) parameters; the rows of its
    // first two columns as text.
    std::vector<std::pair<QString, QString>> rows(const char* sql, const QVariantList& params = {}) {
        sqlite3_stmt* s = nullptr;
        std::vector<std::pair<QString, QString>> out;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "engine: %s\n", sqlite3_errmsg(db));
            return out;
        }
        for (int i = 0; i < params.size(); ++i) {
            if (params[i].typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(s, i + 1, params[i].toLongLong());
            } else {
                const QByteArray b = params[i].toString().toUtf8();
                sqlite3_bind_text(s, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
            }
        }
        auto text = [&](int c) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
        };
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Every field is read, as the program reads them.
            for (int c = 2; c < sqlite3_column_count(s); ++c) sqlite3_column_text(s, c);
            out.emplace_back(text(0), sqlite3_column_count(s) > 1 ? text(1) : QString());
        }
        sqlite3_finalize(s);
        return out;
    }
    // A category map's rows as the map reads them: every field, by position.
    std::vector<std::pair<QString, QString>> mapRows(const QString& category) {
        const auto all = rows("select item_nr, cat, * from repos where collection = ? and cat like ? order by seq,item_title",
                              {QStringLiteral("Agenda"), QStringLiteral("*") + category + QStringLiteral("*")});
        std::vector<std::pair<QString, QString>> mine;
        for (const auto& r : all)
            if (r.second.compare(category, Qt::CaseInsensitive) == 0) mine.push_back(r);
        return mine;
    }
};

// What the program does for an item dropped on tag `after` of a category
// map, done by the engine: the move in one transaction, the twenty maps read
// again, and the target map's positions written in one transaction. The rows
// the target map holds afterwards.
qint64 engineMove(Engine& e, qint64 item, const QString& category, qint64 after) {
    e.exec("begin");
    e.rows("delete from repos where item_title='-' and collection='Agenda' and cat=?", {category});
    const auto seq = e.rows("select seq from repos where item_nr=?", {after});
    e.rows("update repos set seq=?, collection='Agenda', cat=? where item_nr=?",
           {(seq.empty() ? QString() : seq[0].first) + QStringLiteral(".1"), category, item});
    e.exec("commit");
    std::vector<std::pair<QString, QString>> target;
    for (int m = 1; m <= 20; ++m) {
        const QString name = QStringLiteral("Map %1").arg(m);
        auto shown = e.mapRows(name);
        if (name == category) target = std::move(shown);
    }
    e.exec("begin");
    int position = 0;
    for (const auto& [nr, cat] : target) {
        const QString wanted = QStringLiteral("%1").arg(++position, 3, 10, QLatin1Char('0'));
        const auto stored = e.rows("select seq from repos where item_nr=?", {nr.toLongLong()});
        if (stored.empty() || stored[0].first != wanted)
            e.rows("update repos set seq=? where item_nr=?", {wanted, nr.toLongLong()});
    }
    e.exec("commit");
    return static_cast<qint64>(target.size());
}

void report(benchmark::State& state, const std::vector<double>& program, const std::vector<double>& engine) {
    state.counters["program_ms"] = bench::median(program);
    state.counters["engine_ms"] = bench::median(engine);
    state.counters["ratio"] = bench::median(program) / std::max(0.001, bench::median(engine));
}

// ---- The benches ------------------------------------------------------------------------

void BM_OpenCategoryMapOf200Tags(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    if (!cold) {
        Open_tag_map(kBigMap);
        closeMaps();
    }
    std::unique_ptr<Engine> warm_engine;
    if (!cold) {
        warm_engine = std::make_unique<Engine>(path());
        warm_engine->mapRows(QStringLiteral("Big"));
    }
    std::vector<double> program, engine;
    for (auto _ : state) {
        if (cold) bench::Untimed(state, openDatabase);
        QElapsedTimer t;
        t.start();
        Open_tag_map(kBigMap);
        QApplication::processEvents();  // shown and painted
        program.push_back(t.nsecsElapsed() / 1e6);
        qint64 rows = 0;
        const auto shown = [&] {
            std::unique_ptr<Engine> fresh = cold ? std::make_unique<Engine>(path()) : nullptr;
            Engine& e = cold ? *fresh : *warm_engine;
            QElapsedTimer te;
            te.start();
            rows = static_cast<qint64>(e.mapRows(QStringLiteral("Big")).size());
            engine.push_back(te.nsecsElapsed() / 1e6);
            return rows == 200 && captions(mapNamed(kBigMap)).size() >= 200;
        };
        if (!bench::Check_untimed(state, shown, "the map did not show its 200 tags", closeMaps)) break;
    }
    report(state, program, engine);
}
BENCHMARK(BM_OpenCategoryMapOf200Tags)->ArgName("cold")->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);

// An item of "Map 7" dropped from another view onto tag 10 of "Map 8": the
// store's move, every open map reloaded and shown. The engine then does the
// same move back onto tag 10 of "Map 7", which readies the next round.
void BM_TwentyMapsRefreshedAfterAnItemMoved(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    for (int m = 1; m <= 20; ++m) Open_tag_map(QStringLiteral("Agenda: Map %1").arg(m));
    QApplication::processEvents();
    if (Count_open_tag_maps() != 20) {
        state.SkipWithError("the maps did not open");
        return;
    }
    const qint64 item =
        GLB_db->scalar(QStringLiteral("select item_nr from repos where item_title=?"), {kMovedTitle}).toLongLong();
    Engine warm_engine(path());
    const QString from = QStringLiteral("Map 7");
    f_tagmap* target = mapNamed(QStringLiteral("Agenda: Map 8"));
    f_tagmap* source = mapNamed(QStringLiteral("Agenda: Map 7"));
    std::vector<double> program, engine;
    for (auto _ : state) {
        if (cold) bench::Untimed(state, openDatabase);
        QElapsedTimer t;
        t.start();
        GLB_drag_view_item_nr = item;
        GLB_drag_copy = false;
        target->Pan_DragDrop(10);
        QApplication::processEvents();  // every map shown
        program.push_back(t.nsecsElapsed() / 1e6);
        const auto moved = [&] {
            if (!shows(target, kMovedTitle) || shows(source, kMovedTitle)) return false;
            std::unique_ptr<Engine> fresh = cold ? std::make_unique<Engine>(path()) : nullptr;
            Engine& e = cold ? *fresh : warm_engine;
            QElapsedTimer te;
            te.start();
            const qint64 target_rows =
                engineMove(e, item, from, GLB_db->scalar(QStringLiteral("select item_nr from repos where cat=? and "
                                                                        "seq='010'"),
                                                         {from})
                                              .toLongLong());
            engine.push_back(te.nsecsElapsed() / 1e6);
            if (target_rows != 50) return false;
            // Back where it was: the program's next drop moves it again.
            Refresh_all_views();
            return shows(source, kMovedTitle) && !shows(target, kMovedTitle);
        };
        if (!bench::Check_untimed(state, moved, "the maps did not show the moved item")) break;
    }
    report(state, program, engine);
    closeMaps();
}
BENCHMARK(BM_TwentyMapsRefreshedAfterAnItemMoved)->ArgName("cold")->Arg(1)->Arg(0)->Iterations(6)->Unit(benchmark::kMillisecond);

bench::PrintedDialogs* g_dialogs = nullptr;

// The 200-tag map with twenty other maps open; the map is the active one.
f_tagmap* openBigMapAmongTwenty() {
    openProgram();
    for (int m = 1; m <= 20; ++m) Open_tag_map(QStringLiteral("Agenda: Map %1").arg(m));
    Open_tag_map(kBigMap);
    QApplication::processEvents();
    return Tag_map_in_slot(GLB_map_count);
}

// The press on tag 1 that starts its drag (a press after the double-press
// time, so that it is a single one).
void pressFirst(f_tagmap* w) {
    QThread::msleep(tagmap_mouse::kDoublePressMs + 20);
    w->Pan_MouseDown(1, 1, 0, 0, 0);
}

// Tag 1 dropped on tag 200: every position is written again.
void dropFirstOnLast(f_tagmap* w) {
    pressFirst(w);
    w->Pan_DragDrop(200);
    f_tagmap::End_drag();
}

void BM_DropOnTwoHundredTagMap(benchmark::State& state) {
    f_tagmap* w = openBigMapAmongTwenty();
    if (!w || captions(w).size() < 200) state.SkipWithError("the map did not open");
    for (auto _ : state) {
        QString first;
        bench::Untimed(state, [&] {
            first = captions(w).value(0);
            pressFirst(w);
        });
        w->Pan_DragDrop(200);
        Refresh_all_views();
        QApplication::processEvents();
        // The first tag is now the last one, on screen and on disk.
        const auto moved = [&] {
            f_tagmap::End_drag();
            return captions(w).value(199) == first &&
                   GLB_db->scalar(QStringLiteral("select count(*) from repos where cat='Big' and seq='200'")).toInt() == 1;
        };
        if (!bench::Check_untimed(state, moved, "the dropped tag is not the last one")) break;
    }
    closeMaps();
}
BENCHMARK(BM_DropOnTwoHundredTagMap)->Name("BM_DropOnTwoHundredTagMap/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropOnTwoHundredTagMap)->Name("BM_DropOnTwoHundredTagMap/warm")->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SortTwoHundredTagMap(benchmark::State& state) {
    f_tagmap* w = openBigMapAmongTwenty();
    if (!w || captions(w).size() < 200) state.SkipWithError("the map did not open");
    for (auto _ : state) {
        bench::Untimed(state, [&] { dropFirstOnLast(w); });  // out of order again
        w->Sort_tags_alphabetically();
        Refresh_all_views();
        QApplication::processEvents();
        const auto sorted = [&] {
            const QStringList shown = captions(w).mid(0, 200);
            return std::is_sorted(shown.begin(), shown.end(), [](const QString& a, const QString& b) {
                return a.compare(b, Qt::CaseInsensitive) < 0;
            });
        };
        if (!bench::Check_untimed(state, sorted, "the tags are not in order")) break;
    }
    closeMaps();
}
BENCHMARK(BM_SortTwoHundredTagMap)->Name("BM_SortTwoHundredTagMap/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTwoHundredTagMap)->Name("BM_SortTwoHundredTagMap/warm")->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RenameTagOnTwoHundredTagMap(benchmark::State& state) {
    f_tagmap* w = openBigMapAmongTwenty();
    if (!w || captions(w).size() < 200) state.SkipWithError("the map did not open");
    static int i = 0;  // a new title in every run
    for (auto _ : state) {
        const QString title = QStringLiteral("renamed %1").arg(++i);
        g_dialogs->answers.push_back(title);
        w->Cambia_item_title();
        QApplication::processEvents();
        const auto renamed = [&] {
            return captions(w).value(w->idx() - 1).contains(title) &&
                   GLB_db->scalar(QStringLiteral("select count(*) from repos where item_title=?"), {title}).toInt() == 1;
        };
        if (!bench::Check_untimed(state, renamed, "the tag does not show its new title")) break;
    }
    closeMaps();
}
BENCHMARK(BM_RenameTagOnTwoHundredTagMap)->Name("BM_RenameTagOnTwoHundredTagMap/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameTagOnTwoHundredTagMap)->Name("BM_RenameTagOnTwoHundredTagMap/warm")->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    auto dialogs = std::make_shared<bench::PrintedDialogs>();
    g_dialogs = dialogs.get();
    return bench::runBenchmarks(
        argc, argv, dialogs,
        [] {
            bench::useHomeIn(home());
            path();
        },
        [] { Unload_all_tag_maps(); });
}
