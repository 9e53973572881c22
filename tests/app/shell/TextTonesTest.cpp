/*
 * Checks the text tones by measurement: each case builds a palette from three hex colours, asks
 * the tone functions for a colour and compares its contrast ratio with the Base and Window
 * backgrounds. The contrast function is both the yardstick for the tone tests and the subject of a
 * test of its own, against pairs whose ratio is known. The last test works on a live label, whose
 * tone is set once and has to survive palette changes of its parent.
 */
#include "Vantrello/app/shell/TextTones.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Sets one colour for Text and WindowText, so a label, which draws with WindowText by default, and
// the contrast sums, which read Text, agree on the text colour. Setting a role without naming a
// colour group fills the active, inactive and disabled groups alike.
QPalette paletteOf(const char *text, const char *base, const char *window)
{
    QPalette palette;
    palette.setColor(QPalette::Text, QColor(QLatin1String(text)));
    palette.setColor(QPalette::WindowText, QColor(QLatin1String(text)));
    palette.setColor(QPalette::Base, QColor(QLatin1String(base)));
    palette.setColor(QPalette::Window, QColor(QLatin1String(window)));
    return palette;
}

TEST(TextTones, KeepTheirContrastInEveryPalette)
{
    struct Case
    {
        const char *name;
        const char *text, *base, *window;
    };
    const Case cases[] = {
        {"Breeze", "#232629", "#ffffff", "#eff0f1"},
        {"Breeze Dark", "#eff0f1", "#232629", "#31363b"},
        {"black on white", "#000000", "#ffffff", "#ffffff"},
        {"white on black", "#ffffff", "#000000", "#000000"},
        {"dark base, lighter window", "#dddddd", "#101010", "#3a3a3a"},
        // Text that barely reads itself: the tones cannot do better than the
        // text, and never do worse.
        {"low contrast", "#777777", "#ffffff", "#f0f0f0"},
    };
    for (const Case &c : cases) {
        const QPalette palette = paletteOf(c.text, c.base, c.window);
        const QColor text = palette.color(QPalette::Text);
        // The text's worse ratio of the two backgrounds caps what a tone can be asked for. For
        // "low contrast", #777777 has about 4.48 on white but about 3.93 on #f0f0f0, so the floor
        // below is never above 3.93 there.
        const double textContrast = std::min(contrastRatio(text, palette.color(QPalette::Base)),
                                             contrastRatio(text, palette.color(QPalette::Window)));
        for (TextTone tone : {TextTone::secondary, TextTone::tertiary}) {
            const QColor colour = textTone(palette, tone);
            for (QPalette::ColorRole background : {QPalette::Base, QPalette::Window}) {
                const double contrast = contrastRatio(colour, palette.color(background));
                // The 0.01 leaves room for colour rounding.
                EXPECT_GE(contrast, std::min(minimumContrast(tone), textContrast) - 0.01)
                    << c.name << " tone " << int(tone);
                // Quieter than the text itself, so it reads as secondary.
                EXPECT_LE(contrast, contrastRatio(text, palette.color(background)) + 0.01) << c.name;
            }
        }
        // Tertiary is never louder than secondary.
        EXPECT_LE(contrastRatio(tertiaryText(palette), palette.color(QPalette::Base)),
                  contrastRatio(secondaryText(palette), palette.color(QPalette::Base)) + 0.01)
            << c.name;
    }
}

// Warnings stay orange in every palette and read at 4.5:1 against the page:
// darker on light pages, lighter where a dark page needs it.
TEST(TextTones, WarningsStayOrangeAndReadable)
{
    const struct {
        const char *name;
        const char *text, *base, *window;
    } cases[] = {
        {"Breeze", "#232629", "#ffffff", "#eff0f1"},
        {"Breeze Dark", "#eff0f1", "#232629", "#31363b"},
        {"black on white", "#000000", "#ffffff", "#ffffff"},
        {"white on black", "#ffffff", "#000000", "#000000"},
        {"Adwaita dark", "#ffffff", "#1e1e1e", "#242424"},
    };
    for (const auto &c : cases) {
        const QPalette palette = paletteOf(c.text, c.base, c.window);
        const QColor warning = textTone(palette, TextTone::warning);
        for (QPalette::ColorRole background : {QPalette::Base, QPalette::Window})
            EXPECT_GE(contrastRatio(warning, palette.color(background)), 4.5) << c.name;
        // Hue is in degrees and is -1 for a grey, so the lower bound also rejects a warning that
        // lost its colour; the saturation bound rejects one that is merely tinted.
        const QColor hsv = warning.toHsv();
        EXPECT_GE(hsv.hsvHue(), 25) << c.name;
        EXPECT_LE(hsv.hsvHue(), 45) << c.name;
        EXPECT_GT(hsv.hsvSaturationF(), 0.6) << c.name;
    }
}

TEST(TextTones, ContrastRatioMatchesKnownPairs)
{
    // With relative luminance 1 for white and 0 for black the ratio is (1 + 0.05) / (0 + 0.05) =
    // 21; equal colours give 1, the lowest possible value.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

TEST(TextTones, LabelFollowsAPaletteChangeAroundIt)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *label = new QLabel(QStringLiteral("12 files"), &page);
    layout->addWidget(label);
    setTextTone(label, TextTone::secondary);
    EXPECT_EQ(label->property("textTone").toString(), QStringLiteral("secondary"));

    // The tone is not set again in this loop. Going from a light to a dark palette means a colour
    // computed once and kept would fail on the second turn.
    for (const QPalette &palette : {paletteOf("#232629", "#ffffff", "#eff0f1"),
                                    paletteOf("#eff0f1", "#232629", "#31363b")}) {
        page.setPalette(palette);
        const QColor shown = label->palette().color(QPalette::Active, label->foregroundRole());
        EXPECT_EQ(shown, secondaryText(palette));
        EXPECT_GE(contrastRatio(shown, palette.color(QPalette::Window)), 4.5);
    }
}

} // namespace
