#include "Vantrello/app/shell/DeepLinkQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Numbers the turns of the event loop: a zero timer beside the queue's
// ticks once per turn, never while a batch runs, so links handled in one
// batch see one number and links of two batches two.
class TurnCounter
{
public:
    TurnCounter()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { ++m_turn; });
        m_timer.start();
    }
    int turn() const { return m_turn; }

private:
    QTimer m_timer;
    int m_turn = 0;
};

struct Handled
{
    QString link;
    int turn;
};

// Runs the event loop until every queued link was handled; false after a
// minute. (QTest::qWaitFor sleeps between turns, which makes a thousand
// turns take seconds.)
bool drain(const DeepLinkQueue &queue)
{
    QDeadlineTimer deadline(60'000);
    while (queue.pending() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return queue.pending() == 0;
}

QStringList numberedLinks(int count)
{
    QStringList links;
    for (int i = 0; i < count; ++i)
        links.append(QStringLiteral("vantrello://search?q=%1").arg(i));
    return links;
}

// The batches of `handled` by turn, in order: the size of each.
QList<int> batchSizes(const QList<Handled> &handled)
{
    QList<int> sizes;
    for (qsizetype i = 0; i < handled.size(); ++i) {
        if (i == 0 || handled[i].turn != handled[i - 1].turn)
            sizes.append(0);
        ++sizes.last();
    }
    return sizes;
}

TEST(DeepLinkQueue, HandsLinksOnInOrderAFewPerTurnOfTheEventLoop)
{
    TurnCounter turns;
    QList<Handled> handled;
    DeepLinkQueue queue([&](const QString &link) { handled.append({link, turns.turn()}); });

    const QStringList links = numberedLinks(100);
    queue.append(links.mid(0, 60));
    // Nothing runs inside the call that brought the links.
    EXPECT_TRUE(handled.isEmpty());
    queue.append(links.mid(60));
    EXPECT_EQ(queue.pending(), 100);
    ASSERT_TRUE(drain(queue));

    QStringList order;
    for (const Handled &one : std::as_const(handled))
        order.append(one.link);
    EXPECT_EQ(order, links);
    const QList<int> sizes = batchSizes(handled);
    EXPECT_GE(sizes.size(), 100 / DeepLinkQueue::linksPerTurn);
    for (int size : sizes)
        EXPECT_LE(size, DeepLinkQueue::linksPerTurn);
    EXPECT_EQ(queue.dropped(), 0);
}

TEST(DeepLinkQueue, ALinkThatTakesTheWholeBudgetHasItsTurnToItself)
{
    TurnCounter turns;
    QList<Handled> handled;
    DeepLinkQueue queue([&](const QString &link) {
        handled.append({link, turns.turn()});
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() <= DeepLinkQueue::turnBudget.count()) {
        }
    });
    queue.append(numberedLinks(6));
    ASSERT_TRUE(drain(queue));
    EXPECT_EQ(batchSizes(handled), QList<int>(6, 1));
}

TEST(DeepLinkQueue, LinksBeyondTheBoundAreDroppedAndCounted)
{
    QStringList handled;
    DeepLinkQueue queue([&](const QString &link) { handled.append(link); });
    const QStringList links = numberedLinks(int(DeepLinkQueue::maxPending) + 500);
    queue.append(links);
    EXPECT_EQ(queue.pending(), DeepLinkQueue::maxPending);
    EXPECT_EQ(queue.dropped(), 500);
    ASSERT_TRUE(drain(queue));
    EXPECT_EQ(handled, links.mid(0, DeepLinkQueue::maxPending));

    // Room again once handled.
    queue.append({QStringLiteral("vantrello://cleanup")});
    ASSERT_TRUE(drain(queue));
    EXPECT_EQ(handled.last(), QStringLiteral("vantrello://cleanup"));
    EXPECT_EQ(queue.dropped(), 500);
}

} // namespace
