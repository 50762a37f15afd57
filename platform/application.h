#pragma once
// The program's application object. Its notify() is the guard's last net: an
// error that an event handler or a slot let through is reported as the guard
// reports it, and the event loop goes on.

#include <QApplication>

namespace platform {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    ~Application() override;
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace platform
