#pragma once
// Helpers that let the program's window logic keep its own units: twips
// (15 per pixel), colours packed as red + 256*green + 65536*blue, the message
// pump, timers whose interval 0 means stopped.

#include <QColor>
#include <QTimer>

class QWidget;

namespace platform {

inline constexpr int kTwipsPerPixel = 15;

constexpr int twipsToPixels(double twips) { return static_cast<int>(twips / kTwipsPerPixel + (twips >= 0 ? 0.5 : -0.5)); }
constexpr double pixelsToTwips(int pixels) { return static_cast<double>(pixels) * kTwipsPerPixel; }

// Packed colour <-> QColor.
QColor colorFromPacked(long packed);
long packedFromColor(const QColor& color);

// Lets pending window messages (timers, input, paints) run.
void doEvents();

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

// A window's geometry in twips (outer frame), and moving it.
struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
};
TwipsRect windowTwips(const QWidget* w);
void setWindowTwips(QWidget* w, const TwipsRect& r);

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };
WindowState windowState(const QWidget* w);
void setWindowState(QWidget* w, WindowState s);

}  // namespace platform
