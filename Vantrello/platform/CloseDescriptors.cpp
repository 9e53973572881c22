#include "Vantrello/platform/CloseDescriptors.h"

#include <algorithm>
#include <unistd.h>

void closeDescriptors(int *begin, int *end)
{
    std::sort(begin, end);
    for (int *run = std::lower_bound(begin, end, 0); run != end;) {
        int *next = run + 1;
        while (next != end && *next == *(next - 1) + 1)
            ++next;
        // One at a time where a run is a single number, or where the system
        // has no call for a range.
        if (next - run == 1 || ::close_range(unsigned(*run), unsigned(*(next - 1)), 0) != 0) {
            for (int *fd = run; fd != next; ++fd)
                ::close(*fd);
        }
        run = next;
    }
}
