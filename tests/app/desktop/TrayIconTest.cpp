// The tray icon of a program that started before the desktop's tray: a
// StatusNotifier watcher of the test's own comes onto a private session bus
// later, as a panel does at login, and the icon appears then.

#include "Vantrello/app/desktop/TrayIcon.h"

#include "Vantrello/app/shell/AppIcon.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/desktop/TrayWatch.h"
#include "store/StoreFixture.h"
#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

// The watcher's side that matters here: whether a host is registered, and
// the signal when one registers.
class FakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)

public:
    bool hostRegistered() const
    {
        ++m_reads;
        return m_host;
    }
    void registerHost()
    {
        m_host = true;
        Q_EMIT StatusNotifierHostRegistered();
    }

    bool m_host = false;
    mutable int m_reads = 0; // times the program asked

Q_SIGNALS:
    void StatusNotifierHostRegistered();
};

class TrayIconTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        if (m_bus.address().isEmpty())
            GTEST_SKIP() << "no dbus-daemon";
        m_app = std::make_unique<AppState>(*m_defaults);
        m_program = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_bus.address(), "tray-program"));
        m_panel = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_bus.address(), "tray-panel"));
        ASSERT_TRUE(m_program->isConnected());
        ASSERT_TRUE(m_panel->isConnected());
        makeStore();
    }

    void TearDown() override
    {
        m_icon.reset();
        m_program.reset();
        m_panel.reset();
        StoreFixture::TearDown();
    }

    // The panel comes up: its watcher object, then its name on the bus.
    void startPanel(bool hostAlready)
    {
        m_watcher.m_host = hostAlready;
        m_watcher.m_reads = 0;
        ASSERT_TRUE(m_panel->registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
                                            QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(m_panel->registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    }

    PrivateBus m_bus{{QStringLiteral("tray-program"), QStringLiteral("tray-panel")}};
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<QDBusConnection> m_program;
    std::unique_ptr<QDBusConnection> m_panel;
    FakeWatcher m_watcher;
    std::unique_ptr<TrayIcon> m_icon;
};

TEST_F(TrayIconTest, ATrayThatComesLaterGetsTheIcon)
{
    // How the panel comes: with its host already registered when its
    // watcher appears, or registering the host a moment after.
    for (const bool hostAlready : {true, false}) {
        SCOPED_TRACE(hostAlready ? "host with the watcher" : "host after the watcher");
        auto *watch = new TrayWatch(*m_program);
        QSignalSpy appeared(watch, &TrayWatch::trayAppeared);
        m_icon = std::make_unique<TrayIcon>(*m_store, *m_app, watch, nullptr);
        EXPECT_EQ(m_icon->trayIcon(), nullptr);

        startPanel(hostAlready);
        if (!hostAlready) {
            // A watcher without a host is no tray yet: once the program
            // has asked and its answer is back, still no icon.
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_watcher.m_reads > 0; }));
            const QDBusMessage ping = QDBusMessage::createMethodCall(m_panel->baseService(), QStringLiteral("/"),
                                                                     QStringLiteral("org.freedesktop.DBus.Peer"),
                                                                     QStringLiteral("Ping"));
            EXPECT_EQ(m_program->call(ping).type(), QDBusMessage::ReplyMessage);
            QCoreApplication::processEvents();
            EXPECT_TRUE(appeared.isEmpty());
            EXPECT_EQ(m_icon->trayIcon(), nullptr);
            m_watcher.registerHost();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_icon->trayIcon() != nullptr; }));
        EXPECT_EQ(appeared.size(), 1);
        EXPECT_TRUE(m_icon->trayIcon()->isVisible());
        EXPECT_EQ(m_icon->trayIcon()->toolTip(), QStringLiteral("Vantrello"));
        EXPECT_EQ(m_icon->trayIcon()->icon().pixmap(32, 32).toImage(), appIcon().pixmap(32, 32).toImage());

        m_icon.reset();
        m_panel->unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_panel->unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }
}

TEST_F(TrayIconTest, ATrayAlreadyThereGetsTheIconAtOnce)
{
    startPanel(true);
    auto *watch = new TrayWatch(*m_program);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->trayPresent(); }));
    m_icon = std::make_unique<TrayIcon>(*m_store, *m_app, watch, nullptr);
    ASSERT_TRUE(m_icon->trayIcon());
    EXPECT_TRUE(m_icon->trayIcon()->isVisible());
    // A right click opens the menu, which the tray shows itself.
    const QMenu *menu = m_icon->trayIcon()->contextMenu();
    ASSERT_TRUE(menu);
    QStringList titles;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            titles.append(action->text());
    }
    EXPECT_EQ(titles, (QStringList{"Open Vantrello", "Quick Search", "Shelf", "Quit"}));
    EXPECT_EQ(m_icon->trayIcon()->icon().actualSize(QSize(20, 28)), QSize(20, 20));
}

} // namespace

#include "TrayIconTest.moc"
