// Stands in for vantrello-reader: answers every request on descriptor 3
// with 1,000,000 characters of text, as a reader taken over by its file
// might.
#include "Vantrello/platform/ReaderProtocol.h"

int main()
{
    while (waitForFrame(3, -1) == FrameWait::ready) {
        if (!readFrame(3, kMaxRequestBytes))
            return 1;
        writeFrame(3, encodeAnswer({QString(1'000'000, QLatin1Char('w')), {}, {}}));
    }
    return 0;
}
