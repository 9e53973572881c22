/*
 * Collects incoming links in a bounded queue that a zero-interval timer drains in short batches,
 * running only while links wait.
 */
#include "Vantrello/app/shell/DeepLinkQueue.h"

DeepLinkQueue::DeepLinkQueue(std::function<void(const QString &)> handle, QObject *parent)
    : QObject(parent)
    , m_handle(std::move(handle))
{
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &DeepLinkQueue::handleBatch);
}

void DeepLinkQueue::append(const QStringList &links)
{
    for (const QString &link : links) {
        // The newest links are the ones lost: with 998 waiting, a message of five queues two and
        // counts three as dropped.
        if (qsizetype(m_pending.size()) >= maxPending) {
            ++m_dropped;
            continue;
        }
        m_pending.push_back(link);
    }
    if (!m_pending.empty() && !m_turn.isActive())
        m_turn.start();
}

void DeepLinkQueue::handleBatch()
{
    QElapsedTimer clock;
    clock.start();
    for (int handled = 0; handled < linksPerTurn && !m_pending.empty(); ++handled) {
        // The clock is read between links only, so one slow link can run past the budget.
        if (handled > 0 && clock.elapsed() >= turnBudget.count())
            break;
        // Taken off before handling: a link may start a nested event loop
        // (a dialog) in which this queue runs again.
        const QString link = std::move(m_pending.front());
        m_pending.pop_front();
        m_handle(link);
    }
    if (m_pending.empty())
        m_turn.stop();
}
