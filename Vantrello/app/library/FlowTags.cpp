/*
 * Builds a chip for each tag, measures them together and then lays them out in one row if the
 * total fits the given width. This happens once, in the constructor: a later change of width does
 * not move the chips. A click hands the tag to the application state as the new query.
 */
#include "Vantrello/app/library/FlowTags.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/FocusRing.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

FlowTags::FlowTags(const QStringList &tags, int availableWidth, AppState &app, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("lookslikeTags"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QList<QToolButton *> chips;
    for (const QString &tag : tags) {
        auto *chip = new QToolButton(this);
        chip->setText(QString(tag).replace(QLatin1Char('&'), QStringLiteral("&&"))); // "&" would be a mnemonic
        chip->setToolTip(QStringLiteral("Find more like this"));
        chip->setAutoRaise(true);
        chip->setStyleSheet(QStringLiteral("QToolButton { border-radius: 9px; padding: 1px 6px;"
                                           " border: 2px solid transparent; background: rgba(10, 132, 255, 36); }")
                            + focusBorderRule(QStringLiteral("QToolButton")));
        // The query takes the tag as it was given, not the chip's text with its doubled "&".
        connect(chip, &QToolButton::clicked, &app, [&app, tag] { app.setQuery(tag); });
        chips.append(chip);
    }
    int oneRowWidth = 0;
    for (QToolButton *chip : chips)
        oneRowWidth += chip->sizeHint().width() + 6;
    // The sum counts a gap after the last chip too, which is taken off here: chips of 50, 60 and
    // 70 add up to 198 and need 192.
    const bool oneRow = oneRowWidth - 6 <= availableWidth;
    QHBoxLayout *row = nullptr;
    for (qsizetype i = 0; i < chips.size(); ++i) {
        if (!row || (!oneRow && i == 4)) {
            row = new QHBoxLayout;
            row->setSpacing(6);
            column->addLayout(row);
        }
        row->addWidget(chips[i]);
    }
    // The stretch keeps the chips at the start of their row. The cast holds because nothing but
    // the rows above is added to the column.
    for (int i = 0; i < column->count(); ++i)
        static_cast<QHBoxLayout *>(column->itemAt(i)->layout())->addStretch();
}
