/*
 * Turns slide-show files into pictures and settings, on top of plain text reading and writing that
 * the thumbnail files use too. Decode_text_bytes makes text of the bytes, Read_text_file_lines
 * cuts it into lines, and Parse_slide_show_lines tells key lines from picture lines.
 * Slide_show_key_lines makes the settings lines the parser takes back, so the key spellings in
 * both must stay the same. Reading and writing report failure by throwing platform::Error, while
 * the parser passes over numbers it cannot use.
 */
#include "library/slide_show_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <cmath>

#include "platform/error.h"

namespace {

// Windows-1252 for 0x80 to 0x9F; the other bytes are Latin-1.
const char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

bool startsWithKey(const QString& line, const QString& key) {
    return line.startsWith(key, Qt::CaseInsensitive);
}

}  // namespace

QString Decode_text_bytes(const QByteArray& bytes) {
    // Stateless makes a character cut off at the end of the bytes an error, instead of holding it
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    // One bad byte sends the whole text through the table, so no text is decoded half one way and
    // half the other.
    text.clear();
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

QStringList Read_text_file_lines(const QString& path, qint64 max_bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(53, QStringLiteral("File not found: ") + path + QStringLiteral(" (") + file.errorString() +
                                      QLatin1Char(')'));
    // The size is tested before reading, so a huge file is never loaded. A negative limit means
    // none, and a file of exactly max_bytes passes.
    if (max_bytes >= 0 && file.size() > max_bytes)
        throw platform::Error(7, QStringLiteral("File too large: ") + path);
    const QString text = Decode_text_bytes(file.readAll());
    // One pass over the text: a line ends at CR LF, LF or CR.
    QStringList lines;
    const QChar* const data = text.constData();
    const qsizetype size = text.size();
    // A byte order mark still present after decoding would stick to the first line, and a key line
    // there would no longer begin with "*".
    qsizetype start = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (qsizetype i = start; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r') continue;
        lines << QString(data + start, i - start);
        // CR LF counts as one line end. Without this step "a\r\nb" would give an empty line
        // between "a" and "b", which the slide-show parser would take for a picture.
        if (c == u'\r' && i + 1 < size && data[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    // The line end of the last line makes no further line.
    if (start < size) lines << QString(data + start, size - start);
    return lines;
}

void Write_text_file_lines(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw platform::Error(75, QStringLiteral("Path/File access error: ") + path + QStringLiteral(" (") +
                                      file.errorString() + QLatin1Char(')'));
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    // Only commit() puts the new file in place of the target. When the throw comes first, the
    // QSaveFile is destroyed uncommitted and its temporary file is dropped.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw platform::Error(61, QStringLiteral("Disk full: ") + path + QStringLiteral(" (") + file.errorString() +
                                      QLatin1Char(')'));
}

std::optional<double> Slide_show_number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

SlideShowFileContents Parse_slide_show_lines(const QStringList& lines, const QString& folder) {
    static const QString kIndex = QStringLiteral("*index_of_last_slide_viewed=");
    static const QString kRandom = QStringLiteral("*random/sequential=");
    static const QString kAutom = QStringLiteral("*autom/manual=");
    static const QString kInterval = QStringLiteral("*interval=");
    static const QString kComments = QStringLiteral("*comments_visible=");
    SlideShowFileContents out;
    for (const QString& line : lines) {
        // Relative picture lines begin with "*" as well, so they must be told apart before the key
        // lines.
        const bool relative =
            line.startsWith(QLatin1String("*\\")) || line.startsWith(QLatin1String("*/"));
        if (line.startsWith(QLatin1Char('*')) && !relative) {
            auto value = [&](const QString& key) { return line.mid(key.size()); };
            if (startsWithKey(line, kIndex)) {
                // The bound keeps the cast within an int. Fractions are rounded, so "3.6" gives 4;
                // an unusable number leaves the setting empty.
                if (const auto n = Slide_show_number(value(kIndex)); n && std::fabs(*n) < 1e9)
                    out.settings.resume_index = static_cast<int>(std::nearbyint(*n));
            } else if (startsWithKey(line, kRandom)) {
                // Any value other than "random", even none, sets false. The setting stays empty
                // only when the key is missing.
                out.settings.random = value(kRandom).trimmed().compare(QLatin1String("random"), Qt::CaseInsensitive) == 0;
            } else if (startsWithKey(line, kAutom)) {
                out.settings.autom = value(kAutom).trimmed().compare(QLatin1String("autom"), Qt::CaseInsensitive) == 0;
            } else if (startsWithKey(line, kInterval)) {
                if (const auto n = Slide_show_number(value(kInterval)); n && std::fabs(*n) < 2e9)
                    out.settings.interval = static_cast<long>(std::nearbyint(*n));
            } else if (startsWithKey(line, kComments)) {
                out.settings.comments_visible =
                    value(kComments).trimmed().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
            }
            // Lines with an unknown key end here too, so they never become pictures.
            continue;
        }
        SlideShowPicture picture;
        QString path = line;
        // The bar must be the last character but one: "a.jpg|1" becomes "a.jpg", seen. Any last
        // character other than "1" leaves the picture not seen, and both characters are cut.
        if (path.size() >= 2 && path.at(path.size() - 2) == QLatin1Char('|')) {
            picture.seen = path.endsWith(QLatin1Char('1'));
            path.chop(2);
        }
        if (picture.seen) ++out.seen_marks;
        if (relative) {
            // "*\sub\a.jpg": the folder of the file, then the rest with "/" for "\".
            QString rest = path.mid(1);
            rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // rest keeps its first slash, so folder must come without one at its end: "/pics" and
            // "*\sub\a.jpg" give "/pics/sub/a.jpg".
            path = folder + rest;
        }
        picture.path = path;
        // A blank line is kept as a picture with an empty path; Read_slide_show_file_and_run
        // treats it as one not found.
        out.pictures.push_back(picture);
    }
    return out;
}

QStringList Slide_show_key_lines(int slide_index, bool random, bool autom, long interval, bool comments_visible) {
    return {QStringLiteral("*index_of_last_slide_viewed=") + QString::number(slide_index),
            random ? QStringLiteral("*random/sequential=random") : QStringLiteral("*random/sequential=sequential"),
            autom ? QStringLiteral("*autom/manual=autom") : QStringLiteral("*autom/manual=manual"),
            QStringLiteral("*interval=") + QString::number(interval),
            QStringLiteral("*comments_visible=") + (comments_visible ? QStringLiteral("YES") : QStringLiteral("NO"))};
}
