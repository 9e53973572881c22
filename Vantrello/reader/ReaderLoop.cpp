/*
 * Runs a strict cycle of wait, read, decode, answer and write on one socket, and ends at the first
 * of these steps that fails.
 */
#include "Vantrello/reader/ReaderLoop.h"

#include "Vantrello/platform/ReaderSandbox.h"
#include "Vantrello/reader/ReaderAnswers.h"

void serveRequests(int fd, int idleMilliseconds)
{
    while (waitForFrame(fd, idleMilliseconds) == FrameWait::ready) {
        Descriptor file;
        const std::optional<QByteArray> frame = readFrame(fd, kMaxRequestBytes, QDeadlineTimer::Forever, &file);
        const std::optional<ReadingRequest> request = frame ? decodeRequest(*frame) : std::nullopt;
        if (!request)
            return;
        allowNextRequestTime();
        // answerRequest takes over the descriptor and closes it, so `file` gives it up first.
        const int handed = file.fd;
        file.fd = -1;
        if (!writeFrame(fd, encodeAnswer(answerRequest(*request, handed))))
            return;
    }
}
