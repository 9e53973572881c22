/*
 * Turns the storage page's figures into numbers ready to draw: growth bars, history lines and rows
 * of big folders. Each function works on its argument alone and converts bytes to the unit or
 * share shown. The bars and rows take the front of their list without sorting it, so it must
 * arrive biggest first.
 */
#include "Vantrello/cleanup/StorageCharts.h"

#include "Vantrello/cleanup/StorageLoad.h"

#include <QMap>

#include <algorithm>

namespace {

constexpr double bytesPerMegabyte = 1e6;
constexpr double bytesPerGigabyte = 1e9;

} // namespace

GrowthChart growthChartOf(const QList<FolderUsage> &growth)
{
    GrowthChart chart;
    for (const FolderUsage &usage : growth)
        chart.total += usage.bytes;
    // The total covers the whole list, the bars only its front: ten folders give eight bars.
    // first() must not be asked for more than the list holds.
    chart.bars = growth.first(std::min<qsizetype>(growth.size(), GrowthChart::maxBars));
    double largest = 0;
    for (const FolderUsage &usage : std::as_const(chart.bars)) {
        chart.megabytes.append(double(usage.bytes) / bytesPerMegabyte);
        largest = std::max(largest, chart.megabytes.last());
    }
    // A longest bar of 80 gives a scale of 100; the fallback of 1 avoids a scale of zero.
    chart.scaleTop = largest > 0 ? largest * 1.25 : 1;
    return chart;
}

HistoryChart historyChartOf(const QList<RootPoint> &points)
{
    HistoryChart chart;
    QMap<QString, QList<QPointF>> byRoot;
    double top = 0;
    for (const RootPoint &point : points) {
        const double gigabytes = double(point.bytes) / bytesPerGigabyte;
        byRoot[point.root].append(QPointF(double(point.date.toMSecsSinceEpoch()), gigabytes));
        top = std::max(top, gigabytes);
        if (!chart.first.isValid() || point.date < chart.first)
            chart.first = point.date;
        if (!chart.last.isValid() || point.date > chart.last)
            chart.last = point.date;
    }
    // QMap iterates in key order, which puts the lines in order of root path.
    for (auto it = byRoot.begin(); it != byRoot.end(); ++it) {
        std::stable_sort(it->begin(), it->end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
        chart.lines.append({it.key(), shortFolderPath(it.key()), *it});
    }
    chart.scaleTop = top > 0 ? top * 1.1 : 1;
    return chart;
}

QList<BiggestFolder> biggestFolders(const QList<FolderUsage> &biggest)
{
    // Keeps the division below from dividing by zero; sizes 400 and 100 give shares 1 and 0.25.
    const double largest = biggest.isEmpty() || biggest.first().bytes < 1 ? 1.0 : double(biggest.first().bytes);
    QList<BiggestFolder> rows;
    for (const FolderUsage &usage : biggest.first(std::min<qsizetype>(biggest.size(), BiggestFolder::maxBiggest)))
        rows.append({usage, double(usage.bytes) / largest});
    return rows;
}
