#include "ServiceMenu.h"

#include "FinderItems.h"

QString quotedExecArgument(const QString &text)
{
    QString quoted;
    for (const QChar c : text) {
        // Inside quotes ", `, $ and \ take a backslash ...
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // ... and the entry's string escaping then doubles every backslash.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return u'"' + quoted + u'"';
}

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
    // A "%" in the helper's path would read as a field code.
    const QString program = quotedExecArgument(helper).replace(QLatin1String("%"), QLatin1String("%%"));
    for (const FinderEntry &entry : entries) {
        text += QStringLiteral("\n[Desktop Action %1]\nName=%2\nIcon=%3\nExec=%4 %1 %F\n")
                    .arg(entry.id, entry.title, entry.iconName, program);
    }
    return text.toUtf8();
}
