#include "Vantrello/platform/DefaultsWriter.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/DataFiles.h"

#include <QJsonDocument>
#include <QtConcurrent/qtconcurrenttask.h>

#include <cerrno>
#include <utility>

namespace {

// 0, or the system's error number (EIO when the failing call left none).
int writeValues(const QString &filePath, const QJsonObject &values, bool keepAsideFirst)
{
    errno = 0;
    if (keepAsideFirst && !keepAside(filePath))
        return errno ? errno : EIO;
    int error = 0;
    if (writeFileAtomically(filePath, QJsonDocument(values).toJson(), &error))
        return 0;
    return error ? error : EIO;
}

} // namespace

DefaultsWriter::DefaultsWriter(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{
}

DefaultsWriter::~DefaultsWriter()
{
    flush();
}

void DefaultsWriter::write(const QJsonObject &values)
{
    if (m_writing)
        m_waiting = values;
    else
        start(values);
}

void DefaultsWriter::start(const QJsonObject &values)
{
    // The copy shares its data with the settings in memory until they
    // change; the worker's JSON and write cost the window nothing.
    constexpr TaskPriority priority = TaskPriority::UserInitiated;
    QThreadPool &pool = poolFor(priority);
    m_writing = new QFutureWatcher<int>(this);
    connect(m_writing, &QFutureWatcherBase::finished, this, &DefaultsWriter::finished);
    m_writing->setFuture(QtConcurrent::task([&pool, path = m_filePath, values, keepAsideFirst = m_keepAside] {
                             enterLevelOf(pool);
                             return writeValues(path, values, keepAsideFirst);
                         })
                             .onThreadPool(pool)
                             .withPriority(threadPoolPriority(priority))
                             .spawn());
}

void DefaultsWriter::finished()
{
    const int error = m_writing->result();
    m_writing->deleteLater();
    m_writing = nullptr;
    if (m_waiting)
        start(*std::exchange(m_waiting, std::nullopt));
    settle(error);
}

void DefaultsWriter::settle(int error)
{
    if (error == 0)
        m_keepAside = false;
    m_lastError = error;
    Q_EMIT written(error);
}

bool DefaultsWriter::flush()
{
    if (m_writing) {
        // Deleted rather than left to report: its report, if already posted,
        // goes with it.
        QFutureWatcher<int> *const writing = std::exchange(m_writing, nullptr);
        writing->waitForFinished();
        const int error = writing->result();
        delete writing;
        settle(error);
    }
    if (m_waiting)
        settle(writeValues(m_filePath, *std::exchange(m_waiting, std::nullopt), m_keepAside));
    return m_lastError == 0;
}
