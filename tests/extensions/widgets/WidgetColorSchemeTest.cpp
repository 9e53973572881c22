// The widgets take the desktop's light or dark choice from the same sources
// as the main window (here KDE's colour scheme file; the settings portal is
// the follower's own test) and repaint at once when it changes.
#include "WidgetsFixture.h"

#include "CleanupWidgetView.h"
#include "DownloadRow.h"
#include "LatestDownloadsView.h"
#include "OneLineLabel.h"
#include "shared/ColorSchemeFollower.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

class WidgetColorScheme : public WidgetsFixture
{
protected:
    // The colour of the surface between the content and the edge.
    static QColor surfaceColor(WidgetView &view)
    {
        return view.grab().toImage().pixelColor(kWidgetPadding / 2 + 4, view.height() / 2);
    }

    static QColor textColor(const QWidget *label) { return label->palette().color(QPalette::WindowText); }

    // Every colour the views derive from the palette, read back as a user
    // sees them.
    static void expectColorsOf(const QPalette &palette, CleanupWidgetView &cleanup, LatestDownloadsView &list,
                               LatestDownloadsView &empty)
    {
        const QColor secondary = secondaryColor(palette);
        EXPECT_EQ(textColor(cleanup.freedText()), secondary);
        EXPECT_EQ(textColor(cleanup.totals()), secondary);
        EXPECT_EQ(textColor(cleanup.reclaimable()), palette.color(QPalette::WindowText));
        ASSERT_FALSE(list.rows().isEmpty());
        for (const DownloadRow *row : list.rows())
            EXPECT_EQ(textColor(row->findChildren<OneLineLabel *>().last()), secondary);
        ASSERT_TRUE(empty.emptyText());
        EXPECT_EQ(textColor(empty.emptyText()), secondary);
        const auto titles = list.findChildren<QLabel *>();
        const auto title = std::find_if(titles.begin(), titles.end(),
                                        [](QLabel *l) { return l->text() == QStringLiteral("Latest Downloads"); });
        ASSERT_NE(title, titles.end());
        EXPECT_EQ(textColor(*title), tintColor(palette));
        const QColor surface = surfaceColor(cleanup);
        EXPECT_EQ(surface.lightness() < 128, palette.color(QPalette::Window).lightness() < 128) << surface.name().toStdString();
    }

    // Open windows take a new application palette on their next turn of the
    // event loop.
    static bool windowsTake(const QPalette &palette, const QList<QWidget *> &windows)
    {
        return QTest::qWaitFor([&] {
            return std::all_of(windows.cbegin(), windows.cend(), [&](const QWidget *window) {
                return window->palette().color(QPalette::Window) == palette.color(QPalette::Window);
            });
        });
    }

    static void save(WidgetView &view, const QString &name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(view.grab().save(folder + QStringLiteral("/widget-") + name + QStringLiteral(".png")));
    }
};

TEST_F(WidgetColorScheme, KdesDarkSchemeTurnsOpenWidgetsDarkAndBack)
{
    const QPalette light = QApplication::palette();
    ASSERT_GE(light.color(QPalette::Window).lightness(), 128) << "the tests start from a light palette";
    CleanupWidgetView cleanup;
    cleanup.showEntry(entry(record(3)));
    LatestDownloadsView list(WidgetFamily::medium);
    list.showEntry(entry(record(3)));
    LatestDownloadsView empty(WidgetFamily::medium);
    empty.showEntry(entry(SharedData::empty()));
    const QList<QWidget *> windows{&cleanup, &list, &empty};
    for (QWidget *view : windows)
        view->show();
    expectColorsOf(light, cleanup, list, empty);

    QTemporaryDir kde;
    ASSERT_TRUE(kde.isValid());
    const QString darkGlobals = kde.filePath(QStringLiteral("kdeglobals"));
    QFile file(darkGlobals);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Colors:Window]\nBackgroundNormal=32,35,38\n");
    file.close();
    {
        const ColorSchemeFollower follower(QDBusConnection(QStringLiteral("no bus")), darkGlobals);
        ASSERT_EQ(follower.scheme(), ColorScheme::dark);
        ASSERT_TRUE(windowsTake(QApplication::palette(), windows));
        expectColorsOf(QApplication::palette(), cleanup, list, empty);
        save(cleanup, QStringLiteral("cleanup-small-dark"));
        save(list, QStringLiteral("downloads-medium-dark"));
        save(empty, QStringLiteral("downloads-medium-empty-dark"));
    }
    // The follower gone, the platform's light palette is back, also in the
    // colours the views derived from the dark one.
    ASSERT_TRUE(windowsTake(light, windows));
    expectColorsOf(light, cleanup, list, empty);
}

} // namespace
