#pragma once
// The program's own units and timing rules, without widgets: twips (15 per
// pixel), the message pump, timers whose interval 0 means stopped, window
// places in twips and window states.

#include <QString>
#include <QTimer>

namespace platform {

// The windows' measures were drawn at 15 twips per pixel for a smaller font
// than ours. The program's scale follows its real font (platform/forms.h,
// useFontScale), so every layout grows with the text it holds; until it is
// set, and in tests that do not set it, it is 15.
inline constexpr int kTwipsPerPixel = 15;
double twipsPerPixel();
// A scale of 0, less or no number leaves 15; scales above 15 (text smaller
// than the design's) are kept at 15, so a window never shrinks below its
// design size.
void setTwipsPerPixel(double twipsPerPixel);

// Widget coordinates and sizes stay within what Qt holds (16777215 pixels), so
// a damaged stored place cannot overflow; a place that is no number gives 0.
inline constexpr int kMaxWidgetPixels = 16777215;
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);

// Lets pending window messages (timers, input, paints) run.
void doEvents();

// The hourglass: shown while the program is busy. The windows library puts
// in the handler that sets the cursor; without one nothing shows.
void setBusyCursor(bool on);
using BusyCursorHandler = void (*)(bool on);
// Puts in handler; returns the one it replaces.
BusyCursorHandler setBusyCursorHandler(BusyCursorHandler handler);

// The clipboard's text. The windows library puts in the clipboard's
// handlers; without them the text is kept here.
void setClipboardText(const QString& text);
QString clipboardText();
void setClipboardHandlers(void (*set)(const QString&), QString (*get)());

// A timer with the program's rules: interval 0 means stopped, and setting an
// interval while enabled restarts it.
class FormTimer : public QTimer {
public:
    using QTimer::QTimer;
    void setIntervalMs(int ms);  // 0 stops the timer
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

private:
    bool enabled_ = false;
};

// A window's geometry in twips (outer frame).
struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
};

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

}  // namespace platform
