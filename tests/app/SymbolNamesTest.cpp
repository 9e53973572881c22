// Every symbol name that the program's code can hand to the symbol table has
// a real icon of an installed theme, never the drawn stand-in (a boxed
// letter). The names are found by reading the sources, so a name added to a
// view without an entry in the table fails here.

#include "Vantrello/platform/MimeIcon.h"
#include "Vantrello/platform/Symbols.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The project's top folder.
QString projectRoot()
{
    return QStringLiteral(VANTRELLO_SOURCE_DIR);
}

// The text with comments blanked out; string and character literals stay.
QString withoutComments(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype start = i;
            for (++i; i < text.size() && text[i] != c; ++i) {
                if (text[i] == QLatin1Char('\\'))
                    ++i;
            }
            out += text.mid(start, i - start + 1);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < text.size() && text[i] != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i = text.indexOf(QStringLiteral("*/"), i + 2);
            if (i < 0)
                break;
            ++i;
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

// The end of the bracketed group that opens at `open` ("(", "[" or "{"),
// skipping literals: the index of its closing bracket, or -1.
qsizetype groupEnd(const QString &text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < text.size() && text[i] != c; ++i) {
                if (text[i] == QLatin1Char('\\'))
                    ++i;
            }
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

// The comma-separated parts of a bracketed group's inside, split only at
// commas outside nested brackets and literals.
QStringList topLevelParts(const QString &inside)
{
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < inside.size(); ++i) {
        const QChar c = inside[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < inside.size() && inside[i] != c; ++i) {
                if (inside[i] == QLatin1Char('\\'))
                    ++i;
            }
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(inside.mid(start, i - start));
            start = i + 1;
        }
    }
    parts.append(inside.mid(start));
    return parts;
}

// The inside of the group that opens at `open`, or an empty string.
QString groupInside(const QString &text, qsizetype open)
{
    const qsizetype close = groupEnd(text, open);
    return close < 0 ? QString() : text.mid(open + 1, close - open - 1);
}

// The index of the first part that `pattern` matches whole (a parameter, a
// field, a binding named `symbol`), or -1.
int positionOf(const QStringList &parts, const QRegularExpression &pattern)
{
    for (int i = 0; i < parts.size(); ++i) {
        if (pattern.match(parts[i].trimmed()).hasMatch())
            return i;
    }
    return -1;
}

// A declared parameter or field named `symbol`: a type, then the name, then
// perhaps a default value.
const QRegularExpression &declaredSymbol()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:const\\s+)?[\\w:<>]+(?:\\s+|\\s*[&*]+\\s*)symbol\\s*(?:=.*)?$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// Literals shaped like symbol names ("house", "doc.text") in a piece of code.
QStringList symbolLiterals(const QString &code)
{
    static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)*)\""));
    QStringList names;
    for (auto it = literal.globalMatch(code); it.hasNext();)
        names.append(it.next().captured(1));
    return names;
}

// The rows of a brace initialiser: its brace groups that hold no braces.
QStringList leafRows(const QString &initializer)
{
    QStringList rows;
    static const QRegularExpression leaf(QStringLiteral("\\{([^{}]*)\\}"));
    for (auto it = leaf.globalMatch(initializer); it.hasNext();)
        rows.append(it.next().captured(1));
    return rows;
}

// The element at `position` of every row of the brace initialiser that
// starts at `open`.
QStringList rowElements(const QString &text, qsizetype open, int position)
{
    QStringList names;
    const qsizetype close = groupEnd(text, open);
    if (close < 0)
        return names;
    for (const QString &row : leafRows(text.mid(open, close - open + 1))) {
        const QStringList parts = topLevelParts(row);
        if (position < parts.size())
            names += symbolLiterals(parts[position]);
    }
    return names;
}

struct Source
{
    QString path;
    QString code;
};

QList<Source> programSources()
{
    QList<Source> sources;
    const QString root = projectRoot();
    for (const QString &folder : {QStringLiteral("Vantrello"), QStringLiteral("shared"), QStringLiteral("extensions")}) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                sources.append({path, withoutComments(QString::fromUtf8(file.readAll()))});
        }
    }
    return sources;
}

// The symbol names the code hands on, wherever a value named `symbol` is
// given one: arguments of functions with a `symbol` parameter, values of
// variables and constants named …symbol/…Symbol, the bodies of functions
// named so, the `symbol` fields of table rows and the `symbol` element of
// rows taken apart by structured bindings. The table itself is left out.
QSet<QString> symbolNamesInCode()
{
    const QList<Source> sources = programSources();

    // Which argument of which function is a symbol, from their declarations.
    QHash<QString, QSet<int>> parameterOf;
    // Which field of which aggregate is a symbol, from their definitions.
    QHash<QString, int> fieldOf;
    static const QRegularExpression opening(QStringLiteral("\\b(\\w+)\\s*\\("));
    static const QRegularExpression aggregate(QStringLiteral("\\b(?:struct|class)\\s+(\\w+)\\s*\\{"));
    for (const Source &source : sources) {
        for (auto it = opening.globalMatch(source.code); it.hasNext();) {
            const auto match = it.next();
            const QString inside = groupInside(source.code, match.capturedEnd() - 1);
            if (!inside.contains(QLatin1String("symbol")))
                continue;
            const int position = positionOf(topLevelParts(inside), declaredSymbol());
            if (position >= 0)
                parameterOf[match.captured(1)].insert(position);
        }
        for (auto it = aggregate.globalMatch(source.code); it.hasNext();) {
            const auto match = it.next();
            const QString body = groupInside(source.code, match.capturedEnd() - 1);
            QStringList fields;
            for (const QString &statement : body.split(QLatin1Char(';'))) {
                // Data members only: no functions, no access labels.
                QString field = statement.section(QLatin1Char(':'), -1).trimmed();
                if (!field.isEmpty() && !field.contains(QLatin1Char('(')) && !field.contains(QLatin1Char('{')))
                    fields.append(field);
            }
            const int position = positionOf(fields, declaredSymbol());
            if (position >= 0)
                fieldOf.insert(match.captured(1), position);
        }
    }

    QSet<QString> names;
    static const QRegularExpression variable(QStringLiteral("\\b\\w*[sS]ymbol\\s*=\\s*([^;]*);"));
    static const QRegularExpression function(QStringLiteral("\\b(?:symbol|\\w+Symbol)\\s*\\([^;{}]*\\)\\s*(?:const\\s*)?\\{"));
    static const QRegularExpression binding(QStringLiteral("\\[([^\\]]*)\\]\\s*:\\s*(\\w+)"));
    for (const Source &source : sources) {
        if (QFileInfo(source.path).fileName() == QLatin1String("Symbols.cpp"))
            continue;
        const QString &code = source.code;
        for (auto it = parameterOf.cbegin(); it != parameterOf.cend(); ++it) {
            const QRegularExpression call(QStringLiteral("\\b%1\\s*\\(").arg(it.key()));
            for (auto calls = call.globalMatch(code); calls.hasNext();) {
                const QStringList arguments = topLevelParts(groupInside(code, calls.next().capturedEnd() - 1));
                for (const int position : it.value()) {
                    if (position < arguments.size()) {
                        for (const QString &name : symbolLiterals(arguments[position]))
                            names.insert(name);
                    }
                }
            }
        }
        for (auto it = variable.globalMatch(code); it.hasNext();) {
            for (const QString &name : symbolLiterals(it.next().captured(1)))
                names.insert(name);
        }
        for (auto it = function.globalMatch(code); it.hasNext();) {
            for (const QString &name : symbolLiterals(groupInside(code, it.next().capturedEnd() - 1)))
                names.insert(name);
        }
        for (auto it = fieldOf.cbegin(); it != fieldOf.cend(); ++it) {
            const QRegularExpression table(QStringLiteral("\\b%1\\s+\\w+\\s*(?:\\[\\s*\\w*\\s*\\])?\\s*=?\\s*\\{").arg(it.key()));
            for (auto tables = table.globalMatch(code); tables.hasNext();) {
                for (const QString &name : rowElements(code, tables.next().capturedEnd() - 1, it.value()))
                    names.insert(name);
            }
        }
        for (auto it = binding.globalMatch(code); it.hasNext();) {
            const auto match = it.next();
            static const QRegularExpression bound(QStringLiteral("^symbol$"));
            const int position = positionOf(match.captured(1).split(QLatin1Char(',')), bound);
            if (position < 0)
                continue;
            const QRegularExpression rows(QStringLiteral("\\b%1\\s*=?\\s*\\{").arg(match.captured(2)));
            for (auto found = rows.globalMatch(code); found.hasNext();) {
                for (const QString &name : rowElements(code, found.next().capturedEnd() - 1, position))
                    names.insert(name);
            }
        }
    }
    return names;
}

TEST(SymbolNames, EveryNameTheCodeUsesHasAThemeIcon)
{
    const QSet<QString> names = symbolNamesInCode();
    // One witness for each way a name reaches the table, so a reader that
    // stopped finding names cannot pass unnoticed.
    for (const char *witness : {"house",         // symbolIcon(...) argument
                                "eye",           // argument of a helper with a `symbol` parameter
                                "lock.fill",     // a variable named symbol
                                "film",          // a function named …Symbol
                                "shippingbox",   // the `symbol` field of a table row
                                "camera.viewfinder"}) {
        EXPECT_TRUE(names.contains(QLatin1String(witness))) << witness;
    }
    for (const QString &name : names)
        EXPECT_FALSE(resolvedThemeIconName(name).isEmpty()) << "drawn stand-in for " << qPrintable(name);
}

TEST(SymbolNames, EveryNameOfTheTableHasAThemeIcon)
{
    for (const QString &name : knownSymbols()) {
        const QString themeName = resolvedThemeIconName(name);
        EXPECT_FALSE(themeName.isEmpty()) << qPrintable(name);
        EXPECT_FALSE(QIcon::fromTheme(themeName).pixmap(32, 32).isNull()) << qPrintable(name);
    }
    EXPECT_TRUE(resolvedThemeIconName(QStringLiteral("no.such.symbol")).isEmpty());
}

// A user theme that has only a folder icon (a plain square): its own icon
// comes first, and every other name still gets Breeze's.
TEST(SymbolNames, TheUsersThemeComesFirstAndBreezeFillsItsGaps)
{
    installIconThemeFallbacks();
    QTemporaryDir themes;
    ASSERT_TRUE(themes.isValid());
    const QString folder = themes.path() + QStringLiteral("/Mine/32x32/places");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile index(themes.path() + QStringLiteral("/Mine/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Mine\nInherits=hicolor\nDirectories=32x32/places\n\n"
                "[32x32/places]\nSize=32\nContext=Places\nType=Fixed\n");
    index.close();
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder + QStringLiteral("/folder.png")));

    const QStringList savedPaths = QIcon::themeSearchPaths();
    const QString savedTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths(QStringList{themes.path()} + savedPaths);
    QIcon::setThemeName(QStringLiteral("Mine"));

    EXPECT_EQ(QIcon::fallbackThemeName(), QStringLiteral("breeze"));
    EXPECT_EQ(resolvedThemeIconName(QStringLiteral("folder")), QStringLiteral("folder"));
    // The square fills the corners, which Breeze's folder leaves empty; it
    // is drawn in the tint like every symbol.
    const QImage shown = symbolIcon(QStringLiteral("folder"), Qt::blue).pixmap(32, 32).toImage();
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(30, 30), QColor(Qt::blue));
    for (const QString &name : knownSymbols())
        EXPECT_FALSE(resolvedThemeIconName(name).isEmpty()) << qPrintable(name);

    QIcon::setThemeName(savedTheme);
    QIcon::setThemeSearchPaths(savedPaths);
}

} // namespace
