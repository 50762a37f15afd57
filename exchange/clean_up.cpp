/*
 * Decides first which map parameters and category orders are stale, queues them, and deletes only
 * after both scans have ended. Names from the parameter rows are sorted into sticky notes,
 * collection maps and category maps, each with its own test for remaining items. The queue carries
 * these decisions to the deletions, which run in queue order, parameters before orders.
 */
#include "exchange/clean_up.h"

#include <vector>

#include "exchange/csv_format.h"
#include "platform/db.h"
#include "store/exchange_rows.h"
#include "store/map_names.h"

namespace {

const QString kTopMap = QStringLiteral("Top map");

struct Removal {
    enum class Kind { MapParams, CategoryOrder } kind;
    QString first;   // map name, or collection
    QString second;  // category
};

bool isStickyNoteName(const QString& m, qint64& item_nr) {
    const QString t = m.trimmed();
    if (!Is_csv_number(t)) return false;
    bool ok = false;
    item_nr = t.toLongLong(&ok);
    // Number forms that are no plain integer land here: "1e3" fails toLongLong and gives 1000.
    if (!ok) item_nr = static_cast<qint64>(QLocale::c().toDouble(t));
    return true;
}

}  // namespace

int Clean_up_database_rows(platform::Database& db, const std::function<void()>& step) {
    platform::Transaction transaction(db);
    std::vector<Removal> queue;
    const Categories_with_items listed(db);
    const auto full = [&] { return queue.size() >= static_cast<size_t>(kCleanUpQueueLimit); };

    for (const QString& m : Map_param_colcats(db)) {
        qint64 item_nr = 0;
        // Tested first, so a map whose name reads as a number is judged by item number alone.
        if (isStickyNoteName(m, item_nr)) {
            if (!Item_nr_exists(db, item_nr)) queue.push_back({Removal::Kind::MapParams, m, {}});
        } else if (Category_of(m).isEmpty()) {
            // The top map stays even without items, whatever its case or outer blanks.
            if (m.trimmed().compare(kTopMap, Qt::CaseInsensitive) != 0 && !listed.Collection_has_items(Collection_of(m)))
                queue.push_back({Removal::Kind::MapParams, m, {}});
        } else if (!listed.Category_has_items(Collection_of(m), Category_of(m))) {
            queue.push_back({Removal::Kind::MapParams, m, {}});
        }
        if (full()) break;
    }
    // The loop below tests the limit after queuing, so entering it full could exceed the limit by
    // one.
    if (!full()) {
        for (const auto& [collection, cat] : Category_order_rows(db)) {
            if (cat.isEmpty()) {
                if (!listed.Collection_has_items(collection))
                    queue.push_back({Removal::Kind::CategoryOrder, collection, {}});
            } else if (!listed.Category_has_items(collection, cat)) {
                queue.push_back({Removal::Kind::CategoryOrder, collection, cat});
            }
            if (full()) break;
        }
    }
    for (const Removal& r : queue) {
        if (r.kind == Removal::Kind::MapParams) Delete_map_params_of(db, r.first);
        else Delete_category_order(db, r.first, r.second);
        // Runs before the commit, so an exception from step leaves the removals uncommitted.
        if (step) step();
    }
    transaction.commit();
    return static_cast<int>(queue.size());
}
