// The picture window: controls, opening and sizing, the window's events and
// dragging the picture for cropping.
#include "viewer/picture_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QToolBar>
#include <cmath>

#include "frame/hot_keys.h"
#include "frame/main_window_face.h"
#include "frame/screen_geometry.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/jet_sql.h"
#include "startup/hooks.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"
#include "viewer/picture_rules.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"
#include "viewer/window_unload.h"

namespace {

// Twips to the nearest pixel, halves upwards. At 15 twips a pixel, 22 gives 1, 23 gives 2 and -23
// gives -2; a plain cast would cut negative positions towards zero.
int px(double twips) {
    return static_cast<int>(std::floor(twips / platform::twipsPerPixel() + 0.5));
}

// The frame of a window (its size less its inside) and the frame's excess
// over the classic frame, in twips.
double frameW() { return GLB_frame_width; }
double frameH() { return GLB_frame_height; }
double frameExtraW() { return GLB_frame_extra_width; }
double frameExtraH() { return GLB_frame_extra_height; }

// The height left to a window under the main window's toolbar.
double usableViewHeight() {
    // Without a main window there is no toolbar to leave room for, and only the frame's excess is
    // taken off the screen. A hidden toolbar counts as no height.
    QWidget* main = Main_window_face().window();
    if (!main) return Usable_screen_height() - frameExtraH();
    QWidget* bar = Main_window_face().toolbar();
    const double toolbar = bar && bar->isVisible() ? platform::pixelsToTwips(bar->height()) : 0;
    return Form_height(main) - frameExtraH() - toolbar - 480;
}

// Where a picture window goes when the main window is loaded: under its
// toolbar.
double topUnderToolbar() {
    // The main window is used without a null test: both places in Form_Load that call this make
    // sure first that there is one.
    QWidget* main = Main_window_face().window();
    QWidget* bar = Main_window_face().toolbar();
    const double toolbar = bar ? platform::pixelsToTwips(bar->height()) : 0;
    return Form_top(main) + toolbar + 380;
}

// A minimised main window counts as not shown; Form_Load then fits the picture to the whole usable
// screen.
bool mainWindowShown() {
    QWidget* main = Main_window_face().window();
    return GLB_mdi_loaded && main && platform::windowState(main) != platform::WindowState::Minimized;
}

// One step of the load: an error other than Overflow shows "errore ..." and
// the load goes on.
template <typename F>
void loadStep(F&& f) {
    // Form_Load sets flags and stops repainting before some of its steps and undoes this at its
    // end. An error caught here lets it get that far.
    try {
        f();
    } catch (const platform::Error& e) {
        if (e.number() != 6)
            platform::msgBox(QStringLiteral("errore ") + QString::number(e.number()) + QStringLiteral(" - ") +
                             e.description());
    } catch (const std::exception& e) {
        platform::msgBox(QStringLiteral("errore 5 - ") + QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace

// Builds the controls and ties the picture's mouse events to the handlers. No picture is loaded
// here; Form_Load does that.
form_nf::form_nf() {
    // Closing deletes the object, so code that goes on after a possible close must hold a QPointer
    // to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Makes Qt fill the background from the palette, which is where applyBackColor puts the
    // colour.
    setAutoFillBackground(true);
    Imagex = new PictureBox(this);
    Imagex->onMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, double x, double y) {
        Imagex_MouseDown(b, x, y);
    };
    // The picture follows the mouse only after a press in drag mode has set dragging_ and while
    // the left button is still down.
    Imagex->onMouseMove = [this](Qt::MouseButtons buttons, double x, double y) {
        updateCursor();
        if (dragging_ && (buttons & Qt::LeftButton)) Imagex_DragOver(x, y);
    };
    // Releasing the right button doesn't end a drag. The coordinates count from the picture's own
    // corner, so the test against 0 and its size tells whether the mouse is still over it.
    Imagex->onMouseUp = [this](Qt::MouseButton b, double x, double y) {
        if (!dragging_ || b == Qt::RightButton) return;
        dragging_ = false;
        // Released over the picture: a drop; elsewhere the picture stays where it is.
        if (x >= 0 && y >= 0 && x <= Imagex->Width() && y <= Imagex->Height()) Imagex_DragDrop();
    };
    Imagex->onDoubleClick = [this] { Show_full_screen_on_black(true); };
    buildMenu();
}

form_nf::~form_nf() = default;

// Gives null for a slot never used and also for a closed window, whose entry Form_Unload sets to
// null.
form_nf* Picture_window(int slot) {
    const auto it = GLB_nf_forms.find(slot);
    return it == GLB_nf_forms.end() ? nullptr : it->second.data();
}

// ---- The window in twips ------------------------------------------------------

double form_nf::Left() const { return platform::pixelsToTwips(pos().x()); }
double form_nf::Top() const { return platform::pixelsToTwips(pos().y()); }
// Width and Height include the frame, Qt's width() and height() don't: the frame is added here and
// taken off again in the setters. With a frame of 120 twips and 15 twips a pixel, 800 pixels read
// as 12120, and setWidth(12120) gives 800 again.
double form_nf::Width() const { return platform::pixelsToTwips(width()) + frameW(); }
double form_nf::Height() const { return platform::pixelsToTwips(height()) + frameH(); }
void form_nf::setLeft(double v) { move(px(v), pos().y()); }
void form_nf::setTop(double v) { move(pos().x(), px(v)); }
void form_nf::setWidth(double v) { resize(std::max(1, px(v - frameW())), height()); }
void form_nf::setHeight(double v) { resize(width(), std::max(1, px(v - frameH()))); }
// Sets both sides in one resize, so that Form_Resize doesn't see a half-changed window. Neither
// side goes below one pixel.
void form_nf::setWindowSize(double w, double h) {
    resize(std::max(1, px(w - frameW())), std::max(1, px(h - frameH())));
}

// ---- Load ------------------------------------------------------------------------

void form_nf::Form_Load() {
    // Loads GLB_pic_file into this window, for a new window and again for Reload_in_place. The
    // caller sets the globals first: GLB_viewer_flag_b for a picture handed over in memory,
    // GLB_viewer_flag_a to measure the picture afresh instead of taking the shown size left by
    // another window.
    Set_hourglass(true);
    unsetCursor();
    // Holds off Form_Resize, Form_Activate, Check_file_changed and usePictureSizes, which would
    // otherwise act on a window half loaded.
    nf_loading = true;
    nf_cropped = nf_refitted = nf_fitted = false;
    nf_path = GLB_pic_file;
    loadStep([&] { QGuiApplication::clipboard()->setText(nf_path); });
    nf_start_in_drag = GLB_keep_window;
    // A backup of this picture's file can be restored.
    m_restore_uncropped_image->setVisible(!GLB_tmp_pic.isEmpty() && QFileInfo::exists(Backup_path_of(nf_path)));
    // The tag is made from the current slot number. Form_Unload looks for the same tag in the
    // list, so it must not change while the window is open.
    Tag = Slot_tag(GLB_nf_count);
    Open_list_add(GLB_nf_windows, Tag);
    loadStep([&] {
        // 0 means not read yet in this run. A stored "120" is outside 10 to 99, comes back as 0
        // and is replaced by 80, which is also written to the settings.
        if (GLB_jpeg_quality == 0) {
            GLB_jpeg_quality = Stored_jpeg_quality(Parametro_da_registro(QStringLiteral("jpeg_quality")));
            if (GLB_jpeg_quality == 0) {
                GLB_jpeg_quality = 80;
                Scrivi_parametro_in_registro(QStringLiteral("jpeg_quality"), QStringLiteral("80"));
            }
        }
        Set_jpeg_quality_caption();
    });
    GLB_motion_on = false;
    GLB_viewer_busy = true;
    // A reload finds the window already visible and must not show it a second time.
    const bool was_visible = isVisible();
    setUpdatesEnabled(false);

    // The picture: handed over by another viewer window, or read from its file.
    bool have_picture = false;
    loadStep([&] {
        if (GLB_viewer_flag_b) {
            // The window takes the picture before the hand-over is released.
            Imagex->setPicture(GLB_handed_picture);
            Release_handed_picture();
            have_picture = static_cast<bool>(Imagex->picture);
        } else if (!Path_exist(nf_path)) {
            Imagex->setPicture(nullptr);
            platform::msgBox(QStringLiteral("File not found ") + nf_path);
        } else {
            have_picture = Load_picture_into(Imagex, nf_path);
            if (!have_picture) Imagex->setPicture(nullptr);
        }
    });
    loadStep([&] { Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), nf_path); });

    // Measure.
    if (GLB_viewer_flag_a) {
        GLB_pic_orig_width = Imagex->naturalWidth();
        GLB_pic_orig_height = Imagex->naturalHeight();
        m_original_resolution->setText(Original_resolution_caption(GLB_pic_orig_width, GLB_pic_orig_height));
        GLB_pic_ratio = GLB_pic_orig_height > 0 ? GLB_pic_orig_width / GLB_pic_orig_height : 0;  // 0: Overflow
        Imagex->setWidth(GLB_pic_orig_width);
        Imagex->setHeight(GLB_pic_orig_height);
    } else {
        // The size comes from the window that handed over. The natural size in the globals isn't
        // touched here, so the caption can still give the ratio to the original.
        Imagex->setWidth(GLB_pic_shown_width);
        Imagex->setHeight(GLB_pic_shown_height);
        GLB_pic_ratio = Imagex->Height() > 0 ? Imagex->Width() / Imagex->Height() : 0;
    }
    // The globals are overwritten by the next window that loads. These copies let usePictureSizes
    // put this window's values back.
    own_orig_width_ = GLB_pic_orig_width;
    own_orig_height_ = GLB_pic_orig_height;
    own_ratio_ = GLB_pic_ratio;
    Imagex->Move(0, 0);
    double win_w = Imagex->Width() + frameW();
    double win_h = Imagex->Height() + frameH();
    if (GLB_pic_ratio > 0) {
        // A picture taller than the screen is fitted to the room under the
        // main window's toolbar; one that fits the screen but is placed under
        // the toolbar is fitted to what is left of the screen below it, or the
        // window would run off the bottom of the screen.
        const bool under_toolbar = mainWindowShown();
        const double below_toolbar = under_toolbar ? Usable_screen_height() - topUnderToolbar() : Usable_screen_height();
        // With a usable height of 15000 twips and the place under the toolbar at 2000, a window of
        // 14000 is cut to 13000; one of 16000 takes usableViewHeight instead.
        if (win_h > below_toolbar) {  // below_toolbar is never more than the screen
            nf_fitted = true;
            if (win_h > Usable_screen_height())
                win_h = under_toolbar ? usableViewHeight() : Usable_screen_height() - frameExtraH();
            else
                win_h = below_toolbar;
            Imagex->setHeight(win_h - frameH());
            Imagex->setWidth(Imagex->Height() * GLB_pic_ratio);
            win_w = Imagex->Width() + frameW();
        }
        // Tested after the height, because a picture fitted in height may still be too wide.
        // Fitting the width only lowers the height, so the first limit still holds.
        if (win_w > Usable_screen_width()) {
            nf_fitted = true;
            win_w = Usable_screen_width();
            Imagex->setWidth(win_w - frameW());
            Imagex->setHeight(Imagex->Width() / GLB_pic_ratio);
            win_h = Imagex->Height() + frameH();
        }
    }
    setWindowSize(win_w, win_h);
    GLB_viewer_busy = false;

    // Placement.
    if (!GLB_viewer_flag_a) {
        // The stored position is that of the inside, so the margins are taken off to get the
        // frame's corner, which is kept on the screen's positive side.
        move(px(std::max(0.0, GLB_pic_window_left - GLB_win_margin_width2)),
             px(std::max(0.0, GLB_pic_window_top - GLB_win_margin_height2)));
    } else if (!nf_keep_position) {
        // A vertical taskbar at the left pushes the centred window to the right by its width, and
        // the window never starts underneath it.
        const bool left_bar = Taskbar_is_vertical() && Taskbar_at_left();
        double left = (Usable_screen_width() - win_w) / 2 + (left_bar ? Taskbar_width() : 0);
        if (left_bar && left < Taskbar_width()) left = Taskbar_width();
        move(px(left), px((Usable_screen_height() - win_h) / 2));
    }
    // The request to keep the position counts for one load only.
    nf_keep_position = false;
    if (GLB_mdi_loaded && Main_window_face().window()) setTop(topUnderToolbar());
    GLB_viewer_flag_a = false;
    // Drag mode left over from an earlier load is switched off first, because Toggle_drag_mode
    // just flips the state and must start from off.
    if (nf_drag_mode) {
        nf_drag_mode = false;
        m_allow_cropping->setChecked(false);
        updateCursor();
    }
    if (nf_start_in_drag != 0) Toggle_drag_mode();
    m_save_jpeg_resized->setVisible(Picture_is_resized());

    loadStep([&] {
        const long packed = static_cast<long>(platform::jetVal(Parametro_da_registro(QStringLiteral("pic_back_color"))));
        back_color = platform::colorFromPacked(packed);
        applyBackColor();
    });
    setUpdatesEnabled(true);
    if (!was_visible) show();
    activateWindow();
    setFocus();
    // Check_file_changed compares the file with this time. For a missing file the time is invalid,
    // which turns that check off.
    nf_file_time = QFileInfo(nf_path).lastModified();
    nf_loading = false;
    raise();
    // Set last, since Toggle_drag_mode above writes the position into the title.
    setWindowTitle(Ratio_caption(nf_path, Imagex->Width(), GLB_pic_orig_width));
    Set_hourglass(false);
}

void form_nf::applyBackColor() {
    QPalette p = palette();
    p.setColor(QPalette::Window, back_color.isValid() ? back_color : QColor(Qt::black));
    setPalette(p);
}

// ---- Resize ------------------------------------------------------------------------

void form_nf::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    platform::guarded([&] {
        // An event that changes no size must not refit the picture or mark it as cropped.
        if (e->size() == e->oldSize()) return;
        Form_Resize();
    });
}

void form_nf::usePictureSizes() {
    // During a load the globals hold the new picture's sizes, while this window's copies may still
    // be those of the picture before.
    if (nf_loading) return;
    GLB_pic_orig_width = own_orig_width_;
    GLB_pic_orig_height = own_orig_height_;
    GLB_pic_ratio = own_ratio_;
}

// Fits the picture to the window and trims the window to the picture's proportions. The longer
// natural side leads: at a ratio of 1.5, an inside 12000 twips wide gives a picture of 12000 x
// 8000 and a window 8000 high plus its frame.
void form_nf::Form_Resize() {
    // The flag also stops this method from calling itself, since the size changes below send
    // resize events of their own.
    if (nf_loading || GLB_viewer_busy) return;
    usePictureSizes();
    if (GLB_pic_ratio == 0) return;
    if (isMaximized() || isMinimized()) return;
    // In drag mode a resize crops: the picture keeps its size and place, and the window shows more
    // or less of it.
    if (nf_drag_mode) {
        nf_cropped = true;
        return;
    }
    nf_refitted = true;
    GLB_viewer_busy = true;
    Imagex->setShown(false);
    const double usable_w = Usable_screen_width(), usable_h = Usable_screen_height();
    bool height_leads = !(GLB_pic_orig_width > GLB_pic_orig_height);
    bool height_limited = false;
    if (!height_leads) {
        if (Width() > usable_w) {
            setLeft(0);
            setWidth(usable_w);
        }
        if (GLB_fit_mode && Width() < usable_w) {
            setLeft(0);
            setWidth(usable_w);
        }
        Imagex->setWidth(Width() - frameW());
        Imagex->setHeight(Imagex->Width() / GLB_pic_ratio);
        setHeight(Imagex->Height() + frameH());
        // Too high for the screen: the height is capped and takes the lead, so the block below
        // sizes the picture again by height. height_limited then keeps the window's width, which
        // may be more than the picture's.
        if (Height() > usable_h) {
            setHeight(usable_h);
            setTop(0);
            height_limited = true;
            height_leads = true;
        }
    }
    if (height_leads) {
        if (Height() > usable_h) {
            setTop(0);
            setHeight(usable_h);
        }
        if (GLB_fit_mode && Height() < usable_h) {
            setTop(0);
            setHeight(usable_h);
        }
        if (Height() - frameH() > 0) Imagex->setHeight(Height() - frameH());
        Imagex->setWidth(Imagex->Height() * GLB_pic_ratio);
        if (!height_limited) setWidth(Imagex->Width() + frameW());
    }
    const double inside_w = Width() - frameExtraW() - 90, inside_h = Height() - frameExtraH() - 375;
    if (nf_rel_left == 0) {
        Imagex->Move(0, 0);
    } else {
        // The offset is kept as a fraction of the inside, so it follows the window's size: -2400
        // in 12000 is -0.2, and at a width of 15000 it becomes -3000.
        Imagex->Move(inside_w * nf_rel_left, inside_h * nf_rel_top);
    }
    nf_rel_left = inside_w != 0 ? Imagex->Left() / inside_w : 0;
    nf_rel_top = inside_h != 0 ? Imagex->Top() / inside_h : 0;
    m_save_jpeg_resized->setVisible(Picture_is_resized());
    GLB_viewer_busy = false;
    Imagex->setShown(true);
    GLB_pic_shown_height = GLB_pic_orig_height;
    GLB_pic_shown_width = GLB_pic_orig_width;
    setWindowTitle(Size_caption(nf_path, Imagex->Width(), Imagex->Height()));
}

// ---- Unload ------------------------------------------------------------------------

void form_nf::Unload() {
    // Goes through closeEvent, so closing from code and closing by the user run the same
    // Form_Unload.
    close();
}

void form_nf::closeEvent(QCloseEvent* e) {
    viewer::Unload_once(unloaded_, nullptr, [this] { Form_Unload(); });
    e->accept();
}

// Removes the window from the shared lists, then decides what happens if it was the last one. Its
// own tag must be gone before the lists are tested, or they could not be found empty.
void form_nf::Form_Unload() {
    for (auto it = GLB_nf_forms.begin(); it != GLB_nf_forms.end(); ++it)
        if (it->second == this) it->second = nullptr;
    // A tag missing from the list means that the list of windows no longer matches the windows,
    // and the program ends with a message.
    if (!Open_list_remove(GLB_nf_windows, Tag)) {
        platform::msgBox(QStringLiteral("error 2000 06 02"));
        End_program_now();
        return;
    }
    const bool nothing_open = GLB_fs_windows.isEmpty() && GLB_nf2_windows.isEmpty() && GLB_nf_windows.isEmpty();
    // With no viewer window left, no slide show and no sheet, an open main panel leads to the
    // image viewer. The next branch ends the viewer when neither panel, sheet nor main window is
    // there and no sheet is being reloaded.
    if (nothing_open && !GLB_slide_show_on && !GLB_sheet_open && GLB_main_panel_open) {
        Open_image_viewer();
    } else if (nothing_open && !GLB_sheet_open && !GLB_mdi_loaded && !GLB_main_panel_open && !GLB_reloading_sheet) {
        End_viewer();
        return;
    }
    if (GLB_sheet_open && GLB_bring_sheet_to_front) GLB_bring_sheet_to_front();
}

// ---- Activate, focus, paint ------------------------------------------------------------

void form_nf::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Qt sends this event on losing activation too; only gaining it counts.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) platform::guarded([&] { Form_Activate(); });
}

// Makes this the current picture window: its sizes go into the globals and its path into the
// settings, which are written only when the path differs. A window opened in drag mode skips the
// check for a changed file here.
void form_nf::Form_Activate() {
    if (nf_loading || unloaded_) return;
    usePictureSizes();
    GLB_last_window_kind = QStringLiteral("nf");
    GLB_idle_seconds = 0;
    if (Parametro_da_registro(QStringLiteral("last_picture_file")) != nf_path)
        Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), nf_path);
    if (nf_start_in_drag == 0) Check_file_changed();
}

void form_nf::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    platform::guarded([&] { Check_file_changed(); });
}

void form_nf::paintEvent(QPaintEvent* e) {
    platform::guarded([&] {
        QWidget::paintEvent(e);
        // The file check may reload the window: not inside its own paint.
        if (!nf_loading && nf_file_time.isValid())
            platform::runLater([this] { Check_file_changed(); }, this);
    });
}

// ---- Mouse on the background ------------------------------------------------------------

void form_nf::mousePressEvent(QMouseEvent* e) {
    platform::guarded([&] {
        GLB_pic_window_left = Left();
        GLB_pic_window_top = Top();
        if (e->button() == Qt::RightButton) Show_picture_popup();
    });
}

void form_nf::mouseMoveEvent(QMouseEvent*) {
    platform::guarded([&] { updateCursor(); });
}

void form_nf::contextMenuEvent(QContextMenuEvent* e) {
    // The right button is handled on press; the context-menu key in the key table.
    e->accept();
}

void form_nf::updateCursor() {
    // The picture is a child widget with a cursor of its own, so both are set.
    const Qt::CursorShape shape = nf_drag_mode ? Qt::SizeAllCursor : Qt::ArrowCursor;
    Imagex->setCursor(shape);
    setCursor(shape);
}

// ---- Dragging the picture ------------------------------------------------------------------

void form_nf::Toggle_drag_mode() {
    nf_drag_mode = !nf_drag_mode;
    m_allow_cropping->setChecked(nf_drag_mode);
    updateCursor();
    const QPoint mouse = QCursor::pos();
    const QRect frame = frameGeometry();
    // Form_Load may switch drag mode on before the window is first shown; the mouse then stays
    // where it is.
    if (isVisible() && !frame.contains(mouse)) QCursor::setPos(frame.center());
    Set_position_caption();
}

void form_nf::Imagex_MouseDown(Qt::MouseButton button, double x, double y) {
    GLB_pic_window_left = Left();
    GLB_pic_window_top = Top();
    if (button == Qt::RightButton) {
        Show_picture_popup();
        return;
    }
    if (!nf_drag_mode) return;
    dragging_ = true;
    // The point where the picture was grabbed, in its own coordinates; Imagex_DragOver measures
    // each move from it.
    nf_drag_x = std::round(x);
    nf_drag_y = std::round(y);
}

void form_nf::Imagex_DragOver(double x, double y) {
    // The flag swallows one move and clears itself.
    if (GLB_skip_drag_over) {
        GLB_skip_drag_over = false;
        return;
    }
    // Written before the move, so the title shows the offset before this step; Imagex_DragDrop
    // writes the final one.
    Set_position_caption();
    if (nf_drag_x != 0) {
        // The coordinates move with the picture, so shifting it by the difference brings the
        // grabbed point back under the mouse. Grabbed at 300 and now at 360, the picture goes 60
        // to the right and the mouse is at 300 again; the grab point needs no update.
        const double dx = x - nf_drag_x, dy = y - nf_drag_y;
        if (dx != 0 || dy != 0) Imagex->Move(Imagex->Left() + dx, Imagex->Top() + dy);
        GLB_pic_window_left = Left();
        GLB_pic_window_top = Top();
    }
}

// Ends a drag by storing the offset as fractions of the inside, which Form_Resize uses to place
// the picture after a change of size. An inside of zero gives 0 instead of a division. Marking the
// picture as cropped makes the popup menu offer to save the cropped image.
void form_nf::Imagex_DragDrop() {
    const double inside_w = Width() - frameExtraW() - 90, inside_h = Height() - frameExtraH() - 375;
    nf_rel_left = inside_w != 0 ? Imagex->Left() / inside_w : 0;
    nf_rel_top = inside_h != 0 ? Imagex->Top() / inside_h : 0;
    Set_position_caption();
    nf_cropped = true;
}
