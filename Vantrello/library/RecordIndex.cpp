/*
 * Maps paths to list positions with an open-addressing table, where building and look-up share the
 * probe in slotOf.
 */
#include "Vantrello/library/RecordIndex.h"

#include <bit>

RecordIndex::RecordIndex(const QList<FileItem> &items)
    : m_items(items)
{
    if (items.isEmpty())
        return;
    // A table at most half full keeps linear probing short.
    m_slots.fill(kEmpty, qsizetype(std::bit_ceil(size_t(items.size()) * 2)));
    for (qsizetype i = 0; i < items.size(); ++i) {
        std::uint32_t &slot = m_slots[qsizetype(slotOf(items[i].path()))];
        // An occupied slot already holds this path, so the first record stays.
        if (slot == kEmpty) {
            slot = std::uint32_t(i);
            ++m_size;
        }
    }
}

size_t RecordIndex::slotOf(const QString &path) const
{
    // Needs a power-of-two slot count: 5 records give 16 slots and mask 15. The loop ends because
    // free slots always remain.
    const size_t mask = size_t(m_slots.size()) - 1;
    for (size_t at = m_hash(path) & mask;; at = (at + 1) & mask) {
        const std::uint32_t position = m_slots[qsizetype(at)];
        if (position == kEmpty || m_items[position].path() == path)
            return at;
    }
}

qsizetype RecordIndex::position(const QString &path) const
{
    // slotOf would otherwise read from an empty table.
    if (m_slots.isEmpty())
        return -1;
    const std::uint32_t position = m_slots[qsizetype(slotOf(path))];
    return position == kEmpty ? -1 : qsizetype(position);
}

const FileItem *RecordIndex::find(const QString &path) const
{
    const qsizetype at = position(path);
    return at < 0 ? nullptr : &m_items[at];
}
