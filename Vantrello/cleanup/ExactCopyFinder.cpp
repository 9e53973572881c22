#include "Vantrello/cleanup/ExactCopyFinder.h"

#include "Vantrello/cleanup/KeeperChoice.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/FileIdentity.h"
#include "Vantrello/platform/QuietFile.h"
#include "Vantrello/platform/Sha256.h"

#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

// Same-length files are first told apart by their first and last blocks
// (cheap reads and a fast hash); only those whose blocks agree are read whole
// and hashed with SHA-256. Either way a group is only ever formed from equal
// SHA-256 digests of whole files.
constexpr qint64 peekBytes = 4096;
constexpr qint64 chunkBytes = 1048576;

bool isCandidate(const FileItem &item)
{
    return item.category() != FileCategory::apps && item.size() > 0 && !isPackageKeptAsFile(item.ext());
}

// One file of a size bucket on its way through the passes.
struct FileState
{
    qsizetype candidate = 0; // position in the candidate list (input order)
    qsizetype bucket = 0;    // position of its size bucket, in order of first appearance
    qint64 length = -1;      // real length in bytes; -1 when the file takes no part
    FileIdentity identity;   // what the file was before it was read
    bool readable = false;   // every read so far succeeded
    bool complete = false;   // `key` is the SHA-256 digest of the whole file
    QByteArray key;          // fast hash of the first and last blocks, then the whole file's digest
};

char *readBuffer()
{
    static thread_local std::vector<char> buffer(chunkBytes);
    return buffer.data();
}

// Opens the file only when it is still the regular file that was examined:
// never through a link put at the path since, never another file.
int openRegularFile(const QString &path, const FileIdentity &examined)
{
    const int fd = openQuietly(path, FinalLink::refuse);
    if (fd < 0)
        return -1;
    const std::optional<FileIdentity> opened = identityOf(fd);
    if (!opened || opened->type != FileIdentity::Type::regular || !opened->sameFile(examined)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void readFirstBlock(FileState &state, const QString &path)
{
    const int fd = openRegularFile(path, state.identity);
    if (fd < 0)
        return;
    char *buffer = readBuffer();
    const qint64 got = readFully(fd, buffer, peekBytes);
    if (got >= 0) {
        // The block stands for the whole file only when the read really met
        // the end: the recorded size counts allocated blocks, which a sparse
        // or compressed file can have fewer of than its length.
        bool atEnd = got < peekBytes;
        if (!atEnd && state.length <= peekBytes) {
            char probe;
            atEnd = readFully(fd, &probe, 1) == 0;
        }
        state.readable = true;
        state.complete = atEnd;
        if (atEnd) {
            Sha256 hash;
            hash.add(buffer, got);
            state.key = hash.finish();
        } else {
            // The last block too: copies that differ only near their end
            // (an appended or patched tail) then need no whole read either.
            size_t fast = qHashBits(buffer, size_t(got));
            const qint64 tail = qMin(peekBytes, state.length - peekBytes);
            if (tail > 0) {
                const ssize_t n = ::pread(fd, buffer, size_t(tail), state.length - tail);
                state.readable = n >= 0;
                fast = qHashBits(buffer, size_t(qMax<ssize_t>(n, 0)), fast);
            }
            state.key = QByteArray(reinterpret_cast<const char *>(&fast), sizeof fast);
        }
    }
    ::close(fd);
}

void readWhole(FileState &state, const QString &path)
{
    state.readable = false;
    const int fd = openRegularFile(path, state.identity);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    char *buffer = readBuffer();
    Sha256 hash;
    for (;;) {
        const qint64 got = readFully(fd, buffer, chunkBytes);
        if (got < 0)
            break;
        hash.add(buffer, got);
        if (got < chunkBytes) {
            state.readable = true;
            state.complete = true;
            state.key = hash.finish();
            break;
        }
    }
    ::close(fd);
}

// Progress of the first pass: the share of handled files at every 25th,
// reported in order whichever worker handled the file.
class FirstPassProgress
{
public:
    FirstPassProgress(const ProgressReport &report, qsizetype total) : m_report(report), m_total(qMax<qsizetype>(total, 1)) {}

    void handled()
    {
        QMutexLocker lock(&m_mutex);
        ++m_handled;
        if (m_report && m_handled % 25 == 0)
            m_report(double(m_handled) / double(m_total));
    }

private:
    QMutex m_mutex;
    const ProgressReport &m_report;
    const qsizetype m_total;
    qsizetype m_handled = 0;
};

// Splits `members` (indices into `states`) by a key, keeping the sets of two
// or more in order of their first member.
template <typename Key>
std::vector<std::vector<qsizetype>> splitBy(const std::vector<qsizetype> &members, Key key)
{
    std::vector<std::vector<qsizetype>> sets;
    std::map<decltype(key(0)), size_t> positions;
    for (qsizetype member : members) {
        const auto [it, inserted] = positions.try_emplace(key(member), sets.size());
        if (inserted)
            sets.emplace_back();
        sets[it->second].push_back(member);
    }
    std::erase_if(sets, [](const auto &set) { return set.size() < 2; });
    return sets;
}

// Leaves every record of a file but the first (states are in library order
// within a bucket, and one file has one recorded size) out of the passes.
void dropRepeatedFiles(std::vector<FileState> &states)
{
    QSet<std::pair<quint64, quint64>> seen;
    for (FileState &state : states) {
        if (state.length < 0)
            continue;
        const std::pair key(state.identity.device, state.identity.inode);
        if (seen.contains(key))
            state.length = -1;
        else
            seen.insert(key);
    }
}

template <typename Function>
void runOnPool(QThreadPool &pool, std::vector<qsizetype> &indices, Function function)
{
    if (indices.size() < 2) {
        for (qsizetype index : indices)
            function(index);
        return;
    }
    QtConcurrent::blockingMap(&pool, indices, [&function](qsizetype index) { function(index); });
}

} // namespace

QHash<qint64, QList<FileItem>> groupBySize(const QList<FileItem> &items)
{
    QHash<qint64, QList<FileItem>> buckets;
    for (const FileItem &item : items)
        buckets[item.size()].append(item);
    return buckets;
}

QList<DuplicateGroup> findExactCopies(const QList<FileItem> &items, const ProgressReport &progress)
{
    QList<FileItem> candidates;
    for (const FileItem &item : items) {
        if (isCandidate(item))
            candidates.append(item);
    }

    // Size buckets in order of first appearance, so the same input gives the
    // same groups in the same order.
    QHash<qint64, qsizetype> bucketOfSize;
    std::vector<std::vector<qsizetype>> buckets;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        auto it = bucketOfSize.constFind(candidates.at(i).size());
        if (it == bucketOfSize.cend()) {
            it = bucketOfSize.insert(candidates.at(i).size(), qsizetype(buckets.size()));
            buckets.emplace_back();
        }
        buckets[size_t(*it)].push_back(i);
    }
    std::vector<FileState> states;
    for (const std::vector<qsizetype> &bucket : buckets) {
        if (bucket.size() < 2)
            continue;
        for (qsizetype candidate : bucket)
            states.push_back({candidate, qsizetype(&bucket - buckets.data()), -1, {}, false, false, {}});
    }
    if (states.empty()) {
        if (progress)
            progress(1.0);
        return {};
    }

    QThreadPool pool;
    // The work is mostly waiting for reads; a few more threads than cores
    // keep the disk queue full.
    pool.setMaxThreadCount(qMax(4, QThread::idealThreadCount() * 2));
    const auto pathOf = [&](qsizetype state) { return candidates.at(states[size_t(state)].candidate).path(); };

    // The real length is a second size key: files of different lengths cannot
    // be identical, and a stat costs much less than a read. The stat does not
    // follow links: a link is never a copy of its target, and a file seen
    // twice (hard links, two roots onto one folder) is one file, whose first
    // record in library order alone takes part.
    std::vector<qsizetype> all(states.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = qsizetype(i);
    runOnPool(pool, all, [&](qsizetype i) {
        const std::optional<FileIdentity> identity = identityOf(pathOf(i));
        if (identity && identity->type == FileIdentity::Type::regular) {
            states[size_t(i)].identity = *identity;
            states[size_t(i)].length = identity->length;
        }
    });
    dropRepeatedFiles(states);

    FirstPassProgress firstPass(progress, qsizetype(states.size()));
    const auto sameLengthSets = splitBy(all, [&](qsizetype i) {
        const FileState &state = states[size_t(i)];
        return std::pair(state.bucket, state.length);
    });
    std::vector<qsizetype> toRead;
    for (const auto &set : sameLengthSets) {
        if (states[size_t(set.front())].length >= 0)
            toRead.insert(toRead.end(), set.begin(), set.end());
    }
    // Files left alone by their length count as handled without a read.
    for (qsizetype i = 0; i < qsizetype(states.size()) - qsizetype(toRead.size()); ++i)
        firstPass.handled();
    std::sort(toRead.begin(), toRead.end());
    runOnPool(pool, toRead, [&](qsizetype i) {
        readFirstBlock(states[size_t(i)], pathOf(i));
        firstPass.handled();
    });

    const auto byKey = [&](const std::vector<qsizetype> &members) {
        std::vector<qsizetype> readable;
        for (qsizetype i : members) {
            if (states[size_t(i)].readable)
                readable.push_back(i);
        }
        return splitBy(readable, [&](qsizetype i) {
            const FileState &state = states[size_t(i)];
            return std::pair(state.complete, state.key);
        });
    };
    std::vector<std::vector<qsizetype>> blockSets;
    for (const auto &set : sameLengthSets) {
        for (auto &blockSet : byKey(set))
            blockSets.push_back(std::move(blockSet));
    }

    std::vector<qsizetype> toFinish;
    for (const auto &set : blockSets) {
        if (!states[size_t(set.front())].complete)
            toFinish.insert(toFinish.end(), set.begin(), set.end());
    }
    runOnPool(pool, toFinish, [&](qsizetype i) { readWhole(states[size_t(i)], pathOf(i)); });

    std::vector<std::vector<qsizetype>> sets;
    for (const auto &set : blockSets) {
        for (auto &finished : byKey(set))
            sets.push_back(std::move(finished));
    }
    std::sort(sets.begin(), sets.end(), [&](const auto &a, const auto &b) {
        const FileState &first = states[size_t(a.front())];
        const FileState &second = states[size_t(b.front())];
        return std::pair(first.bucket, first.candidate) < std::pair(second.bucket, second.candidate);
    });

    QList<DuplicateGroup> groups;
    groups.reserve(qsizetype(sets.size()));
    for (const auto &set : sets) {
        DuplicateGroup group;
        group.id = QUuid::createUuid();
        group.kind = DuplicateGroup::Kind::exact;
        for (qsizetype i : set) {
            group.items.append(candidates.at(states[size_t(i)].candidate));
            group.found.insert(pathOf(i), states[size_t(i)].identity);
        }
        group.keep = suggestedKeeper(group.items);
        groups.append(std::move(group));
    }
    if (progress)
        progress(1.0);
    return groups;
}
