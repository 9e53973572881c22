#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// What an operation on the user's files is called in a summary of it:
// `activity` with "%1" for the files ("moving %1 to the Trash"), and
// `result` for what befell each ("moved").
struct OperationWords
{
    QString activity;
    QString result;
};

// One operation on the user's files under way, shared by the main thread
// and the worker that carries it out. The worker asks stopRequested()
// before each file and tells how many it has done so far; a stop request
// lets the file under way finish.
class OperationTicket
{
public:
    OperationTicket(OperationWords words, int total);

    const OperationWords &words() const { return m_words; }
    int total() const { return m_total; }

    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }
    void requestStop() { m_stop.store(true, std::memory_order_release); }
    // Whether a summary is owed when it ends short (it was under way when
    // quitting stopped it). Once its summary has been given it is never owed
    // again: an operation that outlives the quit wait, and is stopped once
    // more as the run ends, is told of once. Main thread.
    bool summaryOwed() const { return m_summaryOwed; }
    void oweSummary() { m_summaryOwed = !m_summaryGiven; }
    void setSummaryGiven()
    {
        m_summaryOwed = false;
        m_summaryGiven = true;
    }

    // Files done so far (moved, renamed, …): any thread.
    int done() const { return m_done.load(std::memory_order_acquire); }
    void setDone(int done) { m_done.store(done, std::memory_order_release); }

private:
    OperationWords m_words;
    int m_total;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_done{0};
    bool m_summaryOwed = false;
    bool m_summaryGiven = false;
};

// The operations on the user's files under way (Trash moves, sorts, renames,
// undo), so that quitting can stop each after the file it is at and tell,
// at the next start, what was left undone. Main thread only; the tickets are
// shared with the workers.
class OperationsUnderWay : public QObject
{
    Q_OBJECT

public:
    // The program's one list, created on first use.
    static OperationsUnderWay &shared();

    // An operation of `total` files starts. A ticket whose holders all let
    // go without end() no longer counts as under way.
    std::shared_ptr<OperationTicket> begin(OperationWords words, int total);
    // The operation is over, having done `done` files; allEnded when it was
    // the last one.
    void end(const std::shared_ptr<OperationTicket> &ticket, int done);

    bool isEmpty() const;
    // Asks every operation under way to stop after the file it is at.
    void stopAll();
    // A sentence for each operation stopped by stopAll() before it had done
    // every file, once it ended, and for each still under way, by what it
    // had done so far; each is given once.
    QStringList takeSummaries();

Q_SIGNALS:
    void allEnded();

private:
    void prune() const;

    mutable QList<std::weak_ptr<OperationTicket>> m_running;
    QStringList m_stopped;
};

// "Vantrello quit while moving 120 files to the Trash: 40 were moved, 80
// were not."
QString quitSummary(const OperationWords &words, int total, int done);
