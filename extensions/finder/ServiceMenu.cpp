#include "ServiceMenu.h"

#include "FinderItems.h"

#include "Vantrello/platform/DesktopEntry.h"

QByteArray serviceMenu(const QString &helper)
{
    const QList<FinderEntry> entries = finderMenu(FinderMenuKind::selectedItems);
    QString actions;
    for (const FinderEntry &entry : entries)
        actions += entry.id + u';';
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Service\n"
                                  "Name=Vantrello\n"
                                  "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                                  "MimeType=all/all;\n"
                                  "X-KDE-Protocols=file\n"
                                  "X-KDE-Priority=TopLevel\n"
                                  "Actions=")
                   + actions + u'\n';
    const QString program = desktopEntryExecArgument(helper);
    for (const FinderEntry &entry : entries) {
        text += QStringLiteral("\n[Desktop Action %1]\nName=%2\nIcon=%3\nExec=%4 %1 %F\n")
                    .arg(entry.id, entry.title, entry.iconName, program);
    }
    return text.toUtf8();
}
