#include "platform/application.h"

#include <QClipboard>
#include <QKeyEvent>
#include <stdexcept>

#include "platform/guard.h"
#include "platform/twips.h"

namespace platform {

namespace {
void setWaitCursor(bool on) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
}
void setClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}
QString getClipboard() { return QGuiApplication::clipboard()->text(); }
}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setBusyCursorHandler(&setWaitCursor);
    setClipboardHandlers(&setClipboard, &getClipboard);
}

Application::~Application() {
    setBusyCursorHandler(nullptr);
    setClipboardHandlers(nullptr, nullptr);
}

// A repeat of Esc meant for another control than the one its press went
// down in is dropped; its shortcut check is answered as taken, so no Esc
// shortcut acts on it either.
bool Application::heldEscapeDropped(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape) return false;
    if (!key->isAutoRepeat()) {
        escape_pressed_in_ = receiver;
        return false;
    }
    if (escape_pressed_in_ && escape_pressed_in_ == receiver) return false;
    event->accept();
    return true;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (heldEscapeDropped(receiver, event)) return true;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportGuarded(e);
    } catch (...) {
        reportGuarded(std::runtime_error("Unknown error"));
    }
    return false;
}

}  // namespace platform
