// The table's search text: whatever is typed, it is refused as malformed
// (the program's error, which leaves the grid as it was) or every word is
// bound as a parameter, so the condition holds exactly as many "?" as values
// and the typed text never stands in the SQL itself.
#include <QVariantList>

#include "platform/error.h"

#include "store/table_search_condition.h"
#include "tests/fuzz/fuzz_target.h"

ZEDOZADA_FUZZ_TARGET(table_search) {
    const QString text = fuzz::text(data, size);
    QVariantList params;
    QString sql;
    try {
        sql = Build_search_condition(QStringLiteral("item_title"), text, params);
    } catch (const platform::Error&) {
        return 0;  // malformed: refused
    }
    ZEDOZADA_FUZZ_CHECK(sql.count(QLatin1Char('?')) == params.size(), text + QStringLiteral(" -> ") + sql);
    ZEDOZADA_FUZZ_CHECK(!sql.contains(QLatin1Char('\'')), text + QStringLiteral(" -> ") + sql);
    try {
        (void)Build_search_condition(QStringLiteral("item_title"), text);
    } catch (const platform::Error&) {
        ZEDOZADA_FUZZ_CHECK(false, QStringLiteral("the text form refused what the bound form took: ") + text);
    }
    return 0;
}
