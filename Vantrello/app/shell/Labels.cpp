/*
 * Makes small widgets, fonts and texts from stock Qt parts in free functions that keep no state; a
 * widget made here is owned by the parent passed in.
 */
#include "Vantrello/app/shell/Labels.h"

#include "Vantrello/app/shell/SymbolLabel.h"
#include "Vantrello/platform/Characters.h"
#include "Vantrello/platform/Symbols.h"

#include <QHBoxLayout>
#include <QFrame>
#include <QLabel>

QLabel *plainLabel(const QString &text, QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

QFont scaledFont(QFont font, qreal scale)
{
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

// Scales the font the widget has now, so calls add up: 0.85 applied twice gives about 0.72 of the
// first size.
void scaleFont(QWidget *widget, qreal scale, bool bold)
{
    QFont font = scaledFont(widget->font(), scale);
    font.setBold(bold);
    widget->setFont(font);
}

QWidget *symbolHeading(const QString &symbol, const QString &text, int iconSize, qreal scale, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolLabel(symbolIcon(symbol), iconSize, row));
    QLabel *label = plainLabel(text, row);
    scaleFont(label, scale, true);
    layout->addWidget(label);
    // Takes the spare width, which keeps the symbol and its text together at the start edge.
    layout->addStretch();
    return row;
}

QString cutForDisplay(const QString &text, int limit)
{
    // The limit counts characters but the cut is an index into UTF-16 units, so the cut can be
    // larger than the limit.
    const qsizetype cut = Characters::end(text, limit);
    if (cut >= text.size())
        return text;
    return text.left(cut) + QChar(0x2026);
}

QFrame *dividerLine(QWidget *parent, bool plain)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    if (plain) {
        line->setFrameShadow(QFrame::Plain);
        // A plain frame is drawn in the foreground role's colour, which would otherwise be that of
        // the text.
        line->setForegroundRole(QPalette::Mid);
    } else {
        line->setFrameShadow(QFrame::Sunken);
    }
    return line;
}
