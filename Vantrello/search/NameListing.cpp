/*
 * Builds one searchable buffer of names and keeps the latest listing in `last`, guarded by `lock`,
 * for later calls with the same signatures. NameListing::of has listSlice fill separate slices,
 * then joins them in order and shifts each entry's start by the bytes already joined. entryAt
 * leads from a byte found in that buffer back to its entry. The building runs outside the lock, so
 * `last` is checked both before and after it.
 */
#include "Vantrello/search/NameListing.h"

#include "Vantrello/platform/ParallelSlices.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

QMutex lock;
std::shared_ptr<const NameListing> last;

bool isPrintableAscii(char16_t unit)
{
    return unit >= 0x20 && unit < 0x7F;
}

// The Kelvin sign lower-cases to "k", the dotted capital I to "i" and a mark.
bool lowersToAscii(char16_t unit)
{
    return unit == 0x212A || unit == 0x0130;
}

} // namespace

size_t NameListing::entryAt(qsizetype offset) const
{
    // Finds the first entry starting after the offset and steps back one. With starts 0, 5 and 9,
    // offset 7 finds index 2 and returns 1. The listing must have an entry at or before the
    // offset, or the subtraction wraps around.
    const auto after = std::upper_bound(m_entries.cbegin(), m_entries.cend(), offset,
                                        [](qsizetype at, const Entry &entry) { return at < entry.start; });
    return size_t(after - m_entries.cbegin()) - 1;
}

namespace {

// The listing of one slice of the list, its starts counted from its own
// first byte.
struct SliceListing
{
    std::vector<NameListing::Entry> entries;
    std::vector<std::uint32_t> others;
    QByteArray bytes;
};

void listSlice(const QList<FileItem> &items, size_t begin, size_t end, SliceListing &slice)
{
    // An upper bound, as names that end up in `others` are counted too; the surplus is cut off at
    // the end.
    qsizetype total = 0;
    for (size_t i = begin; i < end; ++i)
        total += 1 + items[qsizetype(i)].name().size();
    slice.bytes.resize(total);
    slice.entries.reserve(end - begin);
    char *out = slice.bytes.data();
    for (size_t i = begin; i < end; ++i) {
        const QString &name = items[qsizetype(i)].name();
        const auto *units = reinterpret_cast<const char16_t *>(name.utf16());
        // Tested before anything is written, so a name listed apart leaves neither bytes nor an
        // entry behind.
        if (std::any_of(units, units + name.size(), lowersToAscii)) {
            slice.others.push_back(std::uint32_t(i));
            continue;
        }
        slice.entries.push_back({out - slice.bytes.constData(), std::uint32_t(i), true});
        *out++ = NameListing::separator;
        bool plain = true;
        for (qsizetype k = 0; k < name.size(); ++k) {
            const char16_t unit = units[k];
            plain = plain && isPrintableAscii(unit);
            // One byte per UTF-16 unit keeps places aligned: byte k after the separator stands for
            // unit k of the name. Setting bit 0x20 turns "A" (0x41) into "a" (0x61).
            out[k] = !isPrintableAscii(unit)            ? NameListing::beyondAscii
                     : unit >= u'A' && unit <= u'Z' ? char(unit | 0x20)
                                                    : char(unit);
        }
        out += name.size();
        slice.entries.back().plain = plain;
    }
    slice.bytes.truncate(out - slice.bytes.constData());
}

} // namespace

std::shared_ptr<const NameListing> NameListing::of(const QList<FileItem> &items,
                                                   std::shared_ptr<const RecordSignatures> records)
{
    {
        QMutexLocker locker(&lock);
        // Compares the pointers, not the contents: `items` itself is not looked at, so it must be
        // the list that `records` was made from.
        if (last && last->m_records == records)
            return last;
    }
    // Listed in slices on the thread pool, then joined in list order.
    constexpr size_t sliceSize = 8192;
    std::vector<SliceListing> slices(sliceCount(size_t(items.size()), sliceSize));
    forEachSlice(size_t(items.size()), sliceSize,
                 [&](size_t slice, size_t begin, size_t end) { listSlice(items, begin, end, slices[slice]); });
    auto made = std::make_shared<NameListing>();
    qsizetype bytes = 0;
    size_t entries = 0;
    size_t others = 0;
    for (const SliceListing &slice : slices) {
        bytes += slice.bytes.size();
        entries += slice.entries.size();
        others += slice.others.size();
    }
    made->m_bytes.reserve(bytes);
    made->m_entries.reserve(entries);
    made->m_others.reserve(others);
    for (const SliceListing &slice : slices) {
        const qsizetype offset = made->m_bytes.size();
        made->m_bytes.append(slice.bytes);
        for (Entry entry : slice.entries) {
            // After 100 joined bytes, a start of 7 becomes 107. Positions need no shift, as they
            // already count from the start of the whole list.
            entry.start += offset;
            made->m_entries.push_back(entry);
        }
        made->m_others.insert(made->m_others.end(), slice.others.cbegin(), slice.others.cend());
    }
    // From here on `records` is empty, so the second check compares with the listing's own
    // pointer.
    made->m_records = std::move(records);
    QMutexLocker locker(&lock);
    // Listed meanwhile on another thread too: the first serves both.
    if (last && last->m_records == made->m_records)
        return last;
    last = made;
    return made;
}
