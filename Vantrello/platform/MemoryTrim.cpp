#include "Vantrello/platform/MemoryTrim.h"

#include <malloc.h>

void returnFreedMemory()
{
    malloc_trim(0);
}
