#include "Vantrello/app/shell/ContextMenuKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace {

// True while a request is delivered: a menu event that nothing took climbs
// to the view around the viewport, and must not be moved there again.
bool delivering = false;

bool isMenuKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Menu
        || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
}

// The item the menu is for: the current one, else the first selected.
QModelIndex menuIndex(const QAbstractItemView *view)
{
    const QModelIndex current = view->currentIndex();
    if (current.isValid() || !view->selectionModel())
        return current;
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.constFirst();
}

} // namespace

ContextMenuKeys::ContextMenuKeys(QObject *parent)
    : QObject(parent)
{
}

void ContextMenuKeys::install()
{
    // Once: a second filter would never see the keys the first took.
    static const bool installed = [] {
        qApp->installEventFilter(new ContextMenuKeys(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

void ContextMenuKeys::request(QWidget *widget)
{
    QWidget *target = widget;
    QPoint pos;
    if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        // Item views read a menu's position in their viewport, where a
        // right click lands.
        target = view->viewport();
        const QModelIndex index = menuIndex(view);
        if (index.isValid()) {
            view->scrollTo(index);
            pos = view->visualRect(index).center();
        }
    } else {
        const QRect cursor = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        pos = cursor.isValid() ? cursor.center() : widget->rect().center();
    }
    QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, target->mapToGlobal(pos), QApplication::keyboardModifiers());
    const bool outer = !delivering;
    delivering = true;
    QApplication::sendEvent(target, &event);
    if (outer)
        delivering = false;
}

bool ContextMenuKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isMenuKey(static_cast<QKeyEvent *>(event))) {
        // An open menu takes the key itself: the platform's own request
        // for the Menu key may have opened it just before.
        if (QApplication::activePopupWidget())
            return false;
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus != watched)
            return false;
        request(focus);
        return true;
    }
    if (event->type() == QEvent::ContextMenu && !delivering
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        if (auto *view = qobject_cast<QAbstractItemView *>(watched)) {
            request(view);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
