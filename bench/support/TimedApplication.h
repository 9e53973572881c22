#pragma once

#include <QApplication>
#include <QByteArray>

// The application, timing each event it hands out on the wall clock and on
// the main thread's processor clock. The processor time of one event is the
// window's own work in one step, which a loaded machine cannot inflate; a
// long gap of the event loop with no long event was the thread waiting for
// a core. Events sent from inside another event count with the outer one;
// events of other threads are not timed.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    struct Event
    {
        qint64 wallMs = 0;
        qint64 cpuMs = 0;
        // The receiver's class (for a background result, the work whose
        // result it is), its parent's class when it has one, and the
        // event's type.
        QByteArray what;
    };

    bool notify(QObject *receiver, QEvent *event) override;

    // The longest event on the wall clock, and the one that took the most
    // processor time, since the last reset.
    const Event &longestWall() const { return m_longestWall; }
    const Event &longestCpu() const { return m_longestCpu; }
    void reset();

    // The running application, when it is one of these; else null.
    static TimedApplication *instance();

private:
    int m_depth = 0;
    Event m_longestWall;
    Event m_longestCpu;
};

// "longest event 12 ms (9 ms of CPU, QTimer), most CPU 9 ms (...)" for the
// events since the last reset, then resets; empty when the application
// times no events.
QByteArray describeLongestEvents();
