// The time of day and a monotonic millisecond clock.
#include "platform/clock.h"

#include <QElapsedTimer>

#include "platform/services.h"

namespace platform {

QDateTime SystemClock::now() { return QDateTime::currentDateTime(); }

qint64 SystemClock::monotonicMs() {
    // One timer for the process, started on first use.
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QDateTime now() { return clock().now(); }

qint64 monotonicMs() { return clock().monotonicMs(); }

}  // namespace platform
