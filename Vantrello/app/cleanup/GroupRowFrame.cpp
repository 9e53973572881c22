/*
 * Installs a column layout on the row and puts the header line in it as the first item, so
 * whatever the caller adds to the returned column lands below. The row must not have a layout yet.
 */
#include "Vantrello/app/cleanup/GroupRowFrame.h"

#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout *groupRowFrame(QWidget *row, const QString &headline, const QString &detail, qint64 reclaimable)
{
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(20, 6, 20, 6);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    QLabel *headlineLabel = plainLabel(headline, row, QStringLiteral("groupHeadline"));
    scaleFont(headlineLabel, 1.0, true);
    header->addWidget(headlineLabel);
    QLabel *name = plainLabel(detail, row, QStringLiteral("groupName"));
    setTextTone(name, TextTone::secondary);
    // Ignored drops the label's own width from the reckoning: a long detail cannot widen the row,
    // and the stretch of 1 gives it what the other two labels leave.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(name, 1);
    QLabel *frees = plainLabel(QStringLiteral("frees ") + formatByteCount(reclaimable), row,
                               QStringLiteral("groupFrees"));
    setTextTone(frees, TextTone::secondary);
    header->addWidget(frees);
    column->addLayout(header);
    return column;
}
