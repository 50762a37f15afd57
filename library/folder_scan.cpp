#include "library/folder_scan.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <deque>
#include <string>

#include "viewer/picture_file.h"

QString Folder_without_slash(const QString& folder) {
    QString f = folder;
    while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\')))) f.chop(1);
    return f;
}

QString Left_out_pictures_message(int count, const QString& place) {
    if (count <= 0) return QString();
    if (count == 1)
        return QStringLiteral("1 picture of ") + place +
               QStringLiteral(" has a name that is not valid text (UTF-8) and is left out; rename it first.");
    return QString::number(count) + QStringLiteral(" pictures of ") + place +
           QStringLiteral(" have names that are not valid text (UTF-8) and are left out; rename them first.");
}

// Reads the folder's entries straight from the system: one stat per entry,
// relative to the open folder, and no file-info objects. A folder of 10,000
// pictures is listed in a few milliseconds of the system's own time.
std::vector<FolderPicture> List_folder_pictures(const QString& folder, int max_count, bool* more, int* left_out) {
    if (more) *more = false;
    if (left_out) *left_out = 0;
    const QString f = Folder_without_slash(folder);
    struct Entry {
        QString name;
        QString key;  // the name in lower case: the listing's order
        QDateTime date;
    };
    std::vector<Entry> entries;
    const Open_folder dir = Open_folder_entries(QFile::encodeName(f));
    if (!dir) return {};
    const int dir_fd = ::dirfd(dir.get());
    while (const dirent* e = ::readdir(dir.get())) {
        if (e->d_name[0] == '.') continue;  // hidden, and "." and ".."
        const QString name = QFile::decodeName(e->d_name);
        if (!Is_picture_file_name(name)) continue;
        // A name the program cannot spell back (not in the system's encoding)
        // could not be opened: it is left out, and counted.
        if (QFile::encodeName(name) != e->d_name) {
            if (left_out) ++*left_out;
            continue;
        }
        // Links are followed: a link to a picture is listed, a broken one is not.
        struct stat st {};
        if (::fstatat(dir_fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        entries.push_back({name, name.toLower(), QDateTime::fromMSecsSinceEpoch(ms)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    if (static_cast<int>(entries.size()) > max_count) {
        if (more) *more = true;
        entries.resize(static_cast<size_t>(std::max(0, max_count)));
    }
    const QString prefix = f == QLatin1String("/") ? f : f + QLatin1Char('/');
    std::vector<FolderPicture> out;
    out.reserve(entries.size());
    for (Entry& e : entries) out.push_back({prefix + e.name, std::move(e.date)});
    return out;
}

QString Left_out_in_subfolders_message(const Left_out_count& left_out) {
    QStringList lines;
    if (left_out.pictures > 0)
        lines << Left_out_pictures_message(left_out.pictures, QStringLiteral("the folder and its subfolders"));
    if (left_out.folders == 1)
        lines << QStringLiteral("1 subfolder has a name that is not valid text (UTF-8) and is left out with its "
                                "pictures; rename it first.");
    else if (left_out.folders > 1)
        lines << QString::number(left_out.folders) +
                     QStringLiteral(" subfolders have names that are not valid text (UTF-8) and are left out with "
                                    "their pictures; rename them first.");
    return lines.join(QStringLiteral("\r\n"));
}

namespace {

struct Walk_entry {
    QString name;
    QString key;  // the name in lower case: the listing's order
    bool folder = false;
};

// The entries of one folder (hidden ones left out) that are folders (links
// to folders are not followed) or pictures (links followed, broken ones left
// out), by name ignoring case. Names that cannot be spelled back are counted.
// What the folder's listing tells of an entry's kind spares a stat of it; no
// other file is looked at.
std::vector<Walk_entry> Folder_tree_entries(const QString& folder, Left_out_count& left_out) {
    std::vector<Walk_entry> entries;
    const Open_folder dir = Open_folder_entries(QFile::encodeName(folder));
    if (!dir) return entries;
    const int dir_fd = ::dirfd(dir.get());
    while (const dirent* e = ::readdir(dir.get())) {
        if (e->d_name[0] == '.') continue;  // hidden, and "." and ".."
        const QString name = QFile::decodeName(e->d_name);
        bool is_folder = e->d_type == DT_DIR;
        if (!is_folder && e->d_type != DT_UNKNOWN && !Is_picture_file_name(name)) continue;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st {};
            if (::fstatat(dir_fd, e->d_name, &st, 0) != 0) continue;
            is_folder = S_ISDIR(st.st_mode);
            if (is_folder) {
                struct stat own {};
                if (::fstatat(dir_fd, e->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(own.st_mode)) continue;
            } else if (!S_ISREG(st.st_mode) || !Is_picture_file_name(name)) {
                continue;
            }
        } else if (!is_folder && e->d_type != DT_REG) {
            continue;
        }
        if (QFile::encodeName(name) != e->d_name) {
            if (is_folder) ++left_out.folders;
            else ++left_out.pictures;
            continue;
        }
        entries.push_back({name, name.toLower(), is_folder});
    }
    std::sort(entries.begin(), entries.end(), [](const Walk_entry& a, const Walk_entry& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return entries;
}

}  // namespace

void Walk_folder_tree(const QString& folder, const QString& filter, const std::function<void(const QString&)>& found,
                      const std::function<bool()>& go_on, Left_out_count* left_out) {
    Left_out_count ignored;
    Left_out_count& count = left_out ? *left_out : ignored;
    const QString wanted = filter.trimmed();
    std::deque<QString> queue{Folder_without_slash(folder)};
    while (!queue.empty()) {
        const QString current = queue.front();
        queue.pop_front();
        for (const Walk_entry& entry : Folder_tree_entries(current, count)) {
            if (!go_on()) return;
            const QString full = (current == QLatin1String("/") ? current : current + QLatin1Char('/')) + entry.name;
            if (entry.folder) {
                queue.push_back(full);
            } else if (Is_picture_file_name(full) && (wanted.isEmpty() || full.contains(wanted, Qt::CaseInsensitive))) {
                found(full);
            }
        }
    }
}

bool Has_subfolders(const QString& folder) {
    const QDir dir(Folder_without_slash(folder));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('.'))) return true;
    return false;
}

void Sort_folder_pictures(std::vector<FolderPicture>& pictures, bool by_date, bool descending) {
    if (by_date) {
        std::stable_sort(pictures.begin(), pictures.end(), [descending](const FolderPicture& a, const FolderPicture& b) {
            return descending ? a.date > b.date : a.date < b.date;
        });
        return;
    }
    // Each path is folded once, a character at a time as comparing ignoring
    // case folds it; the sort then compares plain text, where comparing
    // ignoring case would fold both paths at every comparison.
    std::vector<std::pair<std::u32string, size_t>> keys;
    keys.reserve(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::u32string key;
        for (const char32_t c : pictures[i].path.toUcs4()) key.push_back(QChar::toCaseFolded(c));
        keys.emplace_back(std::move(key), i);
    }
    std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
        return descending ? b.first < a.first : a.first < b.first;
    });
    std::vector<FolderPicture> sorted;
    sorted.reserve(pictures.size());
    for (const auto& key : keys) sorted.push_back(std::move(pictures[key.second]));
    pictures = std::move(sorted);
}
