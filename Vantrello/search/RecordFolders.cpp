#include "Vantrello/search/RecordFolders.h"

#include "Vantrello/platform/ParallelSlices.h"
#include "Vantrello/search/RecordSignatures.h"

#include <QMutexLocker>

#include <algorithm>
#include <bit>
#include <cstring>

std::uint32_t RecordFolders::folderPartLength(QStringView path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return 0;
    const QStringView name = path.sliced(slash + 1);
    // Below U+0300 nothing joins the slash as a combining mark, is composed
    // with it or changes it when lower-cased: the slash ends a character,
    // whatever follows. The Kelvin sign and the dotted capital I are the only
    // characters that lower-case to ASCII letters; in the name they would
    // send the whole path down another way of comparing.
    if (!name.isEmpty() && name.front().unicode() >= 0x300)
        return 0;
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() == 0x212A || c.unicode() == 0x0130; }))
        return 0;
    return std::uint32_t(slash + 1);
}

RecordFolders::Part RecordFolders::partOf(const QString &path, const PathHash &hash, const Part *before)
{
    Part part;
    part.characters = path.constData();
    part.length = folderPartLength(path);
    if (part.length == 0)
        return part;
    part.hash = hash(QStringView(path).first(part.length));
    part.asBefore = before && before->length == part.length && before->hash == part.hash
                    && std::memcmp(before->characters, part.characters, part.length * sizeof(QChar)) == 0;
    return part;
}

void RecordFolders::make(const QList<FileItem> &items, const PathHash &hash)
{
    std::vector<Part> parts(size_t(items.size()));
    forEachSlice(parts.size(), 8192, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            parts[i] = partOf(items[qsizetype(i)].path(), hash, i > begin ? &parts[i - 1] : nullptr);
    });
    build(items, parts, hash);
}

void RecordFolders::copyFor(const QList<FileItem> &items, const RecordFolders &other)
{
    m_items = &items;
    m_folderOf = other.m_folderOf;
    m_parent = other.m_parent;
    m_nameHash = other.m_nameHash;
    m_ascii = other.m_ascii;
    // The answers depend on the folder parts alone.
    QMutexLocker locker(&other.m_lock);
    m_answers = other.m_answers;
}

void RecordFolders::build(const QList<FileItem> &items, const std::vector<Part> &parts, const PathHash &hash)
{
    m_items = &items;
    m_folderOf.assign(size_t(items.size()), noFolder);
    // An open-addressing table of folder numbers + 1 (0: free), and where
    // each folder's part lies, for the build only.
    Building building{hash, {}, {}, {}};
    building.table.assign(std::bit_ceil(size_t(items.size()) + 2), 0);
    // The parts lie apart on the heap: asking for each that is looked up
    // some records ahead keeps the walk from waiting on each in turn.
    constexpr size_t ahead = 8;
    for (size_t position = 0; position < parts.size(); ++position) {
        if (position + ahead < parts.size() && !parts[position + ahead].asBefore)
            __builtin_prefetch(parts[position + ahead].characters);
        const Part &part = parts[position];
        if (part.length == 0)
            continue;
        m_folderOf[position] = part.asBefore ? m_folderOf[position - 1]
                                             : folderFor(QStringView(part.characters, part.length), part.hash, building);
    }
    m_parent.shrink_to_fit();
    m_nameHash.shrink_to_fit();
    m_ascii.assign(m_parent.size() / 64 + 1, 0);
    for (std::uint32_t folder = 0; folder < m_parent.size(); ++folder) {
        const std::uint32_t parent = m_parent[folder];
        const qsizetype start = parent == noFolder ? 0 : building.made[parent].length;
        const QStringView name(building.made[folder].characters + start, building.made[folder].length - start);
        if ((parent == noFolder || isAscii(parent)) && SearchText::isAscii(name))
            m_ascii[folder >> 6] |= std::uint64_t(1) << (folder & 63);
    }
}

namespace {

// Puts `value` in the first free slot from `hash` on.
void place(std::vector<std::uint32_t> &table, size_t hash, std::uint32_t value)
{
    const size_t mask = table.size() - 1;
    size_t slot = hash & mask;
    while (table[slot] != 0)
        slot = (slot + 1) & mask;
    table[slot] = value;
}

} // namespace

std::uint32_t RecordFolders::find(QStringView part, size_t hash, const std::vector<std::uint32_t> &table,
                                  const std::vector<Made> &made)
{
    const size_t mask = table.size() - 1;
    for (size_t slot = hash & mask; table[slot] != 0; slot = (slot + 1) & mask) {
        const Made &folder = made[table[slot] - 1];
        if (folder.hash == hash && folder.length == part.size()
            && std::memcmp(folder.characters, part.data(), size_t(part.size()) * sizeof(QChar)) == 0)
            return table[slot] - 1;
    }
    return noFolder;
}

std::uint32_t RecordFolders::folderFor(QStringView part, size_t hash, Building &building)
{
    if (const std::uint32_t known = find(part, hash, building.table, building.made); known != noFolder)
        return known;
    // The part and those above it that are missing, deepest first: a part
    // ends at a slash, the one above it at its last slash but one.
    std::vector<Made> &missing = building.missing;
    missing.assign(1, {part.data(), std::uint32_t(part.size()), hash});
    std::uint32_t parent = noFolder;
    for (;;) {
        const QStringView current(missing.back().characters, missing.back().length);
        if (current.size() < 2)
            break;
        const qsizetype slash = current.lastIndexOf(u'/', current.size() - 2);
        if (slash < 0)
            break;
        const QStringView above = current.first(slash + 1);
        const size_t aboveHash = building.hash(above);
        parent = find(above, aboveHash, building.table, building.made);
        if (parent != noFolder)
            break;
        missing.push_back({above.data(), std::uint32_t(above.size()), aboveHash});
    }
    for (auto folder = missing.crbegin(); folder != missing.crend(); ++folder)
        parent = add(*folder, parent, building);
    return parent;
}

std::uint32_t RecordFolders::add(const Made &part, std::uint32_t parent, Building &building)
{
    const std::uint32_t folder = std::uint32_t(m_parent.size());
    const std::uint32_t start = parent == noFolder ? 0 : building.made[parent].length;
    m_parent.push_back(parent);
    m_nameHash.push_back(lowerAsciiHash(QStringView(part.characters + start, part.length - start - 1)));
    building.made.push_back(part);
    // Deep paths can bring more folders than records: the table stays at
    // most half full.
    std::vector<std::uint32_t> &table = building.table;
    if (building.made.size() * 2 > table.size()) {
        table.assign(table.size() * 2, 0);
        for (std::uint32_t known = 0; known < building.made.size(); ++known)
            place(table, building.made[known].hash, known + 1);
    } else {
        place(table, part.hash, folder + 1);
    }
    return folder;
}

namespace {

void setBit(RecordFolders::Bits &bits, std::uint32_t folder)
{
    bits[folder >> 6] |= std::uint64_t(1) << (folder & 63);
}

bool hasBit(const RecordFolders::Bits &bits, std::uint32_t folder)
{
    return (bits[folder >> 6] >> (folder & 63)) & 1;
}

} // namespace

// The answers for one needle, worked out folder by folder. Each folder is
// answered from the path of the first record in or under it, which begins
// with the part of every folder above: the chain from the record's folder up
// to a folder already answered is answered from the top down, and a path is
// read only where a name must be compared or a part is beyond ASCII.
class RecordFolders::Answering
{
public:
    Answering(const RecordFolders &folders, const SearchText::Needle &needle)
        : m_folders(folders)
        , m_needle(needle)
        , m_bits(std::make_shared<Bits>(folders.m_parent.size() / 64 + 1, 0))
        , m_done(m_bits->size(), 0)
    {
        // A word between two slashes, itself without one: in an ASCII part
        // it stands exactly where a folder's name is the word, capitals read
        // in lower case (ASCII holds no other character boundaries that
        // matter here, and composed non-ASCII text never equals ASCII text).
        const QStringView text(needle.text);
        m_byNames = text.size() >= 2 && text.front() == u'/' && text.back() == u'/'
                    && !text.sliced(1, text.size() - 2).contains(u'/');
        m_word = m_byNames ? text.sliced(1, text.size() - 2) : QStringView();
        m_wordHash = lowerAsciiHash(m_word);
    }

    std::shared_ptr<Bits> answerAll()
    {
        const std::vector<std::uint32_t> &folderOf = m_folders.m_folderOf;
        for (size_t position = 0; position < folderOf.size(); ++position) {
            const std::uint32_t start = folderOf[position];
            if (start == noFolder || hasBit(m_done, start))
                continue;
            collectChain(start);
            answerChain(QStringView((*m_folders.m_items)[qsizetype(position)].path()));
        }
        return m_bits;
    }

private:
    // The folders from `start` up to the first one already answered.
    void collectChain(std::uint32_t start)
    {
        m_chain.clear();
        for (std::uint32_t folder = start; folder != noFolder && !hasBit(m_done, folder);
             folder = m_folders.m_parent[folder])
            m_chain.push_back(folder);
    }

    // Answers the chain from the top down, from `path`, a record's in its
    // lowest folder.
    void answerChain(QStringView path)
    {
        m_path = path;
        m_ends.clear();
        for (size_t i = m_chain.size(); i-- > 0;) {
            const std::uint32_t folder = m_chain[i];
            setBit(m_done, folder);
            if (holds(folder, i))
                setBit(*m_bits, folder);
        }
    }

    // Whether the part of chain[i] holds the needle: by its path, or where
    // the needle is a folder's name, by the answer above it or its name.
    bool holds(std::uint32_t folder, size_t i)
    {
        if (!m_byNames || !m_folders.isAscii(folder))
            return SearchText::lowerContains(m_path.first(endOf(i)), m_needle);
        const std::uint32_t parent = m_folders.m_parent[folder];
        if (parent == noFolder)
            return false;
        if (hasBit(*m_bits, parent))
            return true;
        if (!m_needle.ascii || m_folders.m_nameHash[folder] != m_wordHash)
            return false;
        const qsizetype end = endOf(i);
        const qsizetype begin = endOf(i + 1);
        return nameEquals(m_path.sliced(begin, end - 1 - begin));
    }

    // Where the part of chain[i] ends: after the slash that ends its name,
    // and the one above after the slash before that one.
    qsizetype endOf(size_t i)
    {
        while (m_ends.size() <= i)
            m_ends.push_back(m_ends.empty() ? m_path.lastIndexOf(u'/') + 1
                                            : m_path.lastIndexOf(u'/', m_ends.back() - 2) + 1);
        return m_ends[i];
    }

    // Whether the ASCII folder name `name`, capitals read in lower case, is
    // the word.
    bool nameEquals(QStringView name) const
    {
        return name.size() == m_word.size()
               && std::equal(name.cbegin(), name.cend(), m_word.cbegin(), [](QChar a, QChar b) {
                      const char16_t unit = a.unicode();
                      return ((unit >= u'A' && unit <= u'Z') ? char16_t(unit + 32) : unit) == b.unicode();
                  });
    }

    const RecordFolders &m_folders;
    const SearchText::Needle &m_needle;
    bool m_byNames = false;
    QStringView m_word;
    std::uint16_t m_wordHash = 0;
    std::shared_ptr<Bits> m_bits;
    Bits m_done;
    std::vector<std::uint32_t> m_chain;
    QStringView m_path;
    std::vector<qsizetype> m_ends; // of the parts in m_chain, found as needed
};

std::shared_ptr<const RecordFolders::Bits> RecordFolders::containing(const SearchText::Needle &needle) const
{
    {
        QMutexLocker locker(&m_lock);
        if (const auto known = m_answers.constFind(needle.text); known != m_answers.cend())
            return *known;
    }
    std::shared_ptr<const Bits> bits = Answering(*this, needle).answerAll();
    QMutexLocker locker(&m_lock);
    // A handful of folder words are in use; a list that keeps growing would
    // mean words made up on the fly, which need not stay.
    constexpr qsizetype kept = 16;
    if (m_answers.size() >= kept)
        m_answers.clear();
    m_answers.insert(needle.text, bits);
    return bits;
}

size_t RecordFolders::bytesUsed() const
{
    QMutexLocker locker(&m_lock);
    size_t answers = 0;
    for (const std::shared_ptr<const Bits> &bits : std::as_const(m_answers))
        answers += bits->capacity() * sizeof(std::uint64_t);
    return (m_folderOf.capacity() + m_parent.capacity()) * sizeof(std::uint32_t)
           + m_nameHash.capacity() * sizeof(std::uint16_t) + m_ascii.capacity() * sizeof(std::uint64_t) + answers;
}
