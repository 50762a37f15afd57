/*
 * Keeps the picture viewer's shared globals consistent: it empties them on a reset, edits the
 * open-window lists, clears the slide list and looks after the private temporary folder. The open
 * lists are plain strings such as "|0001|0002", and adding, removing and testing an entry share
 * one search that matches whole tags only. GLB_tmp_pic links the folder functions: one sets it
 * once the folder exists, and the removal finds the folder through it.
 */
#include "viewer/viewer_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "frame/viewer_services.h"
#include "platform/error.h"
#include "platform/module_state.h"
#include "platform/paths.h"
#include "startup/hooks.h"
#include "viewer/picture_file.h"

namespace viewer_state_module {
void reset() {
    GLB_nf_count = GLB_nf2_count = GLB_fs_count = 0;
    GLB_nf_windows.clear();
    GLB_nf2_windows.clear();
    GLB_fs_windows.clear();
    GLB_keep_window = 0;
    GLB_pic_orig_width = GLB_pic_orig_height = GLB_pic_ratio = 0;
    GLB_pic_shown_width = GLB_pic_shown_height = 0;
    GLB_pic_window_top = GLB_pic_window_left = 0;
    GLB_jpeg_quality = 0;
    GLB_viewer_busy = GLB_skip_drag_over = false;
    GLB_last_window_kind.clear();
    GLB_fit_mode = false;
    GLB_handed_picture.reset();
    GLB_motion_on = false;
    GLB_motion_h_sense = GLB_motion_v_sense = 0;
    GLB_motion_h_deadline = GLB_motion_v_deadline = 0;
    GLB_drag_start_x = GLB_drag_start_y = 0;
    GLB_slide_show_on = GLB_reloading_sheet = GLB_black_open = false;
    GLB_deleted_files.clear();
    // Has to come before GLB_tmp_pic is cleared, since the removal takes the path from it.
    Remove_viewer_temp_folder();
    GLB_tmp_pic.clear();
    GLB_bring_sheet_to_front = nullptr;
    GLB_build_slide_show_from_folder = nullptr;
    GLB_run_slide_show_file = nullptr;
    GLB_build_and_show_thumbnails = nullptr;
    Clear_slide_list();
    GLB_slide_index = GLB_seen_count = 0;
    GLB_slide_history.fill(0);
    GLB_slide_history_pos = 0;
    GLB_backward = false;
    GLB_resume_index = 0;
    GLB_comments_visible = false;
    GLB_sort_descending = GLB_sort_by_datetime = GLB_stop_scan = false;
}
}  // namespace viewer_state_module

static const platform::ModuleReset viewerStateReset{&viewer_state_module::reset};

void Clear_slide_list() {
    // Only the entries in use are cleared, so the count must still hold its old value here and
    // drops to 0 after the loop. The kMaxSlides bound keeps the index inside the arrays.
    for (int i = 1; i <= GLB_slide_count && i <= kMaxSlides; ++i) {
        GLB_slide_paths[i].clear();
        GLB_slide_seen[i] = 0;
        GLB_slide_dates[i] = QDateTime();
    }
    GLB_slide_count = 0;
    GLB_slide_lines_beyond.clear();
}

QString Slot_tag(int slot) {
    return QStringLiteral("%1").arg(slot, 4, 10, QLatin1Char('0'));
}

namespace {
// Where the entry of the tag starts in the list; -1 when it is not there.
qsizetype entryAt(const QString& list, const QString& tag) {
    const QString entry = QLatin1Char('|') + tag;
    // A hit counts only when the list ends or a bar follows. In "|10000|1000", tag "1000" first
    // hits at 0, where another "0" follows, so the search goes on and returns 6.
    for (qsizetype at = list.indexOf(entry); at >= 0; at = list.indexOf(entry, at + 1)) {
        const qsizetype end = at + entry.size();
        if (end == list.size() || list.at(end) == QLatin1Char('|')) return at;
    }
    return -1;
}
}  // namespace

bool Open_list_contains(const QString& list, const QString& tag) {
    return entryAt(list, tag) >= 0;
}

void Open_list_add(QString& list, const QString& tag) {
    if (!Open_list_contains(list, tag)) list += QLatin1Char('|') + tag;
}

bool Open_list_remove(QString& list, const QString& tag) {
    const qsizetype at = entryAt(list, tag);
    if (at < 0) return false;
    // The extra 1 skips the entry's own bar: removing "0002" from "|0001|0002|0003" joins left(5)
    // and mid(10) into "|0001|0003".
    list = list.left(at) + list.mid(at + 1 + tag.size());
    return true;
}

QList<int> Open_list_slots(const QString& list) {
    QList<int> numbers;
    // The leading bar yields an empty first part, which is skipped; toInt reads base 10, so "0007"
    // gives 7.
    for (const QString& part : list.split(QLatin1Char('|'), Qt::SkipEmptyParts)) numbers << part.toInt();
    return numbers;
}

void Release_handed_picture() {
    GLB_handed_picture.reset();
    GLB_viewer_flag_b = false;
}

void Ensure_temp_folder() {
    // A folder that has vanished since it was made is replaced by a new one.
    if (!GLB_tmp_pic.isEmpty() && QFileInfo(GLB_tmp_pic).isDir()) return;
    QTemporaryDir dir(platform::privateTempFolder() + QStringLiteral("/tmp_pic-XXXXXX"));
    if (!dir.isValid())
        throw platform::Error(75, QStringLiteral("Path/File access error: ") + dir.errorString());
    // Without this the QTemporaryDir destructor would delete the folder on return.
    dir.setAutoRemove(false);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GLB_tmp_pic = dir.path();
}

void Remove_viewer_temp_folder() {
    if (GLB_tmp_pic.isEmpty()) return;
    const QFileInfo info(GLB_tmp_pic);
    // Only the folder this run made: a name of ours inside the private temporary folder.
    if (info.isDir() && info.fileName().startsWith(QLatin1String("tmp_pic-")))
        QDir(GLB_tmp_pic).removeRecursively();
}

void End_viewer() {
    Remove_viewer_temp_folder();
    End_program_now();
}
