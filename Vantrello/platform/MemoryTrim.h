#pragma once

// Hands the memory that the program has freed back to the system. With the
// C library's allocator, freed blocks stay in per-thread arenas for reuse,
// so after a whole library is replaced the old one would go on counting as
// the process's resident memory; mimalloc (the program's own executables
// allocate with it) gives back what it no longer uses by itself, and here
// collects at once what the threads freed. Takes a few milliseconds over a
// large heap: call it off the main thread, after large frees. Thread-safe.
void returnFreedMemory();

// Sets the C library's allocator up so that returnFreedMemory can hand back
// all that is free (nothing to set for mimalloc). By default small freed
// blocks wait unmerged in per-size lists, and a worker thread's arena keeps
// the free space at its end up to a limit that grows with the largest block
// ever freed (to 64 MiB per arena); returnFreedMemory merges the former into
// the latter but never shrinks that end, so every rescan would leave
// megabytes of the scan's freed temporaries resident. Here every freed block
// merges with its free neighbours at once, and an arena gives back its free
// end from 128 KiB on. Process-wide and idempotent; call it before large
// work starts.
void keepFreedMemoryReturnable();
