#pragma once

#include <QList>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps the program to one running instance per user and hands a later
// launch's arguments (links, or none for "reopen") to the running one.
//
// The first instance holds a lock file and listens on a local socket beside
// it, both in the user's runtime folder. The socket file is reachable by
// the owner only, and each connection is checked to come from a process of
// the same user (SO_PEERCRED), so no other user can send links in; a later
// instance likewise checks that the listener belongs to its own user before
// it sends anything. A lock left by an instance that died is taken over.
//
// A message is a 4-byte big-endian length and a JSON array of strings of at
// most maxMessageBytes; anything else is dropped with its connection. The
// running instance answers a message it took with one byte before it closes
// the connection; a later launch whose connection closes without it sends
// again. Any program of the user can connect, so what one connection can
// cost is bounded: at most maxLinksPerMessage arguments of a message are
// handed on (the rest are dropped and counted), a connection that has not
// delivered its message within the read timeout is closed, and at most
// `maxConnections` are open at once. A further one takes the place of the
// oldest: a launch delivers its message at once, so the oldest is the one
// most likely idle, and connections held open by another program never
// keep the user's own launches out. Main thread only.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maxMessageBytes = 1 << 20;
    static constexpr qsizetype maxLinksPerMessage = 100;

    struct Limits
    {
        // A launch hands over its message within milliseconds; a connection
        // still without one after this long is stuck or idle.
        int readTimeoutMs = 5000;
        int maxConnections = 32;
    };

    // The program's socket path: "vantrello.socket" in the runtime folder
    // ($XDG_RUNTIME_DIR, which is private to the user), else a per-user name
    // in the temporary folder.
    static QString defaultSocketPath();

    // `socketPath`: where to listen; the lock file is the same path with ".lock".
    explicit SingleInstance(const QString &socketPath, QObject *parent = nullptr);
    SingleInstance(const QString &socketPath, Limits limits, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running instance when no other one holds the lock, and
    // listens. False when another instance runs (this one should hand over
    // and quit). When the lock is taken but listening fails, this instance
    // still runs, without hand-over.
    bool becomePrimary();

    // Sends the arguments to the running instance, retrying while it is
    // still starting or when it closed the connection without taking the
    // message, for up to `timeoutMs`. True once a listener of the same user
    // said it took the message.
    bool sendToPrimary(const QStringList &arguments, int timeoutMs = 5000) const;

    // Connections accepted and not yet closed.
    int openConnections() const { return int(m_connections.size()); }
    // Arguments dropped over maxLinksPerMessage since the start.
    qint64 droppedLinks() const { return m_droppedLinks; }

Q_SIGNALS:
    // A later launch of the same user asked for these arguments (empty: it
    // was started without any); at most maxLinksPerMessage of them.
    void argumentsReceived(const QStringList &arguments);

private:
    void accept();
    void read(QLocalSocket *socket);
    static void close(QLocalSocket *socket);

    QString m_socketPath;
    Limits m_limits;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    // Open connections, oldest first.
    QList<QLocalSocket *> m_connections;
    qint64 m_droppedLinks = 0;
};
