/*
 * Attaches files to a new mail by starting xdg-email as a separate process, looked up afresh each
 * time, so an earlier yes from canEmailFiles() does not guarantee that a later send succeeds.
 */
#include "Vantrello/platform/EmailShare.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

QString composer()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

} // namespace

bool canEmailFiles()
{
    return !composer().isEmpty();
}

QStringList emailArguments(const QStringList &paths)
{
    QStringList arguments;
    for (const QString &path : paths)
        arguments << QStringLiteral("--attach") << path;
    return arguments;
}

bool emailFiles(const QStringList &paths)
{
    const QString program = composer();
    // An empty list is refused rather than opening a message without attachments.
    if (program.isEmpty() || paths.isEmpty())
        return false;
    // Started directly, never through a shell: a name cannot change the command.
    return QProcess::startDetached(program, emailArguments(paths));
}
