#include "Vantrello/app/cleanup/StorageView.h"

#include "Vantrello/app/cleanup/FilledCard.h"
#include "Vantrello/app/cleanup/RevealFolderButton.h"
#include "Vantrello/app/cleanup/SegmentedPicker.h"
#include "Vantrello/app/cleanup/UsageBar.h"
#include "Vantrello/app/fileops/FileActionsMenu.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/PageScroll.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/cleanup/StorageCharts.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

#include <QBarCategoryAxis>
#include <QBoxLayout>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QFileIconProvider>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPen>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

const QList<int> periods = {7, 30, 90};

QLabel *secondaryLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    setTextTone(label, TextTone::secondary);
    label->setWordWrap(true);
    return label;
}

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

// One of the biggest folders: its icon, its name over a bar of its share of
// the biggest's size, its size and file count, and the button that shows it
// in the file manager.
QWidget *biggestFolderRow(const BiggestFolder &folder, const QColor &fill)
{
    const FolderUsage &usage = folder.usage;
    static const QFileIconProvider icons;
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("biggestFolder"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto *icon = new QLabel(row);
    icon->setPixmap(icons.icon(QFileInfo(usage.path)).pixmap(20, 20));
    line->addWidget(icon);
    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    auto *top = new QHBoxLayout;
    QLabel *name = plainLabel(shortFolderPath(usage.path), row, QStringLiteral("folderName"));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(name, 1);
    QLabel *amount = plainLabel(
        QStringLiteral("%1 · %2").arg(formatByteCount(usage.bytes), formatCountOf(usage.count, QStringLiteral("file"))),
        row, QStringLiteral("folderAmount"));
    amount->setFont(scaledFont(amount->font(), captionScale));
    setTextTone(amount, TextTone::secondary);
    top->addWidget(amount);
    text->addLayout(top);
    text->addWidget(new UsageBar(folder.share, fill, row));
    line->addLayout(text, 1);
    line->addWidget(revealFolderButton(usage.path, row));
    return row;
}

} // namespace

StorageView::StorageView(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
{
    setObjectName(QStringLiteral("storageView"));
    QScrollArea *scroll = pageScrollArea(this);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(28);
    column->addLayout(makeHeader(content));
    makeCards(content, column);
    column->addStretch(1);
    followLibrary();
    showHeader();
    load();
}

// "Storage" over the library's size and file count.
QLayout *StorageView::makeHeader(QWidget *content)
{
    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    QLabel *title = plainLabel(QStringLiteral("Storage"), content, QStringLiteral("pageTitle"));
    scaleFont(title, 2.0, true);
    header->addWidget(title);
    m_summary = secondaryLabel(QString(), content);
    m_summary->setObjectName(QStringLiteral("storageSummary"));
    header->addWidget(m_summary);
    return header;
}

// The growth and history cards on the left, the biggest folders beside
// them once the page is wide enough (resizeEvent); one column otherwise,
// in the same reading order.
void StorageView::makeCards(QWidget *content, QVBoxLayout *column)
{
    m_cards = new QBoxLayout(QBoxLayout::TopToBottom);
    m_cards->setSpacing(28);
    auto *leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(28);
    auto *rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(28);
    m_cards->addLayout(leftColumn, 3);
    m_cards->addLayout(rightColumn, 2);
    column->addLayout(m_cards);
    leftColumn->addWidget(makeGrowthCard(content));
    leftColumn->addWidget(makeHistoryCard(content));
    leftColumn->addStretch(1);
    rightColumn->addWidget(makeBiggestCard(content));
    rightColumn->addStretch(1);
}

// "New files by folder" with the period picker, over the growth's pages.
QWidget *StorageView::makeGrowthCard(QWidget *content)
{
    auto *growthCard = new FilledCard(content);
    auto *growthHead = new QHBoxLayout;
    growthHead->addWidget(symbolHeading(QStringLiteral("chart.bar.xaxis"), QStringLiteral("New files by folder"), 18,
                                        1.0, growthCard), 1);
    m_period = new SegmentedPicker({QStringLiteral("7 days"), QStringLiteral("30 days"), QStringLiteral("90 days")},
                                   QStringLiteral("Period"), growthCard);
    m_period->setCurrent(int(periods.indexOf(m_days)));
    growthHead->addWidget(m_period);
    growthCard->column()->addLayout(growthHead);
    m_growth = new QStackedWidget(growthCard);
    makeGrowthPages();
    growthCard->column()->addWidget(m_growth);
    connect(m_period, &SegmentedPicker::picked, this, [this](int index) {
        m_days = periods.value(index, 30);
        load();
    });
    return growthCard;
}

// The growth's pages, in the order showGrowth() picks them by: busy while
// loading, the total over the bar chart's slot, and "Nothing new".
void StorageView::makeGrowthPages()
{
    auto *busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("storageBusy"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto *busyBox = new QWidget;
    busyBox->setMinimumHeight(120);
    auto *busyColumn = new QVBoxLayout(busyBox);
    busyColumn->addWidget(busy, 0, Qt::AlignVCenter);
    m_growth->addWidget(busyBox);
    auto *chartBox = new QWidget;
    auto *chartColumn = new QVBoxLayout(chartBox);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    m_growthTotal = plainLabel(QString(), chartBox, QStringLiteral("growthTotal"));
    scaleFont(m_growthTotal, 1.4, true);
    chartColumn->addWidget(m_growthTotal);
    auto *chartSlot = new QVBoxLayout;
    chartSlot->setObjectName(QStringLiteral("growthChartSlot"));
    chartColumn->addLayout(chartSlot);
    m_growth->addWidget(chartBox);
    m_nothingNew = secondaryLabel(QString(), nullptr);
    m_nothingNew->setObjectName(QStringLiteral("nothingNew"));
    m_growth->addWidget(m_nothingNew);
}

// "Size over time": the chart once several days are recorded, until then
// a line saying when to come back.
QWidget *StorageView::makeHistoryCard(QWidget *content)
{
    auto *historyCard = new FilledCard(content);
    historyCard->column()->addWidget(symbolHeading(QStringLiteral("chart.xyaxis.line"), QStringLiteral("Size over time"),
                                                   18, 1.0, historyCard));
    m_historyBox = new QVBoxLayout;
    historyCard->column()->addLayout(m_historyBox);
    m_fewDays = secondaryLabel(QStringLiteral("Vantrello records your folder sizes once a day. Come back in a few days "
                                              "to see how they change."),
                               historyCard);
    m_fewDays->setObjectName(QStringLiteral("fewDays"));
    m_historyBox->addWidget(m_fewDays);
    return historyCard;
}

// "Biggest folders", their rows made by showBiggest().
QWidget *StorageView::makeBiggestCard(QWidget *content)
{
    auto *biggestCard = new FilledCard(content);
    biggestCard->column()->addWidget(
        symbolHeading(QStringLiteral("externaldrive"), QStringLiteral("Biggest folders"), 18, 1.0, biggestCard));
    m_biggestBox = new QVBoxLayout;
    m_biggestBox->setSpacing(10);
    biggestCard->column()->addLayout(m_biggestBox);
    return biggestCard;
}

// The header follows the library; the figures load again after a new scan;
// the look recolours the bars.
void StorageView::followLibrary()
{
    connect(&m_store, &LibraryStore::snapshotChanged, this, &StorageView::showHeader);
    connect(&m_store, &LibraryStore::lastScanChanged, this, [this] {
        if (m_store.lastScan() != m_loadedScan)
            load();
    });
    connect(&m_app, &AppState::lookChanged, this, [this] {
        showGrowth();
        showBiggest();
    });
}

StorageView::~StorageView() = default;

bool StorageView::twoColumns() const
{
    return m_cards->direction() == QBoxLayout::LeftToRight;
}

void StorageView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The charts take their colours when they are made: made again, they
    // follow a change of palette (the desktop going dark).
    if (event->type() == QEvent::PaletteChange && !m_loading) {
        showGrowth();
        showHistory();
    }
}

void StorageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cards->setDirection(width() >= twoColumnWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void StorageView::showHeader()
{
    const LibrarySnapshot &snapshot = m_store.snapshot();
    m_summary->setText(QStringLiteral("%1 across %2. See what's growing and where your space goes.")
                           .arg(formatByteCount(snapshot.totalSize()),
                                formatCountOf(snapshot.items().size(), QStringLiteral("file"))));
}

void StorageView::load()
{
    m_loading = true;
    m_loadedScan = m_store.lastScan();
    m_growth->setCurrentIndex(0);
    const quint64 generation = ++m_generation;
    // The figures are what the user opened the page for; the job works on
    // copies, and its result is dropped once the page is gone.
    runInBackground(
        TaskPriority::UserInitiated, this,
        [items = m_store.snapshot().items(), roots = m_store.roots(), days = m_days,
         now = QDateTime::currentDateTime()] { return loadStorageFigures(items, roots, days, now); },
        [this, generation](const StorageFigures &figures) {
            // A load overtaken by a newer one (another period, another
            // scan) is dropped: the page shows the result of its current key.
            if (generation == m_generation)
                showFigures(figures);
        });
}

void StorageView::showFigures(const StorageFigures &figures)
{
    m_figures = figures;
    m_loading = false;
    showGrowth();
    showHistory();
    showBiggest();
    Q_EMIT loaded();
}

QChartView *StorageView::growthChart() const
{
    return m_growth->currentIndex() == 1 ? m_growthChart : nullptr;
}

QChartView *StorageView::historyChart() const
{
    return m_historyChart;
}

void StorageView::showGrowth()
{
    if (m_loading) {
        m_growth->setCurrentIndex(0);
        return;
    }
    delete m_growthChart;
    m_growthChart = nullptr;
    const GrowthChart growth = growthChartOf(m_figures.growth);
    if (growth.bars.isEmpty()) {
        m_nothingNew->setText(QStringLiteral("Nothing new in the last %1.")
                                  .arg(formatCountOf(m_days, QStringLiteral("day"), CountGrouping::plain)));
        m_growth->setCurrentIndex(2);
        return;
    }
    m_growthTotal->setText(QStringLiteral("%1 added in the last %2")
                               .arg(formatByteCount(growth.total),
                                    formatCountOf(m_days, QStringLiteral("day"), CountGrouping::plain)));

    QChart *chart = bareChart();
    chart->legend()->hide();
    auto *series = new QHorizontalBarSeries;
    QBarSet *set = growthBarSet(growth, growthFill(m_app.look(), palette()));
    series->append(set);
    series->setBarWidth(0.7);
    chart->addSeries(series);
    addGrowthAxes(chart, series, growth, font(), palette());
    const auto placeSizes = addBarSizes(chart, series, set, growth.bars, font(), palette());
    m_growthChart =
        chartView(chart, growthChartHeight(int(growth.bars.size()), QFontMetrics(font())), m_growth->widget(1));
    m_growthChart->setObjectName(QStringLiteral("growthChart"));
    m_growth->widget(1)->layout()->addWidget(m_growthChart);
    m_growthChart->show(); // at once, also when made again on a palette change
    placeSizes();
    m_growth->setCurrentIndex(1);
}

void StorageView::showHistory()
{
    delete m_historyChart;
    m_historyChart = nullptr;
    const QList<RootPoint> &points = m_figures.history;
    if (!spansSeveralDays(points)) {
        m_fewDays->show();
        return;
    }
    m_fewDays->hide();
    QChart *chart = bareChart();
    const HistoryChart history = historyChartOf(points);
    const auto axes = addHistoryAxes(chart, history, palette());
    addHistoryLines(chart, history, axes, palette().color(QPalette::Window).lightnessF() < 0.5);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setLabelColor(palette().color(QPalette::WindowText));
    m_historyChart = chartView(chart, 220, nullptr);
    m_historyChart->setObjectName(QStringLiteral("historyChart"));
    m_historyBox->addWidget(m_historyChart);
    m_historyChart->show();
}

void StorageView::showBiggest()
{
    while (QLayoutItem *item = m_biggestBox->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QColor fill = palette().color(QPalette::Highlight);
    if (m_app.look() == Look::minimal) {
        fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.5);
    }
    for (const BiggestFolder &folder : biggestFolders(m_figures.biggest))
        m_biggestBox->addWidget(biggestFolderRow(folder, fill));
}
