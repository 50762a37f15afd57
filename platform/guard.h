#pragma once
// The program's guard: every place where an action, a timer or an event of the
// event loop enters the program's code runs through it. An error raised by a
// command (a platform::Error, any std::exception) ends that command only: the
// guard rolls back what the command left open, shows the common error message
// and returns; the program goes on. Qt does not carry exceptions through its
// event loop, so nothing may leave a slot or an event handler.
//
//   platform::connectGuarded(action, &QAction::triggered, this, [this] { m_open_Click(); });
//   platform::connectGuarded(timer, &QTimer::timeout, this, [this] { Timer1_Timer(); });
//   void f_x::keyPressEvent(QKeyEvent* e) { platform::guarded([&] { Form_KeyDown(...); }); }
//
// The functor of connectGuarded may take the signal's arguments or none.

#include <QObject>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

// What the guard does with an error: installed by the program's frame (roll back
// the session's open transaction, clear the hourglass, show "Error <n> -
// <description>"). Until one is installed the error goes to stderr.
using GuardReporter = std::function<void(const std::exception& error)>;
void setGuardReporter(GuardReporter reporter);

// Runs the command; false when it ended with an error (already reported).
// Never throws.
bool guarded(const std::function<void()>& command) noexcept;

// Runs a command that returns a value (an event filter's "handled"); the
// fallback when it ended with an error.
template <typename T, typename Fn>
T guardedValue(T fallback, Fn&& command) noexcept {
    T result = fallback;
    if (!guarded([&] { result = command(); })) return fallback;
    return result;
}

// Reports an error caught elsewhere (the application's last net) as the guard does.
void reportGuarded(const std::exception& error) noexcept;

// Errors the guard reported since the start (tests read it).
int guardedErrorCount();

template <typename Sender, typename Signal, typename Fn>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, const QObject* context, Fn fn,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
    return QObject::connect(
        sender, signal, context,
        [fn = std::move(fn)](auto&&... args) mutable {
            guarded([&] {
                if constexpr (std::is_invocable_v<Fn&, decltype(args)...>)
                    fn(std::forward<decltype(args)>(args)...);
                else
                    fn();
            });
        },
        type);
}

// Runs the command once the event loop is free again (a queued call), through
// the guard. For work that must not run inside the handler that asked for it:
// closing the window whose handler is on the stack, switching the database.
void runLater(std::function<void()> command, const QObject* context = nullptr);
// Runs the command once, through the guard, when the seconds have passed
// (rounded to milliseconds; 0 or less: as runLater). The program's windows
// and timers go on meanwhile. Nothing runs when the context is gone first.
void runAfter(double seconds, std::function<void()> command, const QObject* context = nullptr);

}  // namespace platform
