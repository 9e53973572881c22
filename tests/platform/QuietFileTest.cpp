#include "Vantrello/platform/QuietFile.h"
#include "support/TestDir.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

TEST(QuietFile, ReadsUpToTheLimitAndLeavesTheAccessTimeAlone)
{
    TestDir dir;
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1'000'000'000, Qt::UTC);
    const QString path = dir.createFile("a.txt", "hello world", old);

    EXPECT_EQ(readFileQuietly(path, 5), QByteArray("hello"));
    EXPECT_EQ(readFileQuietly(path, 1000), QByteArray("hello world"));

    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, old.toSecsSinceEpoch());
}

TEST(QuietFile, RefusesWhatIsNotARegularFile)
{
    TestDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(readFileQuietly(fifo, 100), std::nullopt) << "a FIFO must neither hang nor be read";
    EXPECT_EQ(readFileQuietly(dir.createDir("folder"), 100), std::nullopt);
    EXPECT_EQ(readFileQuietly(dir.filePath("missing"), 100), std::nullopt);
}

} // namespace
