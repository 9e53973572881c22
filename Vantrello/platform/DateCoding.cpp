#include "Vantrello/platform/DateCoding.h"

#include <cmath>

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 kReferenceMSecs = 978307200000;

// Beyond this many seconds the millisecond count no longer fits a qint64.
constexpr double kSecondsLimit = 9.0e15;

qint64 floorDivide(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

} // namespace

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

double referenceSeconds(const QDateTime &date)
{
    // The difference is taken in whole milliseconds before dividing, so the
    // result is the double nearest to the exact value.
    return double(date.toMSecsSinceEpoch() - kReferenceMSecs) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > kSecondsLimit)
        return {};
    const qint64 msecs = std::llround(seconds * 1000.0) + kReferenceMSecs;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

QDateTime dateFromTimespec(qint64 seconds, qint64 nanoseconds)
{
    qint64 msecs = 0;
    if (__builtin_mul_overflow(seconds, qint64(1000), &msecs)
        || __builtin_add_overflow(msecs, floorDivide(nanoseconds, 1000000), &msecs))
        return {};
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}
