/*
 * Keeps exceptions inside the command that raised them: guarded runs a command and catches
 * whatever it throws, reportGuarded counts the error and hands it to the installed reporter, or to
 * stderr, and the timer functions queue a command that later runs through guarded. The reporter
 * and the count are shared by the whole process.
 */
#include "platform/guard.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <cstdio>

namespace platform {
namespace {
GuardReporter& reporter() {
    // Made at first use, so it exists even for a caller running during static initialisation.
    static GuardReporter r;
    return r;
}
int errorCount = 0;
}  // namespace

void setGuardReporter(GuardReporter r) { reporter() = std::move(r); }

int guardedErrorCount() { return errorCount; }

void reportGuarded(const std::exception& error) noexcept {
    // Counted before reporting, so a reporter that throws still leaves one count.
    ++errorCount;
    try {
        if (reporter()) {
            reporter()(error);
            return;
        }
    } catch (...) {
        // The report itself failed (no dialog possible): fall through to stderr.
    }
    std::fprintf(stderr, "zedozada: %s\n", error.what());
}

bool guarded(const std::function<void()>& command) noexcept {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        reportGuarded(e);
    } catch (...) {
        reportGuarded(std::runtime_error("Unknown error"));
    }
    return false;
}

void runLater(std::function<void()> command, const QObject* context) {
    runAfter(0, std::move(command), context);
}

void runAfter(double seconds, std::function<void()> command, const QObject* context) {
    QObject* receiver = context ? const_cast<QObject*>(context) : QCoreApplication::instance();
    if (!receiver) {
        // Without a receiver there is nothing to queue on: the command runs at once, whatever the
        // delay.
        guarded(command);
        return;
    }
    // Qt's timers run on the monotonic clock.
    const int ms = seconds > 0 ? static_cast<int>(qMin(seconds, 86400.0) * 1000.0 + 0.5) : 0;
    QTimer::singleShot(ms, Qt::PreciseTimer, receiver, [command = std::move(command)] { guarded(command); });
}

}  // namespace platform
