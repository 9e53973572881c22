#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/ParallelSlices.h"
#include "Vantrello/platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/syscall.h>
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

// Every thread of the process, pool threads included, on the one core the
// calling thread runs on now, for as long as it lives; then each back where
// it was, and threads made meanwhile where the calling thread was.
class OneCore
{
public:
    OneCore()
    {
        sched_getaffinity(0, sizeof m_callers, &m_callers);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        for (const pid_t id : threads()) {
            cpu_set_t was;
            if (sched_getaffinity(id, sizeof was, &was) == 0 && sched_setaffinity(id, sizeof one, &one) == 0)
                m_was.emplace(id, was);
        }
    }
    ~OneCore()
    {
        for (const pid_t id : threads()) {
            const auto was = m_was.find(id);
            const cpu_set_t &back = was != m_was.end() ? was->second : m_callers;
            sched_setaffinity(id, sizeof back, &back);
        }
    }

private:
    static std::vector<pid_t> threads()
    {
        std::vector<pid_t> ids;
        for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            ids.push_back(task.toInt());
        return ids;
    }

    cpu_set_t m_callers;
    std::map<pid_t, cpu_set_t> m_was;
};

long voluntarySwitchesOfThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// Notes the calling thread's voluntary switches as each event of a kind
// that hands over results is about to be delivered.
class DeliveryWatch : public QObject
{
public:
    DeliveryWatch() { QCoreApplication::instance()->installEventFilter(this); }
    long switchesAtLastDelivery() const { return m_switches; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall || event->type() == QEvent::FutureCallOut)
            m_switches = voluntarySwitchesOfThisThread();
        return false;
    }

private:
    long m_switches = 0;
};

// The window takes a result from work below it without ever giving up the
// core on the way: a worker below the window that the waking window put
// aside must not hold anything the window then waits for, which on a busy
// core it would keep for as long as it waits for a turn.
TEST(Background, TakingAResultNeverWaitsForTheWorkerBelowTheWindow)
{
    const OneCore oneCore;
    const DeliveryWatch watch;
    QObject context;
    int delivered = 0;
    int waited = 0;
    for (int i = 0; i < 50; ++i) {
        // Asleep until the result comes, as the window is.
        QEventLoop loop;
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        runInBackground(TaskPriority::Background, &context, [i] {
            // Long enough a turn that the waking window takes the core.
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 5) {
            }
            return QString::number(i).repeated(1000);
        },
                        [&](const QString &text) {
                            EXPECT_EQ(text.size(), QString::number(delivered).size() * 1000);
                            if (voluntarySwitchesOfThisThread() != watch.switchesAtLastDelivery())
                                ++waited;
                            ++delivered;
                            loop.quit();
                        });
        loop.exec();
    }
    EXPECT_EQ(delivered, 50);
    EXPECT_EQ(waited, 0);
    // The last worker may still be on its way out.
    EXPECT_TRUE(backgroundPool().waitForDone(60'000));
}

// The window frees what a worker below it made without waiting for that
// worker: a worker that lost the core in the middle of its own allocations
// must not hold anything the window's free then waits for (the C library's
// allocator guards each thread's arena with a lock), which on a busy core it
// would keep for as long as it waits for a turn.
TEST(Background, TheWindowFreesWhatAWorkerBelowItMadeWithoutWaitingForIt)
{
    const OneCore oneCore;
    QObject context;
    std::atomic<bool> stop = false;
    std::atomic<char *> mailbox = nullptr;
    bool ended = false;
    // Blocks larger than any per-thread cache of freed blocks, so that each
    // goes back to where it was made.
    constexpr size_t blockBytes = 8192;
    runInBackground(TaskPriority::Background, &context, [&] {
        std::vector<std::unique_ptr<char[]>> churn(32);
        while (!stop) {
            for (auto &block : churn) {
                block.reset(new char[blockBytes]);
                block[0] = 1;
            }
            for (auto &block : churn)
                block.reset();
            char *made = new char[blockBytes];
            made[0] = 1;
            char *expected = nullptr;
            if (!mailbox.compare_exchange_strong(expected, made))
                delete[] made;
        }
    }, [&] { ended = true; });
    // The window wakes at moments of its own, as for its timers, and frees
    // the block the worker left.
    int freed = 0;
    int waited = 0;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        std::unique_ptr<char[]> block(mailbox.exchange(nullptr));
        if (!block)
            return;
        const long before = voluntarySwitchesOfThisThread();
        block.reset();
        if (voluntarySwitchesOfThisThread() != before)
            ++waited;
        if (++freed == 200) {
            tick.stop();
            loop.quit();
        }
    });
    tick.start(1);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    stop = true;
    waitFor([&] { return ended; });
    delete[] mailbox.exchange(nullptr);
    EXPECT_EQ(freed, 200);
    EXPECT_EQ(waited, 0);
}

// What the work holds is gone before its result arrives, so a result that
// shares data with it (a map returned from the work's captures) is the
// window's alone and changes without a copy of the whole.
TEST(Background, TheWorkIsGoneBeforeItsResultArrives)
{
    const OneCore oneCore;
    QObject context;
    for (int i = 0; i < 20; ++i) {
        QEventLoop loop;
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        QHash<int, int> held;
        for (int key = 0; key < 1000; ++key)
            held.insert(key, i);
        bool unshared = false;
        runInBackground(TaskPriority::Background, &context, [held]() { return held; },
                        [&](QHash<int, int> result) {
                            unshared = result.isDetached();
                            loop.quit();
                        });
        held = {};
        loop.exec();
        EXPECT_TRUE(unshared) << "delivery " << i;
    }
    EXPECT_TRUE(backgroundPool().waitForDone(60'000));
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

// The level the calling thread runs at, as the kernel reports it.
struct Level
{
    int policy = -1;
    int nice = 0;
    int ioClass = -1;

    static Level ofThisThread()
    {
        Level level;
        level.policy = sched_getscheduler(0);
        level.nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
        level.ioClass = int(syscall(SYS_ioprio_get, 1, 0)) >> 13;
        return level;
    }
    // Below a window at `window`: a higher nice value, the idle I/O class.
    bool isBelow(const Level &window) const { return nice > window.nice && ioClass == 3; }
};

Level levelOfTaskAt(TaskPriority priority)
{
    QObject context;
    std::optional<Level> level;
    runInBackground(priority, &context, [] { return Level::ofThisThread(); }, [&](Level seen) { level = seen; });
    waitFor([&] { return level.has_value(); });
    return level.value_or(Level());
}

// On a busy machine, or on one core, work nobody waits for gives the
// processor and the disk to the window and to the user's own work; work a
// user waits for runs at the window's level.
TEST(Background, WorkNobodyWaitsForRunsBelowTheWindow)
{
    const Level window = Level::ofThisThread();
    ASSERT_EQ(window.policy, SCHED_OTHER);
    for (TaskPriority priority : {TaskPriority::Utility, TaskPriority::Background, TaskPriority::Indexing}) {
        const Level level = levelOfTaskAt(priority);
        EXPECT_TRUE(level.isBelow(window))
            << int(priority) << ": policy " << level.policy << ", nice " << level.nice << ", I/O class " << level.ioClass;
    }
    for (TaskPriority priority : {TaskPriority::UserFiles, TaskPriority::UserInitiated}) {
        const Level level = levelOfTaskAt(priority);
        EXPECT_EQ(level.policy, SCHED_OTHER) << int(priority);
        EXPECT_EQ(level.nice, window.nice) << int(priority);
        EXPECT_NE(level.ioClass, 3) << int(priority);
    }
    // The waiting thread itself stays where it was.
    EXPECT_EQ(Level::ofThisThread().policy, SCHED_OTHER);
}

// Qt's painter hands parts of a large image to its global pool from any
// thread that paints, also from work below the window: the pool's threads
// still run at the window's level, so the window's own painting never waits
// for one that stayed below it.
TEST(Background, QtsOwnPoolRunsAtTheWindowsLevelWhoeverHandsItWork)
{
    const Level window = Level::ofThisThread();
    keepToolkitPoolAtWindowLevel();
    QObject context;
    std::optional<Level> seen;
    runInBackground(TaskPriority::Background, &context, [] {
        QSemaphore done;
        Level level;
        QThreadPool::globalInstance()->start([&] {
            level = Level::ofThisThread();
            done.release();
        });
        done.acquire();
        return level;
    }, [&](Level level) { seen = level; });
    waitFor([&] { return seen.has_value(); });
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->nice, window.nice);
    EXPECT_EQ(seen->ioClass, window.ioClass);
}

// Work split in slices is helped by threads of the caller's own level: a
// search the user typed is never held up by a helper below the window, and
// work below the window never brings in helpers at the window's level.
TEST(Background, SlicedWorkIsHelpedAtTheCallersLevel)
{
    const auto helpersBelowWindow = [](TaskPriority priority) {
        QObject context;
        std::optional<std::pair<int, int>> seen; // threads below the window, threads at the window's level
        const Level window = Level::ofThisThread();
        runInBackground(priority, &context, [window] {
            std::mutex mutex;
            std::set<pid_t> below;
            std::set<pid_t> windows;
            forEachSlice(64, 1, [&](size_t, size_t, size_t) {
                QThread::msleep(2);
                const bool low = Level::ofThisThread().isBelow(window);
                const std::lock_guard lock(mutex);
                (low ? below : windows).insert(pid_t(syscall(SYS_gettid)));
            });
            return std::pair(int(below.size()), int(windows.size()));
        }, [&](std::pair<int, int> counts) { seen = counts; });
        waitFor([&] { return seen.has_value(); });
        return seen.value_or(std::pair(-1, -1));
    };
    const auto [lowForBackground, normalForBackground] = helpersBelowWindow(TaskPriority::Background);
    EXPECT_GE(lowForBackground, 1);
    EXPECT_EQ(normalForBackground, 0);
    const auto [lowForUser, normalForUser] = helpersBelowWindow(TaskPriority::UserInitiated);
    EXPECT_EQ(lowForUser, 0);
    EXPECT_GE(normalForUser, 1);
}

} // namespace
