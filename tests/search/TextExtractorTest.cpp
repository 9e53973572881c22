/*
 * Checks which text, labels and image facts the extractor gives, for bare records and for real
 * files in a temporary home. The first test hands canExtract records of files that do not exist,
 * so name, category and claimed size alone decide. The others write a file, wrap it in a record
 * with textTestItem and call extract, or call the image and PDF helpers on the path directly.
 * Photos, scans and PDFs with known words come from an external program run by writeTextFixture,
 * so those tests need that tool, and recognition really runs on what it writes.
 */
#include "TextFixtures.h"

#include "Vantrello/platform/Characters.h"
#include "Vantrello/search/TextExtractor.h"
#include "support/TempHome.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a record claims and whether canExtract should accept it. No file stands behind the size, so
// a limit of 150 million bytes costs nothing to test.
struct KindCase
{
    const char *name;
    FileCategory category;
    qint64 size;
    bool readable;
};

// Limits are exclusive: an image of 39'999'999 bytes passes and one of 40'000'000 does not, and a
// size of 0 is accepted. Category and extension must both fit, so a .txt file is read as a
// document but refused as music or other.
TEST(TextExtractorKinds, ReadsOnlyKnownKindsBelowTheirLimits)
{
    const KindCase cases[] = {
        {"shot.png", FileCategory::images, 39'999'999, true},
        {"shot.png", FileCategory::images, 40'000'000, false},
        {"photo.heic", FileCategory::images, 1'000, true},
        {"anim.gif", FileCategory::images, 10, false},
        {"logo.svg", FileCategory::images, 10, false},
        {"art.psd", FileCategory::images, 10, false},
        {"notes.txt", FileCategory::documents, 1'999'999, true},
        {"notes.txt", FileCategory::documents, 2'000'000, false},
        {"table.csv", FileCategory::documents, 0, true},
        {"letter.docx", FileCategory::documents, 10, false},
        {"paper.pdf", FileCategory::documents, 149'999'999, true},
        {"paper.pdf", FileCategory::documents, 150'000'000, false},
        {"main.cpp", FileCategory::code, 999'999, true},
        {"main.cpp", FileCategory::code, 1'000'000, false},
        {"song.txt", FileCategory::music, 10, false},
        {"film.mp4", FileCategory::videos, 10, false},
        {"bundle.zip", FileCategory::archives, 10, false},
        {"Tool.app", FileCategory::apps, 10, false},
        {"data.txt", FileCategory::other, 10, false},
    };
    for (const KindCase &c : cases) {
        // The sizes in the table are zero or more, so textTestItem takes them as given and does
        // not ask the missing file for its size.
        const FileItem item = textTestItem(QStringLiteral("/nowhere/") + QLatin1String(c.name), c.category, c.size);
        EXPECT_EQ(TextExtractor::canExtract(item), c.readable) << c.name << " " << c.size;
    }
}

class TextExtractorFiles : public ::testing::Test
{
protected:
    // Writes the bytes and extracts them in accurate mode, with no scope or token given. The
    // record takes its size from the file just written, so the limit of its kind applies to what a
    // test passes in.
    TextExtractor::Result read(const QString &name, const QByteArray &bytes,
                               FileCategory category = FileCategory::documents)
    {
        const QString path = m_home.createFile(name, bytes);
        return TextExtractor::extract(textTestItem(path, category), true);
    }

    TempHome m_home;
};

TEST_F(TextExtractorFiles, ReadsUtf8TextAndCode)
{
    // The three bytes e2 82 ac are the UTF-8 form of U+20AC, so they must come back as one
    // character, with the line break kept.
    EXPECT_EQ(read(QStringLiteral("notes.txt"), "Total: 12,50 \xe2\x82\xac\nline two").text,
              QStringLiteral("Total: 12,50 \u20ac\nline two"));
    EXPECT_EQ(read(QStringLiteral("main.py"), "print('hi')\n", FileCategory::code).text,
              QStringLiteral("print('hi')\n"));
    EXPECT_TRUE(read(QStringLiteral("empty.txt"), "").text.isEmpty());
    EXPECT_TRUE(read(QStringLiteral("notes.txt"), "x").labels.isEmpty());
}

// One bad byte costs the whole text, not just the part after it: the third sample starts with a
// readable "ok " and still gives nothing.
TEST_F(TextExtractorFiles, GivesNothingForTextThatIsNotUtf8)
{
    // Latin-1 "café", an overlong encoding and a lone continuation byte.
    for (const QByteArray &bytes : {QByteArray("caf\xe9"), QByteArray("\xc0\xaf"), QByteArray("ok \x80 ok")})
        EXPECT_TRUE(read(QStringLiteral("latin.txt"), bytes).text.isEmpty()) << bytes.toHex().constData();
}

TEST_F(TextExtractorFiles, CutsLongTextToTheLimitInCharacters)
{
    // With plain letters a byte, a code unit and a character are the same thing, so this shows the
    // limit of 20'000 but not its unit. The accented case below settles that.
    EXPECT_EQ(read(QStringLiteral("long.txt"), QByteArray(25'000, 'a')).text, QString(20'000, QLatin1Char('a')));
    // Two code units per character: the cut counts characters.
    const QByteArray accented("e\xcc\x81");
    // An e followed by U+0301 is two UTF-16 code units but one character. Of 20'001 such pairs
    // exactly one must go, which leaves 40'000 units. A cut at 20'000 units would keep only 10'000
    // characters.
    const QString cut = read(QStringLiteral("accents.txt"), accented.repeated(20'001)).text;
    EXPECT_EQ(cut.size(), 40'000);
    EXPECT_EQ(Characters::count(cut), 20'000);
}

TEST_F(TextExtractorFiles, JudgesTheWholeOfLargeFiles)
{
    // Past the first megabyte: multi-byte characters across read boundaries
    // stay valid, a bad byte far in the file still makes it unreadable.
    const QByteArray valid = QByteArray("\xe2\x82\xac").repeated(600'000);
    // 600'000 characters of three bytes make 1'800'000 bytes, still below the limit of 2'000'000
    // for text. A block of 1'048'576 bytes would end one byte into a character, so the check has
    // to carry its state from one block to the next.
    const TextExtractor::Result read1 = read(QStringLiteral("big.txt"), valid);
    EXPECT_EQ(read1.text, QString(20'000, QChar(0x20ac)));
    // The text handed back needs only the first 60'000 bytes, and the bad byte comes after
    // 1'800'000. Stopping once there is enough text would miss it.
    EXPECT_TRUE(read(QStringLiteral("bad.txt"), valid + "\xff").text.isEmpty());
    // The file ends with two bytes of a three-byte character. The end of the file has to count as
    // an error here, not as a block that will be continued.
    EXPECT_TRUE(read(QStringLiteral("cut.txt"), valid + "\xe2\x82").text.isEmpty());
}

TEST_F(TextExtractorFiles, ReadsByTheApparentLengthWithinTheKindsLimit)
{
    // Sparse files: next to nothing on disk (the record's size is 0), any
    // length to a reader.
    const struct
    {
        const char *name;
        FileCategory category;
        qint64 length;
        bool read;
    } cases[] = {
        {"notes.txt", FileCategory::documents, 1'999'999, true},
        {"notes.txt", FileCategory::documents, 2'000'000, false},
        {"notes.txt", FileCategory::documents, 300'000'000'000, false},
        {"main.cpp", FileCategory::code, 999'999, true},
        {"main.cpp", FileCategory::code, 1'000'000, false},
        {"film.mp4", FileCategory::videos, 1'999'999, true},
        {"film.mp4", FileCategory::videos, 2'000'000, false},
    };
    for (const auto &c : cases) {
        const QString path = m_home.createFile(QString::fromUtf8(c.name), "head ");
        // Stretches the five bytes of "head " to the wanted length with zeros. Zeros are valid
        // UTF-8, so nothing but the length can make the read fail.
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), c.length), 0);
        // The record claims 0 bytes, so a limit checked against the record would let the file of
        // 300'000'000'000 bytes through. The video rows also show that extract reads kinds that
        // canExtract refuses, up to the limit for text.
        const TextExtractor::Result result = TextExtractor::extract(textTestItem(path, c.category, 0), false);
        // Only the start is compared, because zeros follow it. A refused file gives an empty text,
        // which does not start with "head ".
        EXPECT_EQ(result.text.startsWith(QStringLiteral("head ")), c.read) << c.name << " " << c.length;
    }
}

TEST_F(TextExtractorFiles, StopsWhenCancelled)
{
    const FileItem item = textTestItem(m_home.createFile(QStringLiteral("notes.txt"), "words"), FileCategory::documents);
    CancellationToken cancelled;
    cancelled.cancel();
    // The token is cancelled before the call, so even five bytes are not handed over. The same
    // record with a fresh token gives its text, which ties the empty result to the token alone.
    EXPECT_TRUE(TextExtractor::extract(item, true, ReadScope(), cancelled).text.isEmpty());
    EXPECT_EQ(TextExtractor::extract(item, true, ReadScope(), CancellationToken()).text, QStringLiteral("words"));
}

// A link is refused for being a link, wherever it leads: alias.txt points to a file inside the
// scope and still gives nothing. That holds for a linked folder in the middle of a path too.
TEST_F(TextExtractorFiles, ReadsOnlyFilesInsideTheScopeAndNeverThroughALink)
{
    const QString root = m_home.mkdir(QStringLiteral("Downloads"));
    const QString outside = m_home.createFile(QStringLiteral("Private/passwd"), "root:x:0:0");
    const QString own = m_home.createFile(QStringLiteral("Downloads/own.txt"), "own words");
    // Takes the target as a full path and the link's name relative to the home; true when the link
    // was made.
    auto link = [this](const QString &target, const QString &name) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(m_home.filePath(name)).constData())
            == 0;
    };
    ASSERT_TRUE(link(outside, QStringLiteral("Downloads/passwd.txt")));
    ASSERT_TRUE(link(own, QStringLiteral("Downloads/alias.txt")));
    ASSERT_TRUE(link(m_home.filePath(QStringLiteral("Private")), QStringLiteral("Downloads/private")));
    const ReadScope scope({root});
    const struct
    {
        const char *path;
        const char *text;
    } cases[] = {
        {"Downloads/own.txt", "own words"},
        {"Downloads/passwd.txt", ""},
        {"Downloads/alias.txt", ""},
        {"Downloads/private/passwd", ""},
        {"Private/passwd", ""},
    };
    for (const auto &c : cases) {
        // Category and size are the same in each row, so the path alone makes the difference. An
        // empty expected text stands for a refused read.
        const FileItem item = textTestItem(m_home.filePath(QString::fromUtf8(c.path)), FileCategory::code, 10);
        EXPECT_EQ(TextExtractor::extract(item, true, scope).text, QString::fromUtf8(c.text)) << c.path;
    }
}

// Failure has two forms here: extract gives a result with an empty text, while the image and PDF
// helpers give an empty optional.
TEST_F(TextExtractorFiles, GivesNothingForFilesThatCannotBeRead)
{
    // A folder whose name ends in .txt, so the suffix alone would pass it as a text document.
    const QString folder = m_home.mkdir(QStringLiteral("folder.txt"));
    EXPECT_TRUE(TextExtractor::extract(textTestItem(folder, FileCategory::documents), true).text.isEmpty());
    const QString missing = m_home.filePath(QStringLiteral("missing.md"));
    EXPECT_TRUE(TextExtractor::extract(textTestItem(missing, FileCategory::documents), true).text.isEmpty());

    const QString junk = m_home.createFile(QStringLiteral("junk.png"), "not an image");
    EXPECT_FALSE(TextExtractor::downscaledImage(junk, 100));
    EXPECT_FALSE(TextExtractor::imageProperties(junk));
    const TextExtractor::Result image = TextExtractor::extract(textTestItem(junk, FileCategory::images), false);
    EXPECT_TRUE(image.text.isEmpty());
    EXPECT_TRUE(image.labels.isEmpty());
    // The first bytes are those of a PDF with no document behind them, so looking at the header
    // would not be enough to reject it.
    const QString pdf = m_home.createFile(QStringLiteral("broken.pdf"), "%PDF-1.4 nothing else");
    EXPECT_FALSE(TextExtractor::pdfText(pdf));
    EXPECT_TRUE(TextExtractor::extract(textTestItem(pdf, FileCategory::documents), true).text.isEmpty());
}

TEST_F(TextExtractorFiles, ReadingLeavesTheAccessTimeAlone)
{
    const QDateTime past = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    // The check below relies on the access time starting at this old date. On Linux mounts with
    // relatime an ordinary read renews an access time that is more than a day old, so a recent
    // date could hide a read that leaves a trace.
    const QString path = m_home.createFile(QStringLiteral("notes.txt"), "hello", past);
    ASSERT_EQ(TextExtractor::extract(textTestItem(path, FileCategory::documents), true).text, QStringLiteral("hello"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1'600'000'000);
}

TEST_F(TextExtractorFiles, DownscalesImagesUprightWithinTheLimit)
{
    QImage wide(3000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::white);
    const QString widePath = m_home.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(widePath));
    // The longer side is brought to the limit and the other follows: 2400 / 3000 is 0.8, and 0.8
    // of 1000 is 800.
    EXPECT_EQ(TextExtractor::downscaledImage(widePath, 2400)->size(), QSize(2400, 800));
    // A limit above the longer side leaves the image at its own size; nothing is enlarged.
    EXPECT_EQ(TextExtractor::downscaledImage(widePath, 5000)->size(), QSize(3000, 1000));
    EXPECT_EQ(TextExtractor::imageProperties(widePath), QSizeF(3000, 1000));
    // A limit of zero gives no image at all rather than an empty one.
    EXPECT_FALSE(TextExtractor::downscaledImage(widePath, 0));

    // Stored sideways with an orientation tag: read upright, while the pixel
    // size stays the stored one.
    const QString rotated = m_home.filePath(QStringLiteral("rotated.jpg"));
    ASSERT_TRUE(writeTextFixture({QStringLiteral("rotated"), rotated, QStringLiteral("SIDEWAYS RECEIPT 4821")}));
    const auto upright = TextExtractor::downscaledImage(rotated, 2400);
    ASSERT_TRUE(upright);
    // The two helpers disagree on purpose: the image to be recognised is turned and wider than
    // high, while the stored size stays higher than wide.
    EXPECT_GT(upright->width(), upright->height());
    const auto stored = TextExtractor::imageProperties(rotated);
    ASSERT_TRUE(stored);
    EXPECT_LT(stored->width(), stored->height());
    const QString text = TextExtractor::extract(textTestItem(rotated, FileCategory::images), true).text;
    // Only the end of the written words is looked for, so a misread first word does not fail the
    // test.
    EXPECT_TRUE(text.contains(QStringLiteral("RECEIPT 4821"))) << qPrintable(text);
}

TEST_F(TextExtractorFiles, ReadsHeifPhotos)
{
    const QString path = m_home.filePath(QStringLiteral("photo.heic"));
    ASSERT_TRUE(writeTextFixture({QStringLiteral("heic"), path, QStringLiteral("Gate B12 seat 14C")}));
    const auto size = TextExtractor::imageProperties(path);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width(), 600);
    // The photo is 600 pixels wide, so a limit of 300 halves it.
    EXPECT_EQ(TextExtractor::downscaledImage(path, 300)->width(), 300);
    EXPECT_EQ(TextExtractor::extract(textTestItem(path, FileCategory::images), false).text,
              QStringLiteral("Gate B12 seat 14C"));
}

TEST_F(TextExtractorFiles, RecognisesTextInImages)
{
    const QString path = m_home.filePath(QStringLiteral("shot.png"));
    // The bar in the fixture's text parts two lines, which come back joined by a line break.
    ASSERT_TRUE(writeTextFixture({QStringLiteral("image"), path, QStringLiteral("520"), QStringLiteral("16"),
                                  QStringLiteral("Invoice number 4821|Total amount 129.50")}));
    for (const bool accurate : {true, false}) {
        const TextExtractor::Result result = TextExtractor::extract(textTestItem(path, FileCategory::images), accurate);
        // Both modes must give exactly the same text. Unlike the text of a PDF, it has no line
        // break at the end.
        EXPECT_EQ(result.text, QStringLiteral("Invoice number 4821\nTotal amount 129.50")) << accurate;
        EXPECT_TRUE(result.labels.isEmpty());
    }
}

TEST_F(TextExtractorFiles, ReadsPdfTextLayers)
{
    const QString path = m_home.filePath(QStringLiteral("letter.pdf"));
    ASSERT_TRUE(writeTextFixture({QStringLiteral("pdf"), path, QStringLiteral("Dear customer|Policy 77-1234")}));
    const QString text = TextExtractor::extract(textTestItem(path, FileCategory::documents), false).text;
    EXPECT_TRUE(text.contains(QStringLiteral("Dear customer"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Policy 77-1234"))) << qPrintable(text);
    // The text of a page ends with a line break, and the page count in the next test rests on
    // that.
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
}

TEST_F(TextExtractorFiles, ReadsTheTextOfSixtyPagesAtMost)
{
    QStringList pages;
    for (int page = 1; page <= 70; ++page)
        pages.append(QStringLiteral("Page %1 end").arg(page));
    const QString path = m_home.filePath(QStringLiteral("long.pdf"));
    // The # parts pages as the bar parts lines, so this document has 70 pages of one line each.
    ASSERT_TRUE(writeTextFixture({QStringLiteral("pdf"), path, pages.join(QLatin1Char('#'))}));
    const QString text = TextExtractor::pdfText(path).value_or(QString());
    EXPECT_TRUE(text.contains(QStringLiteral("Page 60 end"))) << qPrintable(text.right(200));
    EXPECT_FALSE(text.contains(QStringLiteral("Page 61 end")));
    // One line break for each page read: 60 of them, with page 61 the first left out. A failed
    // read would count 0 here, since it was turned into an empty text above.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 60);
}

TEST_F(TextExtractorFiles, RecognisesPdfPagesWithoutText)
{
    // Four scanned pages: the first three are recognised.
    const QString scan = m_home.filePath(QStringLiteral("scan.pdf"));
    ASSERT_TRUE(writeTextFixture({QStringLiteral("scan"), scan,
                                  QStringLiteral("Passport expires 2031#Second page#Third page#Fourth page")}));
    // The fourth page leaves no trace, not even an empty line. Comparing the optional itself also
    // makes a failed read a mismatch.
    EXPECT_EQ(TextExtractor::pdfText(scan),
              QStringLiteral("Passport expires 2031\nSecond page\nThird page\n"));

    // A text layer of blanks counts as none; the blanks stay in front.
    const QString blank = m_home.filePath(QStringLiteral("blank.pdf"));
    ASSERT_TRUE(writeTextFixture({QStringLiteral("blank-pdf"), blank}));
    const QString text = TextExtractor::pdfText(blank).value_or(QString());
    // The number of blanks in front is left open: the end must match, and trimming must leave
    // nothing but the recognised words.
    EXPECT_TRUE(text.endsWith(QStringLiteral("SCANNED PAGE\n"))) << qPrintable(text);
    EXPECT_TRUE(text.trimmed() == QStringLiteral("SCANNED PAGE")) << qPrintable(text);
}

} // namespace
