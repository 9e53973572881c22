#include "Vantrello/search/TextCacheWriter.h"

#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/ThreadPriority.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPromise>
#include <QThreadPool>
#include <QWaitCondition>

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The writer's own thread, below the window. Never destroyed: a pool waits
// for its work when it is, and quitting must not wait for a write (the index
// waits, with a deadline, where it must).
QThreadPool &writerThread()
{
    static QThreadPool *const pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        return created;
    }();
    return *pool;
}

// The cache's folder, created with any missing parents (ours 0700); a
// failure is left for the write to meet.
void ensureFolder(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (QFileInfo(folder).isDir())
        return;
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool isDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// How much of the file describes live entries: the line that holds each
// entry now; everything else but the header is dead.
class Ledger
{
public:
    void reset(QHash<QString, qint64> lineBytes)
    {
        m_lineBytes = std::move(lineBytes);
        m_live = 0;
        for (const qint64 bytes : std::as_const(m_lineBytes))
            m_live += bytes;
    }
    void record(const TextCacheRecord &record, qint64 lineBytes)
    {
        if (record.entry) {
            drop(record.path);
            m_lineBytes.insert(record.path, lineBytes);
            m_live += lineBytes;
            return;
        }
        const auto found = m_lineBytes.constFind(record.path);
        if (found == m_lineBytes.constEnd())
            return;
        const qint64 moved = *found;
        m_lineBytes.erase(found);
        m_live -= moved;
        drop(record.movedTo);
        m_lineBytes.insert(record.movedTo, moved);
        m_live += moved;
    }
    qint64 live() const { return m_live; }

private:
    void drop(const QString &path)
    {
        m_live -= m_lineBytes.take(path);
    }

    QHash<QString, qint64> m_lineBytes;
    qint64 m_live = 0;
};

} // namespace

// The file as the writer left it. Touched only by the one operation running
// (or by load, before any).
struct FileState
{
    bool exists = false;
    bool broken = false; // must be written whole before anything is appended
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    Ledger ledger;

    bool takeIdentity(int fd)
    {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            return false;
        exists = true;
        device = st.st_dev;
        inode = st.st_ino;
        size = qint64(st.st_size);
        return true;
    }
    bool dead() const { return size - textCacheJournalHeader().size() - ledger.live() > ledger.live(); }
};

// The cache file at `path` read back, with `file` describing it.
static TextCacheWriter::Loaded loadFile(const QString &path, FileState &file)
{
    ensureFolder(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    QFile reader;
    std::optional<DecodedTextCache> decoded;
    if (file.takeIdentity(fd) && reader.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        decoded = decodeTextCacheFile(reader.readAll());
    reader.close();
    ::close(fd);
    if (!decoded) {
        file = FileState();
        keepAside(path);
        return {};
    }
    file.ledger.reset(std::move(decoded->lineBytes));
    file.broken = decoded->needsRewrite;
    // A file that grew over many runs killed before they wrote it whole is
    // compacted as soon as it is read.
    return {std::move(decoded->cache), decoded->needsRewrite || file.dead()};
}

struct TextCacheWriter::State
{
    QMutex mutex;
    QWaitCondition idle;
    // Each operation tells its outcome; a deletion has none to tell.
    std::deque<std::function<std::optional<TextCacheWriter::Outcome>(FileState &)>> queue;
    bool draining = false;
    QMutex reportLock; // guards the report, which is called under it
    TextCacheWriter::Report report;
    FileState file;

    static void drain(const std::shared_ptr<State> &state)
    {
        QMutexLocker lock(&state->mutex);
        while (!state->queue.empty()) {
            auto operation = std::move(state->queue.front());
            state->queue.pop_front();
            lock.unlock();
            const std::optional<Outcome> outcome = operation(state->file);
            if (outcome) {
                // Under the report's own lock: the writer's owner clears the
                // report under it before it goes away. Not under the queue's:
                // the report wakes the window, which may take the core from
                // this thread below it and then hand over more records.
                const QMutexLocker reporting(&state->reportLock);
                if (state->report)
                    state->report(*outcome);
            }
            lock.relock();
        }
        state->draining = false;
        state->idle.wakeAll();
    }

    void submit(const std::shared_ptr<State> &self, std::function<std::optional<Outcome>(FileState &)> operation)
    {
        const QMutexLocker lock(&mutex);
        queue.push_back(std::move(operation));
        if (draining)
            return;
        draining = true;
        writerThread().start([self] {
            // Nobody waits for a write but a quit, which waits with a deadline.
            runBelowWindow(writerThread());
            drain(self);
        });
    }
};

TextCacheWriter::TextCacheWriter(QString filePath)
    : m_filePath(std::move(filePath))
    , m_state(std::make_shared<State>())
{
}

TextCacheWriter::~TextCacheWriter()
{
    setReport({});
}

void TextCacheWriter::setReport(Report report)
{
    const QMutexLocker lock(&m_state->reportLock);
    m_state->report = std::move(report);
}

QFuture<TextCacheWriter::Loaded> TextCacheWriter::load()
{
    auto promise = std::make_shared<QPromise<Loaded>>();
    QFuture<Loaded> future = promise->future();
    promise->start();
    m_state->submit(m_state, [path = m_filePath, promise](FileState &file) -> std::optional<Outcome> {
        promise->addResult(loadFile(path, file));
        promise->finish();
        return std::nullopt;
    });
    return future;
}

void TextCacheWriter::append(QList<TextCacheRecord> records)
{
    m_state->submit(m_state, [path = m_filePath, records = std::move(records)](FileState &file) -> std::optional<Outcome> {
        if (file.broken)
            return Outcome{false, true};
        QByteArray bytes = file.exists ? QByteArray() : textCacheJournalHeader();
        QList<qint64> lineBytes;
        lineBytes.reserve(records.size());
        for (const TextCacheRecord &record : records) {
            const QByteArray line = encodeTextCacheRecord(record);
            lineBytes.append(line.size());
            bytes += line;
        }
        const QByteArray encodedPath = QFile::encodeName(path);
        int fd = -1;
        if (file.exists) {
            fd = ::open(encodedPath.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
            struct stat st;
            if (fd >= 0
                && (::fstat(fd, &st) != 0 || st.st_dev != file.device || st.st_ino != file.inode
                    || qint64(st.st_size) != file.size)) {
                // Changed by someone else: only a whole new file is sure.
                ::close(fd);
                fd = -1;
            }
        } else {
            ensureFolder(path);
            fd = ::open(encodedPath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        0600);
        }
        if (fd < 0) {
            file.broken = true;
            return Outcome{false, true, isDiskFull(errno)};
        }
        if (!writeAll(fd, bytes) || ::fdatasync(fd) != 0) {
            const int error = errno;
            // Cut back what went in, so that no half line stays.
            if (::ftruncate(fd, file.exists ? file.size : 0) != 0 || !file.exists)
                ::unlink(encodedPath.constData());
            ::close(fd);
            file.broken = true;
            return Outcome{false, true, isDiskFull(error)};
        }
        file.takeIdentity(fd);
        ::close(fd);
        for (qsizetype i = 0; i < records.size(); ++i)
            file.ledger.record(records.at(i), lineBytes.at(i));
        return Outcome{true, file.dead()};
    });
}

void TextCacheWriter::rewrite(TextCache cache, QList<TextCacheRecord> later)
{
    m_state->submit(m_state, [path = m_filePath, cache = std::move(cache),
                              later = std::move(later)](FileState &file) mutable -> std::optional<Outcome> {
        for (const TextCacheRecord &record : std::as_const(later))
            applyTextCacheRecord(cache, record);
        QByteArray bytes = textCacheJournalHeader();
        QHash<QString, qint64> lineBytes;
        lineBytes.reserve(cache.size());
        for (auto it = cache.cbegin(); it != cache.cend(); ++it) {
            const QByteArray line = encodeTextCacheRecord(TextCacheRecord::stored(it.key(), *it));
            lineBytes.insert(it.key(), line.size());
            bytes += line;
        }
        // A failure leaves the previous file; what it lacks is written whole
        // with the next change.
        int error = 0;
        if (!writeFileAtomically(path, bytes, &error)) {
            file.broken = true;
            return Outcome{false, false, isDiskFull(error)};
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        const bool known = fd >= 0 && file.takeIdentity(fd) && file.size == bytes.size();
        if (fd >= 0)
            ::close(fd);
        file.ledger.reset(std::move(lineBytes));
        file.broken = !known;
        return Outcome{true, false};
    });
}

void TextCacheWriter::remove()
{
    m_state->submit(m_state, [path = m_filePath](FileState &file) -> std::optional<Outcome> {
        QFile::remove(path);
        file = FileState();
        return std::nullopt;
    });
}

bool TextCacheWriter::waitUntilIdle(QDeadlineTimer deadline)
{
    QMutexLocker lock(&m_state->mutex);
    while (m_state->draining) {
        if (!m_state->idle.wait(&m_state->mutex, deadline))
            return !m_state->draining;
    }
    return true;
}
