/*
 * Both conversions share one scan that copies the stretches between line ends whole and writes the
 * wanted end for each one it meets.
 */
#include "platform/line_ends.h"

namespace platform {

namespace {

// The text with each line end written as `end`.
QString withLineEnds(const QString& text, QStringView end) {
    QString out;
    // A two-character end gets a sixteenth more room, so 1600 characters reserve 1700; more growth
    // than that only makes the string reallocate.
    out.reserve(text.size() + (end.size() > 1 ? text.size() / 16 : 0));
    const QChar* p = text.constData();
    const QChar* const stop = p + text.size();
    const QChar* run = p;
    while (p < stop) {
        const char16_t c = p->unicode();
        if (c != u'\r' && c != u'\n') {
            ++p;
            continue;
        }
        out.append(run, p - run);
        out.append(end);
        // CR LF is stepped over as one end, so "a\r\n\nb" has two; the bound check comes before
        // the look at the next character.
        p += (c == u'\r' && p + 1 < stop && p[1] == u'\n') ? 2 : 1;
        run = p;
    }
    out.append(run, p - run);
    return out;
}

}  // namespace

QString lineFeeds(const QString& text) {
    if (!text.contains(QLatin1Char('\r'))) return text;
    return withLineEnds(text, u"\n");
}

// Text already in CR LF comes out equal, so converting twice adds nothing.
QString crLineFeeds(const QString& text) { return withLineEnds(text, u"\r\n"); }

}  // namespace platform
