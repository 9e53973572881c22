#include "Vantrello/platform/Background.h"

#include <QCoreApplication>
#include <QThread>

#include <climits>

namespace {

// Like Qt's global pool, the pools are emptied while the application
// object goes, before what the work may still use (widgets, fonts, the event
// loop) is gone. The indexing pool has as many threads as cores.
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

QThreadPool &fileOperationPool()
{
    // Two threads: a move to the Trash need not wait for a long sort. They
    // go when idle, as all pool threads do.
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(2);
        return true;
    }();
    Q_UNUSED(sized);
    emptyPoolsOnExit();
    return pool;
}

} // namespace

int threadPoolPriority(TaskPriority priority)
{
    // QThreadPool runs higher numbers first.
    switch (priority) {
    case TaskPriority::UserFiles:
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
    // One core fewer than the machine has, where it has more than two: a
    // scan keeps every thread of this pool busy, and the window's paints
    // (which Qt splits across its own pool) then find a core free. With two
    // cores both work; the window still gets its share.
    static QThreadPool pool;
    static const bool sized = [] {
        const int cores = QThread::idealThreadCount();
        pool.setMaxThreadCount(cores > 2 ? cores - 1 : cores);
        return true;
    }();
    Q_UNUSED(sized);
    emptyPoolsOnExit();
    return pool;
}

QThreadPool &poolFor(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::UserFiles:
        return fileOperationPool();
    case TaskPriority::Indexing:
        return indexingPool();
    case TaskPriority::UserInitiated:
    case TaskPriority::Utility:
    case TaskPriority::Background:
        break;
    }
    return backgroundPool();
}

bool waitForBackgroundWork(QDeadlineTimer deadline)
{
    for (QThreadPool *pool : {&fileOperationPool(), &backgroundPool(), &indexingPool()}) {
        const qint64 left = deadline.remainingTime();
        if (!pool->waitForDone(left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX))))
            return false;
    }
    return true;
}
