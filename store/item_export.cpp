/*
 * Turns items into text: the single line that stands for an item, a report or clipboard text for a
 * whole query, and the temporary file such a text is opened from. Printing, copying and the word
 * processor command all pass their text to Write_export_file and open the path it returns; the
 * paths are kept until Remove_export_files deletes the files. The marker for similar titles rests
 * on one static TitleCounts, which outlives the calls and is emptied when the database has
 * changed.
 */
#include "store/item_export.h"

#include "platform/module_state.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QTimer>
#include <sqlite3.h>

#include "platform/clock.h"
#include "platform/db.h"
#include "platform/db_dates.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/twips.h"
#include "store/preference_values.h"
#include "store/collections.h"
#include "store/item_running.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/text_rules.h"
#include "store/utilities.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// ---- Title counts of the similar-title marker ----------------------------------
//
// The counts are read again when the session's own connection has written
// since (its change count moved), or when another connection may have
// committed: that is asked of the database (PRAGMA data_version) once per turn
// of the event loop and at the start of every transaction, such as the one of
// a refresh of all views. After a change the first titles asked are counted
// one by one on the title index (a refresh of the open maps asks for a few
// hundred); past kSingleCounts the one grouped query over every title, which
// costs a read of the whole index, answers the rest (a report of every item).

constexpr int kSingleCounts = 2000;

// Gives the key of the count cache: "Milk" and "MILK" share one entry, while letters outside ASCII
// keep their case.
QString asciiLower(const QString& text) {
    // The engine's NOCASE folds ASCII letters only.
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
    return out;
}

// The cached counts together with the state they were read under. The null connection matches no
// database, so the first question after a reset starts a fresh load.
struct TitleCounts {
    const platform::Database* connection = nullptr;
    int total_changes = -1;
    qint64 data_version = -1;
    bool checked_this_turn = false;
    bool was_autocommit = true;
    QHash<QString, int> counts;  // titles counted since the last change
    bool grouped = false;        // counts holds every title carried by more than one item
    int single_counts = 0;       // titles counted one by one since the last change
    int queries = 0;             // count queries run (for the tests)
};

TitleCounts& titleCounts() {
    static TitleCounts t;
    return t;
}

// SQLite changes this number when another connection commits, but not for writes of the connection
// that asks; those show in sqlite3_total_changes. Both have to be watched.
qint64 dataVersion(platform::Database& db) {
    const QVariant v = db.scalar(QStringLiteral("PRAGMA data_version"));
    return v.isNull() ? -1 : v.toLongLong();
}

// Marks the version as checked and lets a zero timer take the mark back once the event loop runs
// again. Without an application object no timer could do so, and the mark is dropped at once:
// every call then asks the database.
void forgetCheckAtNextTurn() {
    TitleCounts& t = titleCounts();
    t.checked_this_turn = true;
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { titleCounts().checked_this_turn = false; });
    else
        t.checked_this_turn = false;
}

// How many items carry the title: 0, 1, or 2 and more (a title counted alone
// stops at 2).
int titleCount(const QString& title) {
    platform::Database& db = store_detail::Session_db();
    TitleCounts& t = titleCounts();
    sqlite3* h = db.handle();
    const int changes = sqlite3_total_changes(h);
    const bool autocommit = sqlite3_get_autocommit(h) != 0;
    // True on the first call that finds a transaction open after a call that found none. The state
    // is recorded on each call for that comparison.
    const bool new_transaction = t.was_autocommit && !autocommit;
    t.was_autocommit = autocommit;

    bool reload = t.connection != &db || t.total_changes != changes;
    if (!reload && (!t.checked_this_turn || new_transaction)) {
        reload = dataVersion(db) != t.data_version;
        forgetCheckAtNextTurn();
    }
    if (reload) {
        t.counts.clear();
        t.grouped = false;
        t.single_counts = 0;
        t.connection = &db;
        t.total_changes = changes;
        // Read before any title is counted, so a commit that lands in between is noticed at the
        // next check instead of being taken for known.
        t.data_version = dataVersion(db);
        forgetCheckAtNextTurn();
    }
    const QString key = asciiLower(title);
    // The grouped result leaves out titles carried by one item, so a missing key reads as 1. A
    // title carried by no item gives 1 here too, which makes no difference to a caller asking for
    // more than one.
    if (t.grouped) return t.counts.value(key, 1);
    const auto known = t.counts.constFind(key);
    if (known != t.counts.constEnd()) return *known;
    ++t.queries;
    // The first 2000 different titles after a change are counted singly; the next unknown one runs
    // the grouped query.
    if (t.single_counts < kSingleCounts) {
        ++t.single_counts;
        // Whether a second item carries it is all the marker asks.
        const int n = db.scalar(QStringLiteral("select count(*) from (select 1 from repos where item_title = ? limit 2)"),
                                {title})
                          .toInt();
        // n is 0, 1 or 2, because the inner query stops at its second row; five items with the
        // title still give 2.
        t.counts.insert(key, n);
        return n;
    }
    // The single counts go, since the grouped query answers for those titles as well.
    t.counts.clear();
    auto rs = db.openRecordset(QStringLiteral(
        "select item_title, count(*) from repos where item_title is not null group by item_title "
        "having count(*) > 1"));
    for (; !rs->eof(); rs->moveNext()) t.counts.insert(asciiLower(rs->value(0).toString()), rs->value(1).toInt());
    t.grouped = true;
    return t.counts.value(key, 1);
}

// ---- Texts ------------------------------------------------------------------

bool isDateText(const QString& text, QDateTime& date) {
    // The parser works on UTF-8 bytes. date is written only after the text has parsed, so a caller
    // must not use it after a false return from the parser.
    const QByteArray utf8 = text.toUtf8();
    platform::dates::Parts p;
    if (!platform::dates::parseJet(utf8.constData(), utf8.size(), p)) return false;
    date = platform::dates::toDateTime(p);
    return date.isValid();
}

// Gives an invalid QDateTime for Null, and midnight for a date without a time. Values of other
// types are read as stored date text.
QDateTime dateOf(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return {};
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
    if (value.typeId() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
    return platform::storedToDateTime(value.toString());
}

bool endsWithLineEnd(const QString& text) {
    return text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'));
}

// Blanks removed at both ends; trailing line ends dropped, each time with the
// blanks before them.
QString trimmedText(const QString& text) {
    QString t = store_detail::Trim_blanks(text);
    while (endsWithLineEnd(t)) {
        // CR LF goes as one line end. "abc", blank, CR LF, blank, CR LF loses the last pair, the
        // blank before it, the other pair and the remaining blank, which leaves "abc".
        if (t.endsWith(kCrLf)) t.chop(2);
        else t.chop(1);
        t = store_detail::Trim_blanks(t);
    }
    return t;
}

QString dashes(const QString& name) {
    return QString(name.size(), QLatin1Char('-'));
}

QString reportDateText(const QDateTime& dt) {
    const QString sep = Locale_date_separator();
    return QLocale().toString(dt, QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yy HH:mm"));
}

// "dd/mmm/yy hh:nn" with the locale's separator and month names, straight
// from the stored date text (no time-zone work for each row).
class ItemDates {
public:
    // The separator and month names are fetched once for the whole export, not for each row.
    ItemDates() : separator_(Locale_date_separator()) {
        const QLocale locale;
        for (int m = 1; m <= 12; ++m) months_[m] = locale.monthName(m, QLocale::ShortFormat);
    }
    // "" when the text holds no date.
    QString text(const QVariant& stored) const {
        if (stored.isNull()) return {};
        const QByteArray bytes = stored.toString().toUtf8();
        platform::dates::Parts p;
        // The month is checked here because it indexes months_ below.
        if (!platform::dates::parseStored(bytes.constData(), bytes.size(), p) || p.month < 1 || p.month > 12) return {};
        // Pads to two digits and keeps the last two. With "/" and English month names, 5 March
        // 2024 at 9:07 becomes "05/Mar/24 09:07".
        auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')).right(2); };
        return two(p.day) + separator_ + months_[p.month] + separator_ + two(p.year % 100) + QLatin1Char(' ') +
               two(p.hour) + QLatin1Char(':') + two(p.minute);
    }

private:
    QString separator_;
    // Slot 0 stays empty, so a month's number is its index.
    QString months_[13];
};

// Decides by the SQL text alone, whatever its letter case. Such a query is treated as a list of
// categories, of which the exports read just the column cat.
bool isDistinctQuery(const QString& sql) {
    return sql.contains(QLatin1String("select distinct"), Qt::CaseInsensitive);
}

// Reads a query's rows through fixed field positions.
class Rows {
public:
    explicit Rows(const QString& sql) : rs_(store_detail::Session_db().openRecordset(sql)) {}
    bool atEnd() const { return rs_->eof(); }
    void next() { rs_->moveNext(); }
    int field(const QString& name) const { return rs_->fieldIndex(name); }
    QString text(int field) const {
        // A negative position reads as empty text, so callers can pass on a look-up result without
        // testing it.
        if (field < 0) return {};
        const QVariant v = rs_->value(field);
        return v.isNull() ? QString() : v.toString();
    }
    QVariant value(int field) const { return field < 0 ? QVariant() : rs_->value(field); }

private:
    std::unique_ptr<platform::Recordset> rs_;
};

// Holds the paths of the finished export files. Being a static inside a function, the list is
// created at its first use.
QStringList& exportFiles() {
    static QStringList files;
    return files;
}

// Expects the extension in lower case, as Export_extension passes it, because the set compares
// exactly. The result matters because the written file is handed on to be opened, where such an
// extension could start the text as a program.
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
    // Matches by name only, with a made-up file name such as "x.md", so no file has to exist. This
    // finds extensions the set does not list.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    // inherits() is also true for types derived from a listed one.
    for (const char* type : executable_types)
        if (mime.inherits(QString::fromLatin1(type))) return true;
    return false;
}

}  // namespace

namespace item_export_module {
void reset() {
    titleCounts() = TitleCounts();
    GLB_similar_item_indicator = false;
    // Forgets the paths without deleting the files; Remove_export_files does both.
    exportFiles().clear();
}
}  // namespace item_export_module
static const platform::ModuleReset itemExportReset{&item_export_module::reset};

// For the tests: how many title-count queries ran.
int Title_count_queries() {
    return titleCounts().queries;
}

// Day, month and two-digit year: 5 March 2024 gives "05/03/24" where the separator is "/".
QString Journal_date_text(const QDateTime& date) {
    const QString sep = Locale_date_separator();
    return date.toString(QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yy"));
}

// The cases are tried in order and the first that fits returns. Only an ordinary item reaches the
// end, where marks are put in front one after another: the date, then "^" or "~", then "+". An
// undated item "Milk" with content "2 l" and a similar title elsewhere becomes "+~Milk".
QString Format_item_line(const QString& title, const QString& content, const QVariant& date, int collection_slot,
                         bool as_reference) {
    // A title that already begins with ">" is not marked a second time.
    if (as_reference) return title.startsWith(QLatin1Char('>')) ? title : QStringLiteral("> ") + title;
    // A title that is itself a reference gets " !" when its target does not exist.
    if (title.startsWith(QLatin1Char('>'))) return Reference_exists(title) ? title : title + QStringLiteral(" !");
    if (content.startsWith(QLatin1Char('>')) && Reference_exists(First_text_line(content)))
        return title + QStringLiteral(" >");

    // In this slot the title holds the entry's date, and the line shows that date with the start
    // of the content. Content of 60 characters is cut to 50 and followed by "..."; a title that is
    // no date is shown by itself.
    if (collection_slot == 6) {
        QDateTime day;
        if (!isDateText(title, day)) return title;
        QString line = Journal_date_text(day) + QStringLiteral(" - ") + content.left(50);
        if (content.size() > 50) line += QStringLiteral("...");
        return First_line(line);
    }

    QString line = title;
    const QDateTime when = dateOf(date);
    if (when.isValid()) line = General_date_text(when) + QStringLiteral(" - ") + line;
    // A link takes "^" in place of the "~" for other content, so an item never carries both.
    if (content.left(5).compare(QLatin1String("LINK="), Qt::CaseInsensitive) == 0 || Is_url(content))
        line = QLatin1Char('^') + line;
    else if (!store_detail::Trim_blanks(content).isEmpty())
        line = QLatin1Char('~') + line;
    // The indicator is tested first, so no count query runs while it is off.
    if (GLB_similar_item_indicator && titleCount(title) > 1) line = QLatin1Char('+') + line;
    return line;
}

// Writes one of three reports under a date line: the collection names for empty SQL, a plain list
// of categories for a distinct query, otherwise the items under a heading for each map. Rows are
// taken in query order, so a map whose rows are not adjacent gets its heading again.
QString Items_report_text(const QString& sql, const QString& name) {
    QString t = QString(25, QLatin1Char(' ')) + reportDateText(platform::now()) + kCrLf;
    if (sql.isEmpty()) {
        t += kCrLf + QStringLiteral("TOP MAP") + kCrLf + QStringLiteral("-------") + kCrLf;
        for (int k = 1; k <= kCollectionSlots; ++k) t += QStringLiteral("-- ") + GLB_coll_name[k] + kCrLf;
        return t;
    }
    const bool distinct = isDistinctQuery(sql);
    if (distinct) t += kCrLf + name + kCrLf + dashes(name) + kCrLf;

    Rows rows(sql);
    const int f_cat = rows.field(QStringLiteral("cat"));
    if (distinct) {
        for (; !rows.atEnd(); rows.next()) t += QStringLiteral("-- ") + rows.text(f_cat) + kCrLf;
        return t;
    }
    const int f_collection = rows.field(QStringLiteral("collection"));
    const int f_title = rows.field(QStringLiteral("item_title"));
    const int f_content = rows.field(QStringLiteral("item_content"));
    const int f_expiry = rows.field(QStringLiteral("date_expiry"));
    const int f_ref = rows.field(QStringLiteral("date_ref"));
    const ItemDates dates;
    // Text ending in this has an empty line at its end. The loop before a heading adds line ends
    // until that is so, which separates the heading from the item above.
    const QString blank_line = kCrLf + kCrLf;
    // Spares a Collection_index call for every row. The key is the name as spelled, so another
    // letter case gets an entry of its own.
    QHash<QString, int> slot_of;  // collection name -> slot
    QString previous;
    bool first = true;
    for (; !rows.atEnd(); rows.next()) {
        const QString collection = rows.text(f_collection);
        const QString map_name = collection + QStringLiteral(": ") + rows.text(f_cat);
        if (first || map_name.compare(previous, Qt::CaseInsensitive) != 0) {
            while (!t.endsWith(blank_line)) t += kCrLf;
            t += map_name + kCrLf + dashes(map_name) + kCrLf;
        }
        first = false;
        previous = map_name;

        const QString title = trimmedText(rows.text(f_title));
        if (!t.endsWith(kCrLf)) t += kCrLf;
        auto slot_it = slot_of.constFind(collection);
        if (slot_it == slot_of.constEnd()) slot_it = slot_of.insert(collection, Collection_index(collection));
        const int slot = *slot_it;
        t += QStringLiteral("-- ");
        QString date;
        // Slots 1, 44 and 45 show the expiry date and slot 6 the reference date; the others show
        // none. An unreadable or Null date gives an empty text and is left out together with its
        // blank.
        if (slot == 1 || slot == 44 || slot == 45) date = dates.text(rows.value(f_expiry));
        else if (slot == 6) date = dates.text(rows.value(f_ref));
        if (!date.isEmpty()) t += date + QLatin1Char(' ');
        t += title + kCrLf;
        const QString content = trimmedText(rows.text(f_content));
        // Only the first line of the content is indented; further lines keep the start they have.
        if (!content.isEmpty()) t += QStringLiteral("   ") + content + kCrLf;
    }
    return t;
}

// Joins names or categories with commas, as in "Work, Home". Items without content are joined the
// same way by title, while an item with content forms a block of its own.
QString Items_clipboard_text(const QString& sql) {
    QString c;
    const QString comma = QStringLiteral(", ");
    if (sql.isEmpty()) {
        for (int k = 1; k <= kCollectionSlots; ++k) c += (c.isEmpty() ? QString() : comma) + GLB_coll_name[k];
        return c;
    }
    Rows rows(sql);
    const int f_cat = rows.field(QStringLiteral("cat"));
    if (isDistinctQuery(sql)) {
        for (; !rows.atEnd(); rows.next()) c += (c.isEmpty() ? QString() : comma) + rows.text(f_cat);
        return c;
    }
    const int f_title = rows.field(QStringLiteral("item_title"));
    const int f_content = rows.field(QStringLiteral("item_content"));
    for (; !rows.atEnd(); rows.next()) {
        const QString content = trimmedText(rows.text(f_content));
        // Ends the text so far before an item with content. After "A", an item "B" with content
        // "x" adds a comma and two line ends, then "B", a line end, "x" and two line ends.
        if (!c.isEmpty() && !content.isEmpty()) c += comma + kCrLf + kCrLf;
        const QString title = trimmedText(rows.text(f_title));
        if (!title.isEmpty()) {
            // The comma for an item with content was written above; this one serves an item that
            // has only a title.
            if (!c.isEmpty() && content.isEmpty()) c += comma;
            c += title;
        }
        if (!content.isEmpty()) c += kCrLf + content + kCrLf + kCrLf;
    }
    return c;
}

// Accepts 1 to 10 ASCII letters or digits after trimming, so "MD" gives "md". An empty text, one
// with a dot or slash such as ".md", or an extension of a program falls back to "txt". No path
// character can thus enter the file name.
QString Export_extension(const QString& editor_extension) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString ext = editor_extension.trimmed().toLower();
    if (!plain.match(ext).hasMatch() || runsAsProgram(ext)) return QStringLiteral("txt");
    return ext;
}

QString Write_export_file(const QString& text) {
    const QString folder = platform::privateTempFolder();
    if (folder.isEmpty())
        throw platform::Error(75, QStringLiteral("Path/File access error (no private temporary folder)"));
    // The six X are replaced when the file is created, which gives each export its own name while
    // the extension stays at the end.
    QTemporaryFile file(folder + QStringLiteral("/TMP.XXXXXX.") + Export_extension(GLB_editor_extension));
    // The file has to outlive this object, since it is opened after the function has returned.
    file.setAutoRemove(false);
    if (!file.open()) throw platform::Error(75, QStringLiteral("Path/File access error: ") + file.errorString());
    const QByteArray bytes = text.toUtf8();
    // flush() belongs to the test because write() may only fill a buffer, and a full disk would
    // show up later. The text is closed with one more line end.
    const bool written = file.write(bytes) == bytes.size() && file.write("\r\n", 2) == 2 && file.flush();
    const QString path = file.fileName();
    file.close();
    if (!written) {
        // A partly written file is deleted before the error is thrown, so only complete files
        // enter the list.
        QFile::remove(path);
        throw platform::Error(61, QStringLiteral("Disk full"));
    }
    exportFiles() << path;
    return path;
}

QStringList Export_files() {
    return exportFiles();
}

void Remove_export_files() {
    // The result of the removal is not looked at, and the list is emptied afterwards in either
    // case. as_const keeps the loop from detaching the shared list.
    for (const QString& f : std::as_const(exportFiles())) QFile::remove(f);
    exportFiles().clear();
}

void Print_items_to_text_file(const QString& sql, const QString& name) {
    Open_path_or_search(Write_export_file(Items_report_text(sql, name)));
}

void Copy_items_to_clipboard(const QString& sql, const QString& name) {
    Q_UNUSED(name);
    const QString c = Items_clipboard_text(sql);
    // The clipboard is filled first, so the text is there even when writing the file throws.
    platform::setClipboardText(c);
    Open_path_or_search(Write_export_file(c));
}

void Open_text_in_word_processor(const QString& text) {
    Open_path_or_search(Write_export_file(text));
}
