#include "Vantrello/platform/ParallelSlices.h"

#include "support/OnePoolThread.h"

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <latch>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// How often each index of [0, count) was handed out, checking on the way
// that each slice's bounds follow from its number.
std::vector<int> visits(size_t count, size_t sliceSize)
{
    std::vector<std::atomic<int>> seen(count);
    std::atomic<bool> boundsRight{true};
    forEachSlice(count, sliceSize, [&](size_t slice, size_t begin, size_t end) {
        if (begin != slice * sliceSize || end != std::min(count, begin + sliceSize) || begin >= end)
            boundsRight = false;
        for (size_t i = begin; i < end; ++i)
            ++seen[i];
    });
    EXPECT_TRUE(boundsRight) << count << " in slices of " << sliceSize;
    std::vector<int> result;
    for (const std::atomic<int> &n : seen)
        result.push_back(n);
    return result;
}

} // namespace

TEST(ForEachSlice, EveryIndexOnceInSlicesOfTheSize)
{
    const struct
    {
        size_t count;
        size_t sliceSize;
    } cases[] = {{0, 4}, {1, 4}, {4, 4}, {9, 4}, {1000, 1}, {100'000, 256}};
    for (const auto &c : cases)
        EXPECT_EQ(visits(c.count, c.sliceSize), std::vector<int>(c.count, 1)) << c.count << " / " << c.sliceSize;
}

// A pool task that slices work, whose slices slice work again, on a pool of
// one thread: waiting there for a pool thread to come free would wait forever.
TEST(ForEachSlice, NestedInsideAPoolTaskOfAOneThreadPool)
{
    std::atomic<size_t> handled{0};
    EXPECT_TRUE(finishesOnOnePoolThread(
        [&] {
            QThreadPool *pool = QThreadPool::globalInstance();
            forEachSlice(
                8, 1,
                [&](size_t, size_t, size_t) {
                    forEachSlice(1000, 10, [&](size_t, size_t begin, size_t end) { handled += end - begin; }, pool);
                },
                pool);
        },
        60s));
    EXPECT_EQ(handled, 8u * 1000u);
}

// Every thread of the pool runs a task that slices its own work on the same
// pool: no helper can get a thread, and each caller must finish alone.
TEST(ForEachSlice, CallersOnAFullPoolFinishTheirWorkThemselves)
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
