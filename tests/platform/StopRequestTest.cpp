#include "Vantrello/platform/StopRequest.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A bound only a fault reaches, also on a loaded machine.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 60'000);
}

// Work waiting on another thread is woken by a stop from this one, once;
// a waiter that went first is never called.
TEST(StopRequestTest, AStopWakesWhoWaitsForIt)
{
    StopRequest request;
    std::atomic<int> woken{0};
    QThread waiter;
    QObject *onWaiter = new QObject;
    onWaiter->moveToThread(&waiter);
    QObject::connect(&waiter, &QThread::finished, onWaiter, &QObject::deleteLater);
    waiter.start();
    request.whenStopped(onWaiter, [&woken, onWaiter] {
        EXPECT_EQ(QThread::currentThread(), onWaiter->thread());
        ++woken;
    });
    int gone = 0;
    {
        QObject left;
        request.whenStopped(&left, [&gone] { ++gone; });
    }
    request.stop();
    request.stop();
    ASSERT_TRUE(waitFor([&] { return woken == 1; }));
    // Already stopped: called all the same, later.
    bool late = false;
    QObject here;
    request.whenStopped(&here, [&late] { late = true; });
    EXPECT_FALSE(late);
    ASSERT_TRUE(waitFor([&] { return late; }));
    waiter.quit();
    waiter.wait();
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(gone, 0);
}

} // namespace
