#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>

// Links waiting for the deep-link router, handed to it a few at a time, each
// batch on its own turn of the event loop. Links arrive from any program of
// the user, a hundred in one message and message after message; handled in
// one go they would keep the window from painting and answering until the
// last one is done. Between two batches the window repaints and takes
// input, so it never waits longer than one batch.
//
// A batch is at most linksPerTurn links, and stops early once it has taken
// turnBudget (a batch always handles at least one link). At most maxPending
// links wait; links that arrive beyond that are dropped and counted.
// Main thread only.
class DeepLinkQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype maxPending = 1000;
    static constexpr int linksPerTurn = 4;
    static constexpr std::chrono::milliseconds turnBudget{10};

    // `handle` acts on one link.
    explicit DeepLinkQueue(std::function<void(const QString &link)> handle, QObject *parent = nullptr);

    // Queues `links` in their order; the first batch runs on a later turn.
    void append(const QStringList &links);

    qsizetype pending() const { return qsizetype(m_pending.size()); }
    // Links dropped over maxPending since the start.
    qint64 dropped() const { return m_dropped; }

private:
    void handleBatch();

    std::function<void(const QString &)> m_handle;
    std::deque<QString> m_pending;
    QTimer m_turn; // zero interval: fires once per turn of the event loop
    qint64 m_dropped = 0;
};
