#include "TextFixtures.h"

#include "Vantrello/search/TextExtractor.h"
#include "support/CraftedJpeg.h"
#include "support/CraftedPdf.h"
#include "support/TempHome.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// What reading a file gave in a process of its own: the text, and the
// process's peak memory in KB.
struct Reading
{
    QString text;
    long peakKB = 0;
};

Reading readInAProcess(const char *kind, const QString &path)
{
    QProcess process;
    process.start(QStringLiteral(VANTRELLO_TOOL_TEXT_PROBE), {QString::fromLatin1(kind), path});
    EXPECT_TRUE(process.waitForFinished(120'000)) << qPrintable(path);
    const QByteArray out = process.readAllStandardOutput();
    const qsizetype line = out.indexOf('\n');
    EXPECT_GE(line, 0) << qPrintable(path);
    return {QString::fromUtf8(out.mid(line + 1)), out.left(line).toLong()};
}

// Far below what the hostile files cost unbounded (gigabytes), above what a
// process with the PDF renderer and the recogniser loaded needs.
constexpr long kPeakLimitKB = 250 * 1024;

TEST(BoundedReadingTest, HostilePdfsReadAsNothingWithinBoundsAndOrdinaryOnesAsBefore)
{
    TempHome home;
    struct Case
    {
        const char *name;
        QByteArray pdf;
        QString text;
    };
    const QList<Case> cases = {
        {"ordinary", CraftedPdf::textPage("Policy 77-1234"), QStringLiteral("Policy 77-1234\n")},
        // Once read for ever and never given up.
        {"self-listing page tree", CraftedPdf::selfListingTree("Policy 77-1234"), QString()},
        // Inflated whole by the renderer: 300 MB from 1.3 MB.
        {"inflating content", CraftedPdf::inflatingContent("Policy 77-1234", 300'000'000), QString()},
    };
    for (const Case &c : cases) {
        const QString path = home.createFile(QStringLiteral("Downloads/%1.pdf").arg(QString::fromLatin1(c.name)), c.pdf);
        const Reading reading = readInAProcess("document", path);
        EXPECT_EQ(reading.text, c.text) << c.name;
        EXPECT_LT(reading.peakKB, kPeakLimitKB) << c.name;
        EXPECT_EQ(TextExtractor::pdfText(path).has_value(), !c.text.isEmpty()) << c.name;
    }
}

TEST(BoundedReadingTest, AJpegThatRepeatsItsScansReadsAsNothingWithinBounds)
{
    TempHome home;
    const QByteArray ordinary = CraftedJpeg::progressive(QSize(3000, 3000));
    const QString path = home.createFile(QStringLiteral("Downloads/scan.jpg"),
                                         CraftedJpeg::withRepeatedLastScan(ordinary, 20'000));
    const Reading reading = readInAProcess("image", path);
    EXPECT_EQ(reading.text, QString());
    EXPECT_LT(reading.peakKB, kPeakLimitKB);
    EXPECT_FALSE(TextExtractor::downscaledImage(path, 2400));
    const QString fine = home.createFile(QStringLiteral("Downloads/fine.jpg"), ordinary);
    EXPECT_EQ(TextExtractor::downscaledImage(fine, 2400).value_or(QImage()).size(), QSize(2400, 2400));
}

} // namespace
