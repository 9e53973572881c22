#pragma once

// Closes the descriptors in [begin, end), which the calling thread opened and
// still holds (-1 for none; the range is reordered). A run of consecutive
// numbers goes with one call: every number in such a run is one of them, so
// no other thread's descriptor is ever closed, and the numbers are mostly
// consecutive when they were opened one after the other, since the system
// gives out the lowest free number.
void closeDescriptors(int *begin, int *end);
