#pragma once

#include "Vantrello/cleanup/StorageCharts.h"
#include "Vantrello/library/FileCategory.h"

#include <functional>

class QChartView;
class QFont;
class QPalette;
class QWidget;

// The storage page's two charts, drawn from their data in the page's look,
// font and palette; the page makes them again when those change. Main
// thread.

// The bars of new files by folder, the biggest on top, each folder's name
// beside its bar and its size at the bar's end; high enough for every name.
// `placeSizes` puts the sizes in place: call it once the view is shown,
// after which they follow the plot.
struct GrowthChartView
{
    QChartView *view = nullptr;
    std::function<void()> placeSizes;
};
GrowthChartView growthChartView(const GrowthChart &growth, Look look, const QFont &font, const QPalette &palette,
                                QWidget *parent);

// Each root's size over the recorded days, a colour of its own per root,
// the days along the bottom and the size in GB up the side.
QChartView *historyChartView(const HistoryChart &history, const QPalette &palette, QWidget *parent);
