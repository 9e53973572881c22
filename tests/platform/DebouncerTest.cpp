#include "Vantrello/platform/Debouncer.h"

#include "support/TimersDue.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A bound only a fault reaches, also on a loaded machine.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 60'000);
}

TEST(DebouncerTest, OnlyTheLastRequestOfABurstRuns)
{
    // Long enough that a loaded machine, however late it runs the loop,
    // still makes the requests within one wait.
    Debouncer debouncer(1s);
    QList<int> ran;
    // A burst: each request comes before the wait of the one before is over.
    for (int i = 0; i < 4; ++i) {
        debouncer.request([&ran, i](const CancellationToken &) { ran.append(i); });
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(debouncer.isPending());
    ASSERT_TRUE(waitFor([&] { return !ran.isEmpty(); }));
    // Nothing is left to run.
    EXPECT_FALSE(debouncer.isPending());
    EXPECT_EQ(ran, QList<int>{3});
}

TEST(DebouncerTest, ANewerRequestCancelsTheTokenOfAJobThatAlreadyRan)
{
    Debouncer debouncer(10ms);
    std::optional<CancellationToken> first;
    debouncer.request([&](const CancellationToken &token) { first = token; });
    ASSERT_TRUE(waitFor([&] { return first.has_value(); }));
    EXPECT_FALSE(first->isCancelled());

    bool secondRan = false;
    debouncer.request([&](const CancellationToken &) { secondRan = true; });
    // Work the first job left running sees that its result is no longer wanted.
    EXPECT_TRUE(first->isCancelled());
    ASSERT_TRUE(waitFor([&] { return secondRan; }));
}

TEST(DebouncerTest, CancelDropsThePendingJob)
{
    Debouncer debouncer(20ms);
    bool ran = false;
    debouncer.request([&](const CancellationToken &) { ran = true; });
    debouncer.cancel();
    EXPECT_FALSE(debouncer.isPending());
    ASSERT_TRUE(passedTimersDueWithin(80ms));
    EXPECT_FALSE(ran);
}

TEST(DebouncerTest, AJobMayRequestAgainFromInsideItself)
{
    Debouncer debouncer(5ms);
    int runs = 0;
    std::function<void(const CancellationToken &)> job = [&](const CancellationToken &) {
        if (++runs < 3)
            debouncer.request(job);
    };
    debouncer.request(job);
    ASSERT_TRUE(waitFor([&] { return runs == 3; }));
    EXPECT_FALSE(debouncer.isPending()); // the third asked for no more
    EXPECT_EQ(runs, 3);
}

} // namespace
