// The motion tick of the storm window: every tag moves one step in random
// order, one drawn tag takes a new colour and, unless it touches the focused
// tag, comes to the front.
#include "storm/storm_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegion>
#include <QScopeGuard>

#include "frame/main_window_face.h"
#include "frame/view_registry.h"
#include "platform/forms.h"
#include "store/globals.h"
#include "store/utilities.h"
#include "storm/window_support.h"

using namespace storm_window;

void f_storm::Timer1_Timer() {
    const int n = Storm_tag_count;
    if (Storm_popup_open || n == 0 || Storm_drag_tag != 0 || !GLB_allow_automatic_changes || GLB_input_box_open)
        return;
    if (Now() - Storm_last_input_time > 3.0 && Storm_focused_index > 0 && !Storm_focus_mode) Storm_unfocus_tag();
    if (Storm_loading || (!Storm_position_change && !Storm_color_change) || Storm_closing || Frame()->isMinimized() ||
        Storm_paused || !GLB_random_map_in_use[Storm_slot])
        return;
    // Tags where other windows cover the storm neither move nor change colour
    // (nobody sees them): each change there would repaint the windows above.
    const QRegion shown = Shown_region();
    if (shown.isEmpty()) return;
    Storm_move_tags(shown);
    if (Storm_slot == 0 || !GLB_random_map_in_use[Storm_slot]) return;
    const int k = Draw(n);
    if (k != Storm_focused_index && Storm_color_change && !Out_of_view(k, shown)) Recolour(k);
    Storm_last_item_nr = Item_nr_of_tag(lab(k));
}

QRegion f_storm::Shown_region() const {
    MainWindowFace& main = Main_window_face();
    if (!frame_ || !main.window()) return QRegion(rect());
    QRegion shown = QRegion(frame_->geometry()) & main.client_area_rect();
    bool above = false;
    for (QMdiSubWindow* w : main.child_windows_back_to_front()) {
        if (w == frame_) above = true;
        else if (above && w->isVisible() && !w->isMinimized()) shown -= w->geometry();
        if (shown.isEmpty()) return shown;
    }
    const QPoint origin = frame_->pos() + mapTo(frame_, QPoint(0, 0));
    return shown.translated(-origin) & rect();
}

bool f_storm::Out_of_view(int t, const QRegion& shown) const {
    const StormTag* w = Is_picture_tag(t) ? picx(t) : lab(t);
    // A tag beyond the window's edges keeps moving: the motion brings it back.
    return w && rect().contains(w->geometry()) && !shown.intersects(w->geometry());
}

void f_storm::Recolour(int k) {
    StormTag* l = lab(k);
    if (!l) return;
    if (GLB_random_map_transparent) {
        l->ForeColor = Random_light_color();
        l->Bold = true;
    } else {
        l->Bold = false;
        l->BackColor = Random_light_color();
    }
    l->applyLook(GLB_random_map_transparent != 0, Back_color);
    if (l->isVisible()) l->adjustSize();
    // The recoloured tag comes to the front unless an edge lies inside the
    // focused tag's span on either axis.
    double fl = platform::pixelsToTwips(lab0_->x()), ft = platform::pixelsToTwips(lab0_->y()), fw = platform::pixelsToTwips(lab0_->width()), fh = platform::pixelsToTwips(lab0_->height());
    if (StormTag* f = lab(Storm_focused_index)) {
        fl = f->Left();
        ft = f->Top();
        fw = f->Width();
        fh = f->Height();
    }
    auto inside = [](double v, double a, double b) { return a < v && v < b; };
    const bool keep = inside(l->Left(), fl, fl + fw) || inside(l->Left() + l->Width(), fl, fl + fw) ||
                      inside(l->Top(), ft, ft + fh) || inside(l->Top() + l->Height(), ft, ft + fh);
    if (!keep) l->raise();
}

void f_storm::Follow(int t) {
    if (!Is_picture_tag(t)) return;
    StormTag* l = lab(t);
    StormTag* p = picx(t);
    p->setPlace(l->Left(), l->Top());
    if (t == Storm_focused_index) {
        sfondo->move(platform::twipsToPixels(l->Left() - 120), platform::twipsToPixels(l->Top() - 120));
        sfondo->raise();
        p->raise();
    }
}

void f_storm::Storm_move_tags(const QRegion& shown) {
    const int n = Storm_tag_count;
    if (Storm_paused || Frame()->isMinimized() || Storm_drag_tag != 0 || n == 0 || !Storm_position_change) return;
    const int s = storm::kMotionStep;
    const double W = Window_width();
    const double H = Window_height();
    // Every pass moves every tag once, in random order, within one tick; the
    // window shows the pass in one repaint of the places left and taken.
    layer_->begin_gathering();
    const auto show_pass = qScopeGuard([&] { layer_->end_gathering(shown); });
    for (int rep = 0; rep < n; ++rep) {
        if (!GLB_random_map_in_use[Storm_slot] || Storm_drag_tag != 0 || Storm_paused) return;
        const int t = storm::Next_unmarked(Storm_tag_chosen, n, Draw(n));
        if (!Storm_tag_active[t] || t == Storm_drag_tag || !Storm_position_change) continue;
        if (t > Storm_tag_count) return;
        if (Storm_tag_fixed[t]) continue;
        StormTag* l = lab(t);
        if (!l || Out_of_view(t, shown)) continue;
        storm::Box b{l->Left(), l->Top(), l->Width(), l->Height()};
        const int dx = storm::Step_of_draw(Draw(30), Storm_tag_dx[t], s);
        storm::Move_horizontally(b, dx, Storm_tag_dx[t], W);
        const int dy = storm::Step_of_draw(Draw(30), Storm_tag_dy[t], s);
        storm::Move_vertically(b, dy, Storm_tag_dy[t], H);
        if (b.left != l->Left() || b.top != l->Top()) {
            l->setPlace(b.left, b.top);
            Follow(t);
        }
    }
    if (StormTag* f = lab(Storm_focused_index)) f->raise();
}
