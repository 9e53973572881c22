#include "Vantrello/platform/Background.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(Background, DeliversTheResultOnTheContextThreadThroughTheEventLoop)
{
    QObject context;
    std::optional<int> result;
    QThread *deliveredOn = nullptr;
    runInBackground(TaskPriority::Utility, &context, [] { return 42; }, [&](int value) {
        result = value;
        deliveredOn = QThread::currentThread();
    });
    // Even work that is over at once is never delivered inside the call.
    EXPECT_FALSE(result.has_value());
    waitFor([&] { return result.has_value(); });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(Background, DropsTheResultWhenTheContextIsGone)
{
    auto context = std::make_unique<QObject>();
    bool called = false;
    std::atomic<bool> release = false;
    runInBackground(TaskPriority::Background, context.get(), [&] {
        while (!release)
            QThread::msleep(1);
    }, [&] { called = true; });
    context.reset();
    release = true;
    backgroundPool().waitForDone(5000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

// Qt paints large areas with its global pool's threads while the main thread
// waits for them: long work of ours must leave that pool free.
TEST(Background, LongWorkLeavesQtsGlobalPoolFree)
{
    QObject context;
    QSemaphore started;
    QSemaphore release;
    bool done = false;
    runInBackground(TaskPriority::UserInitiated, &context, [&] {
        started.release();
        release.acquire();
    }, [&] { done = true; });
    ASSERT_TRUE(started.tryAcquire(1, 5000));
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    release.release();
    waitFor([&] { return done; });
    EXPECT_TRUE(done);
}

// The niceness of the thread that calls.
int threadNiceness()
{
    errno = 0;
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

// Reading the library's text is bulk work nobody waits for: it runs at the
// lowest CPU priority on threads of its own, so that on a busy machine it
// never slows the window or work a user waits for, nor holds a place in
// their queue. Every other priority runs at the program's own.
TEST(Background, OnlyIndexingWorkRunsAtTheLowestCpuPriorityOnThreadsOfItsOwn)
{
    const int own = threadNiceness();
    QObject context;
    QSemaphore started;
    QSemaphore release;
    std::optional<int> indexingNiceness;
    runInBackground(TaskPriority::Indexing, &context, [&] {
        started.release();
        release.acquire();
        return threadNiceness();
    }, [&](int niceness) { indexingNiceness = niceness; });
    ASSERT_TRUE(started.tryAcquire(1, 5000));
    // Stuck indexing work leaves the background pool free, and is what
    // waiting for all background work waits for.
    EXPECT_EQ(backgroundPool().activeThreadCount(), 0);
    EXPECT_FALSE(waitForBackgroundWork(QDeadlineTimer(50)));
    for (TaskPriority priority : {TaskPriority::UserInitiated, TaskPriority::Utility, TaskPriority::Background}) {
        std::optional<int> niceness;
        runInBackground(priority, &context, [] { return threadNiceness(); }, [&](int value) { niceness = value; });
        waitFor([&] { return niceness.has_value(); });
        EXPECT_EQ(niceness, own) << int(priority);
    }
    release.release();
    EXPECT_TRUE(waitForBackgroundWork(QDeadlineTimer(5000)));
    waitFor([&] { return indexingNiceness.has_value(); });
    EXPECT_EQ(indexingNiceness, 19);
}

} // namespace
