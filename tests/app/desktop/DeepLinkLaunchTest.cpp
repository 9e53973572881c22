// A link given to a second launch of the real program reaches the running
// one over the single-instance hand-over and acts there.
#include "Vantrello/platform/Defaults.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class DeepLinkLaunchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        const QString runtime = m_home.mkdir(QStringLiteral(".runtime"));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_running.setProcessEnvironment(m_environment);
        m_running.start(QStringLiteral(VANTRELLO_BINARY), {});
        ASSERT_TRUE(m_running.waitForStarted());
        // Listening once its socket is there.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(runtime + QStringLiteral("/vantrello.socket")); }, 20000));
    }

    void TearDown() override
    {
        m_running.terminate();
        if (!m_running.waitForFinished(5000))
            m_running.kill();
        m_running.waitForFinished();
    }

    int launch(const QString &link)
    {
        QProcess second;
        second.setProcessEnvironment(m_environment);
        second.start(QStringLiteral(VANTRELLO_BINARY), {link});
        return second.waitForFinished(20000) ? second.exitCode() : -1;
    }

    // The shelf as the running program stored it.
    QStringList shelfItems() const
    {
        return Defaults(m_home.filePath(QStringLiteral(".config/Vantrello/defaults.json")))
            .stringListValue(QStringLiteral("shelfItems"));
    }

    TempHome m_home;
    QProcessEnvironment m_environment;
    QProcess m_running;
};

TEST_F(DeepLinkLaunchTest, AShelfLinkOfASecondLaunchParksTheCleanedPaths)
{
    const QString file = m_home.createFile(QStringLiteral("Elsewhere/a & b+c.txt"), "a");
    const QString dotted = m_home.path() + QStringLiteral("/Elsewhere/../Elsewhere/a & b+c.txt");
    const QString link = QStringLiteral("vantrello://shelf?path=") + QUrl::toPercentEncoding(dotted, "/")
                       + QStringLiteral("&path=relative.txt&path");
    EXPECT_EQ(launch(link), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shelfItems() == QStringList{file}; }, 10000)) << shelfItems().join(',').toStdString();

    // Another scheme, or the scheme in capitals, changes nothing.
    EXPECT_EQ(launch(QStringLiteral("VANTRELLO://shelf?path=/etc/passwd")), 0);
    EXPECT_EQ(launch(QStringLiteral("https://shelf?path=/etc/passwd")), 0);
    // Links are handled in the order they come: once a later one has parked
    // its file, those two have been handled.
    const QString later = m_home.createFile(QStringLiteral("Elsewhere/later.txt"), "l");
    EXPECT_EQ(launch(QStringLiteral("vantrello://shelf?path=") + QUrl::toPercentEncoding(later, "/")), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shelfItems().size() == 2; }, 10000));
    EXPECT_EQ(shelfItems(), (QStringList{file, later}));
    EXPECT_EQ(m_running.state(), QProcess::Running);
}

} // namespace
