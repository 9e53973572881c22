/*
 * Makes a tool button whose click hands its one path to FileActionsMenu.
 */
#include "Vantrello/app/cleanup/RevealFolderButton.h"

#include "Vantrello/app/fileops/FileActionsMenu.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Symbols.h"

#include <QToolButton>

QToolButton *revealFolderButton(const QString &path, QWidget *parent)
{
    auto *reveal = new QToolButton(parent);
    reveal->setObjectName(QStringLiteral("revealFolder"));
    reveal->setAutoRaise(true);
    reveal->setIcon(symbolIcon(QStringLiteral("magnifyingglass.circle")));
    reveal->setToolTip(QStringLiteral("Show in %1").arg(fileManagerName()));
    // The path is captured by copy, as the caller's string may be gone by the time of a click.
    QObject::connect(reveal, &QToolButton::clicked, reveal, [path] { FileActionsMenu::showInFinder({path}); });
    return reveal;
}
