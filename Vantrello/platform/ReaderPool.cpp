#include "Vantrello/platform/ReaderPool.h"

#include "Vantrello/platform/QuietFile.h"
#include "Vantrello/platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <future>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

// How often a waiting request looks at its cancellation and at quitting.
constexpr int kWaitSliceMs = 100;
// Time a reader gets to send an answer whose first bytes have arrived.
constexpr qint64 kAnswerTransferMs = 2000;
// How often idle readers are looked at for having ended themselves (they
// do after a minute without work) while any are idle: a look is one poll
// per idle reader.
constexpr qint64 kReapIntervalMs = 2'000;

const char kReaderName[] = "vantrello-reader";

// How many files that failed their readers are remembered.
constexpr std::size_t kRememberedFailures = 256;

// Readers are started from threads that are never ended: a reader is ended
// by the system when the thread that started it ends (its parent death
// signal), and the program's pool threads come and go. A reader runs at the
// level of the thread that started it (it inherits the thread's nice value
// and I/O class), so there is one thread for each level: readers for work
// nobody waits for (reading the library's text) run below the window, and
// on one core leave it the processor; readers for what a user waits for (a
// file they asked about, the pictures of the tiles in view) run at the
// window's level. Each thread is made where the pool is, at the window's
// level, before it is put at its own.
class StartingThread
{
public:
    static StartingThread &forLevel(bool belowWindow)
    {
        // Never destroyed: their threads run until the process ends.
        static StartingThread *const windows = new StartingThread(false);
        static StartingThread *const below = new StartingThread(true);
        return belowWindow ? *below : *windows;
    }

    // Runs `job` on the thread and waits for it. Its one thread only ever
    // starts a program, never waiting for other work, so a reading task may
    // wait for it.
    template <typename Job>
    auto run(Job job) -> decltype(job())
    {
        std::packaged_task<decltype(job())()> task(std::move(job));
        auto result = task.get_future();
        m_thread.start([this, &task] {
            if (m_belowWindow)
                runBelowWindow(m_thread);
            task();
        });
        return result.get();
    }

private:
    explicit StartingThread(bool belowWindow)
        : m_belowWindow(belowWindow)
    {
        m_thread.setMaxThreadCount(1);
        m_thread.setExpiryTimeout(-1);
        // The thread is made now, by the calling thread, whose level it
        // starts from.
        m_thread.start([] {});
    }

    const bool m_belowWindow;
    QThreadPool m_thread;
};

struct Started
{
    pid_t pid = -1;
    int fd = -1;
};

// The reader gets its end of a socket pair as descriptor 3 and nothing else:
// standard input, output and error are /dev/null, every other descriptor of
// the program is closed on exec, and its signals start from the defaults.
// It starts in a session of its own, away from any terminal the program
// was started from.
Started spawnReader(const QByteArray &program)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    const QByteArray parent = QByteArray::number(qint64(::getpid()));
    char *arguments[] = {const_cast<char *>(kReaderName), const_cast<char *>("--parent"),
                         const_cast<char *>(parent.constData()), nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.constData(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        return {};
    }
    return {pid, ends[0]};
}

// Resident memory of a process, in bytes; 0 when it is gone.
qint64 residentBytes(pid_t pid)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/statm", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    text[n] = 0;
    long long size = 0, resident = 0;
    if (std::sscanf(text, "%lld %lld", &size, &resident) != 2)
        return 0;
    return qint64(resident) * ::sysconf(_SC_PAGESIZE);
}

// Whether an idle reader's end shows it gone (it ends itself after a while
// without work, or was killed).
bool hasEnded(int fd)
{
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, 0) != 0;
}

} // namespace

struct ReaderPool::Reader
{
    pid_t pid;
    int fd;
    bool belowWindow; // started for work nobody waits for

    // Killed and waited for: a reader being let go is never reused.
    ~Reader()
    {
        ::close(fd);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
};

ReaderPool::ReaderPool(QString program)
    : m_program(std::move(program))
    , m_reaper([this] { reapIdle(); })
{
    for (const bool belowWindow : {false, true})
        StartingThread::forLevel(belowWindow);
}

ReaderPool::~ReaderPool()
{
    shutDown();
    {
        QMutexLocker locker(&m_lock);
        m_ending = true;
    }
    m_idleChanged.wakeAll();
    m_reaper.join();
}

void ReaderPool::reapIdle()
{
    QMutexLocker locker(&m_lock);
    while (!m_ending) {
        if (m_idle.empty()) {
            m_idleChanged.wait(&m_lock);
            continue;
        }
        m_idleChanged.wait(&m_lock, QDeadlineTimer(kReapIntervalMs));
        std::vector<std::unique_ptr<Reader>> ended;
        const auto gone = std::stable_partition(m_idle.begin(), m_idle.end(),
                                                [](const std::unique_ptr<Reader> &r) { return !hasEnded(r->fd); });
        std::move(gone, m_idle.end(), std::back_inserter(ended));
        m_idle.erase(gone, m_idle.end());
        // Waited for unlocked.
        locker.unlock();
        ended.clear();
        locker.relock();
    }
}

ReaderPool &ReaderPool::shared()
{
    static ReaderPool pool;
    return pool;
}

QString ReaderPool::readerProgram()
{
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kReaderName);
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return QStringLiteral(VANTRELLO_READER_BUILT);
}

void ReaderPool::setTimeLimit(std::chrono::milliseconds limit)
{
    m_timeLimitMs = limit.count();
}

std::chrono::milliseconds ReaderPool::timeLimit() const
{
    return std::chrono::milliseconds(m_timeLimitMs.load());
}

std::unique_ptr<ReaderPool::Reader> ReaderPool::takeIdle()
{
    // Only a reader of the caller's own level: one below the window would
    // keep a user waiting on a busy machine, one at the window's level would
    // take the window's processor for work nobody waits for.
    const bool belowWindow = runsBelowWindow();
    std::vector<std::unique_ptr<Reader>> ended;
    std::unique_ptr<Reader> taken;
    {
        QMutexLocker locker(&m_lock);
        for (auto it = m_idle.end(); it != m_idle.begin() && !taken;) {
            --it;
            if ((*it)->belowWindow != belowWindow)
                continue;
            std::unique_ptr<Reader> reader = std::move(*it);
            it = m_idle.erase(it);
            if (hasEnded(reader->fd))
                ended.push_back(std::move(reader));
            else
                taken = std::move(reader);
        }
        if (taken)
            m_busy.push_back({taken->pid, 0});
    }
    return taken; // the ended ones are reaped on the way out, unlocked
}

void ReaderPool::putIdle(std::unique_ptr<Reader> reader)
{
    track(reader->pid, false);
    QMutexLocker locker(&m_lock);
    if (m_shutDown) {
        locker.unlock();
        return; // killed on the way out
    }
    m_idle.push_back(std::move(reader));
    m_idleChanged.wakeAll();
}

void ReaderPool::track(qint64 pid, bool busy)
{
    QMutexLocker locker(&m_lock);
    if (busy)
        m_busy.push_back({pid, 0});
    else
        m_busy.erase(std::remove_if(m_busy.begin(), m_busy.end(), [pid](const Busy &b) { return b.pid == pid; }),
                     m_busy.end());
}

ReaderPool::Budget ReaderPool::overBudget(qint64 pid, qint64 resident)
{
    if (resident > kReaderMemoryCap)
        return Budget::overByItself;
    std::vector<std::unique_ptr<Reader>> letGo; // killed once unlocked
    QMutexLocker locker(&m_lock);
    qint64 total = 0;
    qint64 largest = 0;
    for (Busy &busy : m_busy) {
        if (busy.pid == pid)
            busy.residentBytes = resident;
        total += busy.residentBytes;
        largest = std::max(largest, busy.residentBytes);
    }
    std::vector<qint64> idleBytes;
    for (const std::unique_ptr<Reader> &idle : m_idle) {
        idleBytes.push_back(residentBytes(idle->pid));
        total += idleBytes.back();
    }
    // Idle readers hold memory for nothing: they go first, the longest idle
    // first.
    while (total > kReaderMemoryBudget && !m_idle.empty()) {
        total -= idleBytes.front();
        idleBytes.erase(idleBytes.begin());
        letGo.push_back(std::move(m_idle.front()));
        m_idle.erase(m_idle.begin());
    }
    if (total <= kReaderMemoryBudget || resident != largest)
        return Budget::within;
    return Budget::overWithOthers;
}

bool ReaderPool::failedBefore(const FileIdentity &file) const
{
    QMutexLocker locker(&m_lock);
    return std::any_of(m_failedFiles.begin(), m_failedFiles.end(),
                       [&file](const FileIdentity &failed) { return failed.unchanged(file); });
}

void ReaderPool::rememberFailure(const FileIdentity &file)
{
    QMutexLocker locker(&m_lock);
    m_failedFiles.push_back(file);
    if (m_failedFiles.size() > kRememberedFailures)
        m_failedFiles.pop_front();
}

std::unique_ptr<ReaderPool::Reader> ReaderPool::startReader()
{
    const QByteArray program = QFile::encodeName(m_program);
    const bool belowWindow = runsBelowWindow();
    const Started started
        = StartingThread::forLevel(belowWindow).run([&program] { return spawnReader(program); });
    if (started.pid < 0)
        return nullptr;
    std::unique_ptr<Reader> reader(new Reader{started.pid, started.fd, belowWindow});
    track(reader->pid, true);
    // Quitting may have gone by while it started.
    if (m_shutDown) {
        track(reader->pid, false);
        return nullptr;
    }
    return reader;
}

ReaderPool::Attempt ReaderPool::ask(Reader &reader, const ReadingRequest &request, int file,
                                    const CancellationToken &cancelled, std::chrono::milliseconds limit,
                                    ReadingAnswer &answer, Cause &cause)
{
    const QByteArray encoded = encodeRequest(request);
    if (encoded.size() > kMaxRequestBytes)
        return Attempt::failed;
    if (!writeFrame(reader.fd, encoded, file))
        return m_shutDown ? Attempt::stopped : Attempt::readerGone;
    const QDeadlineTimer deadline(limit);
    while (true) {
        if (m_shutDown || cancelled.isCancelled())
            return Attempt::stopped;
        const FrameWait wait = waitForFrame(reader.fd, int(std::min<qint64>(kWaitSliceMs, deadline.remainingTime())));
        if (wait == FrameWait::ready)
            break;
        if (wait == FrameWait::closed) {
            cause = Cause::broken;
            return m_shutDown ? Attempt::stopped : Attempt::readerGone;
        }
        if (deadline.hasExpired()) {
            cause = Cause::timeLimit;
            return Attempt::failed;
        }
        switch (overBudget(reader.pid, residentBytes(reader.pid))) {
        case Budget::within:
            break;
        case Budget::overByItself:
            cause = Cause::memory;
            return Attempt::failed;
        case Budget::overWithOthers:
            cause = Cause::memory;
            return Attempt::unavailable;
        }
    }
    const std::optional<QByteArray> frame =
        readFrame(reader.fd, kMaxAnswerBytes, QDeadlineTimer(std::max(kAnswerTransferMs, deadline.remainingTime())));
    std::optional<ReadingAnswer> decoded = frame ? decodeAnswer(*frame) : std::nullopt;
    if (!decoded) {
        cause = Cause::broken;
        return m_shutDown ? Attempt::stopped : Attempt::failed;
    }
    answer = std::move(*decoded);
    return Attempt::answered;
}

ReaderPool::Outcome ReaderPool::read(const ReadingRequest &request, const CancellationToken &cancelled,
                                     std::optional<std::chrono::milliseconds> limit)
{
    if (m_shutDown || cancelled.isCancelled())
        return {Status::stopped, {}};
    // The reader is handed the file open: it needs no access to the
    // user's folders. Text is never read through a link at the path (its
    // target may lie anywhere), and only inside the request's scope.
    const QuietFile file(request.path, request.kind == ReadingKind::text ? FinalLink::refuse : FinalLink::follow,
                         request.scope ? ReadScope(*request.scope) : ReadScope());
    if (!file.isOpen())
        return {Status::answered, {}};
    const std::optional<FileIdentity> identity = identityOf(file.fd());
    if (identity && failedBefore(*identity))
        return {Status::failed, {}, Cause::failedBefore};
    Outcome outcome = readOpened(request, file.fd(), cancelled, limit.value_or(timeLimit()));
    if (outcome.status == Status::failed && identity)
        rememberFailure(*identity);
    return outcome;
}

ReaderPool::Outcome ReaderPool::readOpened(const ReadingRequest &request, int file,
                                           const CancellationToken &cancelled, std::chrono::milliseconds limit)
{
    const auto notStarted = [this] {
        return Outcome{m_shutDown ? Status::stopped : Status::unavailable, {}, Cause::noReader};
    };
    // Let go of the reader (killing it) when anything but an answer comes.
    const auto letGo = [this](std::unique_ptr<Reader> &reader) {
        track(reader->pid, false);
        reader.reset();
    };
    std::unique_ptr<Reader> reader = takeIdle();
    const bool wasIdle = bool(reader);
    if (!reader && !(reader = startReader()))
        return notStarted();
    ReadingAnswer answer;
    Cause cause = Cause::none;
    Attempt attempt = ask(*reader, request, file, cancelled, limit, answer, cause);
    // An idle reader may have decided to end just as the request came:
    // that says nothing about the file, which a new reader gets.
    if (attempt == Attempt::readerGone && wasIdle) {
        letGo(reader);
        if (!(reader = startReader()))
            return notStarted();
        cause = Cause::none;
        attempt = ask(*reader, request, file, cancelled, limit, answer, cause);
    }
    if (attempt == Attempt::answered) {
        putIdle(std::move(reader));
        return {Status::answered, std::move(answer)};
    }
    letGo(reader);
    switch (attempt) {
    case Attempt::unavailable:
        return {Status::unavailable, {}, cause};
    case Attempt::stopped:
        return {Status::stopped, {}};
    case Attempt::answered:
    case Attempt::failed:
    case Attempt::readerGone:
        break;
    }
    return {Status::failed, {}, cause};
}

void ReaderPool::shutDown()
{
    std::vector<std::unique_ptr<Reader>> idle;
    QMutexLocker locker(&m_lock);
    m_shutDown = true;
    // Busy readers are only killed here; the requests waiting for them
    // notice, and reap them.
    for (const Busy &busy : m_busy)
        ::kill(pid_t(busy.pid), SIGKILL);
    idle.swap(m_idle);
    locker.unlock();
}
