/*
 * Tells questions from searches by a closing question mark or, failing that, by the first word and
 * the word count.
 */
#include "Vantrello/search/QuestionWords.h"

#include "Vantrello/search/QueryText.h"

const QStringList &questionWords()
{
    static const QStringList words{
        QStringLiteral("what"), QStringLiteral("which"), QStringLiteral("when"),  QStringLiteral("where"),
        QStringLiteral("who"),  QStringLiteral("whose"), QStringLiteral("how"),   QStringLiteral("did"),
        QStringLiteral("does"), QStringLiteral("do"),    QStringLiteral("is"),    QStringLiteral("are"),
        QStringLiteral("was"),  QStringLiteral("were"),  QStringLiteral("can"),   QStringLiteral("could"),
        QStringLiteral("tell"),
    };
    return words;
}

bool looksLikeQuestion(const QString &text)
{
    const QString lowered = trimmedQuery(text).toLower();
    // A lone "?" passes here, whatever the word count.
    if (lowered.endsWith(QLatin1Char('?')))
        return true;
    // Two words ("where passport") are more likely a search than a question.
    const QStringList words = lowered.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The size is tested first: constFirst() needs a non-empty list, and a blank text splits into
    // none.
    return words.size() >= 3 && questionWords().contains(words.constFirst());
}
