/*
 * Runs a frameless top-level window for one picture, which can be dragged, resized by keys, moved
 * about by a timer, or replaced by a normal picture window or the full-screen show. Picture box
 * callbacks, menu actions and key presses end in a few shared methods. Those that switch to
 * another window put this window's path back into GLB_pic_file, open the successor and then call
 * Unload. Closing goes through closeEvent to Form_Unload, which takes the window off the
 * registries and decides whether the viewer goes on. The GLB_ variables are shared with other
 * windows, so their values may come from another one.
 */
#include "viewer/borderless_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <cmath>

#include "frame/hot_keys.h"
#include "frame/main_window_face.h"
#include "frame/screen_geometry.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "startup/hooks.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"
#include "viewer/window_unload.h"

namespace {
// Rounds to the nearest pixel, halves upwards, also for negative positions: at 15 twips per pixel,
// 40 twips give floor(2.67 + 0.5) = 3.
int px(double twips) {
    return static_cast<int>(std::floor(twips / platform::twipsPerPixel() + 0.5));
}
double secondsNow() {
    return static_cast<double>(platform::monotonicMs()) / 1000.0;
}
// Gives 0 to n - 1, so callers add 1 where they need a count starting at 1.
int randomBelow(int n) {
    return static_cast<int>(QRandomGenerator::global()->bounded(n));
}
}  // namespace

form_nf2::form_nf2() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    // Qt deletes the object after an accepted close, so no pointer to this window may be used once
    // it has closed; Form_Unload clears the registered one.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    Picture1 = new PictureBox(this);
    Timer1 = new platform::FormTimer(this);
    Timer1->setIntervalMs(10);
    // The timer stays off until Form_Load or one of the motion switches starts it.
    Timer1->setEnabled(false);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    m_popup = new QMenu(QStringLiteral("popup"), this);
    m_motion = m_popup->addAction(QStringLiteral("Motion on/off (M)"));
    m_motion->setCheckable(true);
    m_normal_format = m_popup->addAction(QStringLiteral("Normal format (H)"));
    m_exit = m_popup->addAction(QStringLiteral("&Exit"));
    platform::connectGuarded(m_motion, &QAction::triggered, this, [this] { m_motion_Click(); });
    platform::connectGuarded(m_normal_format, &QAction::triggered, this, [this] { m_normal_format_Click(); });
    platform::connectGuarded(m_exit, &QAction::triggered, this, [this] { m_exit_Click(); });

    Picture1->onMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, double x, double y) {
        if (b == Qt::RightButton) {
            Show_popup();
        } else if (b == Qt::LeftButton) {
            // The grabbed point is kept in picture coordinates. An x of 0 stands for "no drag" in
            // pictureMove and in the release handler.
            GLB_drag_start_x = x;
            GLB_drag_start_y = y;
        }
    };
    Picture1->onMouseMove = [this](Qt::MouseButtons buttons, double x, double y) {
        if (buttons & Qt::LeftButton) {
            // Full_screen sets this flag; one move with the left button down is then swallowed, so
            // that it does not drag a window.
            if (GLB_skip_drag_over) {
                GLB_skip_drag_over = false;
                return;
            }
            pictureMove(x, y);
        }
    };
    Picture1->onMouseUp = [this](Qt::MouseButton b, double x, double y) {
        if (b != Qt::LeftButton) return;
        // A last move brings the window to the release point before the drag is ended by zeroing
        // the start.
        if (GLB_drag_start_x != 0) pictureMove(x, y);
        GLB_drag_start_x = GLB_drag_start_y = 0;
    };
    Picture1->onDoubleClick = [this] { Full_screen(); };
}

double form_nf2::LeftTwips() const { return platform::pixelsToTwips(pos().x()); }
double form_nf2::TopTwips() const { return platform::pixelsToTwips(pos().y()); }
double form_nf2::WidthTwips() const { return platform::pixelsToTwips(width()); }
double form_nf2::HeightTwips() const { return platform::pixelsToTwips(height()); }
void form_nf2::setPosTwips(double left, double top) { move(px(left), px(top)); }
// At least one pixel each way, so that a tiny size never rounds down to an empty window.
void form_nf2::setSizeTwips(double w, double h) { resize(std::max(1, px(w)), std::max(1, px(h))); }

// Takes the picture's path from the shared GLB_pic_file, so that must be set before the call. The
// Tag made here is the key under which Form_Unload later removes the window from the open list.
void form_nf2::Form_Load() {
    Tag = Slot_tag(GLB_nf2_count);
    nf2_path = GLB_pic_file;
    QGuiApplication::clipboard()->setText(nf2_path);
    Open_list_add(GLB_nf2_windows, Tag);
    // Motion is a shared setting: a new window starts moving at once if it was left on.
    if (GLB_motion_on) {
        Timer1->setEnabled(true);
        m_motion->setChecked(true);
    }
    // A saved top of 0 counts as "no position saved" and leaves the window where it is.
    if (GLB_pic_window_top != 0) setPosTwips(GLB_pic_window_left, GLB_pic_window_top);
}

void form_nf2::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // The event comes both when the window gains and when it loses activation; only the gain
    // counts here.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) platform::guarded([&] { Form_Activate(); });
}

void form_nf2::Form_Activate() {
    GLB_last_window_kind = QStringLiteral("nf2");
    GLB_idle_seconds = 0;
}

void form_nf2::sopra() {
    raise();
}

// Moves the window so that the grabbed point of the picture follows the
// pointer (x, y: the pointer relative to the picture).
void form_nf2::pictureMove(double x, double y) {
    if (GLB_drag_start_x == 0) return;
    // The start point is not updated, because moving the window brings the pointer back to it:
    // grabbed at 300 with the pointer now at 450, the window moves 150 to the right and the
    // pointer is at 300 of the picture again.
    const double dx = x - GLB_drag_start_x, dy = y - GLB_drag_start_y;
    if (dx != 0 || dy != 0) setPosTwips(LeftTwips() + dx, TopTwips() + dy);
    // Read back after the move, so the saved position is the one rounded to whole pixels.
    GLB_pic_window_left = LeftTwips();
    GLB_pic_window_top = TopTwips();
}

void form_nf2::keyPressEvent(QKeyEvent* e) {
    platform::guarded([&] {
        const int key = e->key();
        const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key == Qt::Key_Menu && !(mods & Qt::ShiftModifier)) return Show_popup();
        if (key == Qt::Key_Escape) return Unload();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return Full_screen();
        const QString text = e->text();
        if (text.isEmpty()) return;
        // Letters and signs are taken from the typed text, not the key code, so both cases of a
        // letter work.
        const QChar c = text.at(0).toUpper();
        if (c == QLatin1Char('M')) Motion_on_off_key();
        else if (c == QLatin1Char('H')) Normal_format_key();
        else if (c == QLatin1Char('C')) Center_form(this);
        else if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*')) Size_key(c);
    });
}

void form_nf2::Show_popup() {
    m_popup->popup(QCursor::pos());
}

// Flips the shared setting and makes timer and check mark follow it, whereas m_motion_Click flips
// this window's timer and makes the setting follow that.
void form_nf2::Motion_on_off_key() {
    GLB_motion_on = !GLB_motion_on;
    Timer1->setEnabled(GLB_motion_on);
    m_motion->setChecked(GLB_motion_on);
}

void form_nf2::m_motion_Click() {
    Timer1->setEnabled(!Timer1->enabled());
    // Qt has already toggled the check mark of a clicked checkable action; setting it from the
    // timer keeps the two in step. setChecked does not emit triggered, so this handler is not
    // entered again.
    m_motion->setChecked(Timer1->enabled());
    GLB_motion_on = Timer1->enabled();
}

// One tick moves the window 15 twips along one axis. The vertical sense is 1 for up and 2 for
// down, the horizontal one 3 for left and 4 for right. Senses and deadlines are shared variables,
// so they carry over to the next window that moves.
void form_nf2::Timer1_Timer() {
    const double step = 15;
    // A draw of 1 or 2 moves vertically, 3 or 4 horizontally, so both axes are equally likely.
    const int d = randomBelow(4) + 1;
    if (GLB_motion_h_sense == 0) GLB_motion_h_sense = 3;
    if (GLB_motion_v_sense == 0) GLB_motion_v_sense = 1;
    const double now = secondsNow();
    if (now > GLB_motion_v_deadline) {
        // The sense flips after a random 1 to 10 seconds, independently for each axis. The flip
        // wraps within the pair: 1 becomes 2, and 2 + 1 is above 2 and becomes 1.
        GLB_motion_v_deadline = now + randomBelow(10) + 1;
        GLB_motion_v_sense = GLB_motion_v_sense + 1 > 2 ? 1 : GLB_motion_v_sense + 1;
        raise();
    }
    if (now > GLB_motion_h_deadline) {
        GLB_motion_h_deadline = now + randomBelow(10) + 1;
        GLB_motion_h_sense = GLB_motion_h_sense + 1 > 4 ? 3 : GLB_motion_h_sense + 1;
        sopra();
    }
    double l = LeftTwips(), t = TopTwips();
    if (d <= 2) t += GLB_motion_v_sense == 1 ? -step : step;
    else l += GLB_motion_h_sense == 3 ? -step : step;
    // A step over an edge is taken back and the sense turned inwards: from l = 0 a step left gives
    // -15, which returns to 0 with sense 4, so the next horizontal step goes right.
    if (l < 0) {
        GLB_motion_h_sense = 4;
        l += step;
    } else if (l + WidthTwips() > Usable_screen_width()) {
        GLB_motion_h_sense = 3;
        l -= step;
    } else if (t < 0) {
        GLB_motion_v_sense = 2;
        t += step;
    } else if (t + HeightTwips() > Usable_screen_height()) {
        GLB_motion_v_sense = 1;
        t -= step;
    }
    setPosTwips(l, t);
}

// Works in two stages: the key first chooses a box of width w and height h, then the picture's
// proportions are fitted into that box. The picture is hidden meanwhile, so the intermediate
// states do not show.
void form_nf2::Size_key(QChar key) {
    const double usable_w = Usable_screen_width(), usable_h = Usable_screen_height();
    Picture1->setShown(false);
    double l = LeftTwips(), t = TopTwips(), w = WidthTwips(), h = HeightTwips();
    if (key == QLatin1Char('+')) {
        // Grows by a twentieth, 6000 to 6300. A side that would pass the usable screen is cut to
        // it and moved to the screen's edge, each side on its own.
        const double nw = w + w / 20, nh = h + h / 20;
        if (nw > usable_w) {
            l = 0;
            w = usable_w;
        } else {
            w = nw;
        }
        if (nh > usable_h) {
            t = 0;
            h = usable_h;
        } else {
            h = nh;
        }
    } else if (key == QLatin1Char('-')) {
        // Shrinking starts from the picture's size, 6000 to 5700, and leaves the position alone.
        w = Picture1->Width();
        h = Picture1->Height();
        h -= h / 20;
        w -= w / 20;
    } else {
        l = 0;
        w = usable_w;
        t = 0;
        h = usable_h;
    }
    // The largest picture of the proportions within the new size; the window shrinks to it.
    double pw = w, ph = h;
    // Puts this window's own values over those of a picture loaded elsewhere; with no own ratio
    // the shared ones stay in use.
    if (own_ratio > 0) {
        GLB_pic_orig_width = own_orig_width;
        GLB_pic_orig_height = own_orig_height;
        GLB_pic_ratio = own_ratio;
    }
    // The ratio is width divided by height. The fallback of 1 keeps the divisions below from
    // dividing by zero.
    const double ratio = GLB_pic_ratio > 0 ? GLB_pic_ratio : 1;
    // A wide picture starts from the full width: in a box of 19200 x 10800 with ratio 1.5 the
    // height would be 12800, so it is cut to 10800 and the width becomes 16200. Tall and square
    // ones start from the full height and are cut by width.
    if (GLB_pic_orig_width > GLB_pic_orig_height) {
        ph = pw / ratio;
        if (ph > h) ph = h;
        pw = ph * ratio;
    } else {
        pw = ph * ratio;
        if (pw > w) pw = w;
        ph = pw / ratio;
    }
    setPosTwips(l, t);
    setSizeTwips(pw, ph);
    Picture1->Move(0, 0);
    Picture1->setWidth(pw);
    Picture1->setHeight(ph);
    GLB_pic_shown_height = ph;
    GLB_pic_shown_width = pw;
    Picture1->setShown(true);
}

// Passes the loaded picture on through a shared variable; the flag beside it says whether there
// was one. It must run before the successor window is opened.
void form_nf2::handOver() {
    GLB_handed_picture = Picture1->picture;
    GLB_viewer_flag_b = static_cast<bool>(GLB_handed_picture);
}

// Saves size, position, picture and path before the show window is created, as that reads shared
// state. If the show cannot be opened, this window stays.
void form_nf2::Full_screen() {
    GLB_skip_drag_over = true;
    GLB_pic_shown_height = Picture1->Height();
    GLB_pic_shown_width = Picture1->Width();
    GLB_pic_window_top = TopTwips();
    GLB_pic_window_left = LeftTwips();
    GLB_drag_start_x = GLB_drag_start_y = 0;
    handOver();
    // The show and the window that follows act on this window's file, not on
    // the picture another window loaded last.
    GLB_pic_file = nf2_path;
    if (!New_slide_show_window(true)) {
        // Without this the first drag after a failed attempt would lose a move.
        GLB_skip_drag_over = false;
        return;
    }
    Unload();
}

// Saves the window's present place and size for the successor. Unload comes last because
// Form_Unload looks at which windows are still open when it decides about ending the viewer.
void form_nf2::Normal_format_key() {
    GLB_drag_start_x = GLB_drag_start_y = 0;
    GLB_pic_window_top = TopTwips();
    GLB_pic_window_left = LeftTwips();
    GLB_pic_shown_width = WidthTwips();
    GLB_pic_shown_height = HeightTwips();
    handOver();
    GLB_pic_file = nf2_path;
    GLB_viewer_flag_a = false;
    New_picture_window();
    Unload();
}

// The menu's way to the same switch: it deals with the slide show and the cursor first and leaves
// the saved place and size as they were.
void form_nf2::m_normal_format_Click() {
    Slide_show_off_unless_running();
    unsetCursor();
    handOver();
    GLB_pic_file = nf2_path;
    GLB_viewer_flag_a = false;
    New_picture_window();
    Unload();
}

void form_nf2::Click_outside_picture() {
    GLB_pic_file = nf2_path;
    GLB_viewer_flag_a = false;
    New_picture_window();
    Unload();
}

void form_nf2::m_exit_Click() {
    if (GLB_slide_show_on || GLB_main_panel_open) Open_image_viewer();
    Unload();
}

void form_nf2::mousePressEvent(QMouseEvent* e) {
    platform::guarded([&] {
        // Remembers that the press began on the window itself; a press of another button clears
        // it.
        pressed_outside_ = e->button() == Qt::LeftButton;
        if (pressed_outside_) {
            GLB_drag_start_x = platform::pixelsToTwips(static_cast<int>(e->position().x()));
            GLB_drag_start_y = platform::pixelsToTwips(static_cast<int>(e->position().y()));
        }
    });
}

void form_nf2::mouseReleaseEvent(QMouseEvent* e) {
    platform::guarded([&] {
        // Counts as a click only if the button is also released inside the window, so dragging out
        // of it cancels the switch.
        if (pressed_outside_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            pressed_outside_ = false;
            Click_outside_picture();
        }
    });
}

void form_nf2::Unload() {
    close();
}

// Unload and a close by the window system both arrive here, so the cleanup does not depend on how
// the window was closed.
void form_nf2::closeEvent(QCloseEvent* e) {
    viewer::Unload_once(unloaded_, Timer1, [this] { Form_Unload(); });
    e->accept();
}

void form_nf2::Form_Unload() {
    // The entry stays but its pointer is cleared, since the window is about to be deleted.
    for (auto& [slot, w] : GLB_nf2_forms)
        if (w == this) w = nullptr;
    // Must come before the emptiness test below, which would otherwise still count this window. A
    // Tag missing from the list means the bookkeeping is broken, and the program is ended.
    if (!Open_list_remove(GLB_nf2_windows, Tag)) {
        platform::msgBox(QStringLiteral("error 2000 06 02"));
        End_program_now();
        return;
    }
    const bool nothing_open = GLB_fs_windows.isEmpty() && GLB_nf2_windows.isEmpty() && GLB_nf_windows.isEmpty();
    // After the last window, an open main panel brings back the image viewer, unless a show or
    // sheet is still there. With no panel, sheet or MDI window and no sheet being reloaded,
    // nothing is left to return to and the viewer ends.
    if (nothing_open && !GLB_slide_show_on && !GLB_sheet_open && GLB_main_panel_open)
        Open_image_viewer();
    else if (nothing_open && !GLB_sheet_open && !GLB_mdi_loaded && !GLB_main_panel_open && !GLB_reloading_sheet)
        End_viewer();
}
