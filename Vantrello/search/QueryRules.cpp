#include "Vantrello/search/QueryRules.h"

#include "Vantrello/search/SearchFilter.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

// The rules run on ICU's regular-expression engine, so "\s" is any Unicode
// white space and "\d" any decimal digit of any script, as written.
//
// Blanking a match and searching again from the beginning costs the whole
// text per match. Instead the text is held as words, each with the white
// space before it, and every rule after the first is tried only where it can
// start: a match of those rules begins with the last white-space character
// before a word and ends at the end of a word (each ends with a look-ahead
// for white space), so it covers whole words, at most five of them. Blanking
// one joins the white space around it into one run; a new match can only
// reach across that run, so searching again needs to start just five words
// earlier, and the rest of the text before stays as it was.

namespace QueryRules {

namespace {

QString toQString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::UnicodeString toUnicode(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// What "\s" matches in ICU's patterns (its White_Space property); every such
// character lies in the basic plane, so a surrogate never is one.
bool isPatternSpace(QChar c)
{
    return u_isUWhiteSpace(UChar32(c.unicode()));
}

// No match of the word rules holds more words than this ("from the past 3 days").
constexpr int wordsPerMatch = 5;

const std::array<std::unique_ptr<icu::RegexPattern>, ruleCount> &compiledRules()
{
    // A compiled pattern is immutable and hands out independent matchers to
    // any thread. A pattern that does not compile is null: its rule is skipped.
    static const std::array<std::unique_ptr<icu::RegexPattern>, ruleCount> rules = [] {
        std::array<std::unique_ptr<icu::RegexPattern>, ruleCount> compiled;
        for (int rule = 0; rule < ruleCount; ++rule) {
            UParseError where;
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::RegexPattern> regex(icu::RegexPattern::compile(toUnicode(pattern(rule)), 0, where,
                                                                                status));
            if (U_SUCCESS(status))
                compiled[size_t(rule)] = std::move(regex);
        }
        return compiled;
    }();
    return rules;
}

// Per rule, the ASCII characters that may begin the word a match starts
// with: a match attempt on a space and that character either succeeds or
// reads past it. One that fails without reading further fails on any text
// that begins so; most words are thus passed over without running the engine.
const std::array<std::array<bool, 128>, ruleCount> &asciiStarts()
{
    static const std::array<std::array<bool, 128>, ruleCount> starts = [] {
        std::array<std::array<bool, 128>, ruleCount> table{};
        for (int rule = 0; rule < ruleCount; ++rule) {
            const icu::RegexPattern *regex = compiledRules()[size_t(rule)].get();
            if (!regex)
                continue;
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::RegexMatcher> matcher(regex->matcher(status));
            for (char16_t c = 0; c < 128 && U_SUCCESS(status); ++c) {
                const UChar pair[] = {u' ', c};
                const icu::UnicodeString probe(pair, 2);
                matcher->reset(probe);
                const bool matched = matcher->lookingAt(status);
                table[size_t(rule)][c] = U_FAILURE(status) || matched || matcher->hitEnd();
            }
        }
        return table;
    }();
    return starts;
}

// Rule 1, by hand: a double quote, one or more other characters, a double
// quote. Read left to right, a quote either closes the open one (when text
// lies between them) or becomes the open one; a quote that stands right
// before another can only ever match once the match after it is blanked.
QString runQuotedPhrase(const QString &text, QList<QStringList> &found)
{
    QString out;
    out.reserve(text.size());
    qsizetype open = -1;
    for (const QChar c : text) {
        if (c != u'"') {
            out.append(c);
            continue;
        }
        if (open >= 0 && out.size() > open + 1) {
            found.append({out.mid(open) + c, out.mid(open + 1)});
            out.truncate(open);
            out.append(u' ');
            // Every earlier quote stands right before the next one, so only
            // the one just before the blank can now open a phrase.
            open = open > 0 && out[open - 1] == u'"' ? open - 1 : -1;
        } else {
            out.append(c);
            open = out.size() - 1;
        }
    }
    return out;
}

struct Piece
{
    QString gap; // the white space before the word, never empty
    QString word;
};

struct Words
{
    std::vector<Piece> pieces;
    QString tail; // the white space after the last word
};

Words split(const QString &text)
{
    Words words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        const qsizetype gapStart = i;
        while (i < n && isPatternSpace(text[i]))
            ++i;
        if (i == n) {
            words.tail = text.mid(gapStart);
            return words;
        }
        const qsizetype wordStart = i;
        while (i < n && !isPatternSpace(text[i]))
            ++i;
        words.pieces.push_back({text.mid(gapStart, wordStart - gapStart), text.mid(wordStart, i - wordStart)});
    }
}

QString join(const Words &words)
{
    QString text;
    for (const Piece &piece : words.pieces)
        text += piece.gap + piece.word;
    return text + words.tail;
}

// The words still to try: a few taken back for another look, then the rest
// of the input in order.
class Ahead
{
public:
    explicit Ahead(std::vector<Piece> &input)
        : m_input(input)
    {
    }

    size_t size() const { return m_back.size() + m_input.size() - m_next; }
    Piece &at(size_t t)
    {
        return t < m_back.size() ? m_back[m_back.size() - 1 - t] : m_input[m_next + t - m_back.size()];
    }
    Piece take()
    {
        if (!m_back.empty()) {
            Piece piece = std::move(m_back.back());
            m_back.pop_back();
            return piece;
        }
        return std::move(m_input[m_next++]);
    }
    void putBack(Piece piece) { m_back.push_back(std::move(piece)); }

private:
    std::vector<Piece> &m_input;
    size_t m_next = 0;
    std::vector<Piece> m_back; // its last piece comes first
};

// A white-space run as the patterns see it inside a match: the same for one
// character, and for longer runs (read only by "\s*" and "\s+") two of them.
void appendGap(icu::UnicodeString &window, const QString &gap)
{
    if (gap.size() <= 2)
        window.append(reinterpret_cast<const UChar *>(gap.utf16()), int32_t(gap.size()));
    else
        window.append(UChar(gap.front().unicode())).append(UChar(gap.back().unicode()));
}

// One word rule's run over the words: its leftmost match taken and blanked,
// then the search goes on a few words before it, until nothing matches.
class WordRuleRun
{
public:
    WordRuleRun(icu::RegexMatcher &matcher, const std::array<bool, 128> &starts, Words &words,
                QList<QStringList> &found)
        : m_matcher(matcher)
        , m_starts(starts)
        , m_words(words)
        , m_found(found)
        , m_ahead(words.pieces)
    {
        m_done.reserve(words.pieces.size());
    }

    void run()
    {
        while (m_ahead.size() > 0) {
            const size_t taken = canStart() ? wordsMatched(fillWindow()) : 0;
            if (taken == 0) {
                m_done.push_back(m_ahead.take());
                continue;
            }
            keepGroups(taken);
            blank(taken);
        }
        m_words.pieces = std::move(m_done);
    }

private:
    // Whether a match may start before the next word, by its first character.
    bool canStart()
    {
        const QChar first = m_ahead.at(0).word.front();
        return first.unicode() >= 128 || m_starts[first.unicode()];
    }

    // Puts in the window the white space a match starts with, the next words
    // (one more than a match can hold) and the first white space after them;
    // returns the number of words put in.
    size_t fillWindow()
    {
        m_window.remove();
        m_window.append(UChar(m_ahead.at(0).gap.back().unicode()));
        size_t count = 0;
        for (; count < m_wordEnds.size() && count < m_ahead.size(); ++count) {
            const Piece &piece = m_ahead.at(count);
            if (count > 0)
                appendGap(m_window, piece.gap);
            m_window.append(reinterpret_cast<const UChar *>(piece.word.utf16()), int32_t(piece.word.size()));
            m_wordEnds[count] = m_window.length();
        }
        const QString &after = count < m_ahead.size() ? m_ahead.at(count).gap : m_words.tail;
        m_window.append(UChar(after.front().unicode()));
        return count;
    }

    // The number of words that a match at the window's start covers; 0 when
    // none matches there or the match ends inside a word or past `count`.
    size_t wordsMatched(size_t count)
    {
        m_matcher.reset(m_window);
        UErrorCode status = U_ZERO_ERROR;
        const bool matched = m_matcher.lookingAt(status) && U_SUCCESS(status);
        const int32_t end = matched ? m_matcher.end(status) : -1;
        size_t taken = 0;
        while (taken < count && m_wordEnds[taken] != end)
            ++taken;
        if (!matched || U_FAILURE(status) || taken == count)
            return 0;
        return taken + 1;
    }

    // Records the match of the first `taken` words: the whole match, then
    // each capture group.
    void keepGroups(size_t taken)
    {
        QStringList groups;
        QString whole(m_ahead.at(0).gap.back());
        for (size_t t = 0; t < taken; ++t)
            whole += (t > 0 ? m_ahead.at(t).gap : QString()) + m_ahead.at(t).word;
        groups.append(whole);
        for (int32_t group = 1; group <= m_matcher.groupCount(); ++group) {
            UErrorCode groupStatus = U_ZERO_ERROR;
            const icu::UnicodeString value = m_matcher.group(group, groupStatus);
            groups.append(U_SUCCESS(groupStatus) ? toQString(value) : QString());
        }
        m_found.append(groups);
    }

    // Blanks the match: the white space around it becomes one run. A new
    // match can only reach across that run, so the words just before it are
    // taken back to be tried again.
    void blank(size_t taken)
    {
        QString joined =
            m_ahead.at(0).gap.chopped(1) + u' ' + (taken < m_ahead.size() ? m_ahead.at(taken).gap : m_words.tail);
        for (size_t t = 0; t < taken; ++t)
            m_ahead.take();
        if (m_ahead.size() > 0)
            m_ahead.at(0).gap = std::move(joined);
        else
            m_words.tail = std::move(joined);
        for (int back = 0; back < wordsPerMatch && !m_done.empty(); ++back) {
            m_ahead.putBack(std::move(m_done.back()));
            m_done.pop_back();
        }
    }

    icu::RegexMatcher &m_matcher;
    const std::array<bool, 128> &m_starts;
    Words &m_words;
    QList<QStringList> &m_found;
    std::vector<Piece> m_done;
    Ahead m_ahead;
    icu::UnicodeString m_window;
    std::array<int32_t, wordsPerMatch + 1> m_wordEnds{};
};

void runWordRule(int rule, Words &words, QList<QStringList> &found)
{
    const icu::RegexPattern *regex = compiledRules()[size_t(rule)].get();
    if (!regex || words.pieces.empty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(regex->matcher(status));
    if (U_FAILURE(status))
        return;
    WordRuleRun(*matcher, asciiStarts()[size_t(rule)], words, found).run();
}

} // namespace

QString pattern(int rule)
{
    static const QString unit = QStringLiteral(R"((kb|k|mb|m|megs?|gb|g|gigs?|tb|bytes?|b)(?=\s))");
    switch (rule) {
    case quotedPhrase:
        return QStringLiteral(R"re("([^"]+)")re");
    case lowerSize:
        return QStringLiteral(R"((?:^|\s)(?:over|above|more than|larger than|bigger than|greater than|at least|>)\s*(\d+(?:\.\d+)?)\s*)")
               + unit;
    case upperSize:
        return QStringLiteral(R"((?:^|\s)(?:under|below|less than|smaller than|at most|<)\s*(\d+(?:\.\d+)?)\s*)") + unit;
    case big:
        return QStringLiteral(R"((?:^|\s)(?:big|large|huge|heavy)(?=\s))");
    case small:
        return QStringLiteral(R"((?:^|\s)(?:small|tiny)(?=\s))");
    case olderThan:
        return QStringLiteral(R"((?:^|\s)older than\s+(\d+)\s+(hours?|days?|weeks?|months?|years?)(?=\s))");
    case pastSpan:
        return QStringLiteral(
            R"((?:^|\s)(?:from |since |in |within )?(?:the )?(?:last|past)\s+(\d+)\s+(hours?|days?|weeks?|months?|years?)(?=\s))");
    case namedPeriod:
        return QStringLiteral(
            R"((?:^|\s)(?:from |since |in |during )?(today|yesterday|this week|last week|past week|this month|last month|past month|this year|last year|recently|recent|new|newest|latest)(?=\s))");
    case old:
        return QStringLiteral(R"((?:^|\s)old(?=\s))");
    case year:
        return QStringLiteral(R"((?:^|\s)(?:from |in |during )?((?:19|20)\d\d)(?=\s))");
    case month:
        return QStringLiteral(R"((?:^|\s)(?:from |in |during )?()") + SearchFilter::monthNames().join(QLatin1Char('|'))
               + QStringLiteral(R"()(?=\s))");
    case folder:
        return QStringLiteral(
            R"((?:^|\s)(?:in|on|inside)\s+(?:my\s+|the\s+)?(downloads|desktop|documents|pictures|movies|music|applications)(?:\s+folder)?(?=\s))");
    case source:
        return QStringLiteral(R"((?:^|\s)(?:from|via)\s+([a-z0-9][a-z0-9.\-]*)(?=\s))");
    }
    return {};
}

Matches match(const QString &query)
{
    // Full Unicode lower-casing, the same in every locale, with its context
    // rules: a capital sigma that ends a word becomes the final sigma.
    icu::UnicodeString lower = toUnicode(QLatin1Char(' ') + query + QLatin1Char(' '));
    lower.toLower(icu::Locale::getRoot());

    Matches matches;
    Words words = split(runQuotedPhrase(toQString(lower), matches.groups[quotedPhrase]));
    for (int rule = quotedPhrase + 1; rule < ruleCount; ++rule)
        runWordRule(rule, words, matches.groups[size_t(rule)]);
    matches.rest = join(words);
    return matches;
}

} // namespace QueryRules
