#include "Vantrello/search/TextCacheFile.h"

#include "Vantrello/platform/DateCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kModified = QStringLiteral("modified");
const QString kText = QStringLiteral("text");
const QString kLabels = QStringLiteral("labels");

std::optional<QStringList> decodeLabels(const QJsonArray &array)
{
    QStringList labels;
    labels.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isString())
            return std::nullopt;
        labels.append(value.toString());
    }
    return labels;
}

} // namespace

QByteArray encodeTextCache(const TextCache &cache)
{
    QJsonObject root;
    for (auto it = cache.cbegin(); it != cache.cend(); ++it) {
        QJsonObject entry{{kModified, referenceSeconds(it->modified)}, {kText, it->text}};
        if (it->labels)
            entry.insert(kLabels, QJsonArray::fromStringList(*it->labels));
        root.insert(it.key(), entry);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<TextCache> decodeTextCache(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    TextCache cache;
    cache.reserve(root.size());
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        if (!it->isObject())
            return std::nullopt;
        const QJsonObject entry = it->toObject();
        const QJsonValue modified = entry.value(kModified);
        const QJsonValue text = entry.value(kText);
        if (!modified.isDouble() || !text.isString())
            return std::nullopt;
        const QDateTime date = dateFromReferenceSeconds(modified.toDouble());
        if (!date.isValid())
            return std::nullopt;
        TextCacheEntry decoded{date, text.toString(), std::nullopt};
        const QJsonValue labels = entry.value(kLabels);
        if (labels.isArray()) {
            decoded.labels = decodeLabels(labels.toArray());
            if (!decoded.labels)
                return std::nullopt;
        } else if (!labels.isUndefined() && !labels.isNull()) {
            return std::nullopt;
        }
        cache.insert(it.key(), std::move(decoded));
    }
    return cache;
}
