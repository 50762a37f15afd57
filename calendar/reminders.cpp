#include "calendar/reminders.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/db_dates.h"
#include "platform/dialogs.h"
#include "store/calendar_rows.h"

Recurrence Parse_recurrence(const QString& code) {
    if (!code.startsWith(QLatin1Char('+'))) return {};
    const QString rest = code.mid(1).trimmed();
    if (rest.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0) return {RecurrenceStep::Monthly, 0};
    if (rest.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0) return {RecurrenceStep::Yearly, 0};
    bool ok = false;
    const double n = rest.toDouble(&ok);  // "." as the decimal point, whatever the locale
    if (!ok || !std::isfinite(n) || n <= 0 || n > 1e6) return {};
    return {RecurrenceStep::Days, n};
}

QDateTime Local_date_time(const QDate& day, const QTime& time) { return platform::dates::localDateTime(day, time); }

namespace {

// Steps by days and parts of a day go on the clock of the wall, as the item
// was set: 12 hours after 20:00 is 08:00 also over a change of the clocks.
QDateTime addDays(const QDateTime& d, double days) {
    const double whole = std::floor(days);
    QDateTime wall(d.date(), d.time(), Qt::UTC);
    wall = wall.addDays(static_cast<qint64>(whole));
    const qint64 ms = std::llround((days - whole) * 86400000.0);
    if (ms) wall = wall.addMSecs(ms);
    return Local_date_time(wall.date(), wall.time());
}

// The k-th later month that has the day of d.
QDateTime addMonths(const QDateTime& d, qint64 k) {
    const QDate day = d.date();
    if (day.day() <= 28) return Local_date_time(day.addMonths(static_cast<int>(k)), d.time());
    int y = day.year(), m = day.month();
    for (qint64 found = 0; found < k;) {
        if (++m > 12) m = 1, ++y;
        if (QDate(y, m, 1).daysInMonth() >= day.day()) ++found;
    }
    return Local_date_time(QDate(y, m, day.day()), d.time());
}

QDateTime addYears(const QDateTime& d, qint64 k, int series_day) {
    const QDate day = d.date();
    const int y = day.year() + static_cast<int>(k);
    int wanted = day.day();
    if (series_day > wanted && wanted == day.daysInMonth()) wanted = series_day;
    // 29 February falls on the 28th in the years without it.
    return Local_date_time(QDate(y, day.month(), std::min(wanted, QDate(y, day.month(), 1).daysInMonth())), d.time());
}

}  // namespace

QDateTime Recurrence_advance(const Recurrence& r, const QDateTime& d, qint64 k, int series_day) {
    if (!d.isValid() || k < 1) return d;
    switch (r.step) {
    case RecurrenceStep::Days: return addDays(d, r.days * static_cast<double>(k));
    case RecurrenceStep::Monthly: return addMonths(d, k);
    case RecurrenceStep::Yearly: return addYears(d, k, series_day);
    case RecurrenceStep::None: break;
    }
    return {};
}

std::optional<Occurrence> Next_occurrence(const QString& code, const QDateTime& expiry, const QDateTime& remind,
                                          const QDateTime& now, int expiry_series_day, int remind_series_day) {
    const Recurrence r = Parse_recurrence(code);
    if (r.step == RecurrenceStep::None || !expiry.isValid()) return std::nullopt;
    // The number of periods: the first k >= 1 whose expiry is not before now,
    // estimated from the distance and then corrected by a step or two.
    qint64 k = 1;
    const qint64 secs = expiry.secsTo(now);
    if (secs > 0) {
        double periods = 0;
        switch (r.step) {
        case RecurrenceStep::Days: periods = static_cast<double>(secs) / (r.days * 86400.0); break;
        case RecurrenceStep::Monthly: periods = static_cast<double>(secs) / (31.0 * 86400.0); break;
        case RecurrenceStep::Yearly: periods = static_cast<double>(secs) / (366.0 * 86400.0); break;
        case RecurrenceStep::None: break;
        }
        k = std::max<qint64>(1, static_cast<qint64>(std::floor(periods)) - 1);
    }
    while (k > 1 && Recurrence_advance(r, expiry, k - 1, expiry_series_day) >= now) --k;
    while (Recurrence_advance(r, expiry, k, expiry_series_day) < now) ++k;
    Occurrence o;
    o.expiry = Recurrence_advance(r, expiry, k, expiry_series_day);
    if (!remind.isValid()) return o;
    if (r.step == RecurrenceStep::Monthly) {
        // The expiry passes over the months without its day; the reminder
        // moves by as many months (its day cut to a shorter month's end), so
        // that it stays as far before the expiry as the user set it, instead
        // of walking its own months and coming a month early, or after the
        // expiry.
        // A reminder cut to a short month's end goes back to the series' day
        // where the month has it.
        const QDate from = expiry.date(), to = o.expiry.date(), set = remind.date();
        const int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
        QDate moved = set.addMonths(months);
        if (remind_series_day > set.day() && set.day() == set.daysInMonth())
            moved = QDate(moved.year(), moved.month(), std::min(remind_series_day, moved.daysInMonth()));
        o.remind = Local_date_time(moved, remind.time());
    } else {
        o.remind = Recurrence_advance(r, remind, k, remind_series_day);
    }
    return o;
}

bool Add_notice_title(QString& notice, const QString& title) {
    const QStringList lines = notice.split(QStringLiteral("\r\n"));
    const QString line = QStringLiteral("- ") + title;
    for (const QString& l : lines)
        if (l.compare(line, Qt::CaseInsensitive) == 0) return false;
    notice += QStringLiteral("\r\n") + line;
    return true;
}

bool Notice_lines::Add(const QString& title) {
    const QString line = QStringLiteral("- ") + title;
    const QString key = line.toCaseFolded();
    if (lines_.contains(key)) return false;
    lines_.insert(key);
    text_ += QStringLiteral("\r\n") + line;
    return true;
}

QString Notice_text(const QString& notice) {
    return QStringLiteral("Events expired or to be reminded: \r\n") + notice;
}

QDateTime Expiry_moved_to_today(const QDateTime& expiry, const QDate& today) {
    return Local_date_time(today, expiry.time());
}

namespace {

// The time of day the item was set for: its stored time, also one that the
// local clocks skip on the stored day (read as that long after the day's
// start).
QTime setTimeOfDay(const QString& stored, const QDateTime& read) {
    const QTime t = QTime::fromString(stored.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (stored.size() == 19 && t.isValid() && QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd")) == read.date())
        return t;
    return read.time();
}

// A series by days, months or years keeps the time of day the item was set
// for: an occurrence on the day the clocks skip that time comes as long
// after the day's start and is stored at the set time, so that the days
// after it come at the set time again.
void keepSetTime(QDateTime& next, QString& text, const QString& stored, const QDateTime& read) {
    if (!next.isValid() || !read.isValid()) return;
    const QTime set = setTimeOfDay(stored, read);
    if (next.time() == set) return;
    next = Local_date_time(next.date(), set);
    if (next.time() != set)
        text = next.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + set.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

namespace {

// The day of the month a yearly series keeps for a date: that of the date in
// its first occurrence, when the date stands on the last day of the same
// month in a year that is short of it (the 28th of a series of 29 February).
// A monthly reminder keeps it in any month short of it (the 28th of February
// for a reminder set on the 30th).
int seriesDay(const QDateTime& d, const QDateTime& first, bool monthly = false) {
    if (!d.isValid() || !first.isValid()) return 0;
    const QDate day = d.date(), from = first.date();
    if ((!monthly && from.month() != day.month()) || from.day() <= day.day() || day.day() != day.daysInMonth())
        return 0;
    return from.day();
}

// The date whose day of the month a new occurrence of a series by months or
// years keeps for the ones after it: when the new date stands on the last
// day of a month short of the series' day, the date that holds that day
// (the one the row keeps, else the row's own date); none otherwise.
QDate keptDay(const QDateTime& next, const QDateTime& row_date, const QDateTime& first, int series_day) {
    if (!next.isValid()) return {};
    const QDate source = series_day > 0 ? first.date() : row_date.date();
    const QDate day = next.date();
    if (!source.isValid() || day.day() >= source.day() || day.day() != day.daysInMonth()) return {};
    return source;
}

}  // namespace

std::optional<CalendarNextDates> Next_occurrence_of(const CalendarOccurrenceRow& row, const QDateTime& now) {
    if (!row.item_id.startsWith(QLatin1Char('+'))) return std::nullopt;
    const Recurrence r = Parse_recurrence(row.item_id);
    const bool monthly = r.step == RecurrenceStep::Monthly;
    const int expiry_day = seriesDay(row.expiry, row.first_expiry),
              remind_day = seriesDay(row.remind, row.first_remind, monthly);
    const std::optional<Occurrence> next = Next_occurrence(row.item_id, row.expiry, row.remind, now, expiry_day, remind_day);
    if (!next) return std::nullopt;
    CalendarNextDates dates{next->expiry, next->remind, {}, {}, {}, {}};
    if (r.step != RecurrenceStep::Days || r.days == std::floor(r.days)) {
        keepSetTime(dates.expiry, dates.expiry_text, row.expiry_text, row.expiry);
        keepSetTime(dates.remind, dates.remind_text, row.remind_text, row.remind);
        // Back at the set time, the occurrence found may lie before now (the
        // set time of the morning after a skipped one): the next one then.
        if (dates.expiry.isValid() && dates.expiry < now) {
            if (const std::optional<Occurrence> later = Next_occurrence(row.item_id, dates.expiry, dates.remind, now, expiry_day, remind_day)) {
                dates = CalendarNextDates{later->expiry, later->remind, {}, {}, {}, {}};
                keepSetTime(dates.expiry, dates.expiry_text, row.expiry_text, row.expiry);
                keepSetTime(dates.remind, dates.remind_text, row.remind_text, row.remind);
            }
        }
    }
    if (r.step == RecurrenceStep::Monthly || r.step == RecurrenceStep::Yearly) {
        dates.expiry_series = keptDay(dates.expiry, row.expiry, row.first_expiry, expiry_day);
        dates.remind_series = keptDay(dates.remind, row.remind, row.first_remind, remind_day);
    }
    return dates;
}

void Store_recurrence_code(qint64 item_nr, const QString& code) {
    const std::optional<CalendarItemDates> dates = Calendar_item_dates(item_nr);
    if (!dates) {
        platform::msgBox(QStringLiteral("Item not found"));
        return;
    }
    if (!code.isEmpty() && !code.startsWith(QLatin1Char('+'))) {
        platform::msgBox(QStringLiteral("Recurrence parameter not found or invalid."));
        return;
    }
    if (dates->expiry.isValid() && Parse_recurrence(code).step != RecurrenceStep::None)
        Calendar_set_item_id(item_nr, code);
}
