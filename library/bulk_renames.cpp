#include "library/bulk_renames.h"

#include "library/file_renames.h"
#include "platform/dialogs.h"
#include "platform/twips.h"
#include "store/folder_chooser.h"
#include "store/session.h"
#include "store/utilities.h"
#include "store/view_protocol.h"

namespace {

void renameFiles(BulkRename kind, const QString& prompt, const QString& title) {
    GLB_selected_folder = Parent_dir_of_path(Parametro_da_registro(QStringLiteral("last_picture_file")));
    Show_folder_chooser();
    const QString folder = GLB_selected_folder;
    if (folder.isEmpty()) return;
    const QString text = Input_box(prompt, title, QString());
    if (text.isEmpty()) return;
    Set_hourglass(true);
    QStringList unspellable;
    const std::vector<PlannedRename> plan = Plan_bulk_rename(kind, Folder_file_names(folder, &unspellable), text);
    // Those of them the rename would have taken are told, not passed over.
    const int left_out = static_cast<int>(Plan_bulk_rename(kind, unspellable, text).size());
    const BulkRenameResult result = Do_bulk_rename(folder, plan);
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
    platform::msgBox(QString::number(result.renamed) + QStringLiteral(" files renamed."));
    if (!result.refused.isEmpty()) {
        // The first few by name, so the message stays on the screen however many were refused.
        constexpr int kNamed = 20;
        QStringList named = result.refused.mid(0, kNamed);
        for (QString& line : named)  // a long name keeps its start and its end (the cause)
            if (line.size() > 120) line = line.left(50) + QStringLiteral("...") + line.right(67);
        QString text = QString::number(result.refused.size()) + QStringLiteral(" files were not renamed:\n") +
                       named.join(QLatin1Char('\n'));
        if (result.refused.size() > kNamed)
            text += QStringLiteral("\nand ") + QString::number(result.refused.size() - kNamed) + QStringLiteral(" more");
        platform::msgBox(text);
    }
    if (left_out > 0) platform::msgBox(Left_out_files_message(left_out));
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
