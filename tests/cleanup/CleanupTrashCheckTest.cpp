/*
 * Tests CleanupTrashCheck against real files in a temporary home: reasonToStay must return an
 * empty string for a file that may still go, and the reason for one that must stay. The tests turn
 * files into records, put the records on cards and build the check from them. In the first test
 * the files change only after that, so the order of record, change and question is the thing under
 * test. The second test alters its file before recording it, which shows that an unchanged file
 * can be refused too.
 */
#include "Vantrello/cleanup/CleanupTrashCheck.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/FileStat.h"
#include "support/ArchiveMaker.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed stat is reported but does not stop the helper: value_or puts in a default FileStat, so
// the caller still gets a record and the test goes on, already marked as failed.
FileItem recordOf(const QString &path)
{
    const std::optional<FileStat> stat = statAt(AT_FDCWD, QFile::encodeName(path).constData());
    EXPECT_TRUE(stat) << path.toStdString();
    return buildFileItem(path, stat.value_or(FileStat{}), false, downloadsPrefix());
}

// The three empty braces leave the members between title and items at their defaults; the expected
// reasons quote only the title.
CleanupCard card(const char *id, const char *title, const QList<FileItem> &items)
{
    return {QString::fromUtf8(id), QString::fromUtf8(title), {}, {}, {}, items};
}

// What happens to a file between the moment it was shown and the move.
TEST(CleanupTrashCheckTest, AFileGoesOnlyWhileItIsWhatWasShownAndStillMeetsItsCard)
{
    TempHome home;
    const QString blank = home.createFile(QStringLiteral("Downloads/blank.txt"));
    const QString grown = home.createFile(QStringLiteral("Downloads/grown.txt"));
    const QString sparse = home.createFile(QStringLiteral("Downloads/sparse.log"));
    const QString gone = home.createFile(QStringLiteral("Downloads/gone.txt"));
    // Archives of one file, each beside a folder that holds it.
    const auto unpackedArchive = [&](const QString &name) {
        // The folder and the archive share a base name and the file inside has the same bytes in
        // both, so photos.zip beside photos/a.txt counts as already unzipped.
        home.createFile(QStringLiteral("Downloads/") + name + QStringLiteral("/a.txt"), "aaa");
        const QString path = home.filePath(QStringLiteral("Downloads/") + name + QStringLiteral(".zip"));
        EXPECT_TRUE(writeTestArchive(path, ArchiveFormat::zip, {{"a.txt", "aaa"}}));
        return path;
    };
    const QString unpacked = unpackedArchive(QStringLiteral("photos"));
    const QString lonely = unpackedArchive(QStringLiteral("lonely"));
    const QString rewritten = unpackedArchive(QStringLiteral("rewritten"));
    const QString emptied = unpackedArchive(QStringLiteral("emptied"));
    // An empty file that also lies beside a folder of its own name, so it can be put on both
    // cards.
    const QString both = home.createFile(QStringLiteral("Downloads/both.zip"));
    home.mkdir(QStringLiteral("Downloads/both"));

    // The records have to be taken here, before any of the changes below, because they stand for
    // what the user was shown.
    const CleanupTrashCheck check({card("empty", "Empty files", {recordOf(blank), recordOf(grown), recordOf(sparse),
                                                                 recordOf(gone), recordOf(both)}),
                                   card("extracted", "Already-unzipped archives",
                                        {recordOf(unpacked), recordOf(lonely), recordOf(rewritten), recordOf(emptied),
                                         recordOf(both)})});
    // The file on both cards is listed once, at its place on the first card, so ten records give
    // nine paths.
    EXPECT_EQ(check.paths(), (QStringList{blank, grown, sparse, gone, both, unpacked, lonely, rewritten, emptied}));

    // After the question was shown:
    {
        // The inner scope destroys the QFile, which flushes its buffer; the 53 bytes are then on
        // disk before the check looks.
        QFile file(grown);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(QByteArray(53, 'x')), 53);
    }
    // Takes no space on disk, and reads as a megabyte.
    ASSERT_EQ(::truncate(QFile::encodeName(sparse).constData(), 1'000'000), 0);
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(QDir(home.filePath(QStringLiteral("Downloads/lonely"))).removeRecursively());
    // The folder itself stays, now without the file that the archive holds, so having a folder
    // beside the archive is not enough.
    ASSERT_TRUE(QFile::remove(home.filePath(QStringLiteral("Downloads/emptied/a.txt"))));
    {
        // Same length, its times put back as `touch -r` does.
        struct stat before;
        ASSERT_EQ(::stat(QFile::encodeName(rewritten).constData(), &before), 0);
        QFile file(rewritten);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The same bytes are written back in place, so length, contents and inode stay equal. The
        // close comes before utimensat, since a later flush would move the modification time
        // again. What still differs is the status change time, which utimensat cannot set back.
        const QByteArray bytes = file.readAll();
        file.seek(0);
        file.write(bytes);
        file.close();
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(rewritten).constData(), times, 0), 0);
    }
    // Still beside its folder (an archive of nothing), though no longer empty.
    ASSERT_TRUE(writeTestArchive(both, ArchiveFormat::zip, {}));
    ::sync();

    // An empty reason means that the file may go.
    const struct
    {
        QString path;
        QString reason;
    } cases[] = {
        {blank, {}},
        {grown, QStringLiteral("It no longer belongs in \"Empty files\".")},
        {sparse, QStringLiteral("It no longer belongs in \"Empty files\".")},
        {gone, QStringLiteral("It no longer exists.")},
        {unpacked, {}},
        {lonely, QStringLiteral("It no longer belongs in \"Already-unzipped archives\".")},
        {emptied, QStringLiteral("It no longer belongs in \"Already-unzipped archives\".")},
        {rewritten, QStringLiteral("It changed since it was shown.")},
        {home.filePath(QStringLiteral("probe")), QStringLiteral("It changed since it was shown.")},
    };
    // This file exists but was on no card, and it gets the same answer as a file that changed.
    home.createFile(QStringLiteral("probe"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(check.reasonToStay(c.path), c.reason);
    }
    // Still beside its folder, but no longer the file that was shown.
    EXPECT_EQ(check.reasonToStay(both), QStringLiteral("It changed since it was shown."));
}

TEST(CleanupTrashCheckTest, ASparseFileIsNotAnEmptyFile)
{
    TempHome home;
    const QString sparse = home.createFile(QStringLiteral("Downloads/sparse.log"));
    ASSERT_EQ(::truncate(QFile::encodeName(sparse).constData(), 1'000'000), 0);
    // Shown as it is now, with no bytes allocated: the scan's rule puts it on
    // the card, the move refuses it.
    const FileItem record = recordOf(sparse);
    // Guards the premise: the length is 1,000,000 bytes, but the record counts allocated space and
    // says 0. If the file system gave it blocks, the expectation below would prove nothing about
    // sparse files.
    ASSERT_EQ(record.size(), 0);
    const CleanupTrashCheck check({card("empty", "Empty files", {record})});
    EXPECT_EQ(check.reasonToStay(sparse), QStringLiteral("It no longer belongs in \"Empty files\"."));
}

} // namespace
