/*
 * Builds the SQL texts that select items from repos, and reads rows and contents back. The
 * builders nest: a title's text extends the category's, which extends the collection's, and each
 * value goes through quoted(). Read_random_item_selection wraps a finished text as a subquery,
 * while Read_random_item_content runs a fixed query with bound values.
 */
#include "store/random_item_rows.h"

#include "platform/db.h"
#include "platform/db_rows.h"
#include "store/item_rows.h"
#include "store/text_rules.h"

using store_detail::Session_db;

std::vector<RandomSelectionRow> Read_random_item_selection(const QString& sql) {
    // Only the three columns the window needs are read, one row at a time:
    // over the caller's query, the engine leaves the rest of each row (long
    // contents on overflow pages) unread, and no row is kept whole.
    QString inner = sql.trimmed();
    while (inner.endsWith(QLatin1Char(';'))) inner = inner.chopped(1).trimmed();
    std::vector<RandomSelectionRow> rows;
    // The trailing semicolons had to go first, since one inside the parentheses is a syntax error.
    // The column indexes used below follow this select list: 0 item_nr, 1 item_title, 2 cat.
    platform::forEachRow(Session_db(), QStringLiteral("select item_nr, item_title, cat from (") + inner + QLatin1Char(')'),
                         {}, [&](const platform::RowView& r) {
                             // Only a title that begins as a heading's is compared whole.
                             const QByteArrayView title = r.utf8(1);
                             // The start is matched byte for byte, the whole title ignoring case.
                             const bool heading =
                                 title.startsWith(QByteArrayView(kHeadingStart)) &&
                                 QString::fromUtf8(title).compare(Heading_text(QString::fromUtf8(r.utf8(2))),
                                                                  Qt::CaseInsensitive) == 0;
                             rows.push_back({r.integer(0), heading});
                         });
    return rows;
}

std::optional<QString> Read_random_item_content(const QString& collection, const QString& category,
                                                const QString& title) {
    auto rs = Session_db().openRecordset(
        QStringLiteral("select item_content from repos where collection=? and cat=? and item_title=?"),
        {collection, category, title});
    // An empty optional means no such row, which a caller can tell apart from an item with empty
    // content.
    if (rs->eof()) return std::nullopt;
    return rs->text(QStringLiteral("item_content"));
}


namespace {
// Doubles the quotes within the value, then encloses it: O'Neil becomes 'O''Neil'.
QString quoted(const QString& value) {
    return QLatin1Char('\'') + Sql_escape(value) + QLatin1Char('\'');
}
}  // namespace

QString All_items_selection(bool trailing_blank) {
    return trailing_blank ? QStringLiteral("Select * from repos ") : QStringLiteral("Select * from repos");
}

QString Collection_selection(const QString& collection, bool with_blank) {
    return (with_blank ? QStringLiteral("Select * from repos where collection =")
                       : QStringLiteral("Select * from repos where collection=")) +
           quoted(collection);
}

QString Collection_menu_selection(const QString& collection) {
    return QStringLiteral("Select * from repos where collection = ") + quoted(collection);
}

QString Category_selection(const QString& collection, const QString& category, bool with_blank) {
    // with_blank reaches only the collection part; "cat=" is written the same either way.
    return Collection_selection(collection, with_blank) + QStringLiteral(" and cat=") + quoted(category);
}

QString Category_selection_in_all_collections(const QString& category) {
    return QStringLiteral("Select * from repos where cat=") + quoted(category);
}

// For A, B and C the text is: Select * from repos where collection='A' and cat='B' and
// item_title='C'.
QString Title_selection(const QString& collection, const QString& category, const QString& title) {
    return Category_selection(collection, category) + QStringLiteral(" and item_title=") + quoted(title);
}

QString Dated_items_selection() {
    return QStringLiteral("select * from repos where date_expiry is not null");
}
