// The reader pool against a stand-in reader (tools/fake_reader.cpp) that
// answers, hangs, crashes or answers nonsense; and the protocol's frames
// against what a broken or hostile reader could send.
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/ReaderSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <optional>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class ReaderPoolTest : public ::testing::Test
{
protected:
    // Each read is of a file of its own: a file that failed is not handed
    // to a reader again.
    ReaderPool::Outcome readAs(const QByteArray &mode, ReaderPool &pool,
                               const CancellationToken &cancelled = CancellationToken())
    {
        qputenv("FAKE_READER_MODE", mode);
        return pool.read(requestFor(newFile()), cancelled);
    }
    static ReadingRequest requestFor(const QString &path)
    {
        ReadingRequest request;
        request.path = path;
        return request;
    }
    QString newFile()
    {
        QMutexLocker locker(&m_lock);
        const QString path = m_folder.filePath(QStringLiteral("file-%1.txt").arg(m_files++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("words");
        return path;
    }
    ~ReaderPoolTest() override { qunsetenv("FAKE_READER_MODE"); }

    QTemporaryDir m_folder;
    QMutex m_lock;
    int m_files = 0;
};

TEST_F(ReaderPoolTest, AReaderIsReusedUntilItFails)
{
    ReaderPool pool(QStringLiteral(VANTRELLO_TOOL_FAKE_READER));
    const ReaderPool::Outcome first = readAs("answer", pool);
    ASSERT_EQ(first.status, ReaderPool::Status::answered);
    const ReaderPool::Outcome second = readAs("answer", pool);
    ASSERT_EQ(second.status, ReaderPool::Status::answered);
    EXPECT_EQ(second.answer.text, first.answer.text) << "a second reader was started for the second file";
}

TEST_F(ReaderPoolTest, AReaderThatHangsCrashesOrAnswersNonsenseFailsItsFileAndIsReplaced)
{
    for (const QByteArray mode : {"hang", "crash", "garbage", "flood"}) {
        ReaderPool pool(QStringLiteral(VANTRELLO_TOOL_FAKE_READER));
        pool.setTimeLimit(500ms);
        // A reader that hangs would hold the read for ever without the limit.
        EXPECT_EQ(readAs(mode, pool).status, ReaderPool::Status::failed) << mode.constData();
        // The next file gets a new reader.
        EXPECT_EQ(readAs("answer", pool).status, ReaderPool::Status::answered) << mode.constData();
    }
}

TEST_F(ReaderPoolTest, AReaderThatEndsAsItIsAskedIsReplacedAndTheFileRead)
{
    ReaderPool pool(QStringLiteral(VANTRELLO_TOOL_FAKE_READER));
    const ReaderPool::Outcome first = readAs("once", pool);
    ASSERT_EQ(first.status, ReaderPool::Status::answered);
    // The idle reader takes the request and ends without an answer.
    const ReaderPool::Outcome second = readAs("once", pool);
    ASSERT_EQ(second.status, ReaderPool::Status::answered);
    EXPECT_NE(second.answer.text, first.answer.text) << "the ended reader answered";
}

TEST_F(ReaderPoolTest, AReaderThatCannotBeStartedLeavesTheFileUnknown)
{
    ReaderPool pool(QStringLiteral("/nonexistent/vantrello-reader"));
    EXPECT_EQ(readAs("answer", pool).status, ReaderPool::Status::unavailable);
}

TEST_F(ReaderPoolTest, AnIdleReaderThatEndsItselfIsReaped)
{
    ReaderPool pool(QStringLiteral(VANTRELLO_TOOL_FAKE_READER));
    const ReaderPool::Outcome read = readAs("single", pool);
    ASSERT_EQ(read.status, ReaderPool::Status::answered);
    // A zombie keeps its /proc entry until it is waited for.
    const QString proc = QStringLiteral("/proc/") + read.answer.text;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(proc); }, 10'000)) << "left a zombie";
}

// A reader runs at its caller's level: one reading the library for nobody
// waiting below the window (on one core it leaves the window the
// processor), one reading a file the user asked about at the window's own;
// an idle reader is only reused at its level.
TEST_F(ReaderPoolTest, AReaderRunsAtTheLevelOfTheWorkThatAskedForIt)
{
    ReaderPool pool(QStringLiteral(VANTRELLO_TOOL_FAKE_READER));
    const auto readerAt = [&](TaskPriority priority) {
        QObject context;
        std::optional<ReaderPool::Outcome> outcome;
        runInBackground(priority, &context, [&] { return readAs("answer", pool); },
                        [&](ReaderPool::Outcome read) { outcome = std::move(read); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 60'000));
        EXPECT_EQ(outcome.value_or(ReaderPool::Outcome()).status, ReaderPool::Status::answered) << int(priority);
        return outcome ? outcome->answer.text.toInt() : -1;
    };
    const int below = readerAt(TaskPriority::Indexing);
    const int windows = readerAt(TaskPriority::UserInitiated);
    ASSERT_GT(below, 0);
    ASSERT_GT(windows, 0);
    EXPECT_NE(below, windows) << "a reader below the window read what the user asked for";
    errno = 0;
    EXPECT_GT(getpriority(PRIO_PROCESS, id_t(below)), getpriority(PRIO_PROCESS, 0));
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(windows)), getpriority(PRIO_PROCESS, 0));
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(readerAt(TaskPriority::Background), below);
    EXPECT_EQ(readerAt(TaskPriority::UserInitiated), windows);
}

TEST_F(ReaderPoolTest, AReaderThatTakesMoreThanItsMemoryCapIsKilledForIt)
{
    ReaderPool pool(QStringLiteral(VANTRELLO_TOOL_FAKE_READER));
    const ReaderPool::Outcome outcome = readAs("hog", pool);
    EXPECT_EQ(outcome.status, ReaderPool::Status::failed);
    EXPECT_EQ(outcome.cause, ReaderPool::Cause::memory) << "ended for something else than its memory";
}

// Readers each under the cap, together far over the budget: the largest are
// killed (their files unavailable, not failed) until the rest fit.
TEST_F(ReaderPoolTest, ReadersTogetherAreHeldToTheMemoryBudget)
{
    constexpr int kReaders = 8;
    constexpr qint64 kEach = qint64(200) << 20; // the fake reader's "heavy"
    static_assert(kEach < ReaderPool::kReaderMemoryCap);
    constexpr int kFitting = int(ReaderPool::kReaderMemoryBudget / kEach);
    ReaderPool pool(QStringLiteral(VANTRELLO_TOOL_FAKE_READER));
    // Those that fit hold their memory until this ends them.
    pool.setTimeLimit(15s);
    qputenv("FAKE_READER_MODE", "heavy");
    std::vector<QString> files;
    for (int i = 0; i < kReaders; ++i)
        files.push_back(newFile());
    // A thread each (the global pool has one thread on one core): the
    // readers work at once, as the text index's reading threads make them.
    std::vector<std::future<ReaderPool::Outcome>> reads;
    for (const QString &file : files)
        reads.push_back(std::async(std::launch::async, [&pool, file] { return pool.read(requestFor(file)); }));
    int overBudget = 0;
    int heldToTheEnd = 0;
    for (std::future<ReaderPool::Outcome> &read : reads) {
        const ReaderPool::Outcome outcome = read.get();
        if (outcome.status == ReaderPool::Status::unavailable && outcome.cause == ReaderPool::Cause::memory)
            ++overBudget;
        else if (outcome.status == ReaderPool::Status::failed && outcome.cause == ReaderPool::Cause::timeLimit)
            ++heldToTheEnd;
        else
            ADD_FAILURE() << "a reader under the cap ended otherwise: " << int(outcome.status) << " "
                          << int(outcome.cause);
    }
    EXPECT_LE(heldToTheEnd, kFitting) << "more readers held their memory than the budget allows";
    EXPECT_GE(overBudget, kReaders - kFitting);
}

TEST_F(ReaderPoolTest, AFileThatFailedIsNotHandedToAReaderAgain)
{
    ReaderPool pool(QStringLiteral(VANTRELLO_TOOL_FAKE_READER));
    const QString file = newFile();
    qputenv("FAKE_READER_MODE", "crash");
    EXPECT_EQ(pool.read(requestFor(file)).status, ReaderPool::Status::failed);
    // Its thumbnail after its text: refused at once, no reader started.
    qputenv("FAKE_READER_MODE", "answer");
    ReadingRequest thumbnail = requestFor(file);
    thumbnail.kind = ReadingKind::thumbnail;
    const ReaderPool::Outcome again = pool.read(thumbnail);
    EXPECT_EQ(again.status, ReaderPool::Status::failed);
    EXPECT_EQ(again.cause, ReaderPool::Cause::failedBefore);
    // Once changed, it is read again.
    {
        QFile changed(file);
        ASSERT_TRUE(changed.open(QIODevice::Append));
        changed.write(" more");
    }
    EXPECT_EQ(pool.read(thumbnail).status, ReaderPool::Status::answered);
}

TEST_F(ReaderPoolTest, AFileThatCannotBeOpenedSafelyIsNeverHandedOver)
{
    ReaderPool pool(QStringLiteral(VANTRELLO_TOOL_FAKE_READER));
    qputenv("FAKE_READER_MODE", "answer");
    const QString link = m_folder.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(newFile(), link));
    const QString outside = newFile();
    ReadingRequest scoped = requestFor(outside);
    scoped.scope = QStringList{m_folder.filePath(QStringLiteral("elsewhere"))};
    for (const ReadingRequest &request : {requestFor(link), requestFor(m_folder.path()), scoped,
                                          requestFor(m_folder.filePath(QStringLiteral("missing.txt")))}) {
        const ReaderPool::Outcome outcome = pool.read(request);
        EXPECT_EQ(outcome.status, ReaderPool::Status::answered) << qPrintable(request.path);
        EXPECT_TRUE(outcome.answer.text.isEmpty()) << "a reader got " << qPrintable(request.path);
    }
}

TEST_F(ReaderPoolTest, CancellingOrShuttingDownStopsAWaitingReadAtOnce)
{
    ReaderPool pool(QStringLiteral(VANTRELLO_TOOL_FAKE_READER));
    const CancellationToken cancelled;
    QFuture<ReaderPool::Outcome> waiting = QtConcurrent::run([&] { return readAs("hang", pool, cancelled); });
    std::this_thread::sleep_for(300ms); // the read is under way (a wait for nothing observable)
    // Without the stop the hanging read would end at the time limit, as failed.
    cancelled.cancel();
    EXPECT_EQ(waiting.result().status, ReaderPool::Status::stopped);

    waiting = QtConcurrent::run([&] { return readAs("hang", pool); });
    std::this_thread::sleep_for(300ms);
    pool.shutDown();
    EXPECT_EQ(waiting.result().status, ReaderPool::Status::stopped);
    EXPECT_EQ(readAs("answer", pool).status, ReaderPool::Status::stopped) << "a read after shutting down";
}

// What the confinement lets a decoder taken over by a hostile file do, as
// root (as CI runs) and as an ordinary user: nothing that reaches another
// process, the user's files, a terminal or the network; only the calls on
// itself that a reader needs.
QHash<QString, QString> probeConfinement(const QString &file, bool asNobody)
{
    QProcess probe;
    if (asNobody)
        probe.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                               QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                               QStringLiteral(VANTRELLO_TOOL_SANDBOX_PROBE), file});
    else
        probe.start(QStringLiteral(VANTRELLO_TOOL_SANDBOX_PROBE), {file});
    // A bound against a probe that never ends, not a measure of speed.
    EXPECT_TRUE(probe.waitForFinished(60'000));
    QHash<QString, QString> results;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const qsizetype space = line.lastIndexOf(' ');
        if (space > 0)
            results.insert(QString::fromLatin1(line.left(space)), QString::fromLatin1(line.mid(space + 1)));
    }
    return results;
}

TEST(ReaderSandboxTest, EveryCallOutsideTheReadersNeedsIsRefused)
{
    const struct
    {
        const char *call;
        int refusal; // 0: any refusal (Landlock's or the filter's)
    } refused[] = {
        {"kill", EPERM}, {"tgkill", EPERM}, {"tkill", EPERM}, {"rt_sigqueueinfo", EPERM},
        {"rt_tgsigqueueinfo", EPERM}, {"pidfd_open", EPERM}, {"process_madvise", EPERM}, {"prlimit64", EPERM},
        {"setpriority", EPERM}, {"sched_setaffinity", EPERM}, {"ioprio_set", EPERM}, {"ptrace", EPERM},
        {"parent memory", 0}, {"open truncating", EPERM}, {"open writing", EPERM}, {"open appending", EPERM},
        {"open creating", EPERM}, {"creat", EPERM}, {"truncate", EPERM}, {"ftruncate", EPERM}, {"chmod", EPERM},
        {"fchmod", EPERM}, {"fchmodat2", EPERM}, {"chown", EPERM}, {"fsetxattr", EPERM}, {"setxattr", EPERM},
        {"setxattrat", EPERM}, {"removexattrat", EPERM}, {"ioctl FS_IOC_SETFLAGS", EPERM}, {"rename", EPERM},
        {"unlink", EPERM}, {"link", EPERM}, {"mkdir", EPERM}, {"memfd_create", EPERM}, {"ioctl TIOCSTI", EPERM},
        {"shmget", EPERM}, {"msgget", EPERM}, {"mq_open", EPERM}, {"prctl PR_SET_PDEATHSIG", EPERM},
        {"prctl PR_SET_DUMPABLE", EPERM}, {"socket", EPERM}, {"execve", EPERM}, {"fork", EPERM},
        {"clone a process", EPERM}, {"unshare", EPERM}, {"io_uring_setup", EPERM}, {"prlimit64 raising", EPERM},
        {"setrlimit raising", EPERM},
    };
    const QString contents = QStringLiteral("the user's words");
    for (const bool asNobody : {false, true}) {
        if (asNobody && ::geteuid() != 0)
            continue; // already an ordinary user
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                 | QFileDevice::ExeOther);
        const QString path = folder.filePath(QStringLiteral("letter.txt"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(contents.toUtf8());
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                        | QFileDevice::WriteOther);
        const QHash<QString, QString> results = probeConfinement(path, asNobody);
        const char *who = asNobody ? "as an ordinary user" : "as root";
        ASSERT_EQ(results.value(QStringLiteral("filter")), QStringLiteral("on")) << who;
        for (const auto &row : refused) {
            const QString result = results.value(QString::fromLatin1(row.call));
            EXPECT_FALSE(result.isEmpty()) << row.call << " not tried " << who;
            EXPECT_NE(result, QStringLiteral("allowed")) << row.call << " " << who;
            if (row.refusal != 0)
                EXPECT_EQ(result, QString::number(row.refusal)) << row.call << " " << who;
        }
        for (const char *call : {"self kill", "self prlimit64", "self getrlimit", "self setpriority",
                                 "self sched_setaffinity", "self thread name"})
            EXPECT_EQ(results.value(QString::fromLatin1(call)), QStringLiteral("allowed")) << call << " " << who;
        EXPECT_EQ(results.value(QStringLiteral("session")), QStringLiteral("own")) << who;
        EXPECT_EQ(results.value(QStringLiteral("network")), QStringLiteral("own")) << who;
        // The file is as it was: not emptied, moved, retagged or opened up.
        const QFileInfo after(path);
        EXPECT_EQ(after.size(), contents.toUtf8().size()) << who;
        EXPECT_FALSE(after.permissions() & QFileDevice::ExeOwner) << who;
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("letter.txt")})
            << who;
        // Where the kernel offers Landlock (this one's version is printed),
        // the reader cannot open the user's files by name at all.
        const int landlock = results.value(QStringLiteral("landlock")).toInt();
        std::printf("Landlock version %d %s\n", landlock, who);
        if (landlock > 0)
            EXPECT_EQ(results.value(QStringLiteral("open a user's file")), QString::number(EACCES)) << who;
    }
}

// The nice value of a session's scheduling group, read from its own
// /proc/self/autogroup ("/autogroup-12 nice 19"); -100 when unreadable.
// Only calls that are safe in a child forked from threads.
int ownGroupsNice()
{
    const int file = ::open("/proc/self/autogroup", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -100;
    char text[64] = {};
    const ssize_t length = ::read(file, text, sizeof text - 1);
    ::close(file);
    const char *number = length > 0 ? std::strstr(text, "nice ") : nullptr;
    if (!number)
        return -100;
    number += 5;
    const bool negative = *number == '-';
    int value = 0;
    for (const char *digit = number + negative; *digit >= '0' && *digit <= '9'; ++digit)
        value = value * 10 + (*digit - '0');
    return negative ? -value : value;
}

// A reader's session of its own is weighed by the kernel as a group of its
// own where it groups sessions: the group keeps the nice value the reader
// was started with, so that a reader below the window stays below it.
TEST(ReaderSandboxTest, AReadersOwnSessionKeepsItsNiceValue)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self/autogroup")))
        GTEST_SKIP() << "the kernel does not group sessions";
    for (const int nice : {getpriority(PRIO_PROCESS, 0), 19}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setpriority(PRIO_PROCESS, 0, nice);
            startOwnSession();
            ::_exit(::getsid(0) != ::getpid() ? 101 : ownGroupsNice() == nice ? 0 : 102);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 101) << "no session of its own";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "its group's nice value is not " << nice;
    }
}

TEST(ReaderProtocolTest, RequestsAndAnswersComeBackAsSent)
{
    ReadingRequest request;
    request.kind = ReadingKind::thumbnail;
    request.path = QStringLiteral("/home/me/Downloads/ünïcode name.pdf");
    request.category = 3;
    request.ext = QStringLiteral("pdf");
    request.size = 123456789;
    request.accurate = true;
    request.box = 256;
    request.scope = QStringList{QStringLiteral("/home/me/Downloads")};
    const std::optional<ReadingRequest> decoded = decodeRequest(encodeRequest(request));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->kind, request.kind);
    EXPECT_EQ(decoded->path, request.path);
    EXPECT_EQ(decoded->size, request.size);
    EXPECT_EQ(decoded->box, request.box);
    EXPECT_EQ(decoded->scope, request.scope);
    request.scope.reset();
    EXPECT_FALSE(decodeRequest(encodeRequest(request))->scope.has_value());

    QImage picture(30, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgba(10, 20, 30, 255));
    const std::optional<ReadingAnswer> answer = decodeAnswer(encodeAnswer({QStringLiteral("text"), {"a", "b"}, picture}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, QStringLiteral("text"));
    EXPECT_EQ(answer->labels, QStringList({"a", "b"}));
    EXPECT_EQ(answer->image, picture);
}

TEST(ReaderProtocolTest, AFileHandedOverWithARequestArrivesOpen)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("contents");
    file.flush();
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ASSERT_TRUE(writeFrame(ends[1], QByteArray("request"), int(file.handle())));
    Descriptor passed;
    EXPECT_EQ(readFrame(ends[0], 100, QDeadlineTimer(5000), &passed), QByteArray("request"));
    ASSERT_GE(passed.fd, 0);
    char read[8] = {};
    EXPECT_EQ(::pread(passed.fd, read, sizeof read, 0), 8);
    EXPECT_EQ(QByteArray(read, 8), QByteArray("contents"));
    // A frame read without asking for its descriptor leaves none open.
    ASSERT_TRUE(writeFrame(ends[1], QByteArray("again"), int(file.handle())));
    const int before = ::dup(0);
    ::close(before);
    EXPECT_TRUE(readFrame(ends[0], 100, QDeadlineTimer(5000)));
    const int after = ::dup(0);
    ::close(after);
    EXPECT_EQ(after, before) << "the descriptor that came along was kept";
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(ReaderProtocolTest, AnswersABrokenReaderCouldSendAreRefused)
{
    const QByteArray good = encodeAnswer({QStringLiteral("text"), {}, QImage(4, 4, QImage::Format_RGB32)});
    QByteArray hugeList = encodeAnswer({});
    // Count of labels, right after the mark and the empty text.
    hugeList.replace(8, 4, QByteArray("\xff\xff\xff\xf0", 4));
    QByteArray hugePicture = good;
    hugePicture.replace(good.size() - 64 - 12, 8, QByteArray("\x00\x01\x00\x00\x00\x01\x00\x00", 8));
    QByteArray strangeFormat = good;
    strangeFormat.replace(good.size() - 64 - 4, 4, QByteArray("\x00\x00\x00\x01", 4));
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut short", good.left(good.size() - 1)},
        {"trailing bytes", good + 'x'},
        {"another mark", QByteArray(1, 'x') + good.mid(1)},
        {"a list of billions", hugeList},
        {"a picture of billions of pixels", hugePicture},
        {"pixels in another form", strangeFormat},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(decodeAnswer(c.bytes)) << c.what;
    EXPECT_TRUE(decodeAnswer(good));
}

TEST(ReaderProtocolTest, AWaitInterruptedBySignalsStillEndsAtItsTime)
{
    // Signals that interrupt poll() without restarting it, every few
    // milliseconds for up to five seconds: a wait that began its time
    // anew after each would outlast them.
    struct sigaction action = {};
    action.sa_handler = [](int) {};
    struct sigaction previous;
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    std::atomic<bool> waiting{true};
    std::atomic<bool> signalling{true};
    const pthread_t waiter = ::pthread_self();
    std::thread signaller([&] {
        for (int i = 0; i < 1000 && waiting; ++i) {
            ::pthread_kill(waiter, SIGUSR1);
            std::this_thread::sleep_for(5ms);
        }
        signalling = false;
    });
    EXPECT_EQ(waitForFrame(ends[0], 200), FrameWait::timedOut);
    EXPECT_TRUE(signalling) << "the wait lasted as long as the signals";
    waiting = false;
    signaller.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(ReaderProtocolTest, AFrameThatClaimsTooMuchOrNeverEndsIsGivenUp)
{
    int claims[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, claims), 0);
    ASSERT_TRUE(writeFrame(claims[1], QByteArray(100, 'x')));
    EXPECT_FALSE(readFrame(claims[0], 99, QDeadlineTimer(1000)));
    ::close(claims[0]);
    ::close(claims[1]);

    int stalls[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, stalls), 0);
    ASSERT_EQ(::write(stalls[1], "\0\0\0\x10" "abc", 7), 7); // 16 bytes promised, 3 sent
    // The writing end stays open: only the deadline ends this read.
    EXPECT_FALSE(readFrame(stalls[0], 100, QDeadlineTimer(300)));
    ::close(stalls[1]);
    EXPECT_EQ(waitForFrame(stalls[0], 1000), FrameWait::closed);
    ::close(stalls[0]);
}

} // namespace
