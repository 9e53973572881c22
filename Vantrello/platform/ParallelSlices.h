#pragma once

#include "Vantrello/platform/Background.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

// The number of slices of at most `sliceSize` that cover [0, count).
inline size_t sliceCount(size_t count, size_t sliceSize)
{
    return (count + sliceSize - 1) / sliceSize;
}

// Calls `work(slice, begin, end)` for each slice of at most `sliceSize` of
// [0, count), numbered from 0 in order, and returns when all are done. `work`
// must be safe to run on several threads at once.
//
// The calling thread takes slices itself, and helpers join it only on
// threads of `pool` (helperPool(), the pool of the caller's level, unless
// given) that are free at this moment (`tryStart` never queues). So the call never waits for a pool thread
// to come free: a caller that is itself a pool task, on a pool of one thread
// or a pool full of such callers, does the work alone instead of waiting on
// itself. Helpers pick slices one at a time, so a slow slice never holds the
// others back.
template <typename Work>
void forEachSlice(size_t count, size_t sliceSize, Work work, QThreadPool *pool = &helperPool())
{
    const size_t slices = sliceCount(count, sliceSize);
    if (slices == 0)
        return;

    // Outlives the call as long as a helper still touches it: a helper
    // reports its end after its last use of `work` and the call's locals.
    struct Join
    {
        std::atomic<size_t> next{0};
        std::mutex mutex;
        std::condition_variable ended;
        size_t running = 0;
    };
    const auto join = std::make_shared<Join>();
    const auto takeSlices = [&work, &join = *join, count, sliceSize, slices] {
        for (size_t slice = join.next++; slice < slices; slice = join.next++) {
            const size_t begin = slice * sliceSize;
            work(slice, begin, std::min(count, begin + sliceSize));
        }
    };

    const size_t wanted = std::min(slices - 1, size_t(std::max(0, pool->maxThreadCount())));
    for (size_t i = 0; i < wanted && join->next.load() < slices; ++i) {
        {
            std::lock_guard lock(join->mutex);
            ++join->running;
        }
        const bool started = pool->tryStart([join, takeSlices, pool] {
            enterLevelOf(*pool);
            takeSlices();
            std::lock_guard lock(join->mutex);
            if (--join->running == 0)
                join->ended.notify_all();
        });
        if (!started) {
            std::lock_guard lock(join->mutex);
            --join->running;
            break;
        }
    }
    takeSlices();
    std::unique_lock lock(join->mutex);
    join->ended.wait(lock, [&] { return join->running == 0; });
}
