/*
 * Exercises quiet reading against real files, FIFOs, a device and links: what may be opened, how
 * much is read, and which trace it leaves. Each test builds its own tree in a TestDir and judges
 * the result by the bytes returned or, for a QuietFile, by isOpen() and error(), where 0 goes with
 * an open file and an errno value with a refusal.
 */
#include "Vantrello/platform/QuietFile.h"
#include "support/FifoWriter.h"
#include "support/TestDir.h"

#include <QFile>

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

TEST(QuietFile, ReadsUpToTheLimitAndLeavesTheAccessTimeAlone)
{
    TestDir dir;
    // A time in 2001 makes the check bite on a relatime mount too: there an ordinary read
    // refreshes an access time more than a day old.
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
    // Nobody holds the writing end, so a plain blocking open would wait here for ever.
    EXPECT_EQ(readFileQuietly(fifo, 100), std::nullopt) << "a FIFO must neither hang nor be read";
    EXPECT_EQ(readFileQuietly(dir.createDir("folder"), 100), std::nullopt);
    EXPECT_EQ(readFileQuietly(dir.filePath("missing"), 100), std::nullopt);
    // An ordinary open of this device succeeds, so the refusal has to come from its file type.
    const QuietFile device(QStringLiteral("/dev/zero"));
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.error(), EINVAL);
}

TEST(QuietFile, NeverWakesAFifosWriter)
{
    TestDir dir;
    FifoWriter fifo(dir.filePath("download.part"));
    ASSERT_TRUE(fifo.isValid());
    for (const FinalLink link : {FinalLink::follow, FinalLink::refuse}) {
        const QuietFile file(fifo.path(), link);
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.error(), EINVAL);
    }
    EXPECT_EQ(openQuietly(fifo.path()), -1);
    // Even a brief open for reading would show: it releases a writer blocked in its own open, and
    // closing again exposes that writer to SIGPIPE.
    EXPECT_TRUE(fifo.wasNeverOpened()) << "the writer was woken, or killed when we closed";
}

TEST(QuietFile, FollowsLinksOnlyWhenAskedAndStaysInsideItsScope)
{
    TestDir dir;
    const QString root = dir.createDir("Downloads");
    const QString outside = dir.createFile("Private/secret.txt", "secret");
    const QString inside = dir.createFile("Downloads/own.txt", "own");
    ASSERT_TRUE(makeLink(outside, dir.filePath("Downloads/passwd.txt")));
    ASSERT_TRUE(makeLink(inside, dir.filePath("Downloads/alias.txt")));
    ASSERT_TRUE(makeLink(dir.filePath("Private"), dir.filePath("Downloads/private")));
    dir.createFile("Real/kept.txt", "kept");
    ASSERT_TRUE(makeLink(dir.filePath("Real"), dir.filePath("Linked root")));
    // One root is itself a link, so its files must pass by either name; another does not exist and
    // must not spoil the rest.
    const ReadScope scope({root, dir.filePath("Linked root"), dir.filePath("Gone")});

    // EINVAL marks a final link that was refused, EACCES a file outside the scope. So passwd.txt
    // gives EINVAL under refuse, but EACCES under follow, since its target lies in Private. A
    // linked folder midway, as in private/secret.txt, is a matter for the scope, not for
    // FinalLink.
    const struct
    {
        const char *path;
        FinalLink link;
        bool opens;
        int error;
    } cases[] = {
        {"Downloads/own.txt", FinalLink::refuse, true, 0},
        {"Downloads/alias.txt", FinalLink::refuse, false, EINVAL},
        {"Downloads/alias.txt", FinalLink::follow, true, 0},
        {"Downloads/passwd.txt", FinalLink::refuse, false, EINVAL},
        {"Downloads/passwd.txt", FinalLink::follow, false, EACCES},
        {"Downloads/private/secret.txt", FinalLink::refuse, false, EACCES},
        {"Private/secret.txt", FinalLink::refuse, false, EACCES},
        {"Linked root/kept.txt", FinalLink::refuse, true, 0},
        {"Real/kept.txt", FinalLink::refuse, true, 0},
    };
    for (const auto &c : cases) {
        const QuietFile file(dir.filePath(QString::fromUtf8(c.path)), c.link, scope);
        EXPECT_EQ(file.isOpen(), c.opens) << c.path;
        EXPECT_EQ(file.error(), c.error) << c.path;
    }
    // Without a scope, anywhere.
    EXPECT_TRUE(QuietFile(dir.filePath("Private/secret.txt"), FinalLink::refuse).isOpen());
}

TEST(QuietFile, TellsTheApparentLengthOfASparseFile)
{
    TestDir dir;
    const QString path = dir.createFile("notes.txt", "x");
    // Growing the file by truncate leaves a hole that reads as zeros, so the four bytes read below
    // are 'x' and three zeros.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 300'000'000'000), 0);
    const QuietFile file(path);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.length(), 300'000'000'000);
    EXPECT_EQ(readFileQuietly(path, 4)->size(), 4);
}

} // namespace
