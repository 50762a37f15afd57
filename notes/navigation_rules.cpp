/*
 * Builds the lists and texts the navigation windows show, and walks folders for the file search.
 * The list functions take rows or categories and return new string lists, with addOnce dropping
 * repeats for the two category lists. The walk keeps its own queue and set of visited folders, and
 * reports through the add and step callbacks and the caller's counts. Those counts are added to
 * and not reset, so the caller decides where they start.
 */
#include "notes/navigation_rules.h"
#include "notes/note_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <deque>
#include <unordered_set>
#include <dirent.h>
#include <sys/stat.h>

QStringList Map_list_entries(const QList<Map_pair>& pairs, bool filter_on, const QString& filter) {
    QStringList out;
    out.reserve(pairs.size());
    for (const Map_pair& p : pairs) {
        if (p.cat.startsWith(QLatin1String("> "), Qt::CaseInsensitive)) continue;
        // The two parts are tested one by one, so a filter cannot match across the ": " between
        // them. An empty filter matches everything.
        if (filter_on && !p.cat.contains(filter, Qt::CaseInsensitive) &&
            !p.collection.contains(filter, Qt::CaseInsensitive))
            continue;
        out << p.collection + QStringLiteral(": ") + p.cat;
    }
    // Stable, so that lines differing only in letter case keep the order of their pairs. Equal
    // lines are not merged.
    std::stable_sort(out.begin(), out.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

QString Map_list_caption(int count) {
    return QStringLiteral("Maps - (found: %1)").arg(count);
}

namespace {
void addOnce(QStringList& list, QSet<QString>& seen, const QString& text) {
    // The lower-case form only serves the comparison; the list keeps the spelling met first.
    const QString key = text.toLower();
    if (seen.contains(key)) return;
    seen.insert(key);
    list << text;
}
}  // namespace

QStringList Chooser_category_entries(const QStringList& cats) {
    // The empty entry goes in directly and blank categories are skipped below, so there is just
    // one.
    QStringList out{QString()};
    QSet<QString> seen;
    for (const QString& c : cats) {
        const QString s = c.trimmed();
        if (!s.isEmpty()) addOnce(out, seen, s);
    }
    return out;
}

QStringList Create_map_category_entries(const QStringList& cats) {
    QStringList out{QString()};
    QSet<QString> seen;
    for (const QString& c : cats) {
        QString s = c.trimmed();
        // Takes one name off the front per round. "a, ,B,a" gives "a", skips the blank part, adds
        // "B" and drops the second "a". A trailing comma leaves an empty rest, which ends the
        // loop.
        while (!s.isEmpty()) {
            const int comma = s.indexOf(QLatin1Char(','));
            if (comma < 0) {
                addOnce(out, seen, s);
                break;
            }
            const QString part = s.left(comma).trimmed();
            if (!part.isEmpty()) addOnce(out, seen, part);
            s = s.mid(comma + 1).trimmed();
        }
    }
    return out;
}

QString Pad_export_text(const QDateTime& now, const QString& text) {
    // Letter case matters in this format: MM is the month, mm the minutes.
    return QString(25, QLatin1Char(' ')) + now.toString(QStringLiteral("dd/MM/yy hh:mm")) + QStringLiteral("\r\n") +
           Text_for_store(text) + QStringLiteral("\r\n");
}

QString File_search_status(int directories, int files, int found) {
    return QStringLiteral("directories searched: %1  --  files searched: %2  --  files or directories found: %3 ")
        .arg(directories)
        .arg(files)
        .arg(found);
}

QString File_search_question(const QString& search, const QString& start) {
    QString q = QStringLiteral("All files ");
    // Trimming only decides whether the clause appears; the search text itself is quoted with its
    // blanks.
    if (!search.trimmed().isEmpty())
        q += QStringLiteral("whose names contain the string \"") + search + QStringLiteral("\" which are ");
    q += QStringLiteral(" in directory \"") + start + QStringLiteral("\" and all subdirectories will be searched. Proceed?");
    return q;
}

bool Is_internet_link_file(const QString& path) {
    // Just the last four characters count, so "page.htm" matches but "page.html", which ends in
    // "html", does not.
    const QString tail = path.right(4);
    return tail.compare(QLatin1String(".url"), Qt::CaseInsensitive) == 0 ||
           tail.compare(QLatin1String(".htm"), Qt::CaseInsensitive) == 0;
}

bool Walk_file_search(const QString& start, const QString& search, bool include_dir_names,
                      const std::function<void(const QString& found)>& add,
                      const std::function<bool(const File_search_counts&)>& step, File_search_counts& counts) {
    struct Node_id {
        dev_t dev;
        ino_t ino;
        bool operator==(const Node_id& o) const { return dev == o.dev && ino == o.ino; }
    };
    struct Node_hash {
        // Two folders with the same hash are still told apart by operator==, so a collision costs
        // time but loses no folder.
        size_t operator()(const Node_id& n) const { return std::hash<quint64>()(quint64(n.dev) * 1000003u ^ quint64(n.ino)); }
    };
    std::unordered_set<Node_id, Node_hash> seen;
    auto firstVisit = [&](const QByteArray& dir) {
        struct stat st {};
        // stat follows links, so a link and its target give the same device and inode; this is
        // what ends a loop of links. A folder that stat cannot reach is skipped before it is
        // counted.
        if (::stat(dir.constData(), &st) != 0) return false;
        return seen.insert(Node_id{st.st_dev, st.st_ino}).second;
    };
    // Folders are walked by their names' bytes: a name that is not UTF-8 (from
    // another system, an old archive) is still listed and gone into; only
    // what is shown is decoded.
    std::deque<QByteArray> queue;
    QByteArray root = QFile::encodeName(start);
    // Drops one closing slash, since prefix adds its own: "/home/" becomes "/home" and then
    // "/home/" again. The root "/" stays as it is.
    if (root.size() > 1 && root.endsWith('/')) root.chop(1);
    queue.push_back(root);
    while (!queue.empty()) {
        const QByteArray d = queue.front();
        queue.pop_front();
        if (!firstVisit(d)) continue;
        const QByteArray prefix = d == "/" ? d : d + '/';
        const QString shown = QFile::decodeName(prefix);
        // The whole path is tested, not just the last name, so below a matching folder the
        // subfolders match too. The closing slash is added only to the result.
        if (QFile::decodeName(d).contains(search, Qt::CaseInsensitive)) add(shown);
        ++counts.directories;
        DIR* listing = ::opendir(d.constData());
        if (!listing) {
            // The folder is already counted in directories as well. step still runs, so the caller
            // can stop here too.
            ++counts.unreadable;
            if (!step(counts)) return false;
            continue;
        }
        bool go_on = true;
        while (const dirent* entry = ::readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (name.startsWith('.')) continue;  // ".", ".." and hidden entries
            const QByteArray full_bytes = prefix + name;
            bool is_dir = entry->d_type == DT_DIR;
            // readdir reports a link as a link; stat then gives the type of its target, so a link
            // to a folder is queued like a folder.
            if (entry->d_type != DT_DIR && entry->d_type != DT_REG) {
                // A link, or a file system that does not tell the type.
                struct stat st {};
                if (::stat(full_bytes.constData(), &st) != 0) continue;  // a link to nothing
                is_dir = S_ISDIR(st.st_mode);
                if (!is_dir && !S_ISREG(st.st_mode)) continue;           // devices, pipes, sockets
            }
            // Counts folders too; a folder's own name is not tested here but when it leaves the
            // queue.
            ++counts.files;
            const QString file_name = QFile::decodeName(name);
            if (is_dir) {
                queue.push_back(full_bytes);
            } else if (include_dir_names ? (shown + file_name).contains(search, Qt::CaseInsensitive)
                                         : file_name.contains(search, Qt::CaseInsensitive)) {
                add(shown + file_name);
            }
            if (!step(counts)) {
                // Leaves by a flag instead of returning, so that closedir still runs.
                go_on = false;
                break;
            }
        }
        ::closedir(listing);
        // One more step per folder, so that a folder without visible entries also reports and can
        // be stopped.
        if (!go_on || !step(counts)) return false;
    }
    return true;
}
