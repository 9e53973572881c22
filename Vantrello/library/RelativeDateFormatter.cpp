/*
 * Passes each call to formatRelativeDate with short units, through one shared instance that holds
 * no state.
 */
#include "Vantrello/library/RelativeDateFormatter.h"

#include "Vantrello/platform/Format.h"

QString RelativeDateFormatter::localizedString(const QDateTime &date, const QDateTime &relativeTo) const
{
    return formatRelativeDate(date, relativeTo, RelativeUnits::Short);
}

const RelativeDateFormatter &relativeDateFormatter()
{
    static const RelativeDateFormatter formatter;
    return formatter;
}
