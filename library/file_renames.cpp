#include "library/file_renames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "viewer/picture_file.h"

QStringList Folder_file_names(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

std::vector<PlannedRename> Plan_bulk_rename(BulkRename kind, const QStringList& names, const QString& text) {
    std::vector<PlannedRename> plan;
    if (text.isEmpty()) return plan;
    int count = 0;
    for (const QString& name : names) {
        switch (kind) {
        case BulkRename::AddString:
            if (!name.contains(text, Qt::CaseInsensitive)) plan.push_back({name, text + name});
            break;
        case BulkRename::RemoveString:
            if (name.startsWith(text, Qt::CaseInsensitive)) {
                QString to = name;
                while (to.startsWith(text, Qt::CaseInsensitive)) to = to.mid(text.size());
                plan.push_back({name, to});
            }
            break;
        case BulkRename::Sequence:
            if (Is_picture_file_name(name) && !name.contains(text, Qt::CaseInsensitive)) {
                ++count;
                plan.push_back({name, text + QStringLiteral("%1").arg(count, 4, 10, QLatin1Char('0')) + name.right(4)});
            }
            break;
        }
    }
    return plan;
}

BulkRenameResult Do_bulk_rename(const QString& folder, const std::vector<PlannedRename>& plan) {
    BulkRenameResult result;
    const QDir dir(folder);
    for (const PlannedRename& r : plan) {
        auto refuse = [&](const QString& why) { result.refused << r.from + QStringLiteral(" -> ") + r.to + QStringLiteral(": ") + why; };
        if (r.to.isEmpty()) {
            refuse(QStringLiteral("the new name would be empty"));
            continue;
        }
        if (r.to.contains(QLatin1Char('/'))) {
            refuse(QStringLiteral("a name cannot hold \"/\""));
            continue;
        }
        const QString from = dir.filePath(r.from), to = dir.filePath(r.to);
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
            refuse(QStringLiteral("a file of that name exists"));
            continue;
        }
        QFile file(from);
        if (!file.rename(to)) {
            refuse(file.errorString());
            continue;
        }
        ++result.renamed;
        result.last_new_name = r.to;
    }
    return result;
}
