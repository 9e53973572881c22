#include "Vantrello/platform/PoolWait.h"

#include <QMutex>
#include <QSemaphore>

#include <future>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// A pool task waits for a lock that a thread outside the pool holds while it
// waits for pool work (as Qt's painter does): on a pool of one thread, the
// waiting task must leave its place to that work.
TEST(WaitOutsideThePool, AWaitingPoolTaskLeavesRoomForTheWorkItsHolderWaitsFor)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->waitForDone();
    pool->setMaxThreadCount(1);
    QMutex lock;
    lock.lock();
    QSemaphore started;
    pool->start([&] {
        started.release();
        waitOutsideThePool([&] { lock.lock(); });
        lock.unlock();
    });
    started.acquire();
    std::promise<void> ran;
    pool->start([&] { ran.set_value(); });
    std::future<void> work = ran.get_future();
    const bool inTime = work.wait_for(60s) == std::future_status::ready;
    // A regression ends too: more threads run the queued work.
    pool->setMaxThreadCount(threads);
    work.wait();
    lock.unlock();
    pool->waitForDone();
    EXPECT_TRUE(inTime);
}
