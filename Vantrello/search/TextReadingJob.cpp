#include "Vantrello/search/TextReadingJob.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/search/TextExtractor.h"

namespace {

// How far reading may run ahead of the file the next hand-over waits for, in
// reads per reading thread: enough to keep every thread busy past a slow file
// (a large scanned page) while bounding the entries held back behind it.
constexpr int kLookAheadPerRead = 4;

} // namespace

TextCacheEntry readCacheEntry(const FileItem &item, bool accurate, const ReadScope &scope,
                              const CancellationToken &cancelled)
{
    TextExtractor::Result result = TextExtractor::extract(item, accurate, scope, cancelled);
    TextCacheEntry entry{item.modified(), std::move(result.text), std::nullopt};
    if (item.category() == FileCategory::images)
        entry.labels = std::move(result.labels);
    return entry;
}

TextReadingJob::TextReadingJob(QList<FileItem> work, int parallelReads, TextReader reader, HandOver handOver,
                               QObject *parent)
    : QObject(parent)
    , m_work(std::move(work))
    , m_parallelReads(qMax(1, parallelReads))
    , m_reader(std::move(reader))
    , m_handOver(std::move(handOver))
    , m_results(qsizetype(m_parallelReads) * kLookAheadPerRead)
{
    startReads();
}

TextReadingJob::~TextReadingJob()
{
    cancel();
    // The work list may be a whole library's: its last reference is dropped
    // on a worker, as freeing it took a main-thread step of its own.
    releaseInBackground(this, m_work);
}

void TextReadingJob::cancel()
{
    m_cancelled.cancel();
}

void TextReadingJob::setHeldBack(bool heldBack)
{
    m_heldBack = heldBack;
    startReads();
}

void TextReadingJob::startReads()
{
    while (!isCancelled() && !m_heldBack && m_started < m_work.size() && m_inFlight < m_parallelReads
           && m_started - m_next < qsizetype(m_parallelReads) * kLookAheadPerRead) {
        const qsizetype index = m_started++;
        ++m_inFlight;
        runInBackground(
            TaskPriority::Indexing, this,
            [item = m_work.at(index), reader = m_reader, cancelled = m_cancelled]() -> std::optional<TextCacheEntry> {
                // A read queued before the job was cancelled is skipped.
                if (cancelled.isCancelled())
                    return std::nullopt;
                return reader(item, item.isScreenshot(), cancelled);
            },
            [this, index](std::optional<TextCacheEntry> entry) {
                // A read that is over before its continuation is attached
                // would be taken in right here, inside this loop (and inside
                // the constructor); the event loop keeps hand-overs apart.
                QMetaObject::invokeMethod(
                    this, [this, index, entry = std::move(entry)]() mutable { take(index, std::move(entry)); },
                    Qt::QueuedConnection);
            });
    }
}

void TextReadingJob::take(qsizetype index, std::optional<TextCacheEntry> entry)
{
    --m_inFlight;
    if (isCancelled())
        return;
    const auto result = [this](qsizetype at) -> Result & { return m_results[at % m_results.size()]; };
    result(index) = {true, std::move(entry)};
    while (m_next < m_work.size() && result(m_next).back) {
        if (std::optional<TextCacheEntry> &read = result(m_next).entry)
            m_batch.append({m_work.at(m_next).path(), std::move(*read)});
        result(m_next) = {};
        ++m_next;
        if (m_batch.size() == batchSize) {
            m_handOver(std::exchange(m_batch, {}), false);
            // Taking in the batch may have cancelled this job.
            if (isCancelled())
                return;
        }
    }
    if (m_next == m_work.size()) {
        m_handOver(std::exchange(m_batch, {}), true);
        return;
    }
    startReads();
}
