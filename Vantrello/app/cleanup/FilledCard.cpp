/*
 * Paints the card's background beneath the widgets in its column, reading the tint from the
 * palette at each paint, so a new palette shows without further code.
 */
#include "Vantrello/app/cleanup/FilledCard.h"

#include "Vantrello/app/shell/RoundedFill.h"

#include <QPainter>
#include <QVBoxLayout>

FilledCard::FilledCard(QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(18, 18, 18, 18);
    m_column->setSpacing(12);
}

void FilledCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    fillRounded(painter, rect(), 18, palette().color(QPalette::WindowText), 0.04);
}
