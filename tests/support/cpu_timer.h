#pragma once
// The processor time this test process has used since start(), in
// milliseconds: what a piece of work costs, however busy the machine is with
// other processes (the wall clock counts their turns too). Times spent
// waiting (sleeps, timers) do not count.

#include <QtGlobal>
#include <ctime>

namespace testsupport {

class Cpu_timer {
public:
    void start() { start_ = now(); }
    void restart() { start_ = now(); }
    qint64 elapsed() const { return now() - start_; }

private:
    static qint64 now() {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }
    qint64 start_ = now();
};

}  // namespace testsupport
