/*
 * Renders the icon to a pixmap at construction and again on each palette change, since a finished
 * pixmap keeps its old colours.
 */
#include "Vantrello/app/shell/SymbolLabel.h"

#include <QEvent>

SymbolLabel::SymbolLabel(QIcon symbol, int side, QWidget *parent)
    : QLabel(parent)
    , m_symbol(std::move(symbol))
    , m_side(side)
{
    draw();
}

void SymbolLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        draw();
    QLabel::changeEvent(event);
}

void SymbolLabel::draw()
{
    setPixmap(m_symbol.pixmap(m_side, m_side));
}
