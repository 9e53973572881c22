#pragma once

#include <QDateTime>

// Dates as the stored files and settings hold them: seconds since
// 2001-01-01 00:00:00 UTC as a double. Dates are kept at millisecond
// precision, the finest that survives that coding exactly, so a date read back
// compares equal to the date written. All functions are pure and thread-safe.

// 0001-01-01 00:00:00 UTC (proleptic Gregorian), the date that stands for
// "earlier than any real date".
QDateTime distantPast();

// Seconds from 2001-01-01 00:00:00 UTC to `date` (negative before it).
// Undefined for an invalid date.
double referenceSeconds(const QDateTime &date);

// The UTC date `seconds` after 2001-01-01 00:00:00 UTC, rounded to the nearest
// millisecond. Invalid for a value that is not finite or lies beyond what a
// date can hold (about ±290 million years).
QDateTime dateFromReferenceSeconds(double seconds);

// The UTC date of a file time as the system gives it (seconds and nanoseconds
// since 1970), truncated to the millisecond (towards the past). Invalid when it
// lies beyond what a date can hold.
QDateTime dateFromTimespec(qint64 seconds, qint64 nanoseconds);
