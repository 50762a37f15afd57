#include "store/random_item_rows.h"

#include "platform/db.h"
#include "store/item_rows.h"
#include "store/text_rules.h"

using store_detail::Session_db;

std::vector<RandomSelectionRow> Read_random_item_selection(const QString& sql) {
    std::vector<RandomSelectionRow> rows;
    auto rs = Session_db().openRecordset(sql);
    for (const char* f : {"item_nr", "item_title", "cat"})
        if (rs->fieldIndex(QLatin1String(f)) < 0) rs->value(QLatin1String(f));  // raises for the missing field
    const QString nr = QStringLiteral("item_nr"), title = QStringLiteral("item_title"), cat = QStringLiteral("cat");
    rows.reserve(static_cast<size_t>(rs->recordCount()));
    while (!rs->eof()) {
        RandomSelectionRow r;
        r.item_nr = rs->value(nr).toLongLong();
        r.heading = rs->text(title).compare(Heading_text(rs->text(cat)), Qt::CaseInsensitive) == 0;
        rows.push_back(r);
        rs->moveNext();
    }
    return rows;
}

std::optional<QString> Read_random_item_content(const QString& collection, const QString& category,
                                                const QString& title) {
    auto rs = Session_db().openRecordset(
        QStringLiteral("select item_content from repos where collection=? and cat=? and item_title=?"),
        {collection, category, title});
    if (rs->eof()) return std::nullopt;
    return rs->text(QStringLiteral("item_content"));
}
