// No text the program shows names another platform's keys, programs or
// services: shortcuts are written as this desktop writes them ("Ctrl+Shift+
// Space"), the file manager is named as the desktop names it, the machine
// "this computer". The texts are found by reading the sources, so a new text
// with such a word fails here.

#include "Vantrello/search/LocalModel.h"
#include "Vantrello/search/OnDeviceAI.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString projectRoot()
{
    return QStringLiteral(VANTRELLO_SOURCE_DIR);
}

struct Literal
{
    int line = 0;
    QString text;
};

// The string literals of C++ source text, raw strings included; comments,
// character literals and #include lines hold none.
QList<Literal> stringLiterals(const QString &code)
{
    QList<Literal> literals;
    int line = 1;
    auto advance = [&](qsizetype from, qsizetype to) {
        line += int(QStringView(code).mid(from, to - from).count(QLatin1Char('\n')));
    };
    qsizetype i = 0;
    while (i < code.size()) {
        const QChar c = code[i];
        const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
        qsizetype end = i + 1;
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            end = code.indexOf(QLatin1Char('\n'), i);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            end = code.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? -1 : end + 2;
        } else if (c == QLatin1Char('#') && QStringView(code).mid(i).startsWith(QLatin1String("#include"))) {
            end = code.indexOf(QLatin1Char('\n'), i);
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') && (i == 0 || !code[i - 1].isLetterOrNumber())) {
            const qsizetype open = code.indexOf(QLatin1Char('('), i + 2);
            const QString close = QLatin1Char(')') + code.mid(i + 2, open - i - 2) + QLatin1Char('"');
            end = code.indexOf(close, open + 1);
            if (end >= 0) {
                literals.append({line, code.mid(open + 1, end - open - 1)});
                end += close.size();
            }
        } else if (c == QLatin1Char('\'') && i > 0 && code[i - 1].isLetterOrNumber()) {
            // A digit separator (120'000), not a character literal.
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            QString text;
            for (end = i + 1; end < code.size() && code[end] != c; ++end) {
                if (code[end] == QLatin1Char('\\'))
                    ++end;
                text += code[end];
            }
            ++end;
            if (c == QLatin1Char('"'))
                literals.append({line, text});
        }
        if (end < 0)
            break;
        advance(i, end);
        i = end;
    }
    return literals;
}

// The other platform's key glyphs, and the names of its programs and
// services, as whole words.
const QRegularExpression &otherPlatform()
{
    static const QRegularExpression words(
        QStringLiteral("[\u2318\u2303\u2325\u21E7]|\\b(?:Finder|Mac|macOS|Apple|AirDrop|iCloud)\\b"));
    return words;
}

// Texts that use such a word for something else: the names of websites a
// download came from (apple.com, icloud.com).
bool isExempt(const QString &path, const QString &text)
{
    return path.endsWith(QLatin1String("Vantrello/library/SourceNames.cpp"))
           && (text == QLatin1String("Apple") || text == QLatin1String("iCloud"));
}

TEST(DesktopWords, TheReaderFindsEveryKindOfLiteral)
{
    const QString code = QStringLiteral("#include \"Finder.h\"\n"
                                        "// \"Show in Finder\" was the old text\n"
                                        "/* \"this Mac\" */ auto a = QStringLiteral(\"Show in Files\");\n"
                                        "auto b = R\"x(say \"on this Mac\")x\"; char q = '\"';\n"
                                        "auto c = \"Press \\\"\u2318K\\\"\"; int n = 120'000;\n"
                                        "auto d = \"Open in Finder\";\n");
    QStringList flagged;
    QStringList all;
    for (const Literal &literal : stringLiterals(code)) {
        all.append(QStringLiteral("%1:%2").arg(literal.line).arg(literal.text));
        if (otherPlatform().match(literal.text).hasMatch())
            flagged.append(literal.text);
    }
    EXPECT_EQ(all, (QStringList{QStringLiteral("3:Show in Files"), QStringLiteral("4:say \"on this Mac\""),
                                QStringLiteral("5:Press \"\u2318K\""), QStringLiteral("6:Open in Finder")}));
    EXPECT_EQ(flagged, (QStringList{QStringLiteral("say \"on this Mac\""), QStringLiteral("Press \"\u2318K\""),
                                    QStringLiteral("Open in Finder")}));
    // Words inside other words are not the platform's names.
    for (const char *text : {"VantrelloFinder::", "Macro", "Applesauce", "Shelf (Ctrl+Shift+S)"})
        EXPECT_FALSE(otherPlatform().match(QString::fromUtf8(text)).hasMatch()) << text;
}

TEST(DesktopWords, NoTextOfTheProgramNamesTheOtherPlatform)
{
    int files = 0;
    bool sawMenuText = false;
    for (const char *folder : {"Vantrello", "shared", "extensions"}) {
        QDirIterator it(projectRoot() + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
            ++files;
            for (const Literal &literal : stringLiterals(QString::fromUtf8(file.readAll()))) {
                sawMenuText |= literal.text == QLatin1String("Show in %1");
                if (otherPlatform().match(literal.text).hasMatch() && !isExempt(path, literal.text))
                    ADD_FAILURE() << qPrintable(path) << ":" << literal.line << ": \"" << qPrintable(literal.text)
                                  << "\"";
            }
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(sawMenuText);
}

// The README tells how the Ask page gets a model in the words the page
// itself shows without one.
TEST(DesktopWords, TheReadmeQuotesWhatTheAskPageSaysWithoutAModel)
{
    qunsetenv("VantrelloModelURL");
    bool known = false;
    QObject context;
    LocalModel::shared().whenKnown(&context, [&known] { known = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return known; }, 10000));
    const std::optional<QString> shown = OnDeviceAI::availabilityMessage();
    ASSERT_TRUE(shown);
    QFile readme(projectRoot() + QStringLiteral("/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    QStringList quoted;
    for (const QString &line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("> ")))
            quoted.append(line.mid(2).trimmed());
    }
    EXPECT_EQ(quoted.join(QLatin1Char(' ')), QString(*shown).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    // The window speaks of servers; the variables are the README's.
    EXPECT_FALSE(shown->contains(QLatin1String("VantrelloModelURL")));
}

} // namespace
