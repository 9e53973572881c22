#include "Vantrello/platform/Background.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <memory>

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

// Reading the library's text is bulk work nobody waits for: it runs on
// threads of its own, so that a stuck or long read never holds a place in
// the queue of work a user waits for.
TEST(Background, IndexingWorkRunsOnThreadsOfItsOwn)
{
    QObject context;
    QSemaphore started;
    QSemaphore release;
    bool indexingDone = false;
    runInBackground(TaskPriority::Indexing, &context, [&] {
        started.release();
        release.acquire();
        return true;
    }, [&](bool) { indexingDone = true; });
    ASSERT_TRUE(started.tryAcquire(1, 60000));
    EXPECT_EQ(backgroundPool().activeThreadCount(), 0);
    // Waiting for all background work waits for it too.
    EXPECT_FALSE(waitForBackgroundWork(QDeadlineTimer(50)));
    for (TaskPriority priority : {TaskPriority::UserInitiated, TaskPriority::Utility, TaskPriority::Background}) {
        bool done = false;
        runInBackground(priority, &context, [] { return true; }, [&](bool) { done = true; });
        waitFor([&] { return done; });
        EXPECT_TRUE(done) << int(priority);
    }
    release.release();
    EXPECT_TRUE(waitForBackgroundWork(QDeadlineTimer(60000)));
    waitFor([&] { return indexingDone; });
    EXPECT_TRUE(indexingDone);
}

// Work the user asked for on their own files never queues behind a scan,
// which on a machine of one or two cores holds every background thread.
TEST(Background, WorkOnTheUsersFilesRunsWhileTheBackgroundPoolIsFull)
{
    QObject context;
    QSemaphore started;
    QSemaphore release;
    const int threads = backgroundPool().maxThreadCount();
    int scansDone = 0;
    for (int i = 0; i < threads; ++i) {
        runInBackground(TaskPriority::Background, &context, [&] {
            started.release();
            release.acquire();
        }, [&] { ++scansDone; });
    }
    ASSERT_TRUE(started.tryAcquire(threads, 60000));
    QSemaphore fileWorkStarted;
    QSemaphore fileWorkRelease;
    bool fileWorkDone = false;
    runInBackground(TaskPriority::UserFiles, &context, [&] {
        fileWorkStarted.release();
        fileWorkRelease.acquire();
    }, [&] { fileWorkDone = true; });
    EXPECT_TRUE(fileWorkStarted.tryAcquire(1, 60000));
    release.release(threads);
    ASSERT_TRUE(backgroundPool().waitForDone(60000));
    // Waiting for all background work waits for it too.
    EXPECT_FALSE(waitForBackgroundWork(QDeadlineTimer(50)));
    fileWorkRelease.release();
    EXPECT_TRUE(waitForBackgroundWork(QDeadlineTimer(60000)));
    waitFor([&] { return fileWorkDone && scansDone == threads; });
    EXPECT_TRUE(fileWorkDone);
    EXPECT_EQ(scansDone, threads);
}

} // namespace
