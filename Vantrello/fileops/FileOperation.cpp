#include "Vantrello/fileops/FileOperation.h"

#include "Vantrello/fileops/StoredUndoRecord.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/OperationJournal.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QtConcurrent/qtconcurrenttask.h>

namespace {

// Often enough for a progress bar to move smoothly, rarely enough that
// telling costs the main thread nothing.
constexpr qint64 kProgressIntervalNs = 50'000'000;

qint64 monotonicNs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.nsecsElapsed();
}

} // namespace

FileOperation::FileOperation(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        Outcome outcome = m_watcher.result();
        takeProgress();
        OperationsUnderWay::shared().end(m_ticket, int(outcome.records.size()));
        const auto finished = std::move(m_finished);
        m_finished = {};
        if (finished)
            finished(outcome);
        m_running = false;
        Q_EMIT runningChanged();
    });
}

FileOperation::~FileOperation()
{
    if (m_running)
        m_watcher.waitForFinished();
}

bool FileOperation::start(int total, Work work, std::function<void(const Outcome &)> finished,
                          OperationWords words)
{
    if (m_running)
        return false;
    m_running = true;
    m_total = total;
    m_done = 0;
    m_finished = std::move(finished);
    m_shared = std::make_shared<Shared>();
    m_ticket = OperationsUnderWay::shared().begin(std::move(words), total);
    Q_EMIT runningChanged();
    Q_EMIT progressChanged();
    const std::shared_ptr<Shared> shared = m_shared;
    const FileDone fileDone([this, shared] {
        shared->done.fetch_add(1, std::memory_order_relaxed);
        const qint64 now = monotonicNs();
        qint64 last = shared->lastTold.load(std::memory_order_relaxed);
        if (now - last < kProgressIntervalNs || !shared->lastTold.compare_exchange_strong(last, now))
            return;
        // Dropped with the object, which waits for the work before it goes.
        QMetaObject::invokeMethod(this, &FileOperation::takeProgress, Qt::QueuedConnection);
    }, m_ticket);
    m_watcher.setFuture(QtConcurrent::task([work = std::move(work), fileDone] {
                            // What an earlier run left half done is put right
                            // before these files are touched; a move that
                            // can't be is kept for the report at the next
                            // start.
                            settleInterruptedOperations(SettleMode::quiet);
                            return work(fileDone);
                        })
                            .onThreadPool(poolFor(TaskPriority::UserFiles))
                            .withPriority(threadPoolPriority(TaskPriority::UserFiles))
                            .spawn());
    return true;
}

void FileOperation::takeProgress()
{
    const int done = m_shared ? m_shared->done.load(std::memory_order_relaxed) : 0;
    if (done == m_done)
        return;
    m_done = done;
    Q_EMIT progressChanged();
}

QString undoneSentence(const UndoResult &result, const QString &pattern)
{
    const QString total = formatCountOf(result.total, QStringLiteral("file"), CountGrouping::plain);
    if (result.back >= result.total)
        return pattern.arg(total) + QLatin1Char('.');
    return pattern.arg(QStringLiteral("%1 of %2").arg(result.back).arg(total))
        + QStringLiteral("; %1 stayed.").arg(result.total - result.back);
}

bool startUndo(FileOperation &operation, const QList<RenameRecord> &records, const QString &recordPath,
               const FileMoveHooks &hooks, QObject *context, std::function<void(const QList<RenameRecord> &)> keep,
               std::function<void(const UndoResult &)> done)
{
    return operation.start(
        int(records.size()),
        [records, recordPath](const FileOperation::FileDone &fileDone) {
            UndoRecordKeeper keeper(recordPath);
            UndoneMoves undone = undoMoves(records, fileDone, &keeper);
            keeper.finishUndo(undone.kept);
            FileOperation::Outcome outcome;
            outcome.records = std::move(undone.back);
            outcome.stayed = std::move(undone.stayed);
            outcome.kept = std::move(undone.kept);
            return outcome;
        },
        [&hooks, context, total = int(records.size()), keep = std::move(keep),
         done = std::move(done)](const FileOperation::Outcome &outcome) {
            keep(outcome.kept);
            tellMoves(hooks, outcome.records);
            requestRefreshLater(hooks, context);
            if (done)
                done({int(outcome.records.size()), total, outcome.stayed});
        },
        {QStringLiteral("moving %1 back"), QStringLiteral("moved back")});
}
