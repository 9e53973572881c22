#pragma once

#include <QFuture>
#include <QObject>
#include <QtConcurrent/qtconcurrenttask.h>

#include <type_traits>
#include <utility>

// Fixed priorities of background work, highest first.
enum class TaskPriority { UserInitiated, Utility, Background };

int threadPoolPriority(TaskPriority priority);

// Runs `work` on the global thread pool at the given priority and hands its
// result to `done` on the thread of `context` (normally the main thread).
// When `context` is destroyed before the work ends, `done` is not called.
template <typename Work, typename Done>
void runInBackground(TaskPriority priority, QObject *context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    QFuture<Result> future = QtConcurrent::task(std::move(work))
                                 .withPriority(threadPoolPriority(priority))
                                 .spawn();
    if constexpr (std::is_void_v<Result>)
        future.then(context, std::move(done));
    else
        future.then(context, [done = std::move(done)](Result result) mutable { done(std::move(result)); });
}
