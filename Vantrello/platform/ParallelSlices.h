#pragma once

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstddef>
#include <sched.h>
#include <vector>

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
// [0, count), numbered from 0 in order, on the global thread pool, and
// returns when all are done. The calling thread takes part, so a caller that
// is itself a pool thread never waits on a full pool. `work` must be safe to
// run on several threads at once.
template <typename Work>
void forEachSlice(size_t count, size_t sliceSize, Work work)
{
    std::vector<size_t> slices(sliceCount(count, sliceSize));
    for (size_t i = 0; i < slices.size(); ++i)
        slices[i] = i;
    QtConcurrent::blockingMap(slices, [&](size_t slice) {
        const size_t begin = slice * sliceSize;
        work(slice, begin, std::min(count, begin + sliceSize));
    });
}
