#include "Vantrello/search/ChatStream.h"

#include "Vantrello/search/ModelReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One event of a chat stream is one piece of text with some fields around
// it; a line this long is not one.
constexpr qsizetype maxLineBytes = 256 * 1024;

} // namespace

QString ChatStream::feed(const QByteArray &piece)
{
    if (ended())
        return {};
    m_pending += piece;
    QString added;
    qsizetype start = 0;
    while (!ended()) {
        // Only the new bytes can end the line under way.
        const qsizetype end = m_pending.indexOf('\n', std::max(start, m_scanned));
        if (end < 0)
            break;
        m_sawLines = true;
        added += readLine(m_pending.mid(start, end - start));
        start = end + 1;
    }
    m_pending.remove(0, start);
    m_scanned = m_pending.size();
    if (!ended() && m_pending.size() > maxLineBytes)
        m_state = State::unreadable;
    return added;
}

QString ChatStream::readLine(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    // llama-server sends an error that comes up mid-stream on a line of its
    // own: "error: {…}".
    if (line.startsWith("error:")) {
        m_error = ModelReplies::errorMessage(line.mid(6).trimmed());
        m_state = State::failed;
        return {};
    }
    // Blank lines, comments, event names, ids and retry times carry nothing
    // of the reply; any other line is not an event stream at all.
    if (!line.startsWith("data:")) {
        const bool field = line.isEmpty() || line.startsWith(':') || line.startsWith("event:")
                           || line.startsWith("id:") || line.startsWith("retry:");
        if (!field)
            m_state = State::unreadable;
        return {};
    }
    const QByteArray data = line.mid(5).trimmed();
    if (data == "[DONE]") {
        m_state = State::finished;
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject()) {
        m_state = State::unreadable;
        return {};
    }
    const QJsonObject event = document.object();
    if (event.contains(QLatin1String("error"))) {
        m_error = ModelReplies::errorMessage(data);
        m_state = State::failed;
        return {};
    }
    // The servers' own counts: OpenAI's usage, llama.cpp's timings.
    const QJsonValue usage = event.value(QLatin1String("usage")).toObject().value(QLatin1String("completion_tokens"));
    const QJsonValue timings = event.value(QLatin1String("timings")).toObject().value(QLatin1String("predicted_n"));
    if (usage.isDouble())
        m_serverTokens = usage.toInt();
    else if (timings.isDouble())
        m_serverTokens = timings.toInt();
    const QJsonArray choices = event.value(QLatin1String("choices")).toArray();
    if (choices.isEmpty())
        return {};
    const QJsonObject choice = choices.first().toObject();
    const QString added = choice.value(QLatin1String("delta")).toObject().value(QLatin1String("content")).toString();
    m_text += added;
    if (!added.isEmpty())
        ++m_pieces;
    const QString reason = choice.value(QLatin1String("finish_reason")).toString();
    // A finish reason ends the reply as well as [DONE] does: what may follow
    // it (usage figures, timings) adds no text.
    if (reason == QLatin1String("length"))
        m_state = State::cutOff;
    else if (!reason.isEmpty())
        m_state = State::finished;
    return added;
}
