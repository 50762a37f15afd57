/*
 * Splits and compares comma-separated category values, turns text into literal LIKE patterns and
 * hands out the session connection after checking it.
 */
#include "store/text_rules.h"

#include "platform/db.h"
#include "store/session.h"

QString Trim_blanks(const QString& text) {
    // Text of blanks only moves begin up to end, so the result is empty; tabs stay.
    int begin = 0, end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' ')) ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' ')) --end;
    return text.mid(begin, end - begin);
}

QStringList Category_elements(const QString& cat) {
    QStringList out;
    // split keeps empty parts: "Home,,Work" gives three elements, and an empty cat gives one empty
    // element.
    for (const QString& part : cat.split(QLatin1Char(','))) out << Trim_blanks(part);
    return out;
}

bool Has_category_element(const QString& cat, const QString& category) {
    const QString wanted = Trim_blanks(category);
    for (const QString& element : Category_elements(cat))
        if (element.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

namespace store_detail {

QString Like_pattern_literal(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        // A wildcard alone in brackets stands for itself: "a*b" becomes "a[*]b".
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('[')) {
            out += QLatin1Char('[');
            out += c;
            out += QLatin1Char(']');
        } else {
            out += c;
        }
    }
    return out;
}

platform::Database& Session_db() {
    // A closed connection counts as none.
    if (!GLB_db || !GLB_db->isOpen())
        throw platform::Error(3420, QStringLiteral("Object invalid or no longer set."));
    return *GLB_db;
}

}  // namespace store_detail
