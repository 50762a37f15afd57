/*
 * Reads and changes the rows behind tag maps: items in repos, category positions in cat_seq and
 * settings in map_params, through the one database that Session_db returns. A map's rows come from
 * Read_category_map_rows, which joins a field list and a condition built by separate helpers, so
 * the bound values must follow the order of the question marks across both parts. Two static
 * caches spare work on refreshes: one keeps the UTF-8 form of long contents, the other the
 * category values of one collection. The second is valid only while the database's change counters
 * stand still, which is why parameter writes are counted apart. Larger commands call smaller ones
 * inside their own transaction.
 */
#include "store/tagmap_rows.h"

#include "platform/db.h"
#include "platform/module_state.h"
#include "store/item_rows.h"
#include "store/session.h"
#include "store/text_rules.h"

using store_detail::Session_db;

namespace {

// The UTF-8 text of the long contents the maps hold, made once per content:
// turning twenty megabytes into UTF-8 at every refresh costs as much as
// reading them. An entry goes at the next map's reading after no map holds
// its content any more.
struct HeldUtf8 {
    QString text;  // shares the map's content
    // Made from text by utf8Of, the only place that sets either field, so the two belong together.
    QByteArray utf8;
};
QHash<qint64, HeldUtf8>& heldUtf8() {
    static QHash<qint64, HeldUtf8> cache;
    return cache;
}

// The category values of one collection, read once for a refresh of every
// view (all its open maps reload one after the other) and again only when the
// database changed meanwhile.
struct CategoryValues {
    bool kept = false;  // a refresh of every view runs
    // Taken off the connection's total before it is compared: with a total of 50 and 3 parameter
    // changes the figure stays 47, as it was before them, and the cached values remain valid.
    qint64 other_changes = 0;  // changes meanwhile to the maps' parameters
    QString collection;
    // A total of changes is not negative, so -1 matches no real state and the first use after a
    // reset reads the database.
    qint64 changes = -1;
    qint64 version = -1;
    QStringList values;
    bool whole = true;  // every value read back as stored (valid UTF-8 text)
};
CategoryValues& categoryValues() {
    static CategoryValues cache;
    return cache;
}

}  // namespace

// Turning the switch either way drops the cached values, so a refresh starts with a fresh reading
// and nothing lingers after it. The reset comes first because it also clears the kept flag.
void Keep_category_values(bool on) {
    categoryValues() = CategoryValues();
    categoryValues().kept = on;
}

namespace tagmap_rows_module {
// Clears the three parts of the map list hand-over together, as the names, the items beside them
// and the count describe the same entries.
void reset() {
    heldUtf8().clear();
    categoryValues() = CategoryValues();
    GLB_map_list.clear();
    GLB_map_list_items.clear();
    GLB_map_list_count = 0;
}
}  // namespace tagmap_rows_module

static const platform::ModuleReset tagmapRowsReset{&tagmap_rows_module::reset};

namespace {

// An invalid date becomes an empty variant, so the caller binds no value at all rather than a date
// object without a date.
QVariant dateOrNull(const QDateTime& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

// Pads with zeros so that text order follows number order: 7 gives "007", which sorts before
// "012". This holds up to 999; a longer number keeps all its digits.
QString seqText(int position) {
    return QStringLiteral("%1").arg(position, 3, 10, QLatin1Char('0'));
}

}  // namespace

// ---- Placeholders ------------------------------------------------------------

void Insert_map_placeholder(const QString& collection, const QString& category) {
    // item_content is not named here, so the new row takes whatever default the table gives that
    // column.
    Session_db().execute(QStringLiteral("insert into repos (collection, cat, item_title) values (?, ?, ?)"),
                         {collection, category, kPlaceholderTitle});
}

void Insert_first_collection_rows(const QString& collection) {
    Session_db().execute(QStringLiteral("insert into repos (collection, cat, item_title) values (?, ?, ?)"),
                         {collection, QStringLiteral("category xyz"), QStringLiteral("item xyz")});
}

void Delete_empty_map_placeholders(const QString& collection, const QString& category) {
    // In SQL a comparison with Null is not true, so a placeholder whose content is Null stays, as
    // does one that was given content.
    Session_db().execute(QStringLiteral("delete from repos where collection=? and cat=? and item_title=? and "
                                        "item_content=''"),
                         {collection, category, kPlaceholderTitle});
}

// ---- Map parameters ------------------------------------------------------------

QHash<QString, QString> Read_map_params(const QString& colcat) {
    QHash<QString, QString> out;
    auto rs = Session_db().openRecordset(
        QStringLiteral("select param, value from map_params where colcat=? order by rowid"), {colcat});
    for (; !rs->eof(); rs->moveNext()) {
        const QString key = rs->text(QStringLiteral("param")).toLower();
        // Keys that differ only in letter case count as one, and the lowest rowid wins: rows
        // "Zoom"=1 and then "zoom"=2 give zoom=1. Write_map_params updates that same first row.
        if (!out.contains(key)) out.insert(key, rs->text(QStringLiteral("value")));
    }
    return out;
}

QStringList Start_map_names() {
    QStringList maps;
    auto rs = Session_db().openRecordset(
        QStringLiteral("select colcat from map_params where param=? order by rowid"), {QStringLiteral("#start_map")});
    for (; !rs->eof(); rs->moveNext()) maps << rs->text(QStringLiteral("colcat"));
    return maps;
}

void Write_map_params(const QString& colcat, const QList<QPair<QString, QString>>& values) {
    if (colcat.isEmpty()) return;
    auto& db = Session_db();
    const QHash<QString, QString> stored = Read_map_params(colcat);
    QList<QPair<QString, QString>> changed;
    for (const auto& kv : values) {
        const auto it = stored.constFind(kv.first.toLower());
        // Keys are looked up in lower case, as Read_map_params stores them, but values are
        // compared with case counting, so a change of letter case alone is written.
        if (it == stored.constEnd() || *it != kv.second) changed << kv;
    }
    // Leaves before a transaction is opened, so saving unchanged parameters costs one read and no
    // write.
    if (changed.isEmpty()) return;
    // The maps' parameters change no category.
    struct NotCounted {
        platform::Database& db;
        qint64 before;
        // Runs on every way out, an exception included. If the total goes from 100 to 103, the 3
        // are added to other_changes, and collectionCategoryValues sees no difference.
        ~NotCounted() { categoryValues().other_changes += db.totalChanges() - before; }
    } not_counted{db, db.totalChanges()};
    // Declared after not_counted and therefore destroyed before it: the transaction has ended, by
    // commit or rollback, when the changes are counted.
    platform::Transaction transaction(db);
    for (const auto& kv : changed) {
        // Only the row with the lowest rowid is changed, because that is the one Read_map_params
        // returns when a key is stored more than once.
        const qint64 n = db.execute(
            QStringLiteral("update map_params set value=? where rowid=(select rowid from map_params "
                           "where colcat=? and param=? order by rowid limit 1)"),
            {kv.second, colcat, kv.first});
        // No row was updated, so the key is not stored yet for this map and is added.
        if (n == 0)
            db.execute(QStringLiteral("insert into map_params (colcat, param, value) values (?, ?, ?)"),
                       {colcat, kv.first, kv.second});
    }
    transaction.commit();
}

// ---- Items of a map --------------------------------------------------------------

namespace {

// Fields are fetched by column name, so the column order is free, but every query passed here must
// deliver all these names. That is why mapRowFields names its case expression item_content.
MapItemRow mapItemRow(const platform::Recordset& rs) {
    MapItemRow r;
    r.item_nr = rs.value(QStringLiteral("item_nr")).toLongLong();
    r.collection = rs.text(QStringLiteral("collection"));
    r.cat = rs.text(QStringLiteral("cat"));
    r.title = rs.text(QStringLiteral("item_title"));
    r.content = rs.text(QStringLiteral("item_content"));
    r.item_id = rs.text(QStringLiteral("item_id"));
    r.mark = rs.text(QStringLiteral("mark"));
    r.seq = rs.text(QStringLiteral("seq"));
    r.date_expiry = rs.dateTime(QStringLiteral("date_expiry"));
    r.date_remind = rs.dateTime(QStringLiteral("date_remind"));
    r.date_notified = rs.dateTime(QStringLiteral("date_notified"));
    r.date_ref = rs.dateTime(QStringLiteral("date_ref"));
    return r;
}

}  // namespace

std::optional<MapItemRow> Read_map_item(qint64 item_nr) {
    auto rs = Session_db().openRecordset(QStringLiteral("select * from repos where item_nr=?"), {item_nr});
    if (rs->eof()) return std::nullopt;
    return mapItemRow(*rs);
}

// MapItemOrder::Title is not tied to a slot; a caller that wants it has to ask for it directly.
MapItemOrder Map_item_order(int collection_slot) {
    if (collection_slot == 6) return MapItemOrder::JournalDate;
    if (collection_slot == 11 || collection_slot == 13) return MapItemOrder::TitleNumber;
    return MapItemOrder::Position;
}

// Each clause starts with a space because it is appended straight after the condition.
QString Map_item_order_clause(MapItemOrder order) {
    switch (order) {
        case MapItemOrder::JournalDate: return QStringLiteral(" order by cvdate(item_title) desc");
        case MapItemOrder::TitleNumber: return QStringLiteral(" order by  val(item_title)");
        case MapItemOrder::Title: return QStringLiteral(" order by item_title");
        case MapItemOrder::Position: break;
    }
    return QStringLiteral(" order by seq,item_title");
}

// The values go into params in the order of their question marks: collection, the narrowed
// categories, then the pattern. For "Work" narrowed to two names the condition reads "collection =
// ? and cat in (?,?) and cat like ?" with four values. An empty category returns early with its
// own order, so neither order nor narrowed_to has an effect there.
CategoryMapQuery Category_map_query(const QString& collection, const QString& category, const QString& order,
                                    const QStringList& narrowed_to) {
    CategoryMapQuery q;
    q.params << collection;
    if (category.isEmpty()) {
        q.where = QStringLiteral("where collection = ? and (cat = '' or cat is null) order by cat, seq,item_title");
        return q;
    }
    QString in;
    if (!narrowed_to.isEmpty()) {
        in = QStringLiteral("cat in (?") + QStringLiteral(",?").repeated(narrowed_to.size() - 1) +
             QStringLiteral(") and ");
        for (const QString& c : narrowed_to) q.params << c;
    }
    q.where = QStringLiteral("where collection = ? and ") + in + QStringLiteral("cat like ?") + order;
    // The stars are added after the name has passed through Like_pattern_literal, so they stay
    // wildcards and the test finds the name anywhere in the field.
    q.params << QStringLiteral("*") + store_detail::Like_pattern_literal(category) + QStringLiteral("*");
    return q;
}

// Only where is scanned, not the text already put out, so a question mark inside an embedded value
// is not taken for another placeholder.
QString CategoryMapQuery::Text() const {
    // Every "?" of where is a placeholder: the condition holds no other.
    QString out = QStringLiteral("select * from repos ");
    qsizetype next = 0;
    for (QChar c : where) {
        if (c == QLatin1Char('?') && next < params.size())
            out += QLatin1Char('\'') + Sql_escape(params.at(next++).toString()) + QLatin1Char('\'');
        else
            out += c;
    }
    return out;
}

namespace {

// The fields of a map's rows; a content the map holds (its item number among
// the values bound at held) is left out, so the engine does not read it.
QString mapRowFields(const QList<qint64>& held) {
    QString content = QStringLiteral("item_content");
    if (!held.isEmpty()) {
        QStringList marks;
        for (qsizetype i = 0; i < held.size(); ++i) marks << QStringLiteral("?");
        // These marks stand in the field list, before the condition, so the held item numbers must
        // be bound ahead of the values of the condition.
        content = QStringLiteral("case when item_nr in (") + marks.join(QLatin1Char(',')) +
                  QStringLiteral(") then null else item_content end as item_content");
    }
    return QStringLiteral("select item_nr, collection, cat, mark, item_id, seq, item_title, ") + content +
           QStringLiteral(", date_expiry, date_remind, date_notified, date_ref from repos ");
}

// Drops the copies of contents no map holds any more.
void forgetUnheld() {
    auto& cache = heldUtf8();
    // isDetached is true when no other string shares the buffer, which means the cache is the last
    // holder. A map that replaced or dropped its content thus loses the cached copy here.
    for (auto it = cache.begin(); it != cache.end();)
        it = it->text.isDetached() ? cache.erase(it) : std::next(it);
}

const QByteArray& utf8Of(qint64 item_nr, const QString& held) {
    HeldUtf8& entry = heldUtf8()[item_nr];
    // Compares the buffer's address and length instead of megabytes of characters. This works
    // because entry.text keeps its buffer alive, so the address cannot be reused for another text,
    // and because changing a shared string gives it a new buffer.
    if (entry.text.constData() != held.constData() || entry.text.size() != held.size()) {
        entry.text = held;
        entry.utf8 = held.toUtf8();
    }
    // The reference points into the hash and holds only until the hash changes;
    // heldOrStoredContent uses it at once.
    return entry.utf8;
}

// The stored content of a row whose content the map holds: the held one when
// the engine finds it still the same (case counting), else the stored one.
QString heldOrStoredContent(qint64 item_nr, const QString& held) {
    auto& db = Session_db();
    // The comparison runs on bytes inside the engine, so a long unchanged content does not have to
    // be copied out. A Null content or a missing row gives Null, which toInt turns into 0, and the
    // code goes on to read the stored value.
    const QVariant same = db.scalar(
        QStringLiteral("select cast(item_content as blob) = ? from repos where item_nr=?"),
        {utf8Of(item_nr, held), item_nr});
    if (same.toInt() == 1) return held;
    return db.scalar(QStringLiteral("select item_content from repos where item_nr=?"), {item_nr}).toString();
}

// The category values of the collection (one for all that differ in ASCII
// letter case only, as the engine compares them).
const QStringList& collectionCategoryValues(const QString& collection) {
    auto& db = Session_db();
    CategoryValues& cache = categoryValues();
    // The total covers changes made through this connection, data_version those committed by other
    // connections. Both are needed to notice every change to the categories.
    const qint64 changes = db.totalChanges() - cache.other_changes;
    const qint64 version = db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    // One collection is cached at a time; asking for another replaces it. The returned reference
    // is to the cache itself, so it must not be kept across a later call or a reset.
    if (cache.changes == changes && cache.version == version && cache.collection == collection) return cache.values;
    // Kept only once read whole: a failed read is not taken for an empty list.
    QStringList values;
    bool whole = true;
    auto rs = db.openRecordset(QStringLiteral("select distinct cat from repos where collection = ?"), {collection});
    for (; !rs->eof(); rs->moveNext()) {
        // Null matches no like-test, and the narrowing is used only for a map with a category
        // name, so these rows cannot be wanted.
        if (rs->isNull(QStringLiteral("cat"))) continue;
        values << rs->text(QStringLiteral("cat"));
        // Bytes that are not UTF-8 text (written by another program) cannot
        // be bound back as stored: their maps are read by the like-test alone.
        if (values.back().contains(QChar::ReplacementCharacter)) whole = false;
    }
    cache.collection = collection;
    cache.changes = changes;
    cache.version = version;
    cache.values = std::move(values);
    cache.whole = whole;
    return cache.values;
}

// Beyond so many categories the map's rows are found by the like-test alone.
constexpr qsizetype kMaxCategoriesRead = 400;

// The categories whose rows can be tags of the map: the category in another
// letter case, and those that list it among others.
QStringList categoriesOfMap(const QString& collection, const QString& category) {
    QStringList out;
    // Names that merely contain the text are left out here, though the like-test alone would find
    // them.
    for (const QString& c : collectionCategoryValues(collection))
        if (c.compare(category, Qt::CaseInsensitive) == 0 || Has_category_element(c, category)) out << c;
    return out;
}

}  // namespace

std::vector<MapItemRow> Read_category_map_rows(const QString& collection, const QString& category,
                                               MapItemOrder order, const QHash<qint64, QString>* held) {
    // At most so many held contents are left out of the query (the engine's
    // limit of bound values); the others are read with it.
    constexpr qsizetype kMaxHeld = 400;
    // Done before the reading, so copies of contents that maps have given up since the last one do
    // not pile up.
    forgetUnheld();
    QList<qint64> held_nrs;
    // A hash has no fixed order, so beyond 400 held contents it is arbitrary which are skipped.
    // The rest come with the query, which is slower but gives the same rows.
    if (held)
        for (auto it = held->constBegin(); it != held->constEnd() && held_nrs.size() < kMaxHeld; ++it)
            held_nrs << it.key();
    QVariantList params;
    // The held numbers go in first, since mapRowFields puts their question marks ahead of the
    // condition.
    for (qint64 nr : std::as_const(held_nrs)) params << nr;
    // In a refresh of every view only the categories that can hold the map's
    // tags are read (the like-test alone reads every row of the collection,
    // for each of its open maps): the category itself, in any letter case,
    // and those listing it among others. The like-test still decides, as it
    // always has.
    // The maps ordered by date or number read every row the like-test finds,
    // as their order tells of a row that is no date or number.
    QStringList narrowed_to;
    if (!category.isEmpty() && categoryValues().kept &&
        (order == MapItemOrder::Position || order == MapItemOrder::Title)) {
        // This call may refill the cache and set its whole flag, so the flag is tested only
        // afterwards.
        const QStringList categories = categoriesOfMap(collection, category);
        // The category itself is put in front so that the list is not empty even without a match;
        // an empty list would mean no narrowing. A name given twice in the list does not return a
        // row twice. The most values bound together are 400 held numbers, the collection, 401
        // names and the pattern: 803.
        if (categoryValues().whole && categories.size() <= kMaxCategoriesRead) narrowed_to = QStringList{category} + categories;
    }
    const CategoryMapQuery query = Category_map_query(collection, category, Map_item_order_clause(order), narrowed_to);
    params += query.params;
    auto rs = Session_db().openRecordset(mapRowFields(held_nrs) + query.where, params);
    std::vector<MapItemRow> out;
    for (; !rs->eof(); rs->moveNext()) {
        out.push_back(mapItemRow(*rs));
        MapItemRow& row = out.back();
        // The query returned Null for these contents, so the real one is filled in here. held is
        // set whenever held_nrs has entries.
        if (held_nrs.contains(row.item_nr)) row.content = heldOrStoredContent(row.item_nr, held->value(row.item_nr));
    }
    return out;
}

// Sorted by name and without regard to the positions in cat_seq; Categories_in_order gives the
// stored order.
QStringList Read_collection_categories(const QString& collection) {
    QStringList out;
    auto rs = Session_db().openRecordset(
        QStringLiteral("select distinct cat from repos where collection = ? order by cat"), {collection});
    for (; !rs->eof(); rs->moveNext()) out << rs->text(QStringLiteral("cat"));
    return out;
}

qint64 Add_map_item(const QString& collection, const QString& category, const QString& title, const QString& content) {
    auto& db = Session_db();
    db.execute(QStringLiteral("insert into repos (collection, cat, item_title, item_content) values (?, ?, ?, ?)"),
               {collection, category, title.isEmpty() ? kPlaceholderTitle : title, content});
    // The number is that of the latest insert on the connection, so no other insert may come
    // between.
    return db.lastInsertId();
}

// Also called within the transactions of Save_map_order and Add_item_to_map. Each field is
// compared with the stored one before it is written, so unchanged tags add nothing to the change
// count on which the cached category values depend.
bool Save_tag_rows(const std::vector<TagToSave>& tags, qint64* missing_nr) {
    auto& db = Session_db();
    platform::Transaction transaction(db);
    for (const TagToSave& t : tags) {
        auto rs = db.openRecordset(QStringLiteral("select item_title, item_content, seq from repos where item_nr=?"),
                                   {t.item_nr});
        if (rs->eof()) {
            if (missing_nr) *missing_nr = t.item_nr;
            return false;  // the transaction rolls back
        }
        const QString seq = seqText(t.position);
        // Null is tested by itself, so a row without a seq gets one. A provisional "004.1" from
        // Move_item_to_map differs from any padded number and is replaced here.
        if (rs->isNull(QStringLiteral("seq")) ||
            rs->text(QStringLiteral("seq")).compare(seq, Qt::CaseInsensitive) != 0)
            db.execute(QStringLiteral("update repos set seq=? where item_nr=?"), {seq, t.item_nr});
        // Case counts in this comparison, so a title changed only in letter case is written.
        if (t.write_title && rs->text(QStringLiteral("item_title")) != t.title)
            db.execute(QStringLiteral("update repos set item_title=? where item_nr=?"),
                       {t.title.isEmpty() ? kPlaceholderTitle : t.title, t.item_nr});
        if (t.write_content && rs->text(QStringLiteral("item_content")) != t.content)
            db.execute(QStringLiteral("update repos set item_content=? where item_nr=?"), {t.content, t.item_nr});
    }
    transaction.commit();
    return true;
}

bool Save_map_order(const std::vector<TagToSave>& tags, const QString& collection, const QStringList& categories,
                    qint64* missing_nr) {
    platform::Transaction transaction(Session_db());
    // An order without tags counts as saved. missing_nr is set only when a row is missing, so the
    // caller should read it only after false.
    const bool saved = tags.empty() || Save_tag_rows(tags, missing_nr);
    if (!collection.isEmpty()) Save_category_positions(collection, categories);
    transaction.commit();
    return saved;
}

void Add_category_to_map(const QString& collection, const QString& category, const QStringList& categories) {
    platform::Transaction transaction(Session_db());
    Insert_map_placeholder(collection, category);
    // The new category gets a position only if categories already lists it at its place; this
    // function does not add it.
    Save_category_positions(collection, categories);
    transaction.commit();
}

qint64 Add_item_to_map(const QString& collection, const QString& category, const QString& title,
                       std::vector<TagToSave> tags, qint64* missing_nr, bool* placeholders_removed) {
    platform::Transaction transaction(Session_db());
    const qint64 nr = Add_map_item(collection, category, title);
    // tags is the function's own copy, so the caller's list keeps its 0. The number must be filled
    // in before Save_tag_rows, which looks each tag up by it.
    for (TagToSave& t : tags)
        if (t.item_nr == 0) t.item_nr = nr;
    const bool removed = Remove_map_placeholders(collection + QStringLiteral(": ") + category);
    // Set before the tags are saved, so it is to be trusted only when the returned number is not
    // 0; otherwise the removal is rolled back.
    if (placeholders_removed) *placeholders_removed = removed;
    if (!Save_tag_rows(tags, missing_nr)) return 0;  // the transaction rolls back
    transaction.commit();
    return nr;
}

bool Rename_map_item(qint64 item_nr, const QString& old_title, const QString& new_title) {
    auto& db = Session_db();
    const QVariant stored = db.scalar(QStringLiteral("select item_title from repos where item_nr=?"), {item_nr});
    // A Null result can mean a missing row or a row with a Null title, and the second query tells
    // them apart. A Null title then counts as empty text and can be renamed when old_title is
    // empty.
    if (stored.isNull() && db.scalar(QStringLiteral("select 1 from repos where item_nr=?"), {item_nr}).isNull())
        return false;
    if (stored.toString().compare(old_title, Qt::CaseInsensitive) != 0) return false;
    db.execute(QStringLiteral("update repos set item_title=? where item_nr=?"), {new_title, item_nr});
    return true;
}

void Delete_map_item(qint64 item_nr) {
    Session_db().execute(QStringLiteral("delete from repos where item_nr=?"), {item_nr});
}

// ---- Categories of a collection ----------------------------------------------------

void Rename_category_rows(const QString& collection, const QString& old_name, const QString& new_name) {
    auto& db = Session_db();
    platform::Transaction transaction(db);
    // The whole category value must match, so rows that list the name among others keep it. repos
    // and cat_seq change together because the collection's list joins them by category name;
    // otherwise the renamed category would lose its position.
    db.execute(QStringLiteral("update repos set cat=? where collection=? and cat=?"), {new_name, collection, old_name});
    db.execute(QStringLiteral("update cat_seq set cat=? where collection=? and cat=?"), {new_name, collection, old_name});
    transaction.commit();
}

void Delete_category_rows(const QString& collection, const QString& category) {
    // The category's row in cat_seq stays. It does not show in the collection's list, which starts
    // from repos, and its position applies again if the category returns.
    Session_db().execute(QStringLiteral("delete from repos where collection=? and cat=?"), {collection, category});
}

void Save_category_positions(const QString& collection, const QStringList& categories) {
    auto& db = Session_db();
    platform::Transaction transaction(db);
    for (int i = 0; i < categories.size(); ++i) {
        const int position = i + 1;
        // A skipped filler still uses up its position: "A", "", "B" are stored as A at 1 and B at
        // 3.
        if (categories[i].isEmpty()) continue;
        auto rs = db.openRecordset(QStringLiteral("select rowid, seq from cat_seq where collection=? and cat=? "
                                                  "order by rowid limit 1"),
                                   {collection, categories[i]});
        if (rs->eof()) {
            db.execute(QStringLiteral("insert into cat_seq (collection, cat, seq) values (?, ?, ?)"),
                       {collection, categories[i], position});
        } else if (rs->value(1).toString() != QString::number(position)) {
            // Addresses the row by the rowid just read, so if a category has several rows only the
            // first is changed.
            db.execute(QStringLiteral("update cat_seq set seq=? where rowid=?"), {position, rs->value(0)});
        }
    }
    transaction.commit();
}

void Move_category_rows(const QString& from_collection, const QString& category, const QString& to_collection) {
    // cat_seq is not changed, so the category takes the position already stored for its name in
    // the new collection, or none.
    Session_db().execute(QStringLiteral("update repos set collection=? where collection=? and cat=?"),
                         {to_collection, from_collection, category});
}

// ---- Moves and copies between maps -----------------------------------------------------

qint64 Copy_item_to_map(qint64 item_nr, const QString& collection, const QString& category) {
    auto& db = Session_db();
    const auto row = Read_map_item(item_nr);
    if (!row) return 0;
    // item_id is not among the columns, so the copy gets the column's default. An empty seq is
    // bound as an empty variant, not as empty text.
    db.execute(QStringLiteral("insert into repos (collection, cat, item_title, item_content, date_expiry, date_remind, "
                              "date_ref, date_notified, seq, mark) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {collection, category, row->title, row->content, dateOrNull(row->date_expiry),
                dateOrNull(row->date_remind), dateOrNull(row->date_ref), dateOrNull(row->date_notified),
                row->seq.isEmpty() ? QVariant() : QVariant(row->seq), row->mark});
    return db.lastInsertId();
}

void Move_item_to_map(qint64 item_nr, const QString& collection, const QString& category, qint64 after_item_nr) {
    auto& db = Session_db();
    platform::Transaction transaction(db);
    // Deletes placeholders whatever their content. It comes before the move, so an item from
    // another map that itself bears the placeholder title is not deleted on arrival.
    db.execute(QStringLiteral("delete from repos where item_title=? and collection=? and cat=?"),
               {kPlaceholderTitle, collection, category});
    QVariant seq;
    if (after_item_nr != 0) {
        // After an item at "004" the moved one gets "004.1", which sorts as text before "005", so
        // no other row needs a new number. If that row is gone, seq stays invalid and the item
        // keeps its old one.
        auto rs = db.openRecordset(QStringLiteral("select seq from repos where item_nr=?"), {after_item_nr});
        if (!rs->eof()) seq = rs->text(QStringLiteral("seq")) + QStringLiteral(".1");
    }
    if (seq.isValid())
        db.execute(QStringLiteral("update repos set seq=?, collection=?, cat=? where item_nr=?"),
                   {seq, collection, category, item_nr});
    else
        db.execute(QStringLiteral("update repos set collection=?, cat=? where item_nr=?"), {collection, category, item_nr});
    transaction.commit();
}

void Rename_map_rows(const QString& old_collection, const QString& old_category, const QString& new_collection,
                     const QString& new_category) {
    auto& db = Session_db();
    platform::Transaction transaction(db);
    // If the new name already has rows, the two sets become one map. cat_seq is left as it is,
    // unlike in Rename_category_rows.
    db.execute(QStringLiteral("update repos set collection=?, cat=? where collection=? and cat=?"),
               {new_collection, new_category, old_collection, old_category});
    transaction.commit();
}

bool Map_rows_exist(const QString& collection, const QString& category) {
    // The query selects the constant 1, so a Null result can only mean that no row was found.
    return !Session_db()
                .scalar(QStringLiteral("select 1 from repos where collection=? and cat=? limit 1"), {collection, category})
                .isNull();
}

int Copy_missing_items(const QString& from_collection, const QString& from_category, const QString& to_collection,
                       const QString& to_category) {
    auto& db = Session_db();
    platform::Transaction transaction(db);
    auto rs = db.openRecordset(QStringLiteral("select * from repos where collection=? and cat=? order by item_nr"),
                               {from_collection, from_category});
    int copied = 0;
    for (; !rs->eof(); rs->moveNext()) {
        const QString title = rs->text(QStringLiteral("item_title"));
        // Sees the rows inserted earlier in this loop, so a title that occurs twice in the source
        // is copied once, from the item with the lower number.
        if (!db.scalar(QStringLiteral("select 1 from repos where collection=? and cat=? and item_title=? limit 1"),
                       {to_collection, to_category, title})
                 .isNull())
            continue;
        db.execute(QStringLiteral("insert into repos (collection, cat, item_title, seq, date_expiry, date_remind, "
                                  "date_notified, mark, item_id, item_content) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '')"),
                   {to_collection, to_category, title, rs->value(QStringLiteral("seq")),
                    rs->value(QStringLiteral("date_expiry")), rs->value(QStringLiteral("date_remind")),
                    rs->value(QStringLiteral("date_notified")), rs->value(QStringLiteral("mark")),
                    rs->value(QStringLiteral("item_id"))});
        ++copied;
    }
    transaction.commit();
    return copied;
}

QStringList Other_maps_with_title(const QString& title, const QString& collection, const QString& category,
                                  QList<Map_list_item>* items) {
    QStringList out;
    auto rs = Session_db().openRecordset(
        QStringLiteral("select item_nr, collection, cat, item_title from repos where item_title=? order by item_nr"),
        {title});
    for (; !rs->eof(); rs->moveNext()) {
        const QString c = rs->text(QStringLiteral("collection")), k = rs->text(QStringLiteral("cat"));
        // Both parts must match for a row to be skipped, so the same category name in another
        // collection is still listed.
        if (c.compare(collection, Qt::CaseInsensitive) == 0 && k.compare(category, Qt::CaseInsensitive) == 0) continue;
        out << c + QStringLiteral(": ") + k + QLatin1Char('.') + rs->text(QStringLiteral("item_title"));
        // Added in step with out, so entry n of one list belongs to entry n of the other.
        if (items) items->push_back({c, k, rs->value(QStringLiteral("item_nr")).toLongLong()});
    }
    return out;
}

// ---- References -------------------------------------------------------------------

bool Reference_row_exists(const QString& collection, const QString& category, const QString& title) {
    return !Session_db()
                .scalar(QStringLiteral("select 1 from repos where collection=? and cat=? and item_title=? limit 1"),
                        {collection, category, title})
                .isNull();
}

void Insert_reference_row(const QString& collection, const QString& category, const QString& title) {
    Session_db().execute(
        QStringLiteral("insert into repos (collection, cat, item_title, item_content) values (?, ?, ?, ?)"),
        {collection, category, title, title});
}

// ---- Lists the preview box shows -------------------------------------------------------

QString Collection_categories_sql(const QString& collection) {
    // The left join keeps categories without a stored position; their seq is Null, which SQLite
    // sorts first. distinct works on the pair of seq and cat, so two different positions stored
    // for one category would list it twice.
    return QStringLiteral(
               "select distinct cat_seq.seq,repos.cat from repos left join cat_seq on "
               "repos.collection=cat_seq.collection and repos.cat=cat_seq.cat where repos.collection = '") +
           Sql_escape(collection) + QStringLiteral("' order by cat_seq.seq,repos.cat");
}

QStringList Categories_in_order(const QString& collection) {
    QStringList out;
    // Runs the very text that other views receive, so both show the same categories in the same
    // order.
    auto rs = Session_db().openRecordset(Collection_categories_sql(collection));
    for (; !rs->eof(); rs->moveNext()) out << rs->value(QStringLiteral("cat")).toString();
    return out;
}

QList<QPair<QString, QString>> Titles_of_category_like(const QString& collection, const QString& category) {
    QList<QPair<QString, QString>> out;
    // A contains-test without the narrowing of Read_category_map_rows: asking for "art" also finds
    // rows of "party". The category is returned beside each title so that the caller can tell them
    // apart.
    auto rs = Session_db().openRecordset(
        QStringLiteral("select item_title, cat from repos where collection = ? and cat like ? order by seq,item_title"),
        {collection, QStringLiteral("*") + store_detail::Like_pattern_literal(category) + QStringLiteral("*")});
    for (; !rs->eof(); rs->moveNext()) out << qMakePair(rs->value(0).toString(), rs->value(1).toString());
    return out;
}
