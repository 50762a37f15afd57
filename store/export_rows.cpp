/*
 * Reads the column names once when a query is wrapped, then runs the same SQL text on the session
 * for each walk over its rows.
 */
#include "store/export_rows.h"

#include "store/text_rules.h"

QueryRows::QueryRows(const QString& sql) : sql_(sql), names_(store_detail::Session_db().columnNames(sql)) {}

int QueryRows::column(const char* name) const {
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void QueryRows::forEach(const std::function<void(const platform::RowView&)>& f) const {
    platform::forEachRow(store_detail::Session_db(), sql_, {}, f);
}
