#pragma once

// The reader's system-call filter: an allow-list. Only the calls that the
// decoders, the recognition engine and the reader's message loop make are
// let through, most of them only with harmless arguments; any other call,
// including one added to the kernel after this was written, fails with
// EPERM. False when the filter could not be installed (a kernel without
// seccomp), in which case the reader runs with its other limits only.
//
// Needs no-new-privileges set first; applies to every thread started after.
bool installReaderCallFilter();
