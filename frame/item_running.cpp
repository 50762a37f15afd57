#include "frame/item_running.h"

#include "frame/messages.h"
#include "platform/module_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include "frame/dialling.h"
#include "frame/item_commands.h"
#include "frame/viewer_services.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/twips.h"
#include "store/globals.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/text_rules.h"
#include "store/utilities.h"

namespace item_running_module {
void reset() {
    GLB_sound_playing = false;
}
}  // namespace item_running_module
static const platform::ModuleReset itemRunningReset{&item_running_module::reset};

namespace {

bool startsWithNoCase(const QString& text, const char* prefix) {
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Up to the first carriage return (or line feed: texts made here end lines either way).
QString firstLine(const QString& text) {
    return First_line(text);
}

// "~/" at the start of a path is the user's home folder.
QString homeExpanded(const QString& path) {
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
    return path;
}

// A path as the desktop's opener needs it: relative names are taken from the
// current folder.
QString absolutePath(const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) return path;
    return QDir::currentPath() + QLatin1Char('/') + path;
}

// Tells the user that the desktop's opener could not be started.
void openerMissing(const QString& target) {
    platform::msgBox(QStringLiteral("The desktop's opener (xdg-open) cannot be started, so \"") + target +
                     QStringLiteral("\" cannot be opened."));
}

// Opens an existing file or folder with the desktop (a folder in the file
// manager, a file in the program of its type).
void openExisting(const QString& path) {
    const QString absolute = absolutePath(path);
    if (!platform::shell().openPath(absolute)) openerMissing(absolute);
}

}  // namespace

bool Is_url(const QString& text) {
    return startsWithNoCase(text, "https://") || startsWithNoCase(text, "ftp://") ||
           startsWithNoCase(text, "http://") || startsWithNoCase(text, "www.");
}

bool Open_url(const QString& text) {
    const QString line = firstLine(text);
    if (!Is_url(line)) return false;
    QString address = Trim_blanks(line);
    if (startsWithNoCase(address, "www.")) address = QStringLiteral("https://") + address;
    const QUrl url(address, QUrl::TolerantMode);
    // An opener that cannot start is said here; one that fails afterwards is
    // reported by the shell. An address that names no host goes nowhere, and
    // the user is told.
    if (url.isValid() && !url.host().isEmpty()) {
        if (!platform::shell().openUrl(url)) openerMissing(url.toString());
    } else platform::msgBox(QStringLiteral("Not a valid web address: ") + Trim_blanks(line));
    return true;
}

QString Web_search_url(const QString& text) {
    QUrl page(Parametro_da_registro(QString::fromLatin1(kWebSearchSetting)).trimmed(), QUrl::StrictMode);
    if (!page.isValid() || page.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        page.host().isEmpty())
        page = QUrl(QString::fromLatin1(kDefaultWebSearchAddress));
    page.setFragment(QString());
    QByteArray query = page.query(QUrl::FullyEncoded).toLatin1();
    if (!query.isEmpty()) query += '&';
    query += "q=" + QUrl::toPercentEncoding(text) + "&sourceid=zedozada&rls=zedozada&ie=utf8&oe=utf8";
    page.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return page.toString(QUrl::FullyEncoded);
}

void Open_path_or_search(const QString& text) {
    const QString line = homeExpanded(firstLine(text));
    if (!Path_exist(line)) {
        // A path of this machine that is not there stays here: it is never
        // a search on the web.
        if (line.startsWith(QLatin1Char('/'))) {
            platform::msgBox(QStringLiteral("File not found: ") + line);
            return;
        }
        if (!Open_url(line)) platform::shell().openUrl(QUrl::fromEncoded(Web_search_url(line).toLatin1(), QUrl::StrictMode));
        return;
    }
    openExisting(line);
}

QString Link_path(const QString& text) {
    const QString line = firstLine(text);
    if (!startsWithNoCase(line, "link=")) return {};
    return Trim_blanks(line.mid(5));
}

bool Create_linked_document(const QString& path, const QString& line_end) {
    if (QFileInfo::exists(path)) return true;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(path)) return true;
        Show_error(75, QStringLiteral("Path/File access error: ") + path);
        return false;
    }
    const QByteArray line = (QStringLiteral("Title of document ") + path + line_end).toUtf8();
    if (file.write(line) != line.size() || !file.flush()) {
        file.close();
        file.remove();
        Show_error(61, QStringLiteral("Disk full: ") + path);
        return false;
    }
    return true;
}

bool Run_item(const QString& text_in, bool show_errors) {
    QString text = firstLine(text_in);
    if (startsWithNoCase(text, "dial=")) {
        Dial_number(Trim_blanks(text.mid(5)));
        return true;
    }
    if (startsWithNoCase(text, "link=")) text = Link_path(text);

    if (!Path_exist(homeExpanded(text))) {
        if (Open_url(text)) return true;
        if (show_errors) {
            platform::msgBox(QStringLiteral("Path not found: ") + text);
        }
        return false;
    }
    text = homeExpanded(text);

    const QString ext = text.right(4).toLower();
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".gif") || ext == QLatin1String(".bmp")) {
        Open_picture_in_viewer(text, false);
        return true;
    }
    if (ext == QLatin1String(".wav")) {
        // Plays over and over until a view's Esc (Stop_sound) or another sound.
        GLB_sound_playing = Play_wave_file(absolutePath(text), true);
        Set_general_param(QStringLiteral("last_sound_path"), text);
        return true;
    }
    openExisting(text);
    return true;
}

bool Is_plain_mail_address(const QString& address) {
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral(
        "[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
        "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*")));
    return re.match(address).hasMatch();
}

void Send_mail(const QString& address, const QString& subject, const QString& body) {
    Q_UNUSED(subject);
    Q_UNUSED(body);
    if (!Is_plain_mail_address(address)) {
        platform::msgBox(QStringLiteral("Not a valid e-mail address: ") + address);
        return;
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    try {
        platform::shell().openUrl(url);
    } catch (const std::exception& e) {
        Show_error(e);
    }
}

bool Run_item_content(qint64 item_nr) {
    if (item_nr == 0) return false;
    QString content;
    if (!Find_item_content(item_nr, content)) return false;  // no such item: nothing is tried

    if (Run_item(content, false)) return true;
    if (Follow_reference(content)) return true;

    const int at = content.indexOf(QLatin1Char('@'));
    if (at < 0) return false;
    auto endsLocal = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char(':') ||
               c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    auto endsDomain = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('\r') ||
               c == QLatin1Char('\n');
    };
    int start = at;
    while (start > 0 && !endsLocal(content.at(start - 1))) --start;
    int end = at + 1;
    while (end < content.size() && !endsDomain(content.at(end))) ++end;
    QString address = content.mid(start, end - start);
    // A sentence may end right after the address.
    while (!address.isEmpty() && QStringLiteral(".,;").contains(address.back())) address.chop(1);
    if (!Is_plain_mail_address(address)) return false;
    Send_mail(address, QString(), QString());
    return true;
}

double Wave_file_seconds(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return 0;
    auto le32 = [](const QByteArray& b, int at) {
        return static_cast<quint32>(static_cast<uchar>(b[at])) | static_cast<quint32>(static_cast<uchar>(b[at + 1])) << 8 |
               static_cast<quint32>(static_cast<uchar>(b[at + 2])) << 16 |
               static_cast<quint32>(static_cast<uchar>(b[at + 3])) << 24;
    };
    quint32 byte_rate = 0;
    for (int guard = 0; guard < 64; ++guard) {
        const QByteArray chunk = f.read(8);
        if (chunk.size() < 8) return 0;
        const quint32 size = le32(chunk, 4);
        // A chunk's claimed size is only believed as far as the file reaches.
        const qint64 next = f.pos() + size + (size % 2);
        if (chunk.startsWith("fmt ")) {
            if (size < 12) return 0;
            const QByteArray fmt = f.read(12);  // the byte rate is all the header needs
            if (fmt.size() < 12) return 0;
            byte_rate = le32(fmt, 8);
            if (next > f.size() || !f.seek(next)) return 0;
        } else if (chunk.startsWith("data")) {
            return byte_rate ? static_cast<double>(size) / byte_rate : 0;
        } else if (next > f.size() || !f.seek(next)) {
            return 0;
        }
    }
    return 0;
}

bool Play_wave_file(const QString& path, bool loop) {
    const bool playing = loop ? platform::sound().playLooping(path) : platform::sound().play(path);
    if (!playing) Write_trace(QStringLiteral("sound skipped, it cannot be played: ") + path);
    return playing;
}

void Play_sound_file(const QString& path, bool wait, std::function<void()> then) {
    auto goOn = [then = std::move(then)] {
        GLB_sound_playing = false;
        if (then) then();
    };
    if (path.isEmpty() || !GLB_sounds_on) return goOn();
    QString file = path;
    if (!QFileInfo(file).isFile()) {
        file = platform::programFolder() + QStringLiteral("/default.wav");
        if (!QFileInfo(file).isFile()) return goOn();
    }
    // With wait, what follows comes after the sound's own length, from a
    // timer; the program's windows keep running meanwhile. A sound that
    // cannot be played, or that nobody hears (no sound device), is not
    // waited for.
    const double seconds =
        Play_wave_file(file, false) && wait && platform::sound().heard() ? Wave_file_seconds(file) : 0;
    if (seconds > 0)
        platform::runAfter(qMin(seconds, 120.0), std::move(goOn));
    else
        goOn();
}

void Stop_sound() {
    platform::sound().stop();
    GLB_sound_playing = false;
}

QString General_date_text(const QDateTime& date) {
    // The year has its four digits also where the regional short date has
    // two: a birthday of 1925 and a plan for 2125 are not 25.
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QString text = locale.toString(date.date(), format);
    if (date.time() != QTime(0, 0)) text += QLatin1Char(' ') + date.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

