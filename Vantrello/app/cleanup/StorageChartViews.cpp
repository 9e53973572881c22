#include "Vantrello/app/cleanup/StorageChartViews.h"

#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/cleanup/StorageLoad.h"
#include "Vantrello/platform/Format.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <cmath>
#include <utility>

namespace {

QChart *bareChart()
{
    auto *chart = new QChart;
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    return chart;
}

// 34 points a bar and 10 more, and never so short that a folder's name no
// longer fits beside its bar: the category axis gives each of its n + 1
// label slots an equal share of the plot's height, less some room of its
// own, and shortens a label taller than its share (a line and the label's
// text margins) to "…", which with one or two bars cut "Downloads" to "…".
int growthChartHeight(int bars, const QFontMetrics &labels)
{
    const int slot = labels.lineSpacing() + 12;
    return std::max(34 * bars + 10, (bars + 1) * slot + 3 * labels.lineSpacing());
}

QChartView *chartView(QChart *chart, int height, QWidget *parent)
{
    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(height);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    view->setFrameShape(QFrame::NoFrame);
    view->setFocusPolicy(Qt::NoFocus); // nothing in it answers keys
    return view;
}

// The bars' fill: the accent, lighter at the start, in the playful look; the
// text colour, faint, in the minimal one.
QLinearGradient growthFill(Look look, const QPalette &palette)
{
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    if (look == Look::playful) {
        const QColor accent = palette.color(QPalette::Highlight);
        gradient.setColorAt(0, accent.lighter(130));
        gradient.setColorAt(1, accent);
    } else {
        QColor primary = palette.color(QPalette::WindowText);
        primary.setAlphaF(0.6);
        QColor lighter = primary;
        lighter.setAlphaF(0.45);
        gradient.setColorAt(0, lighter);
        gradient.setColorAt(1, primary);
    }
    return gradient;
}

// The folders' sizes in MB, one bar each. The category axis runs bottom-up:
// the biggest folder goes last to stand on top.
QBarSet *growthBarSet(const GrowthChart &growth, const QBrush &fill)
{
    auto *set = new QBarSet(QStringLiteral("Size"));
    for (auto it = growth.megabytes.crbegin(); it != growth.megabytes.crend(); ++it)
        *set << *it;
    set->setBrush(fill);
    set->setPen(Qt::NoPen);
    return set;
}

// The folders' names beside their bars, and a hidden scale of sizes with
// room at the end of the longest bar for its size.
void addGrowthAxes(QChart *chart, QHorizontalBarSeries *series, const GrowthChart &growth, const QFont &font,
                   const QPalette &palette)
{
    QStringList folders;
    for (auto it = growth.bars.crbegin(); it != growth.bars.crend(); ++it)
        folders.append(shortFolderPath(it->path));
    auto *categories = new QBarCategoryAxis;
    categories->append(folders);
    categories->setLabelsFont(font);
    categories->setLabelsColor(palette.color(QPalette::WindowText));
    categories->setGridLineVisible(false);
    categories->setLineVisible(false);
    chart->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    auto *values = new QValueAxis;
    values->setRange(0, growth.scaleTop);
    values->setVisible(false);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
}

// Each bar's size at its trailing end, kept in place as the plot moves.
// Returns what places them, for the first time once the chart is shown.
auto addBarSizes(QChart *chart, QHorizontalBarSeries *series, QBarSet *set, const QList<FolderUsage> &bars,
                 const QFont &font, const QPalette &palette)
{
    QList<QGraphicsSimpleTextItem *> labels;
    QFont caption = scaledFont(font, captionScale);
    for (qsizetype index = 0; index < bars.size(); ++index) {
        auto *label = new QGraphicsSimpleTextItem(formatByteCount(bars[bars.size() - 1 - index].bytes), chart);
        label->setFont(caption);
        label->setBrush(secondaryText(palette));
        labels.append(label);
    }
    auto place = [chart, series, set, labels] {
        for (qsizetype index = 0; index < labels.size(); ++index) {
            const QPointF end = chart->mapToPosition(QPointF(set->at(index), double(index)), series);
            QGraphicsSimpleTextItem *label = labels[index];
            label->setPos(end.x() + 6, end.y() - label->boundingRect().height() / 2);
        }
    };
    QObject::connect(chart, &QChart::plotAreaChanged, chart, place);
    return place;
}

// The days along the bottom and the size in GB up the side, in the
// secondary text colour.
std::pair<QDateTimeAxis *, QValueAxis *> addHistoryAxes(QChart *chart, const HistoryChart &history,
                                                        const QPalette &palette)
{
    auto *days = new QDateTimeAxis;
    // Day labels as the user's locale writes them; the numbers stay plain.
    chart->setLocale(dateLocale());
    days->setFormat(monthDayFormat(dateLocale()));
    days->setRange(history.first, history.last);
    days->setLabelsColor(secondaryText(palette));
    auto *size = new QValueAxis;
    size->setTitleText(QStringLiteral("GB"));
    size->setRange(0, history.scaleTop);
    size->setLabelsColor(secondaryText(palette));
    size->setTitleBrush(secondaryText(palette));
    // Faint lines of the text colour, which the chart's own light theme
    // would draw glaring white on a dark page.
    QColor grid = palette.color(QPalette::WindowText);
    grid.setAlphaF(0.15);
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(days), static_cast<QAbstractAxis *>(size)}) {
        axis->setGridLineColor(grid);
        axis->setLinePenColor(grid);
    }
    chart->addAxis(days, Qt::AlignBottom);
    chart->addAxis(size, Qt::AlignLeft);
    return {days, size};
}

// A colour of its own for every root, however many there are: hues a
// golden angle apart never repeat, where the chart theme's five would.
void addHistoryLines(QChart *chart, const HistoryChart &history, std::pair<QDateTimeAxis *, QValueAxis *> axes,
                     bool dark)
{
    int hue = 0;
    for (const HistoryChart::Line &points : history.lines) {
        auto *line = new QLineSeries;
        line->setName(points.name);
        line->append(points.points);
        line->setPen(QPen(QColor::fromHsvF(std::fmod(0.58 + hue++ * 0.381966, 1.0), dark ? 0.55 : 0.8,
                                           dark ? 0.95 : 0.75),
                          2));
        chart->addSeries(line);
        line->attachAxis(axes.first);
        line->attachAxis(axes.second);
    }
}

} // namespace

GrowthChartView growthChartView(const GrowthChart &growth, Look look, const QFont &font, const QPalette &palette,
                                QWidget *parent)
{
    QChart *chart = bareChart();
    chart->legend()->hide();
    auto *series = new QHorizontalBarSeries;
    QBarSet *set = growthBarSet(growth, growthFill(look, palette));
    series->append(set);
    series->setBarWidth(0.7);
    chart->addSeries(series);
    addGrowthAxes(chart, series, growth, font, palette);
    auto placeSizes = addBarSizes(chart, series, set, growth.bars, font, palette);
    return {chartView(chart, growthChartHeight(int(growth.bars.size()), QFontMetrics(font)), parent),
            std::move(placeSizes)};
}

QChartView *historyChartView(const HistoryChart &history, const QPalette &palette, QWidget *parent)
{
    QChart *chart = bareChart();
    const auto axes = addHistoryAxes(chart, history, palette);
    addHistoryLines(chart, history, axes, palette.color(QPalette::Window).lightnessF() < 0.5);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setLabelColor(palette.color(QPalette::WindowText));
    return chartView(chart, 220, parent);
}
