#include "Vantrello/app/shell/StatusFooter.h"

#include "Vantrello/app/shell/ElidedLabel.h"
#include "Vantrello/app/shell/FlatProgressBar.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// One line that keeps its place as its text changes: the reading count
// changes many times a second, and a QLabel lays out the whole window again
// for each new text, measuring every label on the way.
ElidedLabel *captionLabel(QWidget *parent)
{
    auto *label = new ElidedLabel(QString(), Qt::ElideRight, parent);
    label->setFont(scaledFont(label->font(), captionScale));
    setTextTone(label, TextTone::secondary);
    return label;
}

// Flat: the style's own busy bar draws wide-pen stripes, which Qt's raster
// engine fills on the global thread pool while the main thread waits; during
// a scan that pool is full, and the bar repaints many times a second.
QProgressBar *smallBar(QWidget *parent)
{
    auto *bar = new FlatProgressBar(parent);
    bar->setMaximumHeight(6);
    return bar;
}

} // namespace

StatusFooter::StatusFooter(LibraryStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);

    m_scanningRow = new QWidget(this);
    auto *scanningLayout = new QHBoxLayout(m_scanningRow);
    scanningLayout->setContentsMargins(0, 0, 0, 0);
    scanningLayout->setSpacing(6);
    QProgressBar *spinner = smallBar(m_scanningRow);
    spinner->setRange(0, 0); // indeterminate
    spinner->setMaximumWidth(40);
    ElidedLabel *scanningLabel = captionLabel(m_scanningRow);
    scanningLabel->setObjectName(QStringLiteral("scanningLabel"));
    scanningLabel->setText(QStringLiteral("Scanning your folders…"));
    scanningLayout->addWidget(spinner);
    scanningLayout->addWidget(scanningLabel, 1);
    layout->addWidget(m_scanningRow);

    m_countsLabel = captionLabel(this);
    m_countsLabel->setObjectName(QStringLiteral("countsLabel"));
    layout->addWidget(m_countsLabel);

    m_readingRow = new QWidget(this);
    auto *readingLayout = new QVBoxLayout(m_readingRow);
    readingLayout->setContentsMargins(0, 0, 0, 0);
    readingLayout->setSpacing(2);
    m_readingBar = new FlatProgressBar(m_readingRow);
    m_readingBar->setMaximumHeight(6);
    m_readingBar->setRange(0, 1000);
    m_readingLabel = captionLabel(m_readingRow);
    m_readingLabel->setObjectName(QStringLiteral("readingLabel"));
    readingLayout->addWidget(m_readingBar);
    readingLayout->addWidget(m_readingLabel);
    layout->addWidget(m_readingRow);

    connect(&store, &LibraryStore::isScanningChanged, this, &StatusFooter::updateScanLine);
    connect(&store, &LibraryStore::snapshotChanged, this, &StatusFooter::updateScanLine);
    TextIndex &index = store.textIndex();
    connect(&index, &TextIndex::isRunningChanged, this, &StatusFooter::updateReadingLine);
    connect(&index, &TextIndex::processedChanged, this, &StatusFooter::updateReadingLine);
    connect(&index, &TextIndex::totalChanged, this, &StatusFooter::updateReadingLine);
    updateScanLine();
    updateReadingLine();
}

QString StatusFooter::countsText() const
{
    const LibrarySnapshot &snapshot = m_store.snapshot();
    return formatCountOf(snapshot.items().size(), QStringLiteral("file")) + QStringLiteral(" · ")
        + formatByteCount(snapshot.totalSize());
}

QString StatusFooter::readingText() const
{
    const TextIndex &index = m_store.textIndex();
    // Composed counts are never grouped.
    return QStringLiteral("Reading text %1/%2").arg(index.processed()).arg(index.total());
}

void StatusFooter::updateScanLine()
{
    const bool scanning = m_store.isScanning();
    m_scanningRow->setVisible(scanning);
    m_countsLabel->setVisible(!scanning);
    m_countsLabel->setText(countsText());
}

void StatusFooter::updateReadingLine()
{
    const TextIndex &index = m_store.textIndex();
    m_readingRow->setVisible(index.isRunning());
    m_readingBar->setValue(int(index.progress() * 1000));
    m_readingLabel->setText(readingText());
}
