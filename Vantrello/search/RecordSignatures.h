#pragma once

#include "Vantrello/library/FileItem.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

// The name of the folder that holds the file at `path`: the last component
// once the file's own component is removed ("/" for a file at the root).
QStringView parentName(QStringView path);
// A hash of `text` with its ASCII capitals in lower case, for telling apart
// ASCII folder names without reading them.
std::uint16_t lowerAsciiHash(QStringView text);

// What a word search needs to know about one record to turn most records
// away without reading their strings: the trigram bits of the lower-cased
// name and tags (GramSignature's scheme, 64 bits) and the lowerAsciiHash() of
// the folder's name.
struct RecordSignature
{
    enum Flag : std::uint8_t {
        // nameBits holds every trigram of ASCII letters and digits in a row in
        // the name and in each tag, in lower case, and nothing else in them
        // lower-cases to ASCII
        nameAscii = 1,
        hasTags = 2, // without it the record has no tags
        // folderHash stands for the folder's name, which lower-cases to ASCII
        // only where it is ASCII
        folderAscii = 4,
    };
    std::uint64_t nameBits = 0;
    std::uint16_t folderHash = 0;
    std::uint8_t flags = 0;
};

// The signatures of every record of one list, in its order, and where each
// path lies in the list. Immutable.
class RecordSignatures
{
public:
    const std::vector<RecordSignature> &signatures() const { return m_signatures; }

    // Calls `visit(position)` for every record of the list whose path is
    // `path`, in list order.
    template <typename Visit>
    void forEachPosition(const QString &path, Visit visit) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = qHash(path) & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
            std::uint32_t position = m_slots[slot] - 1;
            if (m_items[position].path() != path)
                continue;
            // Only the first record of a path has a slot; the others follow it.
            for (;;) {
                visit(size_t(position));
                if (position >= m_samePathNext.size() || m_samePathNext[position] == 0)
                    return;
                position = m_samePathNext[position] - 1;
            }
        }
    }

    // The signatures of `items`, made again only when `items` is not the list
    // seen last (a copy of the same list shares its data and counts as it).
    // Thread-safe: one process-wide table behind a lock.
    static std::shared_ptr<const RecordSignatures> of(const QList<FileItem> &items);

private:
    // `pathHashes`: the qHash() of each record's path, in list order.
    void placePaths(const std::vector<size_t> &pathHashes);

    QList<FileItem> m_items; // keeps the listed records, and so the list's address, alive
    std::vector<RecordSignature> m_signatures;
    // An open-addressing table of positions + 1 (0: free) by the path's
    // qHash, at most half full; and, only where paths repeat, each record's
    // next record of the same path + 1.
    std::vector<std::uint32_t> m_slots;
    std::vector<std::uint32_t> m_samePathNext;
};
