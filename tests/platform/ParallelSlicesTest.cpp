#include "Vantrello/platform/ParallelSlices.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <vector>

namespace {

TEST(ParallelSlices, CoversEveryIndexOnceInNumberedSlices)
{
    for (const auto &[count, sliceSize] : std::vector<std::pair<size_t, size_t>>{{0, 4}, {1, 4}, {4, 4}, {1001, 7}}) {
        std::vector<std::atomic<int>> visits(count);
        std::atomic<size_t> slicesSeen = 0;
        forEachSlice(count, sliceSize, [&](size_t slice, size_t begin, size_t end) {
            EXPECT_EQ(begin, slice * sliceSize);
            EXPECT_EQ(end, std::min(count, begin + sliceSize));
            for (size_t i = begin; i < end; ++i)
                ++visits[i];
            ++slicesSeen;
        });
        EXPECT_EQ(slicesSeen, sliceCount(count, sliceSize)) << count;
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(visits[i], 1) << i;
    }
}

// Every thread of the pool runs a task that slices its own work on the same
// pool: no helper can get a thread, and each caller must finish alone.
TEST(ParallelSlices, CallersOnAFullPoolFinishTheirWorkThemselves)
{
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    std::latch bothRunning(2);
    QSemaphore finished;
    std::atomic<size_t> done = 0;
    for (int task = 0; task < 2; ++task) {
        pool.start([&] {
            bothRunning.arrive_and_wait(); // each holds its thread until both do
            forEachSlice(100, 1, [&](size_t, size_t begin, size_t end) { done += end - begin; }, &pool);
            finished.release();
        });
    }
    // A bound far beyond the work's length, only so that a hang fails here.
    EXPECT_TRUE(finished.tryAcquire(2, 60000));
    EXPECT_EQ(done, 200u);
    pool.waitForDone();
}

} // namespace
