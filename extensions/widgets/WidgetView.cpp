/*
 * Fixes a widget's size by its family, insets the content by the shared padding and paints the
 * surface behind it.
 */
#include "WidgetView.h"

#include <QPainter>

WidgetView::WidgetView(WidgetFamily family, QWidget *parent)
    : QWidget(parent)
    , m_family(family)
{
    setFixedSize(familySize(family));
    setContentsMargins(kWidgetPadding, kWidgetPadding, kWidgetPadding, kWidgetPadding);
}

void WidgetView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintWidgetSurface(painter, rect(), palette());
}
