#include "Vantrello/platform/Background.h"

#include <QCoreApplication>

#include <climits>

namespace {

// Both pools have as many threads as cores, like Qt's global pool; and like
// it, they are emptied while the application object goes, before what the
// work may still use (widgets, fonts, the event loop) is gone.
void emptyPoolsOnExit()
{
    static const bool registered = [] {
        qAddPostRoutine([] { waitForBackgroundWork(QDeadlineTimer::Forever); });
        return true;
    }();
    Q_UNUSED(registered);
}

QThreadPool &indexingPool()
{
    static QThreadPool pool;
    emptyPoolsOnExit();
    return pool;
}

} // namespace

int threadPoolPriority(TaskPriority priority)
{
    // QThreadPool runs higher numbers first.
    switch (priority) {
    case TaskPriority::UserInitiated:
        return 2;
    case TaskPriority::Utility:
        return 1;
    case TaskPriority::Background:
    case TaskPriority::Indexing:
        return 0;
    }
    return 0;
}

QThreadPool &backgroundPool()
{
    static QThreadPool pool;
    emptyPoolsOnExit();
    return pool;
}

QThreadPool &poolFor(TaskPriority priority)
{
    return priority == TaskPriority::Indexing ? indexingPool() : backgroundPool();
}

bool waitForBackgroundWork(QDeadlineTimer deadline)
{
    for (QThreadPool *pool : {&backgroundPool(), &indexingPool()}) {
        const qint64 left = deadline.remainingTime();
        if (!pool->waitForDone(left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX))))
            return false;
    }
    return true;
}
