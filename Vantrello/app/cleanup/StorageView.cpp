/*
 * Builds the storage page once and fills it from figures worked out in the background. load()
 * hands copies of the library's data to a job, and showFigures() keeps the result in m_figures,
 * from which the show functions draw the charts and folder rows. A new period or scan starts
 * another load, while a change of look or palette only draws again from m_figures. m_loading holds
 * the growth card on its busy page until the newest load is in, and m_generation tells that load
 * from those it overtook.
 */
#include "Vantrello/app/cleanup/StorageView.h"

#include "Vantrello/app/cleanup/BiggestFolderRow.h"
#include "Vantrello/app/cleanup/FilledCard.h"
#include "Vantrello/app/cleanup/SegmentedPicker.h"
#include "Vantrello/app/cleanup/StorageChartViews.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/PageScroll.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/cleanup/StorageCharts.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/store/LibraryStore.h"

#include <QBoxLayout>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// In the order of the picker's labels in makeGrowthCard(): segment 1, "30 days", stands for
// periods[1] = 30. A new period needs an entry in both lists, at the same place.
const QList<int> periods = {7, 30, 90};

QLabel *secondaryLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    setTextTone(label, TextTone::secondary);
    // Wrapped, so a long sentence grows downwards instead of forcing the page wider.
    label->setWordWrap(true);
    return label;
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
    // Only after the header and cards are made: showHeader() writes to m_summary and load() turns
    // the pages of m_growth.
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
    // Empty until showHeader() fills it, at the end of the constructor and again at each new
    // snapshot.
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
    // Side by side, the two columns share the width by these stretches, 3 parts to 2, as far as
    // their contents allow.
    m_cards->addLayout(leftColumn, 3);
    m_cards->addLayout(rightColumn, 2);
    column->addLayout(m_cards);
    leftColumn->addWidget(makeGrowthCard(content));
    leftColumn->addWidget(makeHistoryCard(content));
    // Takes up the spare height when the other column is the taller one, so the cards stay at the
    // top at their own height.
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
    // m_days should be one of `periods`: for another value indexOf() gives -1, which matches no
    // button, and the first segment would stay chosen.
    m_period->setCurrent(int(periods.indexOf(m_days)));
    growthHead->addWidget(m_period);
    growthCard->column()->addLayout(growthHead);
    m_growth = new QStackedWidget(growthCard);
    // Needs m_growth, which it adds the pages to.
    makeGrowthPages();
    growthCard->column()->addWidget(m_growth);
    connect(m_period, &SegmentedPicker::picked, this, [this](int index) {
        // Index 2 gives 90 days; an index outside the list falls back to 30.
        m_days = periods.value(index, 30);
        // The days are an input of the background job, so another period needs a new load, not
        // just another drawing of m_figures.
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
    // A range from 0 to 0 makes the bar run without an end, as the job reports no progress.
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
    // Made without a parent; the stacked widget takes ownership when the page is added.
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
    // Holds both the waiting line and the chart. The line is made once and only shown or hidden by
    // showHistory(), while the chart is deleted and made anew.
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
    // A box for the rows alone: showBiggest() empties it completely each time, so a widget that
    // should stay must not be put in here.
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
        // A signal for the scan the page already loaded, or is loading now, starts nothing.
        if (m_store.lastScan() != m_loadedScan)
            load();
    });
    // The history chart is left out because its colours come from the palette alone, not from the
    // look.
    connect(&m_app, &AppState::lookChanged, this, [this] {
        showGrowth();
        showBiggest();
    });
}

StorageView::~StorageView() = default;

bool StorageView::twoColumns() const
{
    // Read from the layout itself, so there is no second flag to keep in step with resizeEvent().
    return m_cards->direction() == QBoxLayout::LeftToRight;
}

void StorageView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The charts take their colours when they are made: made again, they
    // follow a change of palette (the desktop going dark).
    if (event->type() == QEvent::PaletteChange && !m_loading) {
        // Not needed during a load, as showFigures() will then make both charts with the new
        // palette.
        showGrowth();
        showHistory();
    }
}

void StorageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the direction changes: the cards stay in their columns and nothing is built again. A
    // page exactly twoColumnWidth wide already gets two columns.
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
    // Noted at the start, not when the result arrives: a scan that ends while the job runs then
    // differs from this one and starts a load of its own.
    m_loadedScan = m_store.lastScan();
    m_growth->setCurrentIndex(0);
    // Each load takes the next number, and its callback keeps it. If load 4 is started while 3
    // still runs, the result of 3 finds m_generation at 4 and is dropped, whichever job ends
    // first.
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
    // Cleared before the drawing below, as showGrowth() would otherwise go back to the busy page
    // and return.
    m_loading = false;
    showGrowth();
    showHistory();
    showBiggest();
    // Last, so that a listener finds the charts and rows of these figures already in place.
    Q_EMIT loaded();
}

QChartView *StorageView::growthChart() const
{
    // m_growthChart outlives the start of a new load, hidden behind the busy page; the check on
    // the page keeps that outdated chart from being handed out.
    return m_growth->currentIndex() == 1 ? m_growthChart : nullptr;
}

QChartView *StorageView::historyChart() const
{
    return m_historyChart;
}

void StorageView::showGrowth()
{
    // Reached when the look changes during a load: the figures at hand are about to be replaced.
    if (m_loading) {
        m_growth->setCurrentIndex(0);
        return;
    }
    // Deleting the view also takes it out of its layout. The pointer is cleared at once because
    // the return for an empty growth below makes no new chart and would leave it dangling.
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

    const GrowthChartView chart = growthChartView(growth, m_app.look(), font(), palette(), m_growth->widget(1));
    m_growthChart = chart.view;
    m_growthChart->setObjectName(QStringLiteral("growthChart"));
    m_growth->widget(1)->layout()->addWidget(m_growthChart);
    m_growthChart->show(); // at once, also when made again on a palette change
    chart.placeSizes();
    // The page is turned last, when the chart and its sizes are in place.
    m_growth->setCurrentIndex(1);
}

void StorageView::showHistory()
{
    delete m_historyChart;
    m_historyChart = nullptr;
    const QList<RootPoint> &points = m_figures.history;
    // Too few days leave m_historyChart null, which is also what historyChart() then returns.
    if (!spansSeveralDays(points)) {
        m_fewDays->show();
        return;
    }
    m_fewDays->hide();
    // Made without a parent: adding it to m_historyBox gives it to the card that layout belongs
    // to.
    m_historyChart = historyChartView(historyChartOf(points), palette(), nullptr);
    m_historyChart->setObjectName(QStringLiteral("historyChart"));
    m_historyBox->addWidget(m_historyChart);
    m_historyChart->show();
}

void StorageView::showBiggest()
{
    // takeAt() hands the item over to the caller, and deleting an item does not delete its widget,
    // so both are deleted here. It gives null once the box is empty, which ends the loop.
    while (QLayoutItem *item = m_biggestBox->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QColor fill = palette().color(QPalette::Highlight);
    // The minimal look trades the accent for the text colour at half opacity; any other look keeps
    // the accent.
    if (m_app.look() == Look::minimal) {
        fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.5);
    }
    for (const BiggestFolder &folder : biggestFolders(m_figures.biggest))
        m_biggestBox->addWidget(biggestFolderRow(folder, fill));
}
