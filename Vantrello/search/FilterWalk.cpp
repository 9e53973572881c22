#include "Vantrello/search/FilterWalk.h"

#include "Vantrello/platform/ParallelSlices.h"

#include <QThreadPool>

#include <algorithm>

FilterWalk::FilterWalk(const QList<FileItem> &items, const std::vector<PreparedFilter> &typeFilters,
                       const std::vector<PreparedFilter> &conditions, const RecordSignatures *signatures,
                       bool readsNames, bool readsPaths)
    : m_items(items)
    , m_typeFilters(typeFilters)
    , m_conditions(conditions)
    , m_signature(signatures ? signatures->signatures().data() : nullptr)
    , m_readsNames(readsNames)
    , m_readsPaths(readsPaths)
{
}

QList<FileItem> FilterWalk::keepAll() const
{
    // A whole library is walked in slices on the thread pool, joined in
    // order. A caller on a pool thread takes part in the work, so nothing
    // waits on a full pool.
    constexpr qsizetype sliceSize = 16384;
    const qsizetype count = m_items.size();
    const int threads = helperPool().maxThreadCount();
    if (threads < 2 || count < 4 * sliceSize)
        return keep(0, count);
    // Two slices a thread, so that a slow one is made up for by the others.
    const size_t slices = std::min(size_t(threads) * 2, size_t(count / sliceSize));
    const size_t size = sliceCount(size_t(count), slices);
    std::vector<QList<FileItem>> parts(sliceCount(size_t(count), size));
    forEachSlice(size_t(count), size, [&](size_t slice, size_t begin, size_t end) {
        parts[slice] = keep(qsizetype(begin), qsizetype(end));
    });
    QList<FileItem> kept;
    qsizetype total = 0;
    for (const QList<FileItem> &part : parts)
        total += part.size();
    kept.reserve(total);
    for (const QList<FileItem> &part : parts)
        kept.append(part);
    return kept;
}

QList<FileItem> FilterWalk::keep(qsizetype begin, qsizetype end) const
{
    if (!m_signature)
        return keepByReading(begin, end);
    bool anyRead = false;
    std::vector<std::uint32_t> candidates = decideOnKeys(begin, end, anyRead);
    const size_t passed = anyRead ? readUndecided(candidates) : candidates.size();
    return collect(candidates, passed);
}

// Without keys every record is read, each filter tested on it in turn.
QList<FileItem> FilterWalk::keepByReading(qsizetype begin, qsizetype end) const
{
    QList<FileItem> kept;
    for (qsizetype i = begin; i < end; ++i) {
        const FileItem &item = m_items[i];
        if (!m_typeFilters.empty()
            && std::none_of(m_typeFilters.cbegin(), m_typeFilters.cend(),
                            [&item](const PreparedFilter &filter) { return filter.matches(item); }))
            continue;
        if (std::all_of(m_conditions.cbegin(), m_conditions.cend(),
                        [&item](const PreparedFilter &filter) { return filter.matches(item); }))
            kept.append(item);
    }
    return kept;
}

namespace {

// readsAfterKeys()'s answer for a record the keys turn away.
constexpr std::uint32_t rejected = 0xFFFFFFFF;

} // namespace

// What the keys say of the type filters together: one that holds by its
// keys suffices; one that needs the record is read only when none holds.
inline FilterWalk::Verdict FilterWalk::typeVerdict(const RecordSignature &keys, size_t position) const
{
    Verdict verdict = Verdict::fails;
    for (const PreparedFilter &filter : m_typeFilters) {
        const Verdict one = filter.decide(keys, position);
        if (one == Verdict::holds)
            return Verdict::holds;
        if (one == Verdict::readRecord)
            verdict = Verdict::readRecord;
    }
    return verdict;
}

// Which kinds of filter must still read the record, or `rejected` when its
// keys already fail it (no type filter can hold, or a condition fails).
inline std::uint32_t FilterWalk::readsAfterKeys(const RecordSignature &keys, size_t position) const
{
    std::uint32_t reads = 0;
    if (!m_typeFilters.empty()) {
        const Verdict type = typeVerdict(keys, position);
        if (type == Verdict::fails)
            return rejected;
        if (type == Verdict::readRecord)
            reads = readType;
    }
    for (const PreparedFilter &filter : m_conditions) {
        const Verdict verdict = filter.decide(keys, position);
        if (verdict == Verdict::fails)
            return rejected;
        if (verdict == Verdict::readRecord)
            reads |= readConditions;
    }
    return reads;
}

// The keys alone, over the one array: the candidates they let through, each
// marked where a filter must still read it. A new block of memory costs a
// page fault per page written: the list is taken at its largest at once
// (only the pages written count) and is read again in place afterwards.
std::vector<std::uint32_t> FilterWalk::decideOnKeys(qsizetype begin, qsizetype end, bool &anyRead) const
{
    std::vector<std::uint32_t> candidates;
    candidates.reserve(size_t(end - begin));
    for (qsizetype i = begin; i < end; ++i) {
        const size_t position = size_t(i);
        const std::uint32_t reads = readsAfterKeys(m_signature[position], position);
        if (reads == rejected)
            continue;
        candidates.push_back(std::uint32_t(position) | reads);
        anyRead = anyRead || reads != 0;
    }
    return candidates;
}

// Whether the record of a marked candidate passes the filters that the keys
// left to it: one of the type filters that must read it, and every
// condition that must.
inline bool FilterWalk::passesReading(std::uint32_t candidate) const
{
    const size_t position = candidate & positionBits;
    const RecordSignature &keys = m_signature[position];
    const FileItem &item = m_items[qsizetype(position)];
    if ((candidate & readType)
        && std::none_of(m_typeFilters.cbegin(), m_typeFilters.cend(), [&](const PreparedFilter &filter) {
               return filter.decide(keys, position) == Verdict::readRecord && filter.matches(item);
           }))
        return false;
    return !(candidate & readConditions)
           || std::all_of(m_conditions.cbegin(), m_conditions.cend(), [&](const PreparedFilter &filter) {
                  return filter.decide(keys, position) != Verdict::readRecord
                         || filter.matches(item, keys, position);
              });
}

// The records that a filter must read, read in list order; those that pass
// are written over the candidates, whose count is returned. Each record
// lies elsewhere on the heap, so asking for some ahead keeps the walk from
// waiting on each in turn.
size_t FilterWalk::readUndecided(std::vector<std::uint32_t> &candidates) const
{
    constexpr size_t ahead = 8;
    std::vector<size_t> toRead; // the candidates to read, by index
    for (size_t k = 0; k < candidates.size(); ++k) {
        if (candidates[k] & ~positionBits)
            toRead.push_back(k);
    }
    size_t passed = 0;
    for (size_t r = 0, k = 0; k < candidates.size(); ++k) {
        const std::uint32_t candidate = candidates[k];
        if ((candidate & ~positionBits) == 0) {
            candidates[passed++] = candidate;
            continue;
        }
        if (r + 2 * ahead < toRead.size())
            prefetchRecord(m_items[candidates[toRead[r + 2 * ahead]] & positionBits]);
        if (r + ahead < toRead.size())
            prefetchStrings(m_items[candidates[toRead[r + ahead]] & positionBits], m_readsNames, m_readsPaths);
        ++r;
        if (passesReading(candidate))
            candidates[passed++] = candidate & positionBits;
    }
    return passed;
}

// The list is made at its size: a list shown for long keeps no spare room,
// and growing it would copy every record kept so far. Keeping a record
// writes to it: it is asked for some ahead, to be written.
QList<FileItem> FilterWalk::collect(const std::vector<std::uint32_t> &candidates, size_t passed) const
{
    constexpr size_t keptAhead = 16;
    QList<FileItem> kept;
    kept.reserve(qsizetype(passed));
    for (size_t k = 0; k < passed; ++k) {
        if (k + keptAhead < passed)
            prefetchForKeeping(m_items[candidates[k + keptAhead]]);
        kept.append(m_items[candidates[k]]);
    }
    return kept;
}
