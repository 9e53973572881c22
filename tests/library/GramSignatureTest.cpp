#include "Vantrello/library/GramSignature.h"

#include <QByteArray>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The distinct three-letter word of number n (below 26³).
QByteArray threeLetters(int n)
{
    const char letters[] = {char('a' + n % 26), char('a' + n / 26 % 26), char('a' + n / 676 % 26)};
    return QByteArray(letters, 3);
}

} // namespace

// Long texts: one of many different words (a word list, a scanned table) and
// one of a few words repeated. Each keeps all of its own words and turns
// away most of the three-letter words it lacks, however many words it has.
TEST(GramSignature, LongTextsTurnAwayMostWordsTheyLack)
{
    QByteArray manyWords;
    // Every third three-letter word (5,859 of them) in a text of 23,436 bytes.
    for (int n = 0; n < 17'576; n += 3)
        manyWords += threeLetters(n) + ' ';
    QByteArray fewWords;
    while (fewWords.size() < 30'000)
        fewWords += "invoice total amount due ";
    for (const QByteArray &text : {manyWords, fewWords}) {
        const GramSignature signature(text);
        const QList<QByteArray> split = text.split(' ');
        const QSet<QByteArray> held(split.cbegin(), split.cend());
        int turnedAway = 0;
        int lacked = 0;
        for (int n = 0; n < 17'576; ++n) {
            const QByteArray word = threeLetters(n);
            const auto probes = GramSignature::probes(word);
            if (held.contains(word)) {
                ASSERT_TRUE(signature.mayContain(probes)) << word.constData();
                continue;
            }
            ++lacked;
            turnedAway += signature.mayContain(probes) ? 0 : 1;
        }
        EXPECT_GT(turnedAway, lacked * 3 / 4) << text.left(30).constData();
    }
}
