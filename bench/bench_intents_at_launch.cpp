// FindFiles asked over D-Bus the moment the program is up, while its first
// scan of a generated home of N files (200,000 by default) still runs: the
// real program (offscreen), started afresh for each run on a session bus of
// the benchmark's own, with settings and caches in an empty folder, so that
// every run is a first launch. Prints, per run, the time from the start to
// the program's name on the bus and from the call to its reply, with the
// reply (how many files, or the error's text). Every reply is due within
// 20 s, inside the bus's 25 s.
//
// Pin it to name the cores, e.g. `taskset -c 0 bench_intents_at_launch` for
// one; the program inherits it.
//
//   bench_intents_at_launch [file count, default 200000] [runs, default 3]
//
// The home is /tmp/vantrello-bench-<count>-sparse, generated once (sparse
// files) and kept.
#include "SyntheticHome.h"
#include "support/PrivateBus.h"

#include "Vantrello/app/search/IntentsAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

struct Run
{
    qint64 upMs = -1;
    qint64 replyMs = -1;
    QString reply;
};

Run askAtLaunch(const QString &busAddress, const QString &home)
{
    QTemporaryDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), data.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path() + QStringLiteral("/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), data.path() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), data.path());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());

    Run run;
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QStringLiteral("bench-caller"));
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(VANTRELLO_BINARY), {});
    while (!bus.interface()->isServiceRegistered(IntentsAdaptor::serviceName()).value()) {
        if (program.state() == QProcess::NotRunning || clock.elapsed() > 60'000) {
            run.reply = QStringLiteral("the program did not come up");
            return run;
        }
        QThread::msleep(5);
    }
    run.upMs = clock.elapsed();
    QDBusMessage message =
        QDBusMessage::createMethodCall(IntentsAdaptor::serviceName(), IntentsAdaptor::objectPath(),
                                       QStringLiteral("app.vantrello.Intents"), QStringLiteral("FindFiles"));
    message.setArguments({QStringLiteral("pdfs"), 10});
    QElapsedTimer asked;
    asked.start();
    // The bus's own default timeout, as an ordinary caller has it.
    const QDBusMessage reply = bus.call(message, QDBus::Block, 25'000);
    run.replyMs = asked.elapsed();
    run.reply = reply.type() == QDBusMessage::ErrorMessage
                    ? reply.errorMessage()
                    : QStringLiteral("%1 files").arg(reply.arguments().value(0).toStringList().size());
    program.terminate();
    if (!program.waitForFinished(30'000))
        program.kill();
    program.waitForFinished();
    QDBusConnection::disconnectFromBus(QStringLiteral("bench-caller"));
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int count = args.size() > 1 ? std::max(10, args[1].toInt()) : 200'000;
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;
    const QString home = QStringLiteral("/tmp/vantrello-bench-%1-sparse").arg(count);
    ensureSyntheticHome(home, count, FileHeads::Sparse);

    PrivateBus bus({QStringLiteral("bench-caller")});
    if (bus.address().isEmpty()) {
        std::printf("no dbus-daemon: nothing measured\n");
        return 1;
    }
    std::printf("home of %d files, %d runs, on %d cores\n", count, runs, QThread::idealThreadCount());
    for (int i = 0; i < runs; ++i) {
        const Run run = askAtLaunch(bus.address(), home);
        std::printf("run %d: on the bus after %6lld ms; FindFiles \"pdfs\" answered in %6lld ms: %s\n", i + 1,
                    qlonglong(run.upMs), qlonglong(run.replyMs), qPrintable(run.reply));
    }
    return 0;
}
