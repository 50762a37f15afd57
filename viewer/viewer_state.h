#pragma once
// The image viewer's shared state: the variables that more than one viewer
// window or procedure uses, the open lists of its window kinds, its private
// temporary folder and the end of the viewer. The variables that the item
// store and start-up also read live in frame/viewer_services.h
// (GLB_pic_file, GLB_viewer_flag_a/_b, GLB_main_panel_open, the frame
// allowances, ...); GLB_sheet_open in frame/view_registry.h;
// GLB_selected_folder in frame/view_protocol.h.

#include <QString>
#include <QStringList>
#include <QDateTime>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class PictureData;

// ---- Window registries: creation counters and open lists ---------------------
// A counter is the slot of the newest window of its kind: it never goes down
// and never runs out. An open list holds one entry "|" + slot (at least four
// digits) per open window, in the order the windows were loaded.
inline int GLB_nf_count = 0;
inline int GLB_nf2_count = 0;
inline int GLB_fs_count = 0;
inline QString GLB_nf_windows;
inline QString GLB_nf2_windows;
inline QString GLB_fs_windows;

// The slot as a window's Tag: "0007".
QString Slot_tag(int slot);
bool Open_list_contains(const QString& list, const QString& tag);
void Open_list_add(QString& list, const QString& tag);
// Removes the entry of the tag; false when the list does not hold it.
bool Open_list_remove(QString& list, const QString& tag);
// The slots of the list, in order.
QList<int> Open_list_slots(const QString& list);

// ---- The picture being shown ----------------------------------------------
inline int GLB_keep_window = 0;
inline double GLB_pic_orig_width = 0;   // twips
inline double GLB_pic_orig_height = 0;
inline double GLB_pic_ratio = 0;        // width over height
inline double GLB_pic_shown_width = 0;  // 0: none recorded
inline double GLB_pic_shown_height = 0;
inline double GLB_pic_window_top = 0;
inline double GLB_pic_window_left = 0;
inline int GLB_jpeg_quality = 0;
inline bool GLB_viewer_busy = false;
inline bool GLB_skip_drag_over = false;
inline QString GLB_last_window_kind;  // "nf" or "nf2"
inline bool GLB_fit_mode = false;

// A picture handed from one viewer window to the next (the holder form's
// image control): valid while GLB_viewer_flag_b is set.
inline std::shared_ptr<PictureData> GLB_handed_picture;
// The receiver took the picture: the holder is emptied and the flag cleared.
void Release_handed_picture();

// ---- The borderless window's motion ------------------------------------------
inline bool GLB_motion_on = false;
inline int GLB_motion_h_sense = 0;  // 3 left, 4 right
inline int GLB_motion_v_sense = 0;  // 1 up, 2 down
inline double GLB_motion_h_deadline = 0;  // seconds of the monotonic clock
inline double GLB_motion_v_deadline = 0;
inline double GLB_drag_start_x = 0;
inline double GLB_drag_start_y = 0;

// ---- Slide shows, deleted files, the folder being worked on ------------------
inline bool GLB_slide_show_on = false;
inline bool GLB_reloading_sheet = false;
inline bool GLB_black_open = false;
inline QString GLB_deleted_files;  // "|" + path for every picture deleted in this run
inline QString GLB_tmp_pic;        // the viewer's private temporary folder, "" until ensured

// ---- The slide list ------------------------------------------------------------
// One list for every slide-show window of a run; entries 1 to GLB_slide_count
// of the three arrays describe one slide each (index 0 unused).
inline constexpr int kMaxSlides = 10000;
inline constexpr int kSlideHistorySize = 20;
inline std::vector<QString> GLB_slide_paths = std::vector<QString>(kMaxSlides + 1);
inline std::vector<char> GLB_slide_seen = std::vector<char>(kMaxSlides + 1);
inline std::vector<QDateTime> GLB_slide_dates = std::vector<QDateTime>(kMaxSlides + 1);
inline int GLB_slide_count = 0;
// The picture lines of the show's file past the list's last entry ("path|0"
// or "path|1"): not shown, but written back after the list whenever the file
// is written again, so a file of more pictures than a list holds loses none.
inline QStringList GLB_slide_lines_beyond;
inline int GLB_slide_index = 0;  // 0 before the first slide
inline int GLB_seen_count = 0;
inline std::array<int, kSlideHistorySize + 1> GLB_slide_history{};  // 1 to 20
inline int GLB_slide_history_pos = 0;
inline bool GLB_backward = false;
inline int GLB_resume_index = 0;  // 0: none
inline bool GLB_comments_visible = false;
// Order of folder lists, and Escape in the main panel stopping a scan.
inline bool GLB_sort_descending = false;
inline bool GLB_sort_by_datetime = false;
inline bool GLB_stop_scan = false;
// Empties the slide list (paths, seen marks, dates, count, the lines beyond it).
void Clear_slide_list();

// ---- Entry points of viewer windows built elsewhere ----------------------------
// Shows the thumbnail sheet (when open) in front.
inline std::function<void()> GLB_bring_sheet_to_front;
// A slide show of the pictures of a folder (list_only: the sorted list only);
// unset until the folder tools are part of the program.
inline std::function<void(const QString& folder, bool list_only)> GLB_build_slide_show_from_folder;
// Reads GLB_slide_show_file and starts its show; unset likewise.
inline std::function<void()> GLB_run_slide_show_file;
// Writes the thumbnail files of a folder and shows the first; unset likewise.
inline std::function<void(const QString& folder)> GLB_build_and_show_thumbnails;

namespace viewer_state_module {
void reset();
}

// Makes sure GLB_tmp_pic names an existing private folder (mode 0700, one
// per run, inside the program's private temporary folder). Raises
// platform::Error when it cannot be made.
void Ensure_temp_folder();
// Removes the viewer's temporary folder (only it), ignoring errors, then ends
// the program at once.
void End_viewer();
// Removes the viewer's temporary folder, ignoring errors.
void Remove_viewer_temp_folder();
