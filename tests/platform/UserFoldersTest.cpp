/*
 * Checks where the home folder and the user's named folders are found, with and without a
 * user-dirs.dirs file. The fixture gives each test a fresh temporary home, so a configuration
 * written by one is not there for the next.
 */
#include "Vantrello/platform/UserFolders.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

class UserFoldersTest : public ::testing::Test
{
protected:
    // A failed ASSERT here leaves only this helper, not the calling test. The file is closed as
    // the helper returns, so its contents are on disk before any lookup.
    void writeUserDirs(const QByteArray &contents)
    {
        QFile file(m_home.mkdir(QStringLiteral(".config")) + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    // Cleaned so that a trailing slash in the temporary path can't upset the comparisons.
    QString home() const { return QDir::cleanPath(m_home.path()); }

    TempHome m_home;
};

TEST_F(UserFoldersTest, HomeIsTheHomeVariableWithoutTrailingSlash)
{
    EXPECT_EQ(homePath(), home());
    qputenv("HOME", QFile::encodeName(m_home.path() + QStringLiteral("/"))); // TempHome restores it
    EXPECT_EQ(homePath(), home());
    EXPECT_FALSE(homePath().endsWith(QLatin1Char('/')));
}

TEST_F(UserFoldersTest, FoldersFollowUserDirs)
{
    // The literal is split after \xa9 because a hex escape takes in every hex digit that follows,
    // and the "c" of "chargements" is one.
    writeUserDirs("# written by xdg-user-dirs-update\n"
                  "XDG_DESKTOP_DIR=\"$HOME/Desk top\"\n"
                  "XDG_DOWNLOAD_DIR=\"$HOME/T\xc3\xa9l\xc3\xa9" "chargements\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/\"\n"
                  "XDG_MUSIC_DIR=\"$HOME\"\n"
                  "XDG_PICTURES_DIR=\"$HOME/Media/Pictures/\"\n"
                  "XDG_VIDEOS_DIR=\"/srv/shared/videos\"\n");

    struct Case
    {
        UserFolder folder;
        QString expected; // empty: no such folder
    };
    const Case cases[] = {
        {UserFolder::Desktop, home() + QStringLiteral("/Desk top")},
        {UserFolder::Downloads, home() + QStringLiteral("/T\u00e9l\u00e9chargements")},
        // Set to the home folder itself, which is never that folder.
        {UserFolder::Documents, QString()},
        {UserFolder::Music, QString()},
        {UserFolder::Pictures, home() + QStringLiteral("/Media/Pictures")},
        {UserFolder::Videos, QStringLiteral("/srv/shared/videos")},
    };
    for (const Case &c : cases) {
        // Names the failing case by its enum number.
        SCOPED_TRACE(int(c.folder));
        EXPECT_EQ(userFolderPath(c.folder), c.expected);
    }
}

// No user-dirs.dirs is written here, so the folder names come from the fallback.
TEST_F(UserFoldersTest, UnconfiguredFoldersUseTheUsualNames)
{
    const QString downloads = userFolderPath(UserFolder::Downloads);
    EXPECT_EQ(downloads, home() + QStringLiteral("/Downloads"));
    EXPECT_EQ(userFolderPath(UserFolder::Videos), home() + QStringLiteral("/Videos"));
    EXPECT_EQ(userFolderPath(UserFolder::Desktop), home() + QStringLiteral("/Desktop"));
}

} // namespace
