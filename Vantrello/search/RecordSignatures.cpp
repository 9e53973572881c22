#include "Vantrello/search/RecordSignatures.h"

#include "Vantrello/library/GramSignature.h"
#include "Vantrello/library/RecordRanking.h"
#include "Vantrello/platform/ParallelSlices.h"
#include "Vantrello/search/SearchText.h"

#include <QMutexLocker>

#include <algorithm>
#include <bit>
#include <cstring>

QStringView parentName(QStringView path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    QStringView folder = path.left(slash);
    if (folder.isEmpty())
        return u"/";
    return folder.mid(folder.lastIndexOf(u'/') + 1);
}

std::uint16_t lowerAsciiHash(QStringView text)
{
    std::uint64_t hash = 0xCBF29CE484222325ULL ^ std::uint64_t(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        hash = (hash ^ ((unit >= u'A' && unit <= u'Z') ? unit + 32 : unit)) * 0x100000001B3ULL;
    }
    return std::uint16_t(hash ^ (hash >> 16) ^ (hash >> 32) ^ (hash >> 48));
}

struct RecordSignatures::SliceNames
{
    QHash<QString, std::uint16_t> numbers;
    QStringList names;

    std::uint16_t number(const QString &name)
    {
        auto known = numbers.constFind(name);
        if (known == numbers.cend()) {
            names.append(name);
            known = numbers.insert(name, std::uint16_t(names.size()));
        }
        return *known;
    }
};

namespace {

bool hasAsciiLookalike(QStringView text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() == 0x212A || c.unicode() == 0x0130; });
}

// The trigram bits of `text` read as ASCII in lower case, any other
// character breaking the runs.
std::uint64_t lowerAsciiBits(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        bytes[i] = unit >= 0x80 ? ' ' : (unit >= u'A' && unit <= u'Z') ? char(unit + 32) : char(unit);
    }
    return GramSignature::word64(bytes);
}

RecordSignature signatureOf(const FileItem &item, RecordSignatures::SliceNames &sources,
                            RecordSignatures::SliceNames &extensions)
{
    // The tags are listed apart (RecordSignatures::SliceTags).
    RecordSignature signature;
    signature.recency = recencyKey(item);
    signature.size = item.size();
    signature.extension = extensions.number(item.ext());
    signature.category = item.category();
    if (item.isScreenshot())
        signature.flags |= RecordSignature::screenshot;
    if (const std::optional<QString> source = item.sourceName()) {
        signature.flags |= RecordSignature::hasOrigin;
        signature.source = sources.number(*source);
    }
    if (!item.whereFrom().isEmpty())
        signature.flags |= RecordSignature::hasOrigin | RecordSignature::hasWhereFrom;
    const QString &name = item.name();
    const QString &path = item.path();
    // An ASCII word is found in a name only as ASCII characters in a row,
    // capitals read in lower case: other characters break the runs. Only the
    // Kelvin sign and the dotted capital I lower-case to ASCII letters.
    if (!hasAsciiLookalike(name)) {
        signature.flags |= RecordSignature::nameAscii;
        signature.nameBits = lowerAsciiBits(name);
    }
    // Only where the folder's name is plainly the component before the
    // name's own does the word test read just that component; elsewhere it
    // takes the longer way, which the hash would not stand for.
    const qsizetype slash = path.size() - name.size() - 1;
    if (!name.isEmpty() && slash > 0 && path[slash] == u'/' && path.lastIndexOf(u'/') == slash) {
        const QStringView folder = parentName(path);
        // A folder name beyond ASCII never equals an ASCII word unless it
        // lower-cases to ASCII letters; the hash then only tells apart more.
        if (!hasAsciiLookalike(folder)) {
            signature.flags |= RecordSignature::folderAscii;
            signature.folderHash = lowerAsciiHash(folder);
        }
    }
    return signature;
}

QMutex lock;
std::shared_ptr<const RecordSignatures> last;

} // namespace

bool RecordSignatures::isOf(const QList<FileItem> &items) const
{
    return m_items.isSharedWith(items) && m_items.size() == items.size();
}

std::shared_ptr<const RecordSignatures> RecordSignatures::of(const QList<FileItem> &items)
{
    std::shared_ptr<const RecordSignatures> previous;
    {
        QMutexLocker locker(&lock);
        if (last && last->isOf(items))
            return last;
        previous = last;
    }
    auto made = std::make_shared<RecordSignatures>();
    made->m_items = items;
    made->make(previous.get());
    QMutexLocker locker(&lock);
    // Made meanwhile on another thread too (a search beside the store's own
    // making of them): the first serves both, so that what is made from the
    // signatures later is made once.
    if (last && last->isOf(items))
        return last;
    last = made;
    return made;
}

bool RecordSignatures::holdsPathsOf(const QList<FileItem> &items) const
{
    if (items.size() != m_items.size() || m_hash.seed() != PathHash().seed())
        return false;
    const QList<FileItem> &listed = m_items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!listed[i].isIdenticalTo(items[i]) && listed[i].path() != items[i].path())
            return false;
    }
    return true;
}

// Where a record of a new list lies in the list of earlier signatures, when
// it is the same record there: found right after the last one found, or by
// its path. A slice that finds none among its first records stops looking
// (the earlier list is another one).
class RecordSignatures::Earlier
{
public:
    Earlier(const RecordSignatures *signatures, bool samePaths)
        : m_signatures(signatures)
        , m_samePaths(samePaths)
        , m_sameHash(signatures && signatures->m_hash.seed() == PathHash().seed())
    {
    }

    // The position there of a record identical to `item`, at `position` in
    // the new list with the path hash `pathHash` (unset when samePaths), or
    // noPosition.
    std::uint32_t find(const FileItem &item, size_t position, size_t pathHash)
    {
        if (!m_signatures || m_misses > giveUpAfter)
            return noPosition;
        const QList<FileItem> &items = m_signatures->m_items;
        std::uint32_t at = m_samePaths ? std::uint32_t(position) : m_next;
        if (at >= items.size() || !items[at].isIdenticalTo(item)) {
            at = m_samePaths ? noPosition
                 : m_sameHash ? m_signatures->firstPosition(item.path(), pathHash)
                              : m_signatures->firstPosition(item.path());
            if (at != noPosition && !items[at].isIdenticalTo(item))
                at = noPosition;
        }
        if (at == noPosition) {
            m_misses += m_found ? 0 : 1;
            return noPosition;
        }
        m_found = true;
        m_next = at + 1;
        return at;
    }

    // The signature of the record at `position` there, its names numbered
    // in this slice; false where they were not listed there.
    bool signature(std::uint32_t position, SliceNames &sources, SliceNames &extensions,
                   RecordSignature &signature) const
    {
        signature = m_signatures->m_signatures[position];
        if (signature.source == RecordSignature::unlisted || signature.extension == RecordSignature::unlisted)
            return false;
        if (signature.source != RecordSignature::noSource)
            signature.source = sources.number(m_signatures->m_sourceNames[signature.source - 1]);
        signature.extension = extensions.number(m_signatures->m_extensions[signature.extension - 1]);
        return true;
    }

private:
    static constexpr int giveUpAfter = 64;
    const RecordSignatures *m_signatures;
    bool m_samePaths;
    bool m_sameHash;
    std::uint32_t m_next = 0;
    int m_misses = 0;
    bool m_found = false;
};

void RecordSignatures::make(const RecordSignatures *earlier)
{
    // Made in slices on the thread pool: the first word search after every
    // new snapshot waits for all of them. A rescan lists the records of the
    // scan before in their order, those that did not change as the same
    // records (LibrarySnapshot::fromRescan): they keep their signatures;
    // where every path is where it was, the places of the paths and the
    // folders stay too.
    const QList<FileItem> &listed = m_items;
    const size_t count = size_t(listed.size());
    const bool samePaths = earlier && earlier->holdsPathsOf(listed);
    m_signatures.resize(count);
    std::vector<size_t> pathHashes(samePaths ? 0 : count);
    constexpr size_t sliceSize = 8192; // fewer records than a name's number can count
    std::vector<SliceNames> sources(sliceCount(count, sliceSize));
    std::vector<SliceNames> extensions(sources.size());
    std::vector<SliceTags> tags(sources.size());
    forEachSlice(count, sliceSize, [&](size_t slice, size_t begin, size_t end) {
        Earlier before(earlier, samePaths);
        for (size_t i = begin; i < end; ++i) {
            const FileItem &item = listed[qsizetype(i)];
            if (!samePaths)
                pathHashes[i] = m_hash(item.path());
            const std::uint32_t at = before.find(item, i, samePaths ? 0 : pathHashes[i]);
            if (at == noPosition || !before.signature(at, sources[slice], extensions[slice], m_signatures[i]))
                m_signatures[i] = signatureOf(item, sources[slice], extensions[slice]);
            for (const QString &tag : item.tags())
                tags[slice][tag].push_back(std::uint32_t(i));
        }
    });
    if (samePaths) {
        m_slots = earlier->m_slots;
        m_samePathNext = earlier->m_samePathNext;
        QMutexLocker locker(&earlier->m_foldersLock);
        if (earlier->m_folders) {
            auto folders = std::make_shared<RecordFolders>();
            folders->copyFor(listed, *earlier->m_folders);
            m_folders = std::move(folders);
        }
    } else {
        placePaths(pathHashes);
    }
    numberNames(sources, sliceSize, &RecordSignature::source, m_sourceNames);
    numberNames(extensions, sliceSize, &RecordSignature::extension, m_extensions);
    listTags(tags);
}

const RecordFolders &RecordSignatures::folders() const
{
    {
        QMutexLocker locker(&m_foldersLock);
        if (m_folders)
            return *m_folders;
    }
    auto made = std::make_shared<RecordFolders>();
    made->make(m_items, m_hash);
    QMutexLocker locker(&m_foldersLock);
    if (!m_folders)
        m_folders = std::move(made);
    return *m_folders;
}

void RecordSignatures::numberNames(const std::vector<SliceNames> &slices, size_t sliceSize,
                                   std::uint16_t RecordSignature::*field, QStringList &names)
{
    // Each slice numbered its own names: the numbers of the whole list
    // replace them, while they fit.
    QHash<QString, std::uint16_t> numbers;
    for (size_t slice = 0; slice < slices.size(); ++slice) {
        const QStringList &local = slices[slice].names;
        if (local.isEmpty())
            continue;
        std::vector<std::uint16_t> renumbered(size_t(local.size()) + 1, RecordSignature::noSource);
        for (qsizetype i = 0; i < local.size(); ++i) {
            auto known = numbers.constFind(local[i]);
            if (known == numbers.cend() && names.size() < RecordSignature::unlisted - 1) {
                names.append(local[i]);
                known = numbers.insert(local[i], std::uint16_t(names.size()));
            }
            renumbered[size_t(i) + 1] = known == numbers.cend() ? RecordSignature::unlisted : *known;
        }
        const size_t end = std::min(m_signatures.size(), (slice + 1) * sliceSize);
        for (size_t i = slice * sliceSize; i < end; ++i) {
            std::uint16_t &number = m_signatures[i].*field;
            number = renumbered[number];
        }
    }
}

namespace {

size_t bytesOf(const QStringList &strings)
{
    size_t bytes = size_t(strings.capacity()) * sizeof(QString);
    for (const QString &string : strings)
        bytes += size_t(string.capacity()) * sizeof(QChar);
    return bytes;
}

} // namespace

RecordSignatures::Footprint RecordSignatures::footprint() const
{
    Footprint footprint;
    footprint.signatures = m_signatures.capacity() * sizeof(RecordSignature);
    footprint.paths = (m_slots.capacity() + m_samePathNext.capacity()) * sizeof(std::uint32_t);
    footprint.folders = folders().bytesUsed();
    footprint.names = bytesOf(m_sourceNames) + bytesOf(m_extensions);
    footprint.tags = bytesOf(m_tags) + (m_taggedStarts.capacity() + m_tagged.capacity()) * sizeof(std::uint32_t);
    return footprint;
}

void RecordSignatures::listTags(const std::vector<SliceTags> &slices)
{
    QHash<QString, std::uint32_t> numbers;
    std::vector<std::vector<std::uint32_t>> records;
    size_t total = 0;
    for (const SliceTags &slice : slices) {
        for (auto tag = slice.cbegin(); tag != slice.cend(); ++tag) {
            auto known = numbers.constFind(tag.key());
            if (known == numbers.cend()) {
                known = numbers.insert(tag.key(), std::uint32_t(m_tags.size()));
                m_tags.append(tag.key());
                records.emplace_back();
            }
            // Slices come in list order: each tag's records stay in it.
            records[*known].insert(records[*known].end(), tag->cbegin(), tag->cend());
            total += tag->size();
        }
    }
    m_taggedStarts.reserve(records.size() + 1);
    m_tagged.reserve(total);
    for (const std::vector<std::uint32_t> &tagged : records) {
        m_taggedStarts.push_back(std::uint32_t(m_tagged.size()));
        m_tagged.insert(m_tagged.end(), tagged.cbegin(), tagged.cend());
    }
    m_taggedStarts.push_back(std::uint32_t(m_tagged.size()));
}

void RecordSignatures::placePaths(const std::vector<size_t> &pathHashes)
{
    m_slots.assign(std::bit_ceil(size_t(m_items.size()) * 2 + 2), 0);
    const size_t mask = m_slots.size() - 1;
    std::vector<std::uint32_t> lastOfPath; // made only when a path repeats
    // Read through a const list: a write access would detach it from the
    // caller's list, which identifies these signatures.
    const QList<FileItem> &items = m_items;
    for (qsizetype position = 0; position < items.size(); ++position) {
        const QString &path = items[position].path();
        size_t slot = pathHashes[size_t(position)] & mask;
        while (m_slots[slot] != 0 && items[m_slots[slot] - 1].path() != path)
            slot = (slot + 1) & mask;
        if (m_slots[slot] == 0) {
            m_slots[slot] = std::uint32_t(position + 1);
            continue;
        }
        if (m_samePathNext.empty()) {
            m_samePathNext.assign(size_t(items.size()), 0);
            lastOfPath.assign(size_t(items.size()), 0);
        }
        const std::uint32_t first = m_slots[slot] - 1;
        const std::uint32_t last = lastOfPath[first] != 0 ? lastOfPath[first] - 1 : first;
        m_samePathNext[last] = std::uint32_t(position + 1);
        lastOfPath[first] = std::uint32_t(position + 1);
    }
}
