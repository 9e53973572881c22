#pragma once

class QThreadPool;

// Puts the calling thread below the window, when it is a thread of `pool`
// (never a thread that only waits for one of the pool's tasks and runs it
// itself, as a future's wait may): a raised nice value, and the idle I/O
// class where the kernel offers it. Once per thread: a thread below the
// window stays there (without the right to raise priorities, it could not
// come back), so it must be one of a pool that only serves work nobody
// waits for.
void runBelowWindow(const QThreadPool &pool);

// Whether the calling thread was put below the window. The threads it starts
// inherit its level, so work of the window's level is not started from it.
bool runsBelowWindow();

// Makes every thread of Qt's global pool now, from the calling thread (the
// window's), and keeps them. Qt's painter and image code hand parts of a
// large image to that pool from whatever thread paints, and wait for them;
// a pool thread inherits the level of the thread that started it, so one
// first started by work below the window would stay below it, and the
// window's own painting would then wait for that thread to get the core.
// Main thread, before work below the window starts.
void keepToolkitPoolAtWindowLevel();
