/*
 * Repeats the write until no bytes remain, advancing by what each call took.
 */
#include "Vantrello/platform/WriteAll.h"

#include <cerrno>
#include <unistd.h>

bool writeAll(int fd, const char *data, size_t size,
              const std::function<ssize_t(int fd, const void *data, size_t size)> &write)
{
    while (size > 0) {
        const ssize_t n = write ? write(fd, data, size) : ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, and retrying it could loop forever.
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}
