#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The pattern stage of the query parser: thirteen rules, each a regular
// expression, run in a fixed order over the lower-cased query padded with one
// space at each end. A rule takes its leftmost match, blanks it to one space
// and looks again from the beginning, until nothing matches; then the next
// rule runs. What is left goes to the parser's word pass.
namespace QueryRules {

enum Rule : int {
    quotedPhrase,
    lowerSize,
    upperSize,
    big,
    small,
    olderThan,
    pastSpan,
    namedPeriod,
    old,
    year,
    month,
    folder,
    source,
    ruleCount
};

// The pattern of `rule` as the regular-expression engine (ICU) reads it.
QString pattern(int rule);

struct Matches
{
    // Per rule, one entry per match in the order taken: group 0 (the whole
    // match), then each capture group (empty where it took no part).
    std::array<QList<QStringList>, ruleCount> groups;
    // The working text after every rule has run.
    QString rest;
};

// Runs all thirteen rules over `query`. Time is linear in the query's length
// (each match is looked at again only across the few words before it), so a
// pasted page parses as quickly as a line; pure and thread-safe.
Matches match(const QString &query);

} // namespace QueryRules
