// Where the taskbar is, read from any screen's two rectangles: no window
// system is needed, so the rules of every part may ask.
#include <utility>

#include "platform/screen.h"

namespace platform {

TaskbarEdge Screen::taskbarEdge() {
    const QRect g = geometry();
    const QRect u = usableGeometry();
    const int top = u.top() - g.top();
    const int bottom = g.bottom() - u.bottom();
    const int left = u.left() - g.left();
    const int right = g.right() - u.right();
    // The largest gap decides; on a tie the order below (bottom, top, left, right) does.
    TaskbarEdge edge = TaskbarEdge::None;
    int best = 0;
    const std::pair<int, TaskbarEdge> gaps[] = {
        {bottom, TaskbarEdge::Bottom}, {top, TaskbarEdge::Top}, {left, TaskbarEdge::Left}, {right, TaskbarEdge::Right}};
    for (const auto& [gap, e] : gaps) {
        if (gap > best) {
            best = gap;
            edge = e;
        }
    }
    return edge;
}

int Screen::taskbarSize() {
    const QRect g = geometry();
    const QRect u = usableGeometry();
    switch (taskbarEdge()) {
    case TaskbarEdge::Bottom: return g.bottom() - u.bottom();
    case TaskbarEdge::Top: return u.top() - g.top();
    case TaskbarEdge::Left: return u.left() - g.left();
    case TaskbarEdge::Right: return g.right() - u.right();
    case TaskbarEdge::None: return 0;
    }
    return 0;
}

}  // namespace platform
