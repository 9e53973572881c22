#pragma once

#include "Vantrello/search/QueryRules.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

// The query rules read as plainly as they are described: the whole working
// text, the leftmost match blanked to one space, the search started again
// from the beginning. Slow (quadratic) but obviously what is meant: the
// parser must agree with it on every text (the parser's tests and the query
// fuzzer compare the two).
inline QueryRules::Matches plainQueryMatch(const QString &query)
{
    const auto toUnicode = [](const QString &text) {
        return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    };
    const auto toQString = [](const icu::UnicodeString &text) {
        return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
    };
    icu::UnicodeString text = toUnicode(QLatin1Char(' ') + query + QLatin1Char(' '));
    text.toLower(icu::Locale::getRoot());
    QueryRules::Matches matches;
    for (int rule = 0; rule < QueryRules::ruleCount; ++rule) {
        UParseError where;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> pattern(
            icu::RegexPattern::compile(toUnicode(QueryRules::pattern(rule)), 0, where, status));
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
        while (matcher->find(status) && U_SUCCESS(status)) {
            QStringList groups;
            for (int32_t group = 0; group <= matcher->groupCount(); ++group)
                groups.append(toQString(matcher->group(group, status)));
            matches.groups[size_t(rule)].append(groups);
            const int32_t start = matcher->start(status);
            text.replace(start, matcher->end(status) - start, UChar(u' '));
            matcher->reset(text);
        }
    }
    matches.rest = toQString(text);
    return matches;
}
