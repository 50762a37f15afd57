// The primary screen and the taskbar (the desktop's panels).
#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {
const QRect kFallback(0, 0, 1024, 768);
}

QRect QtScreen::geometry() {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s || !s->geometry().isValid()) return kFallback;
    return s->geometry();
}

QRect QtScreen::usableGeometry() {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s || !s->availableGeometry().isValid()) return geometry();
    return s->availableGeometry();
}

}  // namespace platform
