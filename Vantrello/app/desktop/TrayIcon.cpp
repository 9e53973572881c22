#include "Vantrello/app/desktop/TrayIcon.h"

#include "Vantrello/app/desktop/TrayPopup.h"
#include "Vantrello/app/shell/AppIcon.h"
#include "Vantrello/desktop/TrayWatch.h"

#include <QCursor>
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

void TrayIcon::showIcon()
{
    if (m_icon)
        return;
    m_icon = new QSystemTrayIcon(appIcon(), this);
    m_icon->setToolTip(QStringLiteral("Vantrello"));
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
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
    // The icon's place on screen, where the tray tells it; else the pointer.
    const QRect place = m_icon->geometry();
    m_popup->popUpAt(place.isValid() ? place.bottomLeft() : QCursor::pos());
}
