/*
 * Checks how the program registers itself as the handler of its links, from quoting one Exec
 * argument up to a real xdg-open run. The shipped desktop file is the template;
 * launcherEntryText() fills in the program's path and registerLauncherEntry() writes the result
 * under the user's data folder. Paths that need quoting are run through a symbolic link, which a
 * later registration with a plain path removes. The tests depend on HOME and XDG_DATA_HOME, which
 * belong to the whole process, so a test that changes them must put them back.
 */
#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/DesktopEntry.h"
#include "Vantrello/platform/LauncherEntry.h"

#include "support/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(DesktopEntryExec, QuotesOnlyWhereTheRulesRequire)
{
    // Two layers of escaping meet here. Inside quotes a double quote, dollar, backtick or
    // backslash gets a backslash, then the desktop file's string rules double each backslash: a
    // dollar is written with two before it, and one backslash becomes four. Tab and newline need
    // only the second layer, so they have a single backslash. A percent sign is doubled with or
    // without quotes, as it would otherwise begin a field code.
    const QList<std::pair<QString, QString>> cases = {
        {"/opt/vantrello/bin/vantrello", "/opt/vantrello/bin/vantrello"},
        {"/home/me/src/vantrello-1.0_x+y=z,@:!/vantrello", "/home/me/src/vantrello-1.0_x+y=z,@:!/vantrello"},
        {"/odd%Fdir/helper", "/odd%%Fdir/helper"},
        {"/with space", "\"/with space\""},
        {"/tab\there", "\"/tab\\there\""},
        {"/it's", "\"/it's\""},
        {"/home/~me/(x)|y&z;a<b>c*d?e#f", "\"/home/~me/(x)|y&z;a<b>c*d?e#f\""},
        {"/q\"uote", "\"/q\\\\\"uote\""},
        {"/dollar$HOME", "\"/dollar\\\\$HOME\""},
        {"/back`tick`", "\"/back\\\\`tick\\\\`\""},
        {"/back\\slash", "\"/back\\\\\\\\slash\""},
        {"/my apps/100%", "\"/my apps/100%%\""},
        {"/new\nline", "\"/new\\nline\""},
    };
    for (const auto &[argument, written] : cases)
        EXPECT_EQ(desktopEntryExecArgument(argument), written) << argument.toStdString();
}

// An unreadable template gives an empty string, which the text test rules out before comparing.
QString sourceTemplate()
{
    QFile file(QStringLiteral(VANTRELLO_SOURCE_DIR "/Vantrello/app/vantrello.desktop"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(LauncherEntry, KeepsTheTemplateAndRunsTheProgramWithTheLink)
{
    const QString entry = sourceTemplate();
    ASSERT_FALSE(entry.isEmpty());
    const QString text = launcherEntryText(entry, QStringLiteral("/opt/my apps/vantrello"));
    QString expected = entry;
    // The newlines on both sides make this match the whole Exec line and nothing else.
    expected.replace(QStringLiteral("\nExec=vantrello %u\n"), QStringLiteral("\nExec=\"/opt/my apps/vantrello\" %u\n"));
    EXPECT_EQ(text, expected);
    // If the template's Exec line no longer had the form replaced above, both texts could equal
    // the template and still match each other; this catches that.
    EXPECT_NE(text, entry);
}

// The entry the registration writes, made the default for the link scheme,
// is run by xdg-open in its generic mode (a desktop it does not recognise)
// with the link as the program's one argument, wherever the program lies.
class LauncherRoundTrip : public ::testing::TestWithParam<QString>
{
};

TEST_P(LauncherRoundTrip, XdgOpenInGenericModeHandsTheLinkToTheProgram)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    ASSERT_FALSE(xdgOpen.isEmpty()) << "xdg-utils is not installed";
    TempHome home;
    const QString program = home.filePath(GetParam());
    // QFile::copy makes no folders, so the program's parent must exist first.
    home.createDir(QFileInfo(GetParam()).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTRELLO_TOOL_LINK_CATCHER), program));
    // std::nullopt means the registration succeeded.
    ASSERT_EQ(registerLauncherEntry(sourceTemplate(), program), std::nullopt);
    EXPECT_EQ(launcherEntryPath(), home.filePath(QStringLiteral(".local/share/applications/vantrello.desktop")));
    home.createFile(QStringLiteral(".config/mimeapps.list"),
                    "[Default Applications]\nx-scheme-handler/vantrello=vantrello.desktop\n");

    const QString caught = home.filePath(QStringLiteral("caught"));
    // Holds percent codes, an ampersand and $HOME, which a shell or a second decoding would change
    // on the way.
    const QByteArray link = "vantrello://reveal?path=/home/me/My%20Files/a%26b.pdf&x=$HOME";
    QProcess open;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // xdg-open tells the desktop by these variables; any left over from the session running the
    // test could lead it out of generic mode. BROWSER would offer it another program for the link.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DE", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "BROWSER",
                             "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    // xdg-open takes links to graphical handlers only with a display named.
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":199"));
    // Neither folder is made, so handlers installed on the system cannot answer in place of the
    // registered one.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), home.filePath(QStringLiteral("no-system-data")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("no-system-config")));
    environment.insert(QStringLiteral("LINK_CATCHER_OUTPUT"), caught);
    open.setProcessEnvironment(environment);
    // xdg-open's error output then shows up in the message of a failed exit code.
    open.setProcessChannelMode(QProcess::MergedChannels);
    open.start(xdgOpen, {QString::fromLatin1(link)});
    ASSERT_TRUE(open.waitForFinished(30'000));
    EXPECT_EQ(open.exitCode(), 0) << open.readAll().toStdString();
    QFile output(caught);
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    // Compared byte for byte: a link that was split, decoded or expanded would differ.
    EXPECT_EQ(output.readAll(), link + '\n');
}

// One plain path, then a space, then quotes with a dollar sign, then a percent sign, which needs
// doubling but no quotes.
INSTANTIATE_TEST_SUITE_P(ProgramPaths, LauncherRoundTrip,
                         ::testing::Values(QStringLiteral("bin/vantrello"), QStringLiteral("my apps/vantrello"),
                                           QStringLiteral("odd's \"place\"/$x/vantrello"),
                                           QStringLiteral("100%/vantrello")));

TEST(LauncherEntry, QuotedPathsGoThroughALinkThatLaterPlainPathsRemove)
{
    TempHome home;
    const QString entry = sourceTemplate();
    const QString spaced = home.createFile(QStringLiteral("my apps/vantrello"), "x");
    ASSERT_EQ(registerLauncherEntry(entry, spaced), std::nullopt);
    const QString link = dataFolderPath() + QStringLiteral("/launcher/vantrello");
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), spaced);
    QFile written(launcherEntryPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The link's own path stands unquoted, which holds as long as the temporary home needs no
    // quoting itself.
    EXPECT_TRUE(written.readAll().contains("\nExec=" + link.toUtf8() + " %u\n"));
    // Closed so that the same object can be opened again after the next registration.
    written.close();

    const QString plain = home.createFile(QStringLiteral("bin/vantrello"), "x");
    ASSERT_EQ(registerLauncherEntry(entry, plain), std::nullopt);
    // isSymLink looks at the link itself; exists() would follow it and also be false for a link
    // whose target is gone.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("\nExec=" + plain.toUtf8() + " %u\n"));
}

TEST(LauncherEntry, AQuotedPathGoesThroughTheLinkAlsoWhenTheHomeFolderHasASpace)
{
    TempHome home;
    const QString spacedHome = home.createDir(QStringLiteral("Meg Smith"));
    const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME");
    // The change holds for the whole process until the old values are put back. Until then results
    // are only collected into variables; an assertion that returned early would leave the later
    // tests with this home.
    qputenv("HOME", QFile::encodeName(spacedHome));
    qputenv("XDG_DATA_HOME", QFile::encodeName(spacedHome + QStringLiteral("/.local/share")));
    const QString binary = home.createFile(QStringLiteral("Meg Smith/src/my build/vantrello"), "x");
    const std::optional<QString> failed = registerLauncherEntry(sourceTemplate(), binary);
    const QString link = spacedHome + QStringLiteral("/.local/share/Vantrello/launcher/vantrello");
    const QString target = QFileInfo(link).symLinkTarget();
    // launcherEntryPath() must be asked while the changed home is in force; the QFile keeps the
    // path for the check below.
    QFile written(launcherEntryPath());
    const QByteArray text = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    qputenv("HOME", oldHome);
    qputenv("XDG_DATA_HOME", oldData);

    ASSERT_EQ(failed, std::nullopt);
    EXPECT_EQ(written.fileName(), spacedHome + QStringLiteral("/.local/share/applications/vantrello.desktop"));
    EXPECT_EQ(target, binary);
    // Here the link's path has a space too and is quoted, yet Exec still names the link and not
    // the program.
    EXPECT_TRUE(text.contains("\nExec=\"" + link.toUtf8() + "\" %u\n")) << text.toStdString();
}

} // namespace
