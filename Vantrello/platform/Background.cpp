#include "Vantrello/platform/Background.h"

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
    // One core fewer than the process may use, where it has more than two:
    // a scan keeps every thread of this pool busy, and the window's paints
    // (which Qt splits across its own pool) then find a core free. With two
    // cores both work; the window still gets its share. Two threads at
    // least, also on one core: a short job the window waits for (the
    // clean-up cards, a folder's figures) need not wait for a whole scan.
    static SizedPool background([] {
        const int cores = usableCoreCount();
        return std::max(2, cores > 2 ? cores - 1 : cores);
    }());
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
    case TaskPriority::Utility:
    case TaskPriority::Background:
        break;
    }
    return backgroundPool();
}

bool waitForBackgroundWork(QDeadlineTimer deadline)
{
    for (QThreadPool *pool : {&fileOperationPool(), &backgroundPool(), &indexingPool(), &ioHelperPool()}) {
        const qint64 left = deadline.remainingTime();
        if (!pool->waitForDone(left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX))))
            return false;
    }
    return true;
}
