#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

// Writes `size` bytes to `fd` whole, going on after interruptions and short
// writes. False with errno set when a write fails (EIO when one wrote
// nothing). `write` stands in for ::write when given (a test's failing disk).
bool writeAll(int fd, const char *data, size_t size,
              const std::function<ssize_t(int fd, const void *data, size_t size)> &write = {});
