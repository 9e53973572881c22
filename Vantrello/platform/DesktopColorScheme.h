#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class QDBusMessage;
class QDBusPendingCallWatcher;
class QVariant;

// Whether the desktop asks for light or dark windows.
enum class ColorScheme {
    noPreference, // the desktop does not say (or said something unreadable)
    light,
    dark,
};

// The colour scheme of KDE's settings file `path` (~/.config/kdeglobals):
// dark when the window background ([Colors:Window] BackgroundNormal, "r,g,b")
// is dark, light when it is light; noPreference for a missing or unreadable
// file, a file over 1 MiB, or a value that is no colour.
ColorScheme kdeColorScheme(const QString &path);

// Where KDE keeps that file for this user.
QString kdeGlobalsPath();

// The freedesktop settings portal's "color-scheme" value: 0 no preference,
// 1 dark, 2 light; nothing for other numbers and other types. Values
// wrapped in variants (older portals' Read) are unwrapped.
std::optional<ColorScheme> portalColorScheme(const QVariant &value);

// The desktop's light or dark choice as the freedesktop settings portal
// (org.freedesktop.portal.Settings, "org.freedesktop.appearance"
// "color-scheme") tells it: read once without waiting for the answer, then
// followed through its SettingChanged signal. Main thread.
class AppearancePortal : public QObject
{
    Q_OBJECT

public:
    // Reads and watches the portal on `bus`; nothing is reported where the
    // bus has no portal.
    explicit AppearancePortal(QDBusConnection bus, QObject *parent = nullptr);

Q_SIGNALS:
    // The portal's answer to the first read, and every change after it;
    // values that are no colour scheme are left out.
    void colorSchemeChanged(ColorScheme scheme);

private Q_SLOTS:
    void settingChanged(const QDBusMessage &message);

private:
    void read(const QString &method);
    void readFinished(QDBusPendingCallWatcher *call, const QString &method);

    QDBusConnection m_bus;
    // A change seen before the first answer came back is the newer value.
    bool m_changed = false;
};
