#pragma once

#include <QFutureWatcher>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

// Writes copies of the settings to their file away from the calling thread
// (the window's): each copy is turned into JSON and written atomically on a
// thread of the user's pool, at the window's priority. One write at a time,
// in the order handed over: a copy handed over while one is being written
// waits, replacing any copy that waited before it, so a burst of changes
// costs two writes and an older copy never lands after a newer one. Used on
// the thread it lives on.
class DefaultsWriter : public QObject
{
    Q_OBJECT

public:
    explicit DefaultsWriter(const QString &filePath, QObject *parent = nullptr);
    // Writes what is still waiting (flush()).
    ~DefaultsWriter() override;

    // Sets whatever stands at the file's path aside (keepAside) before the
    // next write, once: a file that could not be read must not be replaced.
    void keepOldFileAside() { m_keepAside = true; }

    // Has `values` written: now, when no write is under way, else after it.
    void write(const QJsonObject &values);

    // Waits for the write under way, then writes the copy still waiting on
    // this thread. True when the last write succeeded (the file holds the
    // last copy handed over). Never from a task of the pools.
    bool flush();

Q_SIGNALS:
    // After each write: 0 when it succeeded, else the system's error number.
    void written(int error);

private:
    void start(const QJsonObject &values);
    void finished();
    void settle(int error);

    QString m_filePath;
    bool m_keepAside = false;
    int m_lastError = 0;
    QFutureWatcher<int> *m_writing = nullptr; // the write under way
    std::optional<QJsonObject> m_waiting;
};
