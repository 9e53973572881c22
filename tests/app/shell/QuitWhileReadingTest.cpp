// Quitting while the readers are stuck on hostile files: the program (the
// application as main() runs it, in a child process) ends normally, its
// readers with it, after the notes next to the hostile files were read.
#include "support/CraftedJpeg.h"
#include "support/CraftedPdf.h"
#include "support/TempHome.h"

#include "Vantrello/platform/Defaults.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kNotes = 20;

// Processes started with "--parent <pid>": the readers of that program.
int readersOf(qint64 pid)
{
    int count = 0;
    const QByteArray mark = "--parent\0" + QByteArray::number(pid);
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(mark))
            ++count;
    }
    return count;
}

TEST(QuitWhileReadingTest, QuitEndsTheProgramAndItsReaders)
{
    TempHome home;
    const QString downloads = home.mkdir(QStringLiteral("Downloads"));
    // Older than the notes (written before them, and dated a month back), so
    // read after them; with the program's time limit they keep their
    // readers busy.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-30);
    const auto makeOld = [&](const QString &path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    };
    makeOld(home.createFile(QStringLiteral("Downloads/tree.pdf"), CraftedPdf::selfListingTree("never read")));
    makeOld(home.createFile(QStringLiteral("Downloads/scans.jpg"),
                            CraftedJpeg::withRepeatedLastScan(CraftedJpeg::progressive(QSize(4000, 4000)), 20'000)));
    for (int i = 0; i < kNotes; ++i)
        home.createFile(QStringLiteral("Downloads/note %1.md").arg(i), "ordinary note " + QByteArray::number(i));
    {
        Defaults defaults(home.filePath(QStringLiteral(".config/Vantrello/defaults.json")));
        defaults.setValue(QStringLiteral("roots"), QJsonArray{downloads});
        defaults.setValue(QStringLiteral("onboarded"), true);
    }

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VANTRELLO_TOOL_QUIT_PROBE), {QString::number(kNotes)});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray output;
    qint64 quitAt = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            output += program.readAllStandardOutput();
            const qsizetype at = output.indexOf("quit ");
            if (at >= 0 && output.indexOf('\n', at) > at)
                quitAt = output.mid(at + 5, output.indexOf('\n', at) - at - 5).toLongLong();
            return quitAt != 0 || program.state() == QProcess::NotRunning;
        },
        60'000))
        << "the notes were never all searchable";
    ASSERT_NE(quitAt, 0) << output.constData();
    EXPECT_TRUE(output.startsWith("searchable\n"));
    EXPECT_GT(output.mid(output.indexOf("readers ") + 8).split('\n').value(0).toInt(), 0)
        << "no reader was running when quitting";
    const qint64 pid = program.processId();

    // Generous bounds: they only stop a hung program, and the time quitting
    // takes is measured by bench_hostile_downloads.
    ASSERT_TRUE(program.waitForFinished(60'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return readersOf(pid) == 0; }, 30'000)) << "a reader outlived the program";
}

} // namespace
