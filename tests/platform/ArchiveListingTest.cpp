/*
 * Checks listArchiveFiles and folderHoldsFiles against real archives and folders that each test
 * builds in its own TestDir. The listing tests write archives with writeTestArchive, then compare
 * the paths and sizes read back, or expect no value when an archive is unusable or goes past a
 * limit. The last test takes a list of files of that same kind and asks whether a folder on disk
 * holds them. Most checks run from tables of named cases, and the name is printed on failure to
 * tell which row broke.
 */
#include "Vantrello/platform/ArchiveListing.h"
#include "support/ArchiveMaker.h"
#include "support/TestDir.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace
// below. A failed comparison then shows "a.txt (3)" instead of raw bytes.
void PrintTo(const ArchiveFile &file, std::ostream *out)
{
    *out << file.path.toStdString() << " (" << file.size << ")";
}

namespace {

using Kind = ArchiveEntry::Kind;

// Bytes that hardly compress, so an archive of them stays about as large as its content. The fixed
// seed gives the same bytes on every run.
QByteArray noise(qsizetype size)
{
    // The memory starts out unset, which is fine only because the loop writes every byte before
    // anything reads it.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

TEST(ArchiveListing, ListsTheRegularFilesOfEveryFormatInOrder)
{
    TestDir dir;
    // Folders and symbolic links are no files to look for; a hard link is
    // one, of its target's size; "." parts and doubled slashes go.
    const QList<ArchiveEntry> entries = {
        {"photos/", {}, Kind::folder},
        {"photos/a.jpg", "aaaa"},
        {"./photos//deep/b.txt", "bb"},
        {"photos/empty.txt", ""},
        {"photos/link", {}, Kind::symlink, "a.jpg"},
        {"café.txt", "ccc"},
    };
    // The folder and the symbolic link are absent, and "./photos//deep/b.txt" has become
    // "photos/deep/b.txt". Sizes count content bytes, so "ccc" gives 3.
    const QList<ArchiveFile> expected = {
        {"photos/a.jpg", 4}, {"photos/deep/b.txt", 2}, {"photos/empty.txt", 0}, {"café.txt", 3}};
    struct Case
    {
        const char *name;
        ArchiveFormat format;
    };
    for (const Case &c : {Case{"a.zip", ArchiveFormat::zip}, Case{"a.tar", ArchiveFormat::tar},
                          Case{"a.tar.gz", ArchiveFormat::tarGz}, Case{"a.7z", ArchiveFormat::sevenZip}}) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(writeTestArchive(path, c.format, entries)) << c.name;
        // Not const, since the 7z list is reordered below: it comes as a.jpg, b.txt, café.txt,
        // empty.txt, and moving index 3 to 2 puts empty.txt back before café.txt.
        std::optional<QList<ArchiveFile>> listed = listArchiveFiles(path);
        ASSERT_TRUE(listed) << c.name;
        // 7z keeps its empty files apart, after the others.
        if (c.format == ArchiveFormat::sevenZip)
            listed->move(3, 2);
        EXPECT_EQ(*listed, expected) << c.name;
    }

    // The entry for b.txt carries no content of its own; its expected size of 5 comes from "12345"
    // in a.txt.
    const QString tar = dir.filePath("linked.tar");
    ASSERT_TRUE(writeTestArchive(tar, ArchiveFormat::tar,
                                 {{"a.txt", "12345"}, {"b.txt", {}, Kind::hardlink, "a.txt"}}));
    EXPECT_EQ(listArchiveFiles(tar), (QList<ArchiveFile>{{"a.txt", 5}, {"b.txt", 5}}));

    // A file of no bytes holds nothing.
    EXPECT_EQ(listArchiveFiles(dir.createFile("empty.zip")), QList<ArchiveFile>{});
}

TEST(ArchiveListing, WhatCannotBeListedWholeGivesNothing)
{
    TestDir dir;
    const QString zip = dir.filePath("good.zip");
    // With 50,000 bytes of noise the archive stays large, so the half taken below ends inside
    // a.txt's data and lacks the index that a zip keeps at its end.
    ASSERT_TRUE(writeTestArchive(zip, ArchiveFormat::zip, {{"a.txt", noise(50'000)}, {"b.txt", "b"}}));
    QFile good(zip);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    const QString fifo = dir.filePath("pipe.zip");
    // A plain open of a FIFO for reading blocks until a writer comes, and none ever does here, so
    // a listing that opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath("link.zip");
    // The link leads to the good archive, so only its being a link can make the listing fail.
    ASSERT_TRUE(makeLink(zip, link));
    // Uses EXPECT_TRUE because ASSERT_TRUE returns without a value, which a lambda returning a
    // path can't do.
    const auto hostile = [&](const char *name, QList<ArchiveEntry> entries) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(writeTestArchive(path, ArchiveFormat::tar, entries)) << name;
        return path;
    };

    struct Case
    {
        const char *name;
        QString path;
    };
    // One bad entry voids the whole list, even after a good one, as in absolute.tar.
    // "a/../../b.txt" enters a, returns to the top, then climbs one above it. A climbing folder
    // counts too, though folders are never listed.
    const QList<Case> cases = {
        {"not an archive", dir.createFile("text.zip", "just some words, no archive at all")},
        {"cut in half", dir.createFile("half.zip", bytes.left(bytes.size() / 2))},
        {"missing", dir.filePath("gone.zip")},
        {"a folder", dir.createDir("folder.zip")},
        {"a FIFO (never opened)", fifo},
        {"a symbolic link", link},
        {"absolute entry", hostile("absolute.tar", {{"a.txt", "a"}, {"/etc/passwd", "x"}})},
        {"entry climbing out", hostile("climb.tar", {{"a/../../b.txt", "b"}})},
        {"folder climbing out", hostile("climbdir.tar", {{"../up/", {}, Kind::folder}})},
        {"hard link to nothing listed", hostile("orphan.tar", {{"b.txt", {}, Kind::hardlink, "a.txt"}})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listArchiveFiles(c.path), std::nullopt) << c.name;
}

TEST(ArchiveListing, StopsAtItsLimits)
{
    TestDir dir;
    // A million bytes of noise lie well between the two byte limits used below, 400,000 and
    // 4,000,000, whether counted packed or unpacked.
    const QByteArray content = noise(1'000'000);
    const QString zip = dir.filePath("a.zip");
    const QString tgz = dir.filePath("a.tar.gz");
    const QList<ArchiveEntry> entries = {{"a.bin", content}, {"b.txt", "b"}, {"c.txt", "c"}};
    ASSERT_TRUE(writeTestArchive(zip, ArchiveFormat::zip, entries));
    ASSERT_TRUE(writeTestArchive(tgz, ArchiveFormat::tarGz, entries));

    struct Case
    {
        const char *name;
        QString path;
        ArchiveListingLimits limits;
        bool listed;
    };
    // The limits are entries, bytes and time. The entry limit is inclusive: three entries pass at
    // 3 and fail at 2. The negative time has run out before the start, so that case doesn't depend
    // on the machine's speed.
    const QList<Case> cases = {
        {"entries: as many as allowed", zip, {3, 1 << 30, std::chrono::seconds(30)}, true},
        {"entries: one too many", zip, {2, 1 << 30, std::chrono::seconds(30)}, false},
        // A zip's index is read, its content passed over.
        {"a zip's content is not read", zip, {100, 400'000, std::chrono::seconds(30)}, true},
        // A compressed tar must be read through.
        {"a compressed tar over the bytes", tgz, {100, 400'000, std::chrono::seconds(30)}, false},
        {"a compressed tar within the bytes", tgz, {100, 4'000'000, std::chrono::seconds(30)}, true},
        {"no time at all", zip, {100, 1 << 30, std::chrono::milliseconds(-1)}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listArchiveFiles(c.path, c.limits).has_value(), c.listed) << c.name;
}

TEST(ArchiveListing, FolderHoldsFilesOnlyWhereTheyTrulyLie)
{
    TestDir dir;
    const QList<ArchiveFile> files = {{"a.txt", 3}, {"sub/b.txt", 2}};
    const QString whole = dir.createDir("whole");
    dir.createFile("whole/a.txt", "aaa");
    dir.createFile("whole/sub/b.txt", "bb");
    dir.createFile("whole/extra.txt", "more is fine");

    // Holds the same paths and sizes as the list, so a check that followed the links made below
    // would find everything matching.
    const QString elsewhere = dir.createDir("elsewhere");
    dir.createFile("elsewhere/a.txt", "aaa");
    dir.createFile("elsewhere/sub/b.txt", "bb");
    const QString linkedSub = dir.createDir("linkedSub");
    dir.createFile("linkedSub/a.txt", "aaa");
    ASSERT_TRUE(makeLink(dir.filePath("elsewhere/sub"), dir.filePath("linkedSub/sub")));
    const QString linkedFile = dir.createDir("linkedFile");
    dir.createFile("linkedFile/sub/b.txt", "bb");
    ASSERT_TRUE(makeLink(dir.filePath("elsewhere/a.txt"), dir.filePath("linkedFile/a.txt")));
    const QString linkedFolder = dir.filePath("linkedFolder");
    ASSERT_TRUE(makeLink(elsewhere, linkedFolder));

    struct Case
    {
        const char *name;
        QString folder;
        QList<ArchiveFile> files;
        bool held;
    };
    // Extra files do no harm, and an empty list is held by an existing folder. The "sub" row asks
    // for 4096 because directories often report that size, so comparing sizes alone could accept a
    // folder as a file.
    const QList<Case> cases = {
        {"every file, by path and size", whole, files, true},
        {"nothing asked", whole, {}, true},
        {"a file missing", whole, {{"a.txt", 3}, {"sub/c.txt", 2}}, false},
        {"a size differing", whole, {{"a.txt", 4}}, false},
        {"a folder where a file should be", whole, {{"sub", 4096}}, false},
        {"an empty folder", dir.createDir("empty"), files, false},
        {"a subfolder that is a link", linkedSub, files, false},
        {"a file that is a link", linkedFile, files, false},
        {"the folder itself a link", linkedFolder, files, false},
        {"no folder", dir.filePath("none"), files, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(folderHoldsFiles(c.folder, c.files), c.held) << c.name;
}

} // namespace
