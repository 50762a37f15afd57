/*
 * Reads and writes the dated rows of table repos through the session's database, for day lists,
 * lists of past items, searches, printing and recurring items. Dates are bound as text in their
 * stored form, so ranges are text comparisons whose upper end is mostly the next midnight, left
 * out. A list is read in two steps: listKeys gathers item numbers with their expiry, and
 * Calendar_list_group_rows then fetches the rows between two of those keys. Text typed into a
 * filter becomes conditions with bound patterns, whose values must be appended in the order their
 * placeholders stand in the SQL. The busy-day counts can also be read on a thread of their own,
 * with a connection opened there.
 */
#include "store/calendar_rows.h"

#include <QVariantList>
#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/db_rows.h"
#include "store/session.h"
#include "store/table_rows.h"
#include "store/text_rules.h"

namespace {

QString stored(const QDateTime& dt) {
    return platform::dateTimeToStored(dt);
}

// The text of the day's start, as the stored dates compare: also on a day
// whose clocks go forward at midnight, which has no moment 00:00.
QString midnight(const QDate& day) {
    // Fixed-width fields from year to second make text order equal time order: "2024-05-09
    // 23:59:59" sorts before "2024-05-10 00:00:00". Another format here would break the ranges
    // built on it.
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// An invalid date and time is written as Null, which is how callers of the insert and update
// functions clear a date.
QVariant dateOrNull(const QDateTime& dt) {
    return dt.isValid() ? QVariant(stored(dt)) : QVariant();
}

// One condition of the filter on an item's field, with its bound pattern.
struct FilterPart {
    // Holds exactly one placeholder, filled by the pattern beside it; the two must travel
    // together.
    QString condition;
    QString pattern;
};

// The filter's conditions as typed: the mark's (its "not " form excluding
// the rest of the text), then the category's; none when nothing filters.
std::vector<FilterPart> filterParts(const CalendarFilter& filter) {
    std::vector<FilterPart> parts;
    const auto anywhere = [](const QString& text) { return QStringLiteral("*") + text + QStringLiteral("*"); };
    // Trimming decides only whether the field counts as filled; the pattern is made from the text
    // as typed, spaces included.
    if (!filter.mark.trimmed().isEmpty()) {
        // The "not " must be the first four characters, in any case: "NOT urgent" gives the
        // pattern "*urgent*" under "not like", while " not urgent" with a leading space is
        // searched for as it stands.
        if (filter.mark.left(4).compare(QLatin1String("not "), Qt::CaseInsensitive) == 0)
            parts.push_back({QStringLiteral("(mark not like ?)"), anywhere(filter.mark.mid(4))});
        else
            parts.push_back({QStringLiteral("(mark like ?)"), anywhere(filter.mark)});
    }
    if (!filter.cat.trimmed().isEmpty()) parts.push_back({QStringLiteral("(cat like ?)"), anywhere(filter.cat)});
    return parts;
}

// The filter's condition with its bound patterns; empty when nothing filters.
QString filterCondition(const std::vector<FilterPart>& parts, QVariantList& params) {
    // Patterns are appended to params in the order of their conditions, so a caller has to call
    // this at the moment when the next free placeholder in its SQL is the filter's.
    QStringList conditions;
    for (const FilterPart& p : parts) {
        // The spaces on both sides let callers put the condition next to a keyword without gluing
        // the words together.
        conditions << QLatin1Char(' ') + p.condition + QLatin1Char(' ');
        params << p.pattern;
    }
    return conditions.join(QStringLiteral(" AND "));
}

QString filterCondition(const CalendarFilter& filter, QVariantList& params) {
    return filterCondition(filterParts(filter), params);
}

// Items of one moment, mark and position in the order of their numbers.
const QString kOrder = QStringLiteral(" order by date_expiry,mark,seq asc,item_nr");

// Turns rows into distinct days. Only neighbours are compared, so the SQL must order by
// date_expiry for a day to come out once. A limit of 0 or less means no limit.
std::vector<QDate> expiryDays(QString sql, const QString& bound, int limit) {
    std::vector<QDate> days;
    // Just a limit of 1 can be handed to the engine, since rows are not days: for 3 days over rows
    // dated 1, 1, 1, 2, 3 five rows have to be read. Larger limits are applied in the loop.
    if (limit == 1) sql += QStringLiteral(" limit 1");
    auto rs = store_detail::Session_db().openRecordset(sql, {bound});
    for (; !rs->eof(); rs->moveNext()) {
        const QDate d = rs->dateTime(QStringLiteral("date_expiry")).date();
        // The comparison is by day, so two items at 09:00 and 14:00 of one day give a single
        // entry.
        if (!d.isValid() || (!days.empty() && days.back() == d)) continue;
        days.push_back(d);
        if (limit > 0 && static_cast<int>(days.size()) >= limit) break;
    }
    return days;
}

}  // namespace

std::unique_ptr<platform::Recordset> Calendar_day_rows(const QDate& day, const CalendarFilter& filter) {
    QVariantList params;
    // Called before the dates are bound because the filter's placeholders come first in this
    // statement; the other list queries here put the filter last.
    const QString condition = filterCondition(filter, params);
    QString sql = QStringLiteral("select * from repos where ");
    if (!condition.isEmpty()) sql += condition + QStringLiteral(" AND ");
    // The outer parentheses keep the "or" together. Without them the filter in front would apply
    // to the expiry half alone and reminders would pass unfiltered.
    sql += QStringLiteral(" ((date_expiry>=? and date_expiry<?) or (date_remind>=? and date_remind<?)) ") + kOrder;
    const QString from = midnight(day), to = midnight(day.addDays(1));
    // The day is half open: for 2024-05-10 it runs from that midnight up to, but without,
    // "2024-05-11 00:00:00". The pair is bound twice, for expiry and for reminder.
    params << from << to << from << to;
    return store_detail::Session_db().openRecordset(sql, params);
}

std::unique_ptr<platform::Recordset> Calendar_expired_rows(const QDateTime& now, bool hide_today,
                                                           const CalendarFilter& filter) {
    QVariantList params;
    QString sql;
    // The rows come from the two date indexes' ranges; walking the expiry
    // index in the list's order would fetch every dated row.
    if (hide_today) {
        // An item with both dates in range appears twice in the inner list, which does no harm:
        // "in" tests membership, so its row still comes out once.
        sql = QStringLiteral("select * from repos where item_nr in (select item_nr from repos where date_expiry<? "
                             "union all select item_nr from repos where date_remind<?) ");
        // With today hidden the limit is this morning's midnight, not included. At 14:00 on 10 May
        // an item that expired at 09:00 that day is left out here but found by the other branch;
        // one of 9 May is found by both.
        const QString today = midnight(now.date());
        params << today << today;
    } else {
        sql = QStringLiteral("select * from repos where item_nr in (select item_nr from repos where date_expiry<=? "
                             "union all select item_nr from repos where date_remind<=?) ");
        const QString n = stored(now);
        params << n << n;
    }
    const QString condition = filterCondition(filter, params);
    if (!condition.isEmpty()) sql += QStringLiteral(" AND ") + condition;
    sql += kOrder;
    return store_detail::Session_db().openRecordset(sql, params);
}

// ---- The lists, read as they are shown ---------------------------------------------

bool CalendarExpiryKey::operator<(const CalendarExpiryKey& o) const {
    // Unlike kinds are ordered by their enum values, so the enum has to list them as the engine
    // sorts them: Nulls, then numbers, then text.
    if (kind != o.kind) return kind < o.kind;
    if (kind == Number) return number < o.number;
    // Two Nulls are equal, so neither is less than the other; a strict ordering, as the sort and
    // merge in listKeys need, depends on this.
    if (kind != Text) return false;
    // The engine compares the UTF-8 bytes, which go in the order of the code
    // points: a surrogate pair (a code point past U+FFFF) comes after every
    // single UTF-16 unit.
    const auto order = [](char16_t u) -> int {
        // Moves the units from U+E000 up below the surrogates. The unit FF01 becomes F701 and the
        // surrogate D83D becomes F83D, so the surrogate sorts last, though its raw value is the
        // smaller one.
        if (u >= 0xE000) return u - 0x800;
        if (u >= 0xD800) return u + 0x2000;
        return u;
    };
    const qsizetype n = std::min(text.size(), o.text.size());
    const QChar* a = text.constData();
    const QChar* b = o.text.constData();
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return order(a[i].unicode()) < order(b[i].unicode());
    // When one text is the beginning of the other, the shorter comes first, as with a byte
    // comparison.
    return text.size() < o.text.size();
}

namespace {

// The expiry keys of rows as the engine yields them: the rows of one
// moment (most of a list's rows share their moment with others) share its text.
class ExpiryKeys {
public:
    // The arguments value and type are column positions: the date itself and its typeof() name.
    // The stored type decides the kind, so a date column holding a number keeps its numeric order.
    CalendarExpiryKey operator()(const platform::RowView& row, int value, int type) {
        CalendarExpiryKey k;
        const QByteArrayView t = row.utf8(type);
        if (t.startsWith("null")) return k;
        if (t.startsWith("integer") || t.startsWith("real")) {
            k.kind = CalendarExpiryKey::Number;
            k.number = row.utf8(value).toByteArray().toDouble();
            return k;
        }
        k.kind = CalendarExpiryKey::Text;
        const QByteArrayView bytes = row.utf8(value);
        // The raw bytes are compared first, so a repeated moment costs neither a conversion nor a
        // new string: the keys share one QString buffer. Rows in another order still give right
        // keys, just with less sharing.
        if (!has_last_ || bytes != QByteArrayView(last_bytes_)) {
            last_bytes_ = bytes.toByteArray();
            last_text_ = QString::fromUtf8(bytes);
            has_last_ = true;
        }
        k.text = last_text_;
        return k;
    }

private:
    bool has_last_ = false;
    QByteArray last_bytes_;
    QString last_text_;
};

// A Null key gives an invalid variant. Comparing with Null matches no row, which is why
// Calendar_list_group_rows handles Null keys with a condition of their own.
QVariant boundKey(const CalendarExpiryKey& k) {
    if (k.kind == CalendarExpiryKey::Number) return k.number;
    if (k.kind == CalendarExpiryKey::Text) return k.text;
    return {};
}

// The condition of a range on a date field, with its bound values.
QString rangeCondition(const QString& field, const CalendarReminderRange& r, QVariantList& params) {
    // The upper bound is present in either case and may be included; the lower one is optional and
    // included. Null dates satisfy neither comparison, so undated rows drop out.
    QString c = field + (r.to_included ? QStringLiteral("<=?") : QStringLiteral("<?"));
    params << r.to;
    if (!r.from.isEmpty()) {
        c = field + QStringLiteral(">=? and ") + c;
        // The lower bound's placeholder now stands before the upper one's, so its value goes in
        // just before the last. Inserting at the front would be wrong when params already holds
        // values of an earlier condition.
        params.insert(params.size() - 1, r.from);
    }
    return c;
}

// Runs f on each chunk of at most 500 item numbers (the engine's limit on
// bound values is 999).
void inChunks(const std::vector<qint64>& nrs, const std::function<void(const QString&, const QVariantList&)>& f) {
    // 1200 numbers give three calls, with 500, 500 and 200; an empty list gives none. Keeping well
    // below the limit leaves room for the patterns that keptAmong binds in the same statement.
    for (size_t at = 0; at < nrs.size(); at += 500) {
        const size_t n = std::min<size_t>(500, nrs.size() - at);
        QVariantList params;
        for (size_t i = at; i < at + n; ++i) params << nrs[i];
        QString marks = QStringLiteral("?");
        // n is at least 1 inside the loop, so the repeat count is never negative. Three numbers
        // give "?,?,?".
        marks += QStringLiteral(",?").repeated(static_cast<qsizetype>(n) - 1);
        f(marks, params);
    }
}

// The items the filter keeps, in the order of their numbers: each of its
// conditions read alone from an index that holds its field (the marks'
// index, the tables' order index for the categories), so that no item's row
// is read, then the sets crossed.
std::vector<qint64> keptByFilter(const std::vector<FilterPart>& parts) {
    platform::Database& db = store_detail::Session_db();
    std::vector<qint64> kept;
    // Tells "no set read yet" from "the first set is empty". Testing kept.empty() instead would
    // let the second condition's items in when the first condition matched nothing.
    bool first = true;
    for (const FilterPart& part : parts) {
        std::vector<qint64> these;
        platform::forEachRow(db, QStringLiteral("select item_nr from repos where ") + part.condition, {part.pattern},
                             [&](const platform::RowView& row) { these.push_back(row.integer(0)); });
        // The intersection needs both sides sorted, and listKeys later searches the result by
        // bisection.
        std::sort(these.begin(), these.end());
        if (first) {
            kept = std::move(these);
            first = false;
            continue;
        }
        std::vector<qint64> both;
        // With 3, 7, 9 from the mark and 7, 8, 9 from the category, 7 and 9 remain: an item has to
        // meet both conditions.
        std::set_intersection(kept.begin(), kept.end(), these.begin(), these.end(), std::back_inserter(both));
        kept = std::move(both);
    }
    return kept;
}

// Of the given items (in the order of their numbers), those the filter
// keeps, tested on each item's row.
std::vector<qint64> keptAmong(const std::vector<qint64>& nrs, const std::vector<FilterPart>& parts) {
    platform::Database& db = store_detail::Session_db();
    QVariantList filter_params;
    // The parts must not be empty, since the statement below ends with this condition after an
    // AND. listKeys calls this only when something filters.
    const QString condition = filterCondition(parts, filter_params);
    std::vector<qint64> kept;
    inChunks(nrs, [&](const QString& marks, const QVariantList& values) {
        // The chunk's numbers are bound before the patterns, matching the order of the
        // placeholders. The patterns are bound again for each chunk.
        platform::forEachRow(db,
                             QStringLiteral("select item_nr from repos where item_nr in (") + marks +
                                 QStringLiteral(") AND ") + condition,
                             values + filter_params, [&](const platform::RowView& row) { kept.push_back(row.integer(0)); });
    });
    // The engine promises no order within a chunk, and the caller's binary search needs one.
    std::sort(kept.begin(), kept.end());
    return kept;
}

// Beyond this many items in a list's range, a filter is tested from the
// indexes of its fields rather than on each item's row: a list of years of
// items with long contents would otherwise read most of the file at each
// key typed into a filter field.
constexpr size_t kFilterFromIndexes = 3000;

// The items whose expiry lies in the range (their expiry read from its
// index), then those whose reminder does while their expiry does not (read
// from their rows), in the engine's order of expiry; with a filter, only
// the items it keeps.
std::vector<CalendarListKey> listKeys(const CalendarReminderRange& range, const CalendarFilter& filter) {
    platform::Database& db = store_detail::Session_db();
    std::vector<CalendarListKey> keys;
    // The range's items first, from the date indexes alone.
    QVariantList params;
    const QString by_expiry = rangeCondition(QStringLiteral("date_expiry"), range, params);
    ExpiryKeys expiryKey;
    // The order by is needed for more than display: the merge at the end takes these keys as
    // already sorted, so CalendarExpiryKey's comparison has to agree with the engine's order.
    platform::forEachRow(db,
                         QStringLiteral("select item_nr, date_expiry, typeof(date_expiry) from repos where ") +
                             by_expiry + QStringLiteral(" order by date_expiry"),
                         params, [&](const platform::RowView& row) {
                             keys.push_back({row.integer(0), expiryKey(row, 1, 2)});
                         });
    std::vector<qint64> reminded;
    QVariantList reminder_params;
    const QString reminder = rangeCondition(QStringLiteral("date_remind"), range, reminder_params);
    platform::forEachRow(db, QStringLiteral("select item_nr from repos where ") + reminder, reminder_params,
                         [&](const platform::RowView& row) { reminded.push_back(row.integer(0)); });
    const std::vector<FilterPart> parts = filterParts(filter);
    if (!parts.empty()) {
        std::vector<qint64> kept;
        // The sum is a measure of cost, not an exact count: an item with both dates in range
        // counts twice. 2000 expiries and 1200 reminders make 3200, so the filter is then read
        // from the indexes.
        if (keys.size() + reminded.size() > kFilterFromIndexes) {
            kept = keptByFilter(parts);
        } else {
            std::vector<qint64> in_range = reminded;
            for (const CalendarListKey& k : keys) in_range.push_back(k.item_nr);
            std::sort(in_range.begin(), in_range.end());
            // An item found by both its expiry and its reminder would otherwise be asked for
            // twice; unique removes only neighbours, hence the sort before it.
            in_range.erase(std::unique(in_range.begin(), in_range.end()), in_range.end());
            kept = keptAmong(in_range, parts);
        }
        const auto keeps = [&](qint64 nr) { return std::binary_search(kept.begin(), kept.end(), nr); };
        // remove_if leaves the remaining keys in their order, so they stay sorted by expiry for
        // the merge.
        keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const CalendarListKey& k) { return !keeps(k.item_nr); }),
                   keys.end());
        reminded.erase(std::remove_if(reminded.begin(), reminded.end(), [&](qint64 nr) { return !keeps(nr); }),
                       reminded.end());
    }
    // A second list, sorted by item number, because keys is in expiry order and cannot be searched
    // by number.
    std::vector<qint64> listed;
    listed.reserve(keys.size());
    for (const CalendarListKey& k : keys) listed.push_back(k.item_nr);
    std::sort(listed.begin(), listed.end());
    // Items that are in the list through their reminder alone. Those already in keys are passed
    // over, so an item is listed once even when both its dates lie in the range.
    std::vector<qint64> by_reminder;
    for (const qint64 nr : reminded)
        if (!std::binary_search(listed.begin(), listed.end(), nr)) by_reminder.push_back(nr);
    if (!by_reminder.empty()) {
        std::vector<CalendarListKey> more;
        // The expiry of these items lies outside the range or is Null, so it was not read by the
        // first scan. It is fetched now because it decides their place in the list.
        inChunks(by_reminder, [&](const QString& marks, const QVariantList& nrs) {
            platform::forEachRow(db,
                                 QStringLiteral("select item_nr, date_expiry, typeof(date_expiry) from repos "
                                                "where item_nr in (") + marks + QLatin1Char(')'),
                                 nrs, [&](const platform::RowView& row) {
                                     more.push_back({row.integer(0), expiryKey(row, 1, 2)});
                                 });
        });
        // The rows arrive chunk by chunk, by item number at best, so they are sorted by expiry
        // here. It is the second sorted run of the merge.
        std::stable_sort(more.begin(), more.end(),
                         [](const CalendarListKey& a, const CalendarListKey& b) { return a.expiry < b.expiry; });
        // Merged in from the end, so that only the keys after the first one
        // taken in move; of equal keys, those of reminded items come first.
        const size_t n = keys.size();
        keys.resize(n + more.size());
        // from stands just after the last old key not yet moved, to just after the last free
        // place. The gap between them equals the number of new keys still to be placed, so no
        // unmoved key is overwritten.
        auto from = keys.begin() + static_cast<std::ptrdiff_t>(n), to = keys.end();
        // Old expiries 1, 3, 5 and new ones 2, 4: 5 moves to the end, then 4, 3 and 2 are placed
        // before it, and the loop stops with 1 where it was. Once the new keys are used up, the
        // remaining old ones are already in place.
        for (auto m = more.end(); m != more.begin();) {
            if (from != keys.begin() && !((from - 1)->expiry < (m - 1)->expiry)) *--to = std::move(*--from);
            else *--to = std::move(*--m);
        }
    }
    return keys;
}

}  // namespace

CalendarReminderRange Calendar_day_reminder_range(const QDate& day) {
    // The upper midnight is excluded, so an item dated exactly at the start of the next day
    // belongs to that day alone.
    return {midnight(day), midnight(day.addDays(1)), false};
}

CalendarReminderRange Calendar_expired_reminder_range(const QDateTime& now, bool hide_today) {
    // An empty lower bound means the range reaches back without limit. The two cases draw the same
    // limits as Calendar_expired_rows, and a change to one has to be made in the other.
    if (hide_today) return {QString(), midnight(now.date()), false};
    return {QString(), stored(now), true};
}

std::vector<CalendarListKey> Calendar_day_keys(const QDate& day, const CalendarFilter& filter) {
    return listKeys(Calendar_day_reminder_range(day), filter);
}

std::vector<CalendarListKey> Calendar_expired_keys(const QDateTime& now, bool hide_today, const CalendarFilter& filter) {
    return listKeys(Calendar_expired_reminder_range(now, hide_today), filter);
}

// Both ends are included. For a dated group the reminders are not looked at, so the result can
// hold rows lying between the two expiries that are not in the caller's key list; rows should be
// matched to keys by item_nr. Among rows of one moment, the order by mark, seq and number comes
// from here, as the keys are sorted by expiry alone.
std::unique_ptr<platform::Recordset> Calendar_list_group_rows(const CalendarExpiryKey& first,
                                                              const CalendarExpiryKey& last,
                                                              const CalendarReminderRange& reminders,
                                                              const CalendarFilter& filter) {
    const QString fields =
        QStringLiteral("select item_nr, item_title, item_content, mark, item_id, date_expiry, date_remind from repos ");
    QVariantList params;
    QString sql;
    // Only the first key is tested, and last is ignored in this branch. A group must therefore not
    // mix keys without expiry with dated ones: the dated rows would not be returned.
    if (first.kind == CalendarExpiryKey::Null) {
        const QString reminder = rangeCondition(QStringLiteral("date_remind"), reminders, params);
        // "+": the reminder's index finds these rows, not the expiry's (whose Nulls are most rows).
        sql = fields + QStringLiteral("where item_nr in (select item_nr from repos where ") + reminder +
              QStringLiteral(") and +date_expiry is null");
    } else {
        sql = fields + QStringLiteral("where date_expiry>=? and date_expiry<=?");
        // Each bound keeps its kind, number or text, so that the engine compares it as it sorted
        // the value in the list.
        params << boundKey(first) << boundKey(last);
    }
    const QString condition = filterCondition(filter, params);
    if (!condition.isEmpty()) sql += QStringLiteral(" AND ") + condition;
    return store_detail::Session_db().openRecordset(sql + kOrder, params);
}

std::unique_ptr<platform::Recordset> Calendar_item_row(qint64 item_nr) {
    return store_detail::Session_db().openRecordset(QStringLiteral("select * from repos where item_nr=?"), {item_nr});
}

// The recordset is at its end both when the item does not exist and when it has no reminder; the
// two cases cannot be told apart here.
std::unique_ptr<platform::Recordset> Calendar_item_with_reminder(qint64 item_nr) {
    return store_detail::Session_db().openRecordset(
        QStringLiteral("select * from repos where item_nr=? and date_remind is not null"), {item_nr});
}

qint64 Calendar_duplicate_item(const QString& collection, const QString& cat, const QString& title,
                               const std::optional<QDateTime>& expiry) {
    QString sql = QStringLiteral("select item_nr from repos where collection=? and cat=? and item_title=?");
    QVariantList params{collection, cat, title};
    if (expiry) {
        sql += QStringLiteral(" and date_expiry=?");
        // The time of day is dropped: an expiry of 2024-05-10 14:30 looks for a row stored as
        // "2024-05-10 00:00:00". Without an expiry argument, rows match whatever their date.
        params << midnight(expiry->date());
    }
    sql += QStringLiteral(" order by item_nr limit 1");
    const QVariant v = store_detail::Session_db().scalar(sql, params);
    // Of several matches the lowest item number is returned; 0 stands for none.
    return v.isNull() ? 0 : v.toLongLong();
}

qint64 Calendar_insert_item(const CalendarItemFields& f) {
    auto& db = store_detail::Session_db();
    // The keep flags of the fields have no part in an insert. Columns not named here, such as
    // item_id, seq and date_ref, take the table's defaults.
    db.execute(QStringLiteral("insert into repos (collection, cat, item_title, item_content, mark, date_remind, "
                              "date_expiry, date_notified) values (?, ?, ?, ?, ?, ?, ?, ?)"),
               {f.collection, f.cat, f.title, f.content, f.mark, dateOrNull(f.remind), dateOrNull(f.expiry),
                dateOrNull(f.notified)});
    // Has to be read right after the insert, as another insert on this connection would replace
    // it.
    return db.lastInsertId();
}

// One fixed statement serves any mix of kept and changed fields: each field binds a flag and then
// a value, and a flag of 1 writes the column's own value back. date_notified has no flag, so an
// invalid date there resets it to Null. The result is false when no row has the number.
bool Calendar_update_item(qint64 item_nr, const CalendarItemFields& f) {
    return store_detail::Session_db().execute(
               QStringLiteral("update repos set cat=case when ? then cat else ? end, "
                              "item_title=case when ? then item_title else ? end, "
                              "item_content=case when ? then item_content else ? end, "
                              "mark=case when ? then mark else ? end, "
                              "date_remind=case when ? then date_remind else ? end, "
                              "date_expiry=case when ? then date_expiry else ? end, date_notified=? where item_nr=?"),
               {f.keep_cat ? 1 : 0, f.cat, f.keep_title ? 1 : 0, f.title, f.keep_content ? 1 : 0, f.content,
                f.keep_mark ? 1 : 0, f.mark, f.keep_remind ? 1 : 0, dateOrNull(f.remind), f.keep_expiry ? 1 : 0,
                dateOrNull(f.expiry), dateOrNull(f.notified), item_nr}) > 0;
}

bool Calendar_delete_item(qint64 item_nr) {
    return store_detail::Session_db().execute(QStringLiteral("delete from repos where item_nr=?"), {item_nr}) > 0;
}

std::optional<CalendarItemDates> Calendar_item_dates(qint64 item_nr) {
    auto rs = store_detail::Session_db().openRecordset(
        QStringLiteral("select date_expiry, date_remind, date_notified from repos where item_nr=?"), {item_nr});
    // No value means there is no such item; an item without dates gives a value whose dates are
    // invalid.
    if (rs->eof()) return std::nullopt;
    return CalendarItemDates{rs->dateTime(QStringLiteral("date_expiry")), rs->dateTime(QStringLiteral("date_remind")),
                             rs->dateTime(QStringLiteral("date_notified"))};
}

namespace {

// The day of a stored date (its text begins "YYYY-MM-DD"); invalid for Null
// or for a text that is no date.
QDate storedDay(const platform::RowView& row, int column) {
    if (row.isNull(column)) return {};
    const QByteArrayView t = row.utf8(column);
    // Gives -1 as soon as a byte is not a digit. It does not check the length, so the size test
    // below must come before any call.
    auto digits = [&](qsizetype from, qsizetype n) {
        int v = 0;
        for (qsizetype i = from; i < from + n; ++i) {
            const char c = t[i];
            if (c < '0' || c > '9') return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    // The quick way for the usual form: "2024-05-10 09:00:00" is read at positions 0, 5 and 8
    // without building a string, which matters when a whole index is scanned.
    if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        // Digits that make no real day, such as 2024-02-30, are not accepted here and go on to the
        // general conversion below.
        if (y >= 0 && m >= 0 && d >= 0 && QDate::isValid(y, m, d)) return QDate(y, m, d);
    }
    return platform::storedToDateTime(QString::fromUtf8(t)).date();
}

// Item number and day of every row with a date in the field, read from the
// field's index alone ("-9e999": every number and text, none of the Nulls,
// which fill most of the index), in the index's order; a value that is no
// date is passed over.
void forEachDayOfIndex(platform::Database& db, const QString& sql,
                       const std::function<void(qint64, const QDate&)>& take) {
    // The SQL has to select the item number first and the date second, as the columns are read by
    // position.
    platform::forEachRow(db, sql, {}, [&](const platform::RowView& row) {
        const QDate day = storedDay(row, 1);
        if (day.isValid()) take(row.integer(0), day);
    });
}

// Adds the counts of equal days together; in day order.
std::vector<CalendarDayCount> sumByDay(std::vector<CalendarDayCount> days) {
    // 10 May with 2, 12 May with 1 and 10 May with 1 become 10 May with 3 and 12 May with 1. The
    // sort brings equal days together, so comparing with the last entry is enough.
    std::sort(days.begin(), days.end(),
              [](const CalendarDayCount& a, const CalendarDayCount& b) { return a.day < b.day; });
    std::vector<CalendarDayCount> out;
    for (const CalendarDayCount& d : days) {
        if (!out.empty() && out.back().day == d.day) out.back().count += d.count;
        else out.push_back(d);
    }
    return out;
}

// Two scans of the date indexes: the rows themselves, whose dates lie after
// their contents (on overflow pages for a long one), are never read. The
// expiries come in the order of their dates: those of one day in a run,
// whose rows are looked up among that day's reminders (a reminder on its
// own row's expiry day counts once). Only the reminders are kept a row each.
std::vector<CalendarDayCount> busyDays(platform::Database& db) {
    struct Reminder {
        QDate day;
        qint64 item_nr;
        // Day first, then item number: the reminders of one day form one stretch, which endRun
        // finds by bisection and walks in number order.
        bool operator<(const Reminder& o) const { return day != o.day ? day < o.day : item_nr < o.item_nr; }
    };
    std::vector<Reminder> reminders;
    forEachDayOfIndex(db, QStringLiteral("select item_nr, date_remind from repos where date_remind>=-9e999"),
                      [&](qint64 item_nr, const QDate& day) { reminders.push_back({day, item_nr}); });
    std::sort(reminders.begin(), reminders.end());
    std::vector<CalendarDayCount> days;
    // The run of expiries of one day, as the index gives them.
    QDate run_day;
    std::vector<qint64> run;
    const auto endRun = [&] {
        if (run.empty()) return;
        // The index gives a day's expiries by time, not by item number; the side-by-side walk
        // below needs both lists in number order.
        std::sort(run.begin(), run.end());
        constexpr qint64 kFirst = std::numeric_limits<qint64>::min(), kLast = std::numeric_limits<qint64>::max();
        // The smallest and largest possible item numbers enclose all reminders of the day,
        // whatever their real numbers.
        const auto from = std::lower_bound(reminders.begin(), reminders.end(), Reminder{run_day, kFirst});
        const auto to = std::upper_bound(from, reminders.end(), Reminder{run_day, kLast});
        // The reminders of the day on rows of the run are counted with their expiries.
        int same_day = 0;
        auto r = from;
        // Both lists ascend, so r never has to go back and the run is matched in a single pass.
        for (const qint64 nr : run) {
            while (r != to && r->item_nr < nr) ++r;
            if (r != to && r->item_nr == nr) ++same_day;
        }
        // Expiries 4, 7, 9 and reminders 7, 8 on one day: 3 - 1 = 2 is entered here, and the later
        // loop adds both reminders, giving 4 for the items 4, 7, 8 and 9. The number may be 0 at
        // this point when each expiry has its reminder on the same day.
        days.push_back({run_day, static_cast<int>(run.size()) - same_day});
        run.clear();
    };
    forEachDayOfIndex(db, QStringLiteral("select item_nr, date_expiry from repos where date_expiry>=-9e999"),
                      [&](qint64 item_nr, const QDate& day) {
                          // run_day starts out invalid and the days passed in are valid, so the
                          // first row gets here too; endRun then finds an empty run and adds
                          // nothing.
                          if (day != run_day) {
                              endRun();
                              run_day = day;
                          }
                          run.push_back(item_nr);
                      });
    // The last day has no following one to close its run, so without this call it would be
    // missing.
    endRun();
    for (const Reminder& r : reminders) {
        // Looks at the last entry only, which joins the reminders of one day. An entry for the
        // same day made earlier by the expiries stays separate until sumByDay adds them up.
        if (!days.empty() && days.back().day == r.day) ++days.back().count;
        else days.push_back({r.day, 1});
    }
    return sumByDay(std::move(days));
}
}  // namespace

std::vector<CalendarDayCount> Calendar_busy_days() { return busyDays(store_detail::Session_db()); }

// The opener is fetched while the lambda is being made, on the constructing thread, so the worker
// does not touch the session's database. The connection is opened, used and closed on the worker.
Calendar_busy_days_read::Calendar_busy_days_read()
    : result_(std::async(std::launch::async, [open = store_detail::Session_db().anotherOpener()] {
          const std::unique_ptr<platform::Database> db = open();
          return busyDays(*db);
      })) {}

Calendar_busy_days_read::~Calendar_busy_days_read() {
    // The wait keeps the worker from outliving this object. After take() the future is no longer
    // valid and waiting on it is not allowed, hence the test.
    if (result_.valid()) result_.wait();
}

// Blocks until the counts are ready and rethrows an exception of the worker. It may be called
// once, since get() empties the future.
std::vector<CalendarDayCount> Calendar_busy_days_read::take() { return result_.get(); }

// The given day itself is included when something expires on it; the days come in ascending order.
std::vector<QDate> Calendar_expiry_days_from(const QDate& day, int limit) {
    return expiryDays(
        QStringLiteral("select date_expiry from repos where date_expiry>=? order by date_expiry asc"), midnight(day),
        limit);
}

// The given day is excluded and the nearest day comes first: with expiries on the 8th, 9th and
// 10th, asking before the 10th for 2 days gives the 9th, then the 8th.
std::vector<QDate> Calendar_expiry_days_before(const QDate& day, int limit) {
    return expiryDays(
        QStringLiteral("select date_expiry from repos where date_expiry<? order by date_expiry desc"), midnight(day),
        limit);
}

// ---- Due items and recurrence ------------------------------------------------------

bool Calendar_any_due(const QDateTime& now) {
    // Rows already told count as well, since date_notified is not tested. Each "exists" stops at
    // its first match, and no row at all comes back when both fail, which scalar() reports as
    // Null.
    const QString n = stored(now);
    return !store_detail::Session_db()
                .scalar(QStringLiteral("select 1 where exists (select 1 from repos where date_expiry<=?) "
                                       "or exists (select 1 from repos where date_remind<=?)"),
                        {n, n})
                .isNull();
}

std::vector<CalendarDueRow> Calendar_due_rows(const QDateTime& now) {
    const QString n = stored(now);
    // The rows due and not told, and the recurring rows whose expiry has
    // come: three ranges of the small partial indexes of the file (see
    // item_indexes.cpp), so the rows told long ago, which pile up as the
    // years pass, are never read. Each term of an index's condition is
    // written out, so that the engine sees it holds.
    auto rs = store_detail::Session_db().openRecordset(
        QStringLiteral("select item_nr, item_title, item_id, date_notified, date_expiry from repos "
                       "where item_nr in ("
                       "select item_nr from repos where date_notified is null and date_expiry is not null "
                       "and date_expiry<=? "
                       "union select item_nr from repos where date_notified is null and date_remind is not null "
                       "and date_remind<=? "
                       "union select item_nr from repos where substr(item_id,1,1)='+' and date_expiry is not null "
                       "and date_expiry<=?) "
                       "order by item_nr"),
        {n, n, n});
    // A recurring row is returned even when it has been told, because the third range does not
    // test date_notified. The flag in each entry, true when date_notified is set, lets the caller
    // tell such rows apart.
    std::vector<CalendarDueRow> rows;
    for (; !rs->eof(); rs->moveNext())
        rows.push_back({rs->value(0).toLongLong(), rs->text(QStringLiteral("item_title")),
                        rs->text(QStringLiteral("item_id")), !rs->isNull(QStringLiteral("date_notified")),
                        rs->dateTime(QStringLiteral("date_expiry"))});
    return rows;
}

void Calendar_mark_notified(const std::vector<qint64>& item_nrs, const QDateTime& now) {
    auto& db = store_detail::Session_db();
    // One text for the whole batch, so all rows get the same moment. Once set, it takes a row out
    // of the first two ranges of Calendar_due_rows; a row whose item_id begins with "+" still
    // comes back through the third.
    const QString n = stored(now);
    for (qint64 nr : item_nrs)
        db.execute(QStringLiteral("update repos set date_notified=? where item_nr=?"), {n, nr});
}

std::optional<CalendarOccurrenceRow> Calendar_occurrence_row(qint64 item_nr) {
    auto rs = Calendar_item_row(item_nr);
    if (rs->eof()) return std::nullopt;
    CalendarOccurrenceRow r;
    r.item_nr = item_nr;
    r.collection = rs->text(QStringLiteral("collection"));
    r.cat = rs->text(QStringLiteral("cat"));
    r.title = rs->text(QStringLiteral("item_title"));
    r.content = rs->text(QStringLiteral("item_content"));
    r.mark = rs->text(QStringLiteral("mark"));
    r.item_id = rs->text(QStringLiteral("item_id"));
    r.seq = rs->text(QStringLiteral("seq"));
    r.date_ref = rs->dateTime(QStringLiteral("date_ref"));
    r.expiry = rs->dateTime(QStringLiteral("date_expiry"));
    r.remind = rs->dateTime(QStringLiteral("date_remind"));
    // The dates are also kept as their stored text, beside the parsed values;
    // Calendar_insert_occurrence accepts such texts and writes them unchanged.
    r.expiry_text = rs->text(QStringLiteral("date_expiry"));
    r.remind_text = rs->text(QStringLiteral("date_remind"));
    // Other rows belong to no series, and their first_expiry and first_remind stay as constructed.
    if (r.item_id.startsWith(QLatin1Char('+'))) {
        // The series' first row carries the same code with "^" in front: for "+x" the search is
        // for "^+x". Title, collection and category must match too, and the lowest item number
        // wins.
        auto first = store_detail::Session_db().openRecordset(
            QStringLiteral("select date_expiry, date_remind from repos where item_title=? and collection=? and cat=? "
                           "and item_id=? and item_nr<>? order by item_nr limit 1"),
            {r.title, r.collection, r.cat, QStringLiteral("^") + r.item_id, item_nr});
        if (!first->eof()) {
            r.first_expiry = first->dateTime(QStringLiteral("date_expiry"));
            r.first_remind = first->dateTime(QStringLiteral("date_remind"));
        }
        // The days the row itself keeps come before those of the first row,
        // which the user may have changed or deleted since.
        auto kept = store_detail::Session_db().openRecordset(
            QStringLiteral("select param, value from map_params where colcat=? and param in (?, ?) order by rowid"),
            {QString::number(item_nr), QString::fromLatin1(kSeriesExpiryParam), QString::fromLatin1(kSeriesRemindParam)});
        // Each kept day replaces just its own date, so one may come from here and the other from
        // the first row. Read in rowid order, a later entry for the same param wins; an unreadable
        // value leaves what was found before.
        for (; !kept->eof(); kept->moveNext()) {
            const QDate day = QDate::fromString(kept->text(QStringLiteral("value")), QStringLiteral("yyyy-MM-dd"));
            if (!day.isValid()) continue;
            if (kept->text(QStringLiteral("param")) == QLatin1String(kSeriesExpiryParam))
                r.first_expiry = QDateTime(day, QTime(0, 0));
            else
                r.first_remind = QDateTime(day, QTime(0, 0));
        }
    }
    return r;
}

void Calendar_keep_series_days(qint64 item_nr, const QDate& expiry_day, const QDate& remind_day) {
    auto& db = store_detail::Session_db();
    const QString colcat = QString::number(item_nr);
    // Both entries are removed first, so the call replaces rather than adds. An invalid day is
    // then not written again, and Calendar_occurrence_row falls back to the first row's date; two
    // invalid days just clear the entries.
    db.execute(QStringLiteral("delete from map_params where colcat=? and param in (?, ?)"),
               {colcat, QString::fromLatin1(kSeriesExpiryParam), QString::fromLatin1(kSeriesRemindParam)});
    for (const auto& [param, day] : {std::pair{kSeriesExpiryParam, expiry_day}, std::pair{kSeriesRemindParam, remind_day}})
        if (day.isValid())
            db.execute(QStringLiteral("insert into map_params (colcat, param, value) values (?, ?, ?)"),
                       {colcat, QString::fromLatin1(param), day.toString(QStringLiteral("yyyy-MM-dd"))});
}

qint64 Calendar_insert_occurrence(const CalendarOccurrenceRow& r, const QString& code, const QDateTime& expiry,
                                  const QDateTime& remind, const QString& expiry_text, const QString& remind_text) {
    // A text that is given wins over the date and is stored as it stands; the date is used when
    // the text is empty, and gives Null if invalid.
    const auto date = [](const QDateTime& d, const QString& text) {
        return text.isEmpty() ? dateOrNull(d) : QVariant(text);
    };
    auto& db = store_detail::Session_db();
    // Fields are copied from r except item_id, which becomes the given code, and the two dates.
    // date_notified is set to Null so that Calendar_due_rows finds the new row when its time
    // comes.
    db.execute(QStringLiteral("insert into repos (collection, cat, item_title, item_content, mark, item_id, seq, "
                              "date_ref, date_expiry, date_remind, date_notified) "
                              "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, null)"),
               {r.collection, r.cat, r.title, r.content, r.mark, code, r.seq, dateOrNull(r.date_ref),
                date(expiry, expiry_text), date(remind, remind_text)});
    return db.lastInsertId();
}

// Title, collection and category are part of the match, so a row whose title has been changed
// since is not found. The row r itself is left out.
bool Calendar_retired_occurrence_exists(const CalendarOccurrenceRow& r, const QString& code) {
    return !store_detail::Session_db()
                .scalar(QStringLiteral("select 1 from repos where item_title=? and collection=? and cat=? "
                                       "and item_id=? and item_nr<>? limit 1"),
                        {r.title, r.collection, r.cat, QStringLiteral("^") + code, r.item_nr})
                .isNull();
}

void Calendar_set_item_id(qint64 item_nr, const QString& item_id) {
    store_detail::Session_db().execute(QStringLiteral("update repos set item_id=? where item_nr=?"),
                                       {item_id, item_nr});
}

// ---- Commands ---------------------------------------------------------------------------

bool Calendar_set_done(qint64 item_nr, const QString& collection, const QDate& date_ref) {
    // With both dates Null the item falls out of the date ranges used by the lists, the due check
    // and the day counts. The old category is overwritten, and an invalid date_ref stores Null.
    return store_detail::Session_db().execute(
               QStringLiteral("update repos set collection=?, cat='Done', date_ref=?, date_remind=null, "
                              "date_expiry=null where item_nr=?"),
               {collection, date_ref.isValid() ? QVariant(midnight(date_ref)) : QVariant(), item_nr}) > 0;
}

bool Calendar_set_dates(qint64 item_nr, const QDateTime& expiry, const QDateTime& remind, bool clear_notified) {
    // Clearing date_notified lets Calendar_due_rows report the item again at its new dates. A row
    // that was told, and whose item_id does not begin with "+", would otherwise not be reported
    // after the move.
    const QString sql = clear_notified
                            ? QStringLiteral("update repos set date_expiry=?, date_remind=?, date_notified=null "
                                             "where item_nr=?")
                            : QStringLiteral("update repos set date_expiry=?, date_remind=? where item_nr=?");
    return store_detail::Session_db().execute(sql, {dateOrNull(expiry), dateOrNull(remind), item_nr}) > 0;
}

CalendarFound Calendar_find_next(const QString& text, const QDateTime& after, qint64 after_nr) {
    QString sql = QStringLiteral(
        "select item_nr, date_expiry from repos where instr(lower(item_title), lower(?))>0 "
        "and date_expiry is not null");
    QVariantList params{text};
    if (after.isValid()) {
        // Date and number together mark the place reached. With items 5 and 8 at the same moment,
        // continuing after 5 finds 8, and continuing after 8 goes on to a later date; comparing
        // the date alone would skip 8 or find 5 again. The order by below must use the same two
        // columns.
        sql += QStringLiteral(" and (date_expiry>? or (date_expiry=? and item_nr>?))");
        params << stored(after) << stored(after) << after_nr;
    }
    sql += QStringLiteral(" order by date_expiry, item_nr limit 1");
    auto rs = store_detail::Session_db().openRecordset(sql, params);
    // An empty result means there is no further match; starting again from the top takes another
    // call with an invalid date.
    if (rs->eof()) return {};
    return {rs->value(0).toLongLong(), rs->dateTime(QStringLiteral("date_expiry"))};
}

namespace {
QStringList distinctValues(const QString& sql) {
    QStringList out;
    auto rs = store_detail::Session_db().openRecordset(sql);
    for (; !rs->eof(); rs->moveNext()) {
        const QString v = rs->value(0).toString();
        // Null and blank values are dropped. The others are kept untrimmed, so two that differ in
        // outer spaces are both listed.
        if (!v.trimmed().isEmpty()) out << v;
    }
    return out;
}
}  // namespace

QStringList Calendar_lookup_marks() {
    return distinctValues(
        QStringLiteral("select distinct mark from repos where date_expiry is not null and mark <>'1' and "
                       "mark <> '2' and mark <> '3' order by mark"));
}

QStringList Calendar_lookup_cats() {
    return distinctValues(QStringLiteral("select distinct cat from repos where date_expiry is not null order by cat"));
}

// ---- Positions ------------------------------------------------------------------------

std::vector<CalendarSeqRow> Calendar_rows_of_day_and_mark(const QDate& day, const QString& mark) {
    // Rows without a mark may hold Null or an empty text; coalesce makes both match an empty mark.
    // The order is by time first, then seq, and it is the order in which
    // Calendar_place_dragged_item numbers the rows.
    auto rs = store_detail::Session_db().openRecordset(
        QStringLiteral("select item_nr, seq, mark, date_expiry from repos where date_expiry>=? and date_expiry<? "
                       "and coalesce(mark,'')=? order by date_expiry,mark,seq asc"),
        {midnight(day), midnight(day.addDays(1)), mark});
    std::vector<CalendarSeqRow> rows;
    for (; !rs->eof(); rs->moveNext())
        rows.push_back({rs->value(0).toLongLong(), rs->text(QStringLiteral("seq")), rs->text(QStringLiteral("mark")),
                        rs->dateTime(QStringLiteral("date_expiry"))});
    return rows;
}

void Calendar_set_seq(qint64 item_nr, const QString& seq) {
    store_detail::Session_db().execute(QStringLiteral("update repos set seq=? where item_nr=?"), {seq, item_nr});
}

// Renumbers the rows of the target's day and mark, leaving one number free, then gives that number
// to the dragged item along with any new mark or expiry. Returns the number, or 0 when the target
// is not among those rows or the dragged item does not exist.
int Calendar_place_dragged_item(qint64 dragged, qint64 target, bool before, const QDate& target_day,
                                const QString& target_mark, const std::optional<QString>& mark,
                                const std::optional<QDateTime>& expiry) {
    platform::Database& db = store_detail::Session_db();
    // The renumbering and the dragged item's own update are committed together, so no reader sees
    // the list with the gap but without the item in it.
    platform::Transaction t(db);
    int pos = 0, tpos = 0;
    for (const CalendarSeqRow& row : Calendar_rows_of_day_and_mark(target_day, target_mark)) {
        ++pos;
        // Rows A, B, C with the item dropped before B: tpos is 2, B is pushed to 3 and C to 4.
        // Dropped after B: B keeps 2, tpos is 3, and C is pushed to 4. After the last row, tpos is
        // one past the end.
        if (row.item_nr == target) tpos = before ? pos : pos + 1;
        if (pos == tpos) ++pos;  // the dragged item's place
        // The dragged item, if it is in this list already, uses up a number but is not written
        // here. That may leave a gap in the numbering, which does not change the order. Rows whose
        // position is already right are not written.
        if (row.item_nr != dragged && row.seq.compare(Position_text(pos), Qt::CaseInsensitive) != 0)
            Calendar_set_seq(row.item_nr, Position_text(pos));
    }
    if (tpos != 0) {
        QStringList sets{QStringLiteral("seq=?")};
        QVariantList params{Position_text(tpos)};
        // An absent mark or expiry leaves the column untouched. Assignments and values are
        // appended side by side, and the item number last, for the where clause.
        if (mark) {
            sets << QStringLiteral("mark=?");
            params << *mark;
        }
        if (expiry) {
            sets << QStringLiteral("date_expiry=?");
            params << dateOrNull(*expiry);
        }
        params << dragged;
        if (db.execute(QStringLiteral("update repos set ") + sets.join(QLatin1Char(',')) +
                           QStringLiteral(" where item_nr=?"),
                       params) == 0)
            tpos = 0;
    }
    t.commit();
    return tpos;
}

// ---- Print ----------------------------------------------------------------------------

namespace {
// The SQL has to select these five columns under their own names; the order of the rows is left to
// it.
std::vector<CalendarPrintRow> printRows(const QString& sql, const QVariantList& params) {
    auto rs = store_detail::Session_db().openRecordset(sql, params);
    std::vector<CalendarPrintRow> rows;
    for (; !rs->eof(); rs->moveNext())
        rows.push_back({rs->text(QStringLiteral("cat")), rs->text(QStringLiteral("item_title")),
                        rs->text(QStringLiteral("item_content")), rs->dateTime(QStringLiteral("date_expiry")),
                        rs->dateTime(QStringLiteral("date_remind"))});
    return rows;
}
}  // namespace

// The last day is included in full: from 1 May to 3 May the range ends just before "05-04
// 00:00:00" of that year.
std::vector<CalendarPrintRow> Calendar_print_expiry_rows(const QDate& first, const QDate& last) {
    return printRows(QStringLiteral("select cat, item_title, item_content, date_expiry, date_remind from repos "
                                    "where date_expiry>=? and date_expiry<? order by date_expiry"),
                     {midnight(first), midnight(last.addDays(1))});
}

// A reminder at the very moment of the expiry is left out, as it would repeat the item's expiry
// entry. The test for a Null expiry is needed because comparing with Null is never true, and items
// with a reminder alone would be lost.
std::vector<CalendarPrintRow> Calendar_print_reminder_rows(const QDate& first, const QDate& last) {
    return printRows(QStringLiteral("select cat, item_title, item_content, date_expiry, date_remind from repos "
                                    "where date_remind>=? and date_remind<? "
                                    "and (date_expiry is null or date_remind<>date_expiry) order by date_remind"),
                     {midnight(first), midnight(last.addDays(1))});
}
