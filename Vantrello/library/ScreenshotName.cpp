#include "Vantrello/library/ScreenshotName.h"

#include <QRegularExpression>

bool hasScreenshotName(const QString &name)
{
    // Every name the scan meets is asked: most are answered by their first
    // letter, which no prefix below shares.
    if (!name.startsWith(u'S') && !name.startsWith(u'C'))
        return false;
    if (name.startsWith(QLatin1String("Screenshot ")) || name.startsWith(QLatin1String("Screen Shot "))
        || name.startsWith(QLatin1String("CleanShot ")))
        return true;
    // Spectacle's date and time without separators, the XFCE tool's with.
    // The prefix first: a match takes a lock that every scanning thread
    // would otherwise wait for on every name.
    if (!name.startsWith(QLatin1String("Screenshot_")))
        return false;
    static const QRegularExpression stamped(
        QStringLiteral("^Screenshot_(?:\\d{8}_\\d{6}|\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})"));
    return stamped.match(name).hasMatch();
}
