#include "Vantrello/library/ThumbnailCache.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/platform/SystemThumbnails.h"

#include "support/CraftedJpeg.h"
#include "support/CraftedPdf.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>
#include <QtConcurrent/QtConcurrentMap>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// A picture in two halves, left and right.
QImage twoHalves(int width, int height, const QColor &left, const QColor &right)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(right);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, left);
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.write(image);
    return bytes;
}

// A JPEG whose orientation tag says "turn a quarter clockwise to show".
QByteArray jpegTurnedClockwise(const QImage &stored)
{
    const QByteArray jpeg = encoded(stored, "jpg");
    const QByteArray exif = QByteArray::fromHex("FFE10022"             // APP1, 34 bytes
                                                "457869660000"         // "Exif\0\0"
                                                "4D4D002A00000008"     // big-endian TIFF, IFD at 8
                                                "0001"                 // one entry:
                                                "011200030000000100060000" // Orientation = 6
                                                "00000000");           // no next IFD
    return jpeg.left(2) + exif + jpeg.mid(2);
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG with text chunks, as thumbnailers write them (Qt's own writer
// cannot store keys that hold "::").
QByteArray pngWithText(const QImage &image, const QList<std::pair<QByteArray, QByteArray>> &texts)
{
    const QByteArray png = encoded(image, "png");
    const qsizetype afterHeader = 8 + 4 + 4 + 13 + 4; // signature, IHDR chunk
    QByteArray chunks;
    for (const auto &[key, value] : texts) {
        const QByteArray body = "tEXt" + key + '\0' + value;
        const quint32 length = quint32(body.size() - 4);
        const quint32 crc = crc32(body);
        for (int shift = 24; shift >= 0; shift -= 8)
            chunks.append(char((length >> shift) & 0xFF));
        chunks.append(body);
        for (int shift = 24; shift >= 0; shift -= 8)
            chunks.append(char((crc >> shift) & 0xFF));
    }
    return png.left(afterHeader) + chunks + png.mid(afterHeader);
}

bool near(QRgb actual, const QColor &expected)
{
    return qAbs(qRed(actual) - expected.red()) < 40 && qAbs(qGreen(actual) - expected.green()) < 40
           && qAbs(qBlue(actual) - expected.blue()) < 40;
}

class ThumbnailCacheTest : public ::testing::Test
{
protected:
    QString file(const QString &relative, const QByteArray &bytes) { return m_home.createFile(relative, bytes); }

    TempHome m_home;
    ThumbnailCache m_cache{ReaderPool::shared()};
};

TEST_F(ThumbnailCacheTest, ImagesAreScaledToTwiceTheSizeAndNeverEnlarged)
{
    const QString large = file(QStringLiteral("large.png"), encoded(twoHalves(400, 200, Qt::red, Qt::blue), "png"));
    const QImage image = m_cache.thumbnail(large, 64);
    EXPECT_EQ(image.size(), QSize(128, 64));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_TRUE(near(image.pixel(10, 32), Qt::red));
    EXPECT_TRUE(near(image.pixel(118, 32), Qt::blue));

    const QString small = file(QStringLiteral("small.png"), encoded(twoHalves(30, 20, Qt::red, Qt::blue), "png"));
    EXPECT_EQ(m_cache.thumbnail(small, 64).size(), QSize(30, 20));
}

TEST_F(ThumbnailCacheTest, ImagesHonourTheirOrientation)
{
    // Stored wide, red on the left: shown tall, red on top.
    const QString path = file(QStringLiteral("photo.jpg"), jpegTurnedClockwise(twoHalves(160, 80, Qt::red, Qt::blue)));
    const QImage image = m_cache.thumbnail(path, 20);
    EXPECT_EQ(image.size(), QSize(20, 40));
    EXPECT_TRUE(near(image.pixel(10, 5), Qt::red));
    EXPECT_TRUE(near(image.pixel(10, 35), Qt::blue));
}

TEST_F(ThumbnailCacheTest, PdfShowsItsFirstPage)
{
    const QString path = m_home.filePath(QStringLiteral("paper.pdf"));
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        // The top half of the first page black; the second page all black.
        painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 2), Qt::black);
        writer.newPage();
        painter.fillRect(QRect(0, 0, writer.width(), writer.height()), Qt::black);
    }
    const QImage image = m_cache.thumbnail(path, 64);
    ASSERT_EQ(image.height(), 128);
    EXPECT_NEAR(image.width(), 128 * 210 / 297, 1);
    EXPECT_TRUE(near(image.pixel(image.width() / 2, 16), Qt::black));
    EXPECT_TRUE(near(image.pixel(image.width() / 2, 112), Qt::white));
}

TEST_F(ThumbnailCacheTest, OtherFilesGetAnIcon)
{
    const struct
    {
        const char *what;
        QString path;
    } cases[] = {
        {"unknown type", file(QStringLiteral("data.unknownext"), QByteArray(1000, '\x07'))},
        {"damaged image", file(QStringLiteral("broken.png"), "\x89PNG not really")},
        {"damaged PDF", file(QStringLiteral("broken.pdf"), "%PDF-1.4 nothing")},
        // The renderer would go round this tree for ever.
        {"PDF whose page tree lists itself", file(QStringLiteral("loop.pdf"), CraftedPdf::selfListingTree("Page"))},
        // ...and inflate this page's content whole.
        {"PDF whose page inflates to 300 MB",
         file(QStringLiteral("bomb.pdf"), CraftedPdf::inflatingContent("Page", 300'000'000))},
        {"JPEG that repeats a scan 20,000 times",
         file(QStringLiteral("scans.jpg"),
              CraftedJpeg::withRepeatedLastScan(CraftedJpeg::progressive(QSize(2000, 2000)), 20'000))},
        {"missing file", m_home.filePath(QStringLiteral("gone.txt"))},
        {"folder", m_home.createDir(QStringLiteral("folder.png"))},
    };
    for (const auto &c : cases) {
        const QImage image = m_cache.thumbnail(c.path, 32);
        EXPECT_FALSE(image.isNull()) << c.what;
        EXPECT_EQ(image.size(), QSize(64, 64)) << c.what;
    }
}

TEST_F(ThumbnailCacheTest, ThumbnailsOfOtherProgramsAreUsedWhenCurrent)
{
    const QString path = file(QStringLiteral("clip.mp4"), QByteArray(100, '\0'));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    const auto writeThumbnail = [&](const char *folder, int side, const QColor &color, qint64 mtime) {
        QImage image(side, side / 2, QImage::Format_RGB32);
        image.fill(color);
        const QString target = m_home.path() + QStringLiteral("/.cache/thumbnails/") + QLatin1String(folder) + '/'
                               + systemThumbnailName(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pngWithText(image, {{"Thumb::URI", QUrl::fromLocalFile(path).toEncoded()},
                                      {"Thumb::MTime", QByteArray::number(mtime)}}));
    };
    // A stale one in the best folder, a current one in a larger folder.
    writeThumbnail("normal", 128, Qt::red, st.st_mtim.tv_sec - 10);
    writeThumbnail("large", 256, Qt::green, st.st_mtim.tv_sec);
    const QImage image = m_cache.thumbnail(path, 64);
    EXPECT_EQ(image.size(), QSize(128, 64));
    EXPECT_TRUE(near(image.pixel(64, 32), Qt::green));
}

TEST_F(ThumbnailCacheTest, EntriesAreKeptByPathAndWholeSize)
{
    EXPECT_EQ(ThumbnailCache::key(QStringLiteral("/a/b.png"), 64.7), QStringLiteral("/a/b.png#64"));
    EXPECT_EQ(ThumbnailCache::key(QStringLiteral("/a/b.png"), std::nan("")), QStringLiteral("/a/b.png#0"));

    const QString path = file(QStringLiteral("pic.png"), encoded(twoHalves(300, 300, Qt::red, Qt::blue), "png"));
    const QImage first = m_cache.thumbnail(path, 64);
    EXPECT_EQ(m_cache.thumbnail(path, 64.7).cacheKey(), first.cacheKey());
    EXPECT_EQ(m_cache.count(), 1);
    EXPECT_EQ(m_cache.thumbnail(path, 128).size(), QSize(256, 256));
    EXPECT_EQ(m_cache.count(), 2);
    EXPECT_EQ(m_cache.cachedImage(ThumbnailCache::key(path, 64))->cacheKey(), first.cacheKey());

    // Changed or gone, the file keeps its picture until it is evicted; so
    // does a file that only had an icon.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(m_cache.thumbnail(path, 64).cacheKey(), first.cacheKey());
    const QString odd = file(QStringLiteral("odd.unknownext"), "x");
    const QImage icon = m_cache.thumbnail(odd, 64);
    file(QStringLiteral("odd.unknownext"), encoded(twoHalves(10, 10, Qt::red, Qt::red), "png"));
    EXPECT_EQ(m_cache.thumbnail(odd, 64).cacheKey(), icon.cacheKey());
}

TEST_F(ThumbnailCacheTest, BoundedCountAndBytesLeastRecentlyUsedFirst)
{
    EXPECT_EQ(m_cache.maxCount(), 2000);

    ThumbnailCache cache(ReaderPool::shared(), 3);
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths.append(file(QStringLiteral("p%1.png").arg(i), encoded(twoHalves(8, 8, Qt::red, Qt::blue), "png")));
    cache.thumbnail(paths[0], 16);
    cache.thumbnail(paths[1], 16);
    cache.thumbnail(paths[2], 16);
    ASSERT_TRUE(cache.cachedImage(ThumbnailCache::key(paths[0], 16))); // now the most recent
    cache.thumbnail(paths[3], 16);
    EXPECT_EQ(cache.count(), 3);
    EXPECT_TRUE(cache.cachedImage(ThumbnailCache::key(paths[0], 16)));
    EXPECT_FALSE(cache.cachedImage(ThumbnailCache::key(paths[1], 16)));

    // 8×8 pixels of 4 bytes each: two fit in 600 bytes.
    ThumbnailCache small(ReaderPool::shared(), 100, 600);
    for (const QString &path : paths)
        small.thumbnail(path, 16);
    EXPECT_EQ(small.count(), 2);
}

TEST_F(ThumbnailCacheTest, ReadingLeavesTheAccessTime)
{
    const QString path = file(QStringLiteral("old.png"), encoded(twoHalves(50, 50, Qt::red, Qt::blue), "png"));
    // Accessed long ago, well before its last change, so any read would
    // normally move the access time.
    const struct timespec times[2] = {{1'000'000'000, 0}, {1'500'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    ASSERT_FALSE(m_cache.thumbnail(path, 32).isNull());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1'000'000'000);
}

TEST_F(ThumbnailCacheTest, ConcurrentRequestsAllGetPictures)
{
    QStringList paths;
    for (int i = 0; i < 16; ++i)
        paths.append(file(QStringLiteral("c%1.png").arg(i), encoded(twoHalves(64, 64, Qt::red, Qt::blue), "png")));
    QList<int> requests;
    for (int i = 0; i < 400; ++i)
        requests.append(i);
    const QList<QSize> sizes = QtConcurrent::blockingMapped(requests, [&](int i) {
        return m_cache.thumbnail(paths[i % paths.size()], 16 + (i % 3) * 8).size();
    });
    for (qsizetype i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], QSize(32 + (i % 3) * 16, 32 + (i % 3) * 16));
    EXPECT_EQ(m_cache.count(), 48);
}

} // namespace
