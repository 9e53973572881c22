#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The texts that every view writes for sizes, dates, counts and paths (a
// count with its noun: Counting.h). All functions are pure (they read only
// HOME, the local time zone and the default locale) and safe to call from
// any thread.

// A file size in decimal units (1 KB = 1,000 bytes): "Zero KB", "1 byte",
// "999 bytes", "345 KB", "1.2 MB", "3.45 GB". KB carry no fraction, MB one
// digit, GB and larger two; trailing zeros are dropped and the last digit is
// rounded half away from zero. A value that rounds up to 1,000 of a unit is
// written in the next one. Negative sizes read "-" followed by the same form.
// The fraction follows the decimal separator of the default locale, as counts
// follow its grouping (de_DE "20,1 MB"); the C/POSIX locale is taken as
// English.
QString formatByteCount(qint64 bytes);

enum class RelativeUnits { Short, Full, Named };

// `date` relative to `relativeTo`: "5 min. ago", "in 3 days" (short units) or
// "5 minutes ago", "in 3 days" (full units). Named is full units that say
// the words a reader uses where there are some: "now" for less than a
// second, "yesterday" and "tomorrow" for one day, "last week", "next week"
// and the like for one week, month or year.
//
// The text names the largest unit of which at least one whole unit lies
// between the two dates: years and months as calendar steps in the local time
// zone (Jan 31 plus one month is Feb 28 or 29), then weeks of seven calendar
// days, calendar days, and elapsed hours, minutes and seconds; the count is
// truncated, never rounded up. Less than one second apart, in either direction,
// reads "in 0 sec." ("in 0 seconds"). Empty when either date is invalid.
QString formatRelativeDate(const QDateTime &date, const QDateTime &relativeTo,
                           RelativeUnits units = RelativeUnits::Short);

// A count for badges and headers, grouped with the separators of the default
// locale (normally the user's, QLocale()); the C/POSIX locale is taken as
// English, so it still reads "12,400".
QString formatGroupedInteger(qint64 value);

// The path with the home folder (HOME) written as "~" where the path is the
// home folder or begins with it followed by "/": with home /home/me,
// "/home/me/Documents" reads "~/Documents" while "/home/meg" and
// "/mnt/home/me/x" stay as they are. Unchanged when HOME is unset, empty or
// "/". Every path the program shows goes through it.
QString abbreviateHome(const QString &path);
// The same with the home folder given (a trailing "/" ignored).
QString abbreviateHome(const QString &path, QString home);

// The locale of the user's dates and times, from the first of LC_ALL,
// LC_TIME and LANG that is set; English (United States) for the C or POSIX
// locale, none, or one Qt does not know.
QLocale dateLocale();

// A date for detail views, in local time: the abbreviated date and the short
// time of `locale`, "Dec 16, 2026 at 11:54 AM" under en_US, "16 Dec 2026 at
// 11:54" under en_GB, "16. Dez. 2026, 11:54" under de_DE (the word "at"
// belongs to the program's English texts, so other languages take a comma).
// Empty for an invalid date.
QString formatDetailDate(const QDateTime &date, const QLocale &locale = dateLocale());

// The abbreviated month and day of `locale` as a date format ("MMM d" under
// en_US, "d MMM" under en_GB), for date axes.
QString monthDayFormat(const QLocale &locale);
