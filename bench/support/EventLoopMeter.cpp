#include "EventLoopMeter.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>

#include <algorithm>
#include <time.h>

namespace {

qint64 threadMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

} // namespace

StallMeter::StallMeter()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 gap = m_clock.restart();
        const qint64 threadTime = threadMicroseconds();
        const qint64 busy = (threadTime - m_threadTime) / 1000;
        m_threadTime = threadTime;
        m_longest = std::max(m_longest, gap);
        m_longestBusy = std::max(m_longestBusy, busy);
        if (m_report && gap > m_reportOver)
            m_report(gap, busy);
    });
    m_clock.start();
    m_threadTime = threadMicroseconds();
    m_timer.start();
}

void StallMeter::reset()
{
    m_clock.restart();
    m_threadTime = threadMicroseconds();
    m_longest = 0;
    m_longestBusy = 0;
}

void StallMeter::reportGapsOver(qint64 over, std::function<void(qint64 gap, qint64 busy)> report)
{
    m_reportOver = over;
    m_report = std::move(report);
}

// The event loop runs as the program's does, asleep until an event comes:
// processing events in a loop of its own would keep the main thread busy
// all the time, competing for the processors with the work it waits for,
// which a window never does. `done` is looked at each time the loop is about
// to sleep (after every batch of events, so the time taken is that of the
// event that made it hold) and every 10 ms besides, for conditions that
// change without an event on this thread.
qint64 runUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    if (done())
        return clock.elapsed();
    QEventLoop loop;
    const auto look = [&] {
        if (done())
            loop.quit();
    };
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, look);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, look);
    check.start();
    loop.exec();
    return clock.elapsed();
}

void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
