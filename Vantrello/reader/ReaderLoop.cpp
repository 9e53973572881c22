#include "Vantrello/reader/ReaderLoop.h"

#include "Vantrello/library/FileThumbnail.h"
#include "Vantrello/platform/ReaderSandbox.h"
#include "Vantrello/search/ReaderTextReading.h"

void serveRequests(int fd, int idleMilliseconds)
{
    while (waitForFrame(fd, idleMilliseconds) == FrameWait::ready) {
        const std::optional<QByteArray> frame = readFrame(fd, kMaxRequestBytes);
        const std::optional<ReadingRequest> request = frame ? decodeRequest(*frame) : std::nullopt;
        if (!request)
            return;
        allowNextRequestTime();
        if (!writeFrame(fd, encodeAnswer(answerRequest(*request))))
            return;
    }
}

ReadingAnswer answerRequest(const ReadingRequest &request)
{
    switch (request.kind) {
    case ReadingKind::text:
        return answerTextRequest(request);
    case ReadingKind::thumbnail:
        return {{}, {}, contentThumbnail(request.path, request.box)};
    }
    return {};
}
