#pragma once

#include "Vantrello/cleanup/StorageHistory.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

// What the storage page's charts and list show of one load's figures
// (StorageFigures), ready to draw. Pure, any thread.

// The new files by folder: the sum of every growing folder, and the
// biggest of them as bars, biggest first, in megabytes (10^6 bytes).
struct GrowthChart
{
    qint64 total = 0;
    QList<FolderUsage> bars; // at most maxBars
    QList<double> megabytes; // one per bar
    double scaleTop = 1;     // the bars' scale: room after the longest for its size

    static constexpr int maxBars = 8;
};
GrowthChart growthChartOf(const QList<FolderUsage> &growth);

// Each root's size over the recorded days: one line per root, in the order
// of the roots' paths, its points (milliseconds since the epoch, gigabytes of
// 10^9 bytes) in date order whatever order the samples listed them in; the
// days they span and the size their scale reaches.
struct HistoryChart
{
    struct Line
    {
        QString root;
        QString name; // shortFolderPath of the root
        QList<QPointF> points;
    };
    QList<Line> lines;
    QDateTime first;
    QDateTime last;
    double scaleTop = 1;
};
HistoryChart historyChartOf(const QList<RootPoint> &points);

// The biggest folders as the list shows them: at most maxBiggest, each with
// its share of the first's size (of 1 byte when the first is empty).
struct BiggestFolder
{
    FolderUsage usage;
    double share = 0;

    static constexpr int maxBiggest = 12;
};
QList<BiggestFolder> biggestFolders(const QList<FolderUsage> &biggest);
