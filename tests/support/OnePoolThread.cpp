/*
 * Runs the work as a pool task and waits for it up to twice, first with one thread, which decides
 * the result, then at the restored size.
 */
#include "support/OnePoolThread.h"

#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <future>

bool finishesOnOnePoolThread(const std::function<void()> &work, std::chrono::milliseconds timeout)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // Earlier tasks would otherwise hold threads beyond the one allowed.
    pool->waitForDone();
    pool->setMaxThreadCount(1);
    std::promise<void> done;
    pool->start([&] {
        work();
        done.set_value();
    });
    std::future<void> finished = done.get_future();
    const bool inTime = finished.wait_for(timeout) == std::future_status::ready;
    pool->setMaxThreadCount(threads);
    if (finished.wait_for(timeout) != std::future_status::ready) {
        std::fprintf(stderr, "A pool task still waits for the pool with every thread free to run.\n");
        // The task refers to this frame's locals, so returning would leave them dangling; _Exit
        // also skips static destructors.
        std::_Exit(EXIT_FAILURE);
    }
    return inTime;
}
