#pragma once

// What the reader may open by name, where the kernel offers Landlock: the
// system folders its libraries read (programs' libraries and plug-ins,
// fonts, the recognition engine's language data, settings under /etc), its
// own /proc entries and the processor list, read-only; nothing of the
// user's (the program hands it each file already open). It also may not
// signal or reach processes outside it, nor connect to sockets.
//
// Returns the Landlock version the kernel offers, 0 when it offers none
// (an older kernel, or one built without it): the reader then can open, for
// reading only (its call filter), whatever its user can read.
//
// Needs no-new-privileges set first.
int restrictReaderFileAccess();
