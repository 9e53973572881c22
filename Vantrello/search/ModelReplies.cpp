/*
 * Turns the raw bytes of a model server's JSON answers into model names, yes-or-no findings, an
 * error text or a finished reply. The functions that take a body go through objectOf, so a body
 * that is not a JSON object reads as an empty one and a missing or mistyped field gives Qt's empty
 * default. The functions that take a QString match fixed phrases without regard to case, two of
 * them on text such as errorMessage returns. Nothing is kept between calls.
 */
#include "Vantrello/search/ModelReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ModelReplies {

namespace {

// A server's message is shown inside a sentence of ours: a page of it would
// bury that sentence.
constexpr qsizetype maxMessageLength = 300;

QJsonObject objectOf(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace

std::optional<QStringList> listedModels(const QByteArray &body)
{
    const QJsonObject object = objectOf(body);
    const QJsonValue data = object.value(QLatin1String("data"));
    // A missing key or a value of another type means this is no model list, which callers can tell
    // from a list with no models.
    if (!object.contains(QLatin1String("data")) || !(data.isArray() || data.isNull()))
        return std::nullopt;
    QStringList names;
    // A null turns into an empty array here, so the loop is skipped and an empty list comes back.
    for (const QJsonValue &model : data.toArray()) {
        const QString id = model.toObject().value(QLatin1String("id")).toString();
        if (!id.isEmpty())
            names.append(id);
    }
    return names;
}

bool listedByLlamaServer(const QByteArray &body)
{
    const QJsonArray data = objectOf(body).value(QLatin1String("data")).toArray();
    return !data.isEmpty()
           && data.first().toObject().value(QLatin1String("owned_by")).toString() == QLatin1String("llamacpp");
}

bool isEmbeddingModel(const QString &name)
{
    const QString lower = name.toLower();
    // The marks match anywhere in the name, but "bge" needs a "-" or ":" after it or must be the
    // whole name.
    for (const char *mark : {"embed", "bge-", "bge:", "minilm", "rerank"}) {
        if (lower.contains(QLatin1String(mark)))
            return true;
    }
    return lower == QLatin1String("bge");
}

bool isOllamaVersion(const QByteArray &body)
{
    return objectOf(body).value(QLatin1String("version")).isString();
}

QString errorMessage(const QByteArray &body)
{
    const QJsonValue error = objectOf(body).value(QLatin1String("error"));
    QString message = error.isString() ? error.toString()
                                       : error.toObject().value(QLatin1String("message")).toString();
    // White space is collapsed before measuring, so line breaks don't use up the limit. A 301-unit
    // message keeps 299 units plus the ellipsis, 300 in all.
    message = message.simplified();
    if (message.size() > maxMessageLength)
        message = message.left(maxMessageLength - 1) + QChar(0x2026);
    return message;
}

bool saysModelCannotChat(const QString &message)
{
    return message.contains(QLatin1String("does not support chat"), Qt::CaseInsensitive)
           || message.contains(QLatin1String("does not support generate"), Qt::CaseInsensitive);
}

bool saysContextIsFull(const QString &message)
{
    const QString lower = message.toLower();
    // "exceed" alone is too broad: "rate limit exceeded" stops here because it never mentions a
    // context.
    if (!lower.contains(QLatin1String("context")))
        return false;
    for (const char *mark : {"exceed", "maximum context", "context length", "context size", "context window",
                             "context is full", "context full"}) {
        if (lower.contains(QLatin1String(mark)))
            return true;
    }
    return false;
}

std::optional<Completion> completion(const QByteArray &body)
{
    const QJsonArray choices = objectOf(body).value(QLatin1String("choices")).toArray();
    if (choices.isEmpty())
        return std::nullopt;
    const QJsonObject choice = choices.first().toObject();
    const QJsonValue content = choice.value(QLatin1String("message")).toObject().value(QLatin1String("content"));
    // A null or missing content is no completion, while an empty string is one with empty text.
    if (!content.isString())
        return std::nullopt;
    return Completion{content.toString(),
                      choice.value(QLatin1String("finish_reason")).toString() == QLatin1String("length")};
}

} // namespace ModelReplies
