/*
 * Narrows a search text from both ends by index, then copies what is left.
 */
#include "Vantrello/search/QueryText.h"

namespace {

bool isTrimmedSpace(QChar c)
{
    // A tab is a control character, not a space separator, so it is named apart.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimmedQuery(const QString &query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    while (begin < end && isTrimmedSpace(query.at(begin)))
        ++begin;
    while (end > begin && isTrimmedSpace(query.at(end - 1)))
        --end;
    return query.mid(begin, end - begin);
}
