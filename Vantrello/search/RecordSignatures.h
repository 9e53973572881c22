#pragma once

#include "Vantrello/library/FileItem.h"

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
// A cheap hash of a path: its length and its last eight characters, where
// the paths of one folder differ.
size_t pathTail(const QString &path);
// A hash of `text` with its ASCII capitals in lower case, for telling apart
// ASCII folder names without reading them.
std::uint16_t lowerAsciiHash(QStringView text);

// What a word search needs to know about one record to turn most records
// away without reading their strings: the trigram bits of the lower-cased
// name (GramSignature's scheme, 64 bits), the low bits of the path's
// pathTail(), and the lowerAsciiHash() of the folder's name.
struct RecordSignature
{
    enum Flag : std::uint8_t {
        // nameBits holds every trigram of ASCII letters and digits in a row in
        // the name, in lower case, and nothing else lower-cases to ASCII
        nameAscii = 1,
        hasTags = 2, // without it the record has no tags
        // folderHash stands for the folder's name, which lower-cases to ASCII
        // only where it is ASCII
        folderAscii = 4,
    };
    std::uint64_t nameBits = 0;
    std::uint32_t pathTail = 0;
    std::uint16_t folderHash = 0;
    std::uint8_t flags = 0;
};

// The signatures of every record of one list, in its order. Immutable.
class RecordSignatures
{
public:
    const std::vector<RecordSignature> &signatures() const { return m_signatures; }

    // The signatures of `items`, made again only when `items` is not the list
    // seen last (a copy of the same list shares its data and counts as it).
    // Thread-safe: one process-wide table behind a lock.
    static std::shared_ptr<const RecordSignatures> of(const QList<FileItem> &items);

private:
    QList<FileItem> m_items; // keeps the listed records, and so the list's address, alive
    std::vector<RecordSignature> m_signatures;
};
