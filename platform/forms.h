#pragma once
// Window helpers in the program's own units: colours packed as red +
// 256*green + 65536*blue, window places in twips, window states (the rules
// without widgets are in platform/twips.h).

#include <QColor>
#include <QMargins>

#include "platform/twips.h"

class QAction;
class QFont;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class QWindow;

namespace platform {

// The one layout rule of every window: its measures in twips were drawn for a
// font whose letters average 5.5 pixels across in lines 13 pixels high, at 15
// twips per pixel. A larger font gives proportionally fewer twips per pixel
// (the wider of the two ratios), so windows, fields and columns grow with the
// text they hold; a smaller one keeps 15.
double twipsPerPixelForFont(const QFont& font);
// Sets the program's scale from the application's font (the program calls it
// once, before any window is made).
void useFontScale();

// Window titles under a window manager: the frame draws the title beside the
// window's icon and its buttons (minimise, maximise, close), which take about
// this many pixels of the frame's width whatever the font.
inline constexpr int kFrameButtonsWidth = 120;
// The font a window manager draws titles in, as far as the program can know
// it: the system's title font, no smaller than the program's own, bold (the
// wider of the usual title styles).
QFont titleFont();
// The outer width a window needs for its title to show whole in its frame.
int titleWidthNeeded(const QString& title);

// Packed colour <-> QColor.
QColor colorFromPacked(long packed);
long packedFromColor(const QColor& color);

// A window's geometry in twips (outer frame), and moving it.
// The frame the window manager put around a top-level window; no margins
// while it is not known (no window manager, not framed yet, or being framed).
QMargins frameMargins(const QWindow* window);
TwipsRect windowTwips(const QWidget* w);
void setWindowTwips(QWidget* w, const TwipsRect& r);

// The grip in a window's lower right corner that resizes it: a label named
// "pic_adjust" showing its picture.
QLabel* sizeGripLabel(QWidget* parent);

// A menu entry with the program's name for it (its object name).
QAction* addNamedAction(QMenu* menu, const char* name, const QString& caption);
// A popup menu of the window, and a submenu of a menu, with the program's
// name for each.
QMenu* namedMenu(QWidget* parent, const char* name, const QString& caption);
QMenu* addNamedMenu(QMenu* menu, const char* name, const QString& caption);

// Controls with the program's name for each (its object name). A button
// never becomes the window's default button.
QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption);
QLineEdit* namedField(QWidget* parent, const char* name);
QLabel* namedLabel(QWidget* parent, const char* name, const QString& caption);

// Shows a window and makes it the active one: its frame in the main window's
// area when it has one, else the window itself; brought to the front.
void showAndActivate(QWidget* window, QMdiSubWindow* frame);

// Keeps every window of the main window's area wholly inside the area: once
// a window is shown and placed (after the handlers that place it), one that
// sticks out is moved in, and one larger than the area takes the area's size
// so that all its controls stay in sight. Maximised and minimised windows are
// the area's own business.
void keepWindowsInside(QMdiArea* area);
// The same rule for one window of the area, at once.
void moveInsideArea(QMdiSubWindow* frame);

// Gives a top-level window about to be painted the first time its picture
// at its size, put in place at once (a few milliseconds) rather than page
// by page as the first paint touches it (each page a fault). Nothing when
// the system refuses; a size changed later gets a new picture as usual.
void prepareFirstPicture(QWidget* window);

WindowState windowState(const QWidget* w);
void setWindowState(QWidget* w, WindowState s);

}  // namespace platform
