/*
 * Answers reads from a JSON object in memory and touches the file behind it only when loading and
 * through the writer. A setter changes the object, hands the whole of it to the writer and then
 * signals, so a slot that reads the key back sees the new value. Each write's outcome returns as
 * an error number, which is turned into a sentence for the user and announced at the first of a
 * run of failures.
 */
#include "Vantrello/platform/Defaults.h"

#include "Vantrello/platform/DateCoding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>

namespace {

// The fixed reasons land in the middle of the sentence built below, so they start in lower case
// and carry no full stop.
QString writeErrorText(int error)
{
    QString reason;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        reason = QStringLiteral("the disk is full");
        break;
    case EROFS:
        reason = QStringLiteral("its disk is read-only");
        break;
    case EACCES:
    case EPERM:
        reason = QStringLiteral("you don't have permission to write to its folder");
        break;
    default:
        reason = qt_error_string(error);
        break;
    }
    return QStringLiteral("Vantrello couldn't save your settings: ") + reason
           + QStringLiteral(". Your changes stay in effect until you quit.");
}

} // namespace

Defaults &Defaults::shared()
{
    // Built by the first call, which also decides the thread that the store and its writer live
    // on.
    static Defaults instance(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + QStringLiteral("/Vantrello/defaults.json"));
    return instance;
}

Defaults::Defaults(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_writer(filePath)
{
    load();
    connect(&m_writer, &DefaultsWriter::written, this, &Defaults::written);
}

Defaults::~Defaults()
{
    // Flushing while all members are alive leaves the writer's own destructor nothing to report:
    // m_writeError is destroyed before m_writer, and written() uses it.
    flush();
}

void Defaults::load()
{
    QFile file(m_filePath);
    // A missing file is an ordinary first start: the store is empty and there is nothing to set
    // aside.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_writer.keepOldFileAside();
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // The second test catches valid JSON of another shape: [1] parses without error but is no
    // object.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        m_writer.keepOldFileAside();
        return;
    }
    m_values = document.object();
}

std::optional<QJsonValue> Defaults::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return it.value();
}

bool Defaults::boolValue(const QString &key, bool fallback) const
{
    const QJsonValue stored = m_values.value(key);
    return stored.isBool() ? stored.toBool() : fallback;
}

qint64 Defaults::integerValue(const QString &key, qint64 fallback) const
{
    const QJsonValue stored = m_values.value(key);
    // An assigned infinity would otherwise convert to an arbitrary integer.
    if (!stored.isDouble() || !std::isfinite(stored.toDouble()))
        return fallback;
    // 3.0 reads as 3, while 2.5 gives the fallback.
    return stored.toInteger(fallback);
}

double Defaults::doubleValue(const QString &key, double fallback) const
{
    const QJsonValue stored = m_values.value(key);
    if (!stored.isDouble() || !std::isfinite(stored.toDouble()))
        return fallback;
    return stored.toDouble();
}

QString Defaults::stringValue(const QString &key, const QString &fallback) const
{
    const QJsonValue stored = m_values.value(key);
    return stored.isString() ? stored.toString() : fallback;
}

QStringList Defaults::stringListValue(const QString &key) const
{
    const QJsonValue stored = m_values.value(key);
    if (!stored.isArray())
        return {};
    const QJsonArray array = stored.toArray();
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One element of another type voids the whole list, so ["a", 1] reads as empty rather than
        // as a shortened list.
        if (!element.isString())
            return {};
        list.append(element.toString());
    }
    return list;
}

std::optional<QDateTime> Defaults::dateValue(const QString &key) const
{
    const QJsonValue stored = m_values.value(key);
    if (!stored.isDouble())
        return std::nullopt;
    // 86400.0 reads as 2001-01-02 00:00:00 UTC; a number too large for a date comes back invalid
    // and counts as no value.
    const QDateTime date = dateFromReferenceSeconds(stored.toDouble());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void Defaults::setValue(const QString &key, const QJsonValue &value)
{
    if (value.isUndefined()) {
        remove(key);
        return;
    }
    const auto it = m_values.constFind(key);
    // Compared before the insert, which overwrites the old value and may invalidate the iterator.
    // A missing key differs from a stored null, so setting null on a new key counts as a change.
    const bool changed = it == m_values.constEnd() || it.value() != value;
    m_values.insert(key, value);
    m_writer.write(m_values);
    if (changed)
        Q_EMIT valueChanged(key);
}

bool Defaults::setDate(const QString &key, const QDateTime &date)
{
    if (!date.isValid())
        return false;
    setValue(key, referenceSeconds(date));
    return true;
}

void Defaults::remove(const QString &key)
{
    // Unlike setting an equal value, removing an absent key writes nothing.
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    m_writer.write(m_values);
    Q_EMIT valueChanged(key);
}

bool Defaults::flush()
{
    return m_writer.flush();
}

void Defaults::written(int error)
{
    // Taken before m_writeError is replaced. For the results ENOSPC, EROFS, 0, ENOSPC the signal
    // goes out at the first and the last; the second only updates the text.
    const bool failedBefore = !m_writeError.isEmpty();
    m_writeError = error == 0 ? QString() : writeErrorText(error);
    if (error != 0 && !failedBefore)
        Q_EMIT writeFailed(m_writeError);
}
