/*
 * Checks how a long excerpt is cut down to a few lines around the words searched for. A table of
 * excerpts goes through excerptLines() with the same font, width and limit of three lines, and
 * each result is checked for fit, for the text it must show and for the marks at its ends. An
 * ellipsis at the start or end stands for text that was left out there.
 */
#include "Vantrello/app/search/ExcerptLabel.h"

#include <QApplication>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

// Sentences numbered so that where a line comes from can be told.
QString filler(int from, int count)
{
    // The numbers run on between calls: filler(1, 20) ends with sentence 20 and filler(21, 20)
    // goes on from there.
    QStringList sentences;
    for (int i = from; i < from + count; ++i)
        sentences.append(QStringLiteral("Sentence number %1 says nothing.").arg(i));
    return sentences.join(QLatin1Char(' '));
}

TEST(ExcerptLines, ShowWholeLinesAroundTheMatchWithMarksWhereTextGoesOn)
{
    const QFont font = QApplication::font();
    const QFontMetricsF metrics(font);
    // Room for about 30 letters a line. A filler sentence has at least 31 characters, so twenty of
    // them cannot fit into three lines and something has to be cut.
    const qreal width = 30 * metrics.horizontalAdvance(QLatin1Char('x'));
    const QChar mark(0x2026);
    struct Case
    {
        const char *name;
        QString excerpt;
        QStringList words;
        const char *mustShow; // text one of the lines holds
        bool markBefore;
        bool markAfter;
    };
    const QList<Case> cases{
        {"short", QStringLiteral("Total due: 84.20 EUR\nMeter reading 1234"), {QStringLiteral("total")},
         "Total due", false, false},
        {"match in the middle", filler(1, 20) + QStringLiteral(" The passport expires on 3 May 2031. ") + filler(21, 20),
         {QStringLiteral("passport"), QStringLiteral("expire")}, "passport", true, true},
        {"match at the end", filler(1, 20) + QStringLiteral(" Passport"), {QStringLiteral("passport")}, "Passport",
         true, false},
        {"no match", filler(1, 20), {QStringLiteral("passport")}, "Sentence number 1 ", false, true},
        // The retrieval's own mark at the start is kept, not doubled.
        {"excerpt that starts inside a text", QString(mark) + filler(1, 20), {QStringLiteral("number 12")},
         "number 12", true, true},
    };
    for (const Case &c : cases) {
        const QStringList lines = excerptLines(c.excerpt, c.words, font, width, 3);
        const std::string what = std::string(c.name) + ": " + lines.join(QStringLiteral(" | ")).toStdString();
        ASSERT_FALSE(lines.isEmpty()) << what;
        EXPECT_LE(lines.size(), 3) << what;
        for (const QString &line : lines) {
            // The half unit allows for rounding in fractional text widths.
            EXPECT_LE(metrics.horizontalAdvance(line), width + 0.5) << what;
            EXPECT_FALSE(line.startsWith(QString(2, mark))) << what;
        }
        // The lines are joined again first, because a phrase such as "number 12" may be broken
        // between two of them.
        EXPECT_TRUE(lines.join(QLatin1Char(' ')).contains(QLatin1String(c.mustShow), Qt::CaseInsensitive)) << what;
        EXPECT_EQ(lines.first().startsWith(mark), c.markBefore) << what;
        EXPECT_EQ(lines.last().endsWith(mark), c.markAfter) << what;
    }
    // Without words to look for, a text that fits comes back whole, on one line and unmarked, with
    // its line break turned into a space.
    EXPECT_EQ(excerptLines(QStringLiteral("Total due: 84.20 EUR\nMeter reading 1234"), {}, font, 1000, 3),
              QStringList{QStringLiteral("Total due: 84.20 EUR Meter reading 1234")});
    EXPECT_TRUE(excerptLines(QString(), {}, font, 1000, 3).isEmpty());
}

} // namespace
