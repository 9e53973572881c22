#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/SingleInstance.h"
#include "store/StoreFixture.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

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

    const auto framed = [](const QByteArray &payload) {
        QByteArray message(4, '\0');
        qToBigEndian(quint32(payload.size()), message.data());
        return message + payload;
    };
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

} // namespace
