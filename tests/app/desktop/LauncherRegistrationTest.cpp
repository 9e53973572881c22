// "vantrello --register-launcher", as the run script calls it: the built
// program writes the user's launcher entry for itself, without a display.
#include "Vantrello/platform/LauncherEntry.h"

#include "support/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(LauncherRegistration, TheProgramWritesItsEntryForItself)
{
    TempHome home;
    QProcess run;
    // The environment is a snapshot, taken after the temporary home is set up, so the child starts
    // with the same one that launcherEntryPath() is called under below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Removed as well, since an inherited "offscreen" would let the program start without a
    // display for the wrong reason.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    run.setProcessEnvironment(environment);
    // Merged, so the failure message below also shows what went to standard error.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(VANTRELLO_BINARY), {QStringLiteral("--register-launcher")});
    ASSERT_TRUE(run.waitForFinished(60'000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();

    QFile entry(launcherEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    QFile source(QStringLiteral(VANTRELLO_SOURCE_DIR "/Vantrello/app/vantrello.desktop"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Links in the path are resolved, as the entry is expected to name the real file.
    const QString binary = QFileInfo(QStringLiteral(VANTRELLO_BINARY)).canonicalFilePath();
    EXPECT_EQ(text, launcherEntryText(QString::fromUtf8(source.readAll()), binary));
    // The line breaks on both sides make this match a whole line.
    EXPECT_TRUE(text.contains(QStringLiteral("\nMimeType=x-scheme-handler/vantrello;\n")));
}

} // namespace
