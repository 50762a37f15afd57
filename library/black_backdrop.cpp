/*
 * Puts up a single frameless black window and keeps it at the bottom of the window stack. Showing
 * creates it when there is none, and closing it, by Escape or by Unload_black_backdrop, destroys
 * it. GLB_black_open tells other code whether it is up.
 */
#include "library/black_backdrop.h"

#include <QKeyEvent>
#include <QPointer>

#include "frame/screen_geometry.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "viewer/viewer_state.h"

namespace {
// Turns null by itself once the window is destroyed, so no code here has to reset it.
QPointer<f_black> g_backdrop;
}

f_black::f_black() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("f_black"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    // The size is taken once, at load.
    platform::setWindowTwips(this, {0, 0, static_cast<double>(Usable_screen_width()),
                                    static_cast<double>(Usable_screen_height())});
    GLB_black_open = true;
}

f_black::~f_black() { GLB_black_open = false; }

void f_black::keyPressEvent(QKeyEvent* event) {
    platform::guarded([&] {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            // Deletion on close waits for the event loop, so the flag is cleared now and not left
            // to the destructor.
            GLB_black_open = false;
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    });
}

void f_black::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) platform::guarded([&] { lower(); });
}

void Show_black_backdrop() {
    if (!g_backdrop) g_backdrop = new f_black();
    g_backdrop->show();
    g_backdrop->lower();
}

void Unload_black_backdrop() {
    if (g_backdrop) {
        GLB_black_open = false;
        g_backdrop->close();
    }
}

f_black* Black_backdrop() { return g_backdrop.data(); }
