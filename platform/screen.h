#pragma once
// The screen and the taskbar (the panels of the desktop), in pixels.

#include <QRect>

namespace platform {

enum class TaskbarEdge { None, Bottom, Top, Left, Right };

class Screen {
public:
    virtual ~Screen() = default;
    virtual QRect geometry() = 0;        // the whole primary screen
    virtual QRect usableGeometry() = 0;  // the screen less the taskbar
    // Where the taskbar is: the edge that the usable area leaves free.
    TaskbarEdge taskbarEdge();
    int taskbarSize();  // its thickness in pixels, 0 when none
};

class QtScreen : public Screen {
public:
    QRect geometry() override;
    QRect usableGeometry() override;
};

}  // namespace platform
