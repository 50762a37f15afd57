/*
 * Runs the calendar's writes that take several steps, each in a transaction on the session
 * database that is committed as the last step. The dates come from functions handed in by the
 * caller, and a nullopt from them leaves the item's dates as they are. Recording the due items
 * calls Calendar_advance_occurrence for recurring rows, so that function's transaction opens while
 * the caller's is still open.
 */
#include "store/calendar_writes.h"

#include "platform/db.h"
#include "store/text_rules.h"

using store_detail::Session_db;

int Calendar_move_items(const std::vector<qint64>& item_nrs,
                        const std::function<std::optional<CalendarNewDates>(const CalendarListedItem&)>& move) {
    platform::Transaction t(Session_db());
    int written = 0;
    for (const qint64 nr : item_nrs) {
        std::optional<CalendarNewDates> dates;
        {
            // The inner block ends the recordset's life before Calendar_set_dates writes to the
            // row it was read from.
            auto rs = Calendar_item_row(nr);
            if (rs->eof()) continue;
            dates = move({nr, rs->text(QStringLiteral("mark")), rs->dateTime(QStringLiteral("date_expiry")),
                          rs->dateTime(QStringLiteral("date_remind"))});
        }
        if (!dates) continue;
        Calendar_set_dates(nr, dates->expiry, dates->remind, dates->clear_notified);
        ++written;
    }
    t.commit();
    return written;
}

void Calendar_advance_occurrence(const CalendarOccurrenceRow& row, const QString& code, const CalendarNextDates& next) {
    platform::Transaction t(Session_db());
    const qint64 nr = Calendar_insert_occurrence(row, code, next.expiry, next.remind, next.expiry_text, next.remind_text);
    Calendar_keep_series_days(nr, next.expiry_series, next.remind_series);
    // The empty days mean none: the new row now carries the series, so the old one gives its days
    // up.
    Calendar_keep_series_days(row.item_nr, {}, {});
    if (Calendar_retired_occurrence_exists(row, code))
        Calendar_delete_item(row.item_nr);
    else
        Calendar_set_item_id(row.item_nr, QStringLiteral("^") + code);
    t.commit();
}

void Calendar_record_due_items(const std::vector<qint64>& untold, const std::vector<qint64>& recurring,
                               const QDateTime& now, const CalendarNextOccurrence& next) {
    platform::Transaction t(Session_db());
    Calendar_mark_notified(untold, now);
    for (const qint64 nr : recurring) {
        const std::optional<CalendarOccurrenceRow> row = Calendar_occurrence_row(nr);
        if (!row) continue;
        if (const std::optional<CalendarNextDates> dates = next(*row))
            Calendar_advance_occurrence(*row, row->item_id, *dates);
    }
    t.commit();
}
