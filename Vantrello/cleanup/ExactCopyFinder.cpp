#include "Vantrello/cleanup/ExactCopyFinder.h"

#include "Vantrello/cleanup/KeeperChoice.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/CloseDescriptors.h"
#include "Vantrello/platform/ParallelSlices.h"
#include "Vantrello/platform/Sha256.h"

#include <QFile>
#include <QMutex>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Same-length files are first told apart by their first and last blocks
// (cheap reads and a fast hash); only those whose blocks agree are read whole
// and hashed with SHA-256. Files of up to `wholeBytes` are read whole and
// hashed with SHA-256 at once: hashing a few KiB costs less than the calls a
// second read of the file would take. Either way a group is only ever formed
// from equal SHA-256 digests of whole files.
constexpr qint64 peekBytes = 4096;
constexpr qint64 wholeBytes = 8192;
// Files of up to `endsAtOnceBytes` have their first and last blocks read in
// one call with the bytes between: a read call costs more than copying a few
// KiB more.
constexpr qint64 endsAtOnceBytes = 16384;
constexpr qint64 chunkBytes = 1048576;
constexpr size_t fastSeed = 0x9e3779b97f4a7c15u;
// Files per slice of work (each slice lies in one folder): enough that a
// folder is mostly opened once, few enough that the threads share the work
// evenly.
constexpr size_t firstPassSlice = 256;
constexpr size_t wholeReadSlice = 32;
// Files of the first pass opened before any is read: their descriptors are
// mostly consecutive, and closed with one call.
constexpr size_t openBurst = 16;

using Key = std::array<char, Sha256::digestSize>;

bool isCandidate(const FileItem &item)
{
    return item.category() != FileCategory::apps && item.size() > 0 && !isPackageKeptAsFile(item.ext());
}

// One file on its way through the passes.
struct FileState
{
    bool readable = false;                // read, and every read so far succeeded
    bool complete = false;                // `key` is the SHA-256 digest of the whole file
    Key key{};                            // fast hash of the first and last blocks, then the whole file's digest
};

// What one thread reads with: its buffer and digest are kept for the
// thread's life, so that no file costs an allocation.
struct ThreadTools
{
    std::vector<char> buffer = std::vector<char>(size_t(chunkBytes));
    Sha256 hash;
    QByteArray name = QByteArray(256, Qt::Uninitialized);
};

ThreadTools &threadTools()
{
    static thread_local ThreadTools tools;
    return tools;
}

// Where the name in `path` begins: after its last slash, 0 when it has
// none. `folder`, the folder of an earlier path, is tried first: files of one
// folder come together, and a comparison of the folder is cheaper than a
// search for the last slash from the end.
qsizetype nameStart(const QString &path, QStringView folder)
{
    const QStringView whole(path);
    const qsizetype n = folder.size();
    if (n > 1 && whole.size() > n + 1 && whole[n] == u'/' && whole.startsWith(folder)
        && !whole.mid(n + 1).contains(u'/'))
        return n + 1;
    return path.lastIndexOf(u'/') + 1;
}

// The folder of `path`, whose name begins at `start`: "/" for a file at the
// root, empty for a path without a slash.
QStringView folderPart(const QString &path, qsizetype start)
{
    return QStringView(path).left(start <= 1 ? start : start - 1);
}

// Opens the files of one slice of work. Files are opened by name relative to
// their folder, which stays open while the following files lie in it too:
// the path of a folder is walked once, not once per file.
class SliceOpener
{
public:
    SliceOpener() = default;
    SliceOpener(const SliceOpener &) = delete;
    SliceOpener &operator=(const SliceOpener &) = delete;
    ~SliceOpener()
    {
        if (m_folderFd >= 0)
            ::close(m_folderFd);
    }

    // The file at `path` opened for reading with its identity at that moment
    // in `opened`; -1 unless it is a regular file (a link at the path is
    // never followed). A FIFO put at the path since the library saw a file
    // there does not block the open, and is closed again at once.
    int open(const QString &path, FileIdentity &opened)
    {
        const qsizetype start = nameStart(path, m_folder);
        const QStringView folder = folderPart(path, start);
        if (folder.isEmpty())
            return -1;
        if (folder != m_folder) {
            if (m_folderFd >= 0)
                ::close(m_folderFd);
            m_folder = folder.toString();
            m_folderFd = ::open(QFile::encodeName(m_folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        if (m_folderFd < 0)
            return -1;
        const QStringView name = QStringView(path).mid(start);
        QByteArray &encoded = threadTools().name;
        QStringEncoder encoder(QStringEncoder::Utf8);
        encoded.resize(encoder.requiredSpace(name.size()) + 1);
        char *end = encoder.appendToBuffer(encoded.data(), name);
        *end = '\0';
        constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        int fd = ::openat(m_folderFd, encoded.constData(), flags | O_NOATIME);
        if (fd < 0 && errno == EPERM)
            fd = ::openat(m_folderFd, encoded.constData(), flags); // not the owner: no O_NOATIME
        if (fd < 0)
            return -1;
        const std::optional<FileIdentity> identity = identityOf(fd);
        if (!identity || identity->type != FileIdentity::Type::regular) {
            ::close(fd);
            return -1;
        }
        opened = *identity;
        return fd;
    }

private:
    QString m_folder;
    int m_folderFd = -1;
};

// One read call, retried when interrupted; -1 when it fails. For a regular
// file a short read means its end.
qint64 readOnce(int fd, char *buffer, qint64 size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size_t(size));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

void setFastKey(FileState &state, size_t fast)
{
    state.key.fill(0);
    std::memcpy(state.key.data(), &fast, sizeof fast);
}

// Opens `file` for the first pass: its descriptor, with its length now in
// `length`; -1 when it cannot be opened or is no longer the file examined.
int openForFirstBlock(ContentCandidate &file, SliceOpener &opener, qint64 &length)
{
    FileIdentity opened;
    const int fd = opener.open(file.path, opened);
    if (fd < 0)
        return -1;
    if (file.identity && !opened.sameFile(*file.identity)) {
        ::close(fd);
        return -1;
    }
    if (!file.identity)
        file.identity = opened;
    length = opened.length;
    return fd;
}

// By first block: the hash of the first 4 KiB of the file open as `fd`;
// absent when fewer could be read (the file is being written, and a length
// other than the one just examined means it takes no part). Seeded: Qt hashes
// seeded bits with its much faster AES hash.
std::optional<size_t> firstBlockHash(int fd)
{
    char *buffer = threadTools().buffer.data();
    if (readOnce(fd, buffer, peekBytes) != peekBytes)
        return std::nullopt;
    return qHashBits(buffer, size_t(peekBytes), fastSeed);
}

// By last block: the last 4 KiB of the file open as `fd`, of `length` bytes
// when opened, folded into `firstHash` as the file's key. Copies that differ
// only near their end (an appended or patched tail) then need no whole read.
void readLastBlock(FileState &state, int fd, qint64 length, size_t firstHash)
{
    char *buffer = threadTools().buffer.data();
    const qint64 tail = qMin(peekBytes, length - peekBytes);
    const ssize_t n = ::pread(fd, buffer, size_t(tail), length - tail);
    state.readable = n == tail;
    setFastKey(state, qHashBits(buffer, size_t(qMax<ssize_t>(n, 0)), firstHash));
}

// By first and last block, read in one call: the same key as
// `firstBlockHash` and `readLastBlock` give, for a file of at most
// `endsAtOnceBytes`. Unreadable unless all `length` bytes came.
void readEndsAtOnce(FileState &state, int fd, qint64 length)
{
    char *buffer = threadTools().buffer.data();
    if (readOnce(fd, buffer, length) != length)
        return;
    const qint64 tail = qMin(peekBytes, length - peekBytes);
    const size_t firstHash = qHashBits(buffer, size_t(peekBytes), fastSeed);
    state.readable = true;
    setFastKey(state, qHashBits(buffer + length - tail, size_t(tail), firstHash));
}

// A short file's whole digest from one read: cheaper than the calls a second
// read of the file would take. Unreadable unless all `length` bytes came.
void readShortFile(FileState &state, int fd, qint64 length)
{
    ThreadTools &tools = threadTools();
    if (readOnce(fd, tools.buffer.data(), length) != length)
        return;
    state.readable = true;
    state.complete = true;
    tools.hash.restart();
    tools.hash.add(tools.buffer.data(), length);
    tools.hash.finish(state.key.data());
}

// The key of the file open as `fd`, of `length` bytes when opened, from its
// first and last blocks, or its whole digest when it is short; leaves `fd`
// open.
void readEnds(FileState &state, int fd, qint64 length)
{
    if (length <= wholeBytes)
        readShortFile(state, fd, length);
    else if (length <= endsAtOnceBytes)
        readEndsAtOnce(state, fd, length);
    else if (const std::optional<size_t> first = firstBlockHash(fd))
        readLastBlock(state, fd, length, *first);
}

// By whole digest: the SHA-256 digest of the whole of `file`, read only
// when it is still the very file whose ends were read, unchanged since.
void readWhole(FileState &state, const ContentCandidate &file, SliceOpener &opener)
{
    state.readable = false;
    FileIdentity opened;
    const int fd = opener.open(file.path, opened);
    if (fd < 0)
        return;
    if (opened.unchanged(*file.identity)) {
        if (opened.length > chunkBytes)
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        ThreadTools &tools = threadTools();
        tools.hash.restart();
        qint64 done = 0;
        while (done < opened.length) {
            const qint64 got = readOnce(fd, tools.buffer.data(), qMin(chunkBytes, opened.length - done));
            if (got <= 0)
                break;
            tools.hash.add(tools.buffer.data(), got);
            done += got;
        }
        // What was hashed is the whole file as examined; a file that grows
        // later no longer matches its identity when it is moved.
        if (done == opened.length) {
            state.readable = true;
            state.complete = true;
            tools.hash.finish(state.key.data());
        }
    }
    ::close(fd);
}

// Progress of the first pass: the share of handled files at every 25th,
// reported in increasing order whichever worker handled the file.
class FirstPassProgress
{
public:
    FirstPassProgress(const ProgressReport &report, qsizetype total) : m_report(report), m_total(qMax<qsizetype>(total, 1)) {}

    void handled(qsizetype count = 1)
    {
        const qsizetype before = m_handled.fetch_add(count);
        const qsizetype now = before + count;
        if (!m_report || now / 25 == before / 25)
            return;
        QMutexLocker lock(&m_mutex);
        if (now <= m_reported)
            return; // a later count was reported already
        m_reported = now;
        m_report(double(now - now % 25) / double(m_total));
    }

private:
    QMutex m_mutex;
    const ProgressReport &m_report;
    const qsizetype m_total;
    std::atomic<qsizetype> m_handled = 0;
    qsizetype m_reported = 0;
};

// Calls `read(begin, end, opener)` for slices [begin, end) of `indices`,
// spread over the calling thread and the I/O helpers free at the moment:
// reading is mostly waiting for the system, so a helper per core besides
// the calling thread keeps every core busy. A slice holds files of one
// folder only, at most `sliceSize` of them, so that each folder is opened
// about once rather than once per slice.
template <typename Read>
void readAll(const std::vector<qsizetype> &indices, const std::vector<ContentCandidate> &files,
             size_t sliceSize, Read read)
{
    std::vector<size_t> starts;
    QStringView folder;
    for (size_t i = 0; i < indices.size(); ++i) {
        const QString &path = files[size_t(indices[i])].path;
        const QStringView next = folderPart(path, nameStart(path, folder));
        if (starts.empty() || i - starts.back() == sliceSize || next != folder)
            starts.push_back(i);
        folder = next;
    }
    starts.push_back(indices.size());
    forEachSlice(
        starts.size() - 1, 1,
        [&](size_t slice, size_t, size_t) {
            SliceOpener opener;
            read(indices.data() + starts[slice], indices.data() + starts[slice + 1], opener);
        },
        &ioHelperPool());
}

// For each of `members` (in increasing order), the first of them equal to
// it, found through a table addressed by `hash` (which equal members share):
// one pass, where sorting the members would cost a logarithmic factor on
// hundreds of thousands of files. The table holds members in 32 bits: they
// number files, of which a library holds millions, never billions.
template <typename Hash, typename Equal>
std::vector<qsizetype> firstOfEqual(const std::vector<qsizetype> &members, Hash hash, Equal equal)
{
    int bits = 4;
    while ((size_t(1) << bits) < members.size() * 2)
        ++bits;
    const size_t mask = (size_t(1) << bits) - 1;
    std::vector<qint32> table(mask + 1, -1);
    std::vector<qsizetype> first;
    first.reserve(members.size());
    for (qsizetype member : members) {
        // Fibonacci hashing spreads keys whose low bits agree.
        for (size_t slot = size_t((quint64(hash(member)) * 0x9E3779B97F4A7C15ull) >> (64 - bits));;
             slot = (slot + 1) & mask) {
            if (table[slot] < 0) {
                table[slot] = qint32(member);
                first.push_back(member);
                break;
            }
            if (equal(table[slot], member)) {
                first.push_back(table[slot]);
                break;
            }
        }
    }
    return first;
}

// For each of `members` (in increasing order), the first of them that agrees
// with it on its key: bucket, length and what the passes read.
std::vector<qsizetype> firstOfEqualKey(const std::vector<qsizetype> &members,
                                       const std::vector<ContentCandidate> &files,
                                       const std::vector<FileState> &states)
{
    const auto hash = [&](qsizetype i) {
        quint64 head;
        std::memcpy(&head, states[size_t(i)].key.data(), sizeof head);
        return head ^ quint64(files[size_t(i)].identity->length) * 0x100000001b3ull
            ^ quint64(files[size_t(i)].bucket) << 1 ^ quint64(states[size_t(i)].complete);
    };
    const auto equal = [&](qsizetype a, qsizetype b) {
        const ContentCandidate &fa = files[size_t(a)];
        const ContentCandidate &fb = files[size_t(b)];
        const FileState &sa = states[size_t(a)];
        const FileState &sb = states[size_t(b)];
        return fa.bucket == fb.bucket && fa.identity->length == fb.identity->length && sa.complete == sb.complete
            && sa.key == sb.key;
    };
    return firstOfEqual(members, hash, equal);
}

// By size: which files the first pass reads. Files whose length is known are
// read only when another of their key has the same length (a regular file
// that none shares it with is unlike every other, and stays unread); the
// others are read to learn theirs.
struct LengthSort
{
    std::vector<qsizetype> toRead;
    std::vector<bool> unread;
};

LengthSort byLength(const std::vector<ContentCandidate> &files)
{
    // Counts in one open table: no allocation per key and length.
    QHash<std::pair<qsizetype, qint64>, qsizetype> sameLength;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].identity && files[i].identity->type == FileIdentity::Type::regular)
            ++sameLength[{files[i].bucket, files[i].identity->length}];
    }
    LengthSort sorted;
    sorted.unread.assign(files.size(), false);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::optional<FileIdentity> &given = files[i].identity;
        if (!given)
            sorted.toRead.push_back(qsizetype(i));
        else if (given->type == FileIdentity::Type::regular && sameLength.value({files[i].bucket, given->length}) > 1)
            sorted.toRead.push_back(qsizetype(i));
        else
            sorted.unread[i] = given->type == FileIdentity::Type::regular;
    }
    return sorted;
}

// Opens the files [burst, burst + count), reads their ends, and closes them
// together.
void readEndsOfBurst(const qsizetype *burst, qsizetype count, std::vector<ContentCandidate> &files,
                     std::vector<FileState> &states, SliceOpener &opener)
{
    std::array<int, openBurst> fds;
    std::array<qint64, openBurst> lengths;
    for (qsizetype k = 0; k < count; ++k)
        fds[size_t(k)] = openForFirstBlock(files[size_t(burst[k])], opener, lengths[size_t(k)]);
    for (qsizetype k = 0; k < count; ++k) {
        if (fds[size_t(k)] >= 0)
            readEnds(states[size_t(burst[k])], fds[size_t(k)], lengths[size_t(k)]);
    }
    closeDescriptors(fds.data(), fds.data() + count);
}

// The first pass, by first and by last block: the key of each of `toRead`
// from its ends (or its whole digest when short), a few files opened at a
// time.
void readAllEnds(const std::vector<qsizetype> &toRead, std::vector<ContentCandidate> &files,
                 std::vector<FileState> &states, FirstPassProgress &firstPass)
{
    readAll(toRead, files, firstPassSlice, [&](const qsizetype *begin, const qsizetype *end, SliceOpener &opener) {
        for (const qsizetype *burst = begin; burst != end;) {
            const qsizetype count = qMin<qsizetype>(end - burst, qsizetype(openBurst));
            readEndsOfBurst(burst, count, files, states, opener);
            firstPass.handled(count);
            burst += count;
        }
    });
}

// The files of `read` that were read, each file once: records of one file
// (hard links, a folder reached twice) after the first in input order are
// left out and marked unreadable.
std::vector<qsizetype> firstRecordOfEachFile(std::vector<qsizetype> read, const std::vector<ContentCandidate> &files,
                                             std::vector<FileState> &states)
{
    std::vector<qsizetype> opened = std::move(read);
    std::erase_if(opened, [&](qsizetype i) { return !states[size_t(i)].readable; });
    const std::vector<qsizetype> firstRecord = firstOfEqual(
        opened,
        [&](qsizetype i) {
            const FileIdentity &identity = *files[size_t(i)].identity;
            return identity.inode * 0x100000001b3ull ^ identity.device;
        },
        [&](qsizetype a, qsizetype b) { return files[size_t(a)].identity->sameFile(*files[size_t(b)].identity); });
    // Kept in place: one list of files the fewer at the finder's peak.
    size_t kept = 0;
    for (size_t p = 0; p < opened.size(); ++p) {
        if (firstRecord[p] == opened[p])
            opened[kept++] = opened[p];
        else
            states[size_t(opened[p])].readable = false;
    }
    opened.resize(kept);
    return opened;
}

// The files of `readable` to read whole: those whose key from their ends
// another shares, unless the key is already the digest of the whole file
// (such files are left out of the table: a key from the ends never equals a
// whole file's digest).
std::vector<qsizetype> sharingTheirEnds(const std::vector<qsizetype> &readable,
                                        const std::vector<ContentCandidate> &files,
                                        const std::vector<FileState> &states)
{
    std::vector<qsizetype> byEnds;
    for (qsizetype i : readable) {
        if (!states[size_t(i)].complete)
            byEnds.push_back(i);
    }
    const std::vector<qsizetype> first = firstOfEqualKey(byEnds, files, states);
    // How many share each key, counted up to two (a byte a file).
    std::vector<quint8> sharing(files.size(), 0);
    for (qsizetype f : first)
        sharing[size_t(f)] = quint8(qMin(sharing[size_t(f)] + 1, 2));
    size_t kept = 0;
    for (size_t p = 0; p < byEnds.size(); ++p) {
        if (sharing[size_t(first[p])] > 1)
            byEnds[kept++] = byEnds[p];
    }
    byEnds.resize(kept);
    return byEnds;
}

// The second pass, by whole digest, over `toFinish`.
void readAllWhole(const std::vector<qsizetype> &toFinish, const std::vector<ContentCandidate> &files,
                  std::vector<FileState> &states)
{
    readAll(toFinish, files, wholeReadSlice, [&](const qsizetype *begin, const qsizetype *end, SliceOpener &opener) {
        for (const qsizetype *i = begin; i != end; ++i)
            readWhole(states[size_t(*i)], files[size_t(*i)], opener);
    });
}

// The class of each file: a regular file no pass read, or read without a
// failure, is unlike every other it does not share a whole file's digest
// with; a failed read leaves it out (-1). Only whole files' digests are
// looked up in a table: a file known by its ends alone is in a class of its
// own.
std::vector<qsizetype> classesByDigest(const std::vector<bool> &unread, std::vector<qsizetype> readable,
                                       const std::vector<ContentCandidate> &files,
                                       const std::vector<FileState> &states)
{
    std::vector<qsizetype> classes(files.size(), -1);
    for (size_t i = 0; i < files.size(); ++i) {
        if (unread[i])
            classes[i] = qsizetype(i);
    }
    std::vector<qsizetype> digested = std::move(readable);
    size_t kept = 0;
    for (size_t p = 0; p < digested.size(); ++p) {
        const qsizetype i = digested[p];
        if (!states[size_t(i)].readable)
            continue;
        if (states[size_t(i)].complete)
            digested[kept++] = i;
        else
            classes[size_t(i)] = i;
    }
    digested.resize(kept);
    const std::vector<qsizetype> first = firstOfEqualKey(digested, files, states);
    for (size_t p = 0; p < digested.size(); ++p)
        classes[size_t(digested[p])] = first[p];
    return classes;
}

// The candidates among `items`: files that share their recorded size with
// another, in input order (which keeps files of one folder together), each
// with its size's bucket (numbered in order of first appearance, so the same
// input gives the same groups in the same order) and the item it came from.
struct Candidates
{
    std::vector<ContentCandidate> files;
    std::vector<qsizetype> itemOf;
};

Candidates candidatesOf(const QList<FileItem> &items)
{
    // Per recorded size, its files and its bucket: one table, one look-up
    // per item in each pass.
    struct Share
    {
        qsizetype files = 0;
        qsizetype bucket = 0;
    };
    QHash<qint64, Share> sizes;
    for (const FileItem &item : items) {
        if (!isCandidate(item))
            continue;
        Share &share = sizes[item.size()];
        if (share.files++ == 0)
            share.bucket = sizes.size() - 1;
    }
    qsizetype count = 0;
    for (const Share &share : std::as_const(sizes)) {
        if (share.files > 1)
            count += share.files;
    }
    Candidates candidates;
    candidates.files.reserve(size_t(count));
    candidates.itemOf.reserve(size_t(count));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const FileItem &item = items.at(i);
        if (!isCandidate(item))
            continue;
        const Share &share = *sizes.constFind(item.size());
        if (share.files < 2)
            continue;
        candidates.files.push_back({item.path(), std::nullopt, share.bucket});
        candidates.itemOf.push_back(i);
    }
    return candidates;
}

// The files of each class of more than one, as sets of indices in order of
// their first member.
std::vector<std::vector<qsizetype>> setsOfCopies(const std::vector<qsizetype> &classes)
{
    std::vector<qsizetype> members(classes.size(), 0);
    for (qsizetype c : classes) {
        if (c >= 0)
            ++members[size_t(c)];
    }
    std::vector<qsizetype> setOfClass(classes.size(), -1);
    std::vector<std::vector<qsizetype>> sets;
    for (size_t i = 0; i < classes.size(); ++i) {
        const qsizetype c = classes[i];
        if (c < 0 || members[size_t(c)] < 2)
            continue;
        if (setOfClass[size_t(c)] < 0) {
            setOfClass[size_t(c)] = qsizetype(sets.size());
            sets.emplace_back().reserve(size_t(members[size_t(c)]));
        }
        sets[size_t(setOfClass[size_t(c)])].push_back(qsizetype(i));
    }
    return sets;
}

// What each member of `sets` was when opened, by path: one table that every
// group of a search shares, where a table of its own would cost each group
// of two or three kilobytes.
QHash<QString, FileIdentity> identitiesOf(const std::vector<std::vector<qsizetype>> &sets,
                                          const std::vector<ContentCandidate> &files)
{
    qsizetype members = 0;
    for (const std::vector<qsizetype> &set : sets)
        members += qsizetype(set.size());
    QHash<QString, FileIdentity> found;
    found.reserve(members);
    for (const std::vector<qsizetype> &set : sets) {
        for (qsizetype i : set)
            found.insert(files[size_t(i)].path, *files[size_t(i)].identity);
    }
    return found;
}

// A group of the items for each set of candidates (`itemOf` gives the item
// of each), with what its members were when opened (`found`) and its
// suggested keeper. Each group is a few allocations; tens of thousands of
// them are built on every core, their ids drawn together beforehand.
QList<DuplicateGroup> groupsOf(const std::vector<std::vector<qsizetype>> &sets, const std::vector<qsizetype> &itemOf,
                               const QHash<QString, FileIdentity> &found, const QList<FileItem> &items)
{
    QList<DuplicateGroup> groups(qsizetype(sets.size()));
    DuplicateGroup *const built = groups.data();
    const QList<QUuid> ids = freshGroupIds(groups.size());
    forEachSlice(sets.size(), 256, [&](size_t, size_t begin, size_t end) {
        for (size_t g = begin; g < end; ++g) {
            DuplicateGroup &group = built[g];
            group.id = ids.at(qsizetype(g));
            group.kind = DuplicateGroup::Kind::exact;
            group.items.reserve(qsizetype(sets[g].size()));
            for (qsizetype i : sets[g])
                group.items.append(items.at(itemOf[size_t(i)]));
            group.found = found;
            group.keep = suggestedKeeper(group.items);
        }
    });
    return groups;
}

} // namespace

QHash<qint64, QList<FileItem>> groupBySize(const QList<FileItem> &items)
{
    QHash<qint64, QList<FileItem>> buckets;
    for (const FileItem &item : items)
        buckets[item.size()].append(item);
    return buckets;
}

std::vector<qsizetype> contentClasses(std::vector<ContentCandidate> &files, const ProgressReport &progress)
{
    if (files.empty())
        return {};
    LengthSort sorted = byLength(files);
    std::vector<FileState> states(files.size());
    FirstPassProgress firstPass(progress, qsizetype(files.size()));
    firstPass.handled(qsizetype(files.size() - sorted.toRead.size()));
    readAllEnds(sorted.toRead, files, states, firstPass);
    std::vector<qsizetype> readable = firstRecordOfEachFile(std::move(sorted.toRead), files, states);
    readAllWhole(sharingTheirEnds(readable, files, states), files, states);
    return classesByDigest(sorted.unread, std::move(readable), files, states);
}

QList<DuplicateGroup> findExactCopies(const QList<FileItem> &items, const ProgressReport &progress)
{
    Candidates candidates = candidatesOf(items);
    if (candidates.files.empty()) {
        if (progress)
            progress(1.0);
        return {};
    }
    // The identity comes from each open descriptor: a link is never a copy
    // of its target, and a file seen twice (hard links, two roots onto one
    // folder) is one file, whose first record in library order alone takes
    // part.
    const std::vector<std::vector<qsizetype>> sets = setsOfCopies(contentClasses(candidates.files, progress));
    const QHash<QString, FileIdentity> found = identitiesOf(sets, candidates.files);
    // The candidates' paths and identities go before the groups are built,
    // which brings the finder's peak down by their size.
    std::vector<ContentCandidate>().swap(candidates.files);
    QList<DuplicateGroup> groups = groupsOf(sets, candidates.itemOf, found, items);
    if (progress)
        progress(1.0);
    return groups;
}
