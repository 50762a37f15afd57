#pragma once
// The program's application object. Its notify() is the guard's last net: an
// error that an event handler or a slot let through is reported as the guard
// reports it, and the event loop goes on.
// Esc closes what is on top, and only that: the repeats of an Esc held down
// reach only the control the key went down in. Once that control has gone or
// lost the keyboard (the menu or window the press closed), they are dropped,
// so a held key does not close the window under it, and the next.

#include <QApplication>
#include <QPointer>

namespace platform {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    ~Application() override;
    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool heldEscapeDropped(QObject* receiver, QEvent* event);
    QPointer<QObject> escape_pressed_in_;
};

}  // namespace platform
