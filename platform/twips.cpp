/*
 * Converts between twips and pixels at one scale shared by the whole program, and passes busy
 * cursor and clipboard requests to replaceable handlers. A new scale affects later conversions
 * only, not results already handed out. The form timer keeps whether it is wanted apart from
 * whether it runs, so its interval and its enabling may be set in either order.
 */
#include "platform/twips.h"

#include <QCoreApplication>
#include <cmath>
#include <utility>

namespace platform {

namespace {
double g_twipsPerPixel = kTwipsPerPixel;
}  // namespace

double twipsPerPixel() { return g_twipsPerPixel; }

void setTwipsPerPixel(double twipsPerPixel) {
    // 12 is taken as it is, while 20, 0 and a NaN, which fails both comparisons, give 15.
    g_twipsPerPixel = twipsPerPixel > 0 && twipsPerPixel < kTwipsPerPixel ? twipsPerPixel : kTwipsPerPixel;
}

int twipsToPixels(double twips) {
    // Only a NaN differs from itself; it would pass both limits below and reach the cast, which is
    // undefined for it.
    if (!(twips == twips)) return 0;
    const double pixels = twips / g_twipsPerPixel;
    if (pixels >= kMaxWidgetPixels) return kMaxWidgetPixels;
    if (pixels <= -kMaxWidgetPixels) return -kMaxWidgetPixels;
    // The cast cuts toward zero, so half a pixel is added away from zero first: at 15, 22.5 twips
    // give 2 and -22.5 give -2.
    return static_cast<int>(pixels + (twips >= 0 ? 0.5 : -0.5));
}

// Whole twips, as the program stores places and sizes; a whole pixel comes
// back from them unchanged.
double pixelsToTwips(int pixels) { return std::round(static_cast<double>(pixels) * g_twipsPerPixel); }

namespace {
BusyCursorHandler g_busyHandler = nullptr;
}  // namespace

void setBusyCursor(bool on) {
    if (g_busyHandler) g_busyHandler(on);
}

// A caller can keep the returned handler and put it back later.
BusyCursorHandler setBusyCursorHandler(BusyCursorHandler handler) { return std::exchange(g_busyHandler, handler); }

namespace {
void (*g_setClipboard)(const QString&) = nullptr;
QString (*g_getClipboard)() = nullptr;
QString& keptClipboard() {
    static QString text;
    return text;
}
}  // namespace

void setClipboardText(const QString& text) {
    if (g_setClipboard) g_setClipboard(text);
    else keptClipboard() = text;
}

QString clipboardText() { return g_getClipboard ? g_getClipboard() : keptClipboard(); }

void setClipboardHandlers(void (*set)(const QString&), QString (*get)()) {
    g_setClipboard = set;
    g_getClipboard = get;
}

// Handlers run before this returns, so a caller's state may have changed by then.
void doEvents() { QCoreApplication::processEvents(); }

void FormTimer::setIntervalMs(int ms) {
    if (ms < 0) ms = 0;
    setInterval(ms);
    if (ms == 0) {
        // enabled_ stays as it was, so a later interval above 0 starts an enabled timer again.
        stop();
    } else if (enabled_) {
        start();  // a new interval restarts a running timer
    }
}

void FormTimer::setEnabled(bool on) {
    // Remembered even at interval 0, where nothing starts until setIntervalMs gives a positive
    // one.
    enabled_ = on;
    if (on && interval() > 0) start();
    else stop();
}

}  // namespace platform
