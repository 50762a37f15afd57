/*
 * Turns calendar rows and dates into list lines, date texts, day counts, sizes and colours, and
 * decides whether an edit may be saved and which notification time it gets. What depends on today
 * or now takes it as an argument, so a caller can use one moment for a whole refresh. A list line
 * carries its item number in its tail, and the line readers undo what Calendar_list_line writes.
 * Date prefixes go through Format_calendar_date, which asks the cached clock style for each time
 * it writes.
 */
#include "calendar/calendar_rules.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "platform/db_dates.h"
#include "store/utilities.h"
#include "store/whole_characters.h"

namespace {
const QString kTimeOnly = QStringLiteral("time only");
const QString kShortDate = QStringLiteral("short date");

QString timeText(const QTime& t) {
    return Calendar_twelve_hour_clock() ? QLocale().toString(t, QStringLiteral("hh:mm AP"))
                                        : QLocale().toString(t, QStringLiteral("HH:mm"));
}
}  // namespace

QString Calendar_list_line(const QString& visible_text, qint64 item_nr) {
    // A character of two text units (an emoji) across the cut is left out whole.
    const QString visible =
        Left_whole_characters(visible_text, kCalendarVisibleWidth).leftJustified(kCalendarVisibleWidth, QLatin1Char(' '));
    // Item 42 becomes 00000042. The readers count on a fixed tail of 8 characters, which holds for
    // numbers up to 99999999.
    return visible + QStringLiteral("%1").arg(item_nr, 8, 10, QLatin1Char('0'));
}

qint64 Calendar_line_item_nr(const QString& line) {
    if (line.isEmpty()) return 0;
    bool ok = false;
    // A text shorter than 8 characters is read whole; a tail that is no number gives 0, which
    // stands for no item.
    const qint64 n = line.right(8).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

QString Calendar_line_visible_text(const QString& line) {
    QString t = line.left(kCalendarVisibleWidth);
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    return t;
}

std::optional<CalendarList> Calendar_list_by_name(const QString& name) {
    if (name == QLatin1String("calendar")) return CalendarList::Day;
    if (name == QLatin1String("today")) return CalendarList::Today;
    if (name == QLatin1String("expired")) return CalendarList::Expired;
    return std::nullopt;
}

bool Calendar_twelve_hour_clock() {
    // Asked for every line of a list: the answer is kept for the locale.
    static QString asked_for;
    static bool twelve = false;
    const QLocale locale;
    // The short time format is part of the key, so a change of clock style under the same locale
    // name asks again. The key holds at least the bar, so it differs from the empty start value
    // and the first call asks too.
    const QString key = locale.name() + QLatin1Char('|') + locale.timeFormat(QLocale::ShortFormat);
    if (key != asked_for) {
        twelve = platform::dates::twelveHourClock();
        asked_for = key;
    }
    return twelve;
}

QString Format_calendar_date(const QDateTime& date, const QString& format_name, bool blank_midnight) {
    if (!date.isValid()) return {};
    // Rebuilt from hour and minute, so 00:00:45 counts as midnight.
    const QTime t(date.time().hour(), date.time().minute());
    const bool midnight = t == QTime(0, 0);
    if (format_name == kTimeOnly) {
        if (blank_midnight && midnight) return {};
        return timeText(t);
    }
    const QString day = QLocale().toString(date.date(), QLocale::ShortFormat);
    if (midnight) return day;
    return day + QLatin1Char(' ') + timeText(t);
}

QString Calendar_date_prefix(CalendarList list, const QDateTime& expiry, const QDateTime& remind, const QDate& day,
                             const QDateTime& now) {
    if (!expiry.isValid()) return {};
    const QDate today = now.date();
    const bool has_remind = remind.isValid();
    QString format = kShortDate;
    if (list == CalendarList::Today) {
        if (expiry.date() == today || (has_remind && remind.date() == today)) format = kTimeOnly;
    } else if (list == CalendarList::Day) {
        // The bare time is enough only when the day shown is today; for another day the full date
        // stays.
        if ((expiry.date() == day && day == today) || (has_remind && remind.date() == day && day == today))
            format = kTimeOnly;
    }
    // An item expiring today at 00:00 gives an empty text here, so its prefix is a single blank.
    auto F = [&](const QDateTime& d) { return Format_calendar_date(d, format, true); };
    if (list == CalendarList::Expired) {
        if (expiry <= now || !has_remind) return F(expiry) + QLatin1Char(' ');
        return F(expiry) + QStringLiteral(" (R ") + F(remind) + QStringLiteral(") ");
    }
    if (expiry <= now) return F(expiry) + QLatin1Char(' ');
    // The order of the tests matters: a passed expiry wins over both markers, then (R) marks a
    // reminder that has come. The (r) below is for a row that stands on this day by its reminder,
    // so it shows the reminder's date instead of the expiry.
    if (has_remind && remind <= now) return F(expiry) + QStringLiteral(" (R) ");
    if (has_remind && remind.date() == day && expiry.date() > remind.date())
        return F(remind) + QStringLiteral(" (r) ");
    return F(expiry) + QLatin1Char(' ');
}

QString Calendar_bracket_part(const QString& mark, const QString& item_id, bool full_layout) {
    if (!full_layout) return {};
    const QString trimmed = mark.trimmed();
    QString part;
    if (!trimmed.isEmpty() && trimmed.compare(QLatin1String("Sticky_Note"), Qt::CaseInsensitive) != 0)
        part = trimmed;
    if (!item_id.isEmpty()) part = part.isEmpty() ? item_id : part + QStringLiteral(" / ") + item_id;
    if (part.isEmpty()) return {};
    return QLatin1Char('[') + part + QStringLiteral("] ");
}

CalendarPickerFormat Calendar_picker_format(bool twelve_hour, double font_size) {
    CalendarPickerFormat f;
    if (twelve_hour) {
        f.pattern = Short_date_pattern() + QStringLiteral(" hh:mm AP");
        f.width = 2230;
    } else {
        f.pattern = Short_date_pattern() + QStringLiteral(" HH:mm");
        f.width = 1900;
    }
    // At 12 points a 24-hour field is 1900 + 300 = 2200 twips wide.
    if (font_size > 10) f.width += 300;
    return f;
}

int Calendar_list_line_height(double font_size) {
    return static_cast<int>(std::nearbyint(font_size * 242.0 / 10.0));
}

QDate Calendar_first_cell(int year, int month, int first_weekday) {
    const QDate first(year, month, 1);
    // Weekdays counted 1 = Sunday ... 7 = Saturday.
    const int weekday = first.dayOfWeek() % 7 + 1;
    // 1 March 2026 is a Sunday, weekday 1. With Sunday first the offset is 0, made 7, so the cells
    // start on 22 February; with Monday first it is (1 - 2 + 7) % 7 = 6, giving 23 February.
    int offset = (weekday - first_weekday + 7) % 7;
    if (offset == 0) offset = 7;
    return first.addDays(-offset);
}

CalendarBusyCounts Count_busy_days(const std::vector<CalendarDayCount>& days, const QDate& today,
                                   const QDate& first_cell, const QDate& last_cell) {
    CalendarBusyCounts c;
    for (const CalendarDayCount& d : days) {
        if (!d.day.isValid() || d.count <= 0) continue;
        if (d.day >= first_cell && d.day <= last_cell) c.bold.push_back(d.day);
        // Today is 0 and lands in strip[0], which belongs to the label with index 1. Bold days are
        // chosen apart from this, so a past day can be both bold and counted as expired.
        const qint64 k = today.daysTo(d.day);
        if (k < 0)
            c.expired += d.count;
        else if (k < 40)
            c.strip[static_cast<size_t>(k)] += d.count;
        else
            c.more += d.count;
    }
    std::sort(c.bold.begin(), c.bold.end());
    c.bold.erase(std::unique(c.bold.begin(), c.bold.end()), c.bold.end());
    return c;
}

long Calendar_strip_color(int index, const QDate& today) {
    if (index == 1) return 0xC0FFC0;
    const int dow = today.addDays(index - 1).dayOfWeek();  // 6 Saturday, 7 Sunday
    return dow >= 6 ? 0xE0E0E0 : 0xFFFFC0;
}

QDate Calendar_next_free_day(const QDate& day, const std::vector<QDate>& later_days) {
    QDate d = day;
    for (const QDate& e : later_days) {
        // From the 10th with later days 11, 12 and 15, the run reaches the 12th, the gap to the
        // 15th ends it, and the answer is the 13th. Out of order days would end the run too early
        // or carry it wrong.
        if (d.daysTo(e) > 1) break;
        d = e;
    }
    return d.addDays(1);
}

QDate Calendar_previous_free_day(const QDate& day, const std::vector<QDate>& earlier_days) {
    QDate d = day;
    for (const QDate& e : earlier_days) {
        if (e.daysTo(d) > 1) break;
        d = e;
    }
    return d.addDays(-1);
}

QString Calendar_validation_message(const QString& title, const QDateTime& expiry, const QDateTime& remind) {
    // Tested before the title, so an edit with both faults reports the dates.
    if (expiry.isValid() && remind.isValid() && remind > expiry)
        return QStringLiteral("Reminder date is later than date expiry.");
    if (title.trimmed().isEmpty()) return QStringLiteral(" Item title should not be empty.");
    return {};
}

QDateTime Calendar_notified_on_insert(const QDateTime& expiry, const QDateTime& now) {
    if (!expiry.isValid() || expiry > now) return {};
    return now;
}

QDateTime Calendar_notified_on_update(const QDateTime& expiry, const QDateTime& remind,
                                      const QDateTime& stored_notified, const QDateTime& now) {
    if ((expiry.isValid() && expiry > now) || (remind.isValid() && remind > now)) return {};
    if (!expiry.isValid()) return stored_notified;
    // A stored time is kept, so editing an item already announced does not move the moment of its
    // announcement.
    return stored_notified.isValid() ? stored_notified : now;
}

QString Recurrence_name(const QString& code) {
    // A lone plus sign has no code after it and gives no name.
    if (!code.startsWith(QLatin1Char('+')) || code.size() < 2) return {};
    const QString rest = code.mid(1);
    if (rest.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0) return QStringLiteral("1 month");
    if (rest.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0) return QStringLiteral("1 year");
    if (rest.startsWith(QLatin1Char('W'), Qt::CaseInsensitive)) return QStringLiteral("1 week");
    bool ok = false;
    // Letters were dealt with above, so what is left must be a number: +3 gives 3 days, +abc gives
    // nothing.
    rest.toDouble(&ok);
    if (!ok) return {};
    return rest + (rest == QLatin1String("1") ? QStringLiteral(" day") : QStringLiteral(" days"));
}
