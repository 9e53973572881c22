#include "Vantrello/platform/Background.h"

#include "Vantrello/platform/ThreadPriority.h"
#include "Vantrello/platform/UsableCores.h"

#include <QCoreApplication>

#include <climits>

namespace {

// Like Qt's global pool, the pools are emptied while the application
// object goes, before what the work may still use (widgets, fonts, the event
// loop) is gone.
void emptyPoolsOnExit()
{
    static const bool registered = [] {
        qAddPostRoutine([] { waitForBackgroundWork(QDeadlineTimer::Forever); });
        return true;
    }();
    Q_UNUSED(registered);
}

// A pool of `threads` threads, emptied on exit.
struct SizedPool
{
    explicit SizedPool(int threads)
    {
        pool.setMaxThreadCount(threads);
        emptyPoolsOnExit();
    }
    QThreadPool pool;
};

QThreadPool &indexingPool()
{
    // A thread per core: reading is bulk work that may take every core
    // the window does not need.
    static SizedPool indexing(usableCoreCount());
    return indexing.pool;
}

QThreadPool &fileOperationPool()
{
    // Two threads: a move to the Trash need not wait for a long sort. They
    // go when idle, as all pool threads do.
    static SizedPool fileOperations(2);
    return fileOperations.pool;
}

// One core fewer than the process may use, where it has more than two:
// when a pool's threads are all busy, the window's paints (which Qt splits
// across its own pool) still find a core free. With two cores or fewer,
// one thread per core.
int coresLeftForPools()
{
    const int cores = usableCoreCount();
    return cores > 2 ? cores - 1 : cores;
}

bool isBelowWindow(const QThreadPool &pool)
{
    return &pool == &backgroundPool() || &pool == &indexingPool() || &pool == &ioHelperPool();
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

QThreadPool &userPool()
{
    // Two threads at least, also on one core: a short job the user waits
    // for (a page's figures) need not wait for a long search.
    static SizedPool user(std::max(2, coresLeftForPools()));
    return user.pool;
}

QThreadPool &backgroundPool()
{
    // One thread on one core: below the window, a second one would only
    // take turns with the first.
    static SizedPool background(coresLeftForPools());
    return background.pool;
}

QThreadPool &ioHelperPool()
{
    // A helper per core: each mostly waits for the system, and one helper
    // on one core still lets one thread wait on the disk while the other
    // works.
    static SizedPool helpers(usableCoreCount());
    return helpers.pool;
}

QThreadPool &poolFor(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::UserFiles:
        return fileOperationPool();
    case TaskPriority::Indexing:
        return indexingPool();
    case TaskPriority::UserInitiated:
        return userPool();
    case TaskPriority::Utility:
    case TaskPriority::Background:
        break;
    }
    return backgroundPool();
}

QThreadPool &helperPool()
{
    return runsBelowWindow() ? backgroundPool() : userPool();
}

void enterLevelOf(QThreadPool &pool)
{
    if (isBelowWindow(pool))
        runBelowWindow(pool);
}

bool waitForBackgroundWork(QDeadlineTimer deadline)
{
    for (QThreadPool *pool : {&fileOperationPool(), &userPool(), &backgroundPool(), &indexingPool(), &ioHelperPool()}) {
        const qint64 left = deadline.remainingTime();
        if (!pool->waitForDone(left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX))))
            return false;
    }
    return true;
}
