#pragma once

#include <QFutureWatcher>
#include <QThreadPool>
#include <QObject>
#include <QtConcurrent/qtconcurrenttask.h>

#include <type_traits>
#include <utility>

// Fixed priorities of background work, highest first.
enum class TaskPriority { UserInitiated, Utility, Background };

int threadPoolPriority(TaskPriority priority);

// The pool the program's background work runs on (runInBackground, sliced
// work). Not Qt's global pool: Qt paints large areas with the global pool's
// threads while the main thread waits for them, and a global pool busy with
// long work of ours would make every such paint wait for a free thread.
QThreadPool &backgroundPool();

// Runs `work` on the background pool at the given priority and hands its
// result to `done` on the thread of `context` (normally the main thread),
// always later through the event loop — never inside this call, even when
// the work is already over. When `context` is destroyed before then, `done`
// is not called.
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
                           .onThreadPool(backgroundPool())
                           .withPriority(threadPoolPriority(priority))
                           .spawn());
}
