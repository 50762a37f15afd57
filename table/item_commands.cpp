/*
 * Turns the text of table items into values that a caller can act on; nothing here runs a script,
 * sends a key or opens a window. For sums, the caller passes one BracketSum through
 * Add_bracket_numbers for each text and then hands its total to Bracket_total_text. For scripts,
 * Parse_item_script splits the content into ScriptLine entries and leaves the text of a Keys entry
 * unread, in the notation that Parse_key_notation turns into strokes. The functions share no
 * changing state, so results travel only through return values and reference arguments.
 */
#include "table/item_commands.h"

#include <QHash>

#include "table/value_tests.h"

// ---- Sum -------------------------------------------------------------------------

void Add_bracket_numbers(const QString& text, const QLocale& locale, BracketSum& sum) {
    // The sum is added to and never reset here, so one BracketSum can collect several texts.
    QString s = text.trimmed();
    while (!s.isEmpty()) {
        const int open = s.indexOf(QLatin1Char('['));
        if (open < 0) return;
        const int close = s.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) return;
        const QString raw = s.mid(open + 1, close - open - 1);
        // Cutting past the closing bracket before any test lets the "continue" below move on
        // instead of reading the same pair again.
        s = s.mid(close + 1).trimmed();
        bool ok = false;
        // The text is judged as written, before points are dropped, so a pair such as "[abc]" is
        // skipped without ending the scan.
        locale.toDouble(raw.trimmed(), &ok);
        if (!ok) continue;
        QString candidate = raw;
        if (locale.decimalPoint() != QLatin1String(".")) candidate.remove(QLatin1Char('.'));
        // The length is taken after the points are gone but before trimming: with a decimal comma
        // "1.234.567,50" counts as 10 characters, not 12, while blanks inside the brackets do
        // count.
        if (candidate.size() > 15) {
            sum.too_long = true;
            sum.long_text = raw;
            // Numbers added before this one stay in the total, so a caller has to look at too_long
            // before using it.
            return;
        }
        // Works on a copy so that the caller's locale keeps its options. The default options
        // accept group separators, so an English "1,234" reads as 1234.
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::DefaultNumberOptions);
        const double v = plain.toDouble(candidate.trimmed(), &ok);
        if (ok) sum.total += v;
    }
}

QString Bracket_total_text(double total, const QLocale& locale) {
    QString text;
    // The cast drops the fraction, so the two sides are equal only for a whole total: 12.0 gives
    // "12", while 12.34 gives "12.3", or "12,3" where the locale has a decimal comma.
    if (total == static_cast<double>(static_cast<long long>(total)))
        text = QString::number(static_cast<long long>(total));
    else
        text = QString::number(total, 'f', 1).replace(QLatin1Char('.'), locale.decimalPoint());
    return QStringLiteral("Total = ") + text;
}

// ---- Scripts -----------------------------------------------------------------------

bool Has_item_script(const QString& content) {
    // True does not promise any lines: Parse_item_script returns an empty list when no CR LF
    // follows the marker.
    return content.contains(QLatin1String("#SCRIPTSTART#"), Qt::CaseInsensitive);
}

QVector<ScriptLine> Parse_item_script(const QString& content) {
    QVector<ScriptLine> out;
    const int start = content.indexOf(QLatin1String("#SCRIPTSTART#"), 0, Qt::CaseInsensitive);
    if (start < 0) return out;
    QString s = content.mid(start);
    const QLatin1String crlf("\r\n");
    int br = s.indexOf(crlf);
    if (br < 0) return out;
    // Whatever else stands on the marker's own line is dropped with it.
    s = s.mid(br + 2);
    // The end marker is tested before a line break is looked for, so it also works as the last
    // text without CR LF.
    while (!s.isEmpty() && !s.startsWith(QLatin1String("#SCRIPTEND#"), Qt::CaseInsensitive)) {
        br = s.indexOf(crlf);
        if (br < 0) break;
        const QString line = s.left(br);
        s = s.mid(br + 2);
        // Prefixes must stand at the very start of the line. A line that matches none of the
        // three, even one with a blank before "RUN=", is passed over silently.
        if (line.startsWith(QLatin1String("RUN="), Qt::CaseInsensitive)) {
            out.push_back({ScriptLine::Run, line.mid(4), 0, {}});
        } else if (line.startsWith(QLatin1String("KEYS="), Qt::CaseInsensitive)) {
            out.push_back({ScriptLine::Keys, line.mid(5), 0, {}});
        } else if (line.startsWith(QLatin1String("WAIT="), Qt::CaseInsensitive)) {
            QString seconds = line.mid(5), title;
            // Splits at the first slash, so the title may hold more of them: "WAIT=2.5/a/b" gives
            // 2.5 seconds and the title "a/b".
            const int slash = seconds.indexOf(QLatin1Char('/'));
            if (slash >= 0) {
                title = seconds.mid(slash + 1);
                seconds = seconds.left(slash);
            }
            if (!Is_numeric_text(seconds)) {
                // The entries read so far stay in the list, and this one is always the last.
                out.push_back({ScriptLine::FormatError, seconds, 0, {}});
                break;
            }
            QString leading = seconds.trimmed();
            int n = 0;
            while (n < leading.size() && (leading[n].isDigit() || leading[n] == QLatin1Char('.') ||
                                          (n == 0 && (leading[n] == QLatin1Char('-') || leading[n] == QLatin1Char('+')))))
                ++n;
            out.push_back({ScriptLine::Wait, {}, leading.left(n).toDouble(), title});
        }
    }
    return out;
}

// ---- Key notation -----------------------------------------------------------------

namespace {

// Maps a name from braces to the key name used in KeyStroke; an empty result means the name is
// unknown.
QString namedKey(const QString& name) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("ENTER"), QStringLiteral("Return")},   {QStringLiteral("TAB"), QStringLiteral("Tab")},
        {QStringLiteral("ESC"), QStringLiteral("Escape")},     {QStringLiteral("ESCAPE"), QStringLiteral("Escape")},
        {QStringLiteral("BACKSPACE"), QStringLiteral("BackSpace")}, {QStringLiteral("BS"), QStringLiteral("BackSpace")},
        {QStringLiteral("BKSP"), QStringLiteral("BackSpace")}, {QStringLiteral("DELETE"), QStringLiteral("Delete")},
        {QStringLiteral("DEL"), QStringLiteral("Delete")},     {QStringLiteral("INSERT"), QStringLiteral("Insert")},
        {QStringLiteral("INS"), QStringLiteral("Insert")},     {QStringLiteral("HOME"), QStringLiteral("Home")},
        {QStringLiteral("END"), QStringLiteral("End")},        {QStringLiteral("PGUP"), QStringLiteral("Prior")},
        {QStringLiteral("PGDN"), QStringLiteral("Next")},      {QStringLiteral("UP"), QStringLiteral("Up")},
        {QStringLiteral("DOWN"), QStringLiteral("Down")},      {QStringLiteral("LEFT"), QStringLiteral("Left")},
        {QStringLiteral("RIGHT"), QStringLiteral("Right")},    {QStringLiteral("BREAK"), QStringLiteral("Break")},
        {QStringLiteral("CAPSLOCK"), QStringLiteral("Caps_Lock")}, {QStringLiteral("NUMLOCK"), QStringLiteral("Num_Lock")},
        {QStringLiteral("SCROLLLOCK"), QStringLiteral("Scroll_Lock")}, {QStringLiteral("PRTSC"), QStringLiteral("Print")},
        {QStringLiteral("HELP"), QStringLiteral("Help")}};
    // The table's names are in capitals, so looking up the upper-case form makes "{enter}" and
    // "{ENTER}" the same.
    const QString upper = name.toUpper();
    if (keys.contains(upper)) return keys.value(upper);
    // "F5" passes here, "F17" falls through and ends as unknown, and a lone "F" has no number and
    // is taken as a single character below.
    if (upper.startsWith(QLatin1Char('F'))) {
        bool ok = false;
        const int n = upper.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 16) return QStringLiteral("F%1").arg(n);
    }
    // Returns the name as typed, not the upper-case form, so "{a}" stays a small letter; this is
    // also how "{+}" or "{%}" yield the character itself.
    if (name.size() == 1) return name;
    return {};
}

}  // namespace

bool Parse_key_notation(const QString& keys, QVector<KeyStroke>& out, QString& error) {
    // After a failure the list still holds the strokes read before the fault, so callers should
    // use it only when the result is true.
    out.clear();
    bool shift = false, control = false, alt = false;
    // Holds the index of the open "(", or -1 outside a group; the index is kept for the "unclosed
    // (" message.
    int group = -1;  // modifiers held for a group in parentheses
    bool gshift = false, gcontrol = false, galt = false;
    // Joins the one-time modifiers with those of the group, then clears only the one-time ones. In
    // "^(+ab)" the a gets Ctrl and Shift, the b Ctrl alone.
    auto push = [&](const QString& key, int times) {
        for (int i = 0; i < times; ++i)
            out.push_back({key, shift || (group >= 0 && gshift), control || (group >= 0 && gcontrol),
                           alt || (group >= 0 && galt)});
        shift = control = alt = false;
    };
    for (int i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        if (c == QLatin1Char('+')) shift = true;
        else if (c == QLatin1Char('^')) control = true;
        else if (c == QLatin1Char('%')) alt = true;
        else if (c == QLatin1Char('~')) push(QStringLiteral("Return"), 1);
        else if (c == QLatin1Char('(')) {
            if (group >= 0) {
                error = QStringLiteral("nested parentheses at %1").arg(i + 1);
                return false;
            }
            group = i;
            // The modifiers move from the next key to the whole group; clearing them afterwards
            // leaves shift, control and alt free for single keys inside it.
            gshift = shift;
            gcontrol = control;
            galt = alt;
            shift = control = alt = false;
        } else if (c == QLatin1Char(')')) {
            if (group < 0) {
                error = QStringLiteral("unmatched ) at %1").arg(i + 1);
                return false;
            }
            group = -1;
            gshift = gcontrol = galt = false;
        } else if (c == QLatin1Char('{')) {
            // "{}}" and the like: a brace right after the opening one is the name.
            int close = keys.indexOf(QLatin1Char('}'), i + 2);
            // The search began two places on, so the name has at least one character and a bare
            // "{}" is reported as unclosed.
            if (close < 0) {
                error = QStringLiteral("unclosed { at %1").arg(i + 1);
                return false;
            }
            QString inside = keys.mid(i + 1, close - i - 1);
            int times = 1;
            const int blank = inside.lastIndexOf(QLatin1Char(' '));
            // A blank in first place is the key itself, so "{ }" is one press of the blank, while
            // "{TAB 3}" splits into "TAB" and 3.
            if (blank > 0) {
                bool ok = false;
                times = inside.mid(blank + 1).toInt(&ok);
                // A count of 0 is accepted: it adds no stroke but still uses up the waiting
                // modifiers.
                if (!ok || times < 0) {
                    error = QStringLiteral("bad repeat count at %1").arg(i + 1);
                    return false;
                }
                inside = inside.left(blank);
            }
            const QString key = namedKey(inside);
            if (key.isEmpty()) {
                error = QStringLiteral("unknown key {%1}").arg(inside);
                return false;
            }
            push(key, times);
            // Leaves i on the closing brace; the loop's own step then moves past it.
            i = close;
        } else if (c == QLatin1Char('}') || c == QLatin1Char('[') || c == QLatin1Char(']')) {
            error = QStringLiteral("%1 outside braces at %2").arg(c).arg(i + 1);
            return false;
        } else {
            push(QString(c), 1);
        }
    }
    if (group >= 0) {
        error = QStringLiteral("unclosed ( at %1").arg(group + 1);
        return false;
    }
    return true;
}

// ---- Contacts ---------------------------------------------------------------------

QString Mail_address_around_at(const QString& content) {
    // Only the first "@" counts; the two loops widen the range from there, with "from" on the
    // first character kept and "to" one past the last.
    const int at = content.indexOf(QLatin1Char('@'));
    if (at < 0) return {};
    int from = at;
    while (from > 0) {
        const QChar c = content[from - 1];
        // A colon ends the search only on this side, which cuts off a prefix such as "mailto:";
        // after the "@" a colon stays in the result.
        if (c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char(':') ||
            c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            break;
        --from;
    }
    int to = at + 1;
    while (to < content.size()) {
        const QChar c = content[to];
        if (c == QLatin1Char(' ') || c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            break;
        ++to;
    }
    return content.mid(from, to - from);
}
