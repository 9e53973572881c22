#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/search/RecordSignatures.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

// The names of one list of records laid out to be searched in a row, so that
// a word search reads one buffer instead of following hundreds of thousands
// of records across the heap: each name follows a unit separator (0x1F),
// its ASCII capitals in lower case and every other unit that is not
// printable ASCII written as 0x80. Where the lower-cased name holds an ASCII
// word or run of ASCII letters, the buffer holds it too: lower-casing turns
// no other character into an ASCII letter or digit, except in the names
// with the Kelvin sign or the dotted capital I, which are listed apart
// (others()). A name of printable ASCII holds a word exactly where its
// bytes do. Immutable; thread-safe to read.
class NameListing
{
public:
    static constexpr char separator = '\x1F';
    static constexpr char beyondAscii = '\x80';

    struct Entry
    {
        qsizetype start;        // of its separator in bytes()
        std::uint32_t position; // of its record in the list
        bool plain;             // the name is all printable ASCII
    };

    // In list order, their starts ascending.
    const std::vector<Entry> &entries() const { return m_entries; }
    const QByteArray &bytes() const { return m_bytes; }
    // The positions of the records whose names are not in bytes(), ascending.
    const std::vector<std::uint32_t> &others() const { return m_others; }

    // The index in entries() of the entry whose name holds the byte at
    // `offset` of bytes().
    size_t entryAt(qsizetype offset) const;

    // The listing of `items`, whose signatures are `records`; made again only
    // when `records` is not the one seen last, in slices on the thread pool.
    // Thread-safe: one process-wide listing behind a lock; when two threads
    // list the same records at once, both get the first made.
    static std::shared_ptr<const NameListing> of(const QList<FileItem> &items,
                                                 std::shared_ptr<const RecordSignatures> records);

private:
    std::shared_ptr<const RecordSignatures> m_records;
    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_others;
    QByteArray m_bytes;
};
