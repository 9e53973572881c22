// Scan records dump: scans the roots of a synthetic home (the one bench_scan
// generates) twice and writes every field of every record of the library the
// second scan makes, as the store shows it after a rescan (the records the
// first scan found unchanged in their place), one line per record sorted by
// path and prefixed by its position in the scan's order, then the skipped
// count and the roots' problems. Two dumps of an unchanged tree made by two
// builds are identical exactly when the builds' libraries agree, so a change
// to the walk or to the rescan is checked with diff.
//
//   bench_scan_records [file count, default 200000] [folder, default /tmp/vantrello-bench-<N>] > records.txt
#include "SyntheticHome.h"

#include "Vantrello/library/FolderScan.h"
#include "Vantrello/library/LibrarySnapshot.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

QByteArray date(const QDateTime &date)
{
    if (!date.isValid())
        return "-";
    return QByteArray::number(date.toMSecsSinceEpoch()) + '@' + QByteArray::number(int(date.timeSpec())) + '/'
           + QByteArray::number(date.offsetFromUtc());
}

QByteArray date(const std::optional<QDateTime> &value)
{
    return value ? date(*value) : QByteArray("none");
}

QByteArray list(const QStringList &values)
{
    return '[' + values.join(QChar(0x1f)).toUtf8() + ']';
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int fileCount = args.size() > 1 ? args[1].toInt() : 200'000;
    const QStringList roots = ensureSyntheticHome(syntheticHomePath(args, fileCount), fileCount);

    const LibrarySnapshot first = LibrarySnapshot::fromItems(scanRoots(roots).items);
    const ScanResult result = scanRoots(roots);
    const QList<FileItem> items = LibrarySnapshot::fromRescan(result.items, first).items();
    std::vector<qsizetype> order(size_t(items.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return items[a].path() < items[b].path(); });
    for (const qsizetype i : order) {
        const FileItem &item = items[i];
        const QByteArray line = QByteArray::number(i) + '\t' + item.path().toUtf8() + '\t' + item.name().toUtf8()
                                + '\t' + item.ext().toUtf8() + '\t' + QByteArray::number(int(item.category()))
                                + '\t' + QByteArray::number(item.size()) + '\t' + date(item.created()) + '\t'
                                + date(item.modified()) + '\t' + date(item.accessed()) + '\t' + date(item.added())
                                + '\t' + date(item.lastUsed()) + '\t' + list(item.tags()) + '\t'
                                + list(item.whereFrom()) + '\t'
                                + (item.sourceName() ? item.sourceName()->toUtf8() : QByteArray("none")) + '\t'
                                + QByteArray::number(item.isScreenshot()) + '\t' + item.typeDescription().toUtf8()
                                + '\t' + QByteArray::number(item.isInDownloads()) + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    }
    std::printf("skipped %d\n", result.skippedNames);
    QStringList problems = result.problems.keys();
    problems.sort();
    for (const QString &root : problems)
        std::printf("problem %s %d\n", qPrintable(root), int(result.problems.value(root).kind));
    return 0;
}
