#include "Vantrello/platform/DesktopEntry.h"

namespace {

const QString kReserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");

} // namespace

bool needsExecQuoting(const QString &argument)
{
    for (const QChar c : argument) {
        if (kReserved.contains(c))
            return true;
    }
    return argument.isEmpty();
}

QString desktopEntryExecArgument(const QString &argument)
{
    QString written;
    if (!needsExecQuoting(argument)) {
        written = argument;
    } else {
        // Inside quotes ", `, $ and \ take a backslash ...
        QString quoted;
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        // ... and the entry's string escaping then doubles every backslash
        // and writes the control characters it has escapes for.
        for (const QChar c : u'"' + quoted + u'"') {
            if (c == u'\\')
                written += QLatin1String("\\\\");
            else if (c == u'\n')
                written += QLatin1String("\\n");
            else if (c == u'\t')
                written += QLatin1String("\\t");
            else if (c == u'\r')
                written += QLatin1String("\\r");
            else
                written += c;
        }
    }
    written.replace(QLatin1String("%"), QLatin1String("%%"));
    return written;
}
