#pragma once

#include "Vantrello/platform/ReaderProtocol.h"

// The reader's work: answers requests read from the socket `fd`, one at a
// time (ReaderAnswers), until the program closes its end, a request is
// malformed, or no request has come for `idleMilliseconds` (an idle reader
// ends, and the program starts a new one when it needs one).
void serveRequests(int fd, int idleMilliseconds);
