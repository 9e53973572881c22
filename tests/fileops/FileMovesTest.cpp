#include "Vantrello/fileops/FreeName.h"
#include "Vantrello/platform/ExclusiveOutput.h"
#include "Vantrello/platform/FileMoves.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(FileMovesTest, FreeNames)
{
    TestDir dir;
    dir.createFile("Report.pdf");
    dir.createFile("README");
    dir.createFile("backup.tar.gz");
    dir.createDir("Photos");
    EXPECT_EQ(uniqueURL(dir.filePath("new.pdf")), dir.filePath("new.pdf"));
    EXPECT_EQ(uniqueURL(dir.filePath("Report.pdf")), dir.filePath("Report 2.pdf"));
    dir.createFile("Report 2.pdf");
    EXPECT_EQ(uniqueURL(dir.filePath("Report.pdf")), dir.filePath("Report 3.pdf"));
    EXPECT_EQ(uniqueURL(dir.filePath("README")), dir.filePath("README 2"));
    EXPECT_EQ(uniqueURL(dir.filePath("backup.tar.gz")), dir.filePath("backup.tar 2.gz"));
    EXPECT_EQ(uniqueURL(dir.filePath("Photos")), dir.filePath("Photos 2"));
    ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(dir.filePath("dangling")).constData()), 0);
    EXPECT_EQ(uniqueURL(dir.filePath("dangling")), dir.filePath("dangling 2"));
}

TEST(FileMovesTest, MovesNeverReplace)
{
    TestDir dir;
    const QString a = dir.createFile("a", "A");
    const QString b = dir.createFile("b", "B");
    EXPECT_EQ(moveWithoutReplacing(a, b).status, MoveStatus::targetExists);
    EXPECT_EQ(contents(b), "B");

    // A name taken between the check and the move: the next free name.
    int tries = 0;
    const Placed placed = placeAtFreeName(dir.filePath("c"), [&](const QString &target) {
        if (tries++ == 0)
            dir.createFile("c", "arrived meanwhile");
        return moveWithoutReplacing(a, target);
    });
    EXPECT_EQ(placed.result.status, MoveStatus::moved);
    EXPECT_EQ(placed.path, dir.filePath("c 2"));
    EXPECT_EQ(contents(dir.filePath("c")), "arrived meanwhile");
    EXPECT_EQ(contents(dir.filePath("c 2")), "A");
}

TEST(FileMovesTest, AcrossFileSystemsTheCopyIsCheckedAndAFailedCopyLeavesNothing)
{
    if (!QDir("/dev/shm").exists())
        GTEST_SKIP() << "no second file system";
    QTemporaryDir other(QStringLiteral("/dev/shm/vantrello-test-XXXXXX"));
    TestDir dir;
    const QByteArray bytes(300000, 'z');
    const QString source = dir.createFile("big.bin", bytes);
    const auto before = identityOf(source);
    const QString target = other.filePath("big.bin");
    ASSERT_EQ(moveWithoutReplacing(source, target).status, MoveStatus::moved);
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(contents(target), bytes);
    EXPECT_NE(identityOf(target)->device, before->device);

    // A full disk half-way: the partial copy goes, the source stays.
    const QString second = dir.createFile("second.bin", bytes);
    int calls = 0;
    const MoveResult full = copyFileExclusively(second, other.filePath("second.bin"),
                                                [&](int fd, const void *data, size_t size) -> ssize_t {
                                                    if (calls++ > 0) {
                                                        errno = ENOSPC;
                                                        return -1;
                                                    }
                                                    return ::write(fd, data, size / 2);
                                                });
    EXPECT_EQ(full.status, MoveStatus::failed);
    EXPECT_EQ(full.error, ENOSPC);
    EXPECT_FALSE(QFile::exists(other.filePath("second.bin")));
    EXPECT_EQ(contents(second), bytes);
}

TEST(FileMovesTest, AnUnpublishedOutputLeavesNoFile)
{
    TestDir dir;
    {
        ExclusiveOutput output(dir.path(), "half written");
        ASSERT_TRUE(output.isOpen());
        ASSERT_EQ(::write(output.fd(), "xx", 2), 2);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    dir.createFile("out.txt", "mine");
    ExclusiveOutput output(dir.path(), "out");
    EXPECT_EQ(output.publish(dir.filePath("out.txt")).status, MoveStatus::targetExists);
    EXPECT_EQ(contents(dir.filePath("out.txt")), "mine");
}

} // namespace
