#include "Vantrello/platform/MemoryTrim.h"

#include <malloc.h>

void returnFreedMemory()
{
    malloc_trim(0);
}

void keepFreedMemoryReturnable()
{
    constexpr int returnedFrom = 128 * 1024;
    mallopt(M_MXFAST, 0);
    // Either setting fixes both limits; blocks from the same size on get
    // pages of their own, unmapped when freed.
    mallopt(M_TRIM_THRESHOLD, returnedFrom);
    mallopt(M_MMAP_THRESHOLD, returnedFrom);
}
