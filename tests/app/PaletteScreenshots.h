#pragma once

#include "Vantrello/platform/MimeIcon.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

// A dark palette as dark desktop themes give one.
inline QPalette darkPalette()
{
    QPalette dark;
    const QColor window(45, 45, 48), base(30, 30, 32), text(232, 232, 232), dim(150, 150, 155);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::WindowText, disabled ? dim : text);
        dark.setColor(group, QPalette::Base, base);
        dark.setColor(group, QPalette::AlternateBase, QColor(38, 38, 41));
        dark.setColor(group, QPalette::Text, disabled ? dim : text);
        dark.setColor(group, QPalette::Button, QColor(58, 58, 62));
        dark.setColor(group, QPalette::ButtonText, disabled ? dim : text);
        dark.setColor(group, QPalette::BrightText, Qt::white);
        dark.setColor(group, QPalette::Highlight, QColor(53, 132, 228));
        dark.setColor(group, QPalette::HighlightedText, Qt::white);
        dark.setColor(group, QPalette::PlaceholderText, dim);
        dark.setColor(group, QPalette::ToolTipBase, window);
        dark.setColor(group, QPalette::ToolTipText, text);
        dark.setColor(group, QPalette::Light, QColor(80, 80, 84));
        dark.setColor(group, QPalette::Midlight, QColor(66, 66, 70));
        dark.setColor(group, QPalette::Mid, QColor(40, 40, 42));
        dark.setColor(group, QPalette::Dark, QColor(24, 24, 26));
        dark.setColor(group, QPalette::Shadow, Qt::black);
        dark.setColor(group, QPalette::Link, QColor(99, 160, 240));
    }
    return dark;
}

// Sets the application palette as a desktop session does, with the icon
// theme that goes with it: a dark session draws its icons with Breeze
// Dark's light glyphs, which the theme's dark ones would not read against.
// A light palette gets the theme the program chose for itself again.
inline void setSessionPalette(const QPalette &palette)
{
    installIconThemeFallbacks();
    static const QString lightTheme = QIcon::themeName();
    const QString darkTheme = QStringLiteral("breeze-dark");
    const QStringList paths = QIcon::themeSearchPaths();
    const bool darkInstalled = std::any_of(paths.cbegin(), paths.cend(), [&](const QString &path) {
        return QFileInfo::exists(path + QLatin1Char('/') + darkTheme + QStringLiteral("/index.theme"));
    });
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    const QString theme = dark && darkInstalled ? darkTheme : lightTheme;
    if (QIcon::themeName() != theme)
        QIcon::setThemeName(theme);
    QApplication::setPalette(palette);
}

// Writes `view` as <name>-light.png and <name>-dark.png into the folder
// named by VANTRELLO_SCREENSHOTS, else into screenshots/ next to the test
// program, for reviewers to look at: once in the style's own
// palette and once in a dark one. `prepare` runs after each palette change
// (to open a menu again, say) and returns the widget to grab.
template <typename Prepare>
void grabInLightAndDark(const QString &name, Prepare prepare)
{
    const QString folder = qEnvironmentVariableIsEmpty("VANTRELLO_SCREENSHOTS")
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots")
        : qEnvironmentVariable("VANTRELLO_SCREENSHOTS");
    QDir().mkpath(folder);
    const QPalette saved = QApplication::palette();
    for (const bool dark : {false, true}) {
        setSessionPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        QWidget *view = prepare();
        QCoreApplication::processEvents();
        const QImage image = view->grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString path = folder + QLatin1Char('/') + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
    setSessionPalette(saved);
}
