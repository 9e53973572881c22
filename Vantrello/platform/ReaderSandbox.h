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

// What confineReader could set up on this system.
struct Confinement
{
    // The Landlock version that limits the reader's opens; 0: none.
    int landlockVersion = 0;
    // Whether the call filter holds.
    bool callFilter = false;
};

// Ends the reader with the program (also when `parent`, the program's
// process id, is already gone), takes it out of any terminal (its own
// session, standard input from /dev/null), makes it undumpable, caps its
// address space, takes away its network (its own empty network namespace
// where the system allows), limits what it may open by name to the
// system's read-only folders (ReaderFileAccess, where the kernel offers
// Landlock) and installs an allow-list of system calls
// (ReaderCallFilter): no sockets, new programs, processes, tracing, shared
// memory between processes, changes to files, opening for writing, or
// signals, limits, priorities or processor choices for any process but
// itself. What cannot be set up is skipped: the wall-clock limit and the
// address-space cap still hold.
Confinement confineReader(qint64 parent);

// Puts the calling process in a session of its own (which has no
// controlling terminal) that keeps the process's nice value: where the
// kernel schedules each session as a group of its own (autogroup), the new
// group gets that nice value too, since the group, not the process, is
// weighed against the program's own session. Part of confineReader.
void startOwnSession();

// Lets the next request use kReaderCpuSecondsPerRequest processor seconds
// more than the reader has used so far.
void allowNextRequestTime();
