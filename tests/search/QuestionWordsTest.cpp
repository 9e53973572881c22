#include "Vantrello/search/QuestionWords.h"

#include <gtest/gtest.h>

namespace {

TEST(QuestionWords, AreTheSeventeenLowerCaseWords)
{
    const QStringList &words = questionWords();
    EXPECT_EQ(words.size(), 17);
    EXPECT_EQ(words.first(), QStringLiteral("what"));
    EXPECT_EQ(words.last(), QStringLiteral("tell"));
    EXPECT_FALSE(words.contains(QStringLiteral("why")));
    for (const QString &word : words)
        EXPECT_EQ(word, word.toLower());
}

TEST(QuestionWords, DecideWhatReadsLikeAQuestion)
{
    struct Case
    {
        const char *text;
        bool question;
    };
    const Case cases[] = {
        // Three or more words after a question word, whatever the case.
        {"where is my passport", true},
        {"What was the total", true},
        {"TELL me more", true},
        {"could you find my lease", true},
        // Words are split at spaces; several spaces in a row are one gap.
        {"how    much   rent", true},
        // Two words are a question only with a question mark.
        {"where passport", false},
        {"where passport?", true},
        {"is it", false},
        // A question mark alone decides, also for one word.
        {"passport?", true},
        {"?", true},
        // A word outside the list.
        {"why is the sky blue", false},
        {"why is the sky blue?", true},
        {"invoices from last week", false},
        // The question word must be a whole first word.
        {"whatever is in downloads", false},
        {"what's in my downloads", false},
        // Empty and blank.
        {"", false},
        {"   ", false},
        {" \t ", false},
        // Spaces and tabs at the ends are trimmed...
        {"  passport?\t", true},
        {"\twhere is it", true},
        // ...line breaks are not, and a tab inside does not split words.
        {"passport?\n", false},
        {"what is my passport\n", true},
        {"what\tis my", false},
        {"what\nis my", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(looksLikeQuestion(QString::fromUtf8(c.text)), c.question) << '"' << c.text << '"';
}

} // namespace
