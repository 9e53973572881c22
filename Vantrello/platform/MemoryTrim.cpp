#include "Vantrello/platform/MemoryTrim.h"

#include <malloc.h>

// mimalloc's, when the executable allocates with it (the program's own do;
// the reader keeps the C library's allocator).
extern "C" void mi_collect(bool force) __attribute__((weak));

namespace {

bool allocatesWithMimalloc()
{
    return mi_collect != nullptr;
}

} // namespace

void returnFreedMemory()
{
    if (allocatesWithMimalloc())
        mi_collect(true);
    else
        malloc_trim(0);
}

void keepFreedMemoryReturnable()
{
    // mimalloc gives back the pages it no longer uses by itself, a few
    // milliseconds after they were freed.
    if (allocatesWithMimalloc())
        return;
    constexpr int returnedFrom = 128 * 1024;
    mallopt(M_MXFAST, 0);
    // Either setting fixes both limits; blocks from the same size on get
    // pages of their own, unmapped when freed.
    mallopt(M_TRIM_THRESHOLD, returnedFrom);
    mallopt(M_MMAP_THRESHOLD, returnedFrom);
}
