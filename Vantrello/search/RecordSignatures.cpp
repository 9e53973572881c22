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

std::shared_ptr<const RecordSignatures> RecordSignatures::of(const QList<FileItem> &items)
{
    {
        QMutexLocker locker(&lock);
        if (last && last->m_items.isSharedWith(items) && last->m_items.size() == items.size())
            return last;
    }
    auto made = std::make_shared<RecordSignatures>();
    made->m_items = items;
    // Made in slices on the thread pool: the first word search after every
    // new snapshot waits for all of them.
    const QList<FileItem> &listed = made->m_items;
    made->m_signatures.resize(size_t(listed.size()));
    std::vector<size_t> pathHashes(size_t(listed.size()));
    std::vector<std::uint32_t> folderLengths(size_t(listed.size()));
    std::vector<size_t> folderHashes(size_t(listed.size()));
    constexpr size_t sliceSize = 8192; // fewer records than a name's number can count
    std::vector<SliceNames> sources(sliceCount(size_t(listed.size()), sliceSize));
    std::vector<SliceNames> extensions(sources.size());
    std::vector<SliceTags> tags(sources.size());
    forEachSlice(size_t(listed.size()), sliceSize, [&](size_t slice, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const FileItem &item = listed[qsizetype(i)];
            made->m_signatures[i] = signatureOf(item, sources[slice], extensions[slice]);
            for (const QString &tag : item.tags())
                tags[slice][tag].push_back(std::uint32_t(i));
            pathHashes[i] = made->m_hash(item.path());
            folderLengths[i] = RecordFolders::folderPartLength(item.path());
            folderHashes[i] = made->m_hash(QStringView(item.path()).first(folderLengths[i]));
        }
    });
    made->placePaths(pathHashes);
    made->numberNames(sources, sliceSize, &RecordSignature::source, made->m_sourceNames);
    made->numberNames(extensions, sliceSize, &RecordSignature::extension, made->m_extensions);
    made->listTags(tags);
    made->m_folders.build(listed, folderLengths, folderHashes, made->m_hash);
    QMutexLocker locker(&lock);
    last = made;
    return made;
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
    footprint.folders = m_folders.bytesUsed();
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
