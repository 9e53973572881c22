/*
 * Builds the tables of first positions and keeps the latest set in one process-wide slot. A call
 * compares its three inputs with that set's by pointer, and on a miss looks up every listed path
 * in the records, then replaces the slot.
 */
#include "Vantrello/search/IndexPositions.h"

#include "Vantrello/platform/ParallelSlices.h"

#include <QMutex>
#include <QMutexLocker>


namespace {

QMutex lock;
std::shared_ptr<const IndexPositions> last;

// The first position of each path that `pathAt(i)` gives for i in [0, count).
template <typename PathAt>
std::vector<std::uint32_t> firstPositions(const RecordSignatures &records, size_t count, PathAt pathAt)
{
    std::vector<std::uint32_t> positions(count);
    forEachSlice(count, 2048, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            positions[i] = records.firstPosition(pathAt(i));
    });
    return positions;
}

} // namespace

std::shared_ptr<const IndexPositions> IndexPositions::of(std::shared_ptr<const TextListing> texts,
                                                         std::shared_ptr<const LabelListing> labels,
                                                         std::shared_ptr<const RecordSignatures> records)
{
    {
        QMutexLocker locker(&lock);
        // The kept set owns its three inputs, so their addresses cannot be reused by newer objects
        // while it is compared.
        if (last && last->m_textListing == texts && last->m_labelListing == labels && last->m_records == records)
            return last;
    }
    auto made = std::make_shared<IndexPositions>();
    made->m_texts = firstPositions(*records, texts->texts().size(),
                                   [&](size_t i) -> const QString & { return *texts->texts()[i].path; });
    made->m_plainLabels = firstPositions(*records, labels->plain().size(),
                                         [&](size_t i) -> const QString & { return *labels->plain()[i].path; });
    made->m_otherLabels = firstPositions(*records, labels->others().size(),
                                         [&](size_t i) -> const QString & { return *labels->others()[i].path; });
    // Moved only now, because the lookups above read through these pointers.
    made->m_textListing = std::move(texts);
    made->m_labelListing = std::move(labels);
    made->m_records = std::move(records);
    QMutexLocker locker(&lock);
    // Threads that miss together each build a set; the last to finish stays, and the others remain
    // valid for their callers.
    last = made;
    return made;
}
