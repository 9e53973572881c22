#include "Vantrello/search/SearchCalendar.h"

#include <QLocale>

#include <algorithm>

namespace {

// Far beyond any real file date, yet well inside what QDate and QDateTime
// represent, so no conversion inside Qt can overflow near the ends.
constexpr qint64 maxYear = 1'000'000;

// Qt counts years without a year 0 (-1 is 1 BC); the arithmetic below uses
// astronomical years, in which 1 BC is 0.
qint64 astronomicalYear(int qtYear)
{
    return qtYear < 0 ? qtYear + 1 : qtYear;
}

int qtYear(qint64 astronomical)
{
    return int(astronomical <= 0 ? astronomical - 1 : astronomical);
}

bool yearInRange(qint64 astronomical)
{
    return astronomical >= -maxYear && astronomical <= maxYear;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

SearchCalendar::SearchCalendar(const QTimeZone &timeZone, Qt::DayOfWeek firstDayOfWeek)
    : m_timeZone(timeZone.isValid() ? timeZone : QTimeZone::utc())
    , m_firstDayOfWeek(firstDayOfWeek)
{
}

SearchCalendar SearchCalendar::current()
{
    return SearchCalendar(QTimeZone::systemTimeZone(), QLocale::system().firstDayOfWeek());
}

QDate SearchCalendar::localDate(const QDateTime &date) const
{
    return date.isValid() ? date.toTimeZone(m_timeZone).date() : QDate();
}

std::optional<QDateTime> SearchCalendar::atLocal(const QDate &day, const QTime &time) const
{
    if (!day.isValid() || !yearInRange(astronomicalYear(day.year())))
        return std::nullopt;
    const QDateTime result(day, time, m_timeZone);
    if (result.isValid())
        return result.toUTC();
    return acrossGap(QDateTime(day, time, QTimeZone::utc()));
}

std::optional<QDateTime> SearchCalendar::acrossGap(const QDateTime &wallClock) const
{
    // A wall-clock time that a clock change skips (02:30 on the day summer
    // time starts) is read with the offset in force before the change: the
    // same elapsed time after the last moment before the gap, so it lands as
    // far past the gap's end as it lies past its start (03:30). The offsets of
    // the whole world lie within a day of UTC, so any gap that holds the time
    // starts within a day and a bit of it.
    constexpr qint64 reach = 27 * 3'600'000;
    const qint64 local = wallClock.toMSecsSinceEpoch();
    QDateTime after = QDateTime::fromMSecsSinceEpoch(local - reach, QTimeZone::utc());
    for (int steps = 0; steps < 8; ++steps) {
        const QTimeZone::OffsetData change = m_timeZone.nextTransition(after);
        if (!change.atUtc.isValid() || change.atUtc.toMSecsSinceEpoch() > local + reach)
            break;
        const qint64 at = change.atUtc.toMSecsSinceEpoch();
        const qint64 offsetBefore = qint64(m_timeZone.offsetFromUtc(change.atUtc.addMSecs(-1))) * 1000;
        const qint64 offsetAfter = qint64(change.offsetFromUtc) * 1000;
        if (at + offsetBefore <= local && local < at + offsetAfter)
            return QDateTime::fromMSecsSinceEpoch(local - offsetBefore, QTimeZone::utc());
        after = change.atUtc;
    }
    return std::nullopt;
}

std::optional<QDateTime> SearchCalendar::adding(const QDateTime &date, Unit unit, qint64 amount) const
{
    if (!date.isValid())
        return std::nullopt;
    switch (unit) {
    case Unit::hour: {
        qint64 msecs = 0;
        qint64 target = 0;
        if (__builtin_mul_overflow(amount, qint64(3'600'000), &msecs)
            || __builtin_add_overflow(date.toMSecsSinceEpoch(), msecs, &target))
            return std::nullopt;
        const QDateTime result = QDateTime::fromMSecsSinceEpoch(target, QTimeZone::utc());
        if (!result.isValid() || !yearInRange(astronomicalYear(result.date().year())))
            return std::nullopt;
        return result;
    }
    case Unit::day:
    case Unit::week: {
        qint64 days = amount;
        if (unit == Unit::week && __builtin_mul_overflow(amount, qint64(7), &days))
            return std::nullopt;
        const QDateTime local = date.toTimeZone(m_timeZone);
        qint64 day = 0;
        // A year is less than 400 days: a larger amount already leaves the range.
        if (days > 400 * maxYear * 3 || days < -400 * maxYear * 3
            || __builtin_add_overflow(local.date().toJulianDay(), days, &day))
            return std::nullopt;
        return atLocal(QDate::fromJulianDay(day), local.time());
    }
    case Unit::month:
    case Unit::year: {
        qint64 months = amount;
        if (unit == Unit::year && __builtin_mul_overflow(amount, qint64(12), &months))
            return std::nullopt;
        const QDateTime local = date.toTimeZone(m_timeZone);
        const QDate day = local.date();
        qint64 index = 0;
        if (__builtin_add_overflow(astronomicalYear(day.year()) * 12 + (day.month() - 1), months, &index))
            return std::nullopt;
        const qint64 year = floorDiv(index, 12);
        if (!yearInRange(year))
            return std::nullopt;
        const int month = int(index - year * 12) + 1;
        const QDate first(qtYear(year), month, 1);
        return atLocal(QDate(first.year(), month, std::min(day.day(), first.daysInMonth())), local.time());
    }
    }
    return std::nullopt;
}

std::optional<QDateTime> SearchCalendar::startOfDay(const QDateTime &date) const
{
    return atLocal(localDate(date), QTime(0, 0));
}

std::optional<QDateTime> SearchCalendar::startOfWeek(const QDateTime &date) const
{
    const QDate day = localDate(date);
    if (!day.isValid())
        return std::nullopt;
    const int back = (day.dayOfWeek() - int(m_firstDayOfWeek) + 7) % 7;
    return atLocal(day.addDays(-back), QTime(0, 0));
}

std::optional<QDateTime> SearchCalendar::startOfMonth(const QDateTime &date) const
{
    const QDate day = localDate(date);
    if (!day.isValid())
        return std::nullopt;
    return atLocal(QDate(day.year(), day.month(), 1), QTime(0, 0));
}

std::optional<QDateTime> SearchCalendar::startOfYear(const QDateTime &date) const
{
    const QDate day = localDate(date);
    if (!day.isValid())
        return std::nullopt;
    return atLocal(QDate(day.year(), 1, 1), QTime(0, 0));
}

std::optional<QDateTime> SearchCalendar::startOfMonth(qint64 year, int month) const
{
    if (!yearInRange(year) || month < 1 || month > 12)
        return std::nullopt;
    return atLocal(QDate(qtYear(year), month, 1), QTime(0, 0));
}
