#include "Vantrello/platform/Format.h"

#include "Vantrello/platform/Counting.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>
#include <iterator>

namespace {

// The texts are written as English texts whatever the user's language, so
// their numbers use English separators too.
const QLocale &englishLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// The locale whose separators numbers take in sizes and counts: the user's
// (the default locale), with the C/POSIX locale taken as English.
QLocale numberLocale()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = englishLocale();
    return locale;
}

// The locale's long date without its weekday and with abbreviated months
// ("MMM d, yyyy" under en_US): Qt offers only the short (numeric) and long
// date formats.
QString abbreviatedDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("d{4}[,\\s]*|[,\\s]*d{4}")));
    format.replace(QRegularExpression(QStringLiteral("M{4}")), QStringLiteral("MMM"));
    return format.trimmed();
}

// What a detail date of one locale is made of, worked out once per locale
// and thread: a list shows many dates.
struct DetailDateFormat
{
    QString date;      // with the year as the marker below
    QString time;
    QString joint;
};

const QString kYearMarker = QStringLiteral("'\x01'");

const DetailDateFormat &detailDateFormat(const QLocale &locale)
{
    thread_local QHash<QString, DetailDateFormat> formats;
    const QString name = locale.bcp47Name() + u'|' + locale.name();
    auto found = formats.find(name);
    if (found == formats.end()) {
        DetailDateFormat format;
        format.date = abbreviatedDateFormat(locale);
        format.date.replace(QRegularExpression(QStringLiteral("y+")), kYearMarker);
        format.time = locale.timeFormat(QLocale::ShortFormat);
        format.joint = locale.language() == QLocale::English ? QStringLiteral(" at ") : QStringLiteral(", ");
        found = formats.insert(name, format);
    }
    return *found;
}

// Newer locale data puts narrow no-break spaces before "AM"; a plain space
// reads the same and keeps texts comparable.
QString plainSpaces(QString text)
{
    text.replace(QChar(0x202F), u' ');
    text.replace(QChar(0x00A0), u' ');
    return text;
}

quint64 powerOfTen(int exponent)
{
    quint64 result = 1;
    while (exponent-- > 0)
        result *= 10;
    return result;
}

// `scaled` holds the number in units of 10^-decimals; trailing zeros of the
// fraction are dropped, and the separator with them when nothing remains.
QString decimalText(quint64 scaled, int decimals, const QString &separator)
{
    const quint64 one = powerOfTen(decimals);
    QString text = QString::number(scaled / one);
    quint64 fraction = scaled % one;
    if (fraction == 0)
        return text;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    return text + separator + QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
}

enum class Unit { Second, Minute, Hour, Day, Week, Month, Year };

struct Amount
{
    qint64 count = 0;
    Unit unit = Unit::Second;
};

// The largest unit of which at least one whole step fits between the dates,
// stepping from `relativeTo` towards `date` on the local calendar.
Amount largestAmount(const QDateTime &date, const QDateTime &relativeTo)
{
    const QDateTime start = relativeTo.toLocalTime();
    const QDateTime end = date.toLocalTime();
    const bool forward = end >= start;
    const int direction = forward ? 1 : -1;
    const auto reaches = [&](const QDateTime &step) { return forward ? step <= end : step >= end; };
    // Steps of a calendar unit are uneven, so the count is found by starting
    // from the difference of the calendar fields (which is never too small)
    // and stepping back while the step overshoots; that takes at most two
    // tries.
    const auto wholeSteps = [&](qint64 upperBound, auto advance) {
        qint64 count = upperBound;
        while (count > 0 && !reaches(advance(direction * count)))
            --count;
        return count;
    };

    const qint64 monthIndexDifference = qAbs((qint64(end.date().year()) * 12 + end.date().month())
                                             - (qint64(start.date().year()) * 12 + start.date().month()));
    const qint64 months = wholeSteps(monthIndexDifference, [&](qint64 n) { return start.addMonths(int(n)); });
    if (months >= 12)
        return {months / 12, Unit::Year};
    if (months > 0)
        return {months, Unit::Month};

    const qint64 days = wholeSteps(qAbs(start.date().daysTo(end.date())), [&](qint64 n) { return start.addDays(n); });
    if (days >= 7)
        return {days / 7, Unit::Week};
    if (days > 0)
        return {days, Unit::Day};

    const qint64 seconds = qAbs(start.msecsTo(end)) / 1000;
    if (seconds >= 3600)
        return {seconds / 3600, Unit::Hour};
    if (seconds >= 60)
        return {seconds / 60, Unit::Minute};
    return {seconds, Unit::Second};
}

QString unitName(Unit unit, qint64 count, RelativeUnits units)
{
    struct Names
    {
        const char *shortName;
        const char *singular;
        const char *plural;
    };
    static const Names names[] = {
        {"sec.", "second", "seconds"},
        {"min.", "minute", "minutes"},
        {"hr.", "hour", "hours"},
        {nullptr, "day", "days"}, // English has no shorter form of "day"
        {"wk.", "week", "weeks"},
        {"mo.", "month", "months"},
        {"yr.", "year", "years"},
    };
    const Names &name = names[int(unit)];
    if (units == RelativeUnits::Short && name.shortName)
        return QLatin1String(name.shortName);
    return QLatin1String(count == 1 ? name.singular : name.plural);
}

} // namespace

QString formatByteCount(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    // Unsigned, because the magnitude of the smallest qint64 does not fit one.
    const quint64 magnitude = bytes < 0 ? 0 - quint64(bytes) : quint64(bytes);
    if (magnitude < 1000)
        return sign + QString::number(magnitude) + QLatin1Char(' ') + countedNoun(qint64(magnitude), QStringLiteral("byte"));

    // Exabytes already hold the largest qint64 (9.22 EB).
    static const char *const unitNames[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    const int lastUnit = int(std::size(unitNames)) - 1;
    int unit = 0;
    quint64 unitSize = 1000;
    while (unit < lastUnit && magnitude / 1000 >= unitSize) {
        unitSize *= 1000;
        ++unit;
    }
    const QString separator = numberLocale().decimalPoint();
    for (;;) {
        const int decimals = std::min(unit, 2);
        const quint64 step = unitSize / powerOfTen(decimals);
        quint64 scaled = magnitude / step;
        if ((magnitude % step) * 2 >= step)
            ++scaled;
        if (scaled < 1000 * powerOfTen(decimals) || unit == lastUnit)
            return sign + decimalText(scaled, decimals, separator) + QLatin1Char(' ') + QLatin1String(unitNames[unit]);
        // Rounded up to 1,000 of this unit: written as 1 of the next.
        unitSize *= 1000;
        ++unit;
    }
}

QString formatRelativeDate(const QDateTime &date, const QDateTime &relativeTo, RelativeUnits units)
{
    if (!date.isValid() || !relativeTo.isValid())
        return {};
    const Amount amount = largestAmount(date, relativeTo);
    if (units == RelativeUnits::Named) {
        if (amount.count == 0)
            return QStringLiteral("now");
        if (amount.count == 1 && amount.unit >= Unit::Day) {
            const bool future = date >= relativeTo;
            if (amount.unit == Unit::Day)
                return future ? QStringLiteral("tomorrow") : QStringLiteral("yesterday");
            return (future ? QStringLiteral("next ") : QStringLiteral("last ")) + unitName(amount.unit, 1, units);
        }
    }
    const QString quantity = englishLocale().toString(amount.count) + QLatin1Char(' ')
                             + unitName(amount.unit, amount.count, units);
    // Nothing between the dates reads as the future, "in 0 sec.".
    if (amount.count == 0 || date >= relativeTo)
        return QStringLiteral("in ") + quantity;
    return quantity + QStringLiteral(" ago");
}

QString formatGroupedInteger(qint64 value)
{
    QLocale locale = numberLocale();
    // The C locale and some system locales leave the separators out unless asked.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

QString abbreviateHome(const QString &path)
{
    return abbreviateHome(path, qEnvironmentVariable("HOME"));
}

QString abbreviateHome(const QString &path, QString home)
{
    while (home.endsWith(QLatin1Char('/')))
        home.chop(1);
    if (home.isEmpty())
        return path;
    if (path == home)
        return QStringLiteral("~");
    // Only a path that starts in the home folder: "~" read anywhere else
    // names no folder at all.
    if (path.startsWith(home) && path.at(home.size()) == QLatin1Char('/'))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QLocale dateLocale()
{
    QString name;
    for (const char *variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            break;
    }
    // "de_DE.UTF-8", "ca_ES@valencia": the codeset and modifier are no
    // part of Qt's names.
    name = name.section(u'.', 0, 0).section(u'@', 0, 0);
    const QLocale locale(name);
    if (name.isEmpty() || locale.language() == QLocale::C)
        return englishLocale();
    return locale;
}

QString formatDetailDate(const QDateTime &date, const QLocale &locale)
{
    if (!date.isValid())
        return {};
    const QDateTime local = date.toLocalTime();
    const DetailDateFormat &format = detailDateFormat(locale);
    // The year is written as a plain number ("Jan 1, 1", not "0001").
    QString dateFormat = format.date;
    dateFormat.replace(kYearMarker, u'\'' + QString::number(local.date().year()) + u'\'');
    return plainSpaces(locale.toString(local.date(), dateFormat) + format.joint
                       + locale.toString(local.time(), format.time));
}

QString monthDayFormat(const QLocale &locale)
{
    QString format = abbreviatedDateFormat(locale);
    // The year with the separators that tie it to the day and month.
    format.remove(QRegularExpression(QStringLiteral("^y+[^dM]*|[\\s,.]*y+")));
    return format.trimmed();
}
