// The main window with its toolbar, sidebar, a file page with two files
// chosen (so the selection bar shows) and the inspector, then with one file
// chosen (the inspector's buttons), under Breeze and Adwaita, light and dark
// as the desktop sets them, written as PNGs to the folder
// $VANTRELLO_SCREENSHOTS names (main-window-<theme>-<light|dark>[-one].png).

#include "Vantrello/app/library/SelectionBar.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "shared/ColorSchemeFollower.h"
#include "app/WindowFixture.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>

namespace {

class ThemeScreenshots : public WindowFixture
{
protected:
    void destroyViews() override { m_window.reset(); }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(ThemeScreenshots, MainWindowUnderBreezeAndAdwaitaLightAndDark)
{
    const QString folder = qEnvironmentVariable("VANTRELLO_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "VANTRELLO_SCREENSHOTS names no folder";
    ASSERT_TRUE(QDir().mkpath(folder));
    makeLibrary({{"Documents/Tax return 2025.pdf", FileCategory::documents},
                 {"Documents/Lease agreement.pdf", FileCategory::documents, 3},
                 {"Documents/notes.txt", FileCategory::documents, 40},
                 {"Documents/budget.xlsx", FileCategory::documents, 90}});
    m_app->setSidebar(SidebarItem::ofCategory(FileCategory::documents));
    const QString one = m_home.filePath(QStringLiteral("Documents/notes.txt"));
    const QString other = m_home.filePath(QStringLiteral("Documents/Tax return 2025.pdf"));
    m_window = std::make_unique<MainWindow>(*m_store, *m_app);
    m_window->show();
    m_app->setShowInspector(true);
    ASSERT_TRUE(m_window->inspector()->isVisible());
    // Chosen once the page lists them: a selection is kept to what the
    // page shows.
    ASSERT_TRUE(drawnWithPictures(m_window.get()));
    m_app->setSelection({one, other});
    const auto *bar = m_window->findChild<SelectionBar *>();
    ASSERT_TRUE(waitFor([&] { return bar && bar->isVisible(); }));

    // The desktop's dark choice as KDE writes it; no portal on this bus.
    QTemporaryDir kde;
    ASSERT_TRUE(kde.isValid());
    const QString darkGlobals = kde.filePath(QStringLiteral("kdeglobals"));
    QFile file(darkGlobals);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Colors:Window]\nBackgroundNormal=32,35,38\n");
    file.close();

    const QString savedTheme = QIcon::themeName();
    for (const QString &theme : {QStringLiteral("breeze"), QStringLiteral("Adwaita")}) {
        QIcon::setThemeName(theme);
        for (const bool dark : {false, true}) {
            std::unique_ptr<ColorSchemeFollower> follower;
            if (dark)
                follower = std::make_unique<ColorSchemeFollower>(QDBusConnection(QStringLiteral("no bus")), darkGlobals);
            for (const bool both : {true, false}) {
                m_app->setSelection(both ? QSet<QString>{one, other} : QSet<QString>{one});
                ASSERT_TRUE(drawnWithPictures(m_window.get()));
                const QString path = folder + QStringLiteral("/main-window-%1-%2%3.png")
                                                  .arg(theme.toLower(), dark ? "dark" : "light", both ? "" : "-one");
                EXPECT_TRUE(m_window->grab().save(path)) << path.toStdString();
            }
        }
    }
    QIcon::setThemeName(savedTheme);
}

} // namespace
