// The mouse on the storm window: the popup menus, pressing and dragging a
// tag (the program's own tracking, with an outline of the tag's size) and
// its three drops (on the background, on a label, on a picture), a dragged
// random item window dropped here, and the double clicks.
#include "storm/storm_window.h"

#include <QMouseEvent>
#include <QMenu>
#include <QPointer>

#include "frame/hot_keys.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "store/storm_rows.h"
#include "store/utilities.h"
#include "storm/window_support.h"

using namespace storm_window;

void f_storm::mousePressEvent(QMouseEvent* event) {
    platform::guarded([&] {
        if (event->button() == Qt::RightButton) {
            Popup_window_menu(true);
        } else {
            Storm_last_input_time = Now();
        }
    });
}

bool f_storm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sfondo && event->type() == QEvent::MouseButtonPress) {
        sfondo->hide();
        // Returning true keeps the press that hides it from going on to the widget itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void f_storm::mouseMoveEvent(QMouseEvent*) {
    GLB_idle_seconds = 0;
}

void f_storm::Popup_window_menu(bool set_open_flag) {
    if (set_open_flag) Storm_popup_open = true;
    // exec() runs an event loop of its own, in which the window can be deleted; the pointer then
    // turns null and no member may be touched.
    const QPointer<f_storm> self(this);
    m_popup->exec(QCursor::pos());
    if (self && set_open_flag) Storm_popup_open = false;
}

void f_storm::Popup_tag_menu(int k, bool picture) {
    Storm_popup_item_nr = Item_nr_of_tag(lab(k));
    // A storm already paused stays paused after the menu. For a picture the pause is left alone.
    const bool was_paused = Storm_paused;
    if (!picture) Storm_paused = true;
    Storm_popup_open = true;
    m_show_image->setEnabled(picture);
    m_table_view_of_tag->setText(picture ? QStringLiteral("Table view of tag")
                                         : QStringLiteral("Table view of tag (double click)"));
    const QPointer<f_storm> self(this);
    m_popup_tag->exec(QCursor::pos());
    if (!self) return;
    Storm_popup_open = false;
    if (!picture) Storm_paused = was_paused;
}

// Starts either a menu or a drag. A press on a label also switches its fixed flag, before it is
// known whether a drag will follow. pos is the grab point within the tag, in twips, which the drop
// later subtracts.
void f_storm::Tag_press(StormTag* tag, Qt::MouseButton button, QPointF pos) {
    if (Storm_loading || unloaded_) return;
    const int k = tag->Index;
    Storm_current_index = k;
    if (!tag->Picture) Storm_item_nr = Item_nr_of_tag(lab(k));
    if (button == Qt::RightButton) {
        Popup_tag_menu(k, tag->Picture);
        return;
    }
    Storm_last_input_time = Now();
    if (!tag->Picture) {
        tag->ForeColor = 0;
        tag->applyLook(GLB_random_map_transparent != 0 && tag->Bold, Back_color);
        Storm_tag_fixed[k] = !Storm_tag_fixed[k];
        Storm_unfocus_tag();
    }
    // The outline takes the tag's place and size now but is shown only by the first movement, so a
    // click without one shows none.
    drag_frame->setGeometry(tag->geometry());
    dragging_ = true;
    Storm_picture_down = tag->Picture;
    Storm_drag_tag = k;
    Storm_down_x = pos.x();
    Storm_down_y = pos.y();
}

void f_storm::Tag_move(StormTag*, QPointF global_pos) {
    if (!dragging_ || Storm_drag_tag == 0) return;
    const QPoint p = mapFromGlobal(global_pos.toPoint());
    // The pointer is in pixels and the grab point in twips, hence the conversion. Subtracting it
    // keeps the same spot of the tag under the pointer.
    drag_frame->move(p.x() - platform::twipsToPixels(Storm_down_x), p.y() - platform::twipsToPixels(Storm_down_y));
    drag_frame->show();
    drag_frame->raise();
    Storm_last_input_time = Now();
}

void f_storm::Tag_release(StormTag*, QPointF global_pos) {
    if (!dragging_) return;
    dragging_ = false;
    // Hidden first, since childAt() below could otherwise find the outline lying under the
    // pointer.
    drag_frame->hide();
    if (Storm_drag_tag == 0) return;
    const QPointF local = mapFromGlobal(global_pos);
    if (!rect().contains(local.toPoint())) {
        // Dropped outside the window: the drag ends where it started.
        Storm_drag_tag = 0;
        return;
    }
    QWidget* under = childAt(local.toPoint());
    auto* target = qobject_cast<StormTag*>(under);
    if (target && target->isVisible()) {
        const QPointF in = Twips(target->mapFrom(this, local));
        if (target->Picture) Storm_drop_on_picture(target->Index, in.x(), in.y());
        else Drop_on_label(target->Index, in.x(), in.y());
    } else {
        const QPointF in = Twips(local);
        Drop_on_background(in.x(), in.y());
    }
}

// px and py are where the pointer let go, in twips of the window. The grab point is taken off:
// 5000 less 300 puts the left edge at 4700. Storm_drag_tag ends at 0, so callers that need the
// index afterwards copy it first.
void f_storm::Place_dragged_tag(double px, double py) {
    const int n = Storm_drag_tag;
    StormTag* l = lab(n);
    StormTag* p = picx(n);
    if (!l) return;
    if (Storm_picture_down) {
        p->hide();
        p->setLeft(px - Storm_down_x);
        p->setTop(py - Storm_down_y);
        l->setLeft(p->Left());
        l->setTop(p->Top());
        Storm_drag_index = n;
        Storm_drag_left = std::round(l->Left());
        Storm_drag_top = std::round(l->Top());
        Storm_drag_tag = 0;
        p->show();
    } else {
        l->hide();
        l->setLeft(px - Storm_down_x);
        l->setTop(py - Storm_down_y);
        Storm_drag_index = n;
        Storm_drag_left = std::round(l->Left());
        Storm_drag_top = std::round(l->Top());
        Storm_drag_tag = 0;
        l->show();
        Restore_tag_font(l);
        l->raise();
    }
}

void f_storm::Drop_on_background(double x, double y) {
    if (Storm_loading) return;
    // Asked first, as a random item window needs no Storm_drag_tag.
    if (GLB_random_drag) {
        Drop_dragged_random_item(x, y);
        return;
    }
    if (Storm_drag_tag == 0) return;
    // Whatever the press made of the flag, a tag dropped here ends fixed.
    Storm_tag_fixed[Storm_drag_tag] = true;
    Storm_unfocus_tag();
    Place_dragged_tag(x, y);
}

void f_storm::Drop_dragged_random_item(double x, double y) {
    const int slot = GLB_random_drag_slot;
    if (slot >= 1 && slot <= kMaxRandomItems && GLB_random_item_in_use[slot] && GLB_random_item_forms[slot]) {
        if (QWidget* w = GLB_random_item_forms[slot]->window()) {
            const QPoint origin = w->parentWidget() ? w->parentWidget()->mapFrom(this, QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
            // Reading the present rectangle first keeps width and height; only the corner is
            // changed.
            platform::TwipsRect r = platform::windowTwips(w);
            r.left = platform::pixelsToTwips(origin.x()) + x - GLB_random_drag_dx;
            r.top = platform::pixelsToTwips(origin.y()) + y - GLB_random_drag_dy - 400;
            platform::setWindowTwips(w, r);
        }
    }
    // Cleared also when the slot was not usable, so the drag ends in either case.
    GLB_random_drag_slot = 0;
    GLB_random_drag = false;
}

void f_storm::Drop_on_label(int k, double x, double y) {
    if (Storm_loading || Storm_drag_tag == 0) return;
    const StormTag* base = Storm_picture_down ? picx(k) : lab(k);
    // A label lies under its picture: a drop there reaches the picture's label.
    if (Is_picture_tag(k) && !Storm_picture_down) base = lab(k);
    // From the target's coordinates to the window's. A label released where it was pressed comes
    // out at its old place: left 1000 plus 200, less the grab point 200, is 1000 again.
    const double px = base->Left() + x, py = base->Top() + y;
    const bool picture = Storm_picture_down;
    const int n = Storm_drag_tag;
    // The fixed flag is not set here, so a click on a label leaves it as Tag_press switched it.
    Storm_unfocus_tag();
    Place_dragged_tag(px, py);
    if (picture)
        if (StormTag* p = picx(n)) p->raise();
}

void f_storm::Storm_drop_on_picture(int k, double x, double y) {
    if (Storm_loading || Storm_drag_tag == 0) return;
    // Both Tag_press and Tag_move renew this time, so the wait counts from the later of them.
    if (!(Now() - Storm_last_input_time > 0.1)) {
        // A plain click on a picture: the tag stays and the drag ends.
        Storm_drag_tag = 0;
        return;
    }
    const StormTag* base = Storm_picture_down ? picx(k) : lab(k);
    const double px = base->Left() + x, py = base->Top() + y;
    const int n = Storm_drag_tag;
    Storm_unfocus_tag();
    Storm_tag_fixed[n] = true;
    Place_dragged_tag(px, py);
    Storm_last_item_nr = Item_nr_of_tag(lab(n));
}

void f_storm::Tag_double_click(StormTag* tag) {
    const int k = tag->Index;
    if (tag->Picture) {
        Show_picture_of_tag(k);
        return;
    }
    Storm_last_input_time = Now();
    Storm_popup_item_nr = Item_nr_of_tag(lab(k));
    m_table_view_of_tag_Click();
}

void f_storm::Show_picture_of_tag(int k) {
    StormTag* p = picx(k);
    if (!p) return;
    const QString t = p->Tag;
    if (t.isEmpty()) return;
    bool ok = false;
    // The tag's text is an item number if it reads wholly as one, else a path: "12.jpg" is a path.
    // A number without an item is not tried as a path.
    const qint64 nr = t.toLongLong(&ok);
    bool found = false;
    if (ok) {
        if (auto item = Read_storm_item(nr)) {
            // The name starts after the first five characters of the first line; a shorter line
            // gives an empty name.
            GLB_pic_file = First_line(item->content).mid(5);
            found = true;
        }
    } else if (Path_exist(t)) {
        GLB_pic_file = t;
        found = true;
    }
    if (!found) return;
    Open_picture_in_viewer(GLB_pic_file, false);
    // Ends a drag that a press may have begun: a tag release after this drops nothing.
    Storm_drag_tag = 0;
}
