#pragma once

// Hands the memory that the program has freed back to the system. The
// allocator keeps freed blocks in per-thread arenas for reuse, so after a
// whole library is replaced the old one would go on counting as the
// process's resident memory. Takes a few milliseconds over a large heap:
// call it off the main thread, after large frees. Thread-safe.
void returnFreedMemory();
