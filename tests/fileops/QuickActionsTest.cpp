/*
 * Runs convert, resize, combineIntoPDF and zip on real files in a temporary folder, then opens
 * what they wrote with Qt, Exiv2, qpdf and libarchive to compare sizes, pages, tags and entry
 * names. The helpers at the top make the inputs and read the outputs. Each test builds its own
 * TestDir, but the calls inside a test share it. An output whose name is taken gets the next
 * number, so reordering calls changes the names expected later. Permission errors are provoked in
 * a forked child that has given up root, and its error text comes back through a pipe.
 */
#include "Vantrello/fileops/QuickActions.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <exiv2/exiv2.hpp>
// qpdf handles as std::shared_ptr, without its deprecated PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace QuickActions;

// With no `format`, QImage::save goes by the suffix of `name`. A failed save is recorded as a test
// failure, but the path is returned all the same.
QString makeImage(TestDir &dir, const QString &name, QSize size, QColor colour, const char *format = nullptr)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
}

// A PDF of `pages` pages, each `width` points wide (so pages can be told
// apart by their width after combining).
QString makePdf(TestDir &dir, const QString &name, int pages, int width)
{
    const QString path = dir.filePath(name);
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(width, 200), QPageSize::Point));
    writer.setPageMargins({});
    // Starting the painter opens the first page, so the loop adds only the others: for 5 pages it
    // calls newPage 4 times. The painter is declared after the writer and so destroyed first,
    // which completes the PDF before the caller gets the path.
    QPainter painter(&writer);
    for (int i = 1; i < pages; ++i)
        writer.newPage();
    return path;
}

// Page widths in points, in page order, taken from each media box and rounded because PDF numbers
// may be fractional. qpdf throws on a file it cannot parse, which fails the calling test.
QList<int> pageWidths(const QString &path)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    QList<int> widths;
    for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
        widths.append(qRound(box.urx - box.llx));
    }
    return widths;
}

// Entry names in the order they are stored. An archive that cannot be opened gives an empty list
// rather than an error, so callers compare against names or a count.
QStringList zipEntries(const QString &path)
{
    QStringList names;
    archive *zip = archive_read_new();
    archive_read_support_format_zip(zip);
    if (archive_read_open_filename(zip, QFile::encodeName(path).constData(), 10240) == ARCHIVE_OK) {
        // The entry belongs to the archive handle and is reused by the next header read, so its
        // name is copied out at once and it is never freed here.
        archive_entry *entry = nullptr;
        // A name that is no UTF-8 comes with a warning (and no UTF-8 form).
        for (int status = archive_read_next_header(zip, &entry); status == ARCHIVE_OK || status == ARCHIVE_WARN;
             status = archive_read_next_header(zip, &entry))
            names.append(QString::fromUtf8(archive_entry_pathname_utf8(entry)));
    }
    archive_read_free(zip);
    return names;
}

// Hidden entries are listed too, so a leftover dot file would show up. Sorting by name lets two
// listings be compared directly.
QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(QuickActionsTest, ConvertWritesBesideAndKeepsMetadata)
{
    TestDir dir;
    const QString png = makeImage(dir, "photo.png", {40, 30}, Qt::red);
    const QString jpeg = makeImage(dir, "photo.jpeg", {20, 10}, Qt::blue, "jpeg");
    // A camera's orientation tag and a description: both carried over.
    {
        // The inner scope lets go of the Exiv2 handle before the conversion reads the file.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(jpeg).toStdString());
        image->readMetadata();
        // The uint16_t selects the Exiv2 assignment that stores an unsigned short, the type this
        // tag has.
        image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        image->exifData()["Exif.Image.ImageDescription"] = "Beach day";
        image->writeMetadata();
    }
    // notes.txt is never created, yet it neither stops the run nor counts as an error. The second
    // argument picks the target: true gives PNG, false JPEG.
    const Result toPng = convert({png, dir.filePath("notes.txt"), jpeg}, true);
    // The message after << is evaluated only when the assertion fails, and then the error has a
    // value to dereference.
    ASSERT_FALSE(toPng.error) << toPng.error->toStdString();
    // photo.png is the source itself and must stay, so its copy becomes "photo 2.png" and the one
    // from photo.jpeg "photo 3.png".
    EXPECT_EQ(toPng.written, (QStringList{dir.filePath("photo 2.png"), dir.filePath("photo 3.png")}));
    const QImage copy(dir.filePath("photo 2.png"));
    EXPECT_EQ(copy.size(), QSize(40, 30));
    // PNG is lossless, so the colour can be compared exactly.
    EXPECT_EQ(copy.pixelColor(5, 5), QColor(Qt::red));

    const Result toJpeg = convert({jpeg}, false);
    // photo.jpeg and photo.jpg are different names, so the result needs no number.
    ASSERT_EQ(toJpeg.written, QStringList{dir.filePath("photo.jpg")});
    Exiv2::Image::AutoPtr written = Exiv2::ImageFactory::open(QFile::encodeName(dir.filePath("photo.jpg")).toStdString());
    written->readMetadata();
    EXPECT_EQ(written->exifData()["Exif.Image.Orientation"].toLong(), 6);
    EXPECT_EQ(written->exifData()["Exif.Image.ImageDescription"].toString(), "Beach day");
    // Pixels as stored: the tag still says how to turn them.
    QImageReader raw(dir.filePath("photo.jpg"));
    raw.setAutoTransform(false);
    // Had the turn been applied to the pixels, the tag that is kept would make viewers turn them a
    // second time.
    EXPECT_EQ(raw.size(), QSize(20, 10));
}

TEST(QuickActionsTest, ConvertFailures)
{
    TestDir dir;
    dir.createFile("a.svg", "<svg/>");
    dir.createFile("b.pdf", "%PDF");
    dir.createFile("c.txt", "text");
    dir.createDir("folder");
    EXPECT_EQ(convert({dir.filePath("a.svg"), dir.filePath("b.pdf"), dir.filePath("c.txt"), dir.filePath("folder")},
                      true).error,
              QStringLiteral("None of the selected files are images."));

    const QString first = makeImage(dir, "first.png", {4, 4}, Qt::green);
    const QString broken = dir.createFile("broken.png", "not an image");
    const QString third = makeImage(dir, "third.png", {4, 4}, Qt::green);
    // broken.png counts as an image despite its text content, so it gives a read error instead of
    // being passed over. The run stops there: first.jpg stays and third.png is not reached.
    const Result result = convert({first, broken, third}, false);
    EXPECT_EQ(result.error, QStringLiteral("Couldn't read broken.png."));
    EXPECT_TRUE(QFile::exists(dir.filePath("first.jpg")));
    EXPECT_FALSE(QFile::exists(dir.filePath("third.jpg")));
}

TEST(QuickActionsTest, ResizeScalesDownOnlyAndReportsWhatItSkipped)
{
    TestDir dir;
    const QString chart = makeImage(dir, "Chart.png", {1000, 600}, Qt::white);
    const QString beach = makeImage(dir, "Beach.jpg", {4000, 3000}, Qt::yellow, "jpeg");
    const QString broken = dir.createFile("broken.png", "nope");
    // 1000 by 600 already fits in 2048, so the pixels keep their size, but a copy with the limit
    // in its name is still written.
    const Result big = resize({chart}, 2048);
    ASSERT_EQ(big.written, QStringList{dir.filePath("Chart (2048px).png")});
    EXPECT_EQ(QImage(big.written.first()).size(), QSize(1000, 600));

    // The limit applies to the longer side: 800 / 4000 = 0.2, and 3000 × 0.2 = 600. Unlike
    // convert, resize goes on past files it cannot use and lists them in `skipped`.
    const Result small = resize({beach, broken, dir.filePath("c.txt")}, 800);
    ASSERT_EQ(small.written, QStringList{dir.filePath("Beach (800px).jpeg")});
    EXPECT_EQ(QImage(small.written.first()).size(), QSize(800, 600));
    EXPECT_EQ(small.skipped, (QStringList{"broken.png", "c.txt"}));
    EXPECT_EQ(skippedNotice(small), QStringLiteral("Skipped 2 files: broken.png, c.txt."));
    // Only when no file at all could be resized does the skipping turn into an error.
    EXPECT_EQ(resize({broken}, 800).error, QStringLiteral("None of the selected files could be resized."));
}

TEST(QuickActionsTest, CombineKeepsPageOrder)
{
    TestDir dir;
    const QString pdf = makePdf(dir, "five.pdf", 5, 300);
    const QString a = makeImage(dir, "a.png", {120, 80}, Qt::red);
    const QString b = makeImage(dir, "b.png", {140, 80}, Qt::blue);
    const QString notes = dir.createFile("notes.txt", "x");
    const Result result = combineIntoPDF({pdf, a, notes, b});
    ASSERT_EQ(result.written, QStringList{dir.filePath("Combined.pdf")});
    // Five pages from the PDF, then one for each image, in the order given and not sorted by type
    // or name. The distinct widths show which source a page came from.
    EXPECT_EQ(pageWidths(result.written.first()), (QList<int>{300, 300, 300, 300, 300, 120, 140}));
    EXPECT_EQ(result.skipped, QStringList{"notes.txt"});
    // Combined.pdf exists from the call above, hence the number. A single input lends its own name
    // instead: five.pdf is taken, so "five 2.pdf", while a.pdf is free.
    EXPECT_EQ(combineIntoPDF({pdf, a}).written, QStringList{dir.filePath("Combined 2.pdf")});
    EXPECT_EQ(combineIntoPDF({pdf}).written, QStringList{dir.filePath("five 2.pdf")});
    EXPECT_EQ(combineIntoPDF({a}).written, QStringList{dir.filePath("a.pdf")});

    dir.createDir("folder");
    EXPECT_EQ(combineIntoPDF({dir.filePath("folder"), notes}).error, QStringLiteral("Select PDFs or images to combine."));
    EXPECT_EQ(combineIntoPDF({}).error, QStringLiteral("Select PDFs or images to combine."));
    // A damaged PDF as the only input ends in the same error as an empty selection.
    EXPECT_EQ(combineIntoPDF({dir.createFile("damaged.pdf", "%PDF-1.4 garbage")}).error,
              QStringLiteral("Select PDFs or images to combine."));
}

TEST(QuickActionsTest, ZipNamesAndEntries)
{
    TestDir dir;
    dir.createFile("Photos/one.jpg", "1");
    dir.createFile("Photos/sub/two.jpg", "2");
    // One folder gives an archive named after it, with the folder itself as the top entry and each
    // folder listed before its contents.
    const Result folder = zip({dir.filePath("Photos")});
    ASSERT_EQ(folder.written, QStringList{dir.filePath("Photos.zip")});
    EXPECT_EQ(zipEntries(folder.written.first()),
              (QStringList{"Photos/", "Photos/one.jpg", "Photos/sub/", "Photos/sub/two.jpg"}));

    // Names as the file system has them, also when they are no UTF-8.
    dir.createDir("Odd");
    // The byte 0xff cannot occur in UTF-8, so it is appended to the encoded path and the file is
    // made with plain POSIX calls. The dot ends the hex escape, which would otherwise take in
    // further hex digits.
    const QByteArray oddName = QFile::encodeName(dir.filePath("Odd")) + "/bad\xff.txt";
    ::close(::open(oddName.constData(), O_CREAT | O_WRONLY, 0644));
    const Result odd = zip({dir.filePath("Odd")});
    ::unlink(oddName.constData()); // the fixture cannot name it to clean up
    ASSERT_FALSE(odd.error);
    // The folder and its file. Only the count is checked, because the odd name has no UTF-8 form
    // to compare.
    EXPECT_EQ(zipEntries(odd.written.first()).size(), 2);

    const QString a1 = dir.createFile("x/a.txt", "first");
    const QString a2 = dir.createFile("y/a.txt", "second");
    const QString b = dir.createFile("x/b.txt", "b");
    const Result several = zip({a1, a2, b});
    // Several items go beside the first one, here in x, under a common Archive/ folder. The two
    // a.txt files would collide there, so the second is stored as "a 2.txt".
    ASSERT_EQ(several.written, QStringList{dir.filePath("x/Archive.zip")});
    EXPECT_EQ(zipEntries(several.written.first()),
              (QStringList{"Archive/", "Archive/a.txt", "Archive/a 2.txt", "Archive/b.txt"}));
    EXPECT_EQ(zip({a1, a2}).written, QStringList{dir.filePath("x/Archive 2.zip")});
    EXPECT_EQ(zip({}).error, QStringLiteral("Nothing selected."));
    // A folder together with a file of its own: the archive being written
    // there is not packed into itself.
    const Result withFolder = zip({b, dir.filePath("x")});
    ASSERT_EQ(withFolder.written, QStringList{dir.filePath("x/Archive 3.zip")});
    for (const QString &entry : zipEntries(withFolder.written.first()))
        EXPECT_FALSE(entry.contains("vantrello")) << entry.toStdString();
}

// The error of zipping `paths` as a user without root's privileges, so that
// permissions really refuse (tests run as root in CI): the zip runs in a
// child process that drops root first, with its data folder (where the
// operations journal goes) in `dataFolder`. Empty when the zip succeeded.
QString zipErrorAsUnprivilegedUser(const QStringList &paths, const QString &dataFolder)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("<no pipe>");
    // The child leaves through _exit on each path, so it never returns into the test runner or
    // runs destructors that would remove folders the parent still uses.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Groups go before the user ID, since a process that is no longer root may not change
        // them. Real, effective and saved IDs are all set, so root cannot be regained. A run that
        // is not root skips this.
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(2);
        // Set after the fork, so the parent's environment stays as it was.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder));
        const Result result = zip(paths);
        const QByteArray text = result.error ? result.error->toUtf8() : QByteArray();
        const bool sent = ::write(channel[1], text.constData(), size_t(text.size())) == text.size();
        ::_exit(sent ? 0 : 3);
    }
    ::close(channel[1]);
    QByteArray text;
    char buffer[512];
    // The read ends only when no write end is open, which is why the parent closed its own first.
    // Reading before waitpid also keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit codes 2 and 3 or a crash become a text that no case expects, so they cannot pass for
    // the empty string of a success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<child failed>");
    return QString::fromUtf8(text);
}

TEST(QuickActionsTest, ZipErrorsNameTheirCause)
{
    // Of several items, the one that cannot be read fails with its own error;
    // a single item, or an archive that cannot be written, fails as the zip.
    TestDir dir;
    const QString a = dir.createFile("Open/a.txt", "a");
    const QString b = dir.createFile("Open/b.txt", "b");
    const QString secret = dir.createFile("Open/secret.txt", "s");
    dir.createFile("Open/Locked/inner.txt", "i");
    const QString kept = dir.createFile("ReadOnly/kept.txt", "k");
    const QString keptToo = dir.createFile("ReadOnly/kept too.txt", "k");
    // The zips are written beside the items, by a user who owns nothing here.
    const QString data = dir.createDir("data");
    for (const char *folder : {"", "Open/Locked"})
        ::chmod(QFile::encodeName(dir.filePath(folder)), 0755);
    for (const QString &folder : {dir.filePath("Open"), data})
        ::chmod(QFile::encodeName(folder), 0777);
    // Readable whatever the umask was, so that a refusal comes from the modes set next. inner.txt
    // has to come before Locked is closed, or a run without root could not reach it.
    for (const QString &file : {a, b, kept, keptToo, dir.filePath("Open/Locked/inner.txt")})
        ::chmod(QFile::encodeName(file), 0644);
    ::chmod(QFile::encodeName(secret), 0);
    ::chmod(QFile::encodeName(dir.filePath("Open/Locked")), 0);
    ::chmod(QFile::encodeName(dir.filePath("ReadOnly")), 0555);

    struct Case
    {
        const char *name;
        QStringList paths;
        const char *error;
    };
    const Case cases[] = {
        {"an unreadable file among several", {a, secret, b}, "Couldn't read secret.txt: Permission denied."},
        {"an unreadable folder among several", {a, dir.filePath("Open/Locked")},
         "Couldn't read Locked: Permission denied."},
        {"a missing file among several", {a, dir.filePath("Open/missing.txt")},
         "Couldn't read missing.txt: No such file or directory."},
        {"one unreadable file", {secret}, "Couldn't create the zip file."},
        {"one file in a read-only folder", {kept}, "Couldn't create the zip file."},
        {"several files in a read-only folder", {kept, keptToo}, "Couldn't create the zip file."},
        {"one readable file", {a}, ""},
    };
    const QStringList openBefore = entriesIn(dir.filePath("Open"));
    const QStringList readOnlyBefore = entriesIn(dir.filePath("ReadOnly"));
    // Each case forks anew, so the dropped privileges last for one zip only. The parent keeps its
    // rights to restore the modes afterwards.
    for (const Case &c : cases)
        EXPECT_EQ(zipErrorAsUnprivilegedUser(c.paths, data).toStdString(), c.error) << c.name;
    ::chmod(QFile::encodeName(dir.filePath("Open/Locked")), 0755);
    ::chmod(QFile::encodeName(dir.filePath("ReadOnly")), 0755);
    // Nothing half-written is left by a failure; only the one success wrote.
    QStringList openAfter = entriesIn(dir.filePath("Open"));
    // a.zip comes from the last case. Once it is removed, the sorted listing must equal the one
    // taken before.
    EXPECT_TRUE(openAfter.removeOne("a.zip"));
    EXPECT_EQ(openAfter, openBefore);
    EXPECT_EQ(entriesIn(dir.filePath("ReadOnly")), readOnlyBefore);
}

} // namespace
