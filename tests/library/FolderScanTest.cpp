/*
 * Runs real scans over small trees made in a temporary home and checks what is listed, what is
 * left out and what is reported or counted instead. scanRoots() returns three things that the
 * tests keep apart: the items, the problems keyed by root, and the number of skipped entries.
 * Helpers turn items into paths relative to a base or find one by name. Where permissions matter,
 * the scan runs in a separate probe program as an unprivileged user, and its printed lines are
 * compared. Some tests remove entries themselves at the end, because the fixture could not.
 */
#include "Vantrello/library/FolderScan.h"

#include "Vantrello/library/PackageSize.h"
#include "Vantrello/platform/Background.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the order of the items, so tests about order compare it directly and the others sort
// first.
QStringList relativePaths(const QList<FileItem> &items, const QString &base)
{
    QStringList paths;
    for (const FileItem &item : items)
        paths.append(QDir(base).relativeFilePath(item.path()));
    return paths;
}

// Gives the first item of that name, or null. The pointer leads into the given list, so the scan
// result has to outlive it and stay unchanged.
const FileItem *findItem(const QList<FileItem> &items, const QString &name)
{
    for (const FileItem &item : items) {
        if (item.name() == name)
            return &item;
    }
    return nullptr;
}

// GoogleTest makes a new fixture object for each test, so every test starts with a temporary home
// of its own.
class FolderScanTest : public ::testing::Test
{
protected:
    TempHome home;
};

// The tree pairs entries that look alike but are treated differently. A folder named Caches is
// skipped at any depth, while a plain file of that name is listed; lower-case pods is scanned.
// Tool.app, Old.APP and Slides.key appear as single items without their contents, whereas
// Photos.photoslibrary does not appear at all.
TEST_F(FolderScanTest, ListsVisibleFilesAndLeavesOutHiddenSkippedAndForeignPackages)
{
    home.createFile("Documents/report.pdf", "pdf");
    home.createFile("Documents/.hidden.txt", "x");
    home.createFile("Documents/.git/config", "x");
    home.createFile("Documents/project/node_modules/lib/index.js", "x");
    home.createFile("Documents/project/deep/Caches/blob.bin", "x");
    home.createFile("Documents/project/Caches", "a plain file named Caches");
    home.createFile("Documents/project/pods/readme.md", "lower-case pods is scanned");
    home.createFile("Documents/project/main.cpp", "int main() {}");
    home.createFile("Documents/Tool.app/Contents/MacOS/tool", QByteArray(10000, 'x'));
    home.createFile("Documents/Tool.app/Contents/Info.plist", "x");
    home.createFile("Documents/Old.APP/Contents/binary", "x");
    home.createFile("Documents/Slides.key/Index.zip", "x");
    home.createFile("Documents/Photos.photoslibrary/originals/a.jpg", "x");

    const ScanResult result = scanRoots({home.filePath("Documents")});
    EXPECT_TRUE(result.problems.isEmpty());
    QStringList paths = relativePaths(result.items, home.filePath("Documents"));
    // Sorted because only the set of paths matters here; the order of a scan has a test of its
    // own. Capitals sort before lower-case letters, hence Old.APP first.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"Old.APP", "Slides.key", "Tool.app", "project/Caches", "project/main.cpp",
                                  "project/pods/readme.md", "report.pdf"}));

    const FileItem *app = findItem(result.items, "Tool.app");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->category(), FileCategory::apps);
    struct stat a, b;
    ASSERT_EQ(::stat(QFile::encodeName(home.filePath("Documents/Tool.app/Contents/MacOS/tool")), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(home.filePath("Documents/Tool.app/Contents/Info.plist")), &b), 0);
    // A package's size is the disk space of the files inside it, and st_blocks counts units of 512
    // bytes. With 4 KiB blocks, the 10,000-byte file takes 24 units, or 12,288 bytes, so adding up
    // file lengths would give a different figure.
    EXPECT_EQ(app->size(), qint64(a.st_blocks + b.st_blocks) * 512);
    EXPECT_EQ(findItem(result.items, "Old.APP")->category(), FileCategory::apps);
    EXPECT_EQ(findItem(result.items, "Slides.key")->category(), FileCategory::documents);
    EXPECT_FALSE(findItem(result.items, "Slides.key")->lastUsed().has_value());
}

// Applications take their last use from the recently-used list, in a scan
// and in a record built for one file; other files never do.
TEST_F(FolderScanTest, ApplicationsTakeTheirLastUseFromTheRecentlyUsedList)
{
    home.createFile("Applications/Tool.app/Contents/MacOS/tool", "x");
    home.createFile("Applications/Other.app/Contents/MacOS/other", "x");
    home.createFile("Applications/notes.txt", "x");
    const auto url = [&](const char *name) {
        // The bookmark list names files by URL, so the path is written in encoded form.
        return QUrl::fromLocalFile(home.filePath(QString("Applications/") + name)).toEncoded();
    };
    const QByteArray used = "2030-05-02T10:00:00Z";
    // The text file is listed just like the application. Its missing last use below therefore
    // follows from what it is, not from a missing entry.
    home.createFile(".local/share/recently-used.xbel",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n"
                    "<bookmark href=\"" + url("Tool.app") + "\" modified=\"" + used + "\" visited=\"" + used + "\"/>\n"
                    "<bookmark href=\"" + url("notes.txt") + "\" modified=\"" + used + "\" visited=\"" + used + "\"/>\n"
                    "</xbel>\n");
    const QDateTime expected = QDateTime::fromString(QString::fromLatin1(used), Qt::ISODate);

    const ScanResult result = scanRoots({home.filePath("Applications")});
    ASSERT_TRUE(findItem(result.items, "Tool.app"));
    EXPECT_EQ(findItem(result.items, "Tool.app")->lastUsed(), expected);
    // Other.app has no entry; the check only says that it must not pick up Tool.app's date.
    EXPECT_NE(findItem(result.items, "Other.app")->lastUsed(), expected);
    EXPECT_FALSE(findItem(result.items, "notes.txt")->lastUsed().has_value());

    const QString tool = home.filePath("Applications/Tool.app");
    // The path is absolute, so the folder argument AT_FDCWD has no influence on what is described.
    const std::optional<FileStat> toolStat = statAt(AT_FDCWD, QFile::encodeName(tool).constData());
    ASSERT_TRUE(toolStat);
    // A record built on its own must agree with the one from the full scan.
    EXPECT_EQ(buildFileItem(tool, *toolStat, true, downloadsPrefix()).lastUsed(), expected);
}

TEST_F(FolderScanTest, LeavesOutAndCountsNamesThatAreNotUtf8)
{
    // The text of such a name would name another file: "caf\xe9" decodes
    // to the same text as the real "caf\uFFFD". A folder counts once, with
    // everything below it.
    const QByteArray documents = QFile::encodeName(home.createDir("Documents")) + '/';
    // Works on bytes throughout, because a QString could not carry these names to the system
    // unchanged. O_EXCL makes creation fail if the name already exists, so each call is sure to
    // add a new file.
    const auto create = [&](const QByteArray &relative) {
        const int fd = ::open((documents + relative).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << relative.constData();
        ::close(fd);
    };
    create("caf\xe9.txt");
    create("caf\xe8.txt");
    // These three bytes are the valid UTF-8 form of U+FFFD, the replacement character. The file
    // really has that name and must be listed, although the two broken names above would decode to
    // the same text.
    create("caf\xef\xbf\xbd.txt");
    create("na\xefve-folder-name-less.txt");
    ASSERT_EQ(::mkdir((documents + "Fotos \xff").constData(), 0700), 0);
    create("Fotos \xff/inside.jpg");
    create("Fotos \xff/also inside.jpg");
    home.createFile("Documents/caf\u00e9 valid.txt");

    const ScanResult result = scanRoots({home.filePath("Documents")});
    QStringList paths = relativePaths(result.items, home.filePath("Documents"));
    paths.sort();
    EXPECT_EQ(paths, (QStringList{QStringLiteral("caf\u00e9 valid.txt"), QStringLiteral("caf\uFFFD.txt")}));
    // Three files with broken names and one folder make 4. The two files inside that folder add
    // nothing.
    EXPECT_EQ(result.skippedNames, 4);
    // Every listed path has to lead back to a file on disk, which a path decoded from a broken
    // name would not.
    for (const FileItem &item : result.items)
        EXPECT_TRUE(QFile::exists(item.path())) << qPrintable(item.path());

    // The temporary folder is removed by names as text, which cannot name
    // these.
    for (const QByteArray relative : {"caf\xe9.txt", "caf\xe8.txt", "na\xefve-folder-name-less.txt",
                                      "Fotos \xff/inside.jpg", "Fotos \xff/also inside.jpg"})
        ::unlink((documents + relative).constData());
    ::rmdir((documents + "Fotos \xff").constData());
}

// The invoice gets a fixed modification time and attributes for origin, referrer and tags; the
// record must show them as a date, an ordered list of origins, a source name and separate tags.
TEST_F(FolderScanTest, FillsRecordFieldsFromTheFileAndItsAttributes)
{
    // The 89 milliseconds are there on purpose: a scan that kept whole seconds only would fail the
    // comparison.
    const QDateTime mtime = QDateTime::fromString("2025-03-04T05:06:07.089Z", Qt::ISODateWithMs);
    home.createFile("Downloads/invoice.pdf", QByteArray(5000, 'x'), mtime);
    ASSERT_TRUE(home.setXattr("Downloads/invoice.pdf", "user.xdg.origin.url", "https://files.slack.com/x/invoice.pdf"));
    ASSERT_TRUE(home.setXattr("Downloads/invoice.pdf", "user.xdg.referrer.url", "https://team.slack.com/archives/1"));
    ASSERT_TRUE(home.setXattr("Downloads/invoice.pdf", "user.xdg.tags", "Red,Work"));
    // A folder called Downloads inside Documents. Being in Downloads depends on the place in the
    // home, not on a folder's name.
    home.createFile("Documents/Downloads/elsewhere.txt", "x");

    const ScanResult result = scanRoots({home.filePath("Downloads"), home.filePath("Documents")});
    const FileItem *item = findItem(result.items, "invoice.pdf");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path(), home.filePath("Downloads/invoice.pdf"));
    EXPECT_EQ(item->ext(), "pdf");
    EXPECT_EQ(item->category(), FileCategory::documents);
    EXPECT_EQ(item->modified(), mtime);
    // Not an exact figure, because the size may be the space taken on disk: 5,000 bytes fill 8,192
    // in 4 KiB blocks.
    EXPECT_GE(item->size(), 5000);
    // The origin comes before the referrer, and the order is part of the check.
    EXPECT_EQ(item->whereFrom(),
              (QStringList{"https://files.slack.com/x/invoice.pdf", "https://team.slack.com/archives/1"}));
    EXPECT_EQ(item->sourceName(), QString("Slack"));
    EXPECT_EQ(item->tags(), (QStringList{"Red", "Work"}));
    EXPECT_TRUE(item->isInDownloads());
    EXPECT_FALSE(item->typeDescription().isEmpty());
    EXPECT_FALSE(item->lastUsed().has_value());
    // Either outcome is accepted, as an added date may be unavailable. When there is one, the
    // creation date equals it; otherwise the creation date falls back to the modification date.
    if (item->added())
        EXPECT_EQ(item->created(), *item->added());
    else
        EXPECT_EQ(item->created(), item->modified());

    const FileItem *other = findItem(result.items, "elsewhere.txt");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->isInDownloads());
    EXPECT_FALSE(other->sourceName().has_value());
}

// A name counts only with the exact capitals and a space after the word: "Screenshot.png" and
// "screenshot 1.png" are not screenshots. The attribute marks an image whose name says nothing,
// and a PDF is never one, however well its name fits.
TEST_F(FolderScanTest, TellsScreenshotsByNameOrAttributeAndOnlyAmongImages)
{
    struct Case
    {
        const char *name;
        bool attribute;
        bool screenshot;
    };
    const Case cases[] = {
        {"Screenshot 2026-01-01 at 10.00.png", false, true},
        {"Screen Shot 2019-01-01.png", false, true},
        {"CleanShot 2024.png", false, true},
        {"Screenshot 2026-01-01.pdf", false, false},
        {"Screenshot.png", false, false},
        {"Screenshot.png.jpg", true, true},
        {"screenshot 1.png", false, false},
    };
    for (const Case &c : cases) {
        // The content is a single letter, so only the extension can make these files images.
        home.createFile(QString("Pictures/") + c.name, "x");
        if (c.attribute) {
            ASSERT_TRUE(home.setXattr(QString("Pictures/") + c.name,
                                      "user.com.apple.metadata:kMDItemIsScreenCapture", "1"));
        }
    }
    const ScanResult result = scanRoots({home.filePath("Pictures")});
    for (const Case &c : cases) {
        const FileItem *item = findItem(result.items, c.name);
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(item->isScreenshot(), c.screenshot) << c.name;
    }
}

// A root that does not exist is reported under its own path. A root that is a plain file yields
// neither an item nor a problem, and the remaining root is scanned as usual.
TEST_F(FolderScanTest, ReportsMissingRootsAndPassesOverPlainFiles)
{
    home.createFile("Music/song.mp3", "x");
    home.createFile("notes.txt", "x");
    const QString gone = home.filePath("Gone");
    const ScanResult result = scanRoots({gone, home.filePath("notes.txt"), home.filePath("Music")});
    EXPECT_EQ(result.problems.size(), 1);
    EXPECT_EQ(result.problems.value(gone), FolderProblem::missing());
    EXPECT_EQ(relativePaths(result.items, home.path()), QStringList{"Music/song.mp3"});
}

// The inner folder comes first, so it takes b.txt, and the outer one adds only a.txt. With the
// roots swapped, both files would belong to Documents.
TEST_F(FolderScanTest, OverlappingRootsListEachFileOnceUnderTheFirstRootThatHoldsIt)
{
    home.createFile("Documents/a.txt", "x");
    home.createFile("Documents/Sub/b.txt", "x");
    // The trailing slash is deliberate: the groups below are keyed by the path without it.
    const QStringList roots{home.filePath("Documents/Sub/"), home.filePath("Documents")};
    const ScanResult result = scanRoots(roots);
    EXPECT_EQ(relativePaths(result.items, home.path()), (QStringList{"Documents/Sub/b.txt", "Documents/a.txt"}));
    const QHash<QString, QList<FileItem>> groups = groupByRoot(result.items, roots);
    EXPECT_EQ(groups.value(home.filePath("Documents/Sub")).size(), 1);
    EXPECT_EQ(groups.value(home.filePath("Documents")).size(), 1);
    // An item outside all the given roots has an empty root path.
    EXPECT_EQ(rootPath(result.items.first(), {home.filePath("Music")}), QString());
}

// A folder's contents stand where the folder's name sorts among its siblings: a before b.txt, and
// inside it y before z.txt. The files are created in another order, so creation order cannot
// produce this result by chance.
TEST_F(FolderScanTest, OrderIsDepthFirstByNameAndTheSameEveryTime)
{
    for (const char *path : {"Documents/b.txt", "Documents/a/z.txt", "Documents/a/y/x.txt", "Documents/c.txt"})
        home.createFile(path, "x");
    const ScanResult first = scanRoots({home.filePath("Documents")});
    EXPECT_EQ(relativePaths(first.items, home.filePath("Documents")),
              (QStringList{"a/y/x.txt", "a/z.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(relativePaths(scanRoots({home.filePath("Documents")}).items, home.filePath("Documents")),
              relativePaths(first.items, home.filePath("Documents")));
}

// With every helper thread taken, the calling thread walks the whole tree
// alone, in the same order: the walk never waits for a thread to come free.
TEST_F(FolderScanTest, TheCallerWalksAloneWhenNoHelperIsFree)
{
    // Twenty folders of five files, each one level further down, give 100 files and plenty of
    // subfolders that helpers could take on.
    for (int folder = 0; folder < 20; ++folder) {
        for (int file = 0; file < 5; ++file)
            home.createFile(QString("Documents/f%1/g/file%2.txt").arg(folder).arg(file), "x");
    }
    const QStringList expected = relativePaths(scanRoots({home.filePath("Documents")}).items, home.filePath("Documents"));
    // Without this, two scans that both found nothing would compare equal and prove nothing.
    ASSERT_EQ(expected.size(), 100);

    QThreadPool &helpers = ioHelperPool();
    const int threads = helpers.maxThreadCount();
    QSemaphore started;
    QSemaphore release;
    // Starts as many tasks as the pool has threads. Each reports that it is running and then
    // blocks until it is released.
    for (int i = 0; i < threads; ++i) {
        helpers.start([&] {
            started.release();
            release.acquire();
        });
    }
    // Waits until all the tasks are really running. Scanning earlier might still find a free
    // thread.
    started.acquire(threads);
    const QStringList alone = relativePaths(scanRoots({home.filePath("Documents")}).items, home.filePath("Documents"));
    // Released only after the scan has finished; a scan that waited for a helper would hang on the
    // line before.
    release.release(threads);
    // The tasks refer to the semaphores in this function, so they must have ended before it
    // returns.
    helpers.waitForDone();
    EXPECT_EQ(alone, expected);
}

TEST_F(FolderScanTest, CountsCloudOnlyFilesAsAProblemOnlyWhenTheyOutnumberTheScannedOnes)
{
    for (int i = 0; i < 10; ++i)
        home.createFile(QString("Documents/cloud%1.txt").arg(i), "x");
    for (int i = 0; i < 3; ++i)
        home.createFile(QString("Documents/local%1.txt").arg(i), "x");
    // Replaces the real test for online-only files: a file counts as one when its path contains
    // "/cloud", so no cloud service is needed.
    const CloudOnlyTest isCloudOnly = [](const QByteArray &path) { return path.contains("/cloud"); };

    ScanResult result = scanRoots({home.filePath("Documents")}, isCloudOnly);
    EXPECT_EQ(result.items.size(), 3);
    // Ten files kept online outnumber the three scanned, so the folder gets a problem that carries
    // the 10. Those files are not among the items.
    ASSERT_EQ(result.problems.value(home.filePath("Documents")), FolderProblem::cloudOnly(10));
    EXPECT_TRUE(result.problems.value(home.filePath("Documents")).message().startsWith("10 files here are kept only online"));

    // Starts at 3, since the first three files exist already. That makes 50 scanned files against
    // the same 10 online ones, and the problem disappears.
    for (int i = 3; i < 50; ++i)
        home.createFile(QString("Documents/local%1.txt").arg(i), "x");
    result = scanRoots({home.filePath("Documents")}, isCloudOnly);
    EXPECT_EQ(result.items.size(), 50);
    EXPECT_TRUE(result.problems.isEmpty());
}

// Covers the limit on how much of a package is walked and the cache that spares a second walk. The
// date is passed in by the test, so it can decide when the cached size stops being valid.
TEST_F(FolderScanTest, PackageSizeStopsAfter25001EntriesAndIsCachedByDate)
{
    const QString package = home.createDir("Applications/Big.app");
    for (int i = 0; i < 30000; ++i)
        home.createFile(QString("Applications/Big.app/f%1").arg(i), "x");
    struct stat st;
    // All the files hold one byte and so take up the same space; measuring one is enough to work
    // out the total.
    ASSERT_EQ(::stat(QFile::encodeName(package + "/f0"), &st), 0);
    const qint64 perFile = qint64(st.st_blocks) * 512;
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    // Of the 30,000 files, 25,001 are counted. The result is the size up to the limit, not an
    // estimate of the whole.
    EXPECT_EQ(packageSize(package, date), 25001 * perFile);

    // The package grows while the date passed next stays the same, so a fresh walk and the cached
    // value can be told apart.
    home.createFile("Applications/Big.app/f0", QByteArray(100000, 'x'));
    EXPECT_EQ(packageSize(package, date), 25001 * perFile) << "same date: the cached size";
    EXPECT_GT(packageSize(package, date.addSecs(1)), 25001 * perFile) << "new date: walked again";
}

// Runs the scan probe on `roots` as an unprivileged user, for whom folder
// permissions really apply (root reads every folder); returns what it
// printed. The fixture's home is opened for that user to pass through.
QString scanAsUnprivilegedUser(TempHome &home, const QStringList &roots)
{
    ::chmod(QFile::encodeName(home.path()), 0755);
    // The probe runs from inside the fixture: the build folder may lie where
    // the unprivileged user cannot reach it (under /root, say).
    const QString tool = home.filePath("scan_probe");
    // QFile::copy() does not overwrite, so a probe left by an earlier call in the same home has to
    // go first.
    QFile::remove(tool);
    EXPECT_TRUE(QFile::copy(VANTRELLO_TOOL_SCAN_PROBE, tool));
    ::chmod(QFile::encodeName(tool), 0755);
    // When the tests run as root, setpriv starts the probe under another user and group without
    // extra groups. Otherwise the current user is already subject to permissions, and the probe
    // starts directly.
    QProcess probe;
    if (::geteuid() == 0)
        probe.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", tool} + roots);
    else
        probe.start(tool, roots);
    // Allows the probe 30 seconds; its exit code and output are read after that.
    EXPECT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().constData();
    return QString::fromUtf8(probe.readAllStandardOutput());
}

// Makes `relative` below the fixture readable and searchable by everyone.
void openForAll(TempHome &home, const QStringList &relatives)
{
    // Folders get 0755, because passing through one needs the execute bit, and files get 0644.
    // Only the listed entries change, so every folder on the way to a file has to be listed as
    // well.
    for (const QString &relative : relatives)
        ::chmod(QFile::encodeName(home.filePath(relative)), QFileInfo(home.filePath(relative)).isDir() ? 0755 : 0644);
}

TEST_F(FolderScanTest, UnreadableRootIsNoPermissionForAnUnprivilegedUser)
{
    home.createFile("Open/file.txt", "x");
    const QString denied = home.createDir("Denied");
    home.createFile("Denied/secret.txt", "x");
    openForAll(home, {"Open", "Open/file.txt"});
    // Mode 0 removes all access. It is set after the file inside has been created, which would
    // fail for an ordinary user afterwards.
    ASSERT_EQ(::chmod(QFile::encodeName(denied), 0), 0);

    // The unreadable root comes first, so the test also shows that the scan goes on to the next
    // one.
    const QString output = scanAsUnprivilegedUser(home, {denied, home.filePath("Open")});
    ::chmod(QFile::encodeName(denied), 0700);
    EXPECT_TRUE(output.contains("problem " + denied + " noPermission")) << output.toStdString();
    EXPECT_TRUE(output.contains("item " + home.filePath("Open/file.txt"))) << output.toStdString();
    EXPECT_FALSE(output.contains("secret.txt"));
    // A root that cannot be read is a problem of its own, not a skipped entry.
    EXPECT_TRUE(output.contains("skipped 0")) << output.toStdString();
}

TEST_F(FolderScanTest, EntriesOutOfReachBelowARootAreCountedAsSkipped)
{
    // A folder that cannot be opened counts once, however much it holds; in
    // a folder that can be listed but not searched, each file that cannot be
    // described counts.
    home.createFile("Open/file.txt", "x");
    home.createFile("Open/Locked/secret.txt", "x");
    home.createFile("Open/Locked/inner/more.txt", "x");
    home.createFile("Open/ListOnly/a.txt", "x");
    home.createFile("Open/ListOnly/b.txt", "x");
    // Both files in ListOnly are readable themselves. What keeps them out is the missing search
    // permission on their folder, and Locked is left out of this list on purpose.
    openForAll(home, {"Open", "Open/file.txt", "Open/ListOnly/a.txt", "Open/ListOnly/b.txt"});
    ASSERT_EQ(::chmod(QFile::encodeName(home.filePath("Open/Locked")), 0), 0);
    // Mode 0444 lets the names be read, but without the execute bit nothing inside can be reached
    // by name.
    ASSERT_EQ(::chmod(QFile::encodeName(home.filePath("Open/ListOnly")), 0444), 0);

    const QString output = scanAsUnprivilegedUser(home, {home.filePath("Open")});
    ::chmod(QFile::encodeName(home.filePath("Open/Locked")), 0700);
    ::chmod(QFile::encodeName(home.filePath("Open/ListOnly")), 0700);
    // Compares the whole output, so a problem line or a further item would fail as well. Locked
    // counts once for its two files, and ListOnly once for each of its two: 3 in all.
    EXPECT_EQ(output, "item " + home.filePath("Open/file.txt") + "\nskipped 3\n");
}

TEST_F(FolderScanTest, EntriesTooDeepToBeOpenedByPathAreCountedAsSkipped)
{
    // Everything that acts on a record opens it by its path, which the
    // system refuses from PATH_MAX bytes on. Folders that deep can still be
    // made and listed relative to their parent, and such trees do occur.
    const QString root = home.createDir("Documents");
    QByteArray deepest = QFile::encodeName(root);
    const QByteArray component(200, 'd');
    // Each level adds a slash and 200 bytes. The loop stops when another level would reach 4,050
    // bytes, which leaves a path of 3,849 to 4,049 bytes: deep, but still short enough for mkdir
    // with the full path.
    while (deepest.size() + 1 + component.size() < 4050) {
        deepest += '/' + component;
        ASSERT_EQ(::mkdir(deepest.constData(), 0700), 0);
    }
    // Creates the file relative to an open folder, so the system sees only the short name and the
    // limit on the full path does not apply.
    const auto createAt = [](int dirFd, const QByteArray &name) {
        const int fd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << name.constData();
        ::close(fd);
    };
    const int deepFd = ::open(deepest.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(deepFd, 0);
    // The slash and this name add 9 bytes, at most 4,058 in total, so the file can still be opened
    // by its path and must be listed.
    createAt(deepFd, "near.txt");
    // Names that take the path to PATH_MAX bytes and beyond: a file, and a
    // folder with files of its own.
    const qsizetype beyond = PATH_MAX - deepest.size() - 1;
    // The deepest path, a slash and this name come to exactly PATH_MAX bytes, 4,096 on Linux. That
    // leaves no room for the closing zero byte, so it is the shortest path that is refused. The
    // name itself has 46 to 246 bytes, within the usual limit of 255 for one name.
    createAt(deepFd, QByteArray(beyond, 'f'));
    const QByteArray folder(beyond, 'g');
    // A folder has to be made and opened relative to its parent too, for the same reason as the
    // file.
    ASSERT_EQ(::mkdirat(deepFd, folder.constData(), 0700), 0);
    const int folderFd = ::openat(deepFd, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    createAt(folderFd, "a.txt");
    createAt(folderFd, "b.txt");

    const ScanResult result = scanRoots({root});
    EXPECT_EQ(result.items.size(), 1);
    if (!result.items.isEmpty()) {
        // Compares bytes, as the limit is one of bytes and not of characters.
        EXPECT_EQ(QFile::encodeName(result.items[0].path()), deepest + "/near.txt");
    }
    // One for the long file and one for the long folder; a.txt and b.txt inside it are not counted
    // separately.
    EXPECT_EQ(result.skippedNames, 2);
    EXPECT_TRUE(result.problems.isEmpty());

    // The temporary folder is removed by paths, which cannot reach these.
    ::unlinkat(folderFd, "a.txt", 0);
    ::unlinkat(folderFd, "b.txt", 0);
    ::close(folderFd);
    ::unlinkat(deepFd, folder.constData(), AT_REMOVEDIR);
    ::unlinkat(deepFd, QByteArray(beyond, 'f').constData(), 0);
    ::close(deepFd);
}

} // namespace
