#pragma once

#include "Vantrello/platform/DefaultsWriter.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The user's settings: one JSON object in a file, read once when the store is
// made and written again, atomically, after every setter: the setter hands a
// copy of the whole object to a writer that writes it on another thread
// (DefaultsWriter), so a large setting (a shelf of thousands of files) never
// holds up the window. A burst of changes ends with the newest values in the
// file; flush() waits for them, and quitting calls it. JSON keeps a stored
// number a number and a stored string a string.
//
// Reads come from the in-memory copy, which is the source of truth for the
// session. A stored value of the wrong type reads as the caller's fallback.
// A stored number that is not finite reads as the fallback; any other number
// reads as stored (readers bound what they draw with it themselves). A
// file that cannot be read as a JSON object reads as empty and is renamed to
// "<file>.corrupt" (or "<file>.corrupt.<n>" when that exists) before the first
// write, so it is never overwritten.
//
// The file is mode 0600; a folder made for it is mode 0700. A store that
// goes writes what was set before it goes.
//
// Not thread-safe: use it on the thread it lives on (the main thread).
class Defaults : public QObject
{
    Q_OBJECT

public:
    // The process-wide store, over $XDG_CONFIG_HOME/Vantrello/defaults.json
    // (the location resolved at first use). Make the first call on the main
    // thread.
    static Defaults &shared();

    explicit Defaults(const QString &filePath, QObject *parent = nullptr);
    // Writes what was set and not yet written (flush()).
    ~Defaults() override;

    QString filePath() const { return m_filePath; }

    // The stored value; nullopt when the key has none.
    std::optional<QJsonValue> value(const QString &key) const;

    bool boolValue(const QString &key, bool fallback) const;
    // A stored number with a fraction, or beyond the range of qint64, reads as
    // the fallback (a kept number beyond its range reads as its nearer end).
    qint64 integerValue(const QString &key, qint64 fallback) const;
    // A value that is not a finite number reads as the fallback.
    double doubleValue(const QString &key, double fallback) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    // Empty unless the stored value is an array of strings only.
    QStringList stringListValue(const QString &key) const;
    // Dates are stored as seconds since 2001-01-01 00:00:00 UTC (DateCoding).
    std::optional<QDateTime> dateValue(const QString &key) const;

    // The setters change the value in memory, then have the file written,
    // also when the value is the one already stored (every assignment of a
    // setting is stored, so a file removed meanwhile comes back whole). A
    // write that fails leaves the file as it was (writeFailed); the new value
    // still holds in memory and goes to the file with the next successful
    // write. Setting an undefined QJsonValue removes the key.
    void setValue(const QString &key, const QJsonValue &value);
    // An invalid date changes nothing and returns false.
    bool setDate(const QString &key, const QDateTime &date);
    void remove(const QString &key);

    // Waits until every value set so far has been written, or its write
    // failed; true when the file holds the values in memory. On the thread
    // the store lives on.
    bool flush();

    // Why the last write failed, in the user's words; empty when it
    // succeeded (or nothing was written yet).
    QString writeError() const { return m_writeError; }

Q_SIGNALS:
    // After a setter changed the stored value of `key` (not when it set the
    // same value again).
    void valueChanged(const QString &key);
    // When a write fails after a successful one (or as the first): once for
    // a run of failed writes, with writeError().
    void writeFailed(const QString &message);

private:
    void load();
    void written(int error);

    QString m_filePath;
    QJsonObject m_values;
    DefaultsWriter m_writer;
    QString m_writeError;
};
