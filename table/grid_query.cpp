/*
 * Turns a table slot, its filters and a sort into the statements behind the grid. Build_grid_query
 * grows two texts side by side: one with the values written in, which selects the whole rows, and
 * one with question marks, which selects only item_nr and also yields the count. The values for
 * the question marks gather in one list, so conditions and values must be added in the same order.
 * Table_base_sql supplies the first text's head and Grid_order_by the tail of both; for some slots
 * a further variant sorts a text column through val().
 */
#include "table/grid_query.h"

#include "store/session.h"
#include "table/search_condition.h"
#include "table/value_tests.h"
#include "store/utilities.h"

namespace {

const QString kFromJoin = QStringLiteral(
    "from repos left join cat_seq on repos.collection=cat_seq.collection and repos.cat=cat_seq.cat");

// Replaces the first `word` after the first "order by" with val(word).
QString withNumericSort(const QString& sql, const QString& word) {
    // Starting at the sort clause leaves the same column name in the select list alone: "order by
    // item_title" becomes "order by val(item_title)". Without a match the text comes back
    // unchanged.
    const int order = sql.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    if (order < 0) return sql;
    const int at = sql.indexOf(word, order, Qt::CaseInsensitive);
    if (at < 0) return sql;
    QString out = sql;
    out.replace(at, word.size(), QStringLiteral("val(") + word + QLatin1Char(')'));
    return out;
}

QString numericSortWord(int slot) {
    if (slot == 11) return QStringLiteral("item_title");
    if (slot == 7 || slot == 8) return QStringLiteral("item_id");
    return QString();
}

}  // namespace

bool Is_dated_table_slot(int slot) {
    return slot == 1 || slot == 44 || slot == 45;
}

QString Table_base_sql(int slot, const QString& collection_name) {
    QString sql;
    if (Is_dated_table_slot(slot))
        sql = QStringLiteral(
            "Select item_nr,repos.collection,repos.cat,mark,item_id,repos.seq,date_ref,item_title,item_content, "
            "date_expiry, date_remind ") + kFromJoin + QLatin1Char(' ');
    else
        sql = QStringLiteral("Select item_nr,repos.collection,repos.cat,mark,item_id,repos.seq,date_ref, item_title "
                             ",item_content ") + kFromJoin;
    // Both forms end in a where clause, so filters can be appended with "and"; slot 45 is not tied
    // to a collection and gets a condition that holds for each row.
    if (slot == 45)
        sql += QStringLiteral(" where 1=1 ");
    else
        sql += QStringLiteral(" where repos.collection = '") + Sql_escape(collection_name) + QStringLiteral("' ");
    return sql;
}

QString Image_condition() {
    return QStringLiteral(" item_content like 'LINK=*' and (item_content like '*.jpg*' or item_content like "
                          "'*.gif*' or item_content like '*.bmp*') ");
}

QString Grid_order_by(const GridSort& sort) {
    int c = sort.column < 1 ? 2 : sort.column;
    // Columns 0 and 5 and those out of range have no case below and fall back to 2; the direction
    // is read after this, with the corrected index.
    if (c >= kGridColumns || c == 5) c = 2;
    const QString stored = sort.dir[c];
    const QString dir = QLatin1Char(' ') + stored + QLatin1Char(' ');
    QString out;
    switch (c) {
    case 1: out = QStringLiteral(" order by  repos.collection "); break;
    // The sort on cat_seq.seq carries its own direction here, as the one added after the switch
    // reaches only repos.cat.
    case 2: out = QStringLiteral(" order by  cat_seq.seq ") + dir + QStringLiteral(" ,repos.cat "); break;
    case 3: out = QStringLiteral(" order by mark "); break;
    case 4: out = QStringLiteral(" order by item_id "); break;
    case 6: out = QStringLiteral(" order by date_ref "); break;
    case 7: out = QStringLiteral(" order by item_title "); break;
    case 8: out = QStringLiteral(" order by item_content "); break;
    case 9: out = QStringLiteral(" order by date_expiry "); break;
    case 10: out = QStringLiteral(" order by date_remind "); break;
    }
    out += dir;
    if (c != 1) out += QStringLiteral(" ,repos.collection") + dir;
    // The tie-breakers share one direction and leave out what already leads the clause: for column
    // 2, the collection, repos.seq, the title and date_expiry follow.
    if (c != 2) out += QStringLiteral(",cat_seq.seq") + dir + QStringLiteral(" ,repos.cat") + dir;
    out += QStringLiteral(",repos.seq") + dir;
    if (c != 7) out += QStringLiteral(",item_title") + dir;
    if (c != 9) out += QStringLiteral(",date_expiry") + dir;
    return out;
}

GridQuery Build_grid_query(int slot, const QString& collection_name, const GridFilters& f, const GridSort& sort) {
    QString where, bound_where;
    QVariantList params;
    const QString connector = f.use_or ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
    // Called only once a filter is known to count, so a skipped filter leaves no connector; both
    // texts grow together.
    auto prefix = [&where, &bound_where, &connector] {
        where += where.isEmpty() ? QStringLiteral(" where ") : connector;
        bound_where += bound_where.isEmpty() ? QStringLiteral(" where ") : connector;
    };
    const struct {
        const QString* text;
        const char* field;
    } fields[] = {{&f.mark, "repos.mark"},         {&f.collection, "repos.collection"},
                  {&f.cat, "repos.cat"},           {&f.id, "repos.item_id"},
                  {&f.title, "repos.item_title"},  {&f.content, "repos.item_content"}};
    for (const auto& field : fields) {
        const QString& text = *field.text;
        if (field.text == &f.content && text.compare(QLatin1String("%image%"), Qt::CaseInsensitive) == 0) {
            prefix();
            where += Image_condition();
            bound_where += Image_condition();
            continue;
        }
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) continue;
        const QString name = QString::fromLatin1(field.field);
        const QString literal = Build_search_condition(name, trimmed);
        // This overload adds its values to params, in the order of the question marks it writes.
        const QString bound = Build_search_condition(name, trimmed, params);
        prefix();
        where += QStringLiteral(" (") + literal + QStringLiteral(") ");
        bound_where += QStringLiteral(" (") + bound + QStringLiteral(") ");
    }
    if (f.scheduled_only) {
        prefix();
        where += QStringLiteral(" date_expiry is not null ");
        bound_where += QStringLiteral(" date_expiry is not null ");
    }
    QDateTime from;
    // A date text that cannot be read adds no condition.
    if (!f.date_ref.trimmed().isEmpty() && Text_to_date(f.date_ref.trimmed(), from)) {
        prefix();
        where += QStringLiteral(" date_ref >= cvdate('") + Date_time_iso(from) + QStringLiteral("')");
        bound_where += QStringLiteral(" date_ref >= cvdate(?)");
        params << Date_time_iso(from);
    }

    GridQuery q;
    const QString base = Table_base_sql(slot, collection_name);
    QString bound_base = QStringLiteral("Select item_nr ") + kFromJoin +
                         (slot == 45 ? QStringLiteral(" where 1=1 ") : QStringLiteral(" where repos.collection = ? "));
    QVariantList all_params;
    // The collection's question mark stands in the base, before those of the filters, so its value
    // leads the list.
    if (slot != 45) all_params << collection_name;
    auto cutWhere = [](const QString& w) {
        // Everything after the leading " where" (the rest begins with a blank).
        const int at = w.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
        return w.mid(at + 5);
    };
    QString sql = base, bound = bound_base;
    if (!where.isEmpty()) {
        q.filter_where = cutWhere(where);
        // The parentheses keep filters joined by OR inside the collection: without them,
        // "collection = x and a OR b" would let in rows of other collections through b.
        sql += QStringLiteral(" and ( ") + q.filter_where + QStringLiteral(" )");
        bound += QStringLiteral(" and ( ") + cutWhere(bound_where) + QStringLiteral(" )");
    }
    all_params << params;
    // The count reuses the same conditions and values, and is cut before the sort is appended.
    q.count_sql = QStringLiteral("Select count(*) ") + bound.mid(bound.indexOf(QLatin1String("from repos")));
    const QString order = Grid_order_by(sort);
    q.sql_plain = sql + order;
    q.numbers_sql_plain = bound + order;
    const QString word = numericSortWord(slot);
    q.sql = word.isEmpty() ? q.sql_plain : withNumericSort(q.sql_plain, word);
    q.numbers_sql = word.isEmpty() ? q.numbers_sql_plain : withNumericSort(q.numbers_sql_plain, word);
    q.params = all_params;
    return q;
}
