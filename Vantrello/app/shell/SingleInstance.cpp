#include "Vantrello/app/shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>

namespace {

bool peerIsSameUser(qintptr descriptor)
{
    struct ucred credentials = {};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 || getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
}

// What the running instance answers for a message it took.
constexpr char taken = '\x06';

QByteArray encode(const QStringList &arguments)
{
    const QByteArray payload = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    QByteArray message(4, '\0');
    qToBigEndian(quint32(payload.size()), message.data());
    return message + payload;
}

} // namespace

QString SingleInstance::defaultSocketPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/vantrello.socket");
    // Without a private runtime folder the shared temporary folder has to
    // do; the peer checks still keep other users out.
    return QDir::tempPath() + QStringLiteral("/vantrello-%1.socket").arg(geteuid());
}

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent)
    : SingleInstance(socketPath, Limits(), parent)
{
}

SingleInstance::SingleInstance(const QString &socketPath, Limits limits, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPath)
    , m_limits(limits)
    , m_lock(socketPath + QStringLiteral(".lock"))
{
    // Time never makes the lock stale: the instance keeps it for its whole
    // run. A lock whose owner process is gone is still taken over.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::becomePrimary()
{
    if (!m_lock.tryLock(0)) {
        // Only a lock held by a live instance means "hand over"; a runtime
        // folder we cannot write leaves this instance running on its own.
        return m_lock.error() != QLockFile::LockFailedError;
    }
    // A socket file left by an instance that died would block listening.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath))
        return true;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::sendToPrimary(const QStringList &arguments, int timeoutMs) const
{
    const QByteArray message = encode(arguments);
    if (message.size() - 4 > maxMessageBytes)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] { return int(std::clamp<qint64>(deadline.remainingTime(), 1, 500)); };
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(remaining())) {
            if (!peerIsSameUser(socket.socketDescriptor()))
                return false;
            socket.write(message);
            while (socket.bytesToWrite() > 0 && !deadline.hasExpired()) {
                if (!socket.waitForBytesWritten(remaining()))
                    break;
            }
            // The answer, or the end of the connection: the running
            // instance closed it without taking the message (it had no
            // room, or it was quitting), and the message goes again.
            while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState
                   && !deadline.hasExpired())
                socket.waitForReadyRead(remaining());
            if (socket.bytesAvailable() > 0)
                return socket.read(1) == QByteArray(1, taken);
        }
        socket.abort();
        // The running instance may hold the lock but not listen yet.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            close(socket);
            continue;
        }
        if (m_connections.size() >= m_limits.maxConnections && !m_connections.isEmpty())
            close(m_connections.takeFirst());
        m_connections.append(socket);
        // However the connection ends (message read, dropped, timed out or
        // closed by the client), its place is free again.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.removeOne(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Qt stops taking bytes from the system once a whole message could
        // be buffered: a client that sends on and on costs no more memory.
        socket->setReadBufferSize(4 + maxMessageBytes);
        QTimer::singleShot(m_limits.readTimeoutMs, socket, [socket] { close(socket); });
        read(socket);
    }
}

void SingleInstance::close(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

void SingleInstance::read(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    const QByteArray header = socket->peek(4);
    const quint32 length = qFromBigEndian<quint32>(header.constData());
    if (length > maxMessageBytes) {
        close(socket);
        return;
    }
    if (socket->bytesAvailable() < 4 + qint64(length))
        return;
    socket->skip(4);
    const QJsonDocument document = QJsonDocument::fromJson(socket->read(length));
    // One message per connection: whatever it was, the connection is done,
    // and no longer one that waits.
    m_connections.removeOne(socket);
    const QJsonArray values = document.array();
    const auto isText = [](const QJsonValue &value) { return value.isString(); };
    const bool wellFormed = document.isArray() && std::all_of(values.begin(), values.end(), isText);
    if (wellFormed)
        socket->write(QByteArray(1, taken));
    socket->disconnectFromServer();
    if (!wellFormed)
        return;
    // Each link is work for the window: one message brings at most so many.
    QStringList arguments;
    for (qsizetype i = 0; i < std::min(values.size(), maxLinksPerMessage); ++i)
        arguments.append(values[i].toString());
    m_droppedLinks += values.size() - arguments.size();
    Q_EMIT argumentsReceived(arguments);
}
