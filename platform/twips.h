#pragma once
// The program's own units and timing rules, without widgets: twips (15 per
// pixel), the message pump, timers whose interval 0 means stopped, window
// places in twips and window states.

#include <QString>
#include <QTimer>

namespace platform {

inline constexpr int kTwipsPerPixel = 15;

// Widget coordinates and sizes stay within what Qt holds (16777215 pixels), so
// a damaged stored place cannot overflow; a place that is no number gives 0.
inline constexpr int kMaxWidgetPixels = 16777215;
constexpr int twipsToPixels(double twips) {
    if (!(twips == twips)) return 0;
    const double pixels = twips / kTwipsPerPixel;
    if (pixels >= kMaxWidgetPixels) return kMaxWidgetPixels;
    if (pixels <= -kMaxWidgetPixels) return -kMaxWidgetPixels;
    return static_cast<int>(pixels + (twips >= 0 ? 0.5 : -0.5));
}
constexpr double pixelsToTwips(int pixels) { return static_cast<double>(pixels) * kTwipsPerPixel; }

// Lets pending window messages (timers, input, paints) run.
void doEvents();

// The hourglass: shown while the program is busy. The windows library puts
// in the handler that sets the cursor; without one nothing shows.
void setBusyCursor(bool on);
void setBusyCursorHandler(void (*handler)(bool on));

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
