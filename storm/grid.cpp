// The grid arrangement of the storm window ("Arrange_sorted (F7)", "Arrange
// unsorted (F8)"): the tags stop drifting and are laid out in rows from the
// tag last dropped, in caption order or at random.
#include "storm/storm_window.h"

#include <QCollator>

#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "store/utilities.h"
#include "storm/window_support.h"

using namespace storm_window;

void f_storm::m_arrange_sorted_Click() {
    Arrange_after_hint(0);
}

void f_storm::m_arrange_unsorted_Click() {
    Arrange_after_hint(-1);
}

// The first arrangement of a while asks the user to place a label where the
// array is to start; a repeat within two minutes arranges at once.
void f_storm::Arrange_after_hint(int order) {
    const double now = Now();
    const bool repeat = Storm_arrange_time && now - *Storm_arrange_time < 120;
    if (!(repeat || Storm_picture_mode || GLB_arrange_hint_shown)) {
        platform::msgBox(QStringLiteral(
            "move any label to the leftmost and topmost position wished for the array, then try again"));
        GLB_arrange_hint_shown = true;
        Storm_arrange_time = Now();
        return;
    }
    Storm_arrange_time = now;
    Storm_arrange_tags(order);
}

void f_storm::Storm_arrange_tags(int random) {
    if (Storm_loading) return;
    sfondo->hide();
    const int n = Storm_tag_count;
    if (n <= 1) return;
    Storm_position_change = false;
    m_position_change->setChecked(false);
    if (StormTag* f = lab(Storm_focused_index); f && !Is_picture_tag(Storm_focused_index)) Restore_tag_font(f);
    Storm_focused_index = 0;
    Set_hourglass(true);
    int a = 1;
    double S = 0;
    const double W = Window_width(), H = Window_height();
    if (Storm_picture_mode) {
        Storm_focus_mode = false;
        m_focus_mode->setChecked(false);
        Timer_focus->setEnabled(false);
        a = 1;
        lab(1)->setLeft(100);
        lab(1)->setTop(100);
        S = std::round(W);
    } else {
        for (int k = 1; k <= n; ++k) {
            if (lab(k)->Left() < lab(a)->Left()) a = k;
            S = std::round(S + lab(k)->Width());
        }
        if (Storm_drag_index != 0 && Storm_drag_index <= n) {
            a = Storm_drag_index;
            lab(a)->setLeft(Storm_drag_left);
            lab(a)->setTop(Storm_drag_top);
        }
    }
    Arrangement g;
    g.random = random != 0;
    const double w = std::floor(S / n);
    g.row_height = platform::pixelsToTwips(lab0_->height());
    g.columns = Storm_picture_mode ? storm::Picture_columns(W, Storm_picture_size)
                                   : storm::Label_columns(n, w, W, H, g.row_height);
    g.rows = n / g.columns + 1;
    g.x0 = lab(a)->Left();
    g.y0 = lab(a)->Top();
    g.picture_step = platform::twipsPerPixel() * Storm_picture_size + 100;
    // The caption order: equal captions keep the order of their tags.
    if (!g.random) {
        for (int k = 1; k <= n; ++k) g.order.push_back(k);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(g.order.begin(), g.order.end(),
                         [&](int x, int y) { return collator.compare(lab(x)->Caption(), lab(y)->Caption()) < 0; });
    } else {
        for (int k = 1; k <= n; ++k) Storm_tag_chosen[k] = false;
    }
    arrangement_ = std::move(g);
    Storm_busy = true;
    Arrange_next_tag();
}

// One tag per turn of the event loop: the user sees the rows fill, and a key
// (which clears Storm_busy) or closing the window ends the layout there.
void f_storm::Arrange_next_tag() {
    if (!arrangement_) return;
    Arrangement& g = *arrangement_;
    if (unloaded_ || !Storm_busy || g.row > g.rows + 1) {
        End_arrangement();
        return;
    }
    ++g.k;
    if (g.k > Storm_tag_count) {
        End_arrangement();
        return;
    }
    int t = 0;
    if (g.random) RANDOM_TAG(t);
    else t = g.order[g.k - 1];
    StormTag* l = lab(t);
    StormTag* p = picx(t);
    if (!Is_picture_tag(t) || l->isVisible()) Restore_tag_font(l);
    if (g.column == 1 || !g.previous) {
        l->setLeft(g.x0);
        p->setLeft(g.x0);
    } else {
        l->setLeft(g.previous->Left() + g.previous->Width());
        p->setLeft(picx(g.previous->Index)->Left() + picx(g.previous->Index)->Width() + 100);
    }
    l->setTop(g.y0 + (g.row - 1) * g.row_height);
    p->setTop(g.y0 + (g.row - 1) * g.picture_step);
    g.previous = l;
    if (++g.column > g.columns) {
        g.column = 1;
        ++g.row;
        g.previous = nullptr;
    }
    platform::runLater([this] { Arrange_next_tag(); }, this);
}

void f_storm::End_arrangement() {
    if (!arrangement_) return;
    arrangement_.reset();
    Storm_busy = false;
    if (!unloaded_) Storm_drag_tag = 0;
    Set_hourglass(false);
}
