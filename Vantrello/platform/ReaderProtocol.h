#pragma once

#include "Vantrello/platform/Descriptor.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

// What the program asks of a reader process (vantrello-reader) and what it
// answers. The reader decodes the user's files, any of which may be made to
// hurt a decoder, so the program trusts nothing that comes back: every
// message travels as one frame (a 4-byte length, then that many bytes) no
// longer than its kind's limit, and is decoded within those bytes.
//
// One request at a time per reader: the program writes a request frame, the
// reader answers with one answer frame. A request for a user's file comes
// with the file itself, open for reading (a descriptor passed over the
// socket): the reader needs no access to the user's folders.

enum class ReadingKind : quint8 {
    // The text (and labels) of a file of the library.
    text = 1,
    // A picture of an image's or a PDF's contents fitting a square box.
    thumbnail = 2,
};

struct ReadingRequest
{
    ReadingKind kind = ReadingKind::text;
    QString path;
    // Text: the file's record as listed (its category as the library
    // numbers it, extension and size) and whether to recognise accurately.
    int category = 0;
    QString ext;
    qint64 size = 0;
    bool accurate = false;
    // Thumbnail: the box's side in pixels.
    int box = 0;
    // Folders the file's real path must lie inside; absent: anywhere.
    std::optional<QStringList> scope;
};

struct ReadingAnswer
{
    QString text;
    QStringList labels;
    // Thumbnail: the picture, null when none could be made.
    QImage image;
};

// The largest request and answer frames. An answer holds at most 20,000
// characters of text or one picture of kMaxAnswerPixels.
inline constexpr qint64 kMaxRequestBytes = 1 << 20;
inline constexpr qint64 kMaxAnswerPixels = 4096 * 4096;
inline constexpr qint64 kMaxAnswerBytes = kMaxAnswerPixels * 4 + (1 << 20);

QByteArray encodeRequest(const ReadingRequest &request);
std::optional<ReadingRequest> decodeRequest(const QByteArray &bytes);

// A picture larger than kMaxAnswerPixels is sent as a null one.
QByteArray encodeAnswer(const ReadingAnswer &answer);
std::optional<ReadingAnswer> decodeAnswer(const QByteArray &bytes);

// Frames over a blocking stream socket (a socket pair's end). Writing never
// raises SIGPIPE; false when the peer is gone. `passed`, when not -1, is a
// descriptor sent along with the frame (the receiver gets its own copy).
bool writeFrame(int fd, const QByteArray &payload, int passed = -1);

enum class FrameWait { ready, timedOut, closed };
// Waits until the descriptor can be read, at most `milliseconds` (-1: for
// ever); `closed` when the peer has gone and nothing is left to read.
FrameWait waitForFrame(int fd, int milliseconds);
// Reads one whole frame; absent when the stream ends or breaks first, the
// frame claims more than `maxBytes`, or it is not complete by `deadline`.
// The descriptor sent along with the frame goes to `passed` when given;
// any other descriptor that arrives is closed.
std::optional<QByteArray> readFrame(int fd, qint64 maxBytes, QDeadlineTimer deadline = QDeadlineTimer::Forever,
                                    Descriptor *passed = nullptr);
