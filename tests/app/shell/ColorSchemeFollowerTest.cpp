// Light and dark windows as the desktop asks: a settings portal of the
// test's own on a private session bus, and KDE's colour scheme file in a
// temporary folder.

#include "Vantrello/app/shell/SymbolLabel.h"
#include "Vantrello/platform/Symbols.h"
#include "shared/ColorSchemeFollower.h"
#include "support/PrivateBus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The portal's Settings interface: the colour scheme it holds, the reads
// it answered, and the change signal.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint m_scheme = 0;
    int m_reads = 0;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &group, const QString &key)
    {
        ++m_reads;
        return QDBusVariant(group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme")
                                ? QVariant(m_scheme)
                                : QVariant(QString()));
    }
};

// A portal of before version 2, which has only Read (and wraps the value
// in one more variant).
class OldFakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint m_scheme = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &, const QString &)
    {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(m_scheme))));
    }
};

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

bool windowIsDark(const QWidget &window)
{
    return window.palette().color(QPalette::Window).lightness() < 128;
}

// Open windows take a new application palette on their next turn of the
// event loop.
bool windowTurns(const QWidget &window, bool dark)
{
    return QTest::qWaitFor([&] { return windowIsDark(window) == dark; });
}

// The lightness of the darkest or lightest opaque ink of a drawing.
int inkLightness(const QImage &image, const QColor &background)
{
    int farthest = background.lightness();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int lightness = image.pixelColor(x, y).lightness();
            if (std::abs(lightness - background.lightness()) > std::abs(farthest - background.lightness()))
                farthest = lightness;
        }
    }
    return farthest;
}

class ColorSchemeFollowerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (m_bus.address().isEmpty())
            GTEST_SKIP() << "no dbus-daemon";
        ASSERT_TRUE(m_folder.isValid());
        m_program = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_bus.address(), "scheme-program"));
        m_desktop = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_bus.address(), "scheme-desktop"));
        ASSERT_TRUE(m_program->isConnected());
        ASSERT_TRUE(m_desktop->isConnected());
        m_lightPalette = QApplication::palette();
        m_window.resize(100, 100);
        m_window.show();
        ASSERT_FALSE(windowIsDark(m_window));
    }

    void TearDown() override
    {
        m_follower.reset();
        m_program.reset();
        m_desktop.reset();
    }

    void startPortal(QObject *portal)
    {
        ASSERT_TRUE(m_desktop->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                              QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_desktop->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    QString kdeGlobals(const QByteArray &background)
    {
        const QString path = m_folder.filePath(QStringLiteral("kdeglobals"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Colors:Window]\nBackgroundNormal=" + background + "\n");
        return path;
    }

    // The portal's SettingChanged signal, sent from the portal's connection.
    void change(const QString &group, const QString &key, const QVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(m_desktop->send(signal));
    }

    void follow(const QString &kdeGlobals)
    {
        m_follower = std::make_unique<ColorSchemeFollower>(*m_program, kdeGlobals);
    }

    PrivateBus m_bus{{QStringLiteral("scheme-program"), QStringLiteral("scheme-desktop")}};
    QTemporaryDir m_folder;
    std::unique_ptr<QDBusConnection> m_program;
    std::unique_ptr<QDBusConnection> m_desktop;
    QPalette m_lightPalette;
    QWidget m_window;
    std::unique_ptr<ColorSchemeFollower> m_follower;
};

// The portal says dark while KDE's file says light: the portal wins once its
// answer is back, which start-up does not wait for; a switch to light then
// reaches the open window and re-colours its symbols.
TEST_F(ColorSchemeFollowerTest, StartsDarkAndFollowsTheSwitchToLightLive)
{
    FakePortal portal;
    portal.m_scheme = 1;
    startPortal(&portal);
    auto *button = new QToolButton(&m_window);
    button->setIcon(symbolIcon(QStringLiteral("folder")));
    button->setIconSize(QSize(32, 32));
    button->resize(48, 48);
    button->show();
    // A symbol shown as a picture, as headings show theirs.
    auto *label = new SymbolLabel(symbolIcon(QStringLiteral("folder")), 32, &m_window);
    label->move(60, 0);
    label->show();

    follow(kdeGlobals("239,240,241"));
    EXPECT_EQ(m_follower->scheme(), ColorScheme::light);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_follower->scheme() == ColorScheme::dark; }));
    EXPECT_EQ(portal.m_reads, 1);
    EXPECT_TRUE(windowTurns(m_window, true));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    // Every role is dark-scheme: light text on dark bases.
    const QPalette dark = QApplication::palette();
    EXPECT_GT(dark.color(QPalette::Text).lightness(), 200);
    EXPECT_LT(dark.color(QPalette::Base).lightness(), 60);
    EXPECT_LT(dark.color(QPalette::Button).lightness(), 80);
    EXPECT_GT(dark.color(QPalette::ButtonText).lightness(), 200);
    EXPECT_LT(dark.color(QPalette::ToolTipBase).lightness(), 80);
    const QColor darkBackground = dark.color(QPalette::Button);
    EXPECT_GT(inkLightness(button->grab().toImage(), darkBackground), 180);
    EXPECT_GT(inkLightness(label->pixmap().toImage(), darkBackground), 180);

    change(appearance, colorScheme, QVariant(2u));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_follower->scheme() == ColorScheme::light; }));
    EXPECT_TRUE(windowTurns(m_window, false));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), m_lightPalette.color(QPalette::Window));
    EXPECT_LT(inkLightness(button->grab().toImage(), m_lightPalette.color(QPalette::Button)), 80);
    EXPECT_LT(inkLightness(label->pixmap().toImage(), m_lightPalette.color(QPalette::Window)), 80);

    // And back to dark, live again.
    change(appearance, colorScheme, QVariant(1u));
    EXPECT_TRUE(windowTurns(m_window, true));
}

// Values that are no colour scheme change nothing; "no preference" hands
// the choice back to KDE's file.
TEST_F(ColorSchemeFollowerTest, BadValuesAreIgnoredAndNoPreferenceFallsBackToKde)
{
    FakePortal portal;
    portal.m_scheme = 2;
    startPortal(&portal);
    follow(kdeGlobals("32,35,38"));
    EXPECT_EQ(m_follower->scheme(), ColorScheme::dark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_follower->scheme() == ColorScheme::light; }));

    change(appearance, colorScheme, QVariant(7u));
    change(appearance, colorScheme, QVariant(QStringLiteral("dark")));
    change(appearance, colorScheme, QVariant(QString(1 << 20, QLatin1Char('1'))));
    change(appearance, QStringLiteral("accent-color"), QVariant(1u));
    change(QStringLiteral("org.gnome.desktop.interface"), colorScheme, QVariant(1u));
    // Each signal came before this round trip's answer.
    EXPECT_EQ(m_program->call(QDBusMessage::createMethodCall(m_desktop->baseService(), QStringLiteral("/"),
                                                             QStringLiteral("org.freedesktop.DBus.Peer"),
                                                             QStringLiteral("Ping")))
                  .type(),
              QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_follower->scheme(), ColorScheme::light);

    change(appearance, colorScheme, QVariant(0u));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_follower->scheme() == ColorScheme::dark; }));
    EXPECT_TRUE(windowTurns(m_window, true));
}

// Without a portal, KDE's file decides at once; without either, the
// platform's palette stays.
TEST_F(ColorSchemeFollowerTest, WithoutAPortalKdesSchemeOrThePlatformsPaletteHolds)
{
    follow(kdeGlobals("32,35,38"));
    EXPECT_EQ(m_follower->scheme(), ColorScheme::dark);
    EXPECT_TRUE(windowTurns(m_window, true));
    m_follower.reset();
    EXPECT_TRUE(windowTurns(m_window, false));

    follow(m_folder.filePath(QStringLiteral("missing")));
    EXPECT_EQ(m_follower->scheme(), ColorScheme::noPreference);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), m_lightPalette.color(QPalette::Window));
}

TEST_F(ColorSchemeFollowerTest, AnOlderPortalIsReadThroughRead)
{
    OldFakePortal portal;
    portal.m_scheme = 1;
    startPortal(&portal);
    follow(m_folder.filePath(QStringLiteral("missing")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_follower->scheme() == ColorScheme::dark; }));
}

} // namespace

#include "ColorSchemeFollowerTest.moc"
