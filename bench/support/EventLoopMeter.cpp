#include "EventLoopMeter.h"

#include <QCoreApplication>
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

// Blocks until an event comes, as the program's own loop does. With a time
// limit processEvents() would never wait, and the spinning main thread would
// take a core from the work it measures; the timer wakes it often enough for
// the conditions to be seen.
void processEventsOrWait()
{
    static QTimer *const wake = [] {
        auto *timer = new QTimer;
        timer->setInterval(10);
        return timer;
    }();
    if (!wake->isActive())
        wake->start();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

qint64 runUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done())
        processEventsOrWait();
    return clock.elapsed();
}

void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        processEventsOrWait();
}
