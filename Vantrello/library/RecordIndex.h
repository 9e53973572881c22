#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/PathHash.h"

#include <QList>
#include <QString>

#include <cstdint>

// The records of a list by path. Of records sharing a path, the first in the
// list is the one found. Built once (O(n)), then only read; safe to read from
// any thread.
//
// Memory: the library holds hundreds of thousands of records, so the table
// keeps no keys of its own: it shares the list and holds one 4-byte position
// per slot, at least twice as many slots as records; the records' own paths
// are compared on look-up. Copies share the table (the snapshot that holds
// the index is copied on the main thread, where copying megabytes of slots
// at each scan cost a frame).
//
// Paths are outside names: the slots come from the per-process PathHash, so
// names made to collide cannot make building or looking up quadratic.
class RecordIndex
{
public:
    RecordIndex() = default;
    explicit RecordIndex(const QList<FileItem> &items);

    // The record whose path is `path`; null when none. Valid while the index
    // (or a copy of it) lives.
    const FileItem *find(const QString &path) const;
    // The position in the list of the record whose path is `path`; -1 when
    // none.
    qsizetype position(const QString &path) const;
    bool contains(const QString &path) const { return find(path) != nullptr; }
    // The number of distinct paths.
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;

    // The slot holding `path`, or the empty slot where it would go.
    size_t slotOf(const QString &path) const;

    QList<FileItem> m_items;
    PathHash m_hash;
    QList<std::uint32_t> m_slots; // positions in m_items; kEmpty where free
    qsizetype m_size = 0;
};
