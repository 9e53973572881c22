/*
 * Checks the popup's position, the tray menu and the squared icon without a running tray. The
 * position comes from plain rectangles passed in, so whole desktop layouts fit in a table of
 * numbers. The menu is built with recording callbacks and its entries are triggered in order, and
 * the icon is painted into an image whose pixels are then measured. The tests share no fixture,
 * but the icon test changes the process-wide icon theme settings and puts them back at its end.
 */
#include "Vantrello/app/desktop/SquareIcon.h"
#include "Vantrello/app/desktop/TrayMenu.h"
#include "Vantrello/app/desktop/TrayPlacement.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TrayPopupFrame, BesideTheIconAwayFromItsPanelAndNeverOverIt)
{
    const QSize popup(340, 400);
    const QRect screen(0, 0, 1920, 1080);
    const QRect second(1920, 0, 1280, 1024);
    struct Case
    {
        const char *name;
        // A default-constructed rectangle, or one with a position but no size, stands for a tray
        // that doesn't tell where its icon is. The expected place then follows from the pointer
        // instead.
        QRect icon;
        QPoint pointer;
        QRect screen;
        // The screen less what panels reserve. It equals the whole screen in the cases where the
        // panel reserves nothing, and there the popup has to clear the icon by the icon's own
        // edge.
        QRect available;
        QPoint expected;
    };
    // In the first case the popup would start at the icon's x of 1800, but 1800 + 340 passes the
    // right edge, so x becomes 1920 - 340 = 1580, and y is 32, where the available area begins.
    // With the panel at the bottom, y is 1048 - 400 = 648. Where no room is reserved, the icon's
    // edge decides: 0 + 28 = 28 below a top icon, 1052 - 400 = 652 above a bottom one.
    const Case cases[] = {
        {"panel at the top", {1800, 4, 24, 24}, {}, screen, {0, 32, 1920, 1048}, {1580, 32}},
        {"panel at the bottom", {1800, 1052, 24, 24}, {}, screen, {0, 0, 1920, 1048}, {1580, 648}},
        {"panel at the left", {12, 1040, 24, 24}, {}, screen, {48, 0, 1872, 1080}, {48, 680}},
        {"panel at the right", {1884, 500, 24, 24}, {}, screen, {0, 0, 1872, 1080}, {1532, 500}},
        {"icon in the middle of a top panel", {900, 4, 24, 24}, {}, screen, {0, 32, 1920, 1048}, {900, 32}},
        {"no place told, top panel", {}, {1810, 10}, screen, {0, 32, 1920, 1048}, {1580, 32}},
        {"no place told, bottom panel", {}, {100, 1070}, screen, {0, 0, 1920, 1048}, {100, 648}},
        {"a place of no size", {1800, 4, 0, 0}, {1810, 10}, screen, {0, 32, 1920, 1048}, {1580, 32}},
        {"top panel that reserves no room", {1800, 0, 24, 28}, {}, screen, screen, {1580, 28}},
        {"bottom panel that reserves no room", {10, 1052, 24, 28}, {}, screen, screen, {10, 652}},
        {"second screen's top panel", {3150, 2, 24, 24}, {}, second, {1920, 30, 1280, 994}, {2860, 30}},
    };
    for (const Case &c : cases) {
        const QRect frame = trayPopupFrame(c.icon, c.pointer, popup, c.screen, c.available);
        EXPECT_EQ(frame.topLeft(), c.expected) << c.name << ": " << frame.x() << "," << frame.y();
        EXPECT_EQ(frame.size(), popup) << c.name;
        EXPECT_TRUE(c.available.contains(frame)) << c.name;
    }
}

TEST(TrayMenu, OffersTheProgramsEntriesAndRunsTheirActions)
{
    QStringList log;
    TrayPopup::Actions actions;
    actions.openMainWindow = [&log] { log.append(QStringLiteral("main window")); };
    actions.showQuickSearch = [&log] { log.append(QStringLiteral("quick search")); };
    actions.toggleShelf = [&log] { log.append(QStringLiteral("shelf")); };
    actions.quit = [&log] { log.append(QStringLiteral("quit")); };
    const std::unique_ptr<QMenu> menu(makeTrayMenu(actions));
    QStringList titles;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        titles.append(action->text());
        EXPECT_TRUE(action->isEnabled());
        // Triggering in menu order makes the log line up with the titles, so an entry wired to
        // another entry's callback shows up as a wrong order.
        action->trigger();
    }
    EXPECT_EQ(titles, (QStringList{"Open Vantrello", "Quick Search", "Shelf", "Quit"}));
    EXPECT_EQ(log, (QStringList{"main window", "quick search", "shelf", "quit"}));
}

// The rows and columns that hold anything not transparent.
QRect drawnArea(const QImage &image)
{
    // Starts as a null rectangle, which a union ignores, so the first drawn pixel sets the area.
    // An image with nothing drawn returns it still empty, which the caller checks for.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                area |= QRect(x, y, 1, 1);
    return area;
}

// The program's icon as the tray gets it: built in, or, once installed, from
// the icon theme, whose scalable entries fill whatever room they are painted
// in (20 x 28 in some trays).
TEST(SquareIcon, IsDrawnSquareInAnyRoomATrayGives)
{
    QTemporaryDir themes;
    ASSERT_TRUE(QDir().mkpath(themes.filePath(QStringLiteral("hicolor/scalable/apps"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTRELLO_SOURCE_DIR "/Vantrello/app/icons/vantrello.svg"),
                            themes.filePath(QStringLiteral("hicolor/scalable/apps/vantrello.svg"))));
    QFile index(themes.filePath(QStringLiteral("hicolor/index.theme")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n"
                "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    // Closing writes out the buffered text, which has to be on disk before the icon loader reads
    // the theme.
    index.close();
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    // The temporary folder goes first, so its icon is found ahead of one installed on the machine
    // running the test.
    QIcon::setThemeSearchPaths(QStringList{themes.path()} + searchPaths);
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon installed = QIcon::fromTheme(QStringLiteral("vantrello"));
    ASSERT_FALSE(installed.isNull());

    for (const QIcon &source : {QIcon(QStringLiteral(":/vantrello/vantrello.svg")), installed}) {
        const QIcon icon = squareIcon(source);
        for (const QSize room : {QSize(20, 28), QSize(28, 20), QSize(22, 22), QSize(32, 32), QSize(48, 24)}) {
            const int side = std::min(room.width(), room.height());
            // A room of 20 x 28 has to give 20 x 20, and 48 x 24 gives 24 x 24.
            EXPECT_EQ(icon.actualSize(room), QSize(side, side));
            EXPECT_EQ(icon.pixmap(room).size(), QSize(side, side));
            // As an XEmbed tray draws it: painted into the whole room.
            QImage image(room, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            icon.paint(&painter, image.rect());
            painter.end();
            const QRect drawn = drawnArea(image);
            ASSERT_FALSE(drawn.isEmpty());
            // One pixel of slack allows for soft edges and for centres rounded to whole pixels. An
            // icon stretched over a 20 x 28 room would be about 8 pixels taller than wide and
            // fail.
            EXPECT_LE(std::abs(drawn.width() - drawn.height()), 1) << room.width() << "x" << room.height();
            EXPECT_LE(std::abs(drawn.center().x() - image.rect().center().x()), 1);
            EXPECT_LE(std::abs(drawn.center().y() - image.rect().center().y()), 1);
        }
    }
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
}

} // namespace
