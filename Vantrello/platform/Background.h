#pragma once

#include "Vantrello/platform/MemoryTrim.h"

#include <QDeadlineTimer>
#include <QThreadPool>
#include <QObject>
#include <QPointer>
#include <QRunnable>

#include <type_traits>
#include <typeinfo>
#include <utility>

// Fixed priorities of background work, highest first. UserFiles and
// UserInitiated are work a user waits for, and run at the window's own
// priority: UserFiles is work the user asked for on their own files (moves
// to the Trash, sorts, renames, undos, quick actions) on a small pool of
// its own, so that it never waits behind other work; UserInitiated (a typed
// search, a preview, a page's figures) runs on the user pool. Utility and
// Background are work that serves no waiting user (scans, clean-up cards,
// search keys, thumbnails, duplicate search) and share the background pool,
// whose threads run below the window; they only order its queue. Indexing is
// bulk work nobody waits for (reading the text of the whole library): it runs
// below the window on threads of its own, so that a long run never holds up
// the queue of the others.
enum class TaskPriority { UserFiles, UserInitiated, Utility, Background, Indexing };

int threadPoolPriority(TaskPriority priority);

// The pool of work a user waits for that is not a change to their files
// (UserInitiated). Not Qt's global pool: Qt paints large areas with the
// global pool's threads while the main thread waits for them, and a global
// pool busy with long work of ours would make every such paint wait for a
// free thread.
QThreadPool &userPool();

// The pool of work that serves no waiting user (Utility, Background). Its
// threads run below the window (runBelowWindow): on a busy machine, or on
// one core, the window and the user's own work take the processor first.
QThreadPool &backgroundPool();

// Helpers that join a caller below the window in work that mostly waits for
// the system (walking folders, reading files), a thread per core, reused
// from one run to the next; they run below the window too. Only
// forEachSlice's helpers run on it: they start on a thread free at that
// moment or not at all, so nothing ever queues here and the caller never
// waits for a thread.
QThreadPool &ioHelperPool();

// The pool of work at `priority`: the file operation pool for UserFiles,
// the user pool for UserInitiated, the indexing pool for Indexing, else the
// background pool.
QThreadPool &poolFor(TaskPriority priority);

// The pool whose threads help the calling thread with work split in slices
// (forEachSlice): one of its own level, so that work a user waits for is
// never held up by a helper below the window, and work below the window
// never starts a thread of the window's level.
QThreadPool &helperPool();

// Puts the calling thread at the level of `pool`, of which it runs a task:
// below the window for the pools of work nobody waits for. First thing in
// every task on the program's pools.
void enterLevelOf(QThreadPool &pool);

// Waits until no work of any pool is queued or running, or until
// `deadline`; true when none is.
bool waitForBackgroundWork(QDeadlineTimer deadline);

// A task of a pool that runs `function`, which may be movable only.
template <typename Function>
class PoolTask : public QRunnable
{
public:
    explicit PoolTask(Function function)
        : m_function(std::move(function))
    {
    }
    void run() override { m_function(); }

private:
    Function m_function;
};

// The receiver of one background result on the thread of its context. It
// names the work whose result it carries: the type of the completion, whose
// name tells the function that asked for the work, so that a profile of the
// event loop can tell one delivery from another. The name is the compiler's
// own static text: keeping it costs nothing.
class BackgroundDelivery : public QObject
{
public:
    explicit BackgroundDelivery(const char *work)
        : m_work(work)
    {
    }
    // The mangled name of the completion's type.
    const char *work() const { return m_work; }

private:
    const char *m_work;
};

// Runs `work` on the pool of `priority` and hands its result to `done` on
// the thread of `context` (normally the main thread), always later through
// the event loop — never inside this call, even when the work is already
// over. When `context` is destroyed before then, `done` is not called.
//
// The result travels in an event posted to a receiver of its own, never
// through a future: a future's watcher takes the future's lock to read it,
// and the worker holds that lock while it wakes the window. The woken
// window takes the core from a worker below the window at once, then waits
// for the lock, which the worker can only let go when it gets the core
// back: on a busy core that took milliseconds for every result. An event is
// posted with every lock let go before the window is woken, and nothing the
// worker holds is needed to deliver it.
template <typename Work, typename Done>
void runInBackground(TaskPriority priority, QObject *context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    // The receiver goes only with its delivery, so the worker never posts to
    // an object being destroyed; the context's own going is seen through
    // the guard, on the context's thread.
    auto *receiver = new BackgroundDelivery(typeid(Done).name());
    receiver->moveToThread(context->thread());
    QPointer<QObject> guard(context);
    QThreadPool &pool = poolFor(priority);
    auto task = [&pool, receiver, guard = std::move(guard), work = std::move(work),
                 done = std::move(done)]() mutable {
        enterLevelOf(pool);
        auto deliver = [receiver, guard = std::move(guard), done = std::move(done)](auto &&...result) mutable {
            receiver->deleteLater();
            if (guard)
                done(std::move(result)...);
        };
        // The work, with all it holds, goes before its result is handed on:
        // a result sharing data with what the work holds (a map it returns
        // from its captures) would otherwise be copied whole by the window
        // when it changes it, while the worker below the window waits for
        // the core to let go of its share.
        const auto runOnce = [&work] {
            Work job = std::move(work);
            return job();
        };
        if constexpr (std::is_void_v<Result>) {
            runOnce();
            QMetaObject::invokeMethod(receiver, std::move(deliver), Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(
                receiver, [deliver = std::move(deliver), result = runOnce()]() mutable { deliver(std::move(result)); },
                Qt::QueuedConnection);
        }
    };
    pool.start(new PoolTask<decltype(task)>(std::move(task)), threadPoolPriority(priority));
}

// Drops the given reference to a large value on a worker thread: freeing
// a library of hundreds of thousands of records takes longer than a frame.
// The freed memory then goes back to the system: the scan's threads made the
// records in arenas of their own, which would otherwise keep every replaced
// library's worth of pages resident, scan after scan.
template <typename T>
void releaseInBackground(QObject *context, T value)
{
    runInBackground(
        TaskPriority::Background, context,
        [value = std::move(value)]() mutable {
            value = T();
            returnFreedMemory();
        },
        [] {});
}
