/*
 * Answers the questions asked about a database path before and during its opening, and makes the
 * compacted copy beside it. Links are resolved to the real file, the path's length and permissions
 * are tested, and the tables are compared with the item store's before anything is written. The
 * copy goes to a random working name, and a Compacted_copy owns that file until its path is
 * emptied or moved away. The one state kept between calls is the name the user gave the database,
 * which counts only while it still leads to GLB_db_path.
 */
#include "startup/database_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/module_state.h"
#include "store/session.h"
#include "store/utilities.h"

namespace database_file_module {
void reset() { GLB_db_named_path.clear(); }
}  // namespace database_file_module
static const platform::ModuleReset databaseFileReset{&database_file_module::reset};

// Emptying the source's path passes on the duty to remove the file; otherwise the source's
// destructor would delete the copy just handed over.
Compacted_copy::Compacted_copy(Compacted_copy&& other) noexcept
    : path(std::exchange(other.path, QString())), open_elsewhere(std::move(other.open_elsewhere)) {}

Compacted_copy& Compacted_copy::operator=(Compacted_copy&& other) noexcept {
    if (this != &other) {
        // Takes over the copy held so far, so that leaving this block removes its files. Without
        // it the old working file would stay on disk once path is overwritten.
        Compacted_copy dropped(std::move(*this));
        path = std::exchange(other.path, QString());
        open_elsewhere = std::move(other.open_elsewhere);
    }
    return *this;
}

// An empty path owns nothing. The results of unlink are ignored, as the journal is often not
// there. A future obtained from std::async, destroyed after this body, waits for its thread to
// end.
Compacted_copy::~Compacted_copy() {
    if (path.isEmpty()) return;
    ::unlink(QFile::encodeName(path).constData());
    ::unlink(QFile::encodeName(path + QStringLiteral("-journal")).constData());
}

Compacted_copy Write_compacted_copy(platform::Database& holder, const QString& db_path) {
    const QString path = Working_file_name(db_path);
    // Opened meanwhile, before the lock kept it out: asked once the copy is
    // written, answered while it is checked and flushed.
    std::future<bool> open_elsewhere;
    holder.writeCopy(path, [&] { open_elsewhere = Open_elsewhere_asked(db_path); });
    Compacted_copy copy;
    copy.path = path;
    copy.open_elsewhere = std::move(open_elsewhere);
    return copy;
}

QString Working_file_name(const QString& db_path) {
    for (;;) {
        // The mask keeps 48 bits, which in base 36 take at most 10 characters (36^9 < 2^48 <
        // 36^10). With the dot and ".tmp-journal" that makes the 23 bytes counted below
        // kLongestSideEnding.
        const QString name = db_path + QLatin1Char('.') +
                             QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffffull, 36) +
                             QStringLiteral(".tmp");
        if (!Name_exists(name)) return name;
    }
}

platform::Error Not_our_database(const QString& db_path) {
    return platform::Error(platform::kErrNotADatabase, QStringLiteral("The file '") + File_name_of_path(db_path) +
                                                           QStringLiteral("' is not a database of this program or is damaged."));
}

// Only names are compared, without regard to case; extra tables and fields are accepted, and field
// types are not looked at. The first missing name raises the error.
void Check_database_shape(platform::Database& db) {
    struct Table {
        const char* name;
        QStringList fields;
    };
    static const Table kTables[] = {
        {"repos",
         {QStringLiteral("item_nr"), QStringLiteral("collection"), QStringLiteral("cat"), QStringLiteral("mark"),
          QStringLiteral("item_id"), QStringLiteral("seq"), QStringLiteral("item_title"), QStringLiteral("item_content"),
          QStringLiteral("date_expiry"), QStringLiteral("date_remind"), QStringLiteral("date_notified")}},
        {"cat_seq", {QStringLiteral("collection"), QStringLiteral("cat"), QStringLiteral("seq")}},
        {"gen_params", {QStringLiteral("param"), QStringLiteral("value")}},
        {"map_params", {QStringLiteral("colcat"), QStringLiteral("param"), QStringLiteral("value")}},
    };
    for (const Table& t : kTables) {
        const QString table = QString::fromLatin1(t.name);
        if (!db.tableExists(table)) throw Not_our_database(db.path());
        const QStringList have = db.fieldNames(table);
        for (const QString& field : t.fields)
            if (!have.contains(field, Qt::CaseInsensitive)) throw Not_our_database(db.path());
    }
}

bool Name_exists(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    struct stat st;
    // lstat does not follow a link, so a link to nothing still counts as a name that is taken.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString Database_file_of(const QString& path) {
    if (path.isEmpty()) return path;
    const QFileInfo info(path);
    // Only the last part of the path is tested: a plain file reached through a linked folder keeps
    // its path as given.
    if (!info.isSymLink()) return path;
    const QString real = info.canonicalFilePath();  // "" for a link to nothing
    return real.isEmpty() ? path : real;
}

QString Database_path_shown() {
    if (GLB_db_named_path.isEmpty() || GLB_db_named_path == GLB_db_path || GLB_db_path.isEmpty()) return GLB_db_path;
    // The link may have been removed or turned elsewhere since the opening:
    // then the file itself is the name.
    return Database_file_of(GLB_db_named_path) == GLB_db_path ? GLB_db_named_path : GLB_db_path;
}

std::future<bool> Open_elsewhere_asked(const QString& db_path) {
    try {
        // The path is captured by value because the thread may outlive this call and the caller's
        // string.
        return std::async(std::launch::async, [db_path] { return platform::Database::openByAnotherProcess(db_path); });
    } catch (const std::system_error&) {
        std::promise<bool> answer;  // no thread to be had: the answer now
        answer.set_value(platform::Database::openByAnotherProcess(db_path));
        return answer.get_future();
    }
}

namespace {
// The longest ending the program gives a file beside the database: a
// backup's password copy with its journal. A working copy,
// "<db>.<10 letters or digits>.tmp-journal", takes 23.
constexpr int kLongestSideEnding = 26;  // ".old.old.old.pwtmp-journal"
// The database engine opens no file whose path is longer than this.
constexpr long kEnginePathMax = 512;

// A limit of the file system that holds the folder, else the usual one.
long folderLimit(const QByteArray& folder, int name, long usual) {
    errno = 0;
    // pathconf gives -1 both when there is no limit and when it fails, as for a missing folder;
    // the usual limit serves for either.
    const long v = ::pathconf(folder.constData(), name);
    return v > 0 ? v : usual;
}
}  // namespace

// Sizes are counted in encoded bytes, not characters, so an accented letter may count twice. With
// a name limit of 255, a name of 229 bytes passes (229 + 26 = 255) and one of 230 is refused; with
// the engine's 512, a whole path may have 486.
QString Long_name_reason(const QString& db_path) {
    const QFileInfo info(db_path);
    const QByteArray name = QFile::encodeName(info.fileName());
    const QByteArray whole = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const long name_max = folderLimit(folder, _PC_NAME_MAX, NAME_MAX);
    // Less the closing zero; the engine's limit when it is the lower.
    const long path_max = std::min(folderLimit(folder, _PC_PATH_MAX, PATH_MAX) - 1, kEnginePathMax);
    // What is too long, said alike for the name and the whole path.
    const auto tooLong = [](const char* what, qsizetype size, long max, const char* allows) {
        // Each arg() fills every place of the lowest number left, so the calls below must keep the
        // order %1 to %6.
        return QStringLiteral("its %1 is %2 bytes long, and the files written beside it (its journal, its "
                              "compacted copy, its backups) need %1s %3 bytes longer, past the %4 bytes that %5; "
                              "a %1 of at most %6 bytes can be used")
            .arg(QLatin1String(what))
            .arg(size)
            .arg(kLongestSideEnding)
            .arg(max)
            .arg(QLatin1String(allows))
            .arg(max - kLongestSideEnding);
    };
    if (name.size() + kLongestSideEnding > name_max)
        return tooLong("name", name.size(), name_max, "the file system allows");
    if (whole.size() + kLongestSideEnding > path_max)
        return tooLong("path", whole.size(), path_max, "the file system and the database engine allow");
    return {};
}

QString Unwritable_reason(const QString& db_path) {
    if (QString reason = Long_name_reason(db_path); !reason.isEmpty()) return reason;
    return Unwritable_file_reason(db_path);
}

QString Unwritable_file_reason(const QString& db_path) {
    const QByteArray file = QFile::encodeName(db_path);
    if (::access(file.constData(), W_OK) != 0)
        return QStringLiteral("the file cannot be written (") + QString::fromLocal8Bit(std::strerror(errno)) +
               QLatin1Char(')');
    const QByteArray folder = QFile::encodeName(QFileInfo(db_path).absolutePath());
    // Creating or removing a file in a folder needs both the right to write it and the right to
    // pass through it.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("its folder cannot be written (") + QString::fromLocal8Bit(std::strerror(errno)) +
               QLatin1Char(')');
    return {};
}

// The first bar divides the text and later ones stay in the map name: "/a/b.db | Home" gives
// "/a/b.db" and "Home". Without a bar, map is emptied, so no earlier value survives in it.
QString Database_on_command_line(const QString& command, QString* map) {
    const QString text = command.trimmed();
    const int bar = static_cast<int>(text.indexOf(QLatin1Char('|')));
    if (map) *map = bar >= 0 ? text.mid(bar + 1).trimmed() : QString();
    return bar >= 0 ? text.left(bar).trimmed() : text;
}
