#pragma once

#include "Vantrello/platform/MemoryTrim.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QObject>
#include <QtConcurrent/qtconcurrenttask.h>

#include <type_traits>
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

// Runs `work` on the pool of `priority` and hands its result to `done` on
// the thread of `context` (normally the main thread), always later through
// the event loop — never inside this call, even when the work is already
// over. When `context` is destroyed before then, `done` is not called.
template <typename Work, typename Done>
void runInBackground(TaskPriority priority, QObject *context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    // The watcher is a child of the context: it goes with it, and it reports
    // a finished future through a posted event.
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<Result>)
                             done();
                         else
                             done(watcher->future().takeResult());
                     });
    QThreadPool &pool = poolFor(priority);
    watcher->setFuture(QtConcurrent::task([&pool, work = std::move(work)]() mutable {
                           enterLevelOf(pool);
                           return work();
                       })
                           .onThreadPool(pool)
                           .withPriority(threadPoolPriority(priority))
                           .spawn());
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
