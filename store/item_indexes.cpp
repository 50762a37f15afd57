#include "store/item_indexes.h"

namespace {

struct ItemIndex {
    const char* name;
    const char* statement;
};

// The sticky notes opened at every start look their items up by mark.
constexpr ItemIndex kItemIndexes[] = {
    {"repos_mark", "CREATE INDEX IF NOT EXISTS repos_mark ON repos (mark)"},
};

}  // namespace

void Ensure_item_indexes(platform::Database& db) {
    for (const ItemIndex& index : kItemIndexes) {
        const QVariant present =
            db.scalar(QStringLiteral("select 1 from sqlite_master where type='index' and name=?"),
                      {QString::fromLatin1(index.name)});
        if (!present.isNull()) continue;
        platform::Transaction t(db);
        db.execute(QString::fromLatin1(index.statement));
        t.commit();
    }
}
