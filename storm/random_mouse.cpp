// The mouse on a random item window: its popup menu, the drag that moves the
// borderless window, the quick clicks that show the next item and the double
// clicks that open it elsewhere.
#include "storm/random_item_window.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>

#include "storm/random_item_support.h"

using namespace random_item_window;

void f_random_item::Show_popup(const QPoint& global_pos) {
    m_popup->popup(global_pos);
}

void f_random_item::Start_window_drag(const QPoint& global_pos) {
    // Moving the window by hand keeps it where the user puts it.
    if (Position_change) m_random_item_position_change_Click();
    const QPoint inside = mapFromGlobal(global_pos);
    GLB_random_drag_dx = tw(inside.x());
    GLB_random_drag_dy = tw(inside.y());
    GLB_random_drag_slot = Slot;
    GLB_random_drag = true;
    Mouse_down_time = secondsSinceMidnight();
    drag_start_ = global_pos;
    drag_frame_start_ = Frame()->pos();
    pressed_ = true;
}

void f_random_item::Drop_window(const QPoint& global_pos, QObject* control) {
    pressed_ = false;
    // A drop lands inside the main window: dropped with the pointer beyond
    // its area the window goes back to where the drag began, where the user
    // can see it and take it again.
    if (frame_ && Frame()->parentWidget()) {
        const QWidget* area = Frame()->parentWidget();
        if (!area->rect().contains(area->mapFromGlobal(global_pos))) Frame()->move(drag_frame_start_);
    }
    const double elapsed = secondsSinceMidnight() - Mouse_down_time;
    const bool click = elapsed < kClickSeconds;  // also across midnight (negative)
    // However the drag ends, no window waits for it any more.
    GLB_random_drag_slot = 0;
    GLB_random_drag = false;
    Set_previous_center();
    if (click && control != picx) {
        if (control == lab_item && Selection_change) m_selection_change_on_off_Click();
        Random_item_next();
    }
}

bool f_random_item::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frame_object_ && event->type() == QEvent::Resize) {
        bool handled = false;
        platform::guarded([&] { handled = Frame_resized(event); });
        return handled;
    }
    if (watched != lab_collection && watched != lab_cat && watched != lab_item && watched != picx)
        return QWidget::eventFilter(watched, event);
    bool handled = false;
    platform::guarded([&] {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            Form_Activate();
            if (e->button() == Qt::RightButton)
                Show_popup(e->globalPosition().toPoint());
            else
                Start_window_drag(e->globalPosition().toPoint());
            handled = true;
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (pressed_ && GLB_random_drag_slot == Slot) {
                Frame()->move(drag_frame_start_ + (e->globalPosition().toPoint() - drag_start_));
                handled = true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (pressed_ && e->button() != Qt::RightButton) {
                Drop_window(e->globalPosition().toPoint(), watched);
                handled = true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            if (watched == lab_collection || watched == lab_cat) {
                Form_Activate();
                Open_table_of_active_item();
                handled = true;
            } else if (watched == picx) {
                m_view_image_Click();
                handled = true;
            }
            break;
        default: break;
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}

// The frame takes a new size at most changes. A borderless frame has no
// title bar, yet its own resize handler prepares one and starts a timer that
// wakes the program once more a fifth of a second later to lay it out: ten
// windows changing every few seconds would wake it ten times more. The area
// still hears of the new size (its scroll bars); the layout inside the frame
// has already sized the window to it.
bool f_random_item::Frame_resized(QEvent* event) {
    if (!frame_ || frame_->isMaximized() || !(frame_->windowFlags() & Qt::FramelessWindowHint)) return false;
    Main_window_face().pass_to_client_area(frame_, event);
    return true;
}
