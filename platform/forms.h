#pragma once
// Window helpers in the program's own units: colours packed as red +
// 256*green + 65536*blue, window places in twips, window states (the rules
// without widgets are in platform/twips.h).

#include <QColor>

#include "platform/twips.h"

class QAction;
class QMdiSubWindow;
class QMenu;
class QLabel;
class QWidget;

namespace platform {

// Packed colour <-> QColor.
QColor colorFromPacked(long packed);
long packedFromColor(const QColor& color);

// A window's geometry in twips (outer frame), and moving it.
TwipsRect windowTwips(const QWidget* w);
void setWindowTwips(QWidget* w, const TwipsRect& r);

// The grip in a window's lower right corner that resizes it: a label named
// "pic_adjust" showing its picture.
QLabel* sizeGripLabel(QWidget* parent);

// A menu entry with the program's name for it (its object name).
QAction* addNamedAction(QMenu* menu, const char* name, const QString& caption);

// Shows a window and makes it the active one: its frame in the main window's
// area when it has one, else the window itself; brought to the front.
void showAndActivate(QWidget* window, QMdiSubWindow* frame);

WindowState windowState(const QWidget* w);
void setWindowState(QWidget* w, WindowState s);

}  // namespace platform
