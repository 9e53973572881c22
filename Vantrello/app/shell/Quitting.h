#pragma once

#include <QDeadlineTimer>

#include <chrono>
#include <functional>

class LibraryStore;
class OperationsUnderWay;

// The longest quitting waits for operations on the user's files to finish
// the file each is at.
inline constexpr std::chrono::milliseconds kOperationsQuitWait{4000};

// Quitting as the user asks it (Quit, Ctrl+Q, the tray's Quit): every
// operation on the user's files under way is asked to stop after the file it
// is at; while they finish, for at most `limit`, a small window says so and
// the event loop runs on (every window keeps painting). Then what they left
// undone is stored for the next start (storeQuitSummaries) and `quit` runs.
// Without operations under way `quit` runs at once. A second call while
// waiting does nothing. Main thread.
void quitWhenOperationsSettle(OperationsUnderWay &operations, const std::function<void()> &quit,
                              std::chrono::milliseconds limit = kOperationsQuitWait);

// quitWhenOperationsSettle over the program's operations, then
// QApplication::quit, for the Quit command, the tray's Quit and a quit asked
// from outside the program (the desktop session ending, Ctrl+C in a
// terminal, `kill`): every window is asked to close, but one that will not
// (the welcome sheet, which the user cannot dismiss) does not keep the
// program running.
void quitVantrello();

// The end of a run, once the event loop has stopped: text reading stops and
// what it took in is written, then the background work under way gets what
// is left of `deadline` to finish. True when none is left running; when some
// is (a scan, a decode, a hash of a large file), the caller ends the process
// at once (exitAtOnce) rather than wait for it in the thread pool's teardown,
// so quitting never waits for reading.
bool finishBackgroundWork(LibraryStore &store, QDeadlineTimer deadline);

// Ends the run whose event loop returned `code`: operations on the user's
// files still under way (the run ended some other way than quitVantrello)
// are asked to stop and what they left undone is stored; the settings'
// last write is waited for (Defaults::flush); the reader
// processes are killed (whatever they are decoding); then
// finishBackgroundWork with one second to spare, then returns `code` for
// main() to return, or ends the process at once with it when work is still
// running.
int endRun(LibraryStore &store, int code);
