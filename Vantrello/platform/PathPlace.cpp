/*
 * Splits by byte position alone: "/a/" gives "/a" and an empty name.
 */
#include "Vantrello/platform/PathPlace.h"

PathPlace placeOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}
