// The picture window's neighbours in its folder, the reload when its file
// changed, the reload in place, the popup menu and full screen on black.
#include <QCursor>
#include <QFileInfo>

#include "frame/main_window_face.h"
#include "frame/viewer_services.h"
#include "platform/dialogs.h"
#include "store/globals.h"
#include "store/utilities.h"
#include "viewer/picture_file.h"
#include "viewer/picture_window.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"

void form_nf::Open_next_previous_picture(bool forward) {
    if (!nf_folder_list_built) {
        // The window's own list: no slide show and no other window sees it.
        const QStringList list = Picture_folder_list(Parent_dir_of_path(nf_path));
        int found = -1;
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i).compare(nf_path, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        if (found < 0) {
            const QString canonical = QFileInfo(nf_path).canonicalFilePath();
            for (int i = 0; i < list.size() && found < 0; ++i)
                if (!canonical.isEmpty() && QFileInfo(list.at(i)).canonicalFilePath() == canonical) found = i;
        }
        if (found < 0) {
            platform::msgBox(QStringLiteral("File not found"));
            return;
        }
        nf_folder_list = list;
        nf_folder_pos = found + 1;
        nf_folder_list_built = true;
    }
    const int count = static_cast<int>(nf_folder_list.size());
    if (forward) nf_folder_pos = nf_folder_pos + 1 > count ? 1 : nf_folder_pos + 1;
    else nf_folder_pos = nf_folder_pos - 1 < 1 ? count : nf_folder_pos - 1;
    nf_path = nf_folder_list.at(nf_folder_pos - 1);
    Refresh_picture();
}

void form_nf::Check_file_changed() {
    if (nf_loading || unloaded_ || nf_path.isEmpty() || !nf_file_time.isValid() || !Path_exist(nf_path)) return;
    if (QFileInfo(nf_path).lastModified() != nf_file_time) {
        Refresh_picture();
        nf_file_time = QDateTime();
    }
}

void form_nf::Reload_in_place() {
    // The load takes this window's own slot again.
    const int own = Tag.toInt();
    const int newest = GLB_nf_count;
    GLB_nf_count = own;
    Form_Load();
    // The counter never goes down: the next new window takes the next free slot.
    GLB_nf_count = std::max(newest, GLB_nf_count);
}

void form_nf::Show_picture_popup() {
    m_zedozada_main_panel->setVisible(!GLB_mdi_loaded);
    m_save_in_jpeg_format->setVisible(nf_path.right(4).compare(QLatin1String(".jpg"), Qt::CaseInsensitive) != 0 &&
                                      !nf_cropped && !nf_refitted);
    m_save_jpeg_resized->setVisible(nf_fitted || nf_refitted);
    m_save_cropped_image_as->setVisible(nf_cropped);
    m_popup->popup(QCursor::pos());
}

void form_nf::Show_full_screen_on_black(bool close) {
    GLB_pic_window_left = Left() + GLB_win_margin_width2;
    GLB_pic_window_top = Top() + GLB_win_margin_height2;
    GLB_pic_shown_height = Imagex->Height();
    GLB_pic_shown_width = Imagex->Width();
    nf_drag_x = nf_drag_y = 0;
    GLB_handed_picture = Imagex->picture;
    GLB_viewer_flag_b = static_cast<bool>(GLB_handed_picture);
    // The show acts on this window's file (delete, edit, crop), not on the
    // picture another window loaded last.
    GLB_pic_file = nf_path;
    if (!New_slide_show_window(true)) return;
    if (close) Unload();
}
