#pragma once
// The picture window form_nf: one picture file in an ordinary sizable window,
// fitted to the usable screen with its proportions kept. No menu bar and no
// buttons: keys and a popup menu drive it (zoom, original and web size, drag
// mode for cropping, saving what it shows as JPEG, the neighbours of the
// picture in its folder, deleting, renaming, editing).
//
// Sizes and positions are in twips. The window's size counts its frame: the
// inside is the window's size less GLB_frame_width / GLB_frame_height (the
// frame the program measured at start-up), whatever frame the desktop draws.

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "viewer/picture_box.h"

class form_nf : public QWidget {
    Q_OBJECT
public:
    form_nf();
    ~form_nf() override;

    // ---- Controls ------------------------------------------------------------
    PictureBox* Imagex = nullptr;  // the picture
    QColor back_color;             // the background of the window (Picture1, Picture2)
    QMenu* m_popup = nullptr;
    QAction* m_slide_show_all_pic_in_same_dir = nullptr;
    QAction* m_thumbnails_all_pics_in_same_dir = nullptr;
    QAction* m_show_folder = nullptr;
    QAction* m_main_panel = nullptr;
    QAction* m_open_another_picture_without_closing_this_one = nullptr;
    QAction* m_close_this_picture_and_open_another_one = nullptr;
    QAction* m_open_next_picture = nullptr;
    QAction* m_open_previous_picture = nullptr;
    QAction* m_zedozada_main_panel = nullptr;
    QAction* m_delete_pic = nullptr;
    QAction* m_copy_to_clipboard = nullptr;
    QAction* m_edit_pic = nullptr;
    QAction* m_refresh_image = nullptr;
    QAction* m_rename_pic = nullptr;
    QAction* m_copy_file = nullptr;
    QAction* m_change_jpg_quality = nullptr;
    QAction* m_change_back_color = nullptr;
    QAction* m_allow_cropping = nullptr;
    QAction* m_save_in_jpeg_format = nullptr;
    QAction* m_save_cropped_image_as = nullptr;
    QAction* m_save_jpeg_resized = nullptr;
    QAction* m_restore_uncropped_image = nullptr;
    QAction* m_zoom_in = nullptr;
    QAction* m_zoom_out = nullptr;
    QAction* m_original_resolution = nullptr;
    QAction* m_web_resolution = nullptr;
    QAction* m_no_borders = nullptr;
    QAction* m_acquario = nullptr;
    QAction* m_black = nullptr;
    QAction* m_exit = nullptr;

    // ---- Form-level state ----------------------------------------------------
    QString Tag;  // the slot, "0000"
    QString nf_path;
    QDateTime nf_file_time;  // invalid: not watched
    bool nf_drag_mode = false;
    double nf_rel_left = 0, nf_rel_top = 0;
    int nf_start_in_drag = 0;
    bool nf_keep_position = false;
    bool nf_loading = false;
    bool nf_cropped = false;
    bool nf_refitted = false;
    bool nf_fitted = false;
    double nf_last_key_time = 0;
    double nf_drag_x = 0, nf_drag_y = 0;
    QStringList nf_folder_list;
    int nf_folder_pos = 0;
    bool nf_folder_list_built = false;

    // ---- The window in twips (outer size: inside + frame) ---------------------
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double v);
    void setTop(double v);
    void setWidth(double v);
    void setHeight(double v);

    // ---- Opening and sizing ----------------------------------------------------
    void Form_Load();
    void Form_Resize();
    void Form_Activate();
    // Closes the window (its unload runs).
    void Unload();

    // ---- Keys and commands -----------------------------------------------------
    void Form_KeyDown(int key, Qt::KeyboardModifiers shift, bool keypad);
    void Form_KeyPress(QChar c);
    void Change_jpeg_quality();
    void Delete_picture();
    void Rename_picture();
    void Edit_picture();
    void Copy_to_clipboard();
    void Refresh_picture();
    void Restore_picture();
    void Exit_window();
    void Open_main_window();
    void Close_and_open_another();
    void Show_folder();
    void Copy_file_as();
    // The window makes way for a show or sheet of its folder: hidden while
    // `build` reads the folder, closed once `took_place` says the show or
    // sheet runs, shown again when none started or the build failed.
    void Make_way_for(const std::function<void()>& build, const std::function<bool()>& took_place);

    // ---- Dragging ---------------------------------------------------------------
    void Toggle_drag_mode();
    void Imagex_MouseDown(Qt::MouseButton button, double x, double y);
    void Imagex_DragOver(double x, double y);
    void Imagex_DragDrop();

    // ---- Size operations ----------------------------------------------------------
    void normal_size();
    void Web_size();
    void no_borders();
    void Zoom_in();
    void Zoom_out();
    void Maximise_to_screen();
    void Set_position_caption();
    bool Picture_is_resized() const;
    void Set_jpeg_quality_caption();
    void Choose_background_color();
    void Warn_beep();

    // ---- Altered pictures ------------------------------------------------------------
    void Save_jpeg_as(bool resized);
    // Both true when the new picture was written and kept.
    bool Build_altered_picture(const QString& source, const QString& target, int quality, bool resized);
    bool Save_altered_picture(const QString& target, int quality, class cDIBSection& picture, const QString& source);

    // ---- Neighbours and full screen ---------------------------------------------------
    void Open_next_previous_picture(bool forward);
    void Check_file_changed();
    void Reload_in_place();
    void Show_picture_popup();
    void Show_full_screen_on_black(bool close);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // The natural size and proportions of this window's picture: the shared
    // ones describe the picture loaded last anywhere, so each operation of
    // this window takes its own back first.
    double own_orig_width_ = 0, own_orig_height_ = 0, own_ratio_ = 0;
    void usePictureSizes();
    void buildMenu();
    void Form_Unload();
    void applyBackColor();
    void setWindowSize(double width, double height);
    void updateCursor();
    bool unloaded_ = false;
    bool dragging_ = false;
};

// The picture window of a slot, when it is open.
form_nf* Picture_window(int slot);
// The open dialog; the chosen picture opens in a new picture window. True
// when a picture was chosen.
bool Choose_and_open_picture();
