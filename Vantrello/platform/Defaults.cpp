#include "Vantrello/platform/Defaults.h"

#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/DateCoding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cmath>

Defaults &Defaults::shared()
{
    static Defaults instance(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + QStringLiteral("/Vantrello/defaults.json"));
    return instance;
}

Defaults::Defaults(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    load();
}

void Defaults::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadableFile = true;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        m_unreadableFile = true;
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
    const QDateTime date = dateFromReferenceSeconds(stored.toDouble());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool Defaults::setValue(const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        return remove(key);
    const auto it = m_values.constFind(key);
    const bool changed = it == m_values.constEnd() || it.value() != value;
    m_values.insert(key, value);
    const bool written = write();
    if (changed)
        Q_EMIT valueChanged(key);
    return written;
}

bool Defaults::setDate(const QString &key, const QDateTime &date)
{
    if (!date.isValid())
        return false;
    return setValue(key, referenceSeconds(date));
}

bool Defaults::remove(const QString &key)
{
    if (!m_values.contains(key))
        return true;
    m_values.remove(key);
    const bool written = write();
    Q_EMIT valueChanged(key);
    return written;
}

bool Defaults::write()
{
    if (m_unreadableFile) {
        if (!keepAside(m_filePath))
            return false;
        m_unreadableFile = false;
    }
    return writeFileAtomically(m_filePath, QJsonDocument(m_values).toJson());
}
