#pragma once

#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/MimeIcon.h"
#include "shared/ColorSchemeFollower.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

// The dark palette the program itself sets when the desktop asks for dark.
inline QPalette darkPalette()
{
    return darkColorPalette();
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

// The colour a symbol shows in: of the pixels of `area` in `widget`, drawn
// over `page` as they are seen, the one of the strongest contrast with it.
inline QColor symbolInk(QWidget *widget, const QRect &area, const QColor &page)
{
    QCoreApplication::processEvents();
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(page);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, widget->grab(area));
    painter.end();
    QColor strongest = page;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (contrastRatio(image.pixelColor(x, y), page) > contrastRatio(strongest, page))
                strongest = image.pixelColor(x, y);
        }
    }
    return strongest;
}

// Switches the session from light to dark while `widget` shows, and
// expects the symbol in its `area` dark on the light page and light on the
// dark one, readable on each (3:1): drawn again after the switch.
inline void expectSymbolFollowsALiveSwitchToDark(QWidget *widget, const QRect &area, const std::string &name)
{
    setSessionPalette(QApplication::style()->standardPalette());
    QCoreApplication::processEvents();
    const QColor page = widget->palette().color(QPalette::Window);
    const QColor before = symbolInk(widget, area, page);
    EXPECT_GE(contrastRatio(before, page), 3.0) << name << " light " << before.name().toStdString();
    EXPECT_LT(before.lightness(), page.lightness()) << name << " light " << before.name().toStdString();
    setSessionPalette(darkPalette());
    QCoreApplication::processEvents();
    const QColor darkPage = widget->palette().color(QPalette::Window);
    const QColor after = symbolInk(widget, area, darkPage);
    EXPECT_GE(contrastRatio(after, darkPage), 3.0) << name << " dark " << after.name().toStdString();
    EXPECT_GT(after.lightness(), darkPage.lightness()) << name << " dark " << after.name().toStdString();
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
