#include "store/item_indexes.h"

namespace {

struct ItemIndex {
    const char* name;
    const char* statement;
};

// The sticky notes opened at every start look their items up by mark. A
// table reads its items in the order of collection, category, position and
// title: from this index, in that order, the search of a table reads a few
// megabytes instead of every item's contents (the larger part of the file,
// and all of what a protected file must decrypt) and sorts only within each
// collection. A map looks for the items that refer to it ("> " and its name
// in their contents): the index holds which items have a "> " at all, so
// the look-up reads those few instead of every item's contents. The due-item
// check of every minute looks for the dated items not told yet and the
// recurring ones: three partial indexes hold just those rows (the dated
// items of the future and the few due now), so the check never reads the
// items told long ago, whose number only grows. Their conditions are those
// the check's query writes out.
constexpr ItemIndex kItemIndexes[] = {
    {"repos_mark", "CREATE INDEX IF NOT EXISTS repos_mark ON repos (mark)"},
    {"repos_table_order",
     "CREATE INDEX IF NOT EXISTS repos_table_order ON repos (collection, cat, seq, item_title, date_expiry)"},
    {"repos_references", "CREATE INDEX IF NOT EXISTS repos_references ON repos ((item_content glob '*> *'))"},
    {"repos_untold_expiry",
     "CREATE INDEX IF NOT EXISTS repos_untold_expiry ON repos (date_expiry) "
     "WHERE date_notified IS NULL AND date_expiry IS NOT NULL"},
    {"repos_untold_remind",
     "CREATE INDEX IF NOT EXISTS repos_untold_remind ON repos (date_remind) "
     "WHERE date_notified IS NULL AND date_remind IS NOT NULL"},
    {"repos_recurring_expiry",
     "CREATE INDEX IF NOT EXISTS repos_recurring_expiry ON repos (date_expiry) "
     "WHERE substr(item_id,1,1)='+' AND date_expiry IS NOT NULL"},
};

}  // namespace

void Ensure_item_indexes(platform::Database& db, const std::function<void()>& before_building) {
    bool building = false;
    for (const ItemIndex& index : kItemIndexes) {
        const QVariant present =
            db.scalar(QStringLiteral("select 1 from sqlite_master where type='index' and name=?"),
                      {QString::fromLatin1(index.name)});
        if (!present.isNull()) continue;
        if (!building && before_building) before_building();
        building = true;
        platform::Transaction t(db);
        db.execute(QString::fromLatin1(index.statement));
        t.commit();
    }
}
