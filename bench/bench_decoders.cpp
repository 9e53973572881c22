// Hostile images benchmark: a Downloads folder holding eight crafted PNGs
// (zTXt chunks that claim 2 GB or unpack to 100 MB, headers that claim a
// billion pixels) and a file whose cached desktop thumbnail carries such a
// chunk. Three threads at once, as the text reader's size probe, the OCR
// input and the thumbnails reach them, read every file several times.
// Reports the time taken and the process's peak memory.
//
//   bench_decoders [rounds, default 5]

#include "support/CraftedPng.h"

#include "Vantrello/library/ThumbnailCache.h"
#include "Vantrello/platform/SystemThumbnails.h"
#include "Vantrello/search/TextExtractor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/.cache")));
    QGuiApplication app(argc, argv);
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
            ThumbnailCache cache; // a fresh one each round, so every picture is made again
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
    return 0;
}
