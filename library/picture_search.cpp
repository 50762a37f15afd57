/*
 * Finds pictures below a folder by strings in their paths, and builds the texts shown around such
 * a search. Search_pictures walks the tree with a queue, sorts the entries of a folder and passes
 * a file through Is_search_picture and then Search_path_matches before reporting it. Results,
 * counts and the chance to stop go through three callbacks, run between the steps of the walk.
 * Nothing is kept from one call to the next.
 */
#include "library/picture_search.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include <sys/stat.h>

#include "library/folder_scan.h"

QString Search_question(const FindStrings& find, bool all_of, const QString& start_folder) {
    QString text = QStringLiteral("All gif/jpg/bmp files ");
    if (!(find[0] + find[1] + find[2]).isEmpty()) {
        const QString join = all_of ? QStringLiteral(" and ") : QStringLiteral(" or ");
        text += QStringLiteral(" whose names contain string in 'find 1'") + join + QStringLiteral("string in 'find 2'") +
                join + QStringLiteral("string in 'find 3' ");
    }
    text += QStringLiteral(" in directory \"") + start_folder +
            QStringLiteral("\" and all subdirectories will be searched. Proceed?");
    return text;
}

bool Search_path_matches(const QString& path, const FindStrings& find, bool all_of) {
    int used = 0, matched = 0;
    for (const QString& s : find) {
        // Trimming only decides whether the box counts. The string itself is looked for with its
        // blanks, so " cat" needs the blank in the path.
        if (s.trimmed().isEmpty()) continue;
        ++used;
        if (path.contains(s, Qt::CaseInsensitive)) ++matched;
    }
    if (used == 0) return true;
    // With "sea", "" and "2001", used is 2. A path holding just "sea" has matched 1, which is
    // enough for "or" but not for "and".
    return all_of ? matched == used : matched > 0;
}

bool Is_search_picture(const QString& name) {
    // A name shorter than four characters comes back whole and matches nothing. "x.jpeg" gives
    // "JPEG" without the dot, so it is not taken.
    const QString ext = name.right(4).toUpper();
    return ext == QLatin1String(".JPG") || ext == QLatin1String(".GIF") || ext == QLatin1String(".BMP");
}

QString Search_thumbnail_prefix(const FindStrings& find, bool all_of) {
    // Empty strings keep their "$": "cat" alone gives "search_or_cat$$_". The closing "_" matters
    // to Thumbnail_file_number, which reads the number after the last underscore.
    QString joined = find[0] + QLatin1Char('$') + find[1] + QLatin1Char('$') + find[2];
    for (QChar& c : joined)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('*') || c == QLatin1Char('?') ||
            c == QLatin1Char('[') || c == QLatin1Char(']') || c == QChar(0))
            c = QLatin1Char('_');
    return (all_of ? QStringLiteral("search_and_") : QStringLiteral("search_or_")) + joined + QLatin1Char('_');
}

QString Search_progress_text(const SearchCounts& c) {
    return QStringLiteral("directories searched: ") + QString::number(c.folders) + QStringLiteral("  --  files searched: ") +
           QString::number(c.entries) + QStringLiteral("  --  files found: ") + QString::number(c.found) +
           QLatin1Char(' ');
}

namespace {

enum class EntryKind { Folder, Link, Other };

// What an entry of a listed folder is, from the listing itself when the file
// system says (no look-up per file), else from the entry (not what a link
// points to).
EntryKind kindOf(const struct dirent& entry, const QByteArray& folder) {
    switch (entry.d_type) {
    case DT_DIR: return EntryKind::Folder;
    case DT_LNK: return EntryKind::Link;
    case DT_UNKNOWN: break;
    default: return EntryKind::Other;
    }
    struct stat st;
    const QByteArray path = folder + '/' + entry.d_name;
    // lstat looks at the link itself; stat would report its target and let linked folders into the
    // walk. An entry that cannot be examined counts as Other, so it is tested by name but never
    // gone into.
    if (::lstat(path.constData(), &st) != 0) return EntryKind::Other;
    if (S_ISLNK(st.st_mode)) return EntryKind::Link;
    return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

}  // namespace

bool Search_pictures(const QString& start_folder, const FindStrings& find, bool all_of,
                     const std::function<void(const QString&)>& found,
                     const std::function<void(const SearchCounts&)>& progress, const std::function<bool()>& stop) {
    SearchCounts counts;
    // Folders are walked by their names' bytes: a folder named in another
    // system's encoding (not UTF-8) is still gone into; only what is shown is
    // decoded, its bad bytes as the replacement character.
    struct Folder {
        QByteArray raw;
        QString shown;
    };
    std::deque<Folder> queue{{QFile::encodeName(start_folder), start_folder}};
    while (!queue.empty()) {
        Folder folder = queue.front();
        queue.pop_front();
        // Without its closing slash the name can be joined with "/" below. A start folder "/"
        // becomes empty here, so its entries get "/name", and listed puts the "/" back for
        // opening.
        if (folder.shown.endsWith(QLatin1Char('/'))) folder.shown.chop(1);
        if (folder.raw.endsWith('/')) folder.raw.chop(1);
        const QByteArray listed = folder.raw.isEmpty() ? QByteArray("/") : folder.raw;
        // Counted before opening, so an unreadable folder adds to the folders but not to the
        // entries.
        ++counts.folders;
        // Links are passed over (a link to a folder above would never end).
        // The entries are taken by name, ignoring case, as a folder lists them
        // to the user, not in the file system's own order.
        struct Entry {
            QByteArray raw;
            QString name;
            QString key;
            EntryKind kind;
        };
        std::vector<Entry> entries;
        {
            const Open_folder dir = Open_folder_entries(listed);
            if (!dir) continue;
            while (const struct dirent* entry = ::readdir(dir.get())) {
                const EntryKind kind = kindOf(*entry, listed);
                if (kind == EntryKind::Link) continue;
                const QString name = QFile::decodeName(entry->d_name);
                // The name is copied, as the next readdir may overwrite the entry.
                entries.push_back({QByteArray(entry->d_name), name, name.toLower(), kind});
            }
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            // "A.jpg" and "a.JPG" have equal keys. The bytes then decide, because std::sort
            // promises no order for equals.
            const int c = a.key.compare(b.key);
            return c != 0 ? c < 0 : a.raw < b.raw;
        });
        for (const Entry& entry : entries) {
            const EntryKind kind = entry.kind;
            if (stop && stop()) return false;
            // Queueing these two would send the walk back into the same folder or the one above,
            // without end.
            if (entry.raw == "." || entry.raw == "..") {
                if (progress) progress(counts);
                continue;
            }
            ++counts.entries;
            const QString& name = entry.name;
            // The whole path is tested, so a find string in a folder's name matches the pictures
            // below that folder.
            const QString path = folder.shown + QLatin1Char('/') + name;
            if (kind == EntryKind::Folder) {
                queue.push_back({folder.raw + '/' + entry.raw, path});
            } else if (Is_search_picture(name) && Search_path_matches(path, find, all_of)) {
                ++counts.found;
                if (found) found(path);
            }
            if (progress) progress(counts);
        }
    }
    return true;
}
