/*
 * Gives the store its helpers for paths, locale-dependent text, dates, colours and file copies.
 * They keep no state of their own here; what varies comes from the default locale, the file system
 * and the global random generator. The path helpers cut at "/" as plain text without touching the
 * disk, while Path_exist does look there and serves the folder, name and time checks.
 */
#include "store/utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSaveFile>

#include "platform/twips.h"
#include "platform/paths.h"
#include "platform/services.h"

void Set_hourglass(bool on) { platform::setBusyCursor(on); }

void Strip_quotes(QString& text) {
    // A lone quote is gone after the first test, so the second finds nothing.
    if (text.startsWith(QLatin1Char('"'))) text.remove(0, 1);
    if (text.endsWith(QLatin1Char('"'))) text.chop(1);
}

QString Parent_dir_of_path(const QString& path) {
    const int i = path.lastIndexOf(QLatin1Char('/'));
    // A file directly under the root, "/a", gives "" as well.
    return i < 0 ? QString() : path.left(i);
}

QString File_name_of_path(const QString& path) {
    const int i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? path : path.mid(i + 1);
}

bool Path_exist(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    // The name as it stands: "*", "?" and "[" are letters of a file name here.
    QFileInfo fi(path);
    // exists() follows a link and says no when its target is gone, so the link itself is asked for
    // too.
    return fi.exists() || fi.isSymLink();
}

QString Undecodable_name_message(const QString& path, const QString& what_for) {
    if (!path.contains(QChar::ReplacementCharacter) || Path_exist(path)) return QString();
    return QStringLiteral("The name of this file is not valid text (UTF-8), so it cannot be ") + what_for +
           QStringLiteral("; rename it first: ") + path;
}

QString Windows_directory() {
    return platform::privateTempFolder();
}

QString Temp_directory() {
    const QString dir = Windows_directory() + QStringLiteral("/temp");
    // Permissions are narrowed to the owner only when the folder was not there before.
    if (!Path_exist(dir)) {
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return dir;
}

QString Name_without_extension(const QString& path) {
    QString name = File_name_of_path(path);
    // Only the last dot cuts, and only in the name: "/x.y/a.tar.gz" gives "a.tar", ".cfg" gives
    // "".
    const int i = name.lastIndexOf(QLatin1Char('.'));
    return i < 0 ? name : name.left(i);
}

QString Remove_thousand_points(QString& text) {
    // With a decimal comma "1.234,5" becomes "1234,5", both in the caller's text and in the
    // result; with a decimal point nothing changes.
    if (QLocale().decimalPoint() != QLatin1String(".")) text.remove(QLatin1Char('.'));
    return text;
}

QString First_line(const QString& text) {
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n')) return text.left(i);
    return text;
}

QString First_text_line(const QString& text) {
    return First_line(text);
}

QDateTime Date_part(const QDateTime& date) {
    return QDateTime(date.date(), QTime(0, 0, 0));
}

QString Short_date_pattern() {
    const QString f = QLocale().dateFormat(QLocale::ShortFormat).toLower();
    const int d = f.indexOf(QLatin1Char('d')), m = f.indexOf(QLatin1Char('m')), y = f.indexOf(QLatin1Char('y'));
    // A format like "yyyy-MM-dd" has y first; "M/d/yy" has m at 0, before d at 2.
    if (y >= 0 && y < m && y < d) return QStringLiteral("yy/MM/dd");
    if (m >= 0 && d >= 0 && m < d) return QStringLiteral("MM/dd/yy");
    return QStringLiteral("dd/MM/yy");
}

QString Double_ampersands(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}

QString Locale_date_separator() {
    const QString f = QLocale().dateFormat(QLocale::ShortFormat);
    // Letters and quotes are skipped: "dd.MM.yyyy" gives "."; a blank is replaced by "/".
    for (QChar c : f)
        if (!c.isLetter() && c != QLatin1Char('\'')) return c == QLatin1Char(' ') ? QStringLiteral("/") : QString(c);
    return QStringLiteral("/");
}

QString Date_text(const QDateTime& date) {
    const QString sep = Locale_date_separator();
    // 5 March 2024 gives 2024/03/05 where the separator is "/"; the order does not follow the
    // locale.
    const QDate d = date.date();
    return QString::number(d.year()).rightJustified(4, QLatin1Char('0')) + sep +
           QString::number(d.month()).rightJustified(2, QLatin1Char('0')) + sep +
           QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
}

QString Date_time_text(const QDateTime& date) {
    return Date_text(date) + QLatin1Char(' ') + date.time().toString(QStringLiteral("HH:mm:ss"));
}

QString Date_time_iso(const QDateTime& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

long Random_light_color_rgb(int& red, int& green, int& blue) {
    auto* rng = QRandomGenerator::global();
    // Drawn again until the sum reaches 356: 255, 100, 0 is too dark, while 255, 101, 0 passes and
    // packs to 26111.
    do {
        red = static_cast<int>(rng->bounded(256));
        green = static_cast<int>(rng->bounded(256));
        blue = static_cast<int>(rng->bounded(256));
    } while (red + green + blue < 356);
    return red + 256L * green + 65536L * blue;
}

long Random_light_color() {
    int r, g, b;
    return Random_light_color_rgb(r, g, b);
}

void Color_to_rgb(int& red, int& green, int& blue, long color) {
    // Undoes the packing for a colour from 0 to 16777215: 26111 gives blue 0, green 101, red 255.
    blue = static_cast<int>(color / 65536);
    green = static_cast<int>((color % 65536) / 256);
    red = static_cast<int>(color % 256);
}

QString Copy_file_refusal(const QString& source, const QString& destination) {
    QString note;
    QFile in(source);
    bool ok = false;
    if (!in.open(QIODevice::ReadOnly)) {
        if (in.error() == QFileDevice::PermissionsError || in.error() == QFileDevice::OpenError)
            note = QStringLiteral("Error 70 - Permission denied\r\nFile: ") + source + QStringLiteral(" may be open");
    } else {
        // Written beside the destination and renamed over it only when complete.
        QSaveFile out(destination);
        if (out.open(QIODevice::WriteOnly)) {
            // An empty source ends at the first read and still counts as a success.
            ok = true;
            char buf[1 << 16];
            for (;;) {
                const qint64 n = in.read(buf, sizeof buf);
                if (n < 0) { ok = false; break; }
                if (n == 0) break;
                if (out.write(buf, n) != n) { ok = false; break; }
            }
            if (ok) ok = out.commit();
            else out.cancelWriting();
        }
    }
    if (ok) {
        // The permissions are set after the rename, on the file now bearing the destination's
        // name; the answer does not depend on them.
        QFile::setPermissions(destination, QFile::permissions(source));
        return QString();
    }
    QString msg = QStringLiteral("Unable to copy file \"") + source + QLatin1Char('"');
    if (!note.isEmpty()) msg += QStringLiteral(" (") + note + QLatin1Char(')');
    return msg;
}

bool Same_file_time(const QString& source, const QString& destination) {
    if (!Path_exist(destination)) return false;
    const QDateTime a = QFileInfo(source).lastModified(), b = QFileInfo(destination).lastModified();
    // qAbs lets the destination be the older or the newer one.
    return qAbs(a.secsTo(b)) <= 4;
}

QString Copy_string(const QString& text) {
    return QString(text);
}
