/*
 * Derives the taskbar's size and the usable screen from the platform's full and usable screen
 * rectangles. Every function measures again when called, so a moved taskbar counts at once, and
 * pixels become twips only in the results.
 */
#include "frame/screen_size.h"

#include <QRect>

#include "platform/services.h"
#include "platform/twips.h"

namespace {
// The taskbar's rectangle, in pixels: the strip of the screen that the usable
// area leaves free (the largest one when several panels are docked).
QRect taskbarRect() {
    auto& s = platform::screen();
    const QRect g = s.geometry(), u = s.usableGeometry();
    switch (s.taskbarEdge()) {
        // QRect's bottom and right are the last pixel inside, hence the + 1. On a screen 1080 high
        // with the usable area ending at 1039, the strip starts at 1040 and is 1079 - 1039 = 40
        // high.
        case platform::TaskbarEdge::Bottom: return QRect(g.left(), u.bottom() + 1, g.width(), g.bottom() - u.bottom());
        case platform::TaskbarEdge::Top: return QRect(g.left(), g.top(), g.width(), u.top() - g.top());
        case platform::TaskbarEdge::Left: return QRect(g.left(), g.top(), u.left() - g.left(), g.height());
        case platform::TaskbarEdge::Right: return QRect(u.right() + 1, g.top(), g.right() - u.right(), g.height());
        case platform::TaskbarEdge::None: break;
    }
    return QRect();
}

}  // namespace

int Taskbar_width() {
    return taskbarRect().width() * platform::twipsPerPixel();
}

int Taskbar_height() {
    return taskbarRect().height() * platform::twipsPerPixel();
}

bool Taskbar_is_vertical() {
    // Without a taskbar both sizes are 0, so the answer is false.
    return Taskbar_height() > Taskbar_width();
}

bool Taskbar_at_left() {
    const QRect r = taskbarRect();
    return r.isEmpty() || r.left() == platform::screen().geometry().left();
}

int Usable_screen_width() {
    const int w = platform::screen().geometry().width() * platform::twipsPerPixel();
    // Only the direction the bar takes up shrinks: a vertical bar costs width, any other costs
    // height.
    return Taskbar_is_vertical() ? w - Taskbar_width() : w;
}

int Usable_screen_height() {
    const int h = platform::screen().geometry().height() * platform::twipsPerPixel();
    return Taskbar_is_vertical() ? h : h - Taskbar_height();
}

