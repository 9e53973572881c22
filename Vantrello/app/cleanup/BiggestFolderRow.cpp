/*
 * Builds one row widget in a single pass and keeps no link to the folder data, so changed figures
 * need a new row. The icon and the reveal button keep to the ends while the text column between
 * them takes the remaining width. The row is returned without a parent, so the caller has to put
 * it in a layout or give it one.
 */
#include "Vantrello/app/cleanup/BiggestFolderRow.h"

#include "Vantrello/app/cleanup/RevealFolderButton.h"
#include "Vantrello/app/cleanup/UsageBar.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/cleanup/StorageLoad.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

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
    // With the Ignored policy the name's text width no longer counts, so a long path cannot widen
    // the row; the stretch gives it what the amount leaves.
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
