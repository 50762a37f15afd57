/*
 * Turns items into text: single list lines, reports, clipboard lists, and export files that are
 * then opened. writeReport and writeClipboardText read a query's rows one at a time and append
 * UTF-8 to an ExportText, which either keeps the text in memory or passes it to a file in large
 * pieces. writeExportFile supplies that file, sees that it is whole before its path is handed out,
 * and adds the path to a shared list that Remove_export_files works through. Errors travel as
 * exceptions, so a failed export is never opened.
 */
#include "frame/item_export.h"
#include "store/whole_characters.h"

#include "platform/module_state.h"

#include <QFile>
#include <QRandomGenerator>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <functional>

#include "frame/item_running.h"
#include "platform/clock.h"
#include "platform/db_dates.h"
#include "platform/db_rows.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/twips.h"
#include "store/collections.h"
#include "store/export_rows.h"
#include "store/map_names.h"
#include "store/preference_values.h"
#include "store/text_rules.h"
#include "store/title_counts.h"
#include "store/utilities.h"

namespace {

// ---- Texts ------------------------------------------------------------------

bool isDateText(const QString& text, QDateTime& date) {
    const QByteArray utf8 = text.toUtf8();
    platform::dates::Parts p;
    if (!platform::dates::parseJet(utf8.constData(), utf8.size(), p)) return false;
    date = platform::dates::toDateTime(p);
    return date.isValid();
}

// Null gives an invalid QDateTime, which the caller tests with isValid. A date without a time
// becomes midnight of that day, and texts are read as stored dates.
QDateTime dateOf(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return {};
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
    if (value.typeId() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
    return platform::storedToDateTime(value.toString());
}

QString dashes(const QString& name) {
    return QString(name.size(), QLatin1Char('-'));
}

QString reportDateText(const QDateTime& dt) {
    const QString sep = Locale_date_separator();
    return QLocale().toString(dt, QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yy HH:mm"));
}

// ---- Texts as the exports write them --------------------------------------------
//
// The exports read the rows one at a time and write each line as it is made,
// as UTF-8. A field's text passes through as the engine holds it when it is
// valid UTF-8 without a leading byte order mark; anything else is decoded and
// encoded again, as text read into the program is (bad bytes become U+FFFD).

const QByteArray kCrLf8 = QByteArrayLiteral("\r\n");
const QByteArray kBom8 = QByteArrayLiteral("\xEF\xBB\xBF");

// The view returned points into raw or into scratch, so both must outlive it. Scratch is filled
// only when the text had to be encoded again.
QByteArrayView asText(QByteArrayView raw, QByteArray& scratch) {
    if (raw.isValidUtf8() && !raw.startsWith(kBom8)) return raw;
    scratch = QString::fromUtf8(raw).toUtf8();
    return scratch;
}

QByteArrayView trimBlanks(QByteArrayView t) {
    while (!t.isEmpty() && t.front() == ' ') t = t.sliced(1);
    while (!t.isEmpty() && t.back() == ' ') t.chop(1);
    return t;
}

// As trimmedText, on UTF-8.
QByteArrayView trimmedText(QByteArrayView t) {
    // Blanks and line ends are taken off the end in turns: "abc", blank, CR LF, blank, CR LF comes
    // out as "abc". At the front only blanks go, so a leading line end stays.
    t = trimBlanks(t);
    while (!t.isEmpty() && (t.back() == '\n' || t.back() == '\r')) {
        t.chop(t.endsWith(kCrLf8) ? 2 : 1);
        t = trimBlanks(t);
    }
    return t;
}

bool isAscii(QByteArrayView t) {
    for (char c : t)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The length of valid UTF-8 text in UTF-16 units (the program's characters).
qsizetype utf16Length(QByteArrayView t) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. An "é" (2 bytes) counts
    // 1, a euro sign (3 bytes) 1 and an emoji (4 bytes) 2, so 9 bytes give 4.
    qsizetype n = 0;
    for (char c : t) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80) ++n;
        if (b >= 0xF0) ++n;  // a surrogate pair
    }
    return n;
}

// Map names compared as the program compares texts: without letter case.
bool sameMapName(QByteArrayView a, QByteArrayView b) {
    if (a == b) return true;
    // Comparing bytes without case folds only the letters A to Z, so texts with other characters
    // take the slower way through QString below.
    if (isAscii(a) && isAscii(b)) return a.compare(b, Qt::CaseInsensitive) == 0;
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// "dd/mmm/yy hh:nn" with the locale's separator and month names, straight
// from the stored date text (no time-zone work for each row).
class ItemDates {
public:
    ItemDates() : separator_(Locale_date_separator().toUtf8()) {
        const QLocale locale;
        for (int m = 1; m <= 12; ++m) months_[m] = locale.monthName(m, QLocale::ShortFormat).toUtf8();
    }
    // Appends the date and a blank; nothing when the text holds no date.
    void append(QByteArrayView stored, QByteArray& out) const {
        platform::dates::Parts p;
        // The month is checked because it indexes months_ below. Returning before the first append
        // keeps half a date out of the line.
        if (!platform::dates::parseStored(stored.data(), stored.size(), p) || p.month < 1 || p.month > 12) return;
        auto two = [&out](int v) {
            // Keeps the last two digits, and abs makes sure that both come out as digits. With "/"
            // as separator and English month names, 5 March 2007 9:04 becomes "05/Mar/07 09:04"
            // and a blank.
            v = std::abs(v) % 100;
            out += static_cast<char>('0' + v / 10);
            out += static_cast<char>('0' + v % 10);
        };
        two(p.day);
        out += separator_;
        out += months_[p.month];
        out += separator_;
        two(p.year % 100);
        out += ' ';
        two(p.hour);
        out += ':';
        two(p.minute);
        out += ' ';
    }

private:
    QByteArray separator_;
    // Indexed by the month's number, 1 to 12; entry 0 stays empty.
    QByteArray months_[13];
};

// Writes all the bytes to the file; a write that fails raises "Disk full".
void writeAll(int fd, QByteArrayView bytes) {
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    // The system may take fewer bytes than offered, so the loop goes on from where it stopped. A
    // call broken off by a signal is repeated, while a result of 0 counts as a failure, since
    // repeating it might never end.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw platform::Error(61, QStringLiteral("Disk full"));
        p += n;
        left -= n;
    }
}

// Where an export's text goes: kept whole in memory, or written to a file
// through a buffer as it is made.
class ExportText {
public:
    // Without a descriptor (-1) the text stays in memory. The descriptor remains the caller's to
    // close, and there is no flush on destruction: whoever writes to a file must call flush() at
    // the end or lose what is still buffered.
    explicit ExportText(int fd = -1) : fd_(fd) {}
    ExportText& operator+=(QByteArrayView bytes) {
        if (fd_ >= 0 && bytes.size() >= kBuffer) {  // a whole text: straight to the file
            // The buffered text comes before these bytes, so it has to reach the file first.
            flush();
            writeAll(fd_, bytes);
            written_tail_ = bytes.last(std::min<qsizetype>(4, bytes.size())).toByteArray();
            return *this;
        }
        text_.append(bytes);
        // Text appended through line() is measured only here, at the next +=, so the buffer can
        // grow past its limit by the length of a line.
        if (fd_ >= 0 && text_.size() >= kBuffer) flush();
        return *this;
    }
    bool endsWith(QByteArrayView end) const {
        // Just after a flush the buffer may be shorter than the ending asked for, so the last
        // bytes written are put in front of it. Four bytes are kept, which is as long as the
        // longest ending asked for, two CR LF pairs.
        if (text_.size() >= end.size()) return QByteArrayView(text_).endsWith(end);
        return (written_tail_ + text_).endsWith(end);
    }
    // Tells whether nothing was added so far, which is what the separators of the clipboard list
    // depend on; a buffer that has just been flushed must not look like a fresh start.
    bool isEmpty() const { return text_.isEmpty() && written_tail_.isEmpty(); }
    // The line being made, for appending to in place.
    QByteArray& line() { return text_; }
    QByteArray& text() { return text_; }
    void flush() {
        if (fd_ < 0 || text_.isEmpty()) return;
        writeAll(fd_, text_);
        // A short buffer would leave fewer than four bytes here, but one is flushed only ahead of
        // a large text, which sets the tail anew, or at the very end.
        written_tail_ = text_.right(4);
        text_.clear();
    }

private:
    static constexpr qsizetype kBuffer = 1 << 20;
    int fd_;
    QByteArray text_;
    QByteArray written_tail_;  // the last bytes written to the file
};

// A field of the current row as the exports write it (empty for Null or a
// missing field).
class Field {
public:
    // Copying is ruled out because text_ may point into this object's own scratch_. It may also
    // point into the row's data, so a Field is used only while its row is the current one.
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;
    Field(const platform::RowView& row, int column) {
        if (column >= 0) text_ = asText(row.utf8(column), scratch_);
    }
    QByteArrayView text() const { return text_; }
    QByteArrayView trimmed() const { return trimmedText(text_); }

private:
    QByteArray scratch_;
    QByteArrayView text_;
};

void writeReport(const QString& sql, HandedList sql_kind, const QString& name, ExportText& t) {
    t += (QString(25, QLatin1Char(' ')) + reportDateText(platform::now())).toUtf8();
    t += kCrLf8;
    // An empty query stands for the top map, whose lines are the collection names held in memory
    // rather than rows.
    if (sql.isEmpty()) {
        t += kCrLf8 + "TOP MAP" + kCrLf8 + "-------" + kCrLf8;
        for (int k = 1; k <= kCollectionSlots; ++k) t += "-- " + GLB_coll_name[k].toUtf8() + kCrLf8;
        return;
    }
    const QueryRows rows(sql);
    const int f_cat = rows.column("cat");
    if (sql_kind == HandedList::Categories) {
        t += kCrLf8 + name.toUtf8() + kCrLf8 + dashes(name).toUtf8() + kCrLf8;
        rows.forEach([&](const platform::RowView& row) {
            QByteArray& line = t.line();
            line += "-- ";
            line += Field(row, f_cat).text();
            t += kCrLf8;
        });
        return;
    }
    const int f_collection = rows.column("collection");
    const int f_title = rows.column("item_title");
    const int f_content = rows.column("item_content");
    const int f_expiry = rows.column("date_expiry");
    const int f_ref = rows.column("date_ref");
    const ItemDates dates;
    const QByteArray blank_line = kCrLf8 + kCrLf8;
    QHash<QByteArray, int> slot_of;  // collection name -> slot
    QByteArray map_name, previous;
    bool first = true;
    rows.forEach([&](const platform::RowView& row) {
        const Field collection(row, f_collection);
        map_name.clear();
        map_name += collection.text();
        map_name += ": ";
        map_name += Field(row, f_cat).text();
        // Only neighbouring rows are compared, so the query has to return a map's items together;
        // a map that comes back after another one gets a second heading.
        if (first || !sameMapName(map_name, previous)) {
            while (!t.endsWith(blank_line)) t += kCrLf8;
            t += map_name;
            t += kCrLf8;
            // One dash for each character as QString counts them, not for each byte: "Café: x" has
            // 8 bytes but gets 7 dashes.
            t += QByteArray(utf16Length(map_name), '-');
            t += kCrLf8;
        }
        first = false;
        // A swap will do instead of a copy, as map_name is cleared before it is filled for the
        // next row.
        std::swap(previous, map_name);

        if (!t.endsWith(kCrLf8)) t += kCrLf8;
        // The slot is looked up once for each spelling of a collection name and then remembered,
        // so a long report does not search the collections for every row.
        auto slot_it = slot_of.constFind(collection.text().toByteArray());
        if (slot_it == slot_of.constEnd())
            slot_it = slot_of.insert(collection.text().toByteArray(),
                                     Collection_index(QString::fromUtf8(collection.text())));
        const int slot = *slot_it;
        QByteArray& line = t.line();
        line += "-- ";
        // The collection's slot decides which date goes before the title. The value -1 means no
        // date and is tested before the row is asked; a Null date likewise leaves the title alone
        // on the line.
        const int f_date = slot == 1 || slot == 44 || slot == 45 ? f_expiry : slot == 6 ? f_ref : -1;
        if (f_date >= 0 && !row.isNull(f_date)) dates.append(Field(row, f_date).text(), line);
        line += Field(row, f_title).trimmed();
        t += kCrLf8;
        const Field content(row, f_content);
        if (!content.trimmed().isEmpty()) {
            // Only the first line of the content is indented; further lines within it go out as
            // they are stored.
            t.line() += "   ";
            t.line() += content.trimmed();
            t += kCrLf8;
        }
    });
}

void writeClipboardText(const QString& sql, HandedList sql_kind, ExportText& c) {
    const QByteArray comma = QByteArrayLiteral(", ");
    if (sql.isEmpty()) {
        for (int k = 1; k <= kCollectionSlots; ++k) {
            // The comma goes before an entry and not after it, so the list does not end in one.
            if (!c.isEmpty()) c += comma;
            c += GLB_coll_name[k].toUtf8();
        }
        return;
    }
    const QueryRows rows(sql);
    const int f_cat = rows.column("cat");
    if (sql_kind == HandedList::Categories) {
        rows.forEach([&](const platform::RowView& row) {
            if (!c.isEmpty()) c += comma;
            c += Field(row, f_cat).text();
        });
        return;
    }
    const int f_title = rows.column("item_title");
    const int f_content = rows.column("item_content");
    rows.forEach([&](const platform::RowView& row) {
        const Field content_field(row, f_content), title_field(row, f_title);
        const QByteArrayView content = content_field.trimmed(), title = title_field.trimmed();
        // An item with content is set off by a comma and an empty line, one without by the comma
        // alone; the test for empty content further down keeps the comma from being written twice.
        // Titles A and B without content, then C with content X, give "A, B, ", an empty line, and
        // C and X on lines of their own.
        if (!c.isEmpty() && !content.isEmpty()) c += comma + kCrLf8 + kCrLf8;
        if (!title.isEmpty()) {
            if (!c.isEmpty() && content.isEmpty()) c += comma;
            c += title;
        }
        if (!content.isEmpty()) {
            c += kCrLf8;
            c += content;
            c += kCrLf8 + kCrLf8;
        }
    });
}

// The paths of the files written so far. The list is made at first use, so it is there whatever
// the order in which the program's static objects are set up.
QStringList& exportFiles() {
    static QStringList files;
    return files;
}

// Expects the extension in lower case and without its dot, as Export_extension passes it. The
// fixed list is asked first, then the system's MIME database; an extension that neither of them
// names gives false.
bool runsAsProgram(const QString& ext) {
    static const QSet<QString> programs = {
        QStringLiteral("sh"),       QStringLiteral("bash"),    QStringLiteral("zsh"),     QStringLiteral("csh"),
        QStringLiteral("ksh"),      QStringLiteral("fish"),    QStringLiteral("desktop"), QStringLiteral("exe"),
        QStringLiteral("com"),      QStringLiteral("bat"),     QStringLiteral("cmd"),     QStringLiteral("msi"),
        QStringLiteral("jar"),      QStringLiteral("py"),      QStringLiteral("pyc"),     QStringLiteral("pyw"),
        QStringLiteral("pl"),       QStringLiteral("rb"),      QStringLiteral("php"),     QStringLiteral("js"),
        QStringLiteral("vbs"),      QStringLiteral("ps1"),     QStringLiteral("appimage"), QStringLiteral("run"),
        QStringLiteral("bin"),      QStringLiteral("out"),     QStringLiteral("elf"),     QStringLiteral("so"),
        QStringLiteral("ko"),       QStringLiteral("deb"),     QStringLiteral("rpm"),     QStringLiteral("apk"),
        QStringLiteral("snap"),     QStringLiteral("flatpak"), QStringLiteral("flatpakref"), QStringLiteral("command"),
        QStringLiteral("tcl"),      QStringLiteral("lua"),     QStringLiteral("awk"),     QStringLiteral("scr"),
        QStringLiteral("pif"),      QStringLiteral("lnk"),     QStringLiteral("reg"),     QStringLiteral("hta"),
        QStringLiteral("wsf"),      QStringLiteral("cpl"),     QStringLiteral("jnlp"),    QStringLiteral("action"),
        QStringLiteral("workflow"), QStringLiteral("kmod"),    QStringLiteral("x86_64"),  QStringLiteral("csproj"),
    };
    if (programs.contains(ext)) return true;
    static const char* const executable_types[] = {
        "application/x-executable",        "application/x-sharedlib",  "application/x-shellscript",
        "application/x-desktop",           "application/x-ms-dos-executable", "application/x-msdownload",
        "application/x-object",            "application/x-perl",       "text/x-python",
        "application/x-python-bytecode",   "application/javascript",   "application/x-java-archive",
        "application/vnd.appimage",        "application/x-csh",        "application/x-ruby",
        "application/x-php",               "application/x-msi",        "application/x-executable-script",
    };
    // Only the name is looked at, so no file "x.ext" has to exist. Testing with inherits also
    // catches types derived from those listed, not just the listed ones themselves.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    for (const char* type : executable_types)
        if (mime.inherits(QString::fromLatin1(type))) return true;
    return false;
}

}  // namespace

namespace item_export_module {
// Forgets the paths but leaves the files on disk; removing them takes Remove_export_files, which
// needs the list still filled.
void reset() {
    GLB_similar_item_indicator = false;
    exportFiles().clear();
}
}  // namespace item_export_module
static const platform::ModuleReset itemExportReset{&item_export_module::reset};

QString Journal_date_text(const QDateTime& date) {
    const QString sep = Locale_date_separator();
    return date.toString(QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yy"));
}

QString Format_item_line(const QString& title, const QString& content, const QVariant& date, int collection_slot,
                         bool as_reference) {
    // The order of these tests matters, as the first that fits settles the line. As a reference,
    // "Milk" becomes "> Milk", and a title that already starts with ">" stays as it is.
    if (as_reference) return title.startsWith(QLatin1Char('>')) ? title : QStringLiteral("> ") + title;
    // A title that is itself a reference gets " !" when its target does not exist. Content that
    // starts with a reference earns " >" only when the target exists; otherwise the item is shown
    // like an ordinary one.
    if (title.startsWith(QLatin1Char('>'))) return Reference_exists(title) ? title : title + QStringLiteral(" !");
    if (content.startsWith(QLatin1Char('>')) && Reference_exists(First_text_line(content)))
        return title + QStringLiteral(" >");

    if (collection_slot == 6) {
        QDateTime day;
        // In this slot the title is expected to hold the day. A title that cannot be read as a
        // date is shown unchanged, without any of the content.
        if (!isDateText(title, day)) return title;
        // The first 50 characters, less an emoji (two of them) that the 50th would cut in half.
        const QString start = Left_whole_characters(content, 50);
        QString line = Journal_date_text(day) + QStringLiteral(" - ") + start;
        if (content.size() > 50) line += QStringLiteral("...");
        // Cut to one line last, after the dots were added: a line end within the first 50
        // characters drops the dots too.
        return First_line(line);
    }

    // The line is built from right to left, each step adding in front. A dated item "Tax" with
    // plain content and a title used more than once ends up as "+~", the date, " - Tax". A link
    // gets "^" in place of "~", never both.
    QString line = title;
    const QDateTime when = dateOf(date);
    if (when.isValid()) line = General_date_text(when) + QStringLiteral(" - ") + line;
    if (content.left(5).compare(QLatin1String("LINK="), Qt::CaseInsensitive) == 0 || Is_url(content))
        line = QLatin1Char('^') + line;
    else if (!Trim_blanks(content).isEmpty())
        line = QLatin1Char('~') + line;
    // The titles are counted only while the indicator is on, because the second test is skipped
    // otherwise.
    if (GLB_similar_item_indicator && Title_count(title) > 1) line = QLatin1Char('+') + line;
    return line;
}

QString Items_report_text(const QString& sql, HandedList sql_kind, const QString& name) {
    ExportText t;
    writeReport(sql, sql_kind, name, t);
    return QString::fromUtf8(t.text());
}

QString Items_clipboard_text(const QString& sql, HandedList sql_kind) {
    ExportText c;
    writeClipboardText(sql, sql_kind, c);
    return QString::fromUtf8(c.text());
}

QString Export_extension(const QString& editor_extension) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    // Trimmed and lowered before both tests, since runsAsProgram compares lower-case names. The
    // pattern keeps dots and slashes out of the file name: " ODT " gives "odt", while ".odt", "sh"
    // and an empty setting give "txt".
    const QString ext = editor_extension.trimmed().toLower();
    if (!plain.match(ext).hasMatch() || runsAsProgram(ext)) return QStringLiteral("txt");
    return ext;
}

namespace {

// Writes a new export file through write(), then CR LF, and returns its path.
// A file that cannot be written whole (or whose text cannot be read whole) is
// removed before the error goes on: no half file is kept or opened.
QString exportFileName(const QString& folder) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = folder + QStringLiteral("/TMP.");
    // The 62 is the number of characters in letters, without its closing zero. A name already
    // taken is not noticed here; the callers find out when they use it and ask for another.
    for (int i = 0; i < 6; ++i) name += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return name + QLatin1Char('.') + Export_extension(GLB_editor_extension);
}

[[noreturn]] void accessError(int error) {
    throw platform::Error(75, QStringLiteral("Path/File access error: ") + QString::fromLocal8Bit(std::strerror(error)));
}

// Writes a new export file through write(), then CR LF, and returns its path.
// The file is made without a name in the private folder and named once it is
// whole, so no half file ever carries an export's name (nor is removed by
// another instance's clean-up of the folder while it is written); where the
// file system cannot do that, it is written under its name and removed when
// it cannot be written whole.
QString writeExportFile(const std::function<void(ExportText&)>& write) {
    const QString folder = platform::privateTempFolder();
    if (folder.isEmpty())
        throw platform::Error(75, QStringLiteral("Path/File access error (no private temporary folder)"));
    // Stays empty as long as the file has no name. The naming loop and the removal after an error
    // both go by this.
    QString path;  // the name while it is written (without O_TMPFILE)
    int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        path = exportFileName(folder);
        // O_EXCL makes the call fail when the name exists, so an existing file is never
        // overwritten. Only that failure leads to another name; any other ends the export at once.
        fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) accessError(errno);
    }
    // Reached only when all 100 names tried were taken, hence the fixed error number.
    if (fd < 0) accessError(EEXIST);
    // Closes the file on every way out, including an exception. A file that still has no name then
    // vanishes by itself, and a finished one is closed before the caller opens it.
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    try {
        ExportText out(fd);
        write(out);
        out += kCrLf8;
        // Must come before the naming below, or a file could carry its name while its last part is
        // still in the buffer.
        out.flush();
        for (int attempt = 0; path.isEmpty() && attempt < 100; ++attempt) {
            const QString name = exportFileName(folder);
            const QByteArray target = QFile::encodeName(name);
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            // Gives the open file a name by way of its entry under /proc. AT_SYMLINK_FOLLOW is
            // needed because that entry is a symbolic link, and the file behind it is meant.
            // linkat does not replace an existing file, so a taken name just leads to the next
            // attempt.
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0)
                path = name;
            else if (errno != EEXIST)
                accessError(errno);
        }
        if (path.isEmpty()) accessError(EEXIST);
    } catch (...) {
        // A path at this point means the file was created under its name, so the unfinished file
        // has to be deleted by hand.
        if (!path.isEmpty()) QFile::remove(path);
        throw;
    }
    exportFiles() << path;
    return path;
}

}  // namespace

QString Write_export_file(const QString& text) {
    return writeExportFile([&](ExportText& out) { out += text.toUtf8(); });
}

QStringList Export_files() {
    return exportFiles();
}

void Remove_export_files() {
    // The result of each removal is not looked at, so a file that is already gone does not keep
    // the others from being removed.
    for (const QString& f : std::as_const(exportFiles())) QFile::remove(f);
    exportFiles().clear();
}

void Print_items_to_text_file(const QString& sql, HandedList sql_kind, const QString& name) {
    // The report goes to the file while the rows are read, so a long one is not held in memory
    // whole. An error on the way skips the opening.
    Open_path_or_search(writeExportFile([&](ExportText& out) { writeReport(sql, sql_kind, name, out); }));
}

void Copy_items_to_clipboard(const QString& sql, HandedList sql_kind, const QString& name) {
    Q_UNUSED(name);
    // The text is made once and used twice, so the query runs a single time and the file matches
    // the clipboard except for its closing CR LF.
    ExportText c;
    writeClipboardText(sql, sql_kind, c);
    // Set before the file is written, so the clipboard has the text even when the export file
    // fails.
    platform::setClipboardText(QString::fromUtf8(c.text()));
    Open_path_or_search(writeExportFile([&](ExportText& out) { out += c.text(); }));
}

void Open_text_in_word_processor(const QString& text) {
    Open_path_or_search(Write_export_file(text));
}
