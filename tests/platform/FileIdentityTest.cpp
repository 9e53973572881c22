#include "Vantrello/platform/FileIdentity.h"
#include "support/TestDir.h"

#include <QFile>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes `bytes` over the file in place and puts its modification time back,
// as `cp -p` or `touch -r` would after a rewrite.
void rewriteKeepingTimes(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before;
    ASSERT_EQ(::stat(name.constData(), &before), 0);
    const int fd = ::open(name.constData(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
}

TEST(FileIdentityTest, ARewriteWithItsLengthAndTimesPutBackIsAChange)
{
    TestDir dir;
    const QString path = dir.createFile("notes.txt", "first version");
    const std::optional<FileIdentity> found = identityOf(path);
    ASSERT_TRUE(found);
    EXPECT_TRUE(stillIdentical(path, *found));

    // The change time has a clock tick of its own: wait until it moves on.
    std::optional<FileIdentity> now;
    do {
        rewriteKeepingTimes(path, "other version");
        now = identityOf(path);
        ASSERT_TRUE(now);
    } while (now->changedNs == found->changedNs);

    EXPECT_EQ(now->length, found->length);
    EXPECT_EQ(now->modifiedNs, found->modifiedNs);
    EXPECT_FALSE(now->unchanged(*found));
    EXPECT_FALSE(stillIdentical(path, *found));
}

} // namespace
