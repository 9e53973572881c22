/*
 * Ties each menu entry to one action; the menu is also the context of those connections, so they
 * end when its owner deletes it.
 */
#include "Vantrello/app/desktop/TrayMenu.h"

#include <QMenu>

QMenu *makeTrayMenu(const TrayPopup::Actions &actions)
{
    auto *menu = new QMenu;
    menu->addAction(QStringLiteral("Open Vantrello"), menu, actions.openMainWindow);
    menu->addAction(QStringLiteral("Quick Search"), menu, actions.showQuickSearch);
    menu->addAction(QStringLiteral("Shelf"), menu, actions.toggleShelf);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Quit"), menu, actions.quit);
    return menu;
}
