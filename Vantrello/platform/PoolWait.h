#pragma once

#include <QThread>
#include <QThreadPool>

// Runs `wait`, a call that blocks until another thread lets it go, so that
// a global-pool thread blocked in it gives up its place in the pool
// meanwhile. The thread it waits for may itself be waiting on pool work:
// Qt's painter and image scaler hand parts of large images to the global
// pool, from threads outside it, and wait for them. Holding a lock while
// painting would otherwise wait forever on pool threads that wait for the
// lock.
template <typename Wait>
void waitOutsideThePool(Wait wait)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const bool inPool = pool->contains(QThread::currentThread());
    if (inPool)
        pool->releaseThread();
    wait();
    if (inPool)
        pool->reserveThread();
}
