/*
 * Checks how the name of the default file manager is found: a mimeapps.list names the handlers for
 * folders, and the handler's desktop entry gives the name to show. The fixture builds lists and
 * entries under a temporary home and points the XDG variables there. The answer falls back to
 * "Files" when no handler leads to a usable entry. Tests add files and change variables between
 * calls, so the name has to be worked out anew each time.
 */
#include "Vantrello/platform/FileManager.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

// A home whose system folders are its own, so the machine's lists and
// entries never answer.
class FileManagerName : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setVar("XDG_DATA_DIRS", m_home.filePath(QStringLiteral("system/share")));
        setVar("XDG_CONFIG_DIRS", m_home.filePath(QStringLiteral("system/xdg")));
        // An empty value unsets the variable, so the desktop running the tests has no say.
        setVar("XDG_CURRENT_DESKTOP", {});
    }
    void TearDown() override
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            // A null value marks a variable that was not set before; it has to be removed again,
            // not left as an empty string.
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }
    void setVar(const QByteArray &name, const QString &value)
    {
        // Only the first change saves the old value. Setting the same variable again in a test
        // would otherwise save the fixture's value and restore that.
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isEmpty())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value.toUtf8());
    }
    void entry(const QString &folder, const QString &id, const QByteArray &name)
    {
        // The action group's "New Window" stands first and Name[de] follows the plain name, so a
        // reader that takes just any Name line would give the wrong one.
        m_home.createFile(folder + QStringLiteral("/applications/") + id,
                          "[Desktop Action new]\nName=New Window\n\n[Desktop Entry]\nType=Application\nName=" + name
                              + "\nName[de]=Dateien\nExec=fm %U\nMimeType=inode/directory;\n");
    }
    void list(const QString &path, const QByteArray &handlers)
    {
        // Only [Default Applications] may answer; other.desktop, listed earlier as an added
        // association, is a decoy.
        m_home.createFile(path, "[Added Associations]\ninode/directory=other.desktop;\n\n[Default Applications]\n"
                                "text/plain=editor.desktop\ninode/directory="
                                    + handlers + "\n");
    }

    TempHome m_home;
    QMap<QByteArray, QByteArray> m_saved;
};

TEST_F(FileManagerName, IsFilesWhenNoDefaultIsKnown)
{
    EXPECT_EQ(readFileManagerName(), QStringLiteral("Files"));
    // A default whose entry is not installed names nothing either.
    list(QStringLiteral(".config/mimeapps.list"), "org.kde.dolphin.desktop;");
    EXPECT_EQ(readFileManagerName(), QStringLiteral("Files"));
}

TEST_F(FileManagerName, IsTheNameOfTheDefaultFolderHandler)
{
    entry(QStringLiteral("system/share"), QStringLiteral("org.kde.dolphin.desktop"), "Dolphin");
    entry(QStringLiteral("system/share"), QStringLiteral("org.gnome.Nautilus.desktop"), "Files");
    // Replacing the dash puts the entry at kde4/konqueror.desktop, in a folder below applications.
    entry(QStringLiteral(".local/share"), QStringLiteral("kde4-konqueror.desktop").replace(u'-', u'/'), "Konqueror");

    // The system's desktop-specific list, as KDE installs it.
    list(QStringLiteral("system/share/applications/kde-mimeapps.list"), "org.kde.dolphin.desktop;");
    list(QStringLiteral("system/share/applications/mimeapps.list"), "org.gnome.Nautilus.desktop;");
    EXPECT_EQ(readFileManagerName(), QStringLiteral("Files"));
    // With the desktop known, kde-mimeapps.list goes ahead of the plain mimeapps.list beside it.
    setVar("XDG_CURRENT_DESKTOP", QStringLiteral("KDE"));
    EXPECT_EQ(readFileManagerName(), QStringLiteral("Dolphin"));

    // The user's own choice comes first; an uninstalled first choice gives
    // way to the next one on its line; "a-b.desktop" may live in "a/b.desktop".
    list(QStringLiteral(".config/mimeapps.list"), "gone.desktop;kde4-konqueror.desktop;");
    EXPECT_EQ(readFileManagerName(), QStringLiteral("Konqueror"));
}

TEST_F(FileManagerName, OddEntriesNameNothing)
{
    list(QStringLiteral(".config/mimeapps.list"), "../../../etc/passwd;");
    EXPECT_EQ(readFileManagerName(), QStringLiteral("Files"));
    entry(QStringLiteral(".local/share"), QStringLiteral("long.desktop"), QByteArray(300, 'x'));
    list(QStringLiteral(".config/mimeapps.list"), "long.desktop");
    EXPECT_EQ(readFileManagerName(), QStringLiteral("Files"));
}

} // namespace
