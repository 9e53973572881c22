#include "Vantrello/platform/CloseDescriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

int openNull()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Runs of consecutive numbers, lone numbers and -1 entries, given out of
// order: every listed descriptor is closed, and those between the runs,
// which the caller does not hold, stay open.
TEST(CloseDescriptorsTest, ClosesExactlyTheGivenDescriptors)
{
    std::vector<int> opened;
    for (int i = 0; i < 12; ++i) {
        opened.push_back(openNull());
        ASSERT_GE(opened.back(), 0);
    }
    // Kept open: the 4th and the 9th, which sit inside the numbers closed.
    const std::vector<int> kept{opened[3], opened[8]};
    std::vector<int> given{opened[10], -1, opened[0], opened[2], opened[1], -1, opened[4],
                           opened[11], opened[6], opened[5], opened[7], opened[9]};
    closeDescriptors(given.data(), given.data() + given.size());

    for (int fd : opened) {
        const bool shouldBeOpen = fd == kept[0] || fd == kept[1];
        EXPECT_EQ(isOpen(fd), shouldBeOpen) << "descriptor " << fd;
    }
    for (int fd : kept)
        ::close(fd);
}

TEST(CloseDescriptorsTest, NothingToCloseIsFine)
{
    std::vector<int> none{-1, -1};
    closeDescriptors(none.data(), none.data() + none.size());
    closeDescriptors(none.data(), none.data());
    const int fd = openNull();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(isOpen(fd));
    ::close(fd);
}

} // namespace
