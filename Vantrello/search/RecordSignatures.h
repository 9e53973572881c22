#pragma once

#include "Vantrello/library/FileCategory.h"
#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/PathHash.h"
#include "Vantrello/search/RecordFolders.h"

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

// What a search needs to know about one record to decide most filters
// without reading the record, kept side by side for the whole list so a
// search walks one array instead of records spread over the heap:
// - the record's own keys: kind, screenshot, size, recency (recencyKey) and
//   a hash of the extension, which decide the type, size and date filters;
// - for words: the trigram bits of the lower-cased name (GramSignature's
//   scheme, 64 bits) and the lowerAsciiHash() of the folder's name, which
//   turn most records away from a word (the tags are listed apart, see
//   RecordSignatures::forEachTagged).
struct RecordSignature
{
    enum Flag : std::uint8_t {
        // nameBits holds every trigram of ASCII letters and digits in a row in
        // the name, in lower case, and nothing else in it lower-cases to ASCII
        nameAscii = 1,
        // folderHash stands for the folder's name, which lower-cases to ASCII
        // only where it is ASCII
        folderAscii = 4,
        screenshot = 8, // the record is a screenshot
        // the record has a download source or origin; without it the source
        // filter fails
        hasOrigin = 16,
        hasWhereFrom = 32, // the record has origins (not only a source name)
    };
    // `source` where the record has no source name; `source` and
    // `extension` where the list holds more different ones than RecordNames
    // can number.
    static constexpr std::uint16_t noSource = 0;
    static constexpr std::uint16_t unlisted = 0xFFFF;

    std::uint64_t nameBits = 0;
    qint64 recency = 0;
    qint64 size = 0;
    // The record's extension: its position in RecordSignatures::extensions()
    // + 1, or unlisted.
    std::uint16_t extension = unlisted;
    // The record's source name: its position in sourceNames() + 1, noSource
    // or unlisted.
    std::uint16_t source = noSource;
    std::uint16_t folderHash = 0;
    std::uint8_t flags = 0;
    FileCategory category = FileCategory::other;
};
// A search walks the signatures of a whole library: they stay in half a
// cache line each.
static_assert(sizeof(RecordSignature) == 32);


// The signatures of every record of one list, in its order, where each path
// lies in the list, and the folders that hold the records. Immutable, but
// for the folders, made on first use.
class RecordSignatures
{
public:
    const std::vector<RecordSignature> &signatures() const { return m_signatures; }
    // Made on first use (a folder filter, or the keys made ahead): a word
    // search never waits for them. Thread-safe: a thread that needs them
    // makes them rather than wait for another that is making them (the
    // keys made ahead run below the window); the first made is kept.
    const RecordFolders &folders() const;
    // The source names and the extensions of the records, each once (see
    // RecordSignature::source and extension).
    const QStringList &sourceNames() const { return m_sourceNames; }
    const QStringList &extensions() const { return m_extensions; }

    // Calls `visit(position)` for every record that carries a tag for which
    // `holds(tag)` is true: each tag of the list is tested once.
    template <typename Holds, typename Visit>
    void forEachTagged(Holds holds, Visit visit) const
    {
        for (qsizetype tag = 0; tag < m_tags.size(); ++tag) {
            if (!holds(m_tags[tag]))
                continue;
            for (std::uint32_t at = m_taggedStarts[size_t(tag)]; at < m_taggedStarts[size_t(tag) + 1]; ++at)
                visit(size_t(m_tagged[at]));
        }
    }

    static constexpr std::uint32_t noPosition = 0xFFFFFFFF;

    // The position of the first record of the list whose path is `path`, or
    // noPosition.
    std::uint32_t firstPosition(const QString &path) const { return firstPosition(path, m_hash(path)); }
    // The same, given the PathHash of `path` (of the process's seed, which
    // these signatures were made with).
    std::uint32_t firstPosition(const QString &path, size_t hash) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = hash & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
            if (m_items[m_slots[slot] - 1].path() == path)
                return m_slots[slot] - 1;
        }
        return noPosition;
    }

    // Calls `visit(position)` for the record at `first` (a first position,
    // or noPosition for none) and every later record with its path.
    template <typename Visit>
    void forEachFrom(std::uint32_t first, Visit visit) const
    {
        for (std::uint32_t position = first; position != noPosition;) {
            visit(size_t(position));
            position = position < m_samePathNext.size() && m_samePathNext[position] != 0
                           ? m_samePathNext[position] - 1
                           : noPosition;
        }
    }

    // The heap that each part takes, in bytes (the folders with the answers
    // they keep).
    struct Footprint
    {
        size_t signatures = 0;
        size_t paths = 0; // where each path lies
        size_t folders = 0;
        size_t names = 0; // source names and extensions
        size_t tags = 0;
    };
    Footprint footprint() const;

    // The signatures of `items`, made again only when `items` is not the list
    // seen last (a copy of the same list shares its data and counts as it),
    // and then from those of the list seen last for the records that are
    // the same in both (FileItem::isIdenticalTo). Thread-safe: one
    // process-wide table behind a lock; when two threads make those of one
    // list at once, both get the first made.
    static std::shared_ptr<const RecordSignatures> of(const QList<FileItem> &items);

    // The names (source names, extensions) met in one slice of the list,
    // each once, numbered from 1 in the order met.
    struct SliceNames;
    // The records of one slice of the list by each tag they carry.
    using SliceTags = QHash<QString, std::vector<std::uint32_t>>;

private:
    class Earlier;

    bool isOf(const QList<FileItem> &items) const;
    // Whether `items` holds at each position a record of the path at that
    // position here, and its paths hash as these were placed.
    bool holdsPathsOf(const QList<FileItem> &items) const;
    // Makes the signatures of m_items, from `earlier` (null or those of
    // another list) where records are the same.
    void make(const RecordSignatures *earlier);
    // Numbers the names of the whole list in `names`, given those of each
    // slice of `sliceSize` records, and renumbers each record's `field` to
    // match.
    void numberNames(const std::vector<SliceNames> &slices, size_t sliceSize, std::uint16_t RecordSignature::*field,
                     QStringList &names);
    // Lists the records by tag, given those of each slice in list order.
    void listTags(const std::vector<SliceTags> &slices);
    // `pathHashes`: the m_hash of each record's path, in list order.
    void placePaths(const std::vector<size_t> &pathHashes);

    QList<FileItem> m_items; // keeps the listed records, and so the list's address, alive
    // Paths and folder parts are outside names: the tables below are placed
    // by the per-process hash, so names made to collide stay linear.
    PathHash m_hash;
    std::vector<RecordSignature> m_signatures;
    // An open-addressing table of positions + 1 (0: free) by the path's
    // hash, at most half full; and, only where paths repeat, each record's
    // next record of the same path + 1.
    std::vector<std::uint32_t> m_slots;
    std::vector<std::uint32_t> m_samePathNext;
    mutable QMutex m_foldersLock;
    mutable std::shared_ptr<const RecordFolders> m_folders;
    QStringList m_sourceNames;
    QStringList m_extensions;
    // Each tag once, and the records that carry m_tags[t] at
    // m_tagged[m_taggedStarts[t]] up to m_tagged[m_taggedStarts[t + 1]].
    QStringList m_tags;
    std::vector<std::uint32_t> m_taggedStarts;
    std::vector<std::uint32_t> m_tagged;
};
