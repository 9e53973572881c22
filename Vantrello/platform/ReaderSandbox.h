#pragma once

#include <QtGlobal>

// Confinement of a reader process (vantrello-reader), which decodes files
// that anyone may have put in the user's folders. Called by the reader on
// itself, first thing, single-threaded.

// The most address space a reader may map: a 16,384 × 8,192 picture and a
// recognition engine fit; a decoder asked for more gets an allocation
// failure instead of the machine's memory.
inline constexpr qint64 kReaderAddressSpace = qint64(1) << 30;

// Processor seconds one request may take in the reader before the system
// ends it; the program's own wall-clock limit normally ends it first.
inline constexpr int kReaderCpuSecondsPerRequest = 60;

// Ends the reader with the program (also when `parent`, the program's
// process id, is already gone), caps its address space, takes away its
// network (its own empty network namespace where the system allows) and
// installs a system-call filter where the kernel has one: no sockets, no
// new programs, no tracing, no changes to the file system's names, modes,
// times or attributes, no opening files for writing (its output is the
// descriptor it was given), no signals, limits, priorities or processor
// choices for any process but itself. What cannot be set up is skipped: the wall-clock
// limit and the address-space cap still hold.
void confineReader(qint64 parent);

// Lets the next request use kReaderCpuSecondsPerRequest processor seconds
// more than the reader has used so far.
void allowNextRequestTime();
