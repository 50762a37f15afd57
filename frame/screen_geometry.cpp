/*
 * Reads and changes window rectangles in twips through platform::windowTwips and
 * platform::setWindowTwips. The getters measure the window afresh on each call, and the setters go
 * through changeRect, which reads the whole rectangle, alters it and writes it back. Centring and
 * clamping use the same step with the usable screen size. Remembered_twips and Shows_on_a_screen
 * move nothing: they let a caller judge a place before using it.
 */
#include "frame/screen_geometry.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <functional>

#include "frame/main_window_face.h"
#include "frame/view_placement.h"
#include "platform/forms.h"
#include "platform/jet_sql.h"
#include "platform/services.h"
#include "store/session.h"

namespace {
platform::TwipsRect rectOf(const QWidget* w) { return platform::windowTwips(w); }

// The change works on a copy and the window is written once, so fields the change leaves alone
// keep the values just read. A null window is ignored, which lets the setters be called with null.
void changeRect(QWidget* w, const std::function<void(platform::TwipsRect&)>& change) {
    if (!w) return;
    platform::TwipsRect r = platform::windowTwips(w);
    change(r);
    platform::setWindowTwips(w, r);
}

QWidget* mainWindow() { return Main_window_face().window(); }
}  // namespace

void Client_size(const QWidget* window, int& width, int& height) {
    width = height = 0;
    if (!window) return;
    // An MDI view's frame: its client area is the view inside it.
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(window)) {
        // A sub-window that has no view yet is measured by its own contents rectangle instead.
        if (sub->widget()) window = sub->widget();
        else {
            const QRect r = sub->contentsRect();
            width = r.width();
            height = r.height();
            return;
        }
    }
    width = window->width();
    height = window->height();
}

// The outer width caps the result: 400 client pixels make 6000 twips, but with an outer width of
// 5990 the answer is 5990.
int Form_inner_width(const QWidget* form) {
    int w = 0, h = 0;
    Client_size(form, w, h);
    return static_cast<int>(std::min(static_cast<double>(w) * platform::twipsPerPixel(), Form_width(form)));
}

int Form_inner_height(const QWidget* form) {
    int w = 0, h = 0;
    Client_size(form, w, h);
    return static_cast<int>(std::min(static_cast<double>(h) * platform::twipsPerPixel(), Form_height(form)));
}

double Form_left(const QWidget* form) { return rectOf(form).left; }
double Form_top(const QWidget* form) { return rectOf(form).top; }
double Form_width(const QWidget* form) { return rectOf(form).width; }
double Form_height(const QWidget* form) { return rectOf(form).height; }

void Set_form_left(QWidget* form, double left) {
    changeRect(form, [&](platform::TwipsRect& r) { r.left = left; });
}
void Set_form_top(QWidget* form, double top) {
    changeRect(form, [&](platform::TwipsRect& r) { r.top = top; });
}
void Set_form_width(QWidget* form, double width) {
    changeRect(form, [&](platform::TwipsRect& r) { r.width = std::max(0.0, width); });
}
void Set_form_height(QWidget* form, double height) {
    changeRect(form, [&](platform::TwipsRect& r) { r.height = std::max(0.0, height); });
}

bool Form_is_normal(const QWidget* form) {
    return platform::windowState(form) == platform::WindowState::Normal;
}

double Form_right(const QWidget* form) {
    const auto r = rectOf(form);
    return r.left + r.width;
}

double Form_bottom(const QWidget* form) {
    const auto r = rectOf(form);
    return r.top + r.height;
}

double Right_edge(const QWidget* object) { return Form_right(object); }
double Right_edge_of(const QWidget* object) { return Form_right(object); }
double Bottom_edge(const QWidget* object) { return Form_bottom(object); }

double Snap_to_pixel_grid(double value) {
    // The fraction of a pixel is dropped towards zero: 100 twips is 6.67 pixels and gives 90, and
    // -100 gives -90.
    return std::trunc(value / platform::twipsPerPixel()) * platform::twipsPerPixel();
}

void Center_form(QWidget* form) {
    // A maximised or minimised form is left as it is. A form larger than the usable screen gets a
    // negative top or left.
    if (!form || !Form_is_normal(form)) return;
    changeRect(form, [](platform::TwipsRect& r) {
        r.top = (Usable_screen_height() - r.height) / 2;
        r.left = (Usable_screen_width() - r.width) / 2;
    });
}

void Center_form_beside_taskbar(QWidget* form) {
    if (!form) return;
    changeRect(form, [](platform::TwipsRect& r) {
        // Both tests are needed, because Taskbar_at_left also answers true for a bar along the
        // bottom or for no bar.
        const bool left_bar = Taskbar_is_vertical() && Taskbar_at_left();
        r.top = (Usable_screen_height() - r.height) / 2;
        r.left = (Usable_screen_width() - r.width) / 2 + (left_bar ? Taskbar_width() : 0);
        // A window wider than the usable screen would still start under the bar. With a bar of
        // 900, a usable width of 27900 and a form of 29000, the line above gives 350, which is
        // raised to 900.
        if (left_bar && r.left < Taskbar_width()) r.left = Taskbar_width();
    });
}

void Keep_form_on_screen(QWidget* form) {
    if (!form) return;
    // The place is corrected before the main window is looked up, so this part works without one.
    changeRect(form, [](platform::TwipsRect& r) {
        if (r.left < 0) r.left = 0;
        if (r.top < 0) r.top = 0;
    });
    QWidget* main = mainWindow();
    if (!main) return;
    // The main window is restored and brought to its least size before it is measured, because the
    // limits below come from that size. The least size keeps them positive: 2000 leaves 1190 for
    // the form's height and 4000 leaves 3820 for its width.
    if (platform::windowState(main) == platform::WindowState::Minimized)
        platform::setWindowState(main, platform::WindowState::Normal);
    if (Form_height(main) < 2000) Set_form_height(main, 2000);
    if (Form_width(main) < 4000) Set_form_width(main, 4000);
    const double main_height = Form_height(main), main_width = Form_width(main);
    changeRect(form, [&](platform::TwipsRect& r) {
        if (r.height > main_height - 810) r.height = main_height - 810;
        if (r.width > main_width - 180) r.width = main_width - 180;
    });
}

void Set_form_size_640x480(QWidget* form) {
    changeRect(form, [](platform::TwipsRect& r) {
        r.width = 9600;
        r.height = 7200;
    });
}

void Set_drag_icon(QWidget* control, int state) {
    if (!control) return;
    const QIcon icon = Main_window_face().picture(state == 1 ? 71 : 73);
    // Our own drag tracking shows the control's "DragIcon" while it drags.
    control->setProperty("DragIcon", QVariant::fromValue(icon));
}

double Remembered_twips(const QString& stored_value, double if_empty, double screen_extent) {
    const QString v = stored_value.trimmed();
    if (v.isEmpty()) return if_empty;
    const double n = platform::jetVal(v);
    if (n >= 45000) return if_empty;
    // A width or height is passed without an extent, so this test is skipped for it: 30000 is
    // refused as a left on a screen of 28800 but kept as a width. Negative numbers pass both
    // tests.
    if (screen_extent > 0 && n >= screen_extent) return if_empty;
    return n;
}

bool Shows_on_a_screen(const QRect& area, int needed_width, int needed_height) {
    auto shows = [&](const QRect& screen) {
        const QRect common = area.intersected(screen);
        // The empty test matters when the needed size is 0, which an area off the screen would
        // otherwise satisfy. The needed part must lie on one screen; pieces on two screens are not
        // added up.
        return !common.isEmpty() && common.width() >= needed_width && common.height() >= needed_height;
    };
    if (shows(QRect(0, 0, platform::twipsToPixels(Usable_screen_width()), platform::twipsToPixels(Usable_screen_height()))))
        return true;
    for (const QScreen* screen : QGuiApplication::screens())
        if (shows(screen->availableGeometry())) return true;
    return false;
}
