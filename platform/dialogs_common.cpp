// What every implementation of the dialogs shares: the title of message
// boxes that have none of their own, and the shortcuts over the installed
// dialogs.
#include "platform/dialogs.h"

#include "platform/services.h"

namespace platform {

namespace {
QString& titleStore() {
    static QString title = QStringLiteral("Veltrano Zedozada");
    return title;
}
}  // namespace

void setApplicationTitle(const QString& title) { titleStore() = title; }

QString applicationTitle() { return titleStore(); }

Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title, int defaultButton) {
    MessageBox box;
    box.text = text;
    box.title = title;
    box.buttons = buttons;
    box.icon = icon;
    box.defaultButton = defaultButton;
    return dialogs().message(box);
}

QString inputBox(const QString& prompt, const QString& title, const QString& defaultValue) {
    return dialogs().input(prompt, title, defaultValue);
}

}  // namespace platform
