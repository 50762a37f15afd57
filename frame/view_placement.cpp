/*
 * Arranges view windows inside the main window and sizes the main window around them, working in
 * twips. The placement operations fetch the main window afresh through its face and give up when
 * there is none. Tile_windows passes a running position by reference from one Place_tiled_window
 * call to the next, while Autosize_main_window measures the open views and Fit_form_in_main_window
 * handles a single one. The label font rule, the collection icon and the title search stand apart
 * from this.
 */
#include "frame/view_placement.h"

#include <QApplication>

#include <QWidget>
#include <cmath>

#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/screen_geometry.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/utilities.h"

namespace {

QWidget* mainWindow() { return Main_window_face().window(); }

double toolbarHeight() { return Main_window_face().toolbar_height(); }

// Whole twips, as the placement keeps its running positions.
int whole(double v) { return static_cast<int>(std::lround(v)); }

QWidget* windowOf(View* view) { return view ? view->window() : nullptr; }

}  // namespace

void Tile_windows() {
    QWidget* main = mainWindow();
    if (!main) return;
    // Shared by all the placing calls below: x is the next free left edge, y the top of the
    // current row, row_bottom the lowest edge so far, where a new row starts.
    int x = 0, y = 0, row_bottom = 0;
    auto place = [&](View* view) {
        // A view without a widget counts as placed and doesn't end the tiling; a refused window
        // ends it at once, skipping the screen check below.
        QWidget* w = windowOf(view);
        return !w || Place_tiled_window(w, x, y, row_bottom);
    };
    if (GLB_calendar_open && !place(Single_view(ViewKind::Calendar))) return;
    for (int i = 1; i <= GLB_map_count && i <= kMaxTagMaps; ++i)
        if (GLB_map_in_use[i] && !place(GLB_map_forms[i])) return;
    for (int i = 1; i <= kMaxEditForms; ++i)
        if (GLB_edit_in_use[i] && !place(GLB_edit_forms[i])) return;
    if (!Form_is_normal(main)) return;
    if (Form_right(main) > Usable_screen_width()) Set_form_left(main, Usable_screen_width() - Form_width(main));
    if (Form_bottom(main) > Usable_screen_height()) Set_form_top(main, Usable_screen_height() - Form_height(main));
}

// With an inner width of 10000 and windows 6000 wide, the first moves x to 6000. The second needs
// 12000: a normal main window grows to 12175 if the screen has that much, otherwise x returns to 0
// and y becomes row_bottom. The loop ends because newRow refuses while x is 0.
bool Place_tiled_window(QWidget* window, int& x, int& y, int& row_bottom) {
    QWidget* main = mainWindow();
    if (!main || !window) return false;
    const double width = Form_width(window), height = Form_height(window);
    // A window that needs a new row while it already starts one fits no row:
    // the tiling ends there.
    auto newRow = [&] {
        if (x == 0) return false;
        x = 0;
        y = row_bottom;
        return true;
    };
    for (;;) {
        if (x + width > Form_inner_width(main)) {
            if (!Form_is_normal(main) || x + width + 175 > Usable_screen_width()) {
                if (!newRow()) return false;
                continue;
            }
            Set_form_width(main, x + width + 175);  // the main window grows to the right
        }
        if (y + height > Form_inner_height(main) - toolbarHeight()) return false;
        // Growing sets the outer width, so the inner width is measured again; a window that still
        // sticks out needs a new row.
        if (x + width > Form_inner_width(main)) {
            if (!newRow()) return false;
            continue;
        }
        // A minimised or maximised window keeps its place and uses no room in the row.
        if (!Form_is_normal(window)) return true;
        Set_form_top(window, y);
        Set_form_left(window, x);
        x = whole(x + width);
        if (Form_bottom(window) > row_bottom) row_bottom = whole(Form_bottom(window));
        return true;
    }
}

void Autosize_main_window() {
    QWidget* main = mainWindow();
    if (!main) return;
    if (!Form_is_normal(main)) platform::setWindowState(main, platform::WindowState::Normal);
    double right = 0, bottom = 0;
    auto count = [&](View* view) {
        QWidget* w = windowOf(view);
        if (!w) return;
        right = std::max(right, static_cast<double>(whole(Form_right(w))));
        bottom = std::max(bottom, static_cast<double>(whole(Form_bottom(w))));
    };
    for (int i = 1; i <= GLB_map_count && i <= kMaxTagMaps; ++i)
        if (GLB_map_in_use[i]) count(GLB_map_forms[i]);
    for (int k = 1; k <= kCollectionSlots; ++k)
        if (GLB_table_loaded[k]) count(GLB_table_forms[k]);
    if (GLB_file_search_open) count(Single_view(ViewKind::FileSearch));
    if (GLB_global_find_open) count(Single_view(ViewKind::GlobalFind));
    if (GLB_map_list_open) count(Single_view(ViewKind::MapList));

    // With nothing open both edges are still 0, so 175 and 460 are raised to the title width plus
    // 1200 and to 800.
    double width = right + 175, height = bottom + 460;
    const double title_width = Main_window_face().title_width();
    if (width < title_width + 1200) width = title_width + 1200;
    if (height < 800) height = 800;
    Set_form_width(main, width);
    Set_form_height(main, height);
    if (Form_right(main) > Usable_screen_width()) Set_form_left(main, Usable_screen_width() - Form_width(main));
    if (Form_bottom(main) > Usable_screen_height()) Set_form_top(main, Usable_screen_height() - Form_height(main));
}

// Tests for the normal state first, because Autosize_main_window would itself restore a minimised
// or maximised main window.
void Autosize_main_window_if_enabled() {
    QWidget* main = mainWindow();
    if (!main || !Main_window_face().minimum_size_checked()) return;
    if (!Form_is_normal(main)) return;
    Autosize_main_window();
}

void Fit_form_in_main_window(QWidget* window) {
    QWidget* main = mainWindow();
    if (!main || !window) return;
    if (!Form_is_normal(main) || !Form_is_normal(window)) return;
    const double toolbar = toolbarHeight();
    if (Form_left(window) < 0) Set_form_left(window, 0);
    // Measured after a negative left is pulled to 0. The main window grows by the whole overhang
    // or not at all: 600 over at width 12000 needs a screen of 12600.
    int over = whole(Form_right(window) - Form_inner_width(main));
    if (over > 0 && Form_width(main) + over <= Usable_screen_width()) Set_form_width(main, Form_width(main) + over);
    if (Form_top(window) < 0) Set_form_top(window, 0);
    over = whole(Form_bottom(window) - (Form_inner_height(main) - toolbar));
    if (over > 0 && Form_height(main) + over <= Usable_screen_height()) Set_form_height(main, Form_height(main) + over);
    if (Form_right(main) > Usable_screen_width())
        Set_form_left(main, Taskbar_is_vertical() && Taskbar_at_left() ? Taskbar_width() : 0);
    if (Form_bottom(main) > Usable_screen_height()) Set_form_top(main, 0);
    Clamp_main_window_to_screen();
    if (Form_left(main) < 0) Set_form_left(main, 0);
    if (Form_top(main) < 0) Set_form_top(main, 0);
    if (platform::windowState(main) == platform::WindowState::Minimized) return;
    // Read only now, since the growing and clamping above may have changed both sizes.
    const double main_height = Form_height(main), main_width = Form_width(main);
    // With a main height of 9000 and a toolbar of 500 the limit is 8030, so a child 3000 high
    // ending at 8500 moves up to top 5030. One too tall stays at top 0.
    if (Form_bottom(window) > main_height - 470 - toolbar) {
        Set_form_top(window, main_height - 470 - toolbar - Form_height(window));
        if (Form_top(window) < 0) Set_form_top(window, 0);
    }
    if (Form_right(window) > main_width - 180) {
        Set_form_left(window, main_width - 180 - Form_width(window));
        if (Form_left(window) < 0) Set_form_left(window, 0);
    }
}

void Clamp_main_window_to_screen() {
    QWidget* main = mainWindow();
    if (!main) return;
    if (Form_width(main) > Usable_screen_width()) Set_form_width(main, Usable_screen_width());
    if (Form_height(main) > Usable_screen_height()) Set_form_height(main, Usable_screen_height());
}

int Usable_view_height() {
    QWidget* main = mainWindow();
    if (!main) return 0;
    return whole(Form_height(main) - GLB_frame_extra_height - toolbarHeight() - 480);
}

int Usable_view_width() {
    QWidget* main = mainWindow();
    if (!main) return 0;
    return whole(Form_width(main) - GLB_frame_extra_width - 170);
}

void Fit_small_form_to_main_window(QWidget* window) {
    QWidget* main = mainWindow();
    if (!main || !window || Form_height(window) > 1000) return;
    platform::setWindowTwips(window, {0, 0, Form_width(main) - 140, Form_height(main) - 1200});
}

// Scales the character count to a window 15360 twips wide: 20 characters in 7680 count as 40,
// which is past the 24 step and gives 18. The preferred size matters only below 22. A width of 0
// or less returns before the division.
int Scale_font_to_width_twips(int characters, double window_width, int preferred) {
    if (window_width <= 0) return 14;
    const double r = window_width / 15360.0;
    const double q = characters / r;
    if (q < 22) return preferred >= 32 ? 32 : 24;
    if (q < 40) return 24;
    if (q < 60) return 18;
    return 14;
}

int Scale_font_to_width(int characters, QWidget* window, int preferred) {
    return Scale_font_to_width_twips(characters, window ? Form_width(window) : 0, preferred);
}

// The slots listed in the switch take a form icon; the others take the slot's picture, and a null
// picture leaves the window's present icon.
void Set_collection_icon(int slot, QWidget* window) {
    if (!window || slot < 0) return;
    MainWindowFace& face = Main_window_face();
    switch (slot) {
    case 8: case 12: case 13: case 14: case 16: case 17: case 43:
        window->setWindowIcon(face.collection_form_icon(slot));
        return;
    default: break;
    }
    Write_trace(QStringLiteral("f_tagmap form_load loading me.icon"));
    try {
        const QIcon icon = face.picture(slot);
        if (!icon.isNull()) window->setWindowIcon(icon);
    } catch (const std::exception&) {
        const QString name = slot >= 1 && slot <= kCollectionSlots ? GLB_coll_name[slot] : QString();
        platform::msgBox(QStringLiteral("Icon for collection ") + name + QStringLiteral(" has probably a bad format. "));
    }
    Write_trace(QStringLiteral("f_tagmap form_load loaded me.icon"));
}

bool Find_window_by_title(const QString& prefix, QWidget*& window) {
    window = nullptr;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    // Takes the first match in the order Qt lists the widgets, hidden ones included, so an empty
    // prefix matches the first widget.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowTitle().startsWith(prefix, Qt::CaseInsensitive)) {
            window = w;
            return true;
        }
    }
    return false;
}
