#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/JpegReader.h"
#include "Vantrello/platform/SystemThumbnails.h"
#include "support/CraftedGif.h"
#include "support/CraftedJpeg.h"
#include "support/CraftedPng.h"
#include "support/CraftedWebp.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace CraftedPng;

// What a decode gave: the image's size (invalid when none) and the decoding
// process's peak memory in KB.
struct Probe
{
    QSize size;
    long peakKB = 0;
};

Probe probe(const char *mode, const QString &path)
{
    QProcess process;
    process.start(QStringLiteral(VANTRELLO_TOOL_IMAGE_PROBE), {QString::fromLatin1(mode), path});
    EXPECT_TRUE(process.waitForFinished(120000)) << mode;
    const QList<QByteArray> words = process.readAllStandardOutput().trimmed().split(' ');
    EXPECT_EQ(words.size(), 2) << mode;
    if (words.size() != 2)
        return {};
    const QList<QByteArray> size = words[0].split('x');
    return {QSize(size.value(0).toInt(), size.value(1).toInt()), words[1].toLong()};
}

QImage decoded(const QByteArray &bytes, int longestSide = 0)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readBoundedImage(buffer, longestSide).image;
}

// Far below the gigabytes the hostile files used to cost, far above what a
// process decoding a tiny image needs.
constexpr long kPeakLimitKB = 150 * 1024;

// Decodes take places by the memory they may need: while a decode of the
// largest kind holds half the budget, photos still decode side by side on
// every core rather than two at a time.
TEST(BoundedImageTest, PhotosDecodeSideBySideBesideALargeImage)
{
    const DecodeSlot largest;
    std::promise<void> taken;
    std::thread photos([&] {
        std::vector<std::unique_ptr<DecodeSlot>> held;
        for (int i = 0; i < 32; ++i)
            held.push_back(std::make_unique<DecodeSlot>(13)); // a 3-megapixel JPEG
        taken.set_value();
    });
    if (taken.get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "Photo decodes wait for places the budget has free.\n");
        std::_Exit(EXIT_FAILURE);
    }
    photos.join();
}

TEST(BoundedImageTest, HostileFilesCostLittleMemory)
{
    TempHome home;
    struct Case
    {
        const char *name;
        QByteArray png;
        QSize decodedSize; // a null image's size, 0 × 0, when nothing decodes
    };
    const QList<Case> cases = {
        {"zTXt that claims 2 GB", oneByOneWith(claimedTextChunk()), QSize(0, 0)},
        {"zTXt that unpacks to 100 MB", oneByOneWith(textBombChunk(100'000'000)), QSize(1, 1)},
        // 2^30 pixels claimed, pixel data of a few bytes.
        {"IHDR far larger than its pixel data", start(QSize(32768, 32768)) + pixels(QSize(1, 1), 0), QSize(0, 0)},
    };
    ASSERT_EQ(oneByOneWith(claimedTextChunk()).size(), 84);
    for (const Case &c : cases) {
        const QString path = home.createFile(QStringLiteral("Downloads/%1.png").arg(QString::fromLatin1(c.name)), c.png);
        const Probe image = probe("decode", path);
        EXPECT_EQ(image.size, c.decodedSize) << c.name;
        EXPECT_LT(image.peakKB, kPeakLimitKB) << c.name;
        const Probe size = probe("size", path);
        EXPECT_LT(size.peakKB, kPeakLimitKB) << c.name;
    }
}

TEST(BoundedImageTest, ACachedThumbnailWithABombInItCostsLittleMemory)
{
    TempHome home;
    const QString file = home.createFile(QStringLiteral("Downloads/report.pdf"), "%PDF-1.4");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/thumbnails/normal");
    const QByteArray marks = chunk("tEXt", "Thumb::URI\0"_qba + QUrl::fromLocalFile(file).toEncoded())
        + chunk("tEXt", "Thumb::MTime\0"_qba + QByteArray::number(QFileInfo(file).lastModified().toSecsSinceEpoch()));
    struct Case
    {
        const char *name;
        QByteArray bomb;
        QSize decodedSize;
    };
    const QList<Case> cases = {
        {"claimed", claimedTextChunk(), QSize(0, 0)},
        {"unpacked", textBombChunk(100'000'000), QSize(1, 1)},
    };
    for (const Case &c : cases) {
        home.createFile(folder.mid(home.path().size() + 1) + QLatin1Char('/') + systemThumbnailName(file),
                        oneByOneWith(marks + c.bomb));
        const Probe thumbnail = probe("system", file);
        EXPECT_EQ(thumbnail.size, c.decodedSize) << c.name;
        EXPECT_LT(thumbnail.peakKB, kPeakLimitKB) << c.name;
    }
}

TEST(BoundedImageTest, OrdinaryImagesDecodeAsBefore)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setText(QStringLiteral("Description"), QString(5000, QLatin1Char('x'))); // written as compressed text
    for (const char *format : {"png", "jpeg"}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
        const QImage full = decoded(buffer.data());
        EXPECT_EQ(full.size(), QSize(300, 200)) << format;
        // JPEG is lossy: the colour comes back within a few steps.
        const QColor centre = full.pixelColor(150, 100);
        const QColor expected(Qt::darkCyan);
        EXPECT_LE(std::abs(centre.red() - expected.red()) + std::abs(centre.green() - expected.green())
                      + std::abs(centre.blue() - expected.blue()),
                  6)
            << format;
        EXPECT_EQ(decoded(buffer.data(), 60).size(), QSize(60, 40)) << format;

        QBuffer probeBuffer;
        probeBuffer.setData(buffer.data());
        probeBuffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(boundedImageSize(probeBuffer), QSize(300, 200)) << format;
        EXPECT_EQ(probeBuffer.pos(), 0) << format;
    }
}

TEST(BoundedImageTest, ProgressiveJpegsAreReadUpToTheirCapOnScans)
{
    TempHome home;
    const QByteArray ordinary = CraftedJpeg::progressive(QSize(2000, 1000));
    struct Case
    {
        const char *name;
        QByteArray jpeg;
        QSize decodedSize;
    };
    const QList<Case> cases = {
        {"ten scans", ordinary, QSize(512, 256)},
        {"scans up to the cap", CraftedJpeg::withRepeatedLastScan(ordinary, kMaxJpegScans - 10), QSize(512, 256)},
        {"one scan past the cap", CraftedJpeg::withRepeatedLastScan(ordinary, kMaxJpegScans - 9), QSize(0, 0)},
        // Each scan one more pass over the whole image: read for hours.
        {"a scan repeated 20,000 times", CraftedJpeg::withRepeatedLastScan(ordinary, 20'000), QSize(0, 0)},
    };
    for (const Case &c : cases) {
        const QString path = home.createFile(QStringLiteral("Downloads/%1.jpg").arg(QString::fromLatin1(c.name)), c.jpeg);
        const Probe image = probe("decode", path);
        EXPECT_EQ(image.size, c.decodedSize) << c.name;
        EXPECT_LT(image.peakKB, kPeakLimitKB) << c.name;
    }
    // A large image is given fewer scans, never fewer than a real file has.
    EXPECT_EQ(maxJpegScans(2000 * 1000), kMaxJpegScans);
    EXPECT_EQ(maxJpegScans(8000 * 8000), 26);
    EXPECT_EQ(maxJpegScans(16384 * 8192), kMinJpegScans);

    // Decoded at a scale that covers the box, then fitted to it: the bands
    // of 64 rows are still there.
    const QImage banded = decoded(ordinary, 500);
    ASSERT_EQ(banded.size(), QSize(500, 250));
    EXPECT_LT(qGray(banded.pixel(250, 8)), 100);
    EXPECT_GT(qGray(banded.pixel(250, 24)), 160);
}

TEST(BoundedImageTest, GifsDecodeTheirFirstFrameAlone)
{
    TempHome home;
    using namespace CraftedGif;
    QByteArray canvas = CraftedGif::start(QSize(16384, 8192));
    for (int i = 0; i < 870; ++i)
        canvas += frame(QRect(0, 0, 1, 1), 2);
    canvas += end();
    struct Case
    {
        const char *name;
        QByteArray gif;
        QSize decodedSize;
    };
    const QList<Case> cases = {
        // 20 KB that cost half a gigabyte of canvas, filled and scaled.
        {"870 frames of a pixel on a canvas of 16384 x 8192", canvas, QSize(1, 1)},
        {"a frame of 16000 x 8000 with one pixel of data",
         CraftedGif::start(QSize(16000, 8000)) + emptyFrame(QRect(0, 0, 16000, 8000)) + end(), QSize(0, 0)},
        {"no frame", CraftedGif::start(QSize(10, 10)) + end(), QSize(0, 0)},
    };
    ASSERT_LT(canvas.size(), 21'000);
    for (const Case &c : cases) {
        const QString path = home.createFile(QStringLiteral("Downloads/%1.gif").arg(QString::fromLatin1(c.name)), c.gif);
        const Probe image = probe("decode", path);
        EXPECT_EQ(image.size, c.decodedSize) << c.name;
        EXPECT_LT(image.peakKB, kPeakLimitKB) << c.name;
    }

    // An ordinary animation: its first frame, scaled as any image; a frame
    // cut off by the end of the file keeps what there is.
    const QByteArray animation = CraftedGif::start(QSize(300, 200)) + frame(QRect(0, 0, 300, 200), 2)
        + frame(QRect(0, 0, 300, 200), 3) + end();
    const QImage first = decoded(animation);
    ASSERT_EQ(first.size(), QSize(300, 200));
    EXPECT_EQ(first.pixel(150, 100), qRgb(255, 0, 0));
    EXPECT_EQ(decoded(animation, 60).size(), QSize(60, 40));
    const QImage cut = decoded(animation.left(animation.size() * 3 / 8));
    ASSERT_EQ(cut.size(), QSize(300, 200));
    EXPECT_EQ(cut.pixel(150, 10), qRgb(255, 0, 0));
    // A first frame inside its canvas is shown alone.
    const QImage inset = decoded(CraftedGif::start(QSize(300, 200)) + frame(QRect(100, 50, 40, 30), 3) + end());
    ASSERT_EQ(inset.size(), QSize(40, 30));
    EXPECT_EQ(inset.pixel(0, 0), qRgb(0, 0, 255));
}

TEST(BoundedImageTest, AnimatedWebpsDecodeTheirFirstFrameAlone)
{
    TempHome home;
    const auto still = [](const QColor &colour, const QSize &size, int quality) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "webp");
        writer.setQuality(quality); // 100 is lossless (VP8L); below, VP8 with an ALPH chunk
        writer.write(image);
        return std::pair<QByteArray, QSize>(buffer.data(), size);
    };
    // 100 bytes that cost a gigabyte: a canvas of 16384 x 8192 composed
    // twice over for a frame of one pixel.
    const QByteArray canvas = CraftedWebp::animation(QSize(16384, 8192), {still(Qt::red, QSize(1, 1), 100)});
    ASSERT_LT(canvas.size(), 200);
    const QString path = home.createFile(QStringLiteral("Downloads/canvas.webp"), canvas);
    const Probe image = probe("decode", path);
    EXPECT_EQ(image.size, QSize(1, 1));
    EXPECT_LT(image.peakKB, kPeakLimitKB);

    // Frames that are not opaque: lossy ones carry an alpha chunk of their
    // own.
    const QColor red(255, 0, 0, 200);
    for (const int quality : {100, 80}) {
        const QByteArray animation = CraftedWebp::animation(
            QSize(300, 200), {still(red, QSize(300, 200), quality), still(Qt::blue, QSize(300, 200), quality)});
        ASSERT_EQ(animation.contains("ALPH"), quality < 100);
        const QImage first = decoded(animation).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(first.size(), QSize(300, 200)) << quality;
        EXPECT_GT(qRed(first.pixel(150, 100)), 200) << quality;
        EXPECT_LT(qBlue(first.pixel(150, 100)), 50) << quality;
        EXPECT_NEAR(qAlpha(first.pixel(150, 100)), 200, 10) << quality;
        EXPECT_EQ(decoded(animation, 60).size(), QSize(60, 40)) << quality;
    }
    // A still WebP is decoded as it is.
    EXPECT_EQ(decoded(still(Qt::green, QSize(30, 20), 80).first).size(), QSize(30, 20));
}

TEST(BoundedImageTest, OnlyTheDrawingChunksOfAPngAreKept)
{
    const QSize two(2, 2);
    const QByteArray png = start(two) + chunk("tEXt", "Title\0x"_qba) + chunk("zTXt", "k\0\0"_qba + QByteArray(8, 'z'))
        + chunk("iCCP", "p\0\0"_qba) + chunk("prIv", "secret") + pixels(two, 9) + "trailing bytes";
    const std::optional<QByteArray> kept = drawablePng(png);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, start(two) + pixels(two, 9));

    struct Refused
    {
        const char *name;
        QByteArray png;
    };
    const QList<Refused> refused = {
        {"not a PNG", "GIF89a........................"},
        {"no header chunk", QByteArray("\x89PNG\r\n\x1a\n", 8) + pixels(two, 0)},
        {"zero width", start(QSize(0, 2)) + pixels(two, 0)},
        {"more pixels than any decode may hold", start(QSize(65535, 65535)) + pixels(two, 0)},
        {"pixel data cut off by a chunk that claims too much",
         start(two) + chunk("tEXt", "a\0b"_qba, 1000) + pixels(two, 0)},
    };
    for (const Refused &r : refused)
        EXPECT_FALSE(drawablePng(r.png)) << r.name;
}

} // namespace
