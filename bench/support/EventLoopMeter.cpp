#include "EventLoopMeter.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>

StallMeter::StallMeter()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 gap = m_clock.restart();
        m_longest = std::max(m_longest, gap);
        if (m_report && gap > m_reportOver)
            m_report(gap);
    });
    m_clock.start();
    m_timer.start();
}

void StallMeter::reset()
{
    m_clock.restart();
    m_longest = 0;
}

void StallMeter::reportGapsOver(qint64 over, std::function<void(qint64 gap)> report)
{
    m_reportOver = over;
    m_report = std::move(report);
}

qint64 runUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return clock.elapsed();
}

void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}
