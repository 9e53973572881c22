// The Ask page while a local model streams its answer, offscreen: a fake
// model server on its own thread sends the answer as server-sent events, one
// token every 1/rate seconds (20 tokens/s by default, a small model on a
// laptop's processor), and the page shows it as it is written. Measured:
// from the server writing the first token to the first words in the page's
// answer box (goal: under 300 ms), and the longest gap between turns of the
// main thread's event loop while the whole answer streams (goal: under
// 50 ms over 2,000 tokens), with the time the answer took.
//
//   bench_ask_stream [tokens] [tokens per second] [runs]
#include "QuietStore.h"

#include "Vantrello/app/search/AskView.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/search/AskModel.h"
#include "Vantrello/search/LocalModel.h"
#include "Vantrello/search/OnDeviceAI.h"
#include "EventLoopMeter.h"
#include "support/FakeModelServer.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Words of an answer, each a token.
QList<QByteArray> tokens(int count)
{
    static const QList<QByteArray> words{"The", " total", " on", " the", " October", " bill", " was", " 84.20",
                                         " EUR", " [1],", " due", " on", " the", " 14th", " of", " November."};
    QList<QByteArray> list;
    for (int i = 0; i < count; ++i)
        list.append(words[i % words.size()]);
    return list;
}

FileItem document(const QString &name)
{
    FileItem::Fields fields;
    fields.path = QStringLiteral("/home/me/Documents/") + name;
    fields.name = name;
    fields.ext = name.section(QLatin1Char('.'), -1);
    fields.modified = QDateTime::currentDateTimeUtc().addDays(-3);
    fields.created = fields.modified;
    return FileItem(fields);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rate = argc > 2 ? std::atoi(argv[2]) : 20;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 2;
    LocalModel::setSharedLocalServers({});

    // The server on a thread of its own, as a real one is another process:
    // the window's thread does only what the program does.
    std::atomic<FakeModelServer *> server{nullptr};
    QThread *serverThread = QThread::create([&server, count, rate] {
        FakeModelServer fake;
        fake.answer("/v1/models", {200, FakeModelServer::llamaServerModels("tiny-model")});
        fake.answer("/v1/chat/completions",
                    FakeModelServer::Answer::stream(FakeModelServer::streamedReply(tokens(count)), 1000 / rate));
        server = &fake;
        QEventLoop loop;
        loop.exec();
        server = nullptr;
    });
    serverThread->start();
    while (!server.load())
        QThread::msleep(5);
    qputenv("VantrelloModelURL", server.load()->base().toUtf8());
    // 2,000 tokens at 20 a second take 100 s: the reply may take that long.
    OnDeviceAI::setTimeouts(3000, 600'000, 60'000);

    QTemporaryDir folder;
    QuietStore quiet(folder.path());
    AppState state(quiet.defaults);
    AskModel::Library library;
    library.items = {document(QStringLiteral("electricity bill October.pdf")),
                     document(QStringLiteral("electricity bill September.pdf"))};
    library.texts.insert(library.items[0].path(), QStringLiteral("Total due: 84.20 EUR, due 14 November"));
    library.texts.insert(library.items[1].path(), QStringLiteral("Total due: 79.10 EUR, due 14 October"));
    AskModel model([&library] { return library; });
    AskView page(model, AskModel::exampleQuestions(), quiet.store, state, LocalModel::shared());
    page.resize(1000, 800);
    page.show();
    settle(200);

    std::printf("%d tokens at %d tokens/s, %d runs\n", count, rate, runs);
    for (int run = 0; run < runs; ++run) {
        qint64 firstWordsNs = 0;
        QMetaObject::Connection shown = QObject::connect(&model, &AskModel::answerChanged, &page, [&] {
            if (!firstWordsNs && !page.answerText()->text().isEmpty() && page.answerText()->isVisible())
                firstWordsNs = nowNs();
        });
        StallMeter meter;
        QElapsedTimer answerTime;
        answerTime.start();
        model.ask(QStringLiteral("What was the total on my last electricity bill?"));
        runUntil([&] { return firstWordsNs != 0 || !model.thinking(); });
        meter.reset();
        runUntil([&] { return !model.thinking(); });
        QObject::disconnect(shown);
        const double firstWordsMs = (firstWordsNs - server.load()->firstEventSentNs()) / 1e6;
        std::printf("run %d: first words %.1f ms after the first token; longest gap while streaming %lld ms "
                    "(main thread busy %lld ms); answer of %lld characters in %.1f s\n",
                    run + 1, firstWordsMs, meter.longest(), meter.longestBusy(),
                    qint64(model.answer().value_or(QString()).size()), answerTime.elapsed() / 1000.0);
        settle(200);
    }
    serverThread->quit();
    serverThread->wait();
    delete serverThread;
    return 0;
}
