// The slide-show window's commands on the shown picture file and on the slide
// list as a file: delete, copy to the clipboard, edit and reload when
// edited, open in a picture window (also to crop), save a copy, restore, and
// save the list as a slide-show file.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>

#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "library/picture_deleting.h"
#include "library/slide_show_file.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/services.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"
#include "viewer/picture_file.h"
#include "viewer/registries.h"
#include "viewer/slide_show_window.h"
#include "viewer/viewer_state.h"

namespace {
QWidget* mainPanel() {
    View* panel = GLB_main_panel_open ? Single_view(ViewKind::MainPanel) : nullptr;
    return panel ? panel->window() : nullptr;
}
}  // namespace

void form_fs::Delete_picture() {
    QWidget* main = GLB_mdi_loaded ? Main_window_face().window() : nullptr;
    try {
        if (main) main->hide();
        if (QWidget* panel = mainPanel()) panel->hide();
        const platform::Answer answer =
            platform::msgBox(QStringLiteral("Do you really want to delete file ") + fs_path + QLatin1Char('?'),
                             platform::Buttons::YesNo, platform::Icon::Exclamation,
                             QStringLiteral("Deleting last picture"), 2);
        if (main) main->show();
        if (answer != platform::Answer::Yes) {
            activateWindow();
            setFocus();
            return;
        }
        if (QWidget* panel = mainPanel()) panel->show();
        activateWindow();
        setFocus();
        // To the desktop's Trash (else an error, the picture staying); the
        // path joins the deleted files and the slide list passes over it.
        Delete_picture_file(fs_path);
        fs_path.clear();
        GLB_pic_file.clear();
        Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), QString());
        if (Shows_slides() && GLB_slide_index >= 1 && GLB_slide_index <= GLB_slide_count) {
            GLB_slide_seen[GLB_slide_index] = 1;
            GLB_slide_paths[GLB_slide_index].clear();
        }
        Advance_manually();
    } catch (const std::exception& e) {
        if (main && !main->isVisible()) main->show();
        Show_error(e);
        Advance_manually();
    }
}

void form_fs::Copy_to_clipboard() {
    Set_slide_pointer(true);
    QGuiApplication::clipboard()->clear();
    if (Picture1->picture) QGuiApplication::clipboard()->setImage(Picture1->picture->full());
    Set_slide_pointer(false);
}

void form_fs::edit_last_picture(const QString& path) {
    if (GLB_picture_editor.isEmpty() || !Path_exist(GLB_picture_editor)) {
        platform::msgBox(QStringLiteral("Path of picture editor is wrong."));
        return;
    }
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        platform::shell().startProgram(GLB_picture_editor, {path});
        return;
    }
    platform::msgBox(QStringLiteral("No last picture found."));
}

void form_fs::Reload_if_edited() {
    if (fs_loading || unloaded_) return;
    if (fs_path.isEmpty() || !fs_file_time.isValid() || !QFileInfo::exists(fs_path)) return;
    if (QFileInfo(fs_path).lastModified() != fs_file_time) {
        m_refresh_picture_Click();
        fs_file_time = QDateTime();
    }
}

void form_fs::Open_normal_view_keeping_this() {
    Stop_advance();
    GLB_pic_shown_height = Picture1->Height();
    GLB_pic_shown_width = Picture1->Width();
    GLB_drag_start_x = GLB_drag_start_y = 0;
    GLB_handed_picture = Picture1->picture;
    GLB_viewer_flag_b = static_cast<bool>(GLB_handed_picture);
    Open_picture_in_viewer(fs_path, true);
    if (!unloaded_) lower();
}

void form_fs::Crop_picture() {
    GLB_keep_window = Tag.toInt();
    Open_normal_view_keeping_this();
}

void form_fs::Save_file_as() {
    ::Copy_file_as(fs_path);
}

void form_fs::Restore_picture() {
    if (Restore_original_picture(fs_path)) m_refresh_picture_Click();
}

void form_fs::Save_slide_show_file_as() {
    const QString start = Parent_dir_of_path(fs_path.isEmpty() ? GLB_pic_file : fs_path) + QStringLiteral("/_slide_show.ssf");
    // The save dialog asks before replacing an existing file.
    const QString chosen =
        platform::dialogs().saveFile(QStringLiteral("Save slide show file as"), start, QStringLiteral("Slide show file (*.ssf)"));
    if (chosen.isEmpty()) return;
    if (Write_slide_show_file(chosen)) {
        // The saved file is the show's file from now on: the end of the show writes it again.
        GLB_slide_show_file = chosen;
        GLB_ssf_named_by_user = true;
    }
}

bool form_fs::Write_slide_show_file(const QString& path) {
    try {
        QStringList lines;
        for (int i = 1; i <= GLB_slide_count; ++i)
            if (!GLB_slide_paths[i].isEmpty())
                lines << GLB_slide_paths[i] + (GLB_slide_seen[i] ? QStringLiteral("|1") : QStringLiteral("|0"));
        lines << GLB_slide_lines_beyond;
        lines << Slide_show_key_lines(GLB_slide_index, GLB_random != 0, GLB_autom != 0, GLB_interval, GLB_comments_visible);
        Write_text_file_lines(path, lines);
        return true;
    } catch (const std::exception& e) {
        Show_error(e);
        return false;
    }
}
