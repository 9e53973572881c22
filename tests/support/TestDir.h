#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fixture folder for tests that touch the file system. Everything lives in a
// fresh temporary folder that is removed when the TestDir goes away.
class TestDir
{
public:
    TestDir();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // Absolute path of a relative one inside the fixture.
    QString filePath(const QString &relative) const;

    // Creates the file (and its parent folders) with the given contents; when
    // mtime is valid, it becomes the file's modification and access time.
    // Returns the absolute path.
    QString createFile(const QString &relative, const QByteArray &bytes = {},
                       const QDateTime &mtime = {});
    QString createDir(const QString &relative);
    // Sets an extended attribute (full name, e.g. "user.xdg.tags"); false when
    // the file system refuses.
    bool setXattr(const QString &relative, const QByteArray &name, const QByteArray &value);

private:
    QTemporaryDir m_dir;
};

// What a file holds, or "<missing>" when it cannot be read: a test's
// comparison then names the missing file instead of passing on empty data.
QByteArray fileContents(const QString &path);

// Every entry of a folder by name, hidden ones included: a test sees a
// temporary left behind.
QStringList folderEntries(const QString &folder);
