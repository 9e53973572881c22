#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/SingleInstance.h"
#include "store/StoreFixture.h"
#include "support/RawConnect.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <cerrno>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

// A connection from a process of another user is refused by its peer
// credentials; making one needs a second account (or dropping privileges),
// which a test cannot do cheaply, so only the same-user path is run here.

namespace {

// Sends as a later launch would: from another thread, blocking, while this
// thread's event loop lets the running instance answer.
bool sendFromLaterLaunch(const QString &socketPath, const QStringList &arguments, int timeoutMs = 5000)
{
    QFuture<bool> sent = QtConcurrent::run([socketPath, arguments, timeoutMs] {
        return SingleInstance(socketPath).sendToPrimary(arguments, timeoutMs);
    });
    if (!QTest::qWaitFor([&sent] { return sent.isFinished(); }, timeoutMs + 10'000))
        return false;
    return sent.result();
}

// Writes raw bytes to the listener, as a misbehaving client would.
void sendRaw(const QString &socketPath, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(bytes);
    ASSERT_TRUE(socket.waitForBytesWritten(2000));
    socket.disconnectFromServer();
}

QByteArray framed(const QByteArray &payload)
{
    QByteArray message(4, '\0');
    qToBigEndian(quint32(payload.size()), message.data());
    return message + payload;
}

// Connections as an idle or stuck client leaves them: plain descriptors,
// each connected (a blocking connect waits until the listener takes it)
// from a thread of its own, while this thread's event loop lets the running
// instance accept. Closed when the object goes.
class RawConnections
{
public:
    RawConnections(const QString &socketPath, int count)
    {
        QFuture<std::vector<int>> opened =
            QtConcurrent::run([socketPath, count] { return connectRaw(socketPath, count); });
        // The listener takes one connection per turn of the event loop;
        // qWaitFor would sleep between turns.
        QDeadlineTimer deadline(60'000);
        while (!opened.isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (opened.isFinished())
            m_fds = opened.result();
    }
    ~RawConnections()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    RawConnections(const RawConnections &) = delete;
    RawConnections &operator=(const RawConnections &) = delete;

    int size() const { return int(m_fds.size()); }
    // Sends what the socket takes now; the listener may have closed it.
    void send(int index, const QByteArray &bytes)
    {
        ::send(m_fds[size_t(index)], bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    // How many of them the listener has closed (the client reads the end).
    int closedByListener() const
    {
        int closed = 0;
        for (int fd : m_fds) {
            // The end of the stream, or a reset where the listener closed
            // with bytes of ours unread.
            char byte;
            const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
            if (got == 0 || (got < 0 && errno == ECONNRESET))
                ++closed;
        }
        return closed;
    }

private:
    std::vector<int> m_fds;
};

// Room for `wanted` descriptors of our own beside those the test already
// uses, within what the system allows: the number that may be opened.
int roomForDescriptors(int wanted)
{
    rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return int(std::min<rlim_t>(rlim_t(wanted), limit.rlim_cur > 256 ? limit.rlim_cur - 256 : 0));
}

class SingleInstanceTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_socketPath = m_home.createDir(QStringLiteral("run")) + QStringLiteral("/vantrello.socket");
    }

    QString m_socketPath;
};

TEST_F(SingleInstanceTest, LaterLaunchHandsItsArgumentsToTheRunningOne)
{
    SingleInstance running(m_socketPath);
    ASSERT_TRUE(running.becomePrimary());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);

    SingleInstance later(m_socketPath);
    EXPECT_FALSE(later.becomePrimary());

    const QList<QStringList> messages = {
        {QStringLiteral("vantrello://search?q=invoices")},
        {},
        {QStringLiteral("vantrello://reveal?path=/a"), QStringLiteral("vantrello://cleanup")},
        // Text of any kind arrives as it was sent.
        {QStringLiteral("line\nbreak \u202E \"quoted\" \\ \u00e9\U0001F600"), QString(200'000, QLatin1Char('x'))},
    };
    for (const QStringList &message : messages) {
        ASSERT_TRUE(sendFromLaterLaunch(m_socketPath, message));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }));
        EXPECT_EQ(received.takeFirst().at(0).toStringList(), message);
    }

    // The socket is the owner's alone.
    const QFileInfo socket(m_socketPath);
    EXPECT_TRUE(socket.exists());
    EXPECT_FALSE(socket.permissions()
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                    | QFile::ExeOther));
}

TEST_F(SingleInstanceTest, MalformedMessagesAreDroppedAndTheListenerKeepsWorking)
{
    SingleInstance running(m_socketPath);
    ASSERT_TRUE(running.becomePrimary());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);

    const QList<QByteArray> garbage = {
        framed("not json"),
        framed("{\"a\": 1}"),
        framed("[\"text\", 3]"),
        QByteArray::fromHex("7fffffff") + "[]", // claims far more than allowed
        QByteArray("\x00\x00", 2),              // cut short
        framed("[\"cut short\"]").chopped(3),
    };
    for (const QByteArray &bytes : garbage)
        sendRaw(m_socketPath, bytes);

    ASSERT_TRUE(sendFromLaterLaunch(m_socketPath, {QStringLiteral("vantrello://cleanup")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }));
    settle(100);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().at(0).toStringList(), QStringList{QStringLiteral("vantrello://cleanup")});
}

TEST_F(SingleInstanceTest, NextLaunchBecomesTheRunningOneAfterTheFirstEnds)
{
    {
        SingleInstance first(m_socketPath);
        ASSERT_TRUE(first.becomePrimary());
    }
    // Nobody listens now: a hand-over fails instead of hanging.
    EXPECT_FALSE(SingleInstance(m_socketPath).sendToPrimary({}, 300));

    SingleInstance next(m_socketPath);
    ASSERT_TRUE(next.becomePrimary());
    QSignalSpy received(&next, &SingleInstance::argumentsReceived);
    ASSERT_TRUE(sendFromLaterLaunch(m_socketPath, {QStringLiteral("vantrello://")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }));
}

TEST_F(SingleInstanceTest, ForwardedLinksSteerTheRunningApplication)
{
    makeStore();
    AppState app(*m_defaults);
    int opened = 0;
    app.setOpenMainWindow([&] { ++opened; });
    Application application(*m_store, app);
    SingleInstance running(m_socketPath);
    ASSERT_TRUE(running.becomePrimary());
    QObject::connect(&running, &SingleInstance::argumentsReceived, &application, &Application::handleArguments);

    ASSERT_TRUE(sendFromLaterLaunch(m_socketPath, {QStringLiteral("vantrello://search?q=tax%202024")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 1; }));
    EXPECT_EQ(app.query(), QStringLiteral("tax 2024"));

    // A launch without links reopens the main window (none is visible here).
    ASSERT_TRUE(sendFromLaterLaunch(m_socketPath, {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 2; }));

    // Links of another scheme change nothing.
    ASSERT_TRUE(sendFromLaterLaunch(m_socketPath, {QStringLiteral("https://search?q=x")}));
    settle(200);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(app.query(), QStringLiteral("tax 2024"));
}

// 30,000 links in one valid message: the first maxLinksPerMessage reach
// the running application, the rest are dropped and counted, and the
// router gets them a few at a time, turn after turn of the event loop.
TEST_F(SingleInstanceTest, AFloodOfLinksInOneMessageIsCutAndHandedOnInSlices)
{
    makeStore();
    AppState app(*m_defaults);
    app.setOpenMainWindow([] {});
    Application application(*m_store, app);
    SingleInstance running(m_socketPath);
    ASSERT_TRUE(running.becomePrimary());
    QObject::connect(&running, &SingleInstance::argumentsReceived, &application, &Application::handleArguments);
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);

    QStringList links;
    for (int i = 0; i < 30'000; ++i)
        links.append(QStringLiteral("vantrello://search?q=%1").arg(i));
    ASSERT_LT(QJsonDocument(QJsonArray::fromStringList(links)).toJson(QJsonDocument::Compact).size(),
              SingleInstance::maxMessageBytes);
    // Every query the window was shown, with the turn it was set on.
    int turn = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, &turns, [&] { ++turn; });
    turns.start();
    QList<QPair<QString, int>> queries;
    QObject::connect(&app, &AppState::queryChanged, &app, [&] { queries.append({app.query(), turn}); });

    ASSERT_TRUE(sendFromLaterLaunch(m_socketPath, links));
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty() && application.links().pending() == 0; }));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().at(0).toStringList().size(), SingleInstance::maxLinksPerMessage);
    EXPECT_EQ(running.droppedLinks(), 30'000 - SingleInstance::maxLinksPerMessage);

    ASSERT_EQ(queries.size(), SingleInstance::maxLinksPerMessage);
    QSet<int> turnsUsed;
    for (int i = 0; i < queries.size(); ++i) {
        EXPECT_EQ(queries[i].first, QString::number(i));
        turnsUsed.insert(queries[i].second);
    }
    EXPECT_GE(turnsUsed.size(), SingleInstance::maxLinksPerMessage / DeepLinkQueue::linksPerTurn);
}

// A message over the size limit, really sent: its connection is closed
// without the rest being read, nothing is handed on, and the next launch
// is heard.
TEST_F(SingleInstanceTest, AMessageOverTheLimitClosesItsConnection)
{
    SingleInstance running(m_socketPath);
    ASSERT_TRUE(running.becomePrimary());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);

    QStringList links;
    while (links.size() * 40 < 2 * SingleInstance::maxMessageBytes)
        links.append(QStringLiteral("vantrello://search?q=%1-padding-padding").arg(links.size()));
    const QByteArray message = framed(QJsonDocument(QJsonArray::fromStringList(links)).toJson());
    ASSERT_GT(message.size(), SingleInstance::maxMessageBytes + 4);
    // A later launch refuses to send it at all.
    EXPECT_FALSE(SingleInstance(m_socketPath).sendToPrimary(links, 1000));

    RawConnections client(m_socketPath, 1);
    ASSERT_EQ(client.size(), 1);
    // The first bytes carry the length; the listener stops there.
    client.send(0, message.first(64 * 1024));
    ASSERT_TRUE(waitFor([&] { return client.closedByListener() == 1; }));
    EXPECT_EQ(running.openConnections(), 0);

    ASSERT_TRUE(sendFromLaterLaunch(m_socketPath, {QStringLiteral("vantrello://cleanup")}));
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.first().at(0).toStringList(), QStringList{QStringLiteral("vantrello://cleanup")});
}

// Thousands of connections that never send anything: a few dozen stay
// open, each further one taking the place of the oldest.
TEST_F(SingleInstanceTest, IdleConnectionsAreFewAndDoNotStay)
{
    const int count = roomForDescriptors(3000);
    ASSERT_GT(count, 100);
    SingleInstance::Limits limits;
    limits.readTimeoutMs = 60'000; // longer than the test: the cap alone acts
    SingleInstance running(m_socketPath, limits);
    ASSERT_TRUE(running.becomePrimary());

    RawConnections idle(m_socketPath, count);
    ASSERT_EQ(idle.size(), count);
    ASSERT_TRUE(waitFor([&] { return idle.closedByListener() == count - limits.maxConnections; }));
    EXPECT_EQ(running.openConnections(), limits.maxConnections);
}

TEST_F(SingleInstanceTest, ConnectionsWithoutAWholeMessageAreClosedAfterTheReadTimeout)
{
    SingleInstance::Limits limits;
    limits.readTimeoutMs = 300;
    SingleInstance running(m_socketPath, limits);
    ASSERT_TRUE(running.becomePrimary());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);

    RawConnections stuck(m_socketPath, 10);
    ASSERT_EQ(stuck.size(), 10);
    // One sends a length and part of the message, then stops.
    stuck.send(0, framed("[\"vantrello://cleanup\"]").first(10));
    ASSERT_TRUE(waitFor([&] { return stuck.closedByListener() == 10; }));
    EXPECT_EQ(running.openConnections(), 0);
    EXPECT_TRUE(received.isEmpty());

    ASSERT_TRUE(sendFromLaterLaunch(m_socketPath, {QStringLiteral("vantrello://cleanup")}));
    EXPECT_TRUE(waitFor([&] { return !received.isEmpty(); }));
}

// More connections held open by another program of the user than the
// program keeps: a launch still hands over its links, in place of the
// oldest idle connection.
TEST_F(SingleInstanceTest, IdleConnectionsNeverKeepALaunchOut)
{
    SingleInstance::Limits limits;
    limits.readTimeoutMs = 60'000; // longer than the test: only the cap acts
    SingleInstance running(m_socketPath, limits);
    ASSERT_TRUE(running.becomePrimary());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    constexpr int extra = 8;

    RawConnections idle(m_socketPath, limits.maxConnections + extra);
    ASSERT_EQ(idle.size(), limits.maxConnections + extra);
    ASSERT_TRUE(waitFor([&] { return idle.closedByListener() == extra; }));
    EXPECT_EQ(running.openConnections(), limits.maxConnections);

    const QStringList links{QStringLiteral("vantrello://search?q=kept")};
    ASSERT_TRUE(sendFromLaterLaunch(m_socketPath, links));
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.first().at(0).toStringList(), links);
    EXPECT_EQ(idle.closedByListener(), extra + 1);
}

// The connection of a launch closed before the running instance took its
// message (here by a listener that goes away, as one quitting does): the
// launch connects again and its links arrive once.
TEST_F(SingleInstanceTest, ALaunchWhoseMessageWasNotTakenSendsItAgain)
{
    SingleInstance running(m_socketPath);
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    QLocalServer leaving;
    ASSERT_TRUE(leaving.listen(m_socketPath));
    bool relisted = false;
    QObject::connect(&leaving, &QLocalServer::newConnection, &leaving, [&] {
        QLocalSocket *socket = leaving.nextPendingConnection();
        socket->abort();
        socket->deleteLater();
        leaving.close();
        relisted = running.becomePrimary();
    });

    const QStringList links{QStringLiteral("vantrello://cleanup")};
    ASSERT_TRUE(sendFromLaterLaunch(m_socketPath, links));
    EXPECT_TRUE(relisted);
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    settle(100);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().at(0).toStringList(), links);
}

} // namespace
