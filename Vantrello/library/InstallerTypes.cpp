/*
 * Serves one fixed list of extensions, written without leading dots.
 */
#include "Vantrello/library/InstallerTypes.h"

const QStringList &platformInstallerExtensions()
{
    // Built on the first call; static, so the returned reference stays valid.
    static const QStringList extensions = {
        QStringLiteral("deb"),     QStringLiteral("rpm"),  QStringLiteral("appimage"), QStringLiteral("flatpakref"),
        QStringLiteral("flatpak"), QStringLiteral("snap"), QStringLiteral("run"),
    };
    return extensions;
}
