/*
 * Writes the desktop entry that starts the program, and decides whether its Exec line names the
 * binary itself or a symbolic link to it. registerLauncherEntry first settles that path, with
 * placeLink making the link where one is needed, then launcherEntryText puts it into the template
 * and the result is written atomically. The link is made before the entry that names it, so a
 * failure there leaves the existing entry untouched.
 */
#include "Vantrello/platform/LauncherEntry.h"

#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// Whether xdg-open's generic mode runs the path as written on an Exec line:
// it neither reads quotes nor turns "%%" back into "%".
bool genericModeRuns(const QString &path)
{
    return !needsExecQuoting(path) && !path.contains(u'%');
}

QString launcherLinkPath()
{
    return dataFolderPath() + QStringLiteral("/launcher/vantrello");
}

// Points the link at `binary`, replacing an earlier link in one step.
std::optional<QString> placeLink(const QString &link, const QString &binary)
{
    const QString folder = QFileInfo(link).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder “%1” can't be created.").arg(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // symlink() fails on a name that exists, so a leftover from an interrupted run is removed
    // first; rename() then replaces the old link with no moment without one.
    const QByteArray next = QFile::encodeName(link + QStringLiteral(".new"));
    ::unlink(next.constData());
    if (::symlink(QFile::encodeName(binary).constData(), next.constData()) != 0
        || ::rename(next.constData(), QFile::encodeName(link).constData()) != 0) {
        // Read before the unlink below, which may set errno itself.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(next.constData());
        return why;
    }
    return std::nullopt;
}

} // namespace

QString launcherEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/applications/vantrello.desktop");
}

QString launcherEntryText(const QString &entryTemplate, const QString &program)
{
    QStringList lines = entryTemplate.split(u'\n');
    for (QString &line : lines) {
        // Applies to each line that starts this way, in whichever group it stands; "TryExec="
        // doesn't match, and other lines pass through unchanged.
        if (line.startsWith(QLatin1String("Exec=")))
            line = QStringLiteral("Exec=") + desktopEntryExecArgument(program) + QStringLiteral(" %u");
    }
    return lines.join(u'\n');
}

std::optional<QString> registerLauncherEntry(const QString &entryTemplate, const QString &binary)
{
    // A line break in the path would end the Exec value early and turn the rest into a line of its
    // own.
    if (binary.isEmpty() || binary.contains(u'\n') || binary.contains(u'\r'))
        return QStringLiteral("The program's location can't be written into a launcher entry.");
    QString program = binary;
    const QString link = launcherLinkPath();
    if (!genericModeRuns(binary)) {
        if (const std::optional<QString> failed = placeLink(link, binary))
            return failed;
        program = link;
    } else if (QFileInfo(link).isSymLink()) {
        // isSymLink looks at the link itself, so one whose target is gone is removed too.
        QFile::remove(link);
    }
    const QString path = launcherEntryPath();
    int error = 0;
    if (!writeFileAtomically(path, launcherEntryText(entryTemplate, program).toUtf8(), &error))
        return QString::fromLocal8Bit(std::strerror(error));
    return std::nullopt;
}
