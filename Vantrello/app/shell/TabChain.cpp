/*
 * Walks and reorders Qt's focus chain, which is a ring: the backward search ends at the latest on
 * returning to its start.
 */
#include "Vantrello/app/shell/TabChain.h"

#include <QWidget>

QWidget *previousTabStop(QWidget *widget)
{
    QWidget *before = widget->previousInFocusChain();
    while (before != widget && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
    return before;
}

QWidget *firstTabStopIn(QWidget *container)
{
    // A widget's children follow it in the focus chain.
    for (QWidget *next = container->nextInFocusChain(); container->isAncestorOf(next);
         next = next->nextInFocusChain()) {
        if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus))
            return next;
    }
    return nullptr;
}

void placeTabStopsAfter(QWidget *after, const QList<QWidget *> &stops)
{
    for (QWidget *stop : stops) {
        QWidget::setTabOrder(after, stop);
        // Each stop becomes the anchor for the next: A and B after X give X, A, B; a fixed anchor
        // would give X, B, A.
        after = stop;
    }
}
