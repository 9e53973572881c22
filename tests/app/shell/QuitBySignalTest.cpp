// The real program asked to end by a signal (the desktop session ending,
// Ctrl+C in a terminal, `kill`) at different moments of its run: it quits
// as its Quit command does, ends with status 0, and leaves its settings and
// data files whole, with a change made right before the signal on disk; a
// second signal while it quits changes nothing.
#include "support/TempHome.h"

#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/TextCacheFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The signals that `pid` (or one thread of it, "pid/task/tid") blocks.
quint64 blockedSignals(const QString &process)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigBlk:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    return 0;
}

bool blocks(quint64 mask, int signal)
{
    return mask & (quint64(1) << (signal - 1));
}

// Opens of entries of one folder, as inotify reports them.
class OpenWatch
{
public:
    explicit OpenWatch(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenWatch() { ::close(m_fd); }

    // Waits until `wanted` holds for an entry opened (its name and whether
    // it is a folder), for at most `timeoutMs`; true when it did.
    bool waitFor(const std::function<bool(const QByteArray &name, bool isFolder)> &wanted, int timeoutMs) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            pollfd readable = {m_fd, POLLIN, 0};
            ::poll(&readable, 1, int(qMin<qint64>(deadline.remainingTime(), 100)));
            alignas(inotify_event) char buffer[4096];
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && wanted(QByteArray(event->name), event->mask & IN_ISDIR))
                    return true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int m_fd;
};

class QuitBySignalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_documents = m_home.mkdir(QStringLiteral("Documents"));
        for (int folder = 0; folder < 40; ++folder) {
            for (int note = 0; note < 25; ++note)
                m_home.createFile(QStringLiteral("Documents/folder %1/note %2.md").arg(folder).arg(note), "a note");
        }
        Defaults defaults(settingsPath());
        defaults.setValue(QStringLiteral("roots"), QJsonArray{m_documents});
        // Past the welcome sheet, and no update check writing its date.
        defaults.setValue(QStringLiteral("onboarded"), true);
        defaults.setValue(QStringLiteral("autoCheckUpdates"), false);

        const QString runtime = m_home.mkdir(QStringLiteral(".runtime"));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Started as a desktop starts it: none of the signals ignored, as a
        // background job of a shell would have them.
        m_program.setChildProcessModifier([] {
            for (const int signal : kSignals)
                ::signal(signal, SIG_DFL);
        });
    }

    QString settingsPath() const { return m_home.filePath(QStringLiteral(".config/Vantrello/defaults.json")); }

    void start(const QStringList &arguments = {})
    {
        m_program.start(QStringLiteral(VANTRELLO_BINARY), arguments);
        ASSERT_TRUE(m_program.waitForStarted());
    }

    // Waits until the program holds the signals back, the first thing it
    // does: from then on one asks it to quit.
    void waitUntilItHoldsTheSignals()
    {
        const QString pid = QString::number(m_program.processId());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const quint64 mask = blockedSignals(pid);
                return m_program.state() != QProcess::Running
                    || std::all_of(std::begin(kSignals), std::end(kSignals), [mask](int signal) { return blocks(mask, signal); });
            },
            30'000));
        ASSERT_EQ(m_program.state(), QProcess::Running);
    }

    void send(int signal) { ASSERT_EQ(::kill(pid_t(m_program.processId()), signal), 0); }

    // The program ended as after its Quit command, and every file it keeps
    // is whole: the settings (with the roots set before it started) and the
    // JSON files in its data folder read as such, the text cache's journal
    // without a torn line; nothing half written is left beside them.
    void expectCleanEnd()
    {
        ASSERT_TRUE(m_program.waitForFinished(60'000));
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program.exitCode(), 0);
        EXPECT_EQ(Defaults(settingsPath()).stringListValue(QStringLiteral("roots")), QStringList{m_documents});
        const QRegularExpression halfWritten(QStringLiteral("\\.json\\.\\w{6}$"));
        for (const QString &folder :
             {m_home.filePath(QStringLiteral(".config/Vantrello")), m_home.filePath(QStringLiteral(".local/share/Vantrello"))}) {
            for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
                EXPECT_FALSE(halfWritten.match(entry.fileName()).hasMatch()) << qPrintable(entry.filePath());
                if (entry.suffix() != QLatin1String("json"))
                    continue;
                QFile file(entry.filePath());
                ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(entry.filePath());
                const QByteArray bytes = file.readAll();
                if (entry.fileName() == QLatin1String("text-cache.json")) {
                    const std::optional<DecodedTextCache> cache = decodeTextCacheFile(bytes);
                    EXPECT_TRUE(cache && !cache->needsRewrite) << qPrintable(entry.filePath());
                    continue;
                }
                QJsonParseError error;
                QJsonDocument::fromJson(bytes, &error);
                EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(entry.filePath());
            }
        }
    }

    TempHome m_home;
    QString m_documents;
    QProcess m_program;
};

TEST_F(QuitBySignalTest, EachSignalRightAfterTheLaunchQuitsNormally)
{
    for (const int signal : kSignals) {
        SCOPED_TRACE(::strsignal(signal));
        start();
        waitUntilItHoldsTheSignals();
        send(signal);
        expectCleanEnd();
    }
}

TEST_F(QuitBySignalTest, ASignalDuringTheFirstScanQuitsNormally)
{
    const OpenWatch scan(m_documents);
    start();
    // A few of the forty folders walked: the scan is under way.
    int foldersOpened = 0;
    ASSERT_TRUE(scan.waitFor([&](const QByteArray &, bool isFolder) { return isFolder && ++foldersOpened == 5; }, 60'000));
    // None of the program's threads may take the signal, which would end
    // the process where that thread stands.
    for (const QString &thread : QDir(QStringLiteral("/proc/%1/task").arg(m_program.processId())).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const quint64 mask = blockedSignals(QStringLiteral("%1/task/%2").arg(m_program.processId()).arg(thread));
        for (const int signal : kSignals)
            EXPECT_TRUE(blocks(mask, signal)) << "thread " << qPrintable(thread) << " takes " << ::strsignal(signal);
    }
    send(SIGTERM);
    expectCleanEnd();
}

TEST_F(QuitBySignalTest, ASettingChangeStillBeingWrittenIsOnDiskAfterTheSignal)
{
    // A link that puts files on the shelf, which the program stores in its
    // settings: given at launch, it is the first change of the settings.
    QStringList shelved;
    QString link = QStringLiteral("vantrello://shelf?");
    for (int i = 0; i < 300; ++i) {
        shelved.append(m_home.createFile(QStringLiteral("Shelved/a file to keep at hand %1.txt").arg(i), "kept"));
        link += QStringLiteral("path=") + QUrl::toPercentEncoding(shelved.last(), "/") + QLatin1Char('&');
    }
    link.chop(1);
    const OpenWatch settings(QFileInfo(settingsPath()).absolutePath());
    start({link});
    // A file other than the settings themselves opened in their folder: the
    // new copy being written.
    ASSERT_TRUE(settings.waitFor([](const QByteArray &name, bool) { return name != "defaults.json"; }, 60'000))
        << "the settings were never written";
    // The session ending and the user's Ctrl+C both: the second signal
    // comes while the first quit is under way.
    send(SIGTERM);
    send(SIGINT);
    expectCleanEnd();
    EXPECT_EQ(Defaults(settingsPath()).stringListValue(QStringLiteral("shelfItems")), shelved);
}

} // namespace
