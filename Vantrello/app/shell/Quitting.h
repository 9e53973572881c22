#pragma once

#include <QDeadlineTimer>

class LibraryStore;

// The end of a run, once the event loop has stopped: text reading stops and
// what it took in is written, then the background work under way gets what
// is left of `deadline` to finish. True when none is left running; when some
// is (a scan, a decode, a hash of a large file), the caller ends the process
// at once (exitAtOnce) rather than wait for it in the thread pool's teardown,
// so quitting never waits for reading.
bool finishBackgroundWork(LibraryStore &store, QDeadlineTimer deadline);

// Ends the run whose event loop returned `code`: kills the reader processes
// (whatever they are decoding), then finishBackgroundWork with one second
// to spare, then returns `code` for main() to return, or ends the
// process at once with it when work is still running.
int endRun(LibraryStore &store, int code);
