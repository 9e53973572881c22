#include "Vantrello/platform/DataFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

namespace {

constexpr QFileDevice::Permissions kFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool pathIsTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString dataFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vantrello");
}

bool writeFileAtomically(const QString &path, const QByteArray &contents, int *error)
{
    // Taken right after the call that failed, before cleaning up changes it.
    const auto fail = [error] {
        if (error)
            *error = errno;
        return false;
    };
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!info.dir().exists()) {
        // Only the last folder is ours to restrict; its parents (~/.config,
        // ~/.local/share) are shared with every other program.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        if (!QDir().mkdir(folder, kFolderPermissions) && !QFileInfo(folder).isDir())
            return fail();
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    // A file that already existed would otherwise pass its mode on.
    file.setPermissions(kFilePermissions);
    // QSaveFile::commit() can miss a short write and replace the file with a
    // truncated one, so the write is checked through to the file first.
    if (file.write(contents) != contents.size() || !file.flush()) {
        fail();
        file.cancelWriting();
        return false;
    }
    return file.commit() || fail();
}

bool keepAside(const QString &path)
{
    if (!pathIsTaken(path))
        return true;
    const QString base = path + QStringLiteral(".corrupt");
    QString aside = base;
    for (int suffix = 1; pathIsTaken(aside); ++suffix)
        aside = base + QLatin1Char('.') + QString::number(suffix);
    // QFile::rename never replaces an existing file, so a name taken in the
    // meantime makes it fail rather than lose that file.
    return QFile::rename(path, aside);
}
