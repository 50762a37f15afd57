/*
 * Builds the printed calendar as plain text and opens it as a file. Print_calendar_range fetches
 * the expiry and reminder rows, Print_calendar_text turns them into one report, and the text is
 * written before its path is opened. A row with a valid date becomes a ReportLine whose head
 * carries the sort order, so one sort can mix both lists. The current time is read once and passed
 * down, so header and lines agree on it.
 */
#include "calendar/print_rules.h"

#include <QLocale>
#include <algorithm>

#include "calendar/reminders.h"
#include "frame/item_export.h"
#include "frame/item_running.h"
#include "platform/clock.h"

QString Format_print_calendar_date(const QDateTime& d, const QDateTime& now) {
    const QLocale locale;
    if (d.date().year() == now.date().year()) return locale.toString(d, QStringLiteral("MMM-dd HH:mm"));
    return locale.toString(d, QStringLiteral("yyyy-MMM-dd HH:mm"));
}

QString Wrap_text_lines(const QString& text, int width, int indentation) {
    QString result;
    QString rest = text;
    const QString indent(indentation, QLatin1Char(' '));
    while (!rest.isEmpty()) {
        QString piece;
        // A line ends at CR LF, or at a line feed alone.
        int p = static_cast<int>(rest.indexOf(QLatin1Char('\n')));
        int skip = 1;
        if (p > 0 && rest.at(p - 1) == QLatin1Char('\r')) {
            --p;
            skip = 2;
        }
        if (p >= 0 && p < width) {
            piece = rest.left(p);
            rest = rest.mid(p + skip);
        } else {
            // A character of two text units (an emoji) is never cut in half:
            // the line ends before it.
            int cut_at = width;
            // The test for more than 1 keeps at least one unit in the piece; an empty piece would
            // take nothing off the rest, and the loop could not end.
            if (cut_at > 1 && cut_at < rest.size() && rest.at(cut_at - 1).isHighSurrogate() &&
                rest.at(cut_at).isLowSurrogate())
                --cut_at;
            piece = rest.left(cut_at);
            if (piece.size() == rest.size()) {
                rest.clear();
            } else {
                const QChar last = piece.back();
                const QChar next = rest.at(cut_at);
                bool cut = false;
                // A word is split only when neither side of the cut is a blank. With width 8,
                // "alpha beta gamma" is first cut to "alpha be"; the scan goes back to the blank
                // at i = 6, giving "alpha" and leaving "beta gamma".
                if (last != QLatin1Char(' ') && next != QLatin1Char(' ')) {
                    for (int i = static_cast<int>(piece.size()); i >= 1; --i) {
                        const QChar c = piece.at(i - 1);
                        if (c == QLatin1Char(' ') || c == QLatin1Char('.')) {
                            rest = rest.mid(i).trimmed();
                            piece = piece.left(i).trimmed();
                            cut = true;
                            break;
                        }
                    }
                }
                // With no blank or point to go back to, or a blank already beside the cut, the
                // text is split at the limit.
                if (!cut) rest = rest.mid(cut_at);
            }
        }
        if (!result.isEmpty()) result += QStringLiteral("\r\n");
        result += indent + piece;
    }
    return result;
}

namespace {

struct ReportLine {
    QString head;  // date to the minute, label, category and title: the sort key
    QDateTime date;
    QString label;
    QString content;
};

QString categoryPrefix(const QString& cat) {
    if (cat.compare(QLatin1String("Misc"), Qt::CaseInsensitive) == 0) return {};
    if (cat.isEmpty()) return {};  // no category: printed without one
    return cat + QStringLiteral(": ");
}

// Seconds are dropped so that items of the same minute are ordered by label. The date digits have
// a fixed width, so comparing heads as text compares times: 5 March 2024 09:07:42 gives
// "202403050907", and " (E) " after it sorts before " (R) ".
ReportLine line(const QDateTime& date, const QString& label) {
    const QDateTime minute(date.date(), QTime(date.time().hour(), date.time().minute()));
    return {minute.toString(QStringLiteral("yyyyMMddHHmm")) + label, minute, label, {}};
}

}  // namespace

// The two days only go into the header; the rows are not filtered here, so the caller passes those
// of the range.
QString Print_calendar_text(const QDate& first, const QDate& last, const QDateTime& now,
                            const std::vector<CalendarPrintRow>& expiries,
                            const std::vector<CalendarPrintRow>& reminders) {
    QString text = QString(15, QLatin1Char(' ')) + Journal_date_text(now) + QLatin1Char(' ') +
                   now.toString(QStringLiteral("HH:mm")) + QStringLiteral(" - Calendar from ") +
                   Journal_date_text(Local_date_time(first, QTime(0, 0))) + QStringLiteral(" to ") +
                   Journal_date_text(Local_date_time(last, QTime(0, 0))) + QStringLiteral("\r\n\r\n");
    std::vector<ReportLine> lines;
    // A date field holding a text that is no date (stored by another program)
    // falls on no day of the range: it gives no line.
    for (const CalendarPrintRow& r : expiries) {
        if (!r.expiry.isValid()) continue;
        ReportLine l = line(r.expiry, QStringLiteral(" (E) ") + categoryPrefix(r.cat) + r.title);
        l.content = r.content;
        lines.push_back(l);
    }
    for (const CalendarPrintRow& r : reminders) {
        if (!r.remind.isValid()) continue;
        QString label = QStringLiteral(" (R) ") + categoryPrefix(r.cat) + r.title;
        if (r.expiry.isValid()) label += QStringLiteral(" (expires ") + General_date_text(r.expiry) + QLatin1Char(')');
        ReportLine l = line(r.remind, label);
        l.content = r.content;
        lines.push_back(l);
    }
    // Heads that differ only in case count as equal and keep the order in which they were added.
    std::stable_sort(lines.begin(), lines.end(), [](const ReportLine& a, const ReportLine& b) {
        return a.head.compare(b.head, Qt::CaseInsensitive) < 0;
    });
    for (const ReportLine& l : lines) {
        text += Format_print_calendar_date(l.date, now) + l.label + QStringLiteral("\r\n");
        // The 70 leaves out the indentation, so a printed line can reach 77 characters.
        if (!l.content.trimmed().isEmpty()) text += Wrap_text_lines(l.content, 70, 7) + QStringLiteral("\r\n");
    }
    return text;
}

QString Print_calendar_range(const QDate& first, const QDate& last) {
    const QString text = Print_calendar_text(first, last, platform::now(), Calendar_print_expiry_rows(first, last),
                                             Calendar_print_reminder_rows(first, last));
    const QString path = Write_export_file(text);
    Open_path_or_search(path);
    return path;
}
