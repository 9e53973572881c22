#include "Vantrello/app/library/TileNameLines.h"

#include <QApplication>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

// Whether `line` is made of whole words of `name`: the name holds it, and
// it starts and ends where the name starts or ends or breaks between words.
bool isWholeWords(const QString &line, const QString &name)
{
    const qsizetype at = name.indexOf(line);
    if (at < 0)
        return false;
    const auto isBreak = [](QChar before) {
        return before == QLatin1Char(' ') || before == QLatin1Char('-') || before == QLatin1Char('_');
    };
    const qsizetype end = at + line.size();
    const bool startsAtWord = at == 0 || isBreak(name.at(at - 1));
    const bool endsAtWord = end == name.size() || name.at(end) == QLatin1Char(' ') || isBreak(name.at(end - 1));
    return startsAtWord && endsAtWord;
}

TEST(TileNameLines, BreakBetweenWordsAndCutInTheMiddleKeepingTheExtension)
{
    const QFontMetricsF metrics(QApplication::font());
    const QChar ellipsis(0x2026);
    struct Case
    {
        const char *name;
        const char *lineWidthOf; // the line is as wide as this text
        int lines;               // how many lines the name takes
        bool cut;                // whether "…" stands in for a part of it
    };
    const Case cases[] = {
        {"a.txt", "a.txt and more", 1, false},
        {"Screenshot 2026-03-02.png", "Screenshot 2026-03-02.png", 1, false},
        // Two lines of whole words, nothing left out.
        {"Quarterly results final.pdf", "Quarterly results", 2, false},
        // No spaces: the underscores are where it breaks.
        {"IMG_20260820_183000.jpg", "IMG_20260820_", 2, false},
        // Too long for two lines: the second is cut in its middle.
        {"The annual report of the society for very long file names 2026.pdf", "The annual report", 2, true},
        {"IMG_20260820_183000_000111222333444555666777888999.jpg", "IMG_20260820_", 2, true},
        // One unbroken word: one line, cut, the extension kept.
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz.jpeg", "abcdefghijkl", 1, true},
        // No extension at all.
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", "abcdefghijkl", 1, true},
        // A first word wider than the line is cut on its own line.
        {"Supercalifragilisticexpialidocious notes.md", "Supercalifrag", 2, true},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const qreal width = metrics.horizontalAdvance(QString::fromUtf8(c.lineWidthOf)) + 1;
        const QStringList lines = tileNameLines(name, metrics, width);
        const std::string what = std::string(c.name) + " → " + lines.join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(lines.size(), c.lines) << what;
        bool cut = false;
        for (const QString &line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), width + 0.5) << what;
            if (line.contains(ellipsis)) {
                cut = true;
                // The parts around "…" are the name's start and end pieces.
                const QStringList parts = line.split(ellipsis);
                ASSERT_EQ(parts.size(), 2) << what;
                EXPECT_TRUE(name.contains(parts[0]) && name.contains(parts[1])) << what;
            } else {
                EXPECT_TRUE(isWholeWords(line, name)) << what << ": \"" << line.toStdString() << "\" splits a word";
            }
        }
        EXPECT_EQ(cut, c.cut) << what;
        if (!cut) {
            EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')), QString(name).remove(QLatin1Char(' '))) << what;
        }
        // The last line ends as the name does: its extension is never cut.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) {
            EXPECT_TRUE(lines.last().endsWith(name.mid(dot))) << what;
        }
    }
}

} // namespace
