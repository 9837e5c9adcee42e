#pragma once

// Watching the interface thread while a benchmark runs: the longest it went without
// serving a 1 ms timer.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

#include <time.h>

namespace peld::bench {

// The calling thread's own processor time, in milliseconds.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Made on the interface thread, it watches that thread between ticks of a 1 ms timer: the
// longest gap on the wall clock (which on a loaded machine also holds the time the thread
// waited for a processor) and the longest stretch of the thread's own processor time
// (which does not).
class StallProbe {
public:
    StallProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        wall_ = busy_ = 0;
        sinceTick_.start();
        cpuAtTick_ = threadCpuMs();
        timer_.start();
    }
    void stop()
    {
        timer_.stop();
        tick();
    }
    double wallMs() const { return wall_; }
    double busyMs() const { return busy_; }

private:
    void tick()
    {
        wall_ = std::max(wall_, double(sinceTick_.restart()));
        const double cpu = threadCpuMs();
        busy_ = std::max(busy_, cpu - cpuAtTick_);
        cpuAtTick_ = cpu;
    }

    QTimer timer_;
    QElapsedTimer sinceTick_;
    double cpuAtTick_ = 0;
    double wall_ = 0;
    double busy_ = 0;
};


} // namespace peld::bench
