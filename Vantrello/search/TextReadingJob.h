#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/Debouncer.h"
#include "Vantrello/platform/ReadScope.h"
#include "Vantrello/search/TextCacheFile.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <utility>

// How the text index reads one file: the entry for it read now, stopping
// early (with whatever it has, normally nothing) once `cancelled` is set;
// absent when the file could not be read for reasons that are not its own
// (nothing is then recorded, and it is read again later). Blocking; called
// on any thread.
using TextReader = std::function<std::optional<TextCacheEntry>(const FileItem &item, bool accurate,
                                                               const CancellationToken &cancelled)>;

// The entry for one file read now with TextExtractor within `scope`: its
// listed modification date (not read again from disk), the text, and the
// labels for an image (absent for any other file). Blocking; any thread.
TextCacheEntry readCacheEntry(const FileItem &item, bool accurate, const ReadScope &scope = ReadScope(),
                              const CancellationToken &cancelled = CancellationToken());

// One reading run of the text index over a work list. Files are read as
// indexing work (on threads of its own: nobody waits for a run), several at
// once (up to `parallelReads`; each reading thread has its own
// recognition engine), and their entries are
// handed over on the job's thread in list order: a batch after every 10
// files, and after the last file a final batch with the rest (possibly
// empty). Screenshots are read accurately, other files fast.
//
// A file the reader gives no entry for is passed over: nothing is handed
// over for it.
//
// Cancelling (or destroying the job) stops it before its next file: nothing
// more is handed over, and entries read since the last hand-over are
// dropped; reads already under way are told to stop (at the reader's next
// chunk or page) and are thrown away.
//
// Lives on the main thread; `handOver` runs there, synchronously from the
// job's event handling.
class TextReadingJob : public QObject
{
    Q_OBJECT

public:
    using Batch = QList<std::pair<QString, TextCacheEntry>>;
    using HandOver = std::function<void(const Batch &batch, bool final)>;

    // Starts reading `work` (not empty) with `reader` at once.
    TextReadingJob(QList<FileItem> work, int parallelReads, TextReader reader, HandOver handOver,
                   QObject *parent = nullptr);
    ~TextReadingJob() override;

    void cancel();
    bool isCancelled() const { return m_cancelled.isCancelled(); }

    // While held back, reads under way finish and are handed over as usual,
    // but no new read starts; letting go starts them again.
    void setHeldBack(bool heldBack);

    static constexpr qsizetype batchSize = 10;

private:
    void startReads();
    void take(qsizetype index, std::optional<TextCacheEntry> entry);

    // A read that came back; `entry` absent when the file was not read.
    struct Result
    {
        bool back = false;
        std::optional<TextCacheEntry> entry;
    };

    const QList<FileItem> m_work;
    const int m_parallelReads;
    const TextReader m_reader;
    const HandOver m_handOver;
    // Shared with the reads queued and under way.
    const CancellationToken m_cancelled;

    // By work index modulo its size, until taken in: reads never run further
    // ahead than the look-ahead, so a window of that size holds every
    // result waiting (one per file of a whole library would be made, and
    // freed, on the main thread at the start and end of each run).
    QList<Result> m_results;
    qsizetype m_started = 0;  // reads started
    qsizetype m_inFlight = 0; // reads started and not yet back
    qsizetype m_next = 0;     // next work index to put into the batch
    bool m_heldBack = false;
    Batch m_batch;
};
