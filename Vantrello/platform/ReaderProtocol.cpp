/*
 * Turns requests and answers into byte strings and moves those over a socket as length-prefixed
 * frames. Sending runs from an encode function to writeFrame; receiving runs from readFrame, which
 * waits in waitForFrame before every recvmsg, to the matching decode function. The bytes carry no
 * field names, so each encode and decode pair must handle the same fields in the same order and
 * widths. Decoding gives a value only if the mark fits, the bounds hold and the bytes are used up
 * exactly. An open file's descriptor travels beside the header, outside the encoded request.
 */
#include "Vantrello/platform/ReaderProtocol.h"

#include "Vantrello/platform/WriteAll.h"

#include <QDataStream>
#include <QIODevice>

#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint32 kRequestMark = 0x56524551; // "VREQ"
constexpr quint32 kAnswerMark = 0x56414e53;  // "VANS"

// Pictures travel as 32-bit pixels in one of these two forms, row after row
// without padding.
bool isSentFormat(QImage::Format format)
{
    // Both forms take four bytes a pixel, which the width * 4 row sizes in putImage and takeImage
    // rely on.
    return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32;
}

QDataStream &setUp(QDataStream &stream)
{
    // Pinned so that both ends encode alike, whichever Qt each was built with.
    stream.setVersion(QDataStream::Qt_6_4);
    return stream;
}

// Whether a decoded stream was read to its end without a fault.
bool readCleanly(const QDataStream &stream)
{
    // Bytes left over make a message invalid too, so this has to be asked after the last field was
    // taken.
    return stream.status() == QDataStream::Ok && stream.atEnd();
}

void putImage(QDataStream &out, const QImage &image)
{
    // The product is taken in 64 bits so that it cannot overflow. 4096 × 4096 is just within the
    // bound; 16,384 × 8,192 goes out as three zeros, which takeImage reads as a null picture.
    if (image.isNull() || qint64(image.width()) * image.height() > kMaxAnswerPixels) {
        out << qint32(0) << qint32(0) << qint32(0);
        return;
    }
    const QImage sent = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                      : QImage::Format_RGB32);
    out << qint32(sent.width()) << qint32(sent.height()) << qint32(sent.format());
    const int rowBytes = sent.width() * 4;
    // Pixels are copied in the machine's own byte order, unlike the integers before them; both
    // ends run on one machine.
    for (int y = 0; y < sent.height(); ++y)
        out.writeRawData(reinterpret_cast<const char *>(sent.constScanLine(y)), rowBytes);
}

// Absent means malformed bytes; a null picture is a valid result and means that none was sent.
std::optional<QImage> takeImage(QDataStream &in)
{
    qint32 width = 0, height = 0, format = 0;
    in >> width >> height >> format;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    if (width == 0 && height == 0)
        return QImage();
    // Checked before anything is allocated, so a claimed size costs at most kMaxAnswerPixels * 4
    // bytes, 64 MiB.
    if (width <= 0 || height <= 0 || qint64(width) * height > kMaxAnswerPixels
        || !isSentFormat(QImage::Format(format)))
        return std::nullopt;
    QImage image(width, height, QImage::Format(format));
    if (image.isNull())
        return std::nullopt;
    const int rowBytes = width * 4;
    for (int y = 0; y < height; ++y) {
        if (in.readRawData(reinterpret_cast<char *>(image.scanLine(y)), rowBytes) != rowBytes)
            return std::nullopt;
    }
    return image;
}

// Lists are written as a count and their strings; read back one string at a
// time up to a bound (QDataStream's own list reading reserves whatever count
// it is given).
constexpr quint32 kMaxListLength = 4096;

// takeList accepts the result only up to kMaxListLength entries.
void putList(QDataStream &out, const QStringList &list)
{
    out << quint32(list.size());
    for (const QString &entry : list)
        out << entry;
}

// On false, `list` may already hold some entries; the decoders then drop the whole message.
bool takeList(QDataStream &in, QStringList &list)
{
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > kMaxListLength)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString entry;
        in >> entry;
        // Checked for each entry, so a count of 4096 followed by only two strings stops at the
        // third.
        if (in.status() != QDataStream::Ok)
            return false;
        list.append(entry);
    }
    return true;
}

// Keeps the first descriptor of a received message in `passed` (when
// given and still empty) and closes every other: a peer cannot leave
// descriptors behind in the receiver.
void takeDescriptors(msghdr &message, Descriptor *passed)
{
    for (cmsghdr *part = CMSG_FIRSTHDR(&message); part; part = CMSG_NXTHDR(&message, part)) {
        if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_RIGHTS)
            continue;
        // cmsg_len counts the header as well. With a 16-byte header, two descriptors give 24, and
        // (24 - 16) / 4 = 2.
        const size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            // Copied bytewise because CMSG_DATA need not be aligned for an int.
            std::memcpy(&fd, CMSG_DATA(part) + i * sizeof(int), sizeof fd);
            if (passed && passed->fd < 0)
                passed->fd = fd;
            else
                ::close(fd);
        }
    }
}

// Reads exactly `size` bytes before `deadline`, with the descriptors that
// come along (takeDescriptors).
bool readAll(int fd, char *data, qint64 size, QDeadlineTimer deadline, Descriptor *passed)
{
    while (size > 0) {
        // Each piece waits only for what remains until the deadline, so a peer sending byte by
        // byte cannot stretch it. Once it has passed the wait is 0, which still takes bytes that
        // have already arrived.
        if (waitForFrame(fd, deadline.isForever() ? -1 : int(std::min<qint64>(deadline.remainingTime(), INT_MAX)))
            != FrameWait::ready)
            return false;
        iovec part{data, size_t(size)};
        alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // Close-on-exec is set on arrival, leaving no moment in which a program started by another
        // thread could inherit the descriptor.
        const ssize_t n = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0)
            takeDescriptors(message, passed);
        // 0 means that the peer closed the stream before the message was complete.
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

ssize_t sendWithoutSignal(int to, const void *data, size_t size)
{
    return ::send(to, data, size, MSG_NOSIGNAL);
}

// Sends the first bytes of `data` with the descriptor `passed`, then the
// rest.
bool sendWithDescriptor(int fd, const char *data, size_t size, int passed)
{
    iovec part{const_cast<char *>(data), size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *descriptor = CMSG_FIRSTHDR(&message);
    descriptor->cmsg_level = SOL_SOCKET;
    descriptor->cmsg_type = SCM_RIGHTS;
    // The length leaves out the trailing padding that CMSG_SPACE adds to the buffer.
    descriptor->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(descriptor), &passed, sizeof passed);
    ssize_t sent;
    do
        sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent <= 0)
        return false;
    // The descriptor went with the first bytes, so the rest is sent plainly; another sendmsg with
    // it would pass it twice.
    return writeAll(fd, data + sent, size - size_t(sent), sendWithoutSignal);
}

} // namespace

QByteArray encodeRequest(const ReadingRequest &request)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    setUp(out) << kRequestMark << quint8(request.kind) << request.path << qint32(request.category) << request.ext
               << request.size << request.accurate << qint32(request.box) << request.scope.has_value();
    // Always written, so the layout stays fixed. The flag before it tells an absent scope
    // (anywhere) from an empty list.
    putList(out, request.scope.value_or(QStringList()));
    return bytes;
}

std::optional<ReadingRequest> decodeRequest(const QByteArray &bytes)
{
    QDataStream in(bytes);
    setUp(in);
    quint32 mark = 0;
    quint8 kind = 0;
    qint32 category = 0, box = 0;
    bool scoped = false;
    QStringList scope;
    ReadingRequest request;
    in >> mark >> kind >> request.path >> category >> request.ext >> request.size >> request.accurate >> box
        >> scoped;
    // takeList comes first because it consumes the last field, and only then can readCleanly judge
    // the end. The kind is checked before it is cast to the enum.
    if (!takeList(in, scope) || !readCleanly(in) || mark != kRequestMark
        || (kind != quint8(ReadingKind::text) && kind != quint8(ReadingKind::thumbnail)))
        return std::nullopt;
    request.kind = ReadingKind(kind);
    request.category = category;
    request.box = box;
    if (scoped)
        request.scope = scope;
    return request;
}

QByteArray encodeAnswer(const ReadingAnswer &answer)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    setUp(out) << kAnswerMark << answer.text;
    putList(out, answer.labels);
    putImage(out, answer.image);
    return bytes;
}

std::optional<ReadingAnswer> decodeAnswer(const QByteArray &bytes)
{
    QDataStream in(bytes);
    setUp(in);
    quint32 mark = 0;
    ReadingAnswer answer;
    in >> mark >> answer.text;
    if (in.status() != QDataStream::Ok || mark != kAnswerMark || !takeList(in, answer.labels))
        return std::nullopt;
    std::optional<QImage> image = takeImage(in);
    if (!image || !readCleanly(in))
        return std::nullopt;
    answer.image = std::move(*image);
    return answer;
}

bool writeFrame(int fd, const QByteArray &payload, int passed)
{
    if (payload.size() > UINT32_MAX)
        return false;
    const quint32 length = quint32(payload.size());
    // Highest byte first: a payload of 300 bytes gives 0, 0, 1, 44, which readFrame joins as 256 +
    // 44.
    const char header[4] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    // send() rather than write(): a reader gone mid-frame must give EPIPE,
    // not a SIGPIPE that ends the program.
    const bool headerSent = passed < 0 ? writeAll(fd, header, 4, sendWithoutSignal)
                                       : sendWithDescriptor(fd, header, 4, passed);
    return headerSent && writeAll(fd, payload.constData(), size_t(payload.size()), sendWithoutSignal);
}

FrameWait waitForFrame(int fd, int milliseconds)
{
    // An interrupted wait goes on for what is left of the time, not for all
    // of it again.
    const QDeadlineTimer deadline = milliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                     : QDeadlineTimer(milliseconds);
    pollfd watched{fd, POLLIN, 0};
    while (true) {
        const int n = ::poll(&watched, 1, deadline.isForever() ? -1 : int(deadline.remainingTime()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FrameWait::closed;
        if (n == 0)
            return FrameWait::timedOut;
        // Data left unread comes first; a hang-up with nothing left ends it.
        if (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // A peer may write its last frame and exit at once, so a hang-up can be reported while
            // that frame is still queued. For an invalid descriptor the ioctl fails, which counts
            // as closed.
            int unread = 0;
            if (::ioctl(fd, FIONREAD, &unread) != 0 || unread == 0)
                return FrameWait::closed;
        }
        return FrameWait::ready;
    }
}

// After an absent result the stream may stand in the middle of a frame, where the next call would
// take payload bytes for a header, so it cannot be used for further frames. `passed` may hold a
// descriptor even then.
std::optional<QByteArray> readFrame(int fd, qint64 maxBytes, QDeadlineTimer deadline, Descriptor *passed)
{
    uchar header[4];
    if (!readAll(fd, reinterpret_cast<char *>(header), 4, deadline, passed))
        return std::nullopt;
    // Widened before shifting, since a top byte of 128 or more would overflow an int.
    const qint64 length = qint64(header[0]) << 24 | qint64(header[1]) << 16 | qint64(header[2]) << 8 | header[3];
    if (length > maxBytes)
        return std::nullopt;
    // Allocated only once the length is known to be within the limit, and left unfilled because
    // readAll either writes every byte or the buffer is dropped.
    QByteArray payload(length, Qt::Uninitialized);
    if (!readAll(fd, payload.data(), length, deadline, passed))
        return std::nullopt;
    return payload;
}
