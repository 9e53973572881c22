/*
 * Checks moves that must never overwrite a file, the choice of free names, and output files that
 * appear only once published. Most tests build files in a TestDir, call moveWithoutReplacing, then
 * compare the returned status with the contents and listings of both folders. Tests that cross
 * file systems get their second folder from otherFileSystem and skip when it returns null.
 * CrossDeviceSteps replaces single steps of such a move, such as writing or setting an attribute,
 * so that a failure strikes at a chosen point.
 */
#include "Vantrello/fileops/FreeName.h"
#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/ExclusiveOutput.h"
#include "Vantrello/platform/FileMoves.h"
#include "Vantrello/platform/OperationJournal.h"
#include "support/TempHome.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <optional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {


// The number starts at 2 and goes before the last extension only, so backup.tar.gz becomes
// "backup.tar 2.gz". Names without an extension, folders included, get it at the end.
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
    // A link whose target is missing still occupies its name. A check that follows links would
    // call the name free, so uniqueURL has to look at the link itself.
    ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(dir.filePath("dangling")).constData()), 0);
    EXPECT_EQ(uniqueURL(dir.filePath("dangling")), dir.filePath("dangling 2"));
}

TEST(FileMovesTest, MovesNeverReplace)
{
    TestDir dir;
    const QString a = dir.createFile("a", "A");
    const QString b = dir.createFile("b", "B");
    // The refused move must also leave "a" in place, because the second half of the test moves it
    // again and expects its contents at "c 2".
    EXPECT_EQ(moveWithoutReplacing(a, b).status, MoveStatus::targetExists);
    EXPECT_EQ(fileContents(b), "B");

    // A name taken between the check and the move: the next free name.
    int tries = 0;
    // The callback runs once per candidate name. The first call gets "c" and creates that file
    // itself, so the move reports targetExists; placeAtFreeName then calls again with "c 2", which
    // succeeds.
    const Placed placed = placeAtFreeName(dir.filePath("c"), [&](const QString &target) {
        if (tries++ == 0)
            dir.createFile("c", "arrived meanwhile");
        return moveWithoutReplacing(a, target);
    });
    EXPECT_EQ(placed.result.status, MoveStatus::moved);
    EXPECT_EQ(placed.path, dir.filePath("c 2"));
    EXPECT_EQ(fileContents(dir.filePath("c")), "arrived meanwhile");
    EXPECT_EQ(fileContents(dir.filePath("c 2")), "A");
}

// A folder on another file system than the temporary folder, or none.
std::unique_ptr<QTemporaryDir> otherFileSystem(const TestDir &here)
{
    if (!QDir(QStringLiteral("/dev/shm")).exists())
        return nullptr;
    // QTemporaryDir deletes its folder when destroyed, so the caller has to hold the returned
    // pointer until its last check.
    auto other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/vantrello-test-XXXXXX"));
    // On the same device a move would be a plain rename and the copying steps would not be
    // exercised. Validity is tested first because the identity is dereferenced without a check.
    if (!other->isValid() || identityOf(other->path())->device == identityOf(here.path())->device)
        return nullptr;
    return other;
}


// Gives nullopt whenever getxattr fails, which covers a missing attribute or file and also a value
// longer than the 1024-byte buffer. An attribute that exists but is empty gives an empty array
// instead.
std::optional<QByteArray> attribute(const QString &path, const char *name)
{
    char value[1024];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return size < 0 ? std::nullopt : std::optional<QByteArray>(QByteArray(value, int(size)));
}

TEST(FileMovesTest, AcrossFileSystemsTheFileKeepsItsTagsOriginModeAndTimesBothWays)
{
    TestDir dir;
    const std::unique_ptr<QTemporaryDir> other = otherFileSystem(dir);
    if (!other)
        GTEST_SKIP() << "no second file system";
    const QByteArray bytes(300000, 'z');
    // The modification time lies far in the past, so a copy that merely kept the time of its own
    // writing would fail the comparison.
    const QString source = dir.createFile("big.iso", bytes, QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC));
    ASSERT_TRUE(dir.setXattr("big.iso", "user.xdg.tags", "Red,Taxes"));
    ASSERT_TRUE(dir.setXattr("big.iso", "user.xdg.origin.url", "https://example.com/big.iso"));
    ASSERT_TRUE(dir.setXattr("big.iso", "user.xdg.referrer.url", "https://example.com/"));
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0640), 0);
    struct stat before;
    // Taken after the attributes and mode are set, as the reference for both directions. Those
    // changes touch the change time but not the modification time.
    ASSERT_EQ(::stat(QFile::encodeName(source).constData(), &before), 0);

    // ASSERT_EQ returns from the function it stands in, so the lambda must return void, and a
    // failed stat ends only this check and not the test.
    const auto same = [&](const QString &path) {
        struct stat now;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &now), 0);
        EXPECT_EQ(fileContents(path), bytes);
        // The mask drops the file type bits and keeps the permissions with setuid, setgid and
        // sticky.
        EXPECT_EQ(now.st_mode & 07777, 0640u);
        EXPECT_EQ(now.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(attribute(path, "user.xdg.tags"), QByteArray("Red,Taxes"));
        EXPECT_EQ(attribute(path, "user.xdg.origin.url"), QByteArray("https://example.com/big.iso"));
        EXPECT_EQ(attribute(path, "user.xdg.referrer.url"), QByteArray("https://example.com/"));
    };
    const QString target = other->filePath("big.iso");
    ASSERT_EQ(moveWithoutReplacing(source, target).status, MoveStatus::moved);
    EXPECT_FALSE(QFile::exists(source));
    // Proves that the file really changed device, so the checks that follow are about a copy and
    // not a rename.
    EXPECT_NE(identityOf(target)->device, before.st_dev);
    same(target);
    EXPECT_EQ(folderEntries(other->path()), QStringList{"big.iso"});

    // And back, the way undo takes it.
    ASSERT_EQ(moveWithoutReplacing(target, source).status, MoveStatus::moved);
    EXPECT_FALSE(QFile::exists(target));
    same(source);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"big.iso"});
}

TEST(FileMovesTest, AcrossFileSystemsAFailedCopyOrAReplacedSourceLeavesEverythingAsItWas)
{
    TestDir dir;
    const std::unique_ptr<QTemporaryDir> other = otherFileSystem(dir);
    if (!other)
        GTEST_SKIP() << "no second file system";
    const QByteArray bytes(300000, 'z');

    // A full disk half-way: the partial copy goes, the source stays.
    const QString full = dir.createFile("full.bin", bytes);
    int calls = 0;
    CrossDeviceSteps diskFills;
    // The first call accepts half of the block, a valid short write, so the copy has to call again
    // for the rest. That second call fails with ENOSPC, when part of the data is already in the
    // target folder.
    diskFills.write = [&](int fd, const void *data, size_t size) -> ssize_t {
        if (calls++ > 0) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size / 2);
    };
    const MoveResult filled = moveWithoutReplacing(full, other->filePath("full.bin"), diskFills);
    EXPECT_EQ(filled.status, MoveStatus::failed);
    EXPECT_EQ(filled.error, ENOSPC);
    EXPECT_EQ(fileContents(full), bytes);

    // Another file renamed onto the source while it was copied: that file is
    // not what was copied, so it stays, and the copy goes.
    const QString source = dir.createFile("big.iso", bytes);
    const QString newcomer = dir.createFile("newer.iso", "a new download");
    CrossDeviceSteps replaced;
    // Runs when the copy is complete but the source not yet removed. Removing the source by name
    // alone at this point would delete the newcomer.
    replaced.beforeRemovingSource = [&] {
        ASSERT_EQ(::rename(QFile::encodeName(newcomer).constData(), QFile::encodeName(source).constData()), 0);
    };
    EXPECT_EQ(moveWithoutReplacing(source, other->filePath("big.iso"), replaced).status, MoveStatus::failed);
    EXPECT_EQ(fileContents(source), "a new download");
    // Also covers the full-disk case above, since both moves aimed at this folder.
    EXPECT_TRUE(folderEntries(other->path()).isEmpty());

    // The same file with its contents rewritten and its times put back.
    const QString rewritten = dir.createFile("notes.txt", "first");
    CrossDeviceSteps rewrite;
    rewrite.beforeRemovingSource = [&] {
        struct stat st;
        ::stat(QFile::encodeName(rewritten).constData(), &st);
        QFile file(rewritten);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("other");
        // Closing flushes the buffered bytes. If that happened after utimensat, the late write
        // would set a new modification time and spoil the disguise.
        file.close();
        // Access and modification times can be put back, but the change time cannot: utimensat
        // itself moves it on. Comparing inode, size and modification time would therefore miss
        // this rewrite.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, QFile::encodeName(rewritten).constData(), times, 0);
    };
    EXPECT_EQ(moveWithoutReplacing(rewritten, other->filePath("notes.txt"), rewrite).status, MoveStatus::failed);
    EXPECT_EQ(fileContents(rewritten), "other");
    EXPECT_TRUE(folderEntries(other->path()).isEmpty());
    // newer.iso is absent because it was renamed onto big.iso.
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"big.iso", "full.bin", "notes.txt"}));
}

// A move across file systems is recorded before it begins: when the record
// can't be written (the data folder full or broken), nothing moves, and the
// result says so rather than blaming the destination.
TEST(FileMovesTest, AcrossFileSystemsAMoveThatCannotBeRecordedIsNotBegun)
{
    TempHome home;
    const std::unique_ptr<QTemporaryDir> other = otherFileSystem(home);
    if (!other)
        GTEST_SKIP() << "no second file system";
    QDir().mkpath(dataFolderPath());
    // A plain file stands where the journal folder belongs, so no record can be created inside it.
    QFile blocker(operationJournalFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString source = home.createFile("report.pdf", "the report");
    const MoveResult result = moveWithoutReplacing(source, other->filePath("report.pdf"));
    EXPECT_EQ(result.status, MoveStatus::notRecorded);
    EXPECT_NE(result.error, 0);
    EXPECT_EQ(fileContents(source), "the report");
    EXPECT_TRUE(folderEntries(other->path()).isEmpty());
}

// Download origins may be dropped when the target refuses them with ENOTSUP or EPERM, but one
// other attribute, such as a tag or comment, is enough to keep the file where it is.
TEST(FileMovesTest, ATargetRefusingUserAttributesTakesOnlyFilesWhoseOnesAreDownloadOrigins)
{
    TestDir dir;
    const std::unique_ptr<QTemporaryDir> other = otherFileSystem(dir);
    if (!other)
        GTEST_SKIP() << "no second file system";
    using Attributes = QList<std::pair<QByteArray, QByteArray>>;
    const Attributes origin = {{"user.xdg.origin.url", "https://example.com/f.pdf"},
                               {"user.xdg.referrer.url", "https://example.com/"}};
    const struct
    {
        QString name;
        Attributes attributes;
        int refusal; // errno of every attribute the target is asked to keep
        MoveStatus expected;
    } cases[] = {
        {"none.pdf", {}, ENOTSUP, MoveStatus::moved},
        {"download.pdf", origin, ENOTSUP, MoveStatus::moved},
        {"download-eperm.pdf", origin, EPERM, MoveStatus::moved},
        {"tagged.pdf", {{"user.xdg.tags", "Red"}}, ENOTSUP, MoveStatus::attributesNotKept},
        {"commented.pdf", origin + Attributes{{"user.xdg.comment", "keep me"}}, EOPNOTSUPP,
         MoveStatus::attributesNotKept},
        // Any other error is a failed move, whatever the attribute.
        {"full.pdf", origin, ENOSPC, MoveStatus::failed},
    };
    QStringList moved;
    for (const auto &[name, attributes, refusal, expected] : cases) {
        const QString source = dir.createFile(name, name.toUtf8());
        for (const auto &[attribute, value] : attributes)
            ASSERT_TRUE(dir.setXattr(name, attribute, value));
        CrossDeviceSteps refusing;
        // Refuses each attribute without looking at its name, so the differing results come from
        // how the move weighs the attribute and the errno.
        refusing.setAttribute = [refusal = refusal](int, const char *, const void *, size_t) {
            errno = refusal;
            return -1;
        };
        const QString target = other->filePath(name);
        const MoveResult result = moveWithoutReplacing(source, target, refusing);
        EXPECT_EQ(result.status, expected) << name.toStdString();
        if (expected == MoveStatus::moved) {
            moved.append(name);
            EXPECT_FALSE(QFile::exists(source)) << name.toStdString();
            EXPECT_EQ(fileContents(target), name.toUtf8());
            EXPECT_FALSE(attribute(target, "user.xdg.origin.url")) << name.toStdString();
        } else {
            EXPECT_EQ(result.error, refusal) << name.toStdString();
            EXPECT_EQ(fileContents(source), name.toUtf8());
            // Named differently from the loop above because a variable called attribute would hide
            // the function of that name called here.
            for (const auto &[attributeName, value] : attributes)
                EXPECT_EQ(attribute(source, attributeName.constData()), value) << name.toStdString();
        }
    }
    // No copy is left behind for the files that stayed.
    moved.sort();
    // Sorted first because the cases are not in name order: download-eperm.pdf comes before
    // download.pdf, and none.pdf last.
    EXPECT_EQ(folderEntries(other->path()), moved);
}

// System calls read a path up to its first NUL, so "Acme", NUL, "Invoice.pdf" would arrive as
// "Acme" and the file would land under that name. The final listing shows that it did not.
TEST(FileMovesTest, APathWithANulIsNeverCut)
{
    TestDir dir;
    const QString source = dir.createFile("a.pdf", "A");
    const QString cut = dir.filePath(QStringLiteral("Acme"));
    const QString withNul = cut + QChar(0) + QStringLiteral("Invoice.pdf");
    EXPECT_FALSE(fileSystemPath(withNul).has_value());
    EXPECT_EQ(moveWithoutReplacing(source, withNul).status, MoveStatus::failed);
    EXPECT_EQ(renameWithoutReplacing(source, withNul).error, EINVAL);
    EXPECT_FALSE(existsAt(withNul));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"a.pdf"});
}

TEST(FileMovesTest, AnUnpublishedOutputLeavesNoFile)
{
    TestDir dir;
    {
        ExclusiveOutput output(dir.path(), "half written");
        ASSERT_TRUE(output.isOpen());
        ASSERT_EQ(::write(output.fd(), "xx", 2), 2);
    }
    // Lists hidden entries too, so a leftover under a dot name would be found.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    dir.createFile("out.txt", "mine");
    ExclusiveOutput output(dir.path(), "out");
    // Publishing follows the same rule as a move: a taken name is reported and its file left
    // alone.
    EXPECT_EQ(output.publish(dir.filePath("out.txt")).status, MoveStatus::targetExists);
    EXPECT_EQ(fileContents(dir.filePath("out.txt")), "mine");
}

} // namespace
