#include "Vantrello/app/shell/Quitting.h"

#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/ProcessExit.h"
#include "Vantrello/platform/ReaderPool.h"

namespace {

// Quitting ends the process within this time of the event loop stopping,
// whatever is still being read or decoded.
constexpr int kQuitMilliseconds = 1000;

} // namespace

bool finishBackgroundWork(LibraryStore &store, QDeadlineTimer deadline)
{
    // The cache gets most of the time: it holds the last seconds of reading.
    const bool written = store.textIndex().shutDown(deadline);
    return written && !deadline.hasExpired() && waitForBackgroundWork(deadline);
}

int endRun(LibraryStore &store, int code)
{
    // Whatever the readers are decoding is given up: the threads waiting for
    // them are free at once.
    ReaderPool::shared().shutDown();
    if (!finishBackgroundWork(store, QDeadlineTimer(kQuitMilliseconds)))
        exitAtOnce(code);
    return code;
}
