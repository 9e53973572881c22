/*
 * Flushes stdio by hand because _exit() skips that step.
 */
#include "Vantrello/platform/ProcessExit.h"

#include <cstdio>
#include <unistd.h>

void exitAtOnce(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}
