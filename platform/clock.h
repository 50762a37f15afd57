#pragma once
// The time of day and a monotonic clock for elapsed times.

#include <QDateTime>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() = 0;     // local time
    virtual qint64 monotonicMs() = 0;  // milliseconds from an arbitrary start, never goes back
};

class SystemClock : public Clock {
public:
    QDateTime now() override;
    qint64 monotonicMs() override;
};

// Shortcuts over the installed clock.
QDateTime now();
qint64 monotonicMs();

}  // namespace platform
