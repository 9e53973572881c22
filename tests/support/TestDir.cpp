/*
 * Builds fixture files, folders and attributes from paths relative to one temporary folder, and
 * reads results back in forms that tests can compare directly.
 */
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

TestDir::TestDir() = default;

QString TestDir::filePath(const QString &relative) const
{
    return m_dir.filePath(relative);
}

QString TestDir::createFile(const QString &relative, const QByteArray &bytes, const QDateTime &mtime)
{
    const QString path = filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
        file.close();
    }
    // Set after closing, since writing the contents would update the modification time again.
    if (mtime.isValid()) {
        const qint64 ms = mtime.toMSecsSinceEpoch();
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = ms / 1000;
        // The remainder in milliseconds becomes nanoseconds: 1500 ms gives 1 s and 500,000,000 ns.
        times[0].tv_nsec = times[1].tv_nsec = (ms % 1000) * 1000000;
        utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    }
    return path;
}

QString TestDir::createDir(const QString &relative)
{
    const QString path = filePath(relative);
    QDir().mkpath(path);
    return path;
}

bool TestDir::setXattr(const QString &relative, const QByteArray &name, const QByteArray &value)
{
    // Flags of 0 create the attribute or replace an existing one.
    return setxattr(QFile::encodeName(filePath(relative)).constData(), name.constData(),
                    value.constData(), size_t(value.size()), 0) == 0;
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList folderEntries(const QString &folder)
{
    // System adds entries such as sockets and broken symbolic links; sorting by name gives tests a
    // stable order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
