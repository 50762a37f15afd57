#include "platform/application.h"

#include <QClipboard>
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

bool Application::notify(QObject* receiver, QEvent* event) {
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
