// Text reading benchmark: writes an OCR corpus (text rendered into PNG and
// JPEG images and PDFs, see OcrCorpus), then reports
//  - recognition accuracy: character error rate of the text read from each
//    kind of sample against the rendered text, accurate and fast reading;
//  - throughput of a full text index run over the corpus: files per second
//    with one reading thread and with one per processor thread, reading in
//    the reader processes (as the program does) and, for comparison, in this
//    process (goal: the reader processes within 1.3 times its time).
//
//   bench_ocr [copies of the corpus, default 3] [folder, default a temporary one]

#include "OcrCorpus.h"

#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/TextExtractor.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/search/TextReadingJob.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {

// Blanks and line breaks collapsed to one space: line layout is not what is
// measured.
QString normalized(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

qsizetype editDistance(const QString &a, const QString &b)
{
    std::vector<qsizetype> row(size_t(b.size()) + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1,
                                       diagonal + (a.at(i - 1) == b.at(j - 1) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}

double characterErrorRate(const QString &read, const QString &truth)
{
    const QString expected = normalized(truth);
    return expected.isEmpty() ? 0.0 : double(editDistance(normalized(read), expected)) / double(expected.size());
}

// Accuracy of every sample read the given way, grouped by description
// without the image width (mean over widths and copies).
void reportAccuracy(const QList<OcrSample> &samples, bool accurate)
{
    QMap<QString, std::pair<double, int>> byKind;
    double sum12 = 0;
    int count12 = 0;
    for (const OcrSample &sample : samples) {
        const TextExtractor::Result result = TextExtractor::extract(sample.item, accurate);
        const double rate = characterErrorRate(result.text, sample.truth);
        QString kind = sample.description;
        kind.remove(QRegularExpression(QStringLiteral(" w\\d+$")));
        auto &[sum, count] = byKind[kind];
        sum += rate;
        ++count;
        if (sample.pixelSize == 16) {
            sum12 += rate;
            ++count12;
        }
    }
    std::printf("\nCharacter error rate, %s reading:\n", accurate ? "accurate" : "fast");
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
        std::printf("  %-40s %6.2f %%  (%d files)\n", qPrintable(it.key()), 100.0 * it->first / it->second,
                    it->second);
    if (count12 > 0)
        std::printf("  %-40s %6.2f %%  (%d files; goal < 3 %%)\n", "all 12-pt samples (16 px)", 100.0 * sum12 / count12,
                    count12);
}

double cpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct RunTime
{
    double wall = 0;
    double cpu = 0;
};

enum class Reading { readerProcesses, inProcess };

RunTime indexRun(const QList<FileItem> &items, int parallelReads, Reading reading, const QString &cacheFolder)
{
    QDir(cacheFolder).removeRecursively();
    Defaults defaults(cacheFolder + QStringLiteral("/defaults.json"));
    TextIndex index(defaults, cacheFolder + QStringLiteral("/text-cache.json"), ReaderPool::shared());
    index.setMaxParallelReads(parallelReads);
    if (reading == Reading::inProcess) {
        index.setReader([](const FileItem &item, bool accurate, const CancellationToken &cancelled) {
            return readCacheEntry(item, accurate, ReadScope(), cancelled);
        });
    }
    QEventLoop loop;
    QObject::connect(&index, &TextIndex::isRunningChanged, &loop, [&] {
        if (!index.isRunning())
            loop.quit();
    });
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    index.update(items);
    if (index.isRunning())
        loop.exec();
    return {double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpuBefore};
}

// Other programs competing for the processors make the parallel figure
// meaningless; the report says how busy the machine was.
double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int copies = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();

    const QList<OcrSample> samples = writeOcrCorpus(folder + QStringLiteral("/corpus"), copies);
    std::printf("Corpus: %lld files in %s\n", qlonglong(samples.size()), qPrintable(folder));

    reportAccuracy(samples, true);
    reportAccuracy(samples, false);

    QList<FileItem> items;
    for (const OcrSample &sample : samples)
        items.append(sample.item);
    const int threads = std::max(1, QThread::idealThreadCount());
    std::printf("\nFull index run over %lld files (images read fast, PDFs as they come), load average %.1f:\n",
                qlonglong(items.size()), loadAverage());
    for (const int parallelReads : {1, threads}) {
        const RunTime readers =
            indexRun(items, parallelReads, Reading::readerProcesses, folder + QStringLiteral("/index-readers"));
        const RunTime inProcess =
            indexRun(items, parallelReads, Reading::inProcess, folder + QStringLiteral("/index-in-process"));
        std::printf("  %2d reading thread(s): reader processes %7.2f s  %6.2f files/s;  in this process %7.2f s  "
                    "%6.2f files/s (%.1f s processor time);  ratio %.2fx (goal <= 1.3x)\n",
                    parallelReads, readers.wall, items.size() / readers.wall, inProcess.wall,
                    items.size() / inProcess.wall, inProcess.cpu, readers.wall / inProcess.wall);
    }
    std::printf("  load average after the runs: %.1f\n", loadAverage());
    return 0;
}
