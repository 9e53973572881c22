#pragma once

#include "Vantrello/platform/Debouncer.h"
#include "Vantrello/platform/FileIdentity.h"
#include "Vantrello/platform/ReaderProtocol.h"

#include <QMutex>
#include <QWaitCondition>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// The program's reader processes (vantrello-reader), which run the decoders
// of the user's files (text recognition, PDFs, images) away from the
// program, confined (ReaderSandbox): a file that makes a decoder loop,
// allocate without end or crash costs one reader, never the program.
//
// A reader is started when a request finds none idle and is reused for the
// next requests; as many run at once as there are callers waiting (the
// reading threads), and an idle reader ends by itself after a minute
// without work (and is then reaped by the pool). Readers are started from
// threads of their own that live as long as the program, so that they die
// with the program (never with the thread that happened to need them). A
// reader runs at the level of its caller: below the window for a thread
// below it (runBelowWindow), else at the window's own; an idle reader is
// only reused at its own level.
//
// Files: the pool opens each request's file itself (read-only, through
// QuietFile: a text request never through a link at its path, and only
// inside the request's scope) and hands the reader the open file; a file
// that cannot be opened so is answered as empty without a reader. A file
// that failed its reader (its own doing) is remembered by its identity, and
// the next request for it, unchanged (its thumbnail after its text), fails
// at once instead of costing a reader again.
//
// Memory: each reader's address space is capped (ReaderSandbox); a reader
// that alone holds more than kReaderMemoryCap is killed and its file fails;
// and all readers together, idle ones included, hold at most
// kReaderMemoryBudget: at every check of a busy reader the sum is taken,
// and while it is over the budget idle readers are ended first, then the
// largest busy one is killed, its file unavailable (the others' memory
// counted too).
//
// Thread-safe. read() blocks: call it off the main thread. It waits for no
// other work of the program's pools.
class ReaderPool
{
public:
    enum class Status {
        answered,
        // The file's own doing: its reader overran the time limit, crashed
        // or answered nonsense, or alone held more than kReaderMemoryCap;
        // or the file failed before, unchanged since. The file counts as
        // unreadable.
        failed,
        // Nothing to do with the file: no reader could be started (missing
        // program, no processes or descriptors left), or the memory budget
        // ended its reader because of what the others held. Nothing is
        // known about the file; it may be asked for again later.
        unavailable,
        // Cancelled by the caller or the pool was shut down: nothing is
        // known about the file.
        stopped,
    };
    // Why a file failed or was unavailable.
    enum class Cause {
        none,
        timeLimit,
        // Over kReaderMemoryCap alone, or the largest while the readers
        // together were over kReaderMemoryBudget.
        memory,
        // Crashed, ended or answered nonsense.
        broken,
        // Failed before, unchanged since: not asked again.
        failedBefore,
        // No reader could be started.
        noReader,
    };
    struct Outcome
    {
        Status status = Status::failed;
        ReadingAnswer answer;
        Cause cause = Cause::none;
    };

    // Wall-clock time one request may take by default: recognising a large
    // scanned page on a busy machine takes several seconds; and the text
    // index hands files over in order, so a file that overruns holds back
    // the files after it for this long.
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{20'000};
    static constexpr qint64 kReaderMemoryBudget = qint64(512) << 20;
    static constexpr qint64 kReaderMemoryCap = qint64(256) << 20;

    explicit ReaderPool(QString program = readerProgram());
    ~ReaderPool();
    ReaderPool(const ReaderPool &) = delete;
    ReaderPool &operator=(const ReaderPool &) = delete;

    // The process-wide pool, created on first use.
    static ReaderPool &shared();

    // The reader program: beside the running program, else where this
    // build put it.
    static QString readerProgram();

    // Sends the request to an idle reader (starting one when none is) and
    // waits for its answer, at most `limit` (the pool's time limit when
    // absent). A reader that overruns or is cancelled is killed; one that
    // fails is never reused. An idle reader that turns out to have ended
    // (it ends itself after a minute without work) before it answered is
    // replaced by a new one, which gets the request.
    Outcome read(const ReadingRequest &request, const CancellationToken &cancelled = CancellationToken(),
                 std::optional<std::chrono::milliseconds> limit = std::nullopt);

    void setTimeLimit(std::chrono::milliseconds limit);
    std::chrono::milliseconds timeLimit() const;

    // For quitting: kills every reader, idle or busy, at once; waiting
    // requests return `stopped` within a moment, and later ones at once.
    void shutDown();

private:
    struct Reader;
    enum class Attempt { answered, failed, unavailable, stopped, readerGone };
    Attempt ask(Reader &reader, const ReadingRequest &request, int file, const CancellationToken &cancelled,
                std::chrono::milliseconds limit, ReadingAnswer &answer, Cause &cause);
    Outcome readOpened(const ReadingRequest &request, int file, const CancellationToken &cancelled,
                       std::chrono::milliseconds limit);
    std::unique_ptr<Reader> startReader();
    std::unique_ptr<Reader> takeIdle();
    void putIdle(std::unique_ptr<Reader> reader);
    void track(qint64 pid, bool busy);
    enum class Budget { within, overByItself, overWithOthers };
    // Records what the busy reader `pid` holds and sums what all readers
    // hold: whether `pid` is the one to kill (and whether for its own
    // size). Idle readers are let go first when the sum is over.
    Budget overBudget(qint64 pid, qint64 residentBytes);
    // Readers that ended themselves while idle are waited for (reaped) from
    // this thread, so that none stays a zombie until the next request.
    void reapIdle();
    bool failedBefore(const FileIdentity &file) const;
    void rememberFailure(const FileIdentity &file);

    const QString m_program;
    std::atomic<qint64> m_timeLimitMs{kDefaultTimeLimit.count()};
    std::atomic<bool> m_shutDown{false};
    mutable QMutex m_lock;
    std::vector<std::unique_ptr<Reader>> m_idle;
    struct Busy
    {
        qint64 pid;
        qint64 residentBytes;
    };
    std::vector<Busy> m_busy; // readers at work
    QWaitCondition m_idleChanged; // a reader went idle, or the pool ends
    bool m_ending = false;
    std::deque<FileIdentity> m_failedFiles; // the most recent last
    std::thread m_reaper;
};
