#include "Vantrello/app/desktop/TrayIcon.h"

#include "Vantrello/app/desktop/TrayPopup.h"
#include "Vantrello/platform/Symbols.h"

#include <QApplication>
#include <QCursor>
#include <QSystemTrayIcon>

TrayIcon *TrayIcon::install(LibraryStore &store, AppState &app, QObject *parent)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return nullptr;
    return new TrayIcon(store, app, parent);
}

TrayIcon::TrayIcon(LibraryStore &store, AppState &app, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_app(app)
    , m_icon(new QSystemTrayIcon(this))
{
    const QIcon icon = QApplication::windowIcon();
    m_icon->setIcon(icon.isNull() ? symbolIcon(QStringLiteral("tray.full")) : icon);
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
