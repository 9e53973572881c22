#pragma once

#include <chrono>
#include <functional>

// Runs `work` as a task of the global thread pool narrowed to one thread, as
// on a one-core machine, and tells whether it finished within `timeout`.
// Work that waits for the pool from inside it never finishes there. The
// pool's size is then restored, which may let it end; work stuck even so
// ends the test program with a message, so a failing test never hangs.
bool finishesOnOnePoolThread(const std::function<void()> &work, std::chrono::milliseconds timeout);
