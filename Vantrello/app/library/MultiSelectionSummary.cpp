/*
 * Builds a column that describes several files together: their count and total size, a grid of
 * thumbnails and three buttons. The constructor works everything out once from the items and the
 * width it is given, so another selection or another width takes a new widget. The button handlers
 * keep their own copy of the paths and call the store or the file manager when clicked.
 */
#include "Vantrello/app/library/MultiSelectionSummary.h"

#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/store/LibraryStore.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMaxThumbnails = 24;

} // namespace

MultiSelectionSummary::MultiSelectionSummary(const QList<FileItem> &items, int availableWidth, bool copied,
                                             LibraryStore &store, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    QLabel *title = plainLabel(formatCountOf(items.size(), QStringLiteral("item"), CountGrouping::plain), this, QStringLiteral("summaryTitle"));
    scaleFont(title, 1.3, true);
    column->addWidget(title);
    qint64 total = 0;
    for (const FileItem &item : items)
        total += item.size();
    QLabel *size = plainLabel(formatByteCount(total), this, QStringLiteral("summarySize"));
    setTextTone(size, TextTone::secondary);
    column->addWidget(size);

    // Adaptive columns of at least 60 points with 8 between them.
    const int innerWidth = std::max(238, availableWidth - 32);
    // n columns need n × 60 + (n − 1) × 8 points, hence the added 8 and the division by 68. An
    // available width of 332 leaves 300 inside the margins, and 308 / 68 gives 4 columns; the
    // minimum of 238 gives 3.
    const int columns = std::max(1, (innerWidth + 8) / 68);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    // The limit applies to the thumbnails alone; the count, the size and the buttons cover all the
    // items.
    const qsizetype shown = std::min<qsizetype>(items.size(), kMaxThumbnails);
    for (qsizetype i = 0; i < shown; ++i) {
        auto *thumbnail = new ThumbnailView(items[i].path(), 120, this);
        thumbnail->setFixedSize(60, 60);
        // Fills row by row: with 3 columns, item 5 lands in row 1, column 2.
        grid->addWidget(thumbnail, int(i / columns), int(i % columns), Qt::AlignCenter);
    }
    column->addLayout(grid);

    QStringList paths;
    for (const FileItem &item : items)
        paths.append(item.path());
    auto *copy = new QPushButton(copied ? QStringLiteral("Copied!") : QStringLiteral("Copy text from all"), this);
    copy->setObjectName(QStringLiteral("copyAllButton"));
    // `copied` decides just the starting text, so the click has to change it here. The button is
    // still used after the signal, so the slots of textCopied must leave this widget alive.
    connect(copy, &QPushButton::clicked, this, [this, &store, paths, copy] {
        store.copyText(paths);
        Q_EMIT textCopied();
        copy->setText(QStringLiteral("Copied!"));
    });
    auto *reveal = new QPushButton(QStringLiteral("Show in %1").arg(fileManagerName()), this);
    connect(reveal, &QPushButton::clicked, this, [paths] { showItemsInFileManager(paths); });
    auto *trash = new QPushButton(QStringLiteral("Move to Trash"), this);
    trash->setObjectName(QStringLiteral("trashButton"));
    connect(trash, &QPushButton::clicked, this, [&store, paths] { store.moveToTrash(paths); });
    for (QPushButton *button : {copy, reveal, trash})
        column->addWidget(button, 0, Qt::AlignLeft);
    column->addStretch();
}
