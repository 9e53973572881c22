#pragma once

#include "Vantrello/fileops/FileProgress.h"
#include "Vantrello/fileops/RenameRecord.h"
#include "Vantrello/platform/OperationsUnderWay.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

// One batch of moves or renames of the user's files at a time, carried out on
// a worker thread, so that the window never waits for the disk however many
// files a sort, a batch rename or an undo takes.
//
// Lives on the main thread; the work runs on the pool of operations on the
// user's files (TaskPriority::UserFiles), never behind a scan, and must not
// touch objects of the main thread.
// Signals: runningChanged when a batch starts and after it ended (the
// outcome has been handed over by then); progressChanged as files are done,
// at most about every 50 ms. Destroying the object waits for a running batch.
// Each batch is one of OperationsUnderWay: quitting asks it to stop before
// its next file.
class FileOperation : public QObject
{
    Q_OBJECT

public:
    struct Outcome
    {
        QList<RenameRecord> records; // the moves made, in order
        int failed = 0;
        QList<StayedFile> stayed;    // the files not moved, with why (sorts and undos)
        QList<RenameRecord> kept;    // an undo's records it could not undo, in their order

        // Counts a file that was not moved and keeps why.
        void stay(const QString &path, StayReason reason, int error = 0)
        {
            ++failed;
            stayed.append({path, reason, error});
        }
    };
    // The work calls this after each file it is done with (on its thread),
    // and asks it before each file whether to stop.
    using FileDone = FileProgress;
    using Work = std::function<Outcome(const FileDone &fileDone)>;

    explicit FileOperation(QObject *parent = nullptr);
    ~FileOperation() override;

    bool isRunning() const { return m_running; }
    // Files done so far of the running (or last) batch, and its size.
    int done() const { return m_done; }
    int total() const { return m_total; }

    // Settles what earlier runs left half done (quietly, see
    // settleInterruptedOperations), runs `work` over `total` files and hands
    // its outcome to `finished` on the main thread, before runningChanged;
    // `words` name the batch in a summary should the program quit before it
    // ends. Does nothing and gives false while another batch runs.
    bool start(int total, Work work, std::function<void(const Outcome &)> finished, OperationWords words);

Q_SIGNALS:
    void runningChanged();
    void progressChanged();

private:
    void takeProgress();

    struct Shared
    {
        std::atomic<int> done{0};
        std::atomic<qint64> lastTold{0};
    };

    QFutureWatcher<Outcome> m_watcher;
    std::shared_ptr<Shared> m_shared;
    std::function<void(const Outcome &)> m_finished;
    std::shared_ptr<OperationTicket> m_ticket;
    bool m_running = false;
    int m_done = 0;
    int m_total = 0;
};

// What an undo did: how many files went back of how many it was to take
// back, and which stayed and why (those it did not reach, when the program
// quit, are neither).
struct UndoResult
{
    int back = 0;
    int total = 0;
    QList<StayedFile> stayed;
};

// The sentence telling what an undo did: `pattern` with "%1" for the files
// moved back, and a full stop. "%1" is "18 files" when every file went back
// ("Moved 18 files back to Downloads."); when some did not, it says of how
// many and how many stayed ("Moved 17 of 18 files back to Downloads; 1
// stayed."), so that a partial undo never reads as a whole one.
QString undoneSentence(const UndoResult &result, const QString &pattern);

// Moves `records` back on `operation`'s worker (undoMoves), keeping the
// record at `recordPath` as it goes (UndoRecordKeeper), and stores there the
// records it could not undo. Once it
// is over, on the main thread: `keep` with those records (the owner's undo
// record becomes them), the hooks told of the moves once, a refresh asked
// for on `context`'s event loop, then `done`. False when an operation is
// already running. `hooks` must outlive the operation.
bool startUndo(FileOperation &operation, const QList<RenameRecord> &records, const QString &recordPath,
               const FileMoveHooks &hooks, QObject *context, std::function<void(const QList<RenameRecord> &)> keep,
               std::function<void(const UndoResult &)> done);
