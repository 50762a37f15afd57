#pragma once
// The slide-show window form_fs: the whole screen black, one picture centred
// on it. In one-picture mode (made for the full screen of one picture, or
// GLB_slide_show_on false at its first load) it shows GLB_pic_file, usually
// handed over by a picture window, and never steps, ends or changes a show
// that runs in another window; in slide-show mode
// it steps through the slide list of the viewer state, by hand or on its
// timer, in sequential or random order, with a history of the last 20
// slides. Every new slide runs the window's load again in the same window.
// A status bar of clickable labels runs along the bottom edge; keys and a
// popup menu drive the show.
//
// Sizes and positions are in twips (15 per pixel).

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <future>
#include <map>
#include <memory>

#include "platform/forms.h"
#include "viewer/picture_box.h"
#include "viewer/viewer_state.h"

class form_fs;
inline std::map<int, QPointer<form_fs>> GLB_fs_forms;

namespace slide_show_window_module {
void reset();  // closes every slide-show window without its unload
}

// A label of the status bar: grey on black, as wide as its caption; a click
// runs its command.
class StatusLabel : public QLabel {
    Q_OBJECT
public:
    StatusLabel(QWidget* parent, const QString& caption);
    std::function<void()> onClick;
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double v);
    void setTop(double v);
    void setCaption(const QString& caption);  // resizes to the caption

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

class form_fs : public QWidget {
    Q_OBJECT
public:
    // one_picture: the full screen of one picture, whatever show runs.
    explicit form_fs(bool one_picture = false);
    ~form_fs() override;

    // The window shows the slide list: made as a slide show, and the show
    // still on (GLB_slide_show_on; the normal-view commands switch it off).
    bool Shows_slides() const { return !one_picture_ && GLB_slide_show_on; }

    // ---- Controls ------------------------------------------------------------
    platform::FormTimer* Timer1 = nullptr;
    StatusLabel* l_exit = nullptr;
    StatusLabel* l_unseen = nullptr;
    StatusLabel* l_backward = nullptr;
    StatusLabel* l_forward = nullptr;
    StatusLabel* l_interval = nullptr;
    StatusLabel* l_random = nullptr;
    StatusLabel* l_auto = nullptr;
    StatusLabel* l_show_hide = nullptr;
    StatusLabel* l_filename = nullptr;
    PictureBox* Picture1 = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_end_slide_show = nullptr;
    QAction* m_crop = nullptr;
    QAction* m_show_folder = nullptr;
    QAction* m_normal_view = nullptr;
    QAction* m_open_with_default_viewer = nullptr;
    QAction* m_restore_uncropped_image = nullptr;
    QAction* m_zoom_in = nullptr;
    QAction* m_zoom_out = nullptr;
    QAction* m_original_resolution = nullptr;
    QAction* m_main_panel = nullptr;
    QAction* m_sep1 = nullptr;
    QAction* m_resume_manual = nullptr;
    QAction* m_resume_auto = nullptr;
    QAction* m_random_mode = nullptr;
    QAction* m_sequential_mode = nullptr;
    QAction* m_select_next_picture_number = nullptr;
    QAction* m_sep2 = nullptr;
    QAction* m_delete_pic = nullptr;
    QAction* m_copy_to_clipboard = nullptr;
    QAction* m_edit_picture = nullptr;
    QAction* m_refresh_picture = nullptr;
    QAction* m_save_as = nullptr;
    QAction* m_save_slide_show_file_as = nullptr;
    QAction* m_ewww = nullptr;
    QAction* m_hide_mousepointer = nullptr;
    QAction* m_hide_show_status_bar = nullptr;

    // ---- Form-level state ----------------------------------------------------
    QString Tag;
    QString fs_path;
    QDateTime fs_file_time;  // invalid: empty
    bool fs_loading = false;
    bool fs_reloading = false;
    bool fs_repeat_current = false;
    bool fs_wrapped = false;
    bool fs_pointer_parked = false;
    double fs_bar_height = 0;

    // ---- The window in twips ------------------------------------------------------
    double Width() const;
    double Height() const;
    static double Screen_width();
    static double Screen_height();

    // ---- Load and stepping (slide_show_window.cpp) ------------------------------------
    void Form_Load();
    void Form_Activate();
    void Reload_in_place();
    void Show_next_slide();
    void Advance_manually();
    // Automatic advance off, in a window that shows the slide list; a window
    // of one picture leaves it to the show that runs beside it.
    void Stop_advance();
    void Set_slide_pointer(bool busy);
    void Picture1_DblClick();
    void Timer1_Timer();
    void restart_timer();
    void normal_size();
    void Zoom_picture_in();
    void Zoom_picture_out();
    void End_slide_show();
    void Unload();

    // ---- Status bar, keys and commands (slide_show_keys.cpp) ----------------------------
    void set_comments(bool& visible, bool restart);
    void update_comment();
    void mousedown(Qt::MouseButton button);
    void m_refresh_picture_Click();
    void l_show_hide_Click();
    void l_auto_Click();
    void l_random_Click();
    void l_backward_Click();
    void l_forward_Click();
    void l_exit_Click();
    void Select_next_picture_number();
    void Interval_prompt();
    void m_end_slide_show_Click();
    void m_normal_view_Click();
    void m_main_panel_Click();
    void m_resume_manual_Click();
    void m_resume_auto_Click();
    void m_random_mode_Click();
    void m_sequential_mode_Click();
    void m_hide_mousepointer_Click();
    void Show_folder();
    void Show_popup();
    void Form_KeyDown(int key, Qt::KeyboardModifiers shift);
    void Form_KeyPress(QChar c);
    void Recentre();

    // ---- Deleting and saving (slide_show_files.cpp) --------------------------------------
    void Delete_picture();
    void Copy_to_clipboard();
    void edit_last_picture(const QString& path);
    void Reload_if_edited();
    void Open_normal_view_keeping_this();
    void Crop_picture();
    void Save_file_as();
    void Restore_picture();
    void Save_slide_show_file_as();
    // True when the file was written whole.
    bool Write_slide_show_file(const QString& path);

    // The picture decoded ahead for the next slide (sequential order), and
    // waiting until it is ready (nothing when none is under way).
    void Decode_ahead();
    void Wait_for_decode_ahead();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void buildControls();
    void buildMenu();
    void loadOnce();
    bool chooseSlide(bool& seen_before, bool& from_history, int& passes);
    bool loadPicture();
    void sizePicture();
    void centrePicture();
    void parkPointer();
    void Form_Unload();
    void showCursorStyle(int style);
    bool one_picture_ = false;     // one picture for its whole life (fixed at its first load)
    bool unloaded_ = false;
    bool load_again_ = false;
    bool pointer_blank_ = false;   // the pointer could not be parked: hidden instead      // a deleted picture: load the next slide
    bool press_on_background_ = false;
    // The picture decoded ahead: its path and file time, and the decoding.
    QString ahead_path_;
    QDateTime ahead_time_;
    std::shared_future<std::shared_ptr<PictureData>> ahead_;
};

// Creates and shows a new slide-show window in the next slot; one_picture:
// the full screen of the picture handed over, not the slide list.
void Open_slide_show_window(bool one_picture = false);
// The slide-show window of a slot, when it is open.
form_fs* Slide_show_window(int slot);
