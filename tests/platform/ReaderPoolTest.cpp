// The reader pool against a stand-in reader (tools/fake_reader.cpp) that
// answers, hangs, crashes or answers nonsense; and the protocol's frames
// against what a broken or hostile reader could send.
#include "Vantrello/platform/ReaderPool.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class ReaderPoolTest : public ::testing::Test
{
protected:
    ReaderPool::Outcome readAs(const QByteArray &mode, ReaderPool &pool,
                               const CancellationToken &cancelled = CancellationToken())
    {
        qputenv("FAKE_READER_MODE", mode);
        ReadingRequest request;
        request.path = QStringLiteral("/nowhere");
        return pool.read(request, cancelled);
    }
    ~ReaderPoolTest() override { qunsetenv("FAKE_READER_MODE"); }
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
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(readAs(mode, pool).status, ReaderPool::Status::failed) << mode.constData();
        EXPECT_LT(clock.elapsed(), 500 + 3000) << mode.constData();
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

TEST_F(ReaderPoolTest, AReaderThatTakesMoreThanTheMemoryBudgetIsKilled)
{
    ReaderPool pool(QStringLiteral(VANTRELLO_TOOL_FAKE_READER));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(readAs("hog", pool).status, ReaderPool::Status::failed);
    // Killed on its way to 1 GB, long before the time limit.
    EXPECT_LT(clock.elapsed(), ReaderPool::kDefaultTimeLimit.count() / 2);
}

TEST_F(ReaderPoolTest, CancellingOrShuttingDownStopsAWaitingReadAtOnce)
{
    ReaderPool pool(QStringLiteral(VANTRELLO_TOOL_FAKE_READER));
    const CancellationToken cancelled;
    QFuture<ReaderPool::Outcome> waiting = QtConcurrent::run([&] { return readAs("hang", pool, cancelled); });
    std::this_thread::sleep_for(300ms); // the read is under way (a wait for nothing observable)
    QElapsedTimer clock;
    clock.start();
    cancelled.cancel();
    EXPECT_EQ(waiting.result().status, ReaderPool::Status::stopped);
    EXPECT_LT(clock.elapsed(), 1000);

    waiting = QtConcurrent::run([&] { return readAs("hang", pool); });
    std::this_thread::sleep_for(300ms);
    clock.restart();
    pool.shutDown();
    EXPECT_EQ(waiting.result().status, ReaderPool::Status::stopped);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(readAs("answer", pool).status, ReaderPool::Status::stopped) << "a read after shutting down";
}

// A reader may signal, limit or reprioritise only itself: a decoder taken
// over by a hostile file cannot reach the program or other processes.
TEST(ReaderSandboxTest, CallsOnAnotherProcessAreRefusedAndOnItselfAllowed)
{
    QProcess probe;
    probe.start(QStringLiteral(VANTRELLO_TOOL_SANDBOX_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(30'000));
    QHash<QString, QString> results;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const qsizetype space = line.lastIndexOf(' ');
        if (space > 0)
            results.insert(QString::fromLatin1(line.left(space)), QString::fromLatin1(line.mid(space + 1)));
    }
    const QString refused = QString::number(EPERM);
    for (const char *call : {"kill", "tgkill", "tkill", "rt_sigqueueinfo", "rt_tgsigqueueinfo", "pidfd_open",
                             "process_madvise", "prlimit64", "setpriority", "sched_setaffinity", "ioprio_set"})
        EXPECT_EQ(results.value(QString::fromLatin1(call)), refused) << call;
    for (const char *call :
         {"self kill", "self prlimit64", "self getrlimit", "self setpriority", "self sched_setaffinity"})
        EXPECT_EQ(results.value(QString::fromLatin1(call)), QStringLiteral("allowed")) << call;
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
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(readFrame(stalls[0], 100, QDeadlineTimer(300)));
    EXPECT_LT(clock.elapsed(), 2000);
    ::close(stalls[1]);
    EXPECT_EQ(waitForFrame(stalls[0], 1000), FrameWait::closed);
    ::close(stalls[0]);
}

} // namespace
