/*
 * Lists a folder's files, plans their new names, carries the plan out and words the result.
 * Plan_bulk_rename works on names alone and touches no file, so clashes and unusable names are met
 * in Do_bulk_rename, which checks each target as it reaches it. A refusal there is noted as a line
 * of text and does not stop the rest.
 */
#include "library/file_renames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "library/folder_scan.h"
#include "viewer/picture_file.h"

#include <sys/stat.h>

QStringList Folder_file_names(const QString& folder, QStringList* left_out) {
    if (left_out) {
        left_out->clear();
        // The folder's own listing, as QDir passes such names over without a word.
        const Open_folder dir = Open_folder_entries(QFile::encodeName(folder));
        const int dir_fd = dir ? ::dirfd(dir.get()) : -1;
        while (const dirent* e = dir ? ::readdir(dir.get()) : nullptr) {
            if (e->d_name[0] == '.') continue;
            const QString name = QFile::decodeName(e->d_name);
            // A valid name survives decoding and encoding unchanged; a bad byte has become the
            // replacement character and comes back as other bytes.
            if (QFile::encodeName(name) == e->d_name) continue;
            struct stat st {};
            if (::fstatat(dir_fd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) *left_out << name;
        }
        left_out->sort(Qt::CaseInsensitive);
    }
    return QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString Not_utf8_reason() { return QStringLiteral("the name is not valid text (UTF-8)"); }

QString Bulk_rename_summary(int renamed, const QStringList& skipped) {
    QString text = QString::number(renamed) + QStringLiteral(" files renamed.");
    if (skipped.isEmpty()) return text;
    text += QLatin1Char('\n') + QString::number(skipped.size()) +
            (skipped.size() == 1 ? QStringLiteral(" file skipped:") : QStringLiteral(" files skipped:"));
    // The first few, so the message stays on the screen however many there are.
    constexpr int kNamed = 20;
    for (QString line : skipped.mid(0, kNamed)) {
        // 50 characters, three dots and the last 67 make exactly 120.
        if (line.size() > 120) line = line.left(50) + QStringLiteral("...") + line.right(67);  // keeps the reason
        text += QLatin1Char('\n') + line;
    }
    if (skipped.size() > kNamed)
        text += QStringLiteral("\nand ") + QString::number(skipped.size() - kNamed) + QStringLiteral(" more");
    return text;
}

std::vector<PlannedRename> Plan_bulk_rename(BulkRename kind, const QStringList& names, const QString& text) {
    std::vector<PlannedRename> plan;
    // Every name starts with the empty string, so RemoveString would take off nothing and loop
    // forever.
    if (text.isEmpty()) return plan;
    int count = 0;
    for (const QString& name : names) {
        switch (kind) {
        case BulkRename::AddString:
            if (!name.contains(text, Qt::CaseInsensitive)) plan.push_back({name, text + name});
            break;
        case BulkRename::RemoveString:
            if (name.startsWith(text, Qt::CaseInsensitive)) {
                // With "ab", "ababc.jpg" becomes "c.jpg". A name made up of the string alone ends
                // empty, and Do_bulk_rename refuses it.
                QString to = name;
                while (to.startsWith(text, Qt::CaseInsensitive)) to = to.mid(text.size());
                plan.push_back({name, to});
            }
            break;
        case BulkRename::Sequence:
            if (Is_picture_file_name(name) && !name.contains(text, Qt::CaseInsensitive)) {
                // Counts the pictures taken, not the names seen, so names passed over leave no
                // gap. With "trip", the third one becomes trip0003.jpg; from 10000 on the number
                // has five digits.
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
        // Asked just before each rename, since earlier ones change the folder: taking off "x",
        // xa.jpg and xxa.jpg both aim at a.jpg, and the second is refused. A broken link counts as
        // existing too.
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
