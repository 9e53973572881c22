// Quitting right after the launch: what the launch set off on other threads
// (loading fonts and image plugins, settling earlier operations, the first
// scan) is finished or dropped before the application object goes, and the
// program ends normally, with a setting changed right before the quit in
// the settings file.
#include "support/TempHome.h"

#include "Vantrello/platform/Defaults.h"

#include <QJsonArray>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(QuitAtLaunchTest, AQuitInTheFirstTurnEndsTheProgramNormally)
{
    TempHome home;
    const QString settings = home.filePath(QStringLiteral(".config/Vantrello/defaults.json"));
    const QString documents = home.mkdir(QStringLiteral("Documents"));
    for (int i = 0; i < 50; ++i)
        home.createFile(QStringLiteral("Documents/note %1.md").arg(i), "a note");
    {
        Defaults defaults(settings);
        defaults.setValue(QStringLiteral("roots"), QJsonArray{documents});
        defaults.setValue(QStringLiteral("onboarded"), true);
    }
    // The fault showed on every run; a few runs also meet the launch's work
    // at different points.
    for (int run = 0; run < 3; ++run) {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        const int tileSize = 150 + run;
        program.start(QStringLiteral(VANTRELLO_TOOL_LAUNCH_QUIT_PROBE), {QString::number(tileSize)});
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(program.waitForFinished(120'000)) << "run " << run;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "run " << run;
        EXPECT_EQ(program.exitCode(), 0) << "run " << run;
        EXPECT_EQ(Defaults(settings).integerValue(QStringLiteral("tileSize"), 0), tileSize) << "run " << run;
    }
}

} // namespace
