#include "Vantrello/app/desktop/TrayIcon.h"

#include "Vantrello/app/desktop/SquareIcon.h"
#include "Vantrello/app/desktop/TrayMenu.h"
#include "Vantrello/app/desktop/TrayPlacement.h"
#include "Vantrello/app/desktop/TrayPopup.h"
#include "Vantrello/app/shell/AppIcon.h"
#include "Vantrello/desktop/TrayWatch.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

TrayIcon *TrayIcon::install(LibraryStore &store, AppState &app, QObject *parent)
{
    return new TrayIcon(store, app, new TrayWatch(QDBusConnection::sessionBus()), parent);
}

TrayIcon::TrayIcon(LibraryStore &store, AppState &app, TrayWatch *watch, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_app(app)
{
    watch->setParent(this);
    // Qt's own tray support decides once, when it is first asked, whether
    // to speak to a StatusNotifier host: the icon is made only once there
    // is a tray to show it in.
    if (watch->trayPresent())
        showIcon();
    else
        connect(watch, &TrayWatch::trayAppeared, this, &TrayIcon::showIcon);
}

TrayIcon::~TrayIcon()
{
    // The icon goes before the menu it points to.
    delete m_icon;
}

void TrayIcon::showIcon()
{
    if (m_icon)
        return;
    m_icon = new QSystemTrayIcon(squareIcon(appIcon()), this);
    m_icon->setToolTip(QStringLiteral("Vantrello"));
    // The tray opens it on a right click (Context) itself.
    m_menu.reset(makeTrayMenu(TrayPopup::programActions(m_store, m_app)));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            showPopup();
    });
    m_icon->show();
}

void TrayIcon::showPopup()
{
    if (!m_popup) {
        m_popup = new TrayPopup(m_store, m_app, TrayPopup::programActions(m_store, m_app));
        m_popup->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (m_popup->isVisible()) {
        m_popup->close();
        return;
    }
    m_popup->adjustSize();
    // On the screen of the icon, or of the pointer where the tray tells no
    // place.
    const QRect icon = m_icon->geometry();
    const QPoint pointer = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(icon.isEmpty() ? pointer : icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        m_popup->move(
            trayPopupFrame(icon, pointer, m_popup->size(), screen->geometry(), screen->availableGeometry()).topLeft());
    m_popup->show();
}
