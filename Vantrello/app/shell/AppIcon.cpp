/*
 * Builds the icon on each call, with the built-in SVG as fallback.
 */
#include "Vantrello/app/shell/AppIcon.h"

QIcon appIcon()
{
    return QIcon::fromTheme(QStringLiteral("vantrello"), QIcon(QStringLiteral(":/vantrello/vantrello.svg")));
}
