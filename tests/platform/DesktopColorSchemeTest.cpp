// KDE's colour scheme file and the settings portal's values, read as the
// desktop writes them, and what is made of broken ones.

#include "Vantrello/platform/DesktopColorScheme.h"

#include <QDBusVariant>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Each text is written to one reused file and read back through kdeColorScheme. Only
// BackgroundNormal inside [Colors:Window] may decide, and a value that is not a usable colour
// gives noPreference instead of a guess.
TEST(KdeColorScheme, TheWindowBackgroundDecides)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        ColorScheme expected;
    };
    // Breeze Dark carries a light 239,240,241 in the view group, which must not be taken for the
    // window's 32,35,38. A fourth number, as in 20, 20, 20, 255, is accepted, while two are too
    // few. The huge text opens with a valid dark colour, so only its length, 2 MiB of '#' after
    // that line, can turn the answer to noPreference.
    const Case cases[] = {
        {"Breeze Dark", "[General]\nColorScheme=BreezeDark\n\n[Colors:View]\nBackgroundNormal=239,240,241\n\n"
                        "[Colors:Window]\nBackgroundAlternate=49,54,59\nBackgroundNormal=32,35,38\n",
         ColorScheme::dark},
        {"Breeze", "[Colors:Window]\nBackgroundNormal=239,240,241\n", ColorScheme::light},
        {"with alpha and spaces", "[Colors:Window]\n BackgroundNormal = 20, 20, 20, 255\n", ColorScheme::dark},
        {"another group's value", "[Colors:View]\nBackgroundNormal=20,20,20\n[Colors:Window]\nForegroundNormal=1,2,3\n",
         ColorScheme::noPreference},
        {"no window colours", "[General]\nName=x\n", ColorScheme::noPreference},
        {"empty", "", ColorScheme::noPreference},
        {"out of range", "[Colors:Window]\nBackgroundNormal=300,20,20\n", ColorScheme::noPreference},
        {"negative", "[Colors:Window]\nBackgroundNormal=-1,20,20\n", ColorScheme::noPreference},
        {"two numbers", "[Colors:Window]\nBackgroundNormal=20,20\n", ColorScheme::noPreference},
        {"words", "[Colors:Window]\nBackgroundNormal=dark\n", ColorScheme::noPreference},
        {"binary", QByteArray("[Colors:Window]\nBackgroundNormal=\0\xff\xfe", 31), ColorScheme::noPreference},
        // Bigger than any settings file: not read at all.
        {"huge", "[Colors:Window]\nBackgroundNormal=20,20,20\n" + QByteArray(2 << 20, '#'), ColorScheme::noPreference},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("kdeglobals"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        // Closing flushes QFile's buffer; without it the read below could find a short or empty
        // file.
        file.close();
        EXPECT_EQ(kdeColorScheme(path), c.expected);
    }
    EXPECT_EQ(kdeColorScheme(folder.filePath(QStringLiteral("missing"))), ColorScheme::noPreference);
    // A folder in place of the file is no error either, just no preference.
    EXPECT_EQ(kdeColorScheme(folder.path()), ColorScheme::noPreference);
}

TEST(PortalColorScheme, OnlyTheThreeKnownNumbersCount)
{
    // Puts a value into one more D-Bus variant layer. One and two layers must be seen through,
    // four must not.
    const auto wrapped = [](const QVariant &value) { return QVariant::fromValue(QDBusVariant(value)); };
    struct Case
    {
        const char *name;
        QVariant value;
        // Empty means the value is no valid answer, which differs from 0, a valid answer of no
        // preference.
        std::optional<ColorScheme> expected;
    };
    // 0x100000001 has 1 in its low 32 bits, so narrowing it before the check would read as dark.
    // The text "1" and the fraction 1.0 would both convert to 1 through QVariant, so the stored
    // type has to count, not just whether it converts.
    const Case cases[] = {
        {"no preference", QVariant(0u), ColorScheme::noPreference},
        {"dark", QVariant(1u), ColorScheme::dark},
        {"light", QVariant(2u), ColorScheme::light},
        {"signed", QVariant(1), ColorScheme::dark},
        {"as ReadOne gives it", wrapped(QVariant(1u)), ColorScheme::dark},
        {"as Read gives it", wrapped(wrapped(QVariant(2u))), ColorScheme::light},
        {"unknown number", QVariant(3u), std::nullopt},
        {"huge number", QVariant(Q_UINT64_C(0x100000001)), std::nullopt},
        {"negative", QVariant(-1), std::nullopt},
        {"text", QVariant(QStringLiteral("1")), std::nullopt},
        {"long text", QVariant(QString(1 << 20, QLatin1Char('x'))), std::nullopt},
        {"fraction", QVariant(1.0), std::nullopt},
        {"nothing", QVariant(), std::nullopt},
        {"wrapped too deep", wrapped(wrapped(wrapped(wrapped(QVariant(1u))))), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(portalColorScheme(c.value), c.expected);
    }
}

} // namespace
