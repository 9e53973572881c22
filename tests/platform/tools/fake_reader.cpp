// Stands in for vantrello-reader in the reader pool's tests. Serves requests
// on descriptor 3 as the reader does, behaving as FAKE_READER_MODE says:
//   answer   answers every request with its own process id as the text
//   hang     never answers
//   crash    ends without answering
//   garbage  answers with a frame that is no answer
//   flood    answers with a frame claiming 4 GB
//   hog      takes ever more memory (up to 1 GB), never answering
//   heavy    takes 200 MB at once, never answering
//   once     answers the first request; ends at the next without answering
//            (an idle reader that decided to end just as a request came)
//   single   answers one request, then ends (as an idle reader does after
//            its minute without work)
#include "Vantrello/platform/ReaderProtocol.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <unistd.h>

int main()
{
    const QByteArray mode = qgetenv("FAKE_READER_MODE");
    int requests = 0;
    while (waitForFrame(3, -1) == FrameWait::ready) {
        if (!readFrame(3, kMaxRequestBytes))
            return 1;
        if (mode == "once" && ++requests > 1)
            return 0;
        if (mode == "hang") {
            while (true)
                ::pause();
        }
        if (mode == "hog") {
            std::vector<char *> taken;
            for (int i = 0; i < 64; ++i) {
                taken.push_back(static_cast<char *>(std::malloc(16 << 20)));
                std::memset(taken.back(), 1, 16 << 20);
                ::usleep(20'000);
            }
            while (true)
                ::pause();
        }
        if (mode == "heavy") {
            constexpr size_t kHeavy = size_t(200) << 20;
            std::memset(std::malloc(kHeavy), 1, kHeavy);
            while (true)
                ::pause();
        }
        if (mode == "crash")
            std::abort();
        if (mode == "garbage") {
            writeFrame(3, QByteArray(64, 'x'));
            continue;
        }
        if (mode == "flood") {
            ::write(3, "\xff\xff\xff\xff", 4);
            continue;
        }
        writeFrame(3, encodeAnswer({QString::number(::getpid()), {}, {}}));
        if (mode == "single")
            return 0;
    }
    return 0;
}
