#include "library/folder_scan.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <deque>

#include "viewer/picture_file.h"

QString Folder_without_slash(const QString& folder) {
    QString f = folder;
    while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\')))) f.chop(1);
    return f;
}

std::vector<FolderPicture> List_folder_pictures(const QString& folder, int max_count, bool* more) {
    if (more) *more = false;
    const QString f = Folder_without_slash(folder);
    const QDir dir(f);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    std::vector<FolderPicture> out;
    for (const QFileInfo& info : entries) {
        if (!Is_picture_file_name(info.fileName())) continue;
        if (static_cast<int>(out.size()) >= max_count) {
            if (more) *more = true;
            break;
        }
        out.push_back({(f == QLatin1String("/") ? f : f + QLatin1Char('/')) + info.fileName(), info.lastModified()});
    }
    return out;
}

void Walk_folder_tree(const QString& folder, const QString& filter, const std::function<void(const QString&)>& found,
                      const std::function<bool()>& go_on) {
    const QString wanted = filter.trimmed();
    std::deque<QString> queue{Folder_without_slash(folder)};
    while (!queue.empty()) {
        const QString current = queue.front();
        queue.pop_front();
        const QFileInfoList entries =
            QDir(current).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& info : entries) {
            if (!go_on()) return;
            const QString full = (current == QLatin1String("/") ? current : current + QLatin1Char('/')) + info.fileName();
            if (info.isDir()) {
                if (!info.isSymLink()) queue.push_back(full);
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
    } else {
        std::stable_sort(pictures.begin(), pictures.end(), [descending](const FolderPicture& a, const FolderPicture& b) {
            const int c = a.path.compare(b.path, Qt::CaseInsensitive);
            return descending ? c > 0 : c < 0;
        });
    }
}
