#pragma once

#include <QTest>
#include <QTimer>

#include <chrono>

// Runs the event loop until a precise timer of `interval`, started now, has
// fired. Timers fire in the order they fall due, so every timer started
// before with a shorter interval has had its turn by then, however late a
// loaded machine runs them: for checking that what such a timer would do has
// not happened. Coarse timers (Qt's choice from 2 s up) may fire up to 5%
// late: leave that much room.
inline bool passedTimersDueWithin(std::chrono::milliseconds interval)
{
    bool fired = false;
    QTimer::singleShot(interval, Qt::PreciseTimer, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; }, int(interval.count()) + 60'000);
}
