// The program's doors under a flood, with the real main window (offscreen)
// over a library of N records and the event loop running; reports the
// longest time the main thread went without serving its event loop:
//   1. links: one valid message of 30,000 short links (0.9 MB) to the
//      single-instance socket, sent from another thread as a later launch
//      sends it, until the last link kept is handled; for comparison, the
//      first 1,000 of the same links handled in one go, as every link of a
//      message was before, with each action's cost per link and that of
//      the longest (64 KB) links; then the heaviest message: 100 shelf
//      links of 600 new paths each;
//   2. idle connections: 3,000 connections that never send; how many the
//      program keeps open, then after the read timeout;
//   3. intents on a private session bus, called from another process as
//      other programs call: FindFiles with an ordinary query, one at the
//      64 KB limit, and 10 MB, 60 MB and 134 MB ones (refused); time to the
//      reply, the longest gap and the main thread's longest own turn, the peak of
//      the process's memory over what it held before and what it still
//      holds a second after; then 5,000 FindFiles calls at once: how many
//      were answered and how many refused as too many, with the same
//      figures.
//
//   bench_doors [record count, default 200000] [intents: only part 3]
//
// Pin it to name the cores, e.g. `taskset -c 0 bench_doors`; the callers
// run pinned alike.
#include "EventLoopMeter.h"
#include "ProcessFigures.h"
#include "WindowBench.h"
#include "support/PrivateBus.h"
#include "support/RawConnect.h"

#include "Vantrello/app/search/IntentsAdaptor.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/DeepLinkRouter.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "Vantrello/app/shell/SingleInstance.h"
#include "Vantrello/desktop/DeepLink.h"
#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/AskModel.h"
#include "Vantrello/search/Intents.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

QList<FileItem> libraryRecords(const QString &home, int count)
{
    static const char *const kinds[] = {"pdf", "jpg", "txt", "zip", "mp4", "docx"};
    QList<FileItem> items;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        FileItem::Fields fields;
        fields.ext = QString::fromLatin1(kinds[i % 6]);
        fields.name = QStringLiteral("file %1.").arg(i) + fields.ext;
        fields.path = home + QStringLiteral("/Documents/folder %1/").arg(i % 500) + fields.name;
        fields.category = i % 6 == 1 ? FileCategory::images : FileCategory::documents;
        fields.size = 1000 + i;
        fields.created = now.addSecs(-i * 60);
        fields.modified = fields.created;
        items.append(FileItem(std::move(fields)));
    }
    return items;
}

// Short links of every action, as many as fit in a message under 1 MB.
QStringList floodLinks(int count)
{
    QStringList links;
    for (int i = 0; i < count; ++i) {
        switch (i % 6) {
        case 0: links.append(QStringLiteral("vantrello://search?q=%1").arg(i)); break;
        case 1: links.append(QStringLiteral("vantrello://reveal?path=/r/%1").arg(i)); break;
        case 2: links.append(QStringLiteral("vantrello://cleanup")); break;
        case 3: links.append(QStringLiteral("vantrello://shelf?path=/s/%1").arg(i)); break;
        case 4: links.append(QStringLiteral("vantrello://open")); break;
        default: links.append(QStringLiteral("vantrello://copytext?path=/c/%1").arg(i)); break;
        }
    }
    return links;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

std::vector<int> connectIdle(const QString &socketPath, int count)
{
    QFuture<std::vector<int>> opened = QtConcurrent::run([socketPath, count] { return connectRaw(socketPath, count); });
    runUntil([&] { return opened.isFinished(); });
    return opened.result();
}

void idleConnections(const QString &socketPath, SingleInstance::Limits limits, const char *label)
{
    SingleInstance running(socketPath, limits);
    running.becomePrimary();
    const int before = openDescriptors();
    const std::vector<int> idle = connectIdle(socketPath, 3000);
    settle(500);
    std::printf("%-34s %zu connected: %d kept open, %d descriptors of the program's own (was %d)\n", label,
                idle.size(), running.openConnections(), openDescriptors() - int(idle.size()), before);
    if (limits.readTimeoutMs <= 10'000) {
        settle(limits.readTimeoutMs + 500);
        std::printf("%-34s after the %d ms read timeout: %d kept open\n", "", limits.readTimeoutMs,
                    running.openConnections());
    }
    for (int fd : idle)
        ::close(fd);
    settle(200);
}

// The time this thread has waited for a core since it started, in ms.
qint64 waitedForCoreMs()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(1).toLongLong() / 1'000'000;
}

// What a step cost the program, from the main thread's event loop and the
// process's memory, printed after `label`. The longest gap is the main
// thread's own work, its wait for a core (of which the whole step's is
// given), and any wait for a lock.
class StepFigures
{
public:
    StepFigures()
    {
        resetPeakMemory();
        m_rssBefore = statusKilobytes("VmRSS");
        m_waitedBefore = waitedForCoreMs();
    }
    void print(const QString &label, qint64 ms, const QString &outcome)
    {
        const qint64 peak = statusKilobytes("VmHWM") - m_rssBefore;
        const qint64 gap = m_meter.longest();
        const qint64 busy = m_meter.longestBusy();
        const qint64 waited = waitedForCoreMs() - m_waitedBefore;
        settle(1000);
        std::printf("%-26s %6lld ms, longest gap %4lld ms (own work %3lld ms; waited for a core %4lld ms in all), "
                    "memory peak +%4lld MB, a second later +%4lld MB: %s\n",
                    qPrintable(label), qlonglong(ms), qlonglong(gap), qlonglong(busy), qlonglong(waited),
                    qlonglong(peak / 1024), qlonglong((statusKilobytes("VmRSS") - m_rssBefore) / 1024),
                    qPrintable(outcome));
    }

private:
    StallMeter m_meter;
    qint64 m_rssBefore = 0;
    qint64 m_waitedBefore = 0;
};

// Runs this benchmark as the caller, in a process of its own, with
// `arguments`; gives the line it printed.
QString callFromAnotherProcess(const QStringList &arguments)
{
    QProcess caller;
    caller.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    caller.start(QCoreApplication::applicationFilePath(), arguments);
    runUntil([&] { return caller.state() == QProcess::NotRunning; });
    return QString::fromUtf8(caller.readAllStandardOutput()).trimmed();
}

// `query`: a word, or a byte count for a query of that size.
void findFiles(const QString &address, const QString &label, const QString &query)
{
    StepFigures figures;
    QElapsedTimer clock;
    clock.start();
    const QString outcome = callFromAnotherProcess({QStringLiteral("--call"), address, query});
    figures.print(QStringLiteral("FindFiles ") + label, clock.elapsed(), outcome);
}

// For comparison, the first 1,000 links handled in one go, as every link of
// a message was before, with each action's cost per link; then the longest
// links the router takes: 64 KB, with as many paths as it keeps, once each
// with a fresh set of paths.
void linksOneByOne(const QStringList &links, const DeepLinkTargets &targets, const QString &home)
{
    QElapsedTimer clock;
    clock.start();
    QMap<QString, QPair<qint64, qint64>> byHost; // host -> (total ns, longest ns)
    for (const QString &link : links.mid(0, 1000)) {
        QElapsedTimer one;
        one.start();
        handleDeepLink(link, targets);
        const qint64 ns = one.nsecsElapsed();
        QPair<qint64, qint64> &host = byHost[link.section(u'/', 2, 2).section(u'?', 0, 0)];
        host.first += ns;
        host.second = std::max(host.second, ns);
    }
    const qint64 oneGo = clock.elapsed();
    settle(1000);
    const auto longest = [&](const QString &host, const QString &item) {
        QString link = QStringLiteral("vantrello://") + host + u'?';
        for (int i = 0; link.size() + item.size() + 8 < kMaxDeepLinkLength; ++i)
            link += item.arg(i) + u'&';
        link.chop(1);
        QElapsedTimer one;
        one.start();
        handleDeepLink(link, targets);
        const qint64 ns = one.nsecsElapsed();
        settle(300);
        std::printf("  %-10s a 64 KB link: %.2f ms\n", qPrintable(host), double(ns) / 1e6);
    };
    longest(QStringLiteral("search"), QStringLiteral("q=pdfs%20from%20last%20week%20%1"));
    longest(QStringLiteral("reveal"), QStringLiteral("path=") + home + QStringLiteral("/Documents/folder%20%1/file%20%1.pdf"));
    longest(QStringLiteral("shelf"), QStringLiteral("path=/s/long/%1"));
    longest(QStringLiteral("shelf"), QStringLiteral("path=/s/longer/%1"));
    longest(QStringLiteral("copytext"), QStringLiteral("path=/c/long/%1"));
    for (auto host = byHost.cbegin(); host != byHost.cend(); ++host)
        std::printf("  %-10s %.2f ms a link on average, longest %.2f ms\n", qPrintable(host.key()),
                    double(host->first) / 1e6 / (1000 / 6), double(host->second) / 1e6);
    std::printf("before: 1,000 links in one go         %6lld ms without the event loop (%.2f ms a link, "
                "30,000: ~%.1f s)\n",
                qlonglong(oneGo), double(oneGo) / 1000, double(oneGo) * 30 / 1000);
    settle(1000);
}

// The 30,000 links in one message to the single-instance socket, sent from
// another thread as a later launch sends it, until the last link kept is
// handled.
void linksInOneMessage(const QString &socketPath, const QStringList &links, Application &shell)
{
    SingleInstance running(socketPath);
    running.becomePrimary();
    QObject::connect(&running, &SingleInstance::argumentsReceived, &shell, &Application::handleArguments);
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    QFuture<bool> sent =
        QtConcurrent::run([socketPath, links] { return SingleInstance(socketPath).sendToPrimary(links); });
    runUntil([&] { return sent.isFinished() && running.droppedLinks() > 0 && shell.links().pending() == 0; });
    std::printf("now: 30,000 links in one message      %6lld ms until handled, longest gap %lld ms; "
                "%lld links dropped, %lld handed on\n",
                qlonglong(clock.elapsed()), qlonglong(meter.longest()), qlonglong(running.droppedLinks()),
                qlonglong(links.size() - running.droppedLinks()));
    settle(1000);
}

// The heaviest message: a hundred shelf links of 600 new paths each (as many
// as fit in one message), so the shelf grows by 60,000 files.
void shelfLinksInOneMessage(const QString &socketPath, Application &shell)
{
    QStringList shelfLinks;
    for (int l = 0; l < SingleInstance::maxLinksPerMessage; ++l) {
        QString link = QStringLiteral("vantrello://shelf?");
        for (int p = 0; p < 600; ++p)
            link += QStringLiteral("path=/f/%1/%2&").arg(l).arg(p);
        link.chop(1);
        shelfLinks.append(link);
    }
    SingleInstance running(socketPath);
    running.becomePrimary();
    QObject::connect(&running, &SingleInstance::argumentsReceived, &shell, &Application::handleArguments);
    bool received = false;
    QObject::connect(&running, &SingleInstance::argumentsReceived, &running, [&] { received = true; });
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    QFuture<bool> sent = QtConcurrent::run(
        [socketPath, shelfLinks] { return SingleInstance(socketPath).sendToPrimary(shelfLinks); });
    runUntil([&] { return sent.isFinished() && (!sent.result() || (received && shell.links().pending() == 0)); });
    std::printf("now: 100 shelf links of 600 paths     %6lld ms until handled, longest gap %lld ms; shelf holds %lld\n",
                qlonglong(clock.elapsed()), qlonglong(meter.longest()),
                qlonglong(ShelfStore::shared().urls().size()));
    settle(1000);
}

// 5,000 FindFiles calls sent at once from another process, until every
// reply is in.
void concurrentCalls(const QString &address)
{
    StepFigures figures;
    QElapsedTimer clock;
    clock.start();
    const QString outcome = callFromAnotherProcess({QStringLiteral("--flood"), address, QStringLiteral("5000")});
    figures.print(QStringLiteral("FindFiles x 5,000 at once"), clock.elapsed(), outcome);
}

// The caller's side, in a process of its own: `--call <bus> <query>` or
// `--flood <bus> <count>`; prints the outcome.
int callerMain(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QDBusConnection client = QDBusConnection::connectToBus(args.value(2), QStringLiteral("bench-caller"));
    QDBusMessage message =
        QDBusMessage::createMethodCall(IntentsAdaptor::serviceName(), IntentsAdaptor::objectPath(),
                                       QStringLiteral("app.vantrello.Intents"), QStringLiteral("FindFiles"));
    if (args.value(1) == QLatin1String("--flood")) {
        message.setArguments({QStringLiteral("pdfs"), 10});
        std::vector<QDBusPendingCall> pending;
        for (int i = 0, count = args.value(3).toInt(); i < count; ++i)
            pending.push_back(client.asyncCall(message, 60'000));
        int answered = 0;
        int refused = 0;
        QMap<QString, int> failed;
        for (QDBusPendingCall &call : pending) {
            call.waitForFinished();
            if (call.reply().type() == QDBusMessage::ReplyMessage)
                ++answered;
            else if (call.reply().errorName() == IntentsAdaptor::busyError())
                ++refused;
            else
                ++failed[call.reply().errorName() + QStringLiteral(" (") + call.reply().errorMessage() + u')'];
        }
        std::printf("%d answered, %d refused as too many", answered, refused);
        for (auto failure = failed.cbegin(); failure != failed.cend(); ++failure)
            std::printf(", %d failed: %s", failure.value(), qPrintable(failure.key()));
        std::printf("\n");
        return 0;
    }
    // A word, or phrases the parser takes repeated to that many bytes.
    QString query = args.value(3);
    if (const qsizetype bytes = query.toLongLong(); bytes > 0) {
        query.clear();
        while (query.size() < bytes)
            query += QStringLiteral("pdfs from last week over 5 mb in my documents folder ");
        query.truncate(bytes);
    }
    message.setArguments({query, 10});
    const QDBusMessage reply = client.call(message, QDBus::Block, 600'000);
    std::printf("%s\n", qPrintable(reply.type() == QDBusMessage::ErrorMessage
                                        ? reply.errorMessage()
                                        : QStringLiteral("%1 files").arg(
                                              reply.arguments().value(0).toStringList().size())));
    return 0;
}

// FindFiles on a private session bus, from the ordinary query to ones far
// over the limit.
void measureIntents(LibraryStore &store, AppState &app)
{
    PrivateBus bus({QStringLiteral("bench-server")});
    if (bus.address().isEmpty()) {
        std::printf("no dbus-daemon: intents not measured\n");
        return;
    }
    Intents::Services intentServices;
    intentServices.items = [&store] { return store.snapshot().items(); };
    intentServices.recentDownloads = [&store] { return store.snapshot().recentDownloads(); };
    intentServices.texts = [&store] { return store.textIndex().texts(); };
    intentServices.labels = [&store] { return store.textIndex().labels(); };
    AskModel model([&store] { return AskModel::Library{store.snapshot().items(), {}, {}}; });
    Intents intents(std::move(intentServices), model);
    QObject owner;
    IntentsAdaptor::publish(intents, app, QDBusConnection::connectToBus(bus.address(), QStringLiteral("bench-server")),
                            &owner);
    findFiles(bus.address(), QStringLiteral("\"pdfs\""), QStringLiteral("pdfs"));
    findFiles(bus.address(), QStringLiteral("\"images\""), QStringLiteral("images"));
    findFiles(bus.address(), QStringLiteral("64 KB"), QString::number(Intents::maxTextBytes));
    findFiles(bus.address(), QStringLiteral("10 MB"), QStringLiteral("10000000"));
    findFiles(bus.address(), QStringLiteral("60 MB"), QStringLiteral("60000000"));
    // About the most one message holds (128 MiB with its header); the
    // session bus lets it through.
    findFiles(bus.address(), QStringLiteral("134 MB"), QStringLiteral("134000000"));
    concurrentCalls(bus.address());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && (qstrcmp(argv[1], "--call") == 0 || qstrcmp(argv[1], "--flood") == 0))
        return callerMain(argc, argv);
    // The settings, shelf and data go to a temporary home, never the user's.
    QTemporaryDir home;
    prepareWindowBench(home.path());
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 200'000;

    Defaults defaults(home.path() + QStringLiteral("/defaults.json"));
    defaults.setValue(QStringLiteral("ocrEnabled"), false);
    LibraryStore::Services services;
    services.defaults = &defaults;
    services.textCachePath = home.path() + QStringLiteral("/text-cache.json");
    services.readers = &ReaderPool::shared();
    const QList<FileItem> records = libraryRecords(home.path(), count);
    services.scan = [records](const QStringList &) { return ScanResult{records, {}}; };
    LibraryStore store(std::move(services));
    store.refresh();
    runUntil([&] { return store.snapshot().items().size() == count; });
    AppState app(defaults);
    showNewMainWindow(store, app);
    Application shell(store, app);
    settle(500);
    std::printf("library: %d records, main window shown, %d cores\n\n", count, QThread::idealThreadCount());
    if (argc > 2 && qstrcmp(argv[2], "intents") == 0) {
        measureIntents(store, app);
        return 0;
    }

    // 1. Links.
    const QStringList links = floodLinks(30'000);
    linksOneByOne(links, programDeepLinkTargets(app, store), home.path());
    const QString socketPath = home.path() + QStringLiteral("/vantrello.socket");
    linksInOneMessage(socketPath, links, shell);
    shelfLinksInOneMessage(socketPath, shell);

    // 2. Idle connections.
    std::printf("\n");
    SingleInstance::Limits unbounded;
    unbounded.readTimeoutMs = 10'000;
    unbounded.maxConnections = 1 << 30;
    idleConnections(socketPath + QStringLiteral("-a"), unbounded, "before (no cap):");
    idleConnections(socketPath + QStringLiteral("-b"), SingleInstance::Limits(), "now:");

    // 3. Intents.
    std::printf("\n");
    measureIntents(store, app);
    return 0;
}
