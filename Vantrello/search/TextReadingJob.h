#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/search/TextCacheFile.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

// The entry for one file read now: its listed modification date (not read
// again from disk), the text, and the labels for an image (absent for any
// other file). Blocking; any thread.
TextCacheEntry readCacheEntry(const FileItem &item, bool accurate);

// One reading run of the text index over a work list. Files are read in the
// background at utility priority, several at once (up to `parallelReads`;
// each reading thread has its own recognition engine), and their entries are
// handed over on the job's thread in list order: a batch after every 10
// files, and after the last file a final batch with the rest (possibly
// empty). Screenshots are read accurately, other files fast.
//
// Cancelling (or destroying the job) stops it before its next file: nothing
// more is handed over, and entries read since the last hand-over are
// dropped; reads already under way finish in the background and are thrown
// away.
//
// Lives on the main thread; `handOver` runs there, synchronously from the
// job's event handling.
class TextReadingJob : public QObject
{
    Q_OBJECT

public:
    using Batch = QList<std::pair<QString, TextCacheEntry>>;
    using HandOver = std::function<void(const Batch &batch, bool final)>;

    // Starts reading `work` (not empty) at once.
    TextReadingJob(QList<FileItem> work, int parallelReads, HandOver handOver, QObject *parent = nullptr);
    ~TextReadingJob() override;

    void cancel();
    bool isCancelled() const { return m_cancelled->load(); }

    static constexpr qsizetype batchSize = 10;

private:
    void startReads();
    void take(qsizetype index, std::optional<TextCacheEntry> entry);

    const QList<FileItem> m_work;
    const int m_parallelReads;
    const HandOver m_handOver;
    // Shared with reads still queued, which skip their file once it is set.
    const std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);

    QList<std::optional<TextCacheEntry>> m_results; // by work index, until taken in
    qsizetype m_started = 0;  // reads started
    qsizetype m_inFlight = 0; // reads started and not yet back
    qsizetype m_next = 0;     // next work index to put into the batch
    Batch m_batch;
};
