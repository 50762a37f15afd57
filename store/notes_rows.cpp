/*
 * Reads and writes the item rows of the table repos through the session database, for one item, a
 * category or a whole collection. Single items and the tree's items pass through itemOf, which
 * fills a Note_item by column name; the tree's reads fetch just the start of a long content and go
 * back for the whole when the start is not enough. The updates and deletes report how many rows
 * they hit, or whether they hit one, and the inserts return the new item number. In_one_write can
 * be put around several writes to make them one transaction.
 */
#include "store/notes_rows.h"

#include <optional>

#include "platform/db.h"
#include "store/text_rules.h"

using store_detail::Session_db;

namespace {

// Columns are read by name, so their order in the query is free, but each name used here must be
// in both kItemFields and Item_start_fields.
Note_item itemOf(const platform::Recordset& rs) {
    Note_item item;
    item.item_nr = rs.value(QStringLiteral("item_nr")).toLongLong();
    item.collection = rs.text(QStringLiteral("collection"));
    item.cat = rs.text(QStringLiteral("cat"));
    item.mark = rs.text(QStringLiteral("mark"));
    item.title = rs.text(QStringLiteral("item_title"));
    item.content = rs.text(QStringLiteral("item_content"));
    item.date_expiry = rs.value(QStringLiteral("date_expiry"));
    return item;
}

const QString kItemFields = QStringLiteral("item_nr, collection, cat, mark, item_title, item_content, date_expiry");

// The fields with the start of the content as item_content, and whether the
// content goes on after it.
QString Item_start_fields() {
    // The cut text keeps the name item_content, so itemOf reads either kind of row. With the limit
    // at 4000, a content of 4000 characters is whole and has content_cut 0; one of 4001 has
    // content_cut 1.
    const QString n = QString::number(kContentStartLength);
    return QStringLiteral("item_nr, collection, cat, mark, item_title, date_expiry, substr(item_content, 1, ") + n +
           QStringLiteral(") as item_content, length(item_content) > ") + n + QStringLiteral(" as content_cut");
}

// An item read with the start of its content. A start that would not give the
// content's display line (a reference line longer than the start, or blanks
// before the first character that is not one) is replaced by the whole content.
Note_item Item_with_start(const platform::Recordset& rs) {
    Note_item item = itemOf(rs);
    // A content that was not cut is already whole, so the tests below, and perhaps a second query,
    // are spared.
    if (!rs.value(QStringLiteral("content_cut")).toBool()) return item;
    const QString& start = item.content;
    // With no line end within the start, the first line may go on past the cut, and a reference
    // shortened there would name something else. A reference line that ends at character 120 is
    // complete and needs no second read.
    const bool open_reference = start.startsWith(QLatin1Char('>')) && !start.contains(QLatin1Char('\r')) &&
                                !start.contains(QLatin1Char('\n'));
    if (open_reference || Trim_blanks(start).isEmpty())
        item.content = Session_db()
                           .scalar(QStringLiteral("select item_content from repos where item_nr=?"), {item.item_nr})
                           .toString();
    return item;
}

}  // namespace

// An exception from the writes themselves is not caught here: it reaches the caller, and the
// commit is skipped.
void In_one_write(const std::function<void()>& writes) {
    std::optional<platform::Transaction> transaction;
    try {
        // When this throws, the optional stays empty, and that is how the code below knows that
        // the writes ran without a transaction.
        transaction.emplace(Session_db());
    } catch (const std::exception&) {
    }
    writes();
    if (!transaction) return;
    // A std::exception from the commit ends here, so a normal return does not tell the caller that
    // the values were stored.
    try {
        transaction->commit();
    } catch (const std::exception&) {
    }
}

// When no row is found, the item passed in is left as it was; otherwise all its fields are
// replaced.
bool Read_note_item(qint64 item_nr, Note_item& item) {
    auto rs = Session_db().openRecordset(QStringLiteral("select ") + kItemFields +
                                             QStringLiteral(" from repos where item_nr=?"),
                                         {item_nr});
    if (rs->eof()) return false;
    item = itemOf(*rs);
    return true;
}

// The content may be cut, so do not hand it to Save_note_item_texts or Save_note_item_content:
// that would replace the stored text with its start. Use Read_note_item for editing.
bool Read_note_item_start(qint64 item_nr, Note_item& item) {
    auto rs = Session_db().openRecordset(QStringLiteral("select ") + Item_start_fields() +
                                             QStringLiteral(" from repos where item_nr=?"),
                                         {item_nr});
    if (rs->eof()) return false;
    item = Item_with_start(*rs);
    return true;
}

// Both texts go in one statement, so the row does not get the new title without the new content. A
// count of 0 means that no row has the number.
bool Save_note_item_texts(qint64 item_nr, const QString& title, const QString& content) {
    return Session_db().execute(QStringLiteral("update repos set item_title=?, item_content=? where item_nr=?"),
                                {title, content, item_nr}) > 0;
}

bool Save_note_item_content(qint64 item_nr, const QString& content) {
    return Session_db().execute(QStringLiteral("update repos set item_content=? where item_nr=?"),
                                {content, item_nr}) > 0;
}

bool Set_note_item_mark(qint64 item_nr, const QString& mark) {
    return Session_db().execute(QStringLiteral("update repos set mark=? where item_nr=?"), {mark, item_nr}) > 0;
}

bool Set_note_item_title(qint64 item_nr, const QString& title) {
    return Session_db().execute(QStringLiteral("update repos set item_title=? where item_nr=?"), {title, item_nr}) >
           0;
}

qint64 Delete_note_item(qint64 item_nr) {
    return Session_db().execute(QStringLiteral("delete from repos where item_nr=?"), {item_nr});
}

QList<QPair<QString, qint64>> Collection_row_counts() {
    QList<QPair<QString, qint64>> counts;
    auto rs = Session_db().openRecordset(
        QStringLiteral("select collection, count(*) from repos group by collection"));
    // The count has no name of its own in the query, so it is read by position: column 1 is the
    // second one. A collection without rows is missing from the list rather than listed with 0.
    for (; !rs->eof(); rs->moveNext()) counts.append({rs->text(QStringLiteral("collection")), rs->value(1).toLongLong()});
    return counts;
}

// Grouping puts "Work" and "work" together, and the binary minimum picks one stored spelling, here
// "Work", since capitals come first in byte order. With positions 5 and 3 in cat_seq the category
// takes 3. The test "pos is not null" gives 0 for a category without a position, which places it
// before the others.
QStringList Tree_categories(const QString& collection) {
    // One row per category whatever its case; a category listed more than
    // once in the order table takes its least position.
    auto rs = Session_db().openRecordset(
        QStringLiteral("select min(r.cat collate binary) as cat, (select min(s.seq) from cat_seq s where s.collection=r.collection "
                       "and s.cat=r.cat) as pos from repos r where r.collection=? group by r.cat "
                       "order by pos is not null, pos, r.cat"),
        {collection});
    QStringList cats;
    for (; !rs->eof(); rs->moveNext()) cats << rs->text(QStringLiteral("cat"));
    return cats;
}

// The first sort term is 0 for a position that is null or empty and 1 otherwise, which puts items
// without a position in front. The contents may be cut, as in Read_note_item_start.
QList<Note_item> Tree_category_items(const QString& collection, const QString& category) {
    auto rs = Session_db().openRecordset(QStringLiteral("select ") + Item_start_fields() +
                                             QStringLiteral(" from repos where collection=? and cat=? "
                                                            "order by seq is not null and seq<>'', seq, item_title"),
                                         {collection, category});
    QList<Note_item> items;
    // The count just sets room aside; the loop runs to the end of the rows whatever it is.
    items.reserve(static_cast<int>(rs->recordCount()));
    for (; !rs->eof(); rs->moveNext()) items.append(Item_with_start(*rs));
    return items;
}

// Like_pattern_literal is applied to the text alone, so the two "*" added around it stay
// wildcards. To step through the hits, pass the last result back in: with hits 12 and 40, last_nr
// 0 gives 12, 12 gives 40, and 40 gives 0.
qint64 Find_item_by_title_after(const QString& text, qint64 last_nr) {
    const QString pattern = QStringLiteral("*") + store_detail::Like_pattern_literal(text) + QStringLiteral("*");
    const QVariant v = Session_db().scalar(
        QStringLiteral("select item_nr from repos where item_title like ? and item_nr > ? order by item_nr limit 1"),
        {pattern, last_nr});
    return v.isNull() ? 0 : v.toLongLong();
}

// The query selects the constant 1, so a null result can come just from there being no row, not
// from an empty field.
bool Category_exists(const QString& collection, const QString& category) {
    return !Session_db()
                .scalar(QStringLiteral("select 1 from repos where collection=? and cat=? limit 1"), {collection, category})
                .isNull();
}

// If new_name is already a category of the collection, the rows join it and can't be told apart
// afterwards. The table cat_seq is not changed, so Tree_categories finds a position for the new
// name just when cat_seq lists that name.
qint64 Rename_category(const QString& collection, const QString& category, const QString& new_name) {
    return Session_db().execute(QStringLiteral("update repos set cat=? where collection=? and cat=?"),
                                {new_name, collection, category});
}

// Positions in cat_seq stay, so a category made again under the same name takes its old place in
// Tree_categories.
qint64 Delete_category(const QString& collection, const QString& category) {
    return Session_db().execute(QStringLiteral("delete from repos where collection=? and cat=?"),
                                {collection, category});
}

// A category exists just as a value in item rows, so a new one needs a row before Tree_categories
// can list it.
qint64 Insert_category_placeholder(const QString& collection, const QString& category) {
    return Insert_titled_item(collection, category, QStringLiteral("-"));
}

qint64 Insert_titled_item(const QString& collection, const QString& category, const QString& title) {
    platform::Database& db = Session_db();
    db.execute(QStringLiteral("insert into repos (collection, cat, item_title) values (?, ?, ?)"),
               {collection, category, title});
    // Must directly follow the insert on the same database: another insert in between would change
    // the number returned.
    return db.lastInsertId();
}

// ---- Navigation windows ------------------------------------------------------------

QList<Map_pair> Map_pairs() {
    QList<Map_pair> out;
    auto rs = Session_db().openRecordset(
        QStringLiteral("select distinct collection, cat from repos where cat is not null order by collection, cat"));
    for (; !rs->eof(); rs->moveNext())
        out.push_back({rs->text(QStringLiteral("collection")), rs->text(QStringLiteral("cat"))});
    return out;
}

// Sorted by name alone; Tree_categories is the one that follows the positions in cat_seq.
QStringList Collection_categories(const QString& collection) {
    QStringList out;
    auto rs = Session_db().openRecordset(
        QStringLiteral("select distinct cat from repos where collection=? and cat is not null order by cat"),
        {collection});
    for (; !rs->eof(); rs->moveNext()) out << rs->text(QStringLiteral("cat"));
    return out;
}

QStringList Category_item_titles(const QString& collection, const QString& category) {
    QStringList out;
    auto rs = Session_db().openRecordset(
        QStringLiteral("select item_title from repos where collection=? and cat=? order by cat"),
        {collection, category});
    for (; !rs->eof(); rs->moveNext()) out << rs->text(QStringLiteral("item_title"));
    return out;
}

namespace {
// Begins with a blank because it is joined straight onto a field list.
const QString kPadWhere = QStringLiteral(" from repos where collection='pad' and cat='pad' and item_title='pad'");
}

qint64 Pad_load_row(QString& content) {
    platform::Database& db = Session_db();
    // Should there be several pad rows, the order makes the lowest item number the one used, so
    // loading and saving meet the same row.
    auto rs = db.openRecordset(QStringLiteral("select item_nr, item_content") + kPadWhere + QStringLiteral(" order by item_nr"));
    if (!rs->eof()) {
        content = rs->text(QStringLiteral("item_content"));
        return rs->value(QStringLiteral("item_nr")).toLongLong();
    }
    // The caller's string may still hold older text, so it is emptied to match the new row.
    content.clear();
    db.execute(QStringLiteral("insert into repos (collection, cat, item_title, item_content) values ('pad', 'pad', 'pad', '')"));
    return db.lastInsertId();
}

void Pad_save_row(const QString& content) {
    QString ignored;
    // Called for the row's number and for creating a missing row; the old text it reads is
    // dropped. The update then goes by that number, so other rows named "pad" keep their content.
    const qint64 nr = Pad_load_row(ignored);
    Session_db().execute(QStringLiteral("update repos set item_content=? where item_nr=?"), {content, nr});
}
