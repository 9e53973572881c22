#include "Vantrello/cleanup/ExactCopyFinder.h"

#include "Vantrello/cleanup/KeeperChoice.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/FileIdentity.h"
#include "Vantrello/platform/ParallelSlices.h"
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
    qsizetype bucket = 0;    // files are compared only within one bucket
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

std::vector<qsizetype> contentClasses(const std::vector<ContentCandidate> &files, const ProgressReport &progress)
{
    std::vector<FileState> states(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        FileState &state = states[i];
        state.bucket = files[i].bucket;
        state.identity = files[i].identity;
        state.length = state.identity.type == FileIdentity::Type::regular ? state.identity.length : -1;
    }
    std::vector<qsizetype> classes(files.size(), -1);
    if (states.empty())
        return classes;

    QThreadPool pool;
    // The work is mostly waiting for reads; a few more threads than cores
    // keep the disk queue full.
    pool.setMaxThreadCount(qMax(4, QThread::idealThreadCount() * 2));
    const auto pathOf = [&](qsizetype state) { return files[size_t(state)].path; };

    // The real length is a second size key: files of different lengths cannot
    // be identical, and a stat costs much less than a read.
    std::vector<qsizetype> all(states.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = qsizetype(i);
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

    // A regular file no pass read, or read without a failure, is unlike
    // every other it was not grouped with; a failed read leaves it out.
    std::vector<bool> read(states.size(), false);
    for (qsizetype i : toRead)
        read[size_t(i)] = true;
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].length >= 0 && (!read[i] || states[i].readable))
            classes[i] = qsizetype(i);
    }
    for (const auto &set : blockSets) {
        for (const auto &finished : byKey(set)) {
            for (qsizetype i : finished)
                classes[size_t(i)] = finished.front();
        }
    }
    return classes;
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
    std::vector<ContentCandidate> files;
    std::vector<qsizetype> candidateOf;
    for (const std::vector<qsizetype> &bucket : buckets) {
        if (bucket.size() < 2)
            continue;
        for (qsizetype candidate : bucket) {
            files.push_back({candidates.at(candidate).path(), {}, qsizetype(&bucket - buckets.data())});
            candidateOf.push_back(candidate);
        }
    }
    if (files.empty()) {
        if (progress)
            progress(1.0);
        return {};
    }

    // The stat does not follow links: a link is never a copy of its target,
    // and a file seen twice (hard links, two roots onto one folder) is one
    // file, whose first record in library order alone takes part.
    forEachSlice(files.size(), 256, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (const std::optional<FileIdentity> identity = identityOf(files[i].path))
                files[i].identity = *identity;
        }
    });
    QSet<std::pair<quint64, quint64>> seen;
    for (ContentCandidate &file : files) {
        if (file.identity.type != FileIdentity::Type::regular)
            continue;
        const std::pair key(file.identity.device, file.identity.inode);
        if (seen.contains(key))
            file.identity.type = FileIdentity::Type::other;
        else
            seen.insert(key);
    }

    const std::vector<qsizetype> classes = contentClasses(files, progress);
    // Sets in order of their first member (bucket, then input order).
    std::map<qsizetype, std::vector<qsizetype>> sets;
    for (size_t i = 0; i < files.size(); ++i) {
        if (classes[i] >= 0)
            sets[classes[i]].push_back(qsizetype(i));
    }
    QList<DuplicateGroup> groups;
    for (const auto &[first, set] : sets) {
        if (set.size() < 2)
            continue;
        DuplicateGroup group;
        group.id = QUuid::createUuid();
        group.kind = DuplicateGroup::Kind::exact;
        for (qsizetype i : set) {
            group.items.append(candidates.at(candidateOf[size_t(i)]));
            group.found.insert(files[size_t(i)].path, files[size_t(i)].identity);
        }
        group.keep = suggestedKeeper(group.items);
        groups.append(std::move(group));
    }
    if (progress)
        progress(1.0);
    return groups;
}
