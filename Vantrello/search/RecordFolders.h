#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/PathHash.h"
#include "Vantrello/search/SearchText.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

// The folders that hold the records of one list, each once and with every
// folder above it, so that the folder filter (a word between two slashes
// anywhere before the name) is decided once per folder instead of once per
// record, and mostly without reading a path: a folder holds the word when
// the folder above it does or its own name is the word.
//
// A record's folder part is its path up to and including the last slash.
// It answers the test for the whole path only where what follows the slash
// cannot reach back into it: the name must begin with a character below the
// combining marks (so the slash ends a character) and hold no character that
// lower-cases to ASCII letters. Records where this does not hold, or without
// a slash, have no folder here and are read themselves.
//
// Memory: a folder number per record; per folder the folder above, a hash
// of its name and a bit; the answers kept for a few words, a bit per folder.
class RecordFolders
{
public:
    static constexpr std::uint32_t noFolder = 0xFFFFFFFF;
    using Bits = std::vector<std::uint64_t>;

    // The length of the folder part of `path`, or 0 where the record has no
    // folder here.
    static std::uint32_t folderPartLength(QStringView path);

    // Groups `items` by folder part, the parts worked out in slices on the
    // thread pool and hashed with `hash`. `items` must outlive this and stay
    // unchanged.
    void make(const QList<FileItem> &items, const PathHash &hash);
    // The same folders for `items`, which hold at each position a record of
    // the path of `other`'s list at that position. `items` must outlive
    // this and stay unchanged.
    void copyFor(const QList<FileItem> &items, const RecordFolders &other);

    std::uint32_t folderOf(size_t position) const { return m_folderOf[position]; }

    // A bit per folder, set where the folder part lower-case-contains
    // `needle` (SearchText::lowerContains). Worked out on first use for each
    // needle and then reused; thread-safe.
    std::shared_ptr<const Bits> containing(const SearchText::Needle &needle) const;

    // The heap this takes, answers included.
    size_t bytesUsed() const;

private:
    // One record's folder part: where its characters lie (in the record's
    // path), its length (0 where the record has no folder here) and hash,
    // and whether the record before it in the list has the same part (a
    // scan lists the files of a folder together).
    struct Part
    {
        const QChar *characters = nullptr;
        size_t hash = 0;
        std::uint32_t length = 0;
        bool asBefore = false;
    };
    // The part of `path`, hashed with `hash`, given the part of the record
    // before it (null for the first).
    static Part partOf(const QString &path, const PathHash &hash, const Part *before);
    void build(const QList<FileItem> &items, const std::vector<Part> &parts, const PathHash &hash);

    // Where one folder's part lies during build(): its characters (in a
    // record's path), length and hash.
    struct Made
    {
        const QChar *characters;
        std::uint32_t length;
        size_t hash;
    };
    struct Building
    {
        PathHash hash;
        std::vector<std::uint32_t> table; // folder numbers + 1 by hash, open addressing; 0: free
        std::vector<Made> made;           // by folder number
        std::vector<Made> missing;        // folderFor()'s room
    };
    static std::uint32_t find(QStringView part, size_t hash, const std::vector<std::uint32_t> &table,
                              const std::vector<Made> &made);
    // The folder of `part`, made with the folders above it where missing.
    std::uint32_t folderFor(QStringView part, size_t hash, Building &building);
    std::uint32_t add(const Made &part, std::uint32_t parent, Building &building);
    bool isAscii(std::uint32_t folder) const { return (m_ascii[folder >> 6] >> (folder & 63)) & 1; }
    // containing()'s work for one needle.
    class Answering;

    const QList<FileItem> *m_items = nullptr;
    std::vector<std::uint32_t> m_folderOf; // per record: its folder, or noFolder
    // Per folder, a folder made after the one above it: that one (noFolder
    // for a part with one slash), the lowerAsciiHash() of its name (between
    // its last two slashes), and a bit set where the part is ASCII.
    std::vector<std::uint32_t> m_parent;
    std::vector<std::uint16_t> m_nameHash;
    Bits m_ascii;
    mutable QMutex m_lock;
    mutable QHash<QString, std::shared_ptr<const Bits>> m_answers; // by the needle's text
};
