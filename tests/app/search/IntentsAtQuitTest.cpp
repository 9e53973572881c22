// Quitting while other programs flood the intents with calls: the thread
// that receives them ends before what it hands the calls to goes, and the
// program ends normally.
#include "Vantrello/app/search/IntentsAdaptor.h"

#include "support/PrivateBus.h"
#include "support/TempHome.h"

#include "Vantrello/platform/Defaults.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Starts the real program on a private bus three times, as the moment at which the quit meets the
// calls differs from run to run. Each run waits for the service, sends 500 calls, asks for the
// quit through standard input and then looks at how the process ended.
TEST(IntentsAtQuitTest, AQuitInTheMiddleOfAFloodOfCallsEndsTheProgramNormally)
{
    TempHome home;
    const QString documents = home.mkdir(QStringLiteral("Documents"));
    for (int i = 0; i < 50; ++i)
        home.createFile(QStringLiteral("Documents/bill %1.pdf").arg(i), "a bill");
    {
        // Past the welcome sheet, which a quit would wait for.
        Defaults defaults(home.filePath(QStringLiteral(".config/Vantrello/defaults.json")));
        // The block closes before the program starts, so this object is gone by the time the
        // program uses the same file.
        defaults.setValue(QStringLiteral("roots"), QJsonArray{documents});
        defaults.setValue(QStringLiteral("onboarded"), true);
    }
    PrivateBus bus({QStringLiteral("quit-flood")});
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program finds the private bus through its environment, while the test connects to it by
    // address.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QDBusConnection caller = QDBusConnection::connectToBus(bus.address(), QStringLiteral("quit-flood"));
    QDBusMessage message =
        QDBusMessage::createMethodCall(IntentsAdaptor::serviceName(), IntentsAdaptor::objectPath(),
                                       QStringLiteral("app.vantrello.Intents"), QStringLiteral("FindFiles"));
    message.setArguments({QStringLiteral("pdfs"), 3});

    for (int run = 0; run < 3; ++run) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        program.start(QStringLiteral(VANTRELLO_TOOL_LAUNCH_QUIT_PROBE), {QStringLiteral("--quit-on-input")});
        ASSERT_TRUE(program.waitForStarted());
        // Calls sent before the service has its name on the bus would not reach the program.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return caller.interface()->isServiceRegistered(IntentsAdaptor::serviceName()).value(); }, 60'000))
            << "run " << run;
        std::vector<QDBusPendingCall> calls;
        // The calls are sent without waiting for replies, so they pile up.
        for (int i = 0; i < 500; ++i)
            calls.push_back(caller.asyncCall(message, 60'000));
        // The program is answering them (refusing the most) when it quits.
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls.back().isFinished() || calls.front().isFinished(); }, 60'000))
            << "run " << run;
        // One finished call, the first or the last, is enough to go on, so others may still be
        // waiting.
        program.write("quit\n");
        // A program that hangs while quitting fails here, after two minutes.
        ASSERT_TRUE(program.waitForFinished(120'000)) << "run " << run;
        // Checked before the exit code, which means something only after a normal exit and not
        // after a crash.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "run " << run;
        EXPECT_EQ(program.exitCode(), 0) << "run " << run;
    }
}

} // namespace
