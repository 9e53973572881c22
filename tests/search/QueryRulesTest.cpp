/*
 * Holds the query rule matcher to a second, plainly written one: both read the same text, and
 * expectSame demands equal groups for each rule index and an equal rest. The texts come from a
 * handwritten list of edge cases, from seeded generators that string vocabulary words and
 * separators together, and from phrases repeated over thousands of characters. A separate test
 * compares, code point by code point, what ICU's \s pattern matches with what u_isUWhiteSpace
 * accepts.
 */
#include "Vantrello/search/QueryRules.h"
#include "support/PlainQueryRules.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <unicode/regex.h>
#include <unicode/uchar.h>

#include <memory>

namespace {

// The ASSERT macros return from this function only, so a mismatch ends the comparison of one query
// while the caller's loop goes on to the next.
void expectSame(const QString &query)
{
    const QueryRules::Matches expected = plainQueryMatch(query);
    const QueryRules::Matches got = QueryRules::match(query);
    for (int rule = 0; rule < QueryRules::ruleCount; ++rule)
        ASSERT_EQ(got.groups[size_t(rule)], expected.groups[size_t(rule)])
            << "rule " << rule << " in " << query.left(200).toStdString();
    ASSERT_EQ(got.rest, expected.rest) << query.left(200).toStdString();
}

// Words the rules look for, and what lies around them, so that random texts
// are full of matches, near-matches and matches that only form once a
// neighbour is blanked.
const QStringList vocabulary{
    "over", "under", "more", "than", "at", "least", "most", ">", "<", ">5mb", "5", "12.5", "0", "mb", "k", "megs",
    "gigs", "b", "bytes", "tb", "big", "large", "small", "tiny", "older", "from", "since", "in", "within", "the",
    "last", "past", "3", "99999999999999999999", "days", "week", "weeks", "months", "year", "today", "this",
    "yesterday", "recent", "new", "old", "2023", "1999", "march", "may", "during", "on", "inside", "my",
    "downloads", "desktop", "folder", "via", "notion.so", "x.io.com", "-a", "pdfs", "invoice", "\"", "\"a", "b\"",
    "\"\"", ",", "caf\u00C9", "\u03A3", "\U0001F600"};
// The plain space is listed three times, so it is drawn 3 times in 11 on average. The comma joins
// two words with no space between them.
const QStringList separators{" ", " ", " ", "  ", "\t", "\n", "\u00A0", " \t ", ",", "   ", "\u2028"};

QString randomQuery(QRandomGenerator &random, int words)
{
    QString query;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            query += separators[random.bounded(int(separators.size()))];
        query += vocabulary[random.bounded(int(vocabulary.size()))];
    }
    return query;
}

// Only whole pieces are added, so the result can run past the length by part of a piece. "over 5
// over 3 mb mb" with its space is 20 characters, so 16,000 takes 800 copies.
QString repeated(const char *query, qsizetype length)
{
    QString text;
    const QString piece = QString::fromUtf8(query) + u' ';
    while (text.size() < length)
        text += piece;
    return text;
}

} // namespace

TEST(QueryRules, spaceIsWhatThePatternsCallSpace)
{
    UParseError where;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> space(icu::RegexPattern::compile(u"\\s", 0, where, status));
    std::unique_ptr<icu::RegexMatcher> matcher(space->matcher(status));
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        const icu::UnicodeString one(c);
        // The matcher refers to its input without copying it, so the string must be a named object
        // that lives until matches() has run.
        matcher->reset(one);
        ASSERT_EQ(bool(matcher->matches(status)), bool(u_isUWhiteSpace(c))) << std::hex << c;
    }
}

TEST(QueryRules, agreeWithThePlainReadingOnExamples)
{
    for (const char *query :
         {"", " ", "pdfs from last week over 5 MB", "\"Annual Report\" 2023", "\"\"a\" b\"", "\"\"\"x\" y\" z\"",
          "over over 5 mb mb", "over 5 over 3 mb mb", "from the past 3 days", "from from x.com", "in my downloads folder",
          "in  \t my\u00A0downloads \n folder", "more than  5 mb", "more  than 5 mb", "older than 3 older than 2 days days",
          "last last week week", "this this week week", "in in downloads downloads", "from march 2023 may",
          "past 99999999999999999999 days", "over 5 big mb", "big\tbig\nbig", "over\u20285mb", "\"a\"\"b\"\"c\"",
          "from \"x\" last week", "over \"5\" mb"})
        expectSame(QString::fromUtf8(query));
}

TEST(QueryRules, agreeWithThePlainReadingOnRandomTexts)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated. bounded(14)
    // yields 0 to 13, hence 1 to 14 words.
    QRandomGenerator random(20261216);
    for (int round = 0; round < 3000; ++round)
        expectSame(randomQuery(random, 1 + random.bounded(14)));
}

// Long pasted texts: the plain reading needs seconds for these (which is why
// the parser does not work that way), so they stay at a size it can manage.
TEST(QueryRules, agreeWithThePlainReadingOnLongTexts)
{
    QRandomGenerator random(7);
    for (const QString &query :
         {repeated("invoices from last week over 5 mb in my downloads folder from notion.so march 2023", 24'000),
          repeated("\"quoted words\" big old photos", 16'000), repeated("over 5 over 3 mb mb", 16'000),
          randomQuery(random, 3'000)})
        expectSame(query);
}
