#pragma once

#include <QDateTime>
#include <QString>

// The relative-date formatter that every view uses to write a date relative
// to now, with short units ("2 hr. ago", "in 3 days"). Stateless and
// thread-safe.
class RelativeDateFormatter
{
public:
    QString localizedString(const QDateTime &date, const QDateTime &relativeTo) const;
};

// The one shared formatter, made on first use (from any thread).
const RelativeDateFormatter &relativeDateFormatter();
