#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO with a program writing into it, as a download tool or a shell
// redirect leaves one: the writer blocks in open() until a first reader
// comes, then writes "hello" and ends. Whoever opens the FIFO for reading
// wakes it; closing without reading what it writes kills it with SIGPIPE.
class FifoWriter
{
public:
    explicit FifoWriter(const QString &path)
        : m_path(path)
    {
        m_made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        if (m_made)
            m_writer.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf hello > \"$0\""), path});
    }
    ~FifoWriter()
    {
        if (m_writer.state() != QProcess::NotRunning) {
            m_writer.kill();
            m_writer.waitForFinished();
        }
    }
    FifoWriter(const FifoWriter &) = delete;
    FifoWriter &operator=(const FifoWriter &) = delete;

    bool isValid() { return m_made && m_writer.waitForStarted(); }
    const QString &path() const { return m_path; }

    // True when nobody has opened the FIFO for reading since it was made:
    // this reader is then the first, gets the whole greeting, and the writer
    // ends normally. Waits (up to 30 s) for the writer, never for a fixed
    // time.
    bool wasNeverOpened()
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        QByteArray received;
        const QDeadlineTimer deadline(30'000);
        while (received.size() < 5 && !deadline.hasExpired()) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
                break;
            char buffer[16];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received.append(buffer, n);
        }
        ::close(fd);
        return received == "hello" && m_writer.waitForFinished(30'000) && m_writer.exitStatus() == QProcess::NormalExit
            && m_writer.exitCode() == 0;
    }

private:
    QString m_path;
    bool m_made = false;
    QProcess m_writer;
};
