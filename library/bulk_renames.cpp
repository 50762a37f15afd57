#include "library/bulk_renames.h"

#include <QFileInfo>

#include "frame/folder_chooser.h"
#include "frame/view_protocol.h"
#include "library/file_renames.h"
#include "platform/dialogs.h"
#include "platform/twips.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

void renameFiles(BulkRename kind, const QString& prompt, const QString& title) {
    GLB_selected_folder = Parent_dir_of_path(Parametro_da_registro(QStringLiteral("last_picture_file")));
    Show_folder_chooser();
    const QString folder = GLB_selected_folder;
    if (folder.isEmpty()) return;
    const QString text = Input_box(prompt, title, QString());
    if (text.isEmpty()) return;
    Set_hourglass(true);
    QStringList skipped;
    // A folder that cannot be listed: none of its files can be met.
    const QFileInfo where(folder);
    if (!where.isDir() || !where.isReadable())
        skipped << folder + QStringLiteral(": the folder cannot be read");
    QStringList unspellable;
    const std::vector<PlannedRename> plan = Plan_bulk_rename(kind, Folder_file_names(folder, &unspellable), text);
    // Those of them the rename would have taken are told, not passed over.
    for (const PlannedRename& r : Plan_bulk_rename(kind, unspellable, text))
        skipped << r.from + QStringLiteral(": ") + Not_utf8_reason();
    const BulkRenameResult result = Do_bulk_rename(folder, plan);
    skipped = result.refused + skipped;
    // The folder's first name after the renames (the last new name after a
    // removal): where the next folder dialog starts.
    QString last;
    if (kind == BulkRename::RemoveString) {
        last = folder + QLatin1Char('/') + result.last_new_name;
    } else {
        const QStringList names = Folder_file_names(folder);
        last = folder + QLatin1Char('/') + (names.isEmpty() ? QString() : names.first());
    }
    Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), last);
    Set_hourglass(false);
    platform::msgBox(Bulk_rename_summary(result.renamed, skipped));
}

}  // namespace

void Add_string_to_file_names() {
    renameFiles(BulkRename::AddString, QStringLiteral("String to be added?"),
                QStringLiteral("Adding string to names of files in a given directory"));
}

void Remove_string_from_file_names() {
    renameFiles(BulkRename::RemoveString, QStringLiteral("String to removed?"),
                QStringLiteral("Removing string from names of files in a given directory"));
}

void Rename_files_to_sequence() {
    renameFiles(BulkRename::Sequence, QStringLiteral("String to be added?"),
                QStringLiteral("Renaming files to sequence numbers"));
}
