/*
 * Doubles each ampersand, so "R&D" becomes "R&&D" in the entry.
 */
#include "Vantrello/app/fileops/MenuText.h"

QString menuText(const QString &text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
