/*
 * Turns a folder or a stored file name into the sheet on screen. Building a folder's files ends in
 * Open_thumbnail_file, which settles on an existing ".tnf" file, puts it in GLB_thumbnail_file and
 * the stored settings, and then has Reload_thumbnail_sheet load it. Both functions show the
 * hourglass through a local object, so an early return or an exception also takes it away.
 */
#include "library/thumbnail_opening.h"

#include <QFileInfo>

#include "frame/folder_chooser.h"
#include "frame/view_protocol.h"
#include "frame/viewer_services.h"
#include "library/thumbnail_files.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/twips.h"
#include "store/session.h"
#include "store/utilities.h"

void Build_and_show_thumbnails(const QString& folder) {
    Set_hourglass(false);
    if (!folder.isEmpty()) {
        GLB_selected_folder = folder;
    } else {
        GLB_selected_folder = Parent_dir_of_path(Parametro_da_registro(QStringLiteral("last_picture_file")));
        f_sel_dir chooser;
        chooser.exec();
    }
    if (GLB_selected_folder.isEmpty()) return;
    Set_hourglass(true);
    struct Normal {
        ~Normal() { Set_hourglass(false); }
    } normal;
    Build_thumbnail_list(GLB_selected_folder);
    Set_hourglass(false);
    Open_thumbnail_file(true);
    if (GLB_main_panel_open && GLB_show_last_thumbnail_file) GLB_show_last_thumbnail_file(GLB_thumbnail_file);
}

void Open_thumbnail_file(bool use_last) {
    const QString last = Parametro_da_registro(QStringLiteral("last_thumbnail_file"));
    const bool lastExists = !last.isEmpty() && QFileInfo(last).isFile();
    QString name;
    bool ask = !(use_last && lastExists);
    if (!ask) name = last;
    for (;;) {
        if (ask) {
            // The dialog starts at the last file, or in its folder when the file itself is gone.
            const QString start = lastExists ? last : Parent_dir_of_path(last);
            name = platform::dialogs().openFile(QStringLiteral("Select any thumbnail file"), start,
                                                QStringLiteral("Thumbnail file (*.tnf);;All files (*)"));
        }
        if (name.isEmpty()) return;
        if (name.right(4).compare(QLatin1String(".tnf"), Qt::CaseInsensitive) != 0) {
            platform::msgBox(QStringLiteral("Not a valid thumbnail file"));
            return;
        }
        if (QFileInfo(name).isFile()) break;
        platform::msgBox(QStringLiteral("File not found"));
        // From here on the user is asked; without this the loop would test the same missing name
        // again.
        ask = true;
    }
    // Stored before the sheet loads, so the next call with use_last finds this file.
    Scrivi_parametro_in_registro(QStringLiteral("last_thumbnail_file"), name);
    GLB_thumbnail_file = name;
    Set_hourglass(true);
    struct Normal {
        ~Normal() { Set_hourglass(false); }
    } normal;
    Reload_thumbnail_sheet();
}
