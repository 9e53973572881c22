// Duplicate finder benchmark: the exact-copy finder against `jdupes -r` on
// the same generated tree (made once and kept between runs), with a check
// that both find the same groups; the duplicate-folder finder on the same
// tree; then the look-alike finder's throughput on generated photos.
//
//   bench_dupes [file count, default 200000] [photo count, default 2000]
#include "DupesTree.h"

#include "Vantrello/cleanup/DuplicateFolderFinder.h"
#include "Vantrello/cleanup/ExactCopyFinder.h"
#include "Vantrello/cleanup/LookAlikeFinder.h"
#include "Vantrello/library/FolderScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

using GroupSet = QSet<QStringList>;

double bestSeconds(int runs, const std::function<void()> &work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

// User plus system CPU seconds of this process or of its waited-for children.
double cpuSeconds(int who)
{
    struct rusage usage;
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

GroupSet groupsOf(const QList<DuplicateGroup> &groups)
{
    GroupSet set;
    for (const DuplicateGroup &group : groups) {
        QStringList paths;
        for (const FileItem &item : group.items)
            paths.append(item.path());
        paths.sort();
        set.insert(paths);
    }
    return set;
}

// jdupes prints each group's files one a line, groups separated by a blank line.
GroupSet parseJdupes(const QByteArray &output)
{
    GroupSet set;
    QStringList current;
    for (const QByteArray &line : output.split('\n')) {
        if (line.isEmpty()) {
            if (current.size() > 1) {
                current.sort();
                set.insert(current);
            }
            current.clear();
        } else {
            current.append(QFile::decodeName(line));
        }
    }
    if (current.size() > 1) {
        current.sort();
        set.insert(current);
    }
    return set;
}

bool ensure(const QString &folder, const std::function<bool()> &generate)
{
    const QString done = folder + QStringLiteral(".done");
    if (QFile::exists(done))
        return true;
    QDir(folder).removeRecursively();
    std::printf("generating %s ...\n", qPrintable(folder));
    std::fflush(stdout);
    if (!generate())
        return false;
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int fileCount = args.size() > 1 ? args[1].toInt() : 200'000;
    const int photoCount = args.size() > 2 ? args[2].toInt() : 2'000;

    const QString tree = QStringLiteral("/tmp/vantrello-bench-dupes-%1").arg(fileCount);
    if (!ensure(tree, [&] { return generateDupesTree(tree, fileCount); })) {
        std::fprintf(stderr, "cannot generate %s\n", qPrintable(tree));
        return 1;
    }
    QElapsedTimer scanTimer;
    scanTimer.start();
    const QList<FileItem> items = scanRoots({tree}).items;
    const double scanSeconds = double(scanTimer.nsecsElapsed()) / 1e9;
    std::printf("tree: %lld files (scan %.2f s)\n", qlonglong(items.size()), scanSeconds);

    QList<DuplicateGroup> ours;
    QByteArray jdupesOutput;
    const auto runOurs = [&] { ours = findExactCopies(items, {}); };
    const auto runJdupes = [&] {
        QProcess jdupes;
        jdupes.start(QStringLiteral("jdupes"), {QStringLiteral("-r"), QStringLiteral("-q"), tree});
        jdupes.waitForFinished(-1);
        jdupesOutput = jdupes.readAllStandardOutput();
    };
    // One untimed run of each first, so both read from the page cache.
    runOurs();
    runJdupes();
    const double jdupesCpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const double jdupesSeconds = bestSeconds(3, runJdupes);
    const double jdupesCpu = (cpuSeconds(RUSAGE_CHILDREN) - jdupesCpuBefore) / 3;
    const double oursCpuBefore = cpuSeconds(RUSAGE_SELF);
    const double oursSeconds = bestSeconds(3, runOurs);
    const double oursCpu = (cpuSeconds(RUSAGE_SELF) - oursCpuBefore) / 3;

    // Where the finder's time goes, from the moments of its progress reports:
    // the first comes after the length check and 25 first-pass files, the
    // last but one ends the first pass, the final 1.0 the pass over whole
    // files.
    QElapsedTimer stageTimer;
    std::vector<std::pair<double, double>> reports;
    stageTimer.start();
    findExactCopies(items, [&](double f) { reports.emplace_back(double(stageTimer.nsecsElapsed()) / 1e9, f); });
    const double total = double(stageTimer.nsecsElapsed()) / 1e9;
    if (reports.size() > 2) {
        std::printf("stages: first report %.3f s, first pass done %.3f s, whole files done %.3f s (total %.3f s)\n",
                    reports.front().first, reports[reports.size() - 2].first, reports.back().first, total);
    }

    const GroupSet expected = parseJdupes(jdupesOutput);
    const GroupSet found = groupsOf(ours);
    const bool same = expected == found;
    std::printf("exact copies: %lld groups (jdupes %lld) - %s\n", qlonglong(found.size()),
                qlonglong(expected.size()), same ? "same groups" : "GROUPS DIFFER");
    std::printf("findExactCopies %.3f s, jdupes -r %.3f s: %.2f of jdupes's time (goal: at most 0.5)\n",
                oursSeconds, jdupesSeconds, oursSeconds / jdupesSeconds);
    std::printf("CPU time per run: findExactCopies %.2f s, jdupes %.2f s\n", oursCpu, jdupesCpu);
    std::printf("with the scan: %.3f s, %.2f of jdupes's time\n", oursSeconds + scanSeconds,
                (oursSeconds + scanSeconds) / jdupesSeconds);

    QList<FolderGroup> folderGroups;
    const double folderSeconds = bestSeconds(3, [&] { folderGroups = findDuplicateFolders(items, {tree}); });
    std::printf("duplicate folders: %lld groups in %.3f s\n", qlonglong(folderGroups.size()), folderSeconds);
    // The worst case for the folder finder: every folder looks like a copy,
    // because a second root links to the tree. Each is the same folder, so
    // the right answer is no group.
    const QString mirror = tree + QStringLiteral("-mirror");
    QFile::remove(mirror);
    QFile::link(tree, mirror);
    const QList<FileItem> twice = scanRoots({tree, mirror}).items;
    const double twiceSeconds = bestSeconds(3, [&] { folderGroups = findDuplicateFolders(twice, {tree, mirror}); });
    std::printf("duplicate folders, the tree seen twice through a linked root (%lld records): %lld groups in %.3f s\n",
                qlonglong(twice.size()), qlonglong(folderGroups.size()), twiceSeconds);

    const QString photos = QStringLiteral("/tmp/vantrello-bench-dupes-photos-%1").arg(photoCount);
    if (!ensure(photos, [&] { return generateBenchPhotos(photos, photoCount); })) {
        std::fprintf(stderr, "cannot generate %s\n", qPrintable(photos));
        return 1;
    }
    const QList<FileItem> photoItems = scanRoots({photos}).items;
    QList<DuplicateGroup> alike;
    const double lookSeconds = bestSeconds(1, [&] { alike = findLookAlikes(photoItems, 0.45f, {}); });
    std::printf("look-alike photos: %lld photos in %.2f s = %.0f images/s; %lld groups\n",
                qlonglong(photoItems.size()), lookSeconds, double(photoItems.size()) / lookSeconds,
                qlonglong(alike.size()));
    return same ? 0 : 2;
}
