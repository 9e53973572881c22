// Hostile images benchmark: a Downloads folder holding eight crafted PNGs
// (zTXt chunks that claim 2 GB or unpack to 100 MB, headers that claim a
// billion pixels) and a file whose cached desktop thumbnail carries such a
// chunk. Three threads at once, as the text reader's size probe, the OCR
// input and the thumbnails reach them, read every file several times.
// Reports the time taken and the process's peak memory.
//
// Then hostile documents and images, each read by the text reader and made
// into a thumbnail in a process of its own (this program again), so that
// each peak is that read's alone: a PDF whose page tree lists itself, a
// 6.5 MB PDF whose content inflates to 1.5 GB, an 8000 x 8000 progressive
// JPEG with a scan repeated 20,000 times, a 20 KB GIF and a 92-byte
// animated WebP with canvases of 16384 x 8192, and ordinary files of each
// kind beside them.
//
//   bench_decoders [rounds, default 5]

#include "ProcessFigures.h"
#include "support/CraftedGif.h"
#include "support/CraftedJpeg.h"
#include "support/CraftedPdf.h"
#include "support/CraftedPng.h"
#include "support/CraftedWebp.h"

#include "Vantrello/library/ThumbnailCache.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/platform/SystemThumbnails.h"
#include "Vantrello/search/TextExtractor.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using namespace CraftedPng;

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

long peakMB()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// This process's own peak since it started its program: the rusage peak of
// a child still counts the parent it was forked from.
long highWaterMB()
{
    return long(statusKilobytes("VmHWM") / 1024);
}

FileItem documentItem(const QString &path, FileCategory category)
{
    FileItem::Fields fields;
    fields.path = path;
    fields.name = QFileInfo(path).fileName();
    fields.ext = QFileInfo(path).suffix().toLower();
    fields.category = category;
    fields.size = QFileInfo(path).size();
    return FileItem(std::move(fields));
}

// One read in this process: "text" through the text reader, "thumbnail"
// through the thumbnail cache. Prints the time, the peak and what came out.
int readOnce(const QString &mode, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QString outcome;
    if (mode == QLatin1String("text")) {
        const bool image = !path.endsWith(QLatin1String(".pdf"));
        const QString text =
            TextExtractor::extract(documentItem(path, image ? FileCategory::images : FileCategory::documents), false).text;
        outcome = QStringLiteral("%1 characters").arg(text.size());
    } else {
        const QImage picture = ThumbnailCache(ReaderPool::shared()).thumbnail(path, 128);
        outcome = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
    }
    std::printf("%.2f s, peak %ld MB, %s\n", double(timer.elapsed()) / 1000.0, highWaterMB(), qPrintable(outcome));
    return 0;
}

void hostileDocuments(const QString &program, const QString &downloads)
{
    const QByteArray jpeg = CraftedJpeg::progressive(QSize(8000, 8000));
    QByteArray canvas = CraftedGif::start(QSize(16384, 8192));
    for (int i = 0; i < 870; ++i)
        canvas += CraftedGif::frame(QRect(0, 0, 1, 1), 2);
    canvas += CraftedGif::end();
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::red);
    QByteArray still;
    {
        QBuffer buffer(&still);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "webp");
        writer.setQuality(100);
        writer.write(pixel);
    }
    const QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("letter.pdf"), CraftedPdf::textPage("Dear customer")},
        {QStringLiteral("looping-tree.pdf"), CraftedPdf::selfListingTree("Dear customer")},
        {QStringLiteral("inflating.pdf"), CraftedPdf::inflatingContent("Dear customer", 1'500'000'000)},
        {QStringLiteral("photo.jpg"), jpeg},
        {QStringLiteral("repeated-scans.jpg"), CraftedJpeg::withRepeatedLastScan(jpeg, 20'000)},
        {QStringLiteral("animation.gif"), CraftedGif::start(QSize(400, 300)) + CraftedGif::frame(QRect(0, 0, 400, 300), 2)
                                              + CraftedGif::frame(QRect(0, 0, 400, 300), 3) + CraftedGif::end()},
        {QStringLiteral("canvas.gif"), canvas},
        {QStringLiteral("canvas.webp"), CraftedWebp::animation(QSize(16384, 8192), {{still, QSize(1, 1)}})},
    };
    std::printf("\nhostile documents and images, each read in a process of its own:\n");
    for (const auto &[name, bytes] : files) {
        const QString path = downloads + name;
        write(path, bytes);
        for (const char *mode : {"text", "thumbnail"}) {
            // GIFs are never read for text; animated WebPs are not made here
            // for it either.
            if (!name.endsWith(QLatin1String(".pdf")) && !name.endsWith(QLatin1String(".jpg"))
                && std::strcmp(mode, "text") == 0)
                continue;
            QProcess process;
            process.start(program, {QStringLiteral("--read"), QString::fromLatin1(mode), path});
            const bool finished = process.waitForFinished(120'000);
            if (!finished)
                process.kill();
            std::printf("  %-20s %8.1f KB  %-9s  %s\n", qPrintable(name), double(bytes.size()) / 1000.0, mode,
                        finished ? process.readAllStandardOutput().trimmed().constData() : "still reading after 120 s");
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/.cache")));
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--read") == 0)
        return readOnce(QString::fromLocal8Bit(argv[2]), QFile::decodeName(argv[3]));
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;

    const QString downloads = home.path() + QStringLiteral("/Downloads/");
    QStringList images;
    for (int i = 0; i < 8; ++i) {
        const QByteArray png = i < 4 ? oneByOneWith(claimedTextChunk())
            : i < 6                  ? oneByOneWith(textBombChunk(100'000'000))
                                     : start(QSize(32768, 32768)) + pixels(QSize(1, 1), 0);
        images.append(downloads + QStringLiteral("crafted-%1.png").arg(i));
        write(images.last(), png);
    }
    const QString document = downloads + QStringLiteral("report.pdf");
    write(document, "%PDF-1.4");
    const QByteArray marks = chunk("tEXt", "Thumb::URI\0"_qba + QUrl::fromLocalFile(document).toEncoded())
        + chunk("tEXt", "Thumb::MTime\0"_qba + QByteArray::number(QFileInfo(document).lastModified().toSecsSinceEpoch()));
    write(home.path() + QStringLiteral("/.cache/thumbnails/normal/") + systemThumbnailName(document),
          oneByOneWith(marks + claimedTextChunk()));

    const long before = peakMB();
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> readers;
    readers.emplace_back([&] {
        for (int r = 0; r < rounds; ++r)
            for (const QString &path : images)
                TextExtractor::imageProperties(path);
    });
    readers.emplace_back([&] {
        for (int r = 0; r < rounds; ++r)
            for (const QString &path : images)
                TextExtractor::downscaledImage(path, 2048);
    });
    readers.emplace_back([&] {
        for (int r = 0; r < rounds; ++r) {
            ThumbnailCache cache(ReaderPool::shared()); // a fresh one each round, so every picture is made again
            for (const QString &path : images)
                cache.thumbnail(path, 128);
            cachedSystemThumbnail(document, 128);
        }
    });
    for (std::thread &reader : readers)
        reader.join();
    std::printf("hostile images: %d rounds of 8 crafted PNGs and a crafted cached thumbnail, 3 readers\n", rounds);
    std::printf("  time %.2f s, peak RSS %ld MB (%ld MB before reading)\n", double(timer.elapsed()) / 1000.0, peakMB(),
                before);
    hostileDocuments(QCoreApplication::applicationFilePath(), downloads);
    return 0;
}
