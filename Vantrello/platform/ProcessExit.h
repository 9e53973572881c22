#pragma once

// Ends the process now with `code`, after flushing standard output and
// error: no destructors, no exit handlers, no waiting for threads. For
// quitting when background work would otherwise hold the process (and its
// bus name) for as long as that work takes; everything the program keeps
// on disk is written atomically or journalled, so nothing is left half
// written.
[[noreturn]] void exitAtOnce(int code);
