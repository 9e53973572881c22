#pragma once

#include "Vantrello/platform/MemoryTrim.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QObject>
#include <QtConcurrent/qtconcurrenttask.h>

#include <type_traits>
#include <utility>

// Fixed priorities of background work, highest first. UserFiles is work
// the user asked for on their own files (moves to the Trash, sorts, renames,
// undos, quick actions): it runs on a small pool of its own, because on a
// machine with few cores the background pool has two threads, and a scan
// of a large library would hold them for minutes. UserInitiated, Utility
// and Background share the background pool and only order its
// queue. Indexing is bulk work nobody waits for (reading the text of the
// whole library): it runs on threads of its own, so that a long run never
// holds up the queue of the others. Its threads keep the program's CPU
// priority: they take locks the window takes too (the event queue, the
// allocator, Qt's pool), and a thread of lower priority holding one of
// those on a busy machine would stall the window for hundreds of
// milliseconds.
enum class TaskPriority { UserFiles, UserInitiated, Utility, Background, Indexing };

int threadPoolPriority(TaskPriority priority);

// The pool the program's background work runs on (runInBackground, sliced
// work). Not Qt's global pool: Qt paints large areas with the global pool's
// threads while the main thread waits for them, and a global pool busy with
// long work of ours would make every such paint wait for a free thread.
QThreadPool &backgroundPool();

// Helpers that join a caller in work that mostly waits for the system
// (walking folders, reading files), a thread per core, reused from one run
// to the next. Only forEachSlice's helpers run on it: they start on a
// thread free at that moment or not at all, so nothing ever queues here and
// the caller never waits for a thread.
QThreadPool &ioHelperPool();

// The pool of work at `priority`: the file operation pool for UserFiles,
// the indexing pool for Indexing, else the background pool.
QThreadPool &poolFor(TaskPriority priority);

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
    watcher->setFuture(QtConcurrent::task(std::move(work))
                           .onThreadPool(poolFor(priority))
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
