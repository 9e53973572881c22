#pragma once

#include <QByteArray>
#include <QString>

// Reads a streamed chat completion: the server-sent events of an
// OpenAI-compatible server ("data: {…}" lines, each a piece of the reply,
// ending with "data: [DONE]"). Feed it the body as it arrives. A line
// longer than any event of a reply makes the stream unreadable rather than
// growing without end, and so does a line that is no field of an event
// stream (a page of HTML, a log). Plain value; any one thread.
class ChatStream
{
public:
    enum class State {
        writing,    // no end seen yet
        finished,   // the model said it was done ("stop" or [DONE])
        cutOff,     // the model stopped at the token limit ("length")
        failed,     // the server sent an error instead of more text
        unreadable, // not a stream of chat events
    };

    // Reads `piece`; returns the text that it added to the reply (often
    // empty). Pieces after the end are ignored.
    QString feed(const QByteArray &piece);

    State state() const { return m_state; }
    bool ended() const { return m_state != State::writing; }
    // The reply as written so far.
    const QString &text() const { return m_text; }
    // Whether any whole line came: a body without one is no event stream.
    bool sawLines() const { return m_sawLines; }
    // How many tokens the model wrote: the server's own count when it gave
    // one, else the pieces of text that came (servers send about one token
    // per piece).
    int writtenTokens() const { return m_serverTokens >= 0 ? m_serverTokens : m_pieces; }
    // failed: the server's own words (possibly empty).
    const QString &error() const { return m_error; }

private:
    QString readLine(QByteArray line);

    QByteArray m_pending;
    qsizetype m_scanned = 0; // m_pending holds no line break before this
    QString m_text;
    QString m_error;
    State m_state = State::writing;
    bool m_sawLines = false;
    int m_pieces = 0;
    int m_serverTokens = -1;
};
