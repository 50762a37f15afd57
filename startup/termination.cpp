#include "startup/termination.h"

#include "platform/guard.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "frame/hot_keys.h"
#include "frame/main_window_face.h"
#include "startup/hooks.h"
#include "startup/shell_face.h"
#include "startup/shutdown.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void onSignal(int sig) {
    // Only async-signal-safe work here: tell the event loop. The handler is
    // reset by the system, so a second signal ends the program at once.
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

void closeOnSignal() {
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::read(gSignalPipe[0], &byte, 1);
    // The system asks for the end (a logout, a shutdown): nobody is there to
    // answer a question, so none waits; pending edits are saved without
    // asking, and one that its checks refuse is dropped.
    End_asked_by_system();
    if (Main_window_face().window()) End_program_asked_by_system();
    else End_program_now();
}

}  // namespace

void Close_main_window_on_termination() {
    static bool installed = false;
    if (installed || !QCoreApplication::instance()) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
    installed = true;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    platform::connectGuarded(notifier, &QSocketNotifier::activated, notifier, [] { closeOnSignal(); });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}
