// Calls received on the receiver's own thread keep being received after a
// very large one: the connection goes on reading once that call's message
// is let go of there. Without a bus nothing is received.
#include "Vantrello/platform/BusReceiver.h"

#include "support/PrivateBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kService = QStringLiteral("test.vantrello.Receiver");
const QString kPath = QStringLiteral("/receiver");
const QString kInterface = QStringLiteral("test.vantrello.Receiver");

// Keeps the last message it was given until told to let it go, on its own
// thread, as a call that is answered later does.
class HoldingAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "test.vantrello.Receiver")

public:
    explicit HoldingAdaptor(QObject *object)
        : QDBusAbstractAdaptor(object)
    {
    }

    void letGo() { m_held = QDBusMessage(); }

public Q_SLOTS:
    int Take(const QByteArray &first, const QByteArray &second, const QDBusMessage &message)
    {
        m_held = message;
        return int(first.size() + second.size());
    }
    int Ping() { return 1; }

private:
    QDBusMessage m_held;
};

TEST(BusReceiverTest, CallsAreReceivedAfterAMessageLargerThanTheConnectionReadsAheadWasLetGoOf)
{
    PrivateBus bus({QStringLiteral("receiver-server"), QStringLiteral("receiver-caller")});
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    BusReceiver receiver;
    auto *object = new QObject;
    auto *adaptor = new HoldingAdaptor(object);
    ASSERT_TRUE(receiver.publish(QDBusConnection::connectToBus(bus.address(), QStringLiteral("receiver-server")),
                                 kService, kPath, object));
    QDBusConnection caller = QDBusConnection::connectToBus(bus.address(), QStringLiteral("receiver-caller"));
    const auto call = [&](const QString &method, const QVariantList &arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        message.setArguments(arguments);
        QDBusPendingReply<int> reply = caller.asyncCall(message, 60'000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply.isFinished(); }, 60'000)) << qPrintable(method);
        return reply.isValid() ? reply.value() : -1;
    };

    // Larger than what a connection reads ahead by default (63 MiB), which
    // stops its reading until the message is let go of; in two arrays, as
    // one may hold at most 64 MiB.
    const QByteArray half(35'000'000, 'x');
    ASSERT_EQ(call(QStringLiteral("Take"), {half, half}), 2 * half.size());
    // Let go of on the receiver's thread, after the connection's own thread
    // is done with it: its answer came through that thread.
    QMetaObject::invokeMethod(adaptor, [adaptor] { adaptor->letGo(); }, Qt::BlockingQueuedConnection);
    EXPECT_EQ(call(QStringLiteral("Ping"), {}), 1);
}

// Without a bus the object is refused and destroyed at once, on the thread
// that offered it.
TEST(BusReceiverTest, AnObjectOfferedWithoutABusIsDestroyedAtOnce)
{
    BusReceiver receiver;
    QPointer<QObject> object = new QObject;
    new HoldingAdaptor(object);
    EXPECT_FALSE(receiver.publish(QDBusConnection(QStringLiteral("no-such-connection")), kService, kPath, object));
    EXPECT_TRUE(object.isNull());
}

} // namespace

#include "BusReceiverTest.moc"
