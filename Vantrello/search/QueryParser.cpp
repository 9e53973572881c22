/*
 * Turns a typed search query into a list of filters. SearchFilter::parse hands the query to
 * QueryRules::match, which returns the capture groups of each rule's matches and the text left
 * once those matches are blanked out. A local dispatcher builds a size, date, folder, source or
 * phrase filter from each group list, and the date filters share one DateBuilders so that they
 * agree on the same "now" and calendar. The leftover text is then split into words, which become
 * keyword, extension or plain text filters by way of the static tables at the end. The comparisons
 * expect lower-case text, which match supplies.
 */
#include "Vantrello/search/QueryParser.h"

#include "Vantrello/library/InstallerTypes.h"
#include "Vantrello/search/SearchFilter.h"
#include "Vantrello/search/SearchText.h"

#include <QStringList>

#include "Vantrello/search/QueryRules.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace QueryParser {

namespace {

// The ASCII bytes of `text`, or nothing when it holds anything else.
std::optional<QByteArray> asciiBytes(QStringView text)
{
    // The check has to come first: toLatin1 cannot represent every character, so converting
    // without it could silently change the text.
    if (!SearchText::isAscii(text))
        return std::nullopt;
    return text.toLatin1();
}

// Factors are decimal, so "kb" is 1000 bytes, not 1024. The comparison is exact and
// case-sensitive, and a unit that is not listed counts as plain bytes.
double unitFactor(QStringView unit)
{
    if (unit == u"kb" || unit == u"k")
        return 1e3;
    if (unit == u"mb" || unit == u"m" || unit == u"meg" || unit == u"megs")
        return 1e6;
    if (unit == u"gb" || unit == u"g" || unit == u"gig" || unit == u"gigs")
        return 1e9;
    if (unit == u"tb")
        return 1e12;
    return 1; // "b", "byte", "bytes"
}

} // namespace

// For example, "1.5" with "gb" is 1.5 * 1e9, giving 1500000000.
qint64 byteCount(QStringView number, QStringView unit)
{
    const std::optional<QByteArray> bytes = asciiBytes(number);
    // Stays 0 when the number is empty or not ASCII, so the result is then 0 bytes.
    double value = 0;
    if (bytes && !bytes->isEmpty()) {
        const char *begin = bytes->constData();
        const char *end = begin + bytes->size();
        // from_chars ignores the locale, so the decimal separator is always a point. The fixed
        // format takes no exponent: "1e3" stops at the "e" and is refused by the next test.
        const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
        // This test precedes the range test because an out-of-range number is still consumed to
        // its end. Only text that is a number throughout may go on to be judged huge or tiny.
        if (stop != end)
            value = 0;
        else if (error == std::errc::result_out_of_range) {
            // Beyond a double either way: huge when the whole part has a digit
            // other than 0, else too small to be anything but 0 bytes.
            const QByteArray whole = bytes->contains('.') ? bytes->left(bytes->indexOf('.')) : *bytes;
            // An all-zero whole part, such as the "0" of "0.000…1", has as many zeros as
            // characters and gives 0; an empty whole part does too. Four hundred nines give
            // infinity, which the clamp below turns into the largest count.
            value = whole.count('0') == whole.size() ? 0 : std::numeric_limits<double>::infinity();
        }
        else if (error != std::errc())
            value = 0;
    }
    // Infinity stays infinity here, as no factor is below 1. The test that follows is a negated
    // "less than", so a NaN would be clamped as well.
    const double product = value * unitFactor(unit);
    // 2^63 is the first value a signed 64-bit count cannot hold; larger sizes
    // are clamped to the largest count.
    if (!(product < 9223372036854775808.0))
        return std::numeric_limits<qint64>::max();
    // Converting a double too large for the type is undefined behaviour, which is why the clamp
    // has to come before this cast.
    return qint64(product);
}

std::optional<qint64> spanCount(QStringView digits)
{
    const std::optional<QByteArray> bytes = asciiBytes(digits);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    qint64 value = 0;
    const char *end = bytes->constData() + bytes->size();
    const auto [stop, error] = std::from_chars(bytes->constData(), end, value);
    // Both conditions are needed: "12a" parses without an error but stops early, while
    // 9223372036854775808 is read to its end and fails only with a range error.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The order of the list decides what is left: "site.so.com" loses ".com" and then ".so", giving
// "site", but "site.com.so" loses only ".so", because ".com" has already been tried.
QString sourceName(const QString &match)
{
    QString name = match;
    for (const char *suffix : {".com", ".ai", ".so", ".org", ".net", ".io"}) {
        if (name.endsWith(QLatin1String(suffix)))
            name.chop(qsizetype(strlen(suffix)));
    }
    return name;
}

} // namespace QueryParser

namespace {

using Groups = QStringList;

QString capitalised(const QString &word)
{
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

// Matching by prefix covers singular and plural alike. Year is the fallback, so a new unit in the
// span patterns of QueryRules needs its own test here or it will be counted in years.
SearchCalendar::Unit spanUnit(const QString &word)
{
    if (word.startsWith(QLatin1String("hour")))
        return SearchCalendar::Unit::hour;
    if (word.startsWith(QLatin1String("day")))
        return SearchCalendar::Unit::day;
    if (word.startsWith(QLatin1String("week")))
        return SearchCalendar::Unit::week;
    if (word.startsWith(QLatin1String("month")))
        return SearchCalendar::Unit::month;
    return SearchCalendar::Unit::year;
}

// The date builders, reckoned from one moment in one calendar.
class DateBuilders
{
public:
    // The calendar is kept by reference and must outlive this object. The start of today is worked
    // out once, and is empty if the calendar cannot supply it.
    DateBuilders(const QDateTime &now, const SearchCalendar &calendar)
        : m_now(now)
        , m_calendar(calendar)
        , m_today(calendar.startOfDay(now))
    {
    }

    // "now minus" a span; an amount whose negation overflows cannot be computed.
    std::optional<QDateTime> before(const QDateTime &date, SearchCalendar::Unit unit, qint64 amount) const
    {
        if (amount == std::numeric_limits<qint64>::min())
            return std::nullopt;
        // The caller passes a positive amount to go back in time; the sign is flipped only here.
        return m_calendar.adding(date, unit, -amount);
    }

    // Fallback for a date that could not be computed: the current moment stands in for it, or
    // nothing if that moment is itself invalid.
    std::optional<QDateTime> nowOr(const std::optional<QDateTime> &date) const
    {
        if (date)
            return date;
        return m_now.isValid() ? std::optional<QDateTime>(m_now) : std::nullopt;
    }

    // Sets only the upper end of the range. Groups[1] is the count and groups[2] the unit; a count
    // that spanCount refuses is taken as 1, while the label keeps the digits as typed.
    std::optional<SearchFilter> olderThan(const Groups &groups) const
    {
        const qint64 count = QueryParser::spanCount(groups[1]).value_or(1);
        return SearchFilter::dateRangeFilter(std::nullopt, nowOr(before(m_now, spanUnit(groups[2]), count)),
                                             QStringLiteral("Older than ") + groups[1] + QLatin1Char(' ') + groups[2]);
    }

    // The mirror image of olderThan: the same computed moment becomes the lower end and the upper
    // end stays open.
    std::optional<SearchFilter> pastPeriod(const Groups &groups) const
    {
        const qint64 count = QueryParser::spanCount(groups[1]).value_or(1);
        return SearchFilter::dateRangeFilter(nowOr(before(m_now, spanUnit(groups[2]), count)), std::nullopt,
                                             QStringLiteral("Past ") + groups[1] + QLatin1Char(' ') + groups[2]);
    }

    // Mixes two kinds of period. "This week", "this month", "this year" and "last year" follow
    // calendar boundaries, whereas "last week" and "last month" are rolling spans of 7 and 30
    // days: on 15 May, "last month" starts on 15 April.
    std::optional<SearchFilter> namedPeriod(const Groups &groups) const
    {
        using Unit = SearchCalendar::Unit;
        const QString &period = groups[1];
        if (period == u"today")
            return SearchFilter::dateRangeFilter(m_today, std::nullopt, QStringLiteral("Today"));
        if (period == u"yesterday") {
            // Yesterday runs from one day before the start of today up to that start. Without a
            // known start of today, both ends are empty.
            const std::optional<QDateTime> from = m_today ? before(*m_today, Unit::day, 1) : std::nullopt;
            return SearchFilter::dateRangeFilter(from, m_today, QStringLiteral("Yesterday"));
        }
        if (period == u"this week")
            return SearchFilter::dateRangeFilter(m_calendar.startOfWeek(m_now), std::nullopt,
                                                 QStringLiteral("This week"));
        if (period == u"last week" || period == u"past week" || period == u"recently" || period == u"recent"
            || period == u"new" || period == u"newest" || period == u"latest")
            return SearchFilter::dateRangeFilter(before(m_now, Unit::day, 7), std::nullopt,
                                                 QStringLiteral("Past 7 days"));
        if (period == u"this month")
            return SearchFilter::dateRangeFilter(m_calendar.startOfMonth(m_now), std::nullopt,
                                                 QStringLiteral("This month"));
        if (period == u"last month" || period == u"past month")
            return SearchFilter::dateRangeFilter(before(m_now, Unit::day, 30), std::nullopt,
                                                 QStringLiteral("Past 30 days"));
        if (period == u"this year")
            return SearchFilter::dateRangeFilter(m_calendar.startOfYear(m_now), std::nullopt,
                                                 QStringLiteral("This year"));
        if (period == u"last year") {
            // The start of this year serves as the upper end and as the base for the lower one: in
            // May 2024 the range runs from the start of 2023 to the start of 2024.
            const std::optional<QDateTime> thisYear = nowOr(m_calendar.startOfYear(m_now));
            const std::optional<QDateTime> from = thisYear ? before(*thisYear, Unit::year, 1) : std::nullopt;
            return SearchFilter::dateRangeFilter(from, thisYear, QStringLiteral("Last year"));
        }
        return std::nullopt;
    }

    // Takes the groups only to match the other builders; the span is fixed at six months.
    std::optional<SearchFilter> oldFilter(const Groups &) const
    {
        return SearchFilter::dateRangeFilter(std::nullopt, before(m_now, SearchCalendar::Unit::month, 6),
                                             QStringLiteral("Older than 6 months"));
    }

    std::optional<SearchFilter> yearFilter(const Groups &groups) const
    {
        // The "\d" in the year pattern also accepts digits of other scripts, which spanCount
        // refuses; such a match gives no filter.
        const std::optional<qint64> year = QueryParser::spanCount(groups[1]);
        if (!year)
            return std::nullopt;
        const std::optional<QDateTime> from = m_calendar.startOfMonth(*year, 1);
        // The upper end is the start of the following January, so "2023" runs from January 2023 to
        // January 2024 and needs no last day or last second.
        const std::optional<QDateTime> to = m_calendar.startOfMonth(*year + 1, 1);
        if (!from || !to)
            return std::nullopt;
        return SearchFilter::dateRangeFilter(from, to, QStringLiteral("In ") + QString::number(*year));
    }

    // Picks the latest occurrence of the month that has already begun. In March 2025, "may" means
    // May 2024, while "march" means the current month of 2025.
    std::optional<SearchFilter> monthFilter(const Groups &groups) const
    {
        const qsizetype index = SearchFilter::monthNames().indexOf(groups[1]);
        const QDate today = m_calendar.localDate(m_now);
        if (index < 0 || !today.isValid())
            return std::nullopt;
        const int month = int(index) + 1;
        // Qt has no year 0: the year before 1 AD is -1.
        int year = today.year();
        if (month > today.month())
            year = year == 1 ? -1 : year - 1;
        // The calendar is given years that count through 0, so Qt's -1 becomes 0 and -2 becomes
        // -1. The label below keeps Qt's numbering.
        const qint64 astronomical = year < 0 ? year + 1 : year;
        const std::optional<QDateTime> from = m_calendar.startOfMonth(astronomical, month);
        // Adding a month through the calendar carries December over into January of the next year.
        const std::optional<QDateTime> to = from ? m_calendar.adding(*from, SearchCalendar::Unit::month, 1)
                                                 : std::nullopt;
        if (!from || !to)
            return std::nullopt;
        return SearchFilter::dateRangeFilter(from, to, capitalised(groups[1]) + QLatin1Char(' ') + QString::number(year));
    }

private:
    QDateTime m_now;
    const SearchCalendar &m_calendar;
    std::optional<QDateTime> m_today;
};

// Covers Unicode punctuation but not symbols: "c++" keeps its plus signs, while "c#" is trimmed to
// "c".
bool isPunctuation(char32_t c)
{
    return QChar::isPunct(c);
}

// `word` without Unicode punctuation at either end (code point by code point).
QString trimPunctuation(const QString &word)
{
    qsizetype begin = 0;
    qsizetype end = word.size();
    while (begin < end) {
        // A surrogate pair is joined into one code point before the test, and the bounds check
        // keeps the look-ahead inside the word. A lone surrogate is tested as it stands, is not
        // punctuation and ends the loop.
        const char32_t c = QChar::isHighSurrogate(word[begin].unicode()) && begin + 1 < end
                                   && QChar::isLowSurrogate(word[begin + 1].unicode())
                               ? QChar::surrogateToUcs4(word[begin], word[begin + 1])
                               : word[begin].unicode();
        if (!isPunctuation(c))
            break;
        begin += c > 0xFFFF ? 2 : 1;
    }
    // Bounded by the new start, so a word made only of punctuation ends up empty rather than with
    // crossed ends.
    while (end > begin) {
        const char32_t c = QChar::isLowSurrogate(word[end - 1].unicode()) && end - 2 >= begin
                                   && QChar::isHighSurrogate(word[end - 2].unicode())
                               ? QChar::surrogateToUcs4(word[end - 2], word[end - 1])
                               : word[end - 1].unicode();
        if (!isPunctuation(c))
            break;
        end -= c > 0xFFFF ? 2 : 1;
    }
    return word.mid(begin, end - begin);
}

// Whatever the rules left: stop words dropped, keywords and extensions read
// (each label once), every other word looked for as text.
void readWords(const QString &text, QList<SearchFilter> &filters)
{
    // Holds labels added by this function only. Filters already in the list from the rules are not
    // looked at, so they can share a label with one added here.
    QSet<QString> taken;
    const auto appendOnce = [&](const SearchFilter &filter) {
        const QString label = filter.label();
        if (!taken.contains(label)) {
            taken.insert(label);
            filters.append(filter);
        }
    };
    // Only spaces and commas separate words; other white space stays inside.
    QString piece;
    QStringList words;
    for (const QChar c : text) {
        if (c == u' ' || c == u',') {
            if (!piece.isEmpty())
                words.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        words.append(piece);

    for (const QString &raw : std::as_const(words)) {
        // Trimming comes before the lookups so that "photo!" and ".pdf" are found as "photo" and
        // "pdf".
        const QString word = trimPunctuation(raw);
        if (word.isEmpty() || SearchFilter::stopWords().contains(word))
            continue;
        const QString singular = SearchText::withoutFinalS(word);
        // Keywords are tried before extensions, which matters for words in both tables: "doc"
        // selects the documents category, not the single extension.
        const auto &keywords = SearchFilter::keywordKinds();
        auto keyword = keywords.constFind(word);
        if (keyword == keywords.cend())
            keyword = keywords.constFind(singular);
        if (keyword != keywords.cend()) {
            appendOnce(*keyword);
            continue;
        }
        const QSet<QString> &known = SearchFilter::knownExtensions();
        if (known.contains(word) || known.contains(singular)) {
            // The word as typed wins over its shortened form, because some extensions, such as
            // "js" and "ts", end in "s" themselves.
            const QString extension = known.contains(word) ? word : singular;
            // The two spellings name one format, so asking for either finds both; the label still
            // shows the one typed.
            const QSet<QString> set = (extension == u"jpg" || extension == u"jpeg")
                                          ? QSet<QString>{QStringLiteral("jpg"), QStringLiteral("jpeg")}
                                          : QSet<QString>{extension};
            appendOnce(SearchFilter::extensionsFilter(set, extension.toUpper()));
            continue;
        }
        // Bypasses appendOnce, so a plain word typed twice gives two text filters.
        filters.append(SearchFilter::textFilter(word));
    }
}

} // namespace

QList<SearchFilter> SearchFilter::parse(const QString &query, const QDateTime &now, const SearchCalendar &calendar)
{
    using namespace QueryRules;
    // The query comes back lower-cased, which is what lets the builders and tables compare
    // exactly.
    const Matches matches = QueryRules::match(query);
    const DateBuilders dates(now, calendar);
    // Maps one match to a filter. Index 0 of the groups is the whole match, so captured parts
    // start at 1; an empty result means that the match adds no filter.
    const auto build = [&dates](int rule, const Groups &groups) -> std::optional<SearchFilter> {
        switch (rule) {
        case quotedPhrase: {
            qsizetype begin = 0;
            qsizetype end = groups[1].size();
            // Only spaces and tabs are trimmed from a quoted phrase. Its inner text is kept, and
            // it is neither split into words nor checked against the stop words.
            while (begin < end && (groups[1][begin] == u' ' || groups[1][begin] == u'\t'))
                ++begin;
            while (end > begin && (groups[1][end - 1] == u' ' || groups[1][end - 1] == u'\t'))
                --end;
            return SearchFilter::textFilter(groups[1].mid(begin, end - begin));
        }
        case lowerSize:
            // "over 10 mb" arrives as "10" and "mb" and becomes a minimum of 10000000 bytes.
            return SearchFilter::minSizeFilter(QueryParser::byteCount(groups[1], groups[2]));
        case upperSize:
            return SearchFilter::maxSizeFilter(QueryParser::byteCount(groups[1], groups[2]));
        case big:
            return SearchFilter::minSizeFilter(100'000'000);
        case small:
            return SearchFilter::maxSizeFilter(1'000'000);
        case olderThan:
            return dates.olderThan(groups);
        case pastSpan:
            return dates.pastPeriod(groups);
        case namedPeriod:
            return dates.namedPeriod(groups);
        case old:
            return dates.oldFilter(groups);
        case year:
            return dates.yearFilter(groups);
        case month:
            return dates.monthFilter(groups);
        case folder:
            return SearchFilter::folderFilter(groups[1]);
        case source:
            return SearchFilter::sourceFilter(QueryParser::sourceName(groups[1]));
        }
        return std::nullopt;
    };
    QList<SearchFilter> filters;
    // Filters follow the order of the rule numbers, not that of the query, and leftover words come
    // last.
    for (int rule = 0; rule < ruleCount; ++rule) {
        for (const Groups &groups : matches.groups[size_t(rule)]) {
            // A match that builds nothing is simply dropped. Its text was blanked during matching,
            // so it does not come back as ordinary words.
            if (const std::optional<SearchFilter> filter = build(rule, groups))
                filters.append(*filter);
        }
    }
    readWords(matches.rest, filters);
    return filters;
}

// Built on first use, which C++ makes thread-safe, and kept until the program ends, so the
// reference stays valid. Keys must be lower-case; readWords also looks up the form without a final
// "s", so regular plurals need no entry. Should a word be listed twice, the later entry replaces
// the earlier.
const QHash<QString, SearchFilter> &SearchFilter::keywordKinds()
{
    static const QHash<QString, SearchFilter> table = [] {
        QHash<QString, SearchFilter> kinds;
        const auto add = [&kinds](std::initializer_list<const char *> words, const SearchFilter &filter) {
            for (const char *word : words)
                kinds.insert(QString::fromLatin1(word), filter);
        };
        add({"image", "photo", "picture", "pic", "img", "pics"}, categoryFilter(FileCategory::images));
        add({"video", "movie", "clip", "recording", "film"}, categoryFilter(FileCategory::videos));
        add({"song", "music", "audio", "track", "podcast"}, categoryFilter(FileCategory::music));
        add({"document", "doc"}, categoryFilter(FileCategory::documents));
        add({"archive", "compressed"}, categoryFilter(FileCategory::archives));
        add({"app", "application"}, categoryFilter(FileCategory::apps));
        add({"code", "script", "source"}, categoryFilter(FileCategory::code));
        add({"screenshot"}, screenshotFilter());
        // The two iterators form one range, so both calls must refer to the same container. The
        // macOS types are then added on every platform, and the set absorbs any repeats.
        QSet<QString> installers(platformInstallerExtensions().cbegin(), platformInstallerExtensions().cend());
        installers.unite({QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg")});
        add({"installer"}, extensionsFilter(installers, QStringLiteral("Installers")));
        add({"spreadsheet", "sheet"},
            extensionsFilter({QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("numbers"),
                              QStringLiteral("csv")},
                             QStringLiteral("Spreadsheets")));
        add({"presentation", "slide", "deck"},
            extensionsFilter({QStringLiteral("key"), QStringLiteral("pptx"), QStringLiteral("ppt")},
                             QStringLiteral("Presentations")));
        add({"ebook", "book"},
            extensionsFilter({QStringLiteral("epub"), QStringLiteral("mobi"), QStringLiteral("azw3")},
                             QStringLiteral("Ebooks")));
        return kinds;
    }();
    return table;
}

// Entries are lower-case and have no dot, as readWords compares them with words already trimmed of
// punctuation.
const QSet<QString> &SearchFilter::knownExtensions()
{
    static const QSet<QString> set = [] {
        QSet<QString> extensions;
        for (const char *extension :
             {"pdf", "png", "jpg",  "jpeg", "heic", "gif",   "webp",    "tiff", "svg", "raw", "mp4", "mov",
              "mkv", "avi", "mp3",  "wav",  "m4a",  "flac",  "aac",     "docx", "doc", "xlsx", "pptx", "key",
              "pages", "numbers", "txt", "md", "csv", "zip", "rar", "7z", "dmg", "pkg", "psd", "fig", "sketch",
              "json", "swift", "py", "js", "ts", "html", "epub", "ics", "vcf"})
            extensions.insert(QString::fromLatin1(extension));
        return extensions;
    }();
    return set;
}

// Checked before keywords and extensions, so a word added here can no longer select either. Only
// the exact word is tested, hence both "file" and "files". Words such as "from" and "in" can still
// take part in a rule, since the rules run first.
const QSet<QString> &SearchFilter::stopWords()
{
    static const QSet<QString> set = [] {
        QSet<QString> words;
        for (const char *word :
             {"file", "files", "all", "my", "the", "a", "an", "show", "find", "me", "with", "and", "or", "that", "are",
              "is", "of", "for", "any", "some", "which", "were", "was", "i", "get", "list", "named", "called",
              "containing", "contains", "about", "stuff", "things", "downloaded", "saved", "in", "on", "from", "to",
              "by", "at", "text", "having", "where"})
            words.insert(QString::fromLatin1(word));
        return words;
    }();
    return set;
}

// The order carries meaning: monthFilter takes the index plus 1 as the month number. The names are
// also joined into the month rule's pattern, so they must stay lower-case and free of
// regular-expression characters.
const QStringList &SearchFilter::monthNames()
{
    static const QStringList names{QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),
                                   QStringLiteral("april"),   QStringLiteral("may"),      QStringLiteral("june"),
                                   QStringLiteral("july"),    QStringLiteral("august"),   QStringLiteral("september"),
                                   QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december")};
    return names;
}
