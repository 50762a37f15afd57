/*
 * Splits map names and references at their ":", "." and ">" and finds what they name: a
 * collection, a category, an item or the top map. The splitting works on the text alone, except
 * that Collection_of looks a name without ":" up in GLB_coll_name. Reference_exists and
 * Reference_target build on the splitting and also ask for stored items, so the same text can get
 * another answer once rows are added or deleted. Has_link_marker puts these checks together for
 * one item's title and content.
 */
#include "store/map_names.h"

#include "platform/db.h"
#include "store/collections.h"
#include "store/item_rows.h"
#include "store/session.h"
#include "store/text_rules.h"
#include "store/utilities.h"

using store_detail::Session_db;

namespace {

// A point at p ends a category unless it is the last character of the text
// or is followed directly by another point.
bool pointEndsCategory(const QString& t, int p) {
    // The size is tested first, so at() is not asked for a position past the last character.
    return p + 1 < t.size() && t.at(p + 1) != QLatin1Char('.');
}

bool startsWithCI(const QString& text, const char* prefix) {
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// A web address: "https://", "ftp://", "http://" or "www." at the start.
bool isWebAddress(const QString& text) {
    return startsWithCI(text, "https://") || startsWithCI(text, "ftp://") || startsWithCI(text, "http://") ||
           startsWithCI(text, "www.");
}

bool isTopMap(const QString& text) {
    return Trim_blanks(text).compare(kTopMapName, Qt::CaseInsensitive) == 0;
}

// The blank belongs to the prefix, so ">x" is not a reference here. The functions below cut the
// prefix off with mid(2), which relies on its length of two characters.
const QString kReferencePrefix = QStringLiteral("> ");

}  // namespace

// Is_collection_name asks Category_of and not this function, so the two do not call each other in
// a circle.
QString Collection_of(const QString& map_name) {
    const int colon = map_name.indexOf(QLatin1Char(':'));
    if (colon >= 0) return Trim_blanks(map_name.left(colon));
    return Is_collection_name(map_name) ? map_name : QString();
}

// Tests just the first point after the colon. "Agenda: Work.Call Bob" gives "Work", "Agenda: etc."
// gives "etc." with its point, and "Agenda: a..b" gives "a..b".
QString Category_of(const QString& map_name) {
    const int colon = map_name.indexOf(QLatin1Char(':'));
    if (colon < 0) return QString();
    const int point = map_name.indexOf(QLatin1Char('.'), colon + 1);
    if (point < 0 || !pointEndsCategory(map_name, point)) return Trim_blanks(map_name.mid(colon + 1));
    return Trim_blanks(map_name.mid(colon + 1, point - colon - 1));
}

// Unlike Category_of, this takes the first point after the colon whatever follows it; a point at
// the very end gives an empty title.
QString Title_of_reference(const QString& text) {
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) return QString();
    const int point = text.indexOf(QLatin1Char('.'), colon + 1);
    if (point < 0) return QString();
    return Trim_blanks(text.mid(point + 1));
}

// The title is cleared before the text is read, so the two arguments must be different strings. It
// stays empty when nothing is split off.
QString Normalize_map_name(const QString& text, QString& title) {
    title.clear();
    // The arrow is looked for before the point, so points inside an appended reference stay in it:
    // "Agenda: Work > Notes: A.b" returns "Agenda: Work" with the title "> Notes: A.b".
    const int arrow = text.indexOf(QLatin1Char('>'));
    if (arrow >= 1) {
        title = text.mid(arrow);
        return Trim_blanks(text.left(arrow));
    }
    // Neither part is trimmed here. A text that begins with ">" comes this way too: "> Agenda:
    // Work.Call Bob" returns "> Agenda: Work" with the title "Call Bob".
    const int point = text.indexOf(QLatin1Char('.'));
    if (point < 0 || !pointEndsCategory(text, point)) return text;
    title = text.mid(point + 1);
    return text.left(point);
}

namespace {

// What a map window makes of a map name: its kind and the names it shows.
QString mapIdentity(const QString& name) {
    if (name.compare(kTopMapName, Qt::CaseInsensitive) == 0) return QStringLiteral("t");
    // The leading letter keeps the kinds apart. With a collection "Agenda", both "Agenda" and
    // "Agenda :" give "c|agenda", while "Agenda: Work" gives "m|agenda:work".
    if (Is_collection_name(name)) return QStringLiteral("c|") + Collection_of(name).toLower();
    return QStringLiteral("m|") + Collection_of(name).toLower() + QLatin1Char(':') + Category_of(name).toLower();
}

}  // namespace

bool Same_map_name(const QString& a, const QString& b) {
    // Equal texts are settled here without a search through the collection names.
    if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
    return mapIdentity(a) == mapIdentity(b);
}

int Collection_index(const QString& name) {
    for (int k = kCollectionSlots; k >= 1; --k)
        if (GLB_coll_name[k].compare(name, Qt::CaseInsensitive) == 0) return k;
    return 0;
}

bool Is_collection(const QString& name) {
    for (int k = 1; k <= kCollectionSlots; ++k)
        if (GLB_coll_name[k].compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool Is_collection_name(const QString& text) {
    if (!Category_of(text).isEmpty()) return false;
    QString rest = text;
    // Blanks are trimmed just when a ":" was taken off; a text without one is compared as it
    // stands.
    if (rest.endsWith(QLatin1Char(':'))) rest = Trim_blanks(rest.chopped(1));
    return Is_collection(rest);
}

bool Reference_exists(const QString& text) {
    if (!text.startsWith(kReferencePrefix)) return true;
    const QString r = text.mid(2);
    // Tag maps write and follow references to the map of all collections.
    if (isTopMap(r)) return true;
    // "Agenda: Work.Call Bob" is looked up as collection "Agenda", category "Work" and title "Call
    // Bob". The title is not trimmed, so a blank after the point counts.
    const int point = r.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        const QString map = r.left(point);
        const QString title = r.mid(point + 1);
        return !Session_db()
                    .scalar(QStringLiteral("select 1 from repos where collection=? and cat=? and item_title=? limit 1"),
                            {Collection_of(map), Category_of(map), title})
                    .isNull();
    }
    return Map_has_items(r, true);
}

ReferenceTarget Reference_target(const QString& text) {
    ReferenceTarget target;
    if (!text.startsWith(kReferencePrefix)) return target;
    const QString r = Trim_blanks(text.mid(2));
    // Set before the checks, so a reference whose kind stays Nothing still carries its name.
    target.map_name = r;
    if (isTopMap(r)) {
        target.kind = ReferenceTarget::TopMap;
        return target;
    }
    if (!Map_has_items(r, true)) return target;
    target.collection = Collection_of(r);
    target.category = Category_of(r);
    const int point = r.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        target.names_item = true;
        target.title = Trim_blanks(r.mid(point + 1));
    }
    const int slot = Collection_index(target.collection);
    // Slot 0 means that the collection was not found, so it is ruled out before the setting is
    // read. A reference without an item title gives Map whatever that setting is.
    target.kind = point >= 0 && slot != 0 && !GLB_cat_open_as_map[slot] ? ReferenceTarget::CategoryTable
                                                                        : ReferenceTarget::Map;
    return target;
}

bool Has_link_marker(const QString& title, const QString& content) {
    // A title beginning with ">" decides alone: the content is not looked at, even when the
    // reference leads nowhere.
    if (title.startsWith(QLatin1Char('>'))) return Reference_exists(title);
    if (content.startsWith(QLatin1Char('>'))) return Reference_exists(First_text_line(content));
    return startsWithCI(content, "LINK=") || startsWithCI(content, "DIAL=") || isWebAddress(content);
}
