#pragma once
// The registries of the viewer's windows and the roads that open them: the
// picture windows (form_nf) and the borderless windows (form_nf2), each kind
// with its creation counter and open list (viewer/viewer_state.h) and its
// instances by slot.

#include <QPointer>
#include <QSize>
#include <QString>
#include <map>

class form_nf;
class form_nf2;
class PictureBox;

inline std::map<int, QPointer<form_nf>> GLB_nf_forms;
inline std::map<int, QPointer<form_nf2>> GLB_nf2_forms;

namespace viewer_registries_module {
void reset();  // closes every viewer window without its unload
}

// Creates and shows a new picture window in the next slot; it reads
// GLB_pic_file and the viewer state while it loads.
void New_picture_window();
// Creates a new borderless window in the next slot, GLB_pic_file = path,
// loaded and not shown.
form_nf2* New_borderless_window(const QString& path);
// Full screen on black: a new slide-show window in the next slot; one_picture:
// the picture handed over alone, also while a show runs in another window
// (else GLB_slide_show_on gives the mode). Always true.
bool New_slide_show_window(bool one_picture = false);
// Shows the picture in a new borderless window (the handed-over picture when
// GLB_viewer_flag_b is set).
void Show_picture_borderless(const QString& path);
// What Open_picture_in_viewer runs once the path is clean: GLB_pic_file,
// GLB_viewer_flag_a, GLB_keep_window, then a new picture window.
void Open_picture_window(const QString& path, bool keep);
// Loads the picture file into the control (decoded for the usable screen's
// size at most, the whole picture on demand). On failure the common error
// message, the control keeps its picture and the result is false.
bool Load_picture_into(PictureBox* target, const QString& path);
// Unloads every open picture window.
void Close_picture_windows();
// The newest window of its kind (null when it is closed).
form_nf* Newest_picture_window();
form_nf2* Newest_borderless_window();
// A slide-show window shows the slide list now (a show runs).
bool Slide_show_running();
// No show runs any more: GLB_slide_show_on goes off, unless a show runs in
// its window (opening another picture or a picture's normal format beside
// it leaves the show a show).
void Slide_show_off_unless_running();
// Shows the image viewer's main panel (the registry says so when it is not available yet).
void Show_viewer_main_panel();
