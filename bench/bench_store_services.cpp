// The item store's services on the shared generator's database (100,000
// items, or ZEDOZADA_BENCH_ITEMS; plain and protected) in the program as a
// user starts it (program_start.h); cold is the first call in a new program
// process after its start, warm the median of five later calls. Each answer
// is checked against the engine's, and set against the engine answering
// alone on a new connection in the same run (engine_ms, ratio):
//  - BM_RefreshAllViews: an item saved with 20 views open (calendar, tree,
//    the tables of Agenda, File links, Books and all collections, ten tag
//    maps, four editors) and every view reloaded and shown; checked: each
//    map's tags and each table's rows against the engine's; the engine: the
//    views' reads (each map's rows, each table's item numbers, each
//    editor's row, the tree's categories, the calendar's month);
//  - BM_MapHasItems_exact, _like, _missing: whether a map exists, by its
//    exact category, by a category holding its name, and a map that does
//    not exist (a scan of every category);
//  - BM_ReferenceExists_map, _item: the check behind a reference tag's mark;
//  - BM_FindItemNr: the item a reference names;
//  - BM_FindReferencesToMap: the maps whose items refer to a map (a scan of
//    every content), the lines it lists.
#include <QApplication>
#include <QElapsedTimer>

#include "bench/bench_support.h"
#include "bench/program_start.h"
#include "frame/refresh.h"
#include "frame/view_registry.h"
#include "platform/jet_sql.h"
#include "store/collections.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/session.h"
#include "table/grid_model.h"
#include "table/table_window.h"
#include "tagmap/tagmap_window.h"

namespace {

const QString kMap = QStringLiteral("Agenda: Map 7");
const QString kItem = QStringLiteral("Agenda: Map 7.Map 7 item 5");

// The rows of a statement run by the engine, their columns joined by "|".
QStringList engineAnswer(sqlite3* db, const QString& sql, const std::vector<QString>& params = {}) {
    QStringList rows;
    sqlite3_stmt* s = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &s, nullptr) != SQLITE_OK) return {QStringLiteral("error")};
    for (size_t i = 0; i < params.size(); ++i) {
        const QByteArray b = params[i].toUtf8();
        sqlite3_bind_text(s, static_cast<int>(i) + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList columns;
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
        rows << columns.join(QLatin1Char('|'));
    }
    sqlite3_finalize(s);
    return rows;
}

// Times the program's step cold and warm (program_start.h), each answer
// checked against the engine's on a new connection.
bench::FirstUse timedService(bool warm, const std::function<QString()>& program,
                             const std::function<QString(sqlite3*)>& engine) {
    QString answer;
    return bench::Timed_use(
        warm, [] {}, [&] { answer = program(); },
        [&] {
            QString expected;
            bench::Use_check c{bench::Engine_on_started([&](sqlite3* db) { expected = engine(db); }), answer.left(100), {}};
            if (answer != expected || expected.isEmpty())
                c.error = QStringLiteral("the program answered %1, the engine %2").arg(answer.left(200), expected.left(200));
            return c;
        });
}

QString yesNo(bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); }
QString countAnswer(sqlite3* db, const QString& sql, const std::vector<QString>& params) {
    return yesNo(engineAnswer(db, sql, params).value(0).toLongLong() > 0);
}

bench::FirstUse mapHasItems(bool warm, const QString& map, bool exact) {
    return timedService(
        warm, [=] { return yesNo(Map_has_items(map, exact)); },
        [=](sqlite3* db) {
            return exact ? countAnswer(db, QStringLiteral("select count(*) from repos where collection=? and cat=?"),
                                       {Collection_of(map), Category_of(map)})
                         : countAnswer(db, QStringLiteral("select count(*) from repos where collection=? and cat like ?"),
                                       {Collection_of(map), QStringLiteral("*") + Category_of(map) + QStringLiteral("*")});
        });
}

bench::FirstUse referenceExists(bool warm, bool item) {
    return timedService(
        warm, [=] { return yesNo(Reference_exists(QStringLiteral("> ") + (item ? kItem : kMap))); },
        [=](sqlite3* db) {
            return item ? countAnswer(db,
                                      QStringLiteral("select count(*) from repos where collection=? and cat=? and item_title=?"),
                                      {Collection_of(kItem), Category_of(kItem), Title_of_reference(kItem)})
                        : countAnswer(db, QStringLiteral("select count(*) from repos where collection=? and cat=?"),
                                      {Collection_of(kMap), Category_of(kMap)});
        });
}

bench::FirstUse findItemNr(bool warm) {
    return timedService(
        warm, [] { return QString::number(Find_item_nr(kItem)); },
        [](sqlite3* db) {
            return engineAnswer(db,
                                QStringLiteral("select item_nr from repos where collection=? and cat=? and item_title=?"),
                                {Collection_of(kItem), Category_of(kItem), Title_of_reference(kItem)})
                .value(0);
        });
}

bench::FirstUse findReferences(bool warm) {
    return timedService(
        warm, [] { return Find_references_to_map(kMap); },
        [](sqlite3* db) {
            QString lines;
            const QString a = QStringLiteral("*> ") + Collection_of(kMap) + QStringLiteral(": ") + Category_of(kMap) + QLatin1Char('*');
            const QString b = QStringLiteral("*> ") + Collection_of(kMap) + QStringLiteral(":") + Category_of(kMap) + QLatin1Char('*');
            for (const QString& row : engineAnswer(
                     db, QStringLiteral("select collection || ': ' || cat || '.' || item_title from repos where "
                                        "item_content like ? or item_content like ?"),
                     {a, b}))
                lines += row + QStringLiteral("\r\n");
            return lines;
        });
}

// ---- The refresh of 20 views ----------------------------------------------------------

constexpr int kTables[] = {1, 3, 7, kAllCollectionsSlot};
constexpr const char* kMapRows =
    "select item_nr, cat, item_title, item_content, item_id, mark, date_expiry, date_remind, date_notified from "
    "repos where collection=? and cat=? order by seq, item_title";

bench::FirstUse refreshAllViews(bool warm) {
    Show_single_view(ViewKind::Calendar);
    Show_single_view(ViewKind::Tree);
    for (int slot : kTables) Open_table_view(slot);
    for (int m = 1; m <= 10; ++m) Open_tag_map(QStringLiteral("Agenda: Map %1").arg(m));
    std::vector<qint64> edited;
    for (int m = 11; m <= 14; ++m) {
        edited.push_back(GLB_db->scalar(QStringLiteral("select min(item_nr) from repos where collection='Agenda' and cat=?"),
                                        {QStringLiteral("Map %1").arg(m)})
                             .toLongLong());
        Open_edit_form(edited.back());
    }
    QApplication::processEvents();
    const QDate today = QDate::currentDate();
    const QDate month(today.year(), today.month(), 1);
    int saved = 0;
    // What the views show: each map's tags and each table's rows.
    auto shown = [] {
        QStringList views;
        for (int slot = 1; slot <= GLB_map_count && slot <= kMaxTagMaps; ++slot)
            if (GLB_map_in_use[slot])
                if (const f_tagmap* map = Tag_map_in_slot(slot))
                    views << GLB_map_colcat[slot] + QStringLiteral("=") + QString::number(map->VL_nr_items);
        for (int slot : kTables)
            if (const f_gentabx* w = Table_window(slot))
                views << QStringLiteral("table %1=%2").arg(slot).arg(w->model->rowCount());
        return views.join(QLatin1Char(' '));
    };
    return timedService(
        warm,
        [&] {
            GLB_db->execute(QStringLiteral("update repos set item_content=? where collection='Agenda' and cat='Map 7' and "
                                           "item_title='Map 7 item 5'"),
                            {QStringLiteral("saved %1").arg(++saved)});
            Refresh_all_views();
            bench::Shown_on_screen();
            return shown();
        },
        [&](sqlite3* db) {
            QStringList views;
            for (int m = 1; m <= 10; ++m)
                views << QStringLiteral("Agenda: Map %1=%2")
                             .arg(m)
                             .arg(bench::engineRows(db, kMapRows, {"Agenda", QStringLiteral("Map %1").arg(m)}));
            for (int slot : kTables) {
                f_gentabx* w = Table_window(slot);
                const QByteArray numbers =
                    (QStringLiteral("select item_nr from (") + platform::adaptJetSql(w ? bench::Table_grid_sql(*w) : QString()) +
                     QLatin1Char(')'))
                        .toUtf8();
                views << QStringLiteral("table %1=%2").arg(slot).arg(bench::engineRows(db, numbers.constData()));
            }
            for (qint64 item : edited) bench::engineRows(db, "select * from repos where item_nr=?", {QString::number(item)});
            bench::engineRows(db, "select collection, cat, count(*) from repos group by collection, cat");
            bench::engineRows(db, "select * from repos where date_expiry >= ? and date_expiry < ?",
                              {platform::dateTimeToStored(month.startOfDay()),
                               platform::dateTimeToStored(month.addMonths(1).startOfDay())});
            return views.join(QLatin1Char(' '));
        });
}

}  // namespace

int main(int argc, char** argv) {
    const auto uses = bench::Cold_and_warm_uses({
        {"refresh", refreshAllViews},
        {"has_exact", [](bool warm) { return mapHasItems(warm, kMap, true); }},
        {"has_like", [](bool warm) { return mapHasItems(warm, kMap, false); }},
        {"has_missing", [](bool warm) { return mapHasItems(warm, QStringLiteral("Agenda: No such map"), false); }},
        {"ref_map", [](bool warm) { return referenceExists(warm, false); }},
        {"ref_item", [](bool warm) { return referenceExists(warm, true); }},
        {"item_nr", findItemNr},
        {"references", findReferences},
    });
    return bench::Run_program_benches(
        argc, argv, uses,
        [] {
            bench::databasePath(false);
            bench::Register_program_case("BM_RefreshAllViews", "refresh");
            bench::Register_program_case("BM_MapHasItems_exact", "has_exact");
            bench::Register_program_case("BM_MapHasItems_like", "has_like");
            bench::Register_program_case("BM_MapHasItems_missing", "has_missing");
            bench::Register_program_case("BM_ReferenceExists_map", "ref_map");
            bench::Register_program_case("BM_ReferenceExists_item", "ref_item");
            bench::Register_program_case("BM_FindItemNr", "item_nr");
            bench::Register_program_case("BM_FindReferencesToMap", "references");
        },
        [] {});
}
