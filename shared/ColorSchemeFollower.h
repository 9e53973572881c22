#pragma once

#include "Vantrello/platform/DesktopColorScheme.h"

#include <QObject>
#include <QPalette>
#include <QString>

class AppearancePortal;

// A complete dark palette for the Fusion style: every role of every colour
// group.
QPalette darkColorPalette();

// Light or dark windows as the desktop asks: the settings portal's choice,
// else KDE's colour scheme, else the platform theme's own palette. Dark
// gives the Fusion style with darkColorPalette(); light keeps the platform's
// palette when it is light and gives Fusion's light one when it is not.
// Applied to the whole application, so that open windows and the symbols
// drawn in the palette's colours follow a change at once. Main thread; one
// per application.
class ColorSchemeFollower : public QObject
{
    Q_OBJECT

public:
    // Reads `kdeGlobals` now (a small file) and the portal on `bus` without
    // waiting; the portal's answer, when it comes, overrides the file.
    ColorSchemeFollower(QDBusConnection bus, const QString &kdeGlobals, QObject *parent = nullptr);
    // Gives the application its platform style and palette back.
    ~ColorSchemeFollower() override;

    // The scheme in force: light or dark, or noPreference where the
    // platform's palette is kept.
    ColorScheme scheme() const;

private:
    void setPortalScheme(ColorScheme scheme);
    void apply();

    ColorScheme m_portal = ColorScheme::noPreference;
    ColorScheme m_kde = ColorScheme::noPreference;
    ColorScheme m_applied = ColorScheme::noPreference;
    QString m_platformStyle;
    QPalette m_platformPalette;
};
