// Hostile Downloads benchmark: first each hostile file alone (sixteen
// copies beside 250 notes, with its own reader pool): the time until the
// notes are searchable against a clean folder's (goal: within 15 s) and the
// peak memory of all readers together (goal <= 512 MB). Then a Downloads folder holding a sparse
// "notes.txt" of 300 GB (nothing on disk), a FIFO that a program is writing
// into, three files made to defeat the decoders (a PDF whose page tree
// lists itself, an 8000 x 8000 progressive JPEG whose last scan is repeated
// 20,000 times, a PDF whose content stream inflates to 1.5 GB) and 250
// ordinary notes; beside it a folder of scans (the OCR corpus) that keeps
// text reading busy. Reports
//  - the time until every ordinary note is searchable, through a real
//    library store (scan and text index) over Downloads (goal < 30 s),
//    whether the FIFO's writer was left alone, and the peak memory of the
//    program and its reader processes together (goal < 1 GB; proportional
//    set sizes, so that libraries shared by the readers count once);
//  - the time from "Quit Vantrello" (its menu command, as Ctrl+Q triggers
//    it) to the end of the process, for the application run in a child
//    process over both folders while it reads the scans (goal < 2 s), and
//    that child's peak memory with its readers.
//
//   bench_hostile_downloads [copies of the scans, default 2]
#include "EventLoopMeter.h"
#include "OcrCorpus.h"
#include "SyntheticHome.h"
#include "support/CraftedJpeg.h"
#include "support/CraftedPdf.h"
#include "support/QuitWhenReady.h"

#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNotes = 250;
const char kQuitChild[] = "--quit-child";

qint64 monotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A process's proportional set size, in bytes: the pages it shares with
// others (the libraries every reader maps) divided among them; 0 when it is
// gone.
qint64 proportionalSize(const QString &process)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(process));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// The memory of a process's children (its readers) together.
qint64 childrenTogether(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QString &child : QString::fromLatin1(children.readAll()).split(u' ', Qt::SkipEmptyParts))
            total += proportionalSize(child);
    }
    return total;
}

// Memory of a process and its children (a program and its readers).
qint64 residentWithChildren(qint64 pid)
{
    return proportionalSize(QString::number(pid)) + childrenTogether(pid);
}

// The three files made to defeat the decoders, older than the notes.
void writeHostileFiles(const QString &folder)
{
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-30);
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder + u'/' + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.setFileTime(old, QFileDevice::FileModificationTime);
    };
    write(QStringLiteral("tree.pdf"), CraftedPdf::selfListingTree("never read"));
    write(QStringLiteral("scans.jpg"),
          CraftedJpeg::withRepeatedLastScan(CraftedJpeg::progressive(QSize(8000, 8000)), 20'000));
    write(QStringLiteral("inflating.pdf"), CraftedPdf::inflatingContent("never read", 1'500'000'000));
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The child: the application over the temporary home, quit through its menu
// command once reading is under way, ended as main() ends it.
int runQuitChild(int argc, char **argv)
{
    return runUntilQuit(
        argc, argv, [](const TextIndex &index) { return index.isRunning() && index.processed() >= 10; },
        [](const TextIndex &index) {
            std::printf("reading %d of %d\nquit %lld\n", index.processed(), index.total(), (long long)monotonicNs());
        });
}

// The notes, and a 300 GB sparse notes.txt when `sparse`; the notes older
// than anything written after them.
void writeNotes(const QString &folder, bool sparse = true)
{
    QDir().mkpath(folder);
    for (int i = 0; i < kNotes; ++i) {
        QFile file(folder + QStringLiteral("/note %1.md").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write("Meeting notes number " + QByteArray::number(i) + ": budget, travel, invoices.\n");
        file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime);
    }
    if (!sparse)
        return;
    QFile notes(folder + QStringLiteral("/notes.txt"));
    notes.open(QIODevice::WriteOnly);
    notes.write("notes ");
    notes.resize(300'000'000'000);
}

// Whether the FIFO's writer still waits for its first reader: read what it
// writes.
bool writerLeftAlone(const QString &fifo, QProcess &writer)
{
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QByteArray got;
    pollfd entry{fd, POLLIN, 0};
    if (fd >= 0 && ::poll(&entry, 1, 10'000) > 0) {
        char buffer[16];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            got = QByteArray(buffer, n);
    }
    if (fd >= 0)
        ::close(fd);
    return got == "hello" && writer.waitForFinished(10'000) && writer.exitCode() == 0;
}

// Every ordinary note searchable through a real library store over
// Downloads, then the reading over, with the peak memory of this process and
// its readers meanwhile.
void measureReading(const QString &folder, const QString &downloads, const QString &fifo, QProcess &writer)
{
    Defaults defaults(folder + QStringLiteral("/reading-defaults.json"));
    defaults.setValue(QStringLiteral("roots"), QJsonArray{downloads});
    LibraryStore::Services services;
    services.defaults = &defaults;
    services.textCachePath = folder + QStringLiteral("/reading/text-cache.json");
    services.readers = &ReaderPool::shared();
    LibraryStore store(std::move(services));
    const auto notesRead = [&] {
        int read = 0;
        for (const IndexedText &text : store.textIndex().texts())
            read += text.text().startsWith(QLatin1String("Meeting notes")) ? 1 : 0;
        return read;
    };
    QElapsedTimer clock;
    clock.start();
    qint64 peak = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { peak = std::max(peak, residentWithChildren(QCoreApplication::applicationPid())); });
    sampler.start(50);
    store.refresh();
    runUntil([&] { return notesRead() == kNotes || clock.elapsed() > 60'000; });
    std::printf("\nevery other text searchable: %d of %d notes after %lld ms (goal < 30000 ms)\n", notesRead(), kNotes,
                (long long)clock.elapsed());
    // Until the hostile files are done with (each costs its reader at most
    // the time limit).
    runUntil([&] { return !store.textIndex().isRunning() || clock.elapsed() > 120'000; });
    std::printf("reading over after %lld ms; peak memory of this process and its readers: %.0f MB (goal < 1000 "
                "MB)\n",
                (long long)clock.elapsed(), double(peak) / 1e6);
    std::printf("FIFO writer left alone: %s\n", writerLeftAlone(fifo, writer) ? "yes" : "NO");
}

// Each hostile file alone, sixteen copies of it (enough to busy every
// reader), newer than the notes beside it (so read first), through a
// library store with a reader pool of its own: the time until every note
// is searchable, against a clean folder's, and the peak memory of all the
// readers together.
void measureEachHostileFile(const QString &folder)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"clean", {}},
        {"tree.pdf", CraftedPdf::selfListingTree("never read")},
        {"scans.jpg", CraftedJpeg::withRepeatedLastScan(CraftedJpeg::progressive(QSize(8000, 8000)), 20'000)},
        {"inflating.pdf", CraftedPdf::inflatingContent("never read", 1'500'000'000)},
        {"jpx.pdf", CraftedPdf::imagePage("/Width 1 /Height 1 /Filter /JPXDecode", CraftedPdf::claimingJpx(60'000))},
        {"jbig2.pdf", CraftedPdf::imagePage("/Width 60000 /Height 60000 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                                            "/Filter /JBIG2Decode",
                                            CraftedPdf::claimingJbig2(60'000))},
    };
    std::printf("\neach hostile file, 16 copies beside %d notes (goals: readers together <= 512 MB, notes within "
                "15000 ms of the clean folder's time):\n",
                kNotes);
    qint64 clean = 0;
    for (const auto &c : cases) {
        const QString downloads = folder + QStringLiteral("/each/") + QLatin1String(c.name) + QStringLiteral("/Downloads");
        writeNotes(downloads, false);
        for (int copy = 0; c.bytes.size() > 0 && copy < 16; ++copy) {
            QFile file(downloads + QStringLiteral("/%1 ").arg(copy) + QLatin1String(c.name));
            file.open(QIODevice::WriteOnly);
            file.write(c.bytes);
        }
        Defaults defaults(downloads + QStringLiteral("/../defaults.json"));
        defaults.setValue(QStringLiteral("roots"), QJsonArray{downloads});
        ReaderPool readers;
        LibraryStore::Services services;
        services.defaults = &defaults;
        services.textCachePath = downloads + QStringLiteral("/../text-cache.json");
        services.readers = &readers;
        LibraryStore store(std::move(services));
        qint64 peak = 0;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout,
                         [&] { peak = std::max(peak, childrenTogether(QCoreApplication::applicationPid())); });
        sampler.start(50);
        QElapsedTimer clock;
        clock.start();
        store.refresh();
        const auto notesRead = [&] {
            int read = 0;
            for (const IndexedText &text : store.textIndex().texts())
                read += text.text().startsWith(QLatin1String("Meeting notes")) ? 1 : 0;
            return read;
        };
        runUntil([&] { return notesRead() == kNotes || clock.elapsed() > 120'000; });
        const qint64 searchable = clock.elapsed();
        if (c.bytes.isEmpty())
            clean = searchable;
        std::printf("  %-14s notes searchable after %6lld ms (%+6lld ms against clean), readers together at most "
                    "%4.0f MB\n",
                    c.name, (long long)searchable, (long long)(searchable - clean), double(peak) / 1e6);
    }
}

// The application in a child process over both folders, quit through its
// menu command while it reads the scans: the time to the end of the process
// and the child's peak memory with its readers until then.
void measureQuit(const QString &home, const QString &downloads, const QString &scans)
{
    // The application's own settings: both folders, and past the onboarding
    // sheet (which keeps the program from quitting while it is up).
    {
        Defaults childDefaults(home + QStringLiteral("/.local/config/Vantrello/defaults.json"));
        childDefaults.setValue(QStringLiteral("roots"), QJsonArray{downloads, scans});
        childDefaults.setValue(QStringLiteral("onboarded"), true);
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kQuitChild)});
    qint64 quitAt = 0;
    qint64 childPeak = 0;
    QByteArray output;
    while (child.state() != QProcess::NotRunning && quitAt == 0) {
        child.waitForReadyRead(100);
        childPeak = std::max(childPeak, residentWithChildren(child.processId()));
        output += child.readAllStandardOutput();
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("quit "))
                quitAt = line.mid(5).toLongLong();
        }
    }
    child.waitForFinished(60'000);
    const qint64 endedAt = monotonicNs();
    output += child.readAllStandardOutput();
    std::printf("\n%s", output.left(output.indexOf("quit ")).constData());
    if (quitAt == 0)
        std::printf("the child never quit (exit code %d)\n", child.exitCode());
    else
        std::printf("quit to end of process: %lld ms (goal < 2000 ms), exit code %d\n",
                    (long long)((endedAt - quitAt) / 1'000'000), child.exitCode());
    std::printf("peak memory of the child and its readers until Quit: %.0f MB (goal < 1000 MB)\n",
                double(childPeak) / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kQuitChild) == 0)
        return runQuitChild(argc, argv);

    QTemporaryDir folder;
    const QString home = folder.path() + QStringLiteral("/home");
    qputenv("HOME", QFile::encodeName(home));
    useDataFoldersIn(home + QStringLiteral("/.local"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int copies = argc > 1 ? std::max(1, atoi(argv[1])) : 2;

    const QString downloads = home + QStringLiteral("/Downloads");
    const QString scans = home + QStringLiteral("/Scans");
    writeNotes(downloads);
    writeHostileFiles(downloads);
    const QString fifo = downloads + QStringLiteral("/stream.txt");
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    QProcess writer;
    writer.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf hello > \"$0\""), fifo});
    const qsizetype scanCount = writeOcrCorpus(scans, copies).size();
    std::printf("home %s: %d notes, a 300 GB sparse notes.txt, a FIFO and three files made to defeat the decoders "
                "in Downloads; %lld scans; load average "
                "%.1f\n",
                qPrintable(home), kNotes, qlonglong(scanCount), loadAverage());

    measureEachHostileFile(folder.path());
    measureReading(folder.path(), downloads, fifo, writer);
    measureQuit(home, downloads, scans);
    std::printf("load average after: %.1f\n", loadAverage());
    return 0;
}
