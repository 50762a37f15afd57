/*
 * Reads and writes the rows of repos, where a map has no record of its own and exists through the
 * rows that share its collection and category. Map and item names arrive as text such as "Home:
 * Work.Pay rent"; Collection_of, Category_of and Title_of_reference split them before the parts
 * are bound as query parameters, while single items are reached by item_nr. Write_new_map starts a
 * map with a placeholder row, and Remove_map_placeholders drops it once other rows can carry the
 * map, so it belongs after items are added. Searches inside text take two steps: a broad like in
 * SQL, then an exact check in C++. The queries share the connection that Session_db() returns.
 */
#include "store/item_rows.h"
#include "store/whole_characters.h"

#include "platform/twips.h"
#include "store/map_names.h"
#include "store/text_rules.h"
#include "store/utilities.h"

using store_detail::Like_pattern_literal;
using store_detail::Session_db;

namespace {

// Turns an empty text into Null, so that New_item_nr leaves the column unset instead of storing
// "".
QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The query must select something that is never Null, such as the constant 1, because a Null
// result is read as no row.
bool anyRow(const QString& sql, const QVariantList& params) {
    return !Session_db().scalar(sql, params).isNull();
}

// True when a reference in the content ("> " followed by a map name or an
// item name, up to the end of its line) names the map as a whole.
bool refersToMap(const QString& content, const QString& collection, const QString& category) {
    const QString prefix = QStringLiteral("> ");
    // The search resumes one character on, not after the line, so a second "> " in the same line
    // is tried too: in "> > Home" the first reference is "> Home", which fails, and the second is
    // "Home".
    for (int at = content.indexOf(prefix); at >= 0; at = content.indexOf(prefix, at + 1)) {
        int end = at + 2;
        // Stopping at either character keeps the CR of a CR LF pair out of the name.
        while (end < content.size() && content.at(end) != QLatin1Char('\r') && content.at(end) != QLatin1Char('\n'))
            ++end;
        const QString reference = content.mid(at + 2, end - at - 2);
        const int colon = reference.indexOf(QLatin1Char(':'));
        // Without a colon the reference can only name a collection map, so it counts just when the
        // map asked for has no category.
        if (colon < 0) {
            if (category.isEmpty() && Trim_blanks(reference).compare(collection, Qt::CaseInsensitive) == 0) return true;
            continue;
        }
        if (Trim_blanks(reference.left(colon)).compare(collection, Qt::CaseInsensitive) != 0) continue;
        // Collection and category are compared separately, ignoring case, so "> home:Work" and ">
        // Home: work" both refer to the map "Home: Work".
        if (Category_of(reference).compare(category, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

}  // namespace

bool Map_has_items(const QString& map_name, bool exact) {
    // A name without a colon is settled by Is_collection_name alone; exact plays no part in it.
    if (!map_name.contains(QLatin1Char(':'))) return Is_collection_name(map_name);
    const QString collection = Collection_of(map_name);
    const QString category = Category_of(map_name);
    if (anyRow(QStringLiteral("select 1 from repos where collection=? and cat=? limit 1"), {collection, category}))
        return true;
    // An empty category has to stop here, since its pattern would be just wildcards and match rows
    // of other categories.
    if (exact || category.isEmpty()) return false;
    // Rows listing several categories ("Home, Work"): one of them must be the category.
    auto rs = Session_db().openRecordset(QStringLiteral("select distinct cat from repos where collection=? and cat like ?"),
                                         {collection, QStringLiteral("*") + Like_pattern_literal(category) + QStringLiteral("*")});
    // The pattern finds the category anywhere in the text, so looking for "Work" also brings up
    // "Homework, Garden"; only the comparison of whole elements rejects that row and accepts
    // "Home, Work".
    for (; !rs->eof(); rs->moveNext())
        if (Has_category_element(rs->text(QStringLiteral("cat")), category)) return true;
    return false;
}

bool Item_exists(const QString& map_name, const QString& title) {
    return anyRow(QStringLiteral("select 1 from repos where collection=? and cat=? and item_title=? limit 1"),
                  {Collection_of(map_name), Category_of(map_name), title});
}

bool Write_new_map(const QString& map_name) {
    const QString collection = Collection_of(map_name);
    const QString category = Category_of(map_name);
    // Any row of exactly this collection and category counts, a placeholder included, so a second
    // call for the same map returns false and adds nothing.
    if (anyRow(QStringLiteral("select 1 from repos where collection=? and cat=? limit 1"), {collection, category}))
        return false;
    Session_db().execute(QStringLiteral("insert into repos (collection, cat, item_title) values (?, ?, ?)"),
                         {collection, category, kPlaceholderTitle});
    return true;
}

bool Remove_map_placeholders(const QString& map_name) {
    const QString collection = Collection_of(map_name);
    const QString category = Category_of(map_name);
    auto& db = Session_db();
    if (!anyRow(QStringLiteral("select 1 from repos where collection=? and cat=? and item_title=? limit 1"),
                {collection, category, kPlaceholderTitle}))
        return false;
    // Two rows are enough to tell the cases apart: none, a single one that may be the heading, or
    // more. A row with a Null title is not found here, because <> is not true for Null in SQL.
    auto others = db.openRecordset(
        QStringLiteral("select cat, item_title from repos where collection=? and cat=? and item_title<>? limit 2"),
        {collection, category, kPlaceholderTitle});
    if (others->eof()) return false;  // the placeholders keep the map
    // For the category "Work" a single other row titled " _____ Work _____" is only the heading,
    // so the placeholder stays; a single row "Pay rent", or the heading together with an item,
    // lets it go.
    if (others->recordCount() == 1 &&
        others->text(QStringLiteral("item_title")).compare(Heading_text(others->text(QStringLiteral("cat"))),
                                                           Qt::CaseInsensitive) == 0)
        return false;
    // Closes the recordset before rows of the same table are deleted.
    others.reset();
    db.execute(QStringLiteral("delete from repos where collection=? and cat=? and item_title=?"),
               {collection, category, kPlaceholderTitle});
    return true;
}

QString Heading_text(const QString& text) {
    return QLatin1String(kHeadingStart) + text + QStringLiteral(" _____");
}

// Inserts first and then opens the row by its new number, so the caller fills a row that is
// already stored. Empty arguments become Null.
qint64 New_item_nr(std::unique_ptr<platform::Recordset>& rs, const QString& collection, const QString& category,
                   const QString& title) {
    auto& db = Session_db();
    db.execute(QStringLiteral("insert into repos (collection, cat, item_title) values (?, ?, ?)"),
               {textOrNull(collection), textOrNull(category), textOrNull(title)});
    // Must be read directly after the insert, as another insert on this connection would change
    // it.
    const qint64 item_nr = db.lastInsertId();
    rs = db.openRecordset(QStringLiteral("select * from repos where item_nr=?"), {item_nr});
    return item_nr;
}

// Gives "" both for a missing item and for a Null title; Find_item_title tells the two apart.
QString Get_item_title(qint64 item_nr) {
    return Session_db().scalar(QStringLiteral("select item_title from repos where item_nr=?"), {item_nr}).toString();
}

// When several rows carry the same name, the lowest item_nr wins, so repeated calls agree.
qint64 Find_item_nr(const QString& map_name_with_title) {
    const QVariant v = Session_db().scalar(
        QStringLiteral("select item_nr from repos where collection=? and cat=? and item_title=? order by item_nr limit 1"),
        {Collection_of(map_name_with_title), Category_of(map_name_with_title), Title_of_reference(map_name_with_title)});
    return v.isNull() ? 0 : v.toLongLong();
}

// When the item is missing, content keeps the value the caller had in it.
bool Find_item_content(qint64 item_nr, QString& content) {
    auto rs = Session_db().openRecordset(QStringLiteral("select item_content from repos where item_nr=?"), {item_nr});
    if (rs->eof()) return false;
    content = rs->text(QStringLiteral("item_content"));
    return true;
}

QString Get_item_content(qint64 item_nr) {
    QString content;
    Find_item_content(item_nr, content);
    return content;
}

bool Find_item_place(qint64 item_nr, ItemPlace& place) {
    auto rs = Session_db().openRecordset(QStringLiteral("select collection, cat from repos where item_nr=?"), {item_nr});
    if (rs->eof()) return false;
    place = {rs->text(QStringLiteral("collection")), rs->text(QStringLiteral("cat"))};
    return true;
}

QString Colcat_of_item(qint64 item_nr) {
    ItemPlace place;
    if (!Find_item_place(item_nr, place)) return QString();
    return place.collection + QStringLiteral(": ") + place.cat;
}

// The comparison ignores case, so a title that meanwhile changed only from "Milk" to "milk" still
// counts as the one seen and is overwritten. The inner block ends the recordset's life before the
// update runs.
bool Store_item_title(qint64 item_nr, const QString& current_title, const QString& new_title) {
    auto& db = Session_db();
    // The row must still hold the title the user saw (another view may have
    // changed or deleted it meanwhile).
    {
        auto rs = db.openRecordset(QStringLiteral("select item_title from repos where item_nr=?"), {item_nr});
        if (rs->eof() || rs->text(QStringLiteral("item_title")).compare(current_title, Qt::CaseInsensitive) != 0)
            return false;
    }
    db.execute(QStringLiteral("update repos set item_title=? where item_nr=?"), {new_title, item_nr});
    return true;
}

QString Lines_collection_refusal(const QString& chosen_map) {
    return Title_of_reference(chosen_map).isEmpty() ? QString() : QStringLiteral("Only collection should be selected.");
}

// Takes one part off the front of the text per turn. "- milk, eggs" CR LF "-- bread" is cut at the
// comma (6), then at the CR LF, then at the end, and gives "milk", "eggs" and "bread". A turn
// always removes at least one character, so the loop ends.
QStringList Lines_of_content(const QString& content) {
    QStringList lines;
    QString remaining = Trim_blanks(content);
    while (!remaining.isEmpty()) {
        // The line ends at the first line break or comma, whichever comes first.
        int cut = remaining.size(), skip = 0;
        const int newline = remaining.indexOf(QLatin1Char('\n'));
        if (newline >= 0) {
            // With CR LF the cut lies before the CR and both characters are skipped; a lone LF
            // skips one.
            const bool crlf = newline > 0 && remaining.at(newline - 1) == QLatin1Char('\r');
            cut = crlf ? newline - 1 : newline;
            skip = crlf ? 2 : 1;
        }
        const int comma = remaining.indexOf(QLatin1Char(','));
        if (comma >= 0 && comma < cut) {
            cut = comma;
            skip = 1;
        }
        QString line = remaining.left(cut).trimmed();
        remaining = remaining.mid(cut + skip);
        // The longer mark is tested first, and both tests run, so "-- - milk" loses both marks and
        // becomes "milk".
        if (line.startsWith(QLatin1String("-- "))) line = line.mid(3);
        if (line.startsWith(QLatin1String("- "))) line = line.mid(2);
        if (line.isEmpty()) continue;
        // The title field holds 255 characters; a longer line is cut there,
        // before a character that would not fit whole (an emoji is two).
        lines << Left_whole_characters(line, kTitleFieldLength);
    }
    return lines;
}

RowsOutcome Write_category_from_lines(const QString& content, const QString& collection, const QString& category) {
    RowsOutcome outcome;
    auto& db = Session_db();
    platform::Transaction transaction(db);
    for (const QString& line : Lines_of_content(content)) {
        try {
            db.execute(QStringLiteral("insert into repos (collection, cat, item_title) values (?, ?, ?)"),
                       {collection, category, line});
            ++outcome.rows;
        } catch (const platform::Error& e) {
            // A duplicate title is passed over without being counted in rows; any other engine
            // error ends the loop.
            if (e.number() == platform::kErrDuplicateKey) continue;
            transaction.commit();  // the rows added so far stay
            outcome.error = e.number();
            outcome.refusal = e.description();
            return outcome;
        }
    }
    transaction.commit();
    return outcome;
}

// An item is listed once however many of its lines refer to the map. The numbers are appended to
// item_nrs, which is not cleared first.
QString Find_references_to_map(const QString& map_name, QList<qint64>* item_nrs) {
    const QString collection = Collection_of(map_name);
    const QString category = Category_of(map_name);
    // With no collection the pattern would fit every content that has a "> ".
    if (collection.isEmpty()) return QString();
    // The cheap native test for "> " first, written as the index
    // repos_references has it (the items that have one); then the
    // collection's name, ignoring case; the whole map name is checked on each
    // candidate.
    auto rs = Session_db().openRecordset(
        QStringLiteral("select item_nr, collection, cat, item_title, item_content from repos "
                       "where (item_content glob '*> *') = 1 and item_content like ? order by item_nr"),
        {QStringLiteral("*> ") + Like_pattern_literal(collection) + QStringLiteral("*")});
    QString out;
    for (; !rs->eof(); rs->moveNext()) {
        // The pattern only tests how the name begins: for the map "Home" it also finds ">
        // Homework", which is turned away here.
        if (!refersToMap(rs->text(QStringLiteral("item_content")), collection, category)) continue;
        out += rs->text(QStringLiteral("collection")) + QStringLiteral(": ") + rs->text(QStringLiteral("cat")) +
               QLatin1Char('.') + rs->text(QStringLiteral("item_title")) + QStringLiteral("\r\n");
        if (item_nrs) item_nrs->push_back(rs->value(QStringLiteral("item_nr")).toLongLong());
    }
    return out;
}

bool Find_item_title(qint64 item_nr, QString& title) {
    const QVariant v = store_detail::Session_db().scalar(QStringLiteral("select item_title from repos where item_nr = ?"),
                                                         {item_nr});
    if (!v.isValid()) {
        // No row; a row with a Null title still exists.
        const QVariant n = store_detail::Session_db().scalar(QStringLiteral("select count(*) from repos where item_nr = ?"),
                                                             {item_nr});
        if (n.toLongLong() == 0) return false;
    }
    title = v.toString();
    return true;
}

qint64 Delete_item(qint64 item_nr) {
    return store_detail::Session_db().execute(QStringLiteral("delete from repos where item_nr = ?"), {item_nr});
}

// The category must be equal as a whole, so deleting "Work" leaves a row of "Home,Work" in place.
// The map's placeholder has the same category and goes too.
qint64 Delete_category_items(const QString& collection, const QString& cat) {
    return store_detail::Session_db().execute(QStringLiteral("delete from repos where collection = ? and cat = ?"),
                                              {collection, cat});
}

// lastInsertId is asked only when a row was added, since otherwise it could give the number of an
// earlier insert. The mark must stay the same text that Sticky_note_items looks for.
qint64 Create_sticky_note_item(const QString& collection, const QString& title) {
    return store_detail::Session_db().execute(
               QStringLiteral("insert into repos (collection, cat, item_title, mark) values (?, ?, ?, ?)"),
               {collection, QStringLiteral("Sticky notes"), title, QStringLiteral("Sticky_Note")}) > 0
               ? store_detail::Session_db().lastInsertId()
               : 0;
}

QList<qint64> Sticky_note_items() {
    QList<qint64> notes;
    auto rs = Session_db().openRecordset(QStringLiteral("select item_nr from repos where mark=? order by item_nr"),
                                         {QStringLiteral("Sticky_Note")});
    for (; !rs->eof(); rs->moveNext()) notes << rs->value(0).toLongLong();
    return notes;
}
