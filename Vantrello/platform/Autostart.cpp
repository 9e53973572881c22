/*
 * Switches start at login on and off through one desktop entry file. The file itself is the only
 * state: no setting is kept beside it, so asking, writing and removing all go through the same
 * path and can't disagree about where it lies.
 */
#include "Vantrello/platform/Autostart.h"

#include "Vantrello/platform/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString autostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/vantrello.desktop");
}

bool isAutostartEnabled()
{
    const QFileInfo info(autostartEntryPath());
    // Both tests follow links: a link to a regular file counts as enabled, a dangling one doesn't.
    return info.exists() && info.isFile();
}

QString autostartEntryText(const QString &binary)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vantrello\n"
                          "Comment=Find, sort and clean up the files in your folders\n"
                          "Exec=%1\n"
                          "Icon=system-file-manager\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(desktopEntryExecArgument(binary));
}

std::optional<QString> setAutostartEnabled(bool enabled)
{
    const QString path = autostartEntryPath();
    if (!enabled) {
        const QFileInfo info(path);
        // A dangling link fails exists() but is still removed; with nothing there, switching off
        // succeeds.
        if (!info.exists() && !info.isSymLink())
            return std::nullopt;
        QFile file(path);
        if (!file.remove())
            return file.errorString();
        return std::nullopt;
    }
    const QString binary = QCoreApplication::applicationFilePath();
    // A line break would end the Exec line early and turn the rest of the path into a line of its
    // own.
    if (binary.isEmpty() || binary.contains(QLatin1Char('\n')) || binary.contains(QLatin1Char('\r')))
        return QStringLiteral("The program's location can't be written into a login item.");
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder “%1” can't be created.").arg(folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(autostartEntryText(binary).toUtf8());
    // A failed write above surfaces here: QSaveFile remembers it, and commit() then leaves any
    // earlier entry untouched.
    if (!file.commit())
        return file.errorString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return std::nullopt;
}
