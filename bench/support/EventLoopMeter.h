#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// A 5 ms timer on the main thread; the largest interval between two of its
// ticks is the longest stall of the event loop.
class StallMeter : public QObject
{
public:
    StallMeter();
    void reset();
    qint64 longest() const { return m_longest; }
    // The most processor time the main thread spent between two ticks: the
    // work of the program's own longest turn, whatever a loaded machine
    // added to it by giving the core to others.
    qint64 longestBusy() const { return m_longestBusy; }
    // `report` is called with every interval longer than `over` ms, right
    // after it ended (so it ended now), with the processor time the main
    // thread spent in it (the rest it waited: for a lock, for other threads,
    // or for a core on a loaded machine).
    void reportGapsOver(qint64 over, std::function<void(qint64 gap, qint64 busy)> report);

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    qint64 m_longestBusy = 0;
    qint64 m_reportOver = 0;
    qint64 m_threadTime = 0; // the main thread's processor time at the last tick, in µs
    std::function<void(qint64 gap, qint64 busy)> m_report;
};

// Runs the event loop, asleep between events as the program's own, until
// `done` holds (looked at after every batch of events and at least every
// 10 ms); returns the time taken, the check included.
qint64 runUntil(const std::function<bool()> &done);

// Runs the event loop, asleep between events, for `milliseconds`.
void settle(int milliseconds);
