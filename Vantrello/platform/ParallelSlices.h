#pragma once

#include "Vantrello/platform/Background.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <sched.h>

// The number of cores this process may run on (its CPU affinity, which
// `taskset` and container limits narrow), at least 1.
inline int usableCoreCount()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&cores));
}

// The number of slices of at most `sliceSize` that cover [0, count).
inline size_t sliceCount(size_t count, size_t sliceSize)
{
    return (count + sliceSize - 1) / sliceSize;
}

// Calls `work(slice, begin, end)` for each slice of at most `sliceSize` of
// [0, count), numbered from 0 in order, and returns when all are done. The
// calling thread works through the slices itself while helpers from `pool`
// (the background pool unless given) take slices too as they get a thread: a
// caller that is itself a pool thread therefore finishes even when every
// thread of the pool is busy or waiting, as other callers of this function
// may be. Helpers give way to the window (yieldToInterface). `work` must be
// safe to run on several threads at once.
template <typename Work>
void forEachSlice(size_t count, size_t sliceSize, Work work, QThreadPool *pool = &backgroundPool())
{
    const size_t slices = sliceCount(count, sliceSize);
    if (slices == 0)
        return;
    // Shared with the helpers, which may start only after the caller has
    // returned: they then find no slice left and never touch `work`.
    struct Shared
    {
        std::atomic<size_t> next = 0;
        std::atomic<size_t> finished = 0;
        Work *work = nullptr;
        size_t count = 0;
        size_t sliceSize = 0;
        size_t slices = 0;
    };
    auto shared = std::make_shared<Shared>();
    shared->work = &work;
    shared->count = count;
    shared->sliceSize = sliceSize;
    shared->slices = slices;
    const auto takeSlices = [](Shared &state) {
        for (size_t slice = state.next++; slice < state.slices; slice = state.next++) {
            const size_t begin = slice * state.sliceSize;
            (*state.work)(slice, begin, std::min(state.count, begin + state.sliceSize));
            if (++state.finished == state.slices)
                state.finished.notify_all();
        }
    };
    const size_t helpers = std::min(slices - 1, size_t(std::max(0, pool->maxThreadCount())));
    for (size_t i = 0; i < helpers; ++i)
        pool->start([shared, takeSlices] {
            yieldToInterface();
            takeSlices(*shared);
        });
    takeSlices(*shared);
    // Slices taken by helpers may still run.
    for (size_t done = shared->finished; done < slices; done = shared->finished)
        shared->finished.wait(done);
}
