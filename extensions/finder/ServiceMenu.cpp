#include "ServiceMenu.h"

#include "FinderItems.h"

#include "Vantrello/platform/DesktopEntry.h"

namespace {

// KDE's file manager lists a service menu's actions sorted by their action
// ids, not in the order of "Actions": the ids begin with the entry's place
// in the menu, so that they sort in that order.
QString actionId(const QList<FinderEntry> &entries, qsizetype index)
{
    return QStringLiteral("%1-%2").arg(index + 1, 2, 10, QLatin1Char('0')).arg(entries.at(index).id);
}

} // namespace

QByteArray serviceMenu(const QString &helper)
{
    const QList<FinderEntry> entries = finderMenu(FinderMenuKind::selectedItems);
    QString actions;
    for (qsizetype i = 0; i < entries.size(); ++i)
        actions += actionId(entries, i) + u';';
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
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FinderEntry &entry = entries.at(i);
        text += QStringLiteral("\n[Desktop Action %1]\nName=%2\nIcon=%3\nExec=%4 %5 %F\n")
                    .arg(actionId(entries, i), entry.title, entry.iconName, program, entry.id);
    }
    return text.toUtf8();
}
