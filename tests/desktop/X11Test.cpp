// The X11 paths on a private Xvfb display, where the machine has Xvfb.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

// Each test has a server of its own. The test process makes no connection to it: it starts probe
// programs with m_environment and judges them by the first line they print.
class X11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        // -displayfd 1: Xvfb picks a free display and writes its number.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        ASSERT_TRUE(m_server.waitForStarted());
        // Xvfb writes the number once it is ready for clients, so this also waits until the probes
        // can connect.
        ASSERT_TRUE(m_server.waitForReadyRead(20000));
        const QString display = QString::fromLatin1(m_server.readLine()).trimmed();
        ASSERT_FALSE(display.isEmpty());
        m_environment = QProcessEnvironment::systemEnvironment();
        // Xvfb prints the bare number, and DISPLAY needs a colon before it: "99" becomes ":99".
        m_environment.insert(QStringLiteral("DISPLAY"), u':' + display);
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // With the Wayland variable gone and the xcb platform forced, a probe cannot end up in the
        // session the tests are run from.
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

    void TearDown() override
    {
        // This runs after a skipped set-up too, when no server was ever started.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }

    void start(QProcess &probe, const QString &mode)
    {
        probe.setProcessEnvironment(m_environment);
        probe.start(QStringLiteral(VANTRELLO_TOOL_X11_PROBE), {mode});
        // A failed assertion leaves only this helper. The test goes on, and firstLine then gives
        // an empty string.
        ASSERT_TRUE(probe.waitForStarted());
    }

    QString firstLine(QProcess &probe)
    {
        // Silence for 20 seconds gives an empty string, which differs from both answers, "0" and
        // "1".
        return probe.waitForReadyRead(20000) ? QString::fromLatin1(probe.readLine()).trimmed() : QString();
    }

    QProcess m_server;
    QProcessEnvironment m_environment;
};

TEST_F(X11Test, TheHotKeyRegistersOnceAndIsSilentWhenTaken)
{
    QProcess holder;
    start(holder, QStringLiteral("hotkey"));
    EXPECT_EQ(firstLine(holder), QStringLiteral("1"));

    QProcess second;
    start(second, QStringLiteral("hotkey"));
    EXPECT_EQ(firstLine(second), QStringLiteral("0")); // taken by the holder
    second.closeWriteChannel();
    EXPECT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);

    // The end of its input lets the holder exit, which frees the key. The third probe may start
    // only after that exit, or it could still find the key taken.
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(10000));
    QProcess third;
    start(third, QStringLiteral("hotkey"));
    EXPECT_EQ(firstLine(third), QStringLiteral("1")); // released with its holder
    third.closeWriteChannel();
    third.waitForFinished(10000);
}

TEST_F(X11Test, ThePointerAndTheDragSelectionCanBeRead)
{
    QProcess probe;
    start(probe, QStringLiteral("drag"));
    EXPECT_EQ(firstLine(probe), QStringLiteral("1"));
    probe.waitForFinished(10000);
}

// Without a compositing manager the quick-search panel is masked; with one
// its corners are translucent. What decides is whether anyone holds the
// compositing manager's selection, asked anew each time.
TEST_F(X11Test, WindowsAreCompositedWhileACompositingManagerHoldsItsSelection)
{
    const auto composited = [this] {
        QProcess probe;
        start(probe, QStringLiteral("composited"));
        const QString answer = firstLine(probe);
        probe.waitForFinished(10000);
        return answer;
    };
    EXPECT_EQ(composited(), QStringLiteral("0"));
    QProcess compositor;
    start(compositor, QStringLiteral("compositor"));
    // The answer comes once the selection is held, so the next question cannot be asked too early.
    ASSERT_EQ(firstLine(compositor), QStringLiteral("1"));
    EXPECT_EQ(composited(), QStringLiteral("1"));
    compositor.closeWriteChannel();
    // The X server drops a selection when its owner's connection closes, so the exit has to be
    // complete before the last question.
    EXPECT_TRUE(compositor.waitForFinished(10000));
    EXPECT_EQ(composited(), QStringLiteral("0"));
}

} // namespace
