#include "Vantrello/app/search/IntentsAdaptor.h"

#include "Vantrello/search/AskModel.h"
#include "Vantrello/search/Intents.h"
#include "Vantrello/search/OnDeviceAI.h"
#include "app/WindowFixture.h"
#include "support/FakeModelServer.h"
#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

class IntentsBusTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        qunsetenv("VantrelloModelURL");
        if (m_bus.address().isEmpty())
            GTEST_SKIP() << "no dbus-daemon";
        m_items = {
            record({QStringLiteral("Documents/electricity bill.pdf"), FileCategory::documents, 3}),
            record({QStringLiteral("Documents/Bill Splitter.app"), FileCategory::apps, 20}),
            record({QStringLiteral("Documents/old bill.pdf"), FileCategory::documents, 40}),
            record({QStringLiteral("Downloads/ticket.pdf"), FileCategory::documents, 1}),
        };
        m_texts.insert(m_items[0].path(), QStringLiteral("Total due: 84.20 EUR"));
        Intents::Services services;
        services.items = [this] { return m_items; };
        services.recentDownloads = [this] {
            QList<FileItem> downloads;
            for (const FileItem &item : m_items) {
                if (item.isInDownloads())
                    downloads.append(item);
            }
            return downloads;
        };
        services.texts = [this] { return m_texts; };
        services.labels = [] { return QHash<QString, QStringList>(); };
        services.libraryWaitMs = 80;
        services.libraryCheckIntervalMs = 20;
        m_model = std::make_unique<AskModel>([this] { return AskModel::Library{m_items, m_texts, {}}; });
        m_services = services;
        m_intents = std::make_unique<Intents>(services, *m_model);
        m_owner = std::make_unique<QObject>();
        QDBusConnection server = QDBusConnection::connectToBus(m_bus.address(), "intents-server");
        ASSERT_NE(IntentsAdaptor::publish(*m_intents, *m_app, server, m_owner.get()), nullptr);
        m_client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_bus.address(), "intents-client"));
    }
    void TearDown() override
    {
        qunsetenv("VantrelloModelURL");
        m_owner.reset();
        m_intents.reset();
        m_model.reset();
        m_client.reset();
        WindowFixture::TearDown();
    }

    // Offers intents with `services` on the bus in place of the fixture's.
    void republish(const Intents::Services &services)
    {
        m_owner.reset();
        m_intents = std::make_unique<Intents>(services, *m_model);
        m_owner = std::make_unique<QObject>();
        QDBusConnection server = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("intents-server"));
        server.unregisterService(IntentsAdaptor::serviceName());
        ASSERT_NE(IntentsAdaptor::publish(*m_intents, *m_app, server, m_owner.get()), nullptr);
    }

    // Empties the library and republishes with waits longer than any test,
    // so that calls end only once the library has items again; gives the
    // items to put back.
    QList<FileItem> republishWaitingForItems()
    {
        const QList<FileItem> items = m_items;
        m_items.clear();
        Intents::Services services = m_services;
        services.libraryWaitMs = 50'000;
        services.replyWithinMs = 55'000;
        republish(services);
        return items;
    }
    QDBusPendingCall callLater(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(IntentsAdaptor::serviceName(),
                                                              IntentsAdaptor::objectPath(),
                                                              QStringLiteral("app.vantrello.Intents"), method);
        message.setArguments(arguments);
        return m_client->asyncCall(message, 60'000);
    }

    QDBusMessage call(const QString &method, const QVariantList &arguments = {},
                      const QString &interface = QStringLiteral("app.vantrello.Intents"))
    {
        QDBusMessage message = QDBusMessage::createMethodCall(IntentsAdaptor::serviceName(),
                                                              IntentsAdaptor::objectPath(), interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = m_client->asyncCall(message, 20'000);
        EXPECT_TRUE(waitFor([&] { return pending.isFinished(); }));
        return pending.reply();
    }
    // `count` FindFiles calls sent at once, as another program would, over a
    // connection of their own.
    std::vector<QDBusPendingCall> flood(int count)
    {
        QDBusConnection caller = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("intents-flood"));
        QDBusMessage message = QDBusMessage::createMethodCall(IntentsAdaptor::serviceName(),
                                                              IntentsAdaptor::objectPath(),
                                                              QStringLiteral("app.vantrello.Intents"),
                                                              QStringLiteral("FindFiles"));
        message.setArguments({QStringLiteral("pdfs"), 1});
        std::vector<QDBusPendingCall> calls;
        for (int i = 0; i < count; ++i)
            calls.push_back(caller.asyncCall(message, 60'000));
        return calls;
    }
    static qsizetype finishedCount(const std::vector<QDBusPendingCall> &calls)
    {
        return std::count_if(calls.begin(), calls.end(), [](const QDBusPendingCall &c) { return c.isFinished(); });
    }
    static QString url(const FileItem &item) { return QUrl::fromLocalFile(item.path()).toString(QUrl::FullyEncoded); }

    PrivateBus m_bus{
        {QStringLiteral("intents-server"), QStringLiteral("intents-client"), QStringLiteral("intents-flood")}};
    QList<FileItem> m_items;
    IndexedTexts m_texts;
    std::unique_ptr<AskModel> m_model;
    Intents::Services m_services;
    std::unique_ptr<Intents> m_intents;
    std::unique_ptr<QObject> m_owner;
    std::unique_ptr<QDBusConnection> m_client;
};

TEST_F(IntentsBusTest, FindFilesGivesTheNewestMatchesUpToTheLimit)
{
    struct Case
    {
        const char *query;
        int limit;
        QStringList urls; // empty: the nothing-found error
    };
    const Case cases[] = {
        {"pdfs", 10, {url(m_items[3]), url(m_items[0]), url(m_items[2])}},
        {"pdfs", 2, {url(m_items[3]), url(m_items[0])}},
        {"pdfs", 0, {url(m_items[3])}},
        {"pdfs", -7, {url(m_items[3])}},
        {"", 10, {}},
        {"zebra crossings", 10, {}},
    };
    for (const Case &c : cases) {
        const QDBusMessage reply = call(QStringLiteral("FindFiles"), {QString::fromUtf8(c.query), c.limit});
        if (c.urls.isEmpty()) {
            EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.query;
            EXPECT_EQ(reply.errorName(), IntentsAdaptor::nothingFoundError()) << c.query;
            EXPECT_EQ(reply.errorMessage(), QStringLiteral("Vantrello didn't find any matching files.")) << c.query;
        } else {
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.query;
            EXPECT_EQ(reply.arguments().value(0).toStringList(), c.urls) << c.query << " " << c.limit;
        }
    }
}

TEST_F(IntentsBusTest, LatestDownloadOrItsError)
{
    QDBusMessage reply = call(QStringLiteral("GetLatestDownload"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reply.arguments().value(0).toString(), url(m_items[3]));

    // A library still empty after its wait has no downloads.
    m_items.clear();
    reply = call(QStringLiteral("GetLatestDownload"));
    EXPECT_EQ(reply.errorName(), IntentsAdaptor::noDownloadsError());
    EXPECT_EQ(reply.errorMessage(), QStringLiteral("There are no downloads yet."));
}

TEST_F(IntentsBusTest, SearchSetsTheQueryAsGiven)
{
    for (const QString &query : {QStringLiteral("pdfs from last week"), QStringLiteral("   ")}) {
        const QDBusMessage reply = call(QStringLiteral("SearchInVantrello"), {query});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(m_app->query(), query);
    }
}

TEST_F(IntentsBusTest, AskRepliesWithTheAnswerOrTheFiles)
{
    // Without a language model the matching files are the reply; an
    // application is named without its extension.
    QDBusMessage reply = call(QStringLiteral("AskVantrello"), {QStringLiteral("which bill splitter?")});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reply.arguments().value(0).toString(),
              QStringLiteral("These files match: Bill Splitter, electricity bill.pdf, old bill.pdf"));
    EXPECT_EQ(m_model->question(), QStringLiteral("which bill splitter?"));

    reply = call(QStringLiteral("AskVantrello"), {QStringLiteral("zebra crossings")});
    EXPECT_EQ(reply.arguments().value(0).toString(),
              QStringLiteral("I couldn't find any files about that. Try other words — or, if Vantrello is still "
                             "reading your files, ask again in a minute."));

    // A blank question starts nothing: the reply is what the model holds.
    reply = call(QStringLiteral("AskVantrello"), {QStringLiteral(" \n ")});
    EXPECT_EQ(reply.arguments().value(0).toString(),
              QStringLiteral("I couldn't find any files about that. Try other words — or, if Vantrello is still "
                             "reading your files, ask again in a minute."));
}

TEST_F(IntentsBusTest, AskWaitsForTheRunningQuestionAndAnswersItsOwn)
{
    // The page's question is still being answered when the intent's arrives.
    std::optional<AskModel::Outcome> pageOutcome;
    ASSERT_TRUE(m_model->ask(QStringLiteral("zebra"), [&](const AskModel::Outcome &o) { pageOutcome = o; }));
    QDBusMessage message = QDBusMessage::createMethodCall(IntentsAdaptor::serviceName(), IntentsAdaptor::objectPath(),
                                                          QStringLiteral("app.vantrello.Intents"),
                                                          QStringLiteral("AskVantrello"));
    message.setArguments({QStringLiteral("splitter")});
    QDBusPendingCall first = m_client->asyncCall(message, 20'000);
    message.setArguments({QStringLiteral("electricity")});
    QDBusPendingCall second = m_client->asyncCall(message, 20'000);
    ASSERT_TRUE(waitFor([&] { return first.isFinished() && second.isFinished(); }));
    ASSERT_TRUE(pageOutcome.has_value());
    EXPECT_EQ(pageOutcome->question, QStringLiteral("zebra"));
    EXPECT_EQ(first.reply().arguments().value(0).toString(), QStringLiteral("These files match: Bill Splitter"));
    EXPECT_EQ(second.reply().arguments().value(0).toString(),
              QStringLiteral("These files match: electricity bill.pdf"));
}

// Three questions at once behind a model that writes slowly, each past its
// deadline: the first gets the files of its own run, the two waiting their
// turn those of their own retrieval, never another question's.
TEST_F(IntentsBusTest, ConcurrentQuestionsAnsweredLateEachGetTheirOwnFiles)
{
    FakeModelServer server;
    server.answerAsWorking("unused");
    server.answer("/v1/chat/completions", {200, FakeModelServer::chatReply("It was 84.20 EUR [1]."), 10'000});
    qputenv("VantrelloModelURL", server.base().toUtf8());
    Intents::Services services = m_services;
    services.replyWithinMs = 1500;
    republish(services);

    const QDBusPendingCall electricity =
        callLater(QStringLiteral("AskVantrello"), {QStringLiteral("electricity total")});
    const QDBusPendingCall splitter = callLater(QStringLiteral("AskVantrello"), {QStringLiteral("splitter")});
    const QDBusPendingCall ticket = callLater(QStringLiteral("AskVantrello"), {QStringLiteral("ticket")});
    ASSERT_TRUE(waitFor([&] { return electricity.isFinished() && splitter.isFinished() && ticket.isFinished(); }));
    EXPECT_EQ(electricity.reply().arguments().value(0).toString(),
              QStringLiteral("These files match: electricity bill.pdf"));
    EXPECT_EQ(splitter.reply().arguments().value(0).toString(), QStringLiteral("These files match: Bill Splitter"));
    EXPECT_EQ(ticket.reply().arguments().value(0).toString(), QStringLiteral("These files match: ticket.pdf"));
    // The first question's run goes on for the Ask page; the others, already
    // answered, are not asked.
    EXPECT_TRUE(m_model->thinking());
    EXPECT_EQ(m_model->question(), QStringLiteral("electricity total"));
    m_model->cancel();
}

// Right after launch the library may have no files yet: a call waits for
// them in wall time however seldom it looks, and its reply comes by its
// deadline; while the library is still being read, it says so. A library
// read and empty is simply empty.
TEST_F(IntentsBusTest, ACallWhileTheLibraryIsStillReadGetsAClearErrorInTime)
{
    m_items.clear();
    bool reading = true;
    struct Case
    {
        const char *method;
        QVariantList arguments;
        QString errorOnceRead; // empty: a reply
    };
    const Case cases[] = {
        {"FindFiles", {QStringLiteral("pdfs"), 10}, IntentsAdaptor::nothingFoundError()},
        {"GetLatestDownload", {}, IntentsAdaptor::noDownloadsError()},
        {"AskVantrello", {QStringLiteral("electricity")}, {}},
    };
    // The reply's deadline ends the call first, or the wait does.
    for (const auto &[waitMs, replyMs] : {std::pair{60'000, 300}, std::pair{300, 60'000}}) {
        Intents::Services services = m_services;
        services.reading = [&reading] { return reading; };
        services.libraryWaitMs = waitMs;
        services.libraryCheckIntervalMs = 1'000'000;
        services.replyWithinMs = replyMs;
        republish(services);
        for (const Case &c : cases) {
            reading = true;
            QDBusMessage reply = call(QString::fromLatin1(c.method), c.arguments);
            EXPECT_EQ(reply.errorName(), IntentsAdaptor::stillReadingError()) << c.method << " " << waitMs;
            EXPECT_EQ(reply.errorMessage(),
                      QStringLiteral("Vantrello is still reading your files; try again in a moment."));
            EXPECT_TRUE(m_model->question().isEmpty());
            if (waitMs > replyMs)
                continue;
            reading = false;
            reply = call(QString::fromLatin1(c.method), c.arguments);
            if (c.errorOnceRead.isEmpty())
                EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.method;
            else
                EXPECT_EQ(reply.errorName(), c.errorOnceRead) << c.method;
        }
    }
}

// Any program can call at once many times: the calls beyond those kept
// waiting are refused at once with a clear error by the thread that
// receives them, even while the window is busy and through a flood of
// thousands; the window's event loop keeps turning meanwhile; the calls kept
// waiting are answered as usual.
TEST_F(IntentsBusTest, AFloodOfCallsIsRefusedOffTheWindowAndTheCallsTakenOnAreAnswered)
{
    const QList<FileItem> items = republishWaitingForItems();
    const auto refusedAsBusy = [](const QDBusPendingCall &call) {
        return call.reply().errorName() == IntentsAdaptor::busyError() &&
               call.reply().errorMessage() ==
                   QStringLiteral("Vantrello is answering too many requests; try again in a moment.");
    };

    // This thread, the window's, stays away from its event loop.
    constexpr int over = 5;
    const std::vector<QDBusPendingCall> calls = flood(IntentsAdaptor::maxWaitingCalls + over);
    const QDeadlineTimer guard(60'000);
    while (finishedCount(calls) < over && !guard.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(finishedCount(calls), over);
    for (const QDBusPendingCall &refused : calls) {
        if (refused.isFinished())
            EXPECT_TRUE(refusedAsBusy(refused)) << refused.reply().errorName().toStdString();
    }

    // A flood from another thread, its replies awaited there, while a timer
    // of the window counts its turns.
    std::atomic<bool> flooding = true;
    int turnsDuringFlood = 0;
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] { turnsDuringFlood += flooding ? 1 : 0; });
    turns.start();
    std::vector<QDBusPendingCall> more;
    const std::unique_ptr<QThread> sender(QThread::create([&] {
        more = flood(2000);
        for (QDBusPendingCall &call : more)
            call.waitForFinished();
        flooding = false;
    }));
    sender->start();
    ASSERT_TRUE(waitFor([&] { return sender->isFinished(); }));
    EXPECT_GT(turnsDuringFlood, 0);
    EXPECT_EQ(std::count_if(more.begin(), more.end(), refusedAsBusy), qsizetype(more.size()));

    m_items = items;
    ASSERT_TRUE(waitFor([&] { return finishedCount(calls) == qsizetype(calls.size()); }));
    const auto answered = std::count_if(calls.begin(), calls.end(), [&](const QDBusPendingCall &c) {
        return c.reply().type() == QDBusMessage::ReplyMessage &&
               c.reply().arguments().value(0).toStringList() == QStringList{url(m_items[3])};
    });
    EXPECT_EQ(answered, IntentsAdaptor::maxWaitingCalls);
    // Room again for the next.
    EXPECT_EQ(call(QStringLiteral("FindFiles"), {QStringLiteral("pdfs"), 1}).type(), QDBusMessage::ReplyMessage);
}

// The thread that receives the calls ends when the intents are taken off,
// also in the middle of a flood with calls waiting; the object is then off
// the bus.
TEST_F(IntentsBusTest, TheReceivingThreadEndsWhenTheIntentsGo)
{
    const auto receivingThreads = [] {
        int count = 0;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(tasks.filePath(task + QStringLiteral("/comm")));
            if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "D-Bus calls")
                ++count;
        }
        return count;
    };
    // A thread names itself once it runs.
    ASSERT_TRUE(waitFor([&] { return receivingThreads() == 1; }));
    republishWaitingForItems();
    ASSERT_TRUE(waitFor([&] { return receivingThreads() == 1; }));

    const std::vector<QDBusPendingCall> calls = flood(IntentsAdaptor::maxWaitingCalls + 500);
    ASSERT_TRUE(waitFor([&] { return finishedCount(calls) > 0; }));
    m_owner.reset();
    // The system lets go of a thread a moment after it ended.
    EXPECT_TRUE(waitFor([&] { return receivingThreads() == 0; }));
    const QDBusMessage reply = call(QStringLiteral("FindFiles"), {QStringLiteral("pdfs"), 1});
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
}

// A caller that leaves the bus no longer wants its answer: its question
// stops, and the Ask page shows again what it showed before.
TEST_F(IntentsBusTest, AQuestionWhoseCallerLeftStopsAndLeavesTheAskPageAsItWas)
{
    ASSERT_TRUE(m_model->ask(QStringLiteral("electricity")));
    ASSERT_TRUE(waitFor([&] { return !m_model->thinking(); }));
    const AskModel::Outcome before = m_model->outcome();

    FakeModelServer server;
    server.answerAsWorking("unused");
    server.answer("/v1/chat/completions", {200, FakeModelServer::chatReply("too late"), 4000, {}});
    qputenv("VantrelloModelURL", server.base().toUtf8());
    QStringList shownQuestions;
    QObject::connect(m_model.get(), &AskModel::questionChanged, m_model.get(),
            [&] { shownQuestions.append(m_model->question()); });

    {
        QDBusConnection leaver = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("intents-leaver"));
        QDBusMessage message = QDBusMessage::createMethodCall(
            IntentsAdaptor::serviceName(), IntentsAdaptor::objectPath(), QStringLiteral("app.vantrello.Intents"),
            QStringLiteral("AskVantrello"));
        message.setArguments({QStringLiteral("bill splitter")});
        leaver.asyncCall(message, 20'000);
        // The model is writing the answer when the caller goes.
        ASSERT_TRUE(waitFor([&] { return m_model->thinking() && !m_model->passages().isEmpty(); }));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("intents-leaver"));

    ASSERT_TRUE(waitFor([&] { return !m_model->thinking(); }));
    EXPECT_EQ(shownQuestions, (QStringList{"bill splitter", "electricity"}));
    EXPECT_EQ(m_model->question(), before.question);
    EXPECT_EQ(m_model->answer(), before.answer);
    EXPECT_EQ(m_model->note(), before.note);
    ASSERT_EQ(m_model->passages().size(), before.passages.size());
    EXPECT_EQ(m_model->passages()[0].id(), before.passages[0].id());

    // The page asks again at once; the abandoned run's late reply is dropped.
    qunsetenv("VantrelloModelURL");
    const QDBusMessage reply = call(QStringLiteral("AskVantrello"), {QStringLiteral("which bill splitter?")});
    EXPECT_EQ(reply.arguments().value(0).toString(),
              QStringLiteral("These files match: Bill Splitter, electricity bill.pdf, old bill.pdf"));
}

// Queries and questions over 64 KB are refused with a text to show; one
// at the limit is read as usual.
TEST_F(IntentsBusTest, TextsOverTheLimitAreRefusedWithAClearError)
{
    // A pasted page of phrases the parser's rules take, cut at the limit;
    // the "é" makes the UTF-8 count differ from the character count.
    QString atLimit;
    while (atLimit.size() < Intents::maxTextBytes)
        atLimit += QStringLiteral("pdfs from last week over 5 mb in my documents caf\u00e9 ");
    while (atLimit.toUtf8().size() > Intents::maxTextBytes)
        atLimit.chop(1);
    ASSERT_EQ(atLimit.toUtf8().size(), Intents::maxTextBytes);
    const QString overByOne = atLimit + QLatin1Char('x');
    ASSERT_EQ(overByOne.toUtf8().size(), Intents::maxTextBytes + 1);
    ASSERT_LE(overByOne.size(), Intents::maxTextBytes);
    // What a session bus lets through: many times the limit.
    const QString tenMegabytes(10'000'000, QLatin1Char('x'));

    for (const QString &text : {overByOne, tenMegabytes}) {
        QDBusMessage reply = call(QStringLiteral("FindFiles"), {text, 10});
        EXPECT_EQ(reply.errorName(), IntentsAdaptor::tooLongError());
        EXPECT_EQ(reply.errorMessage(), QStringLiteral("The search text is too long (over 64 KB)."));
        reply = call(QStringLiteral("SearchInVantrello"), {text});
        EXPECT_EQ(reply.errorName(), IntentsAdaptor::tooLongError());
        EXPECT_EQ(reply.errorMessage(), QStringLiteral("The search text is too long (over 64 KB)."));
        reply = call(QStringLiteral("AskVantrello"), {text});
        EXPECT_EQ(reply.errorName(), IntentsAdaptor::tooLongError());
        EXPECT_EQ(reply.errorMessage(), QStringLiteral("The question is too long (over 64 KB)."));
    }
    // Nothing of a refused call reached the window or the Ask page.
    EXPECT_TRUE(m_app->query().isEmpty());
    EXPECT_TRUE(m_model->question().isEmpty());

    QDBusMessage reply = call(QStringLiteral("FindFiles"), {atLimit, 10});
    EXPECT_EQ(reply.errorName(), IntentsAdaptor::nothingFoundError());
    reply = call(QStringLiteral("SearchInVantrello"), {atLimit});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_app->query(), atLimit);
    reply = call(QStringLiteral("FindFiles"), {QStringLiteral("pdfs"), 1});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reply.arguments().value(0).toStringList(), QStringList{url(m_items[3])});
}

// The call returns to the event loop at once and its reply follows when the
// work is done: here only once the library has items.
TEST_F(IntentsBusTest, RepliesComeLaterWhileTheWindowGoesOn)
{
    // A wait longer than the test: it ends only with the items.
    const QList<FileItem> items = republishWaitingForItems();

    QDBusPendingCall pending = callLater(QStringLiteral("FindFiles"), {QStringLiteral("pdfs"), 10});
    // The window keeps turning: a search set meanwhile is taken at once.
    const QDBusMessage search = call(QStringLiteral("SearchInVantrello"), {QStringLiteral("tickets")});
    EXPECT_EQ(search.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_app->query(), QStringLiteral("tickets"));
    EXPECT_FALSE(pending.isFinished());

    m_items = items;
    ASSERT_TRUE(waitFor([&] { return pending.isFinished(); }));
    ASSERT_EQ(pending.reply().type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(pending.reply().arguments().value(0).toStringList(),
              (QStringList{url(m_items[3]), url(m_items[0]), url(m_items[2])}));
}

TEST_F(IntentsBusTest, HostileArgumentsGetOrdinaryResults)
{
    QDBusMessage reply = call(QStringLiteral("FindFiles"), {QStringLiteral("zebra"), 1'000'000});
    EXPECT_EQ(reply.errorName(), IntentsAdaptor::nothingFoundError());
    // Characters that are not valid text arrive replaced, never as a fault.
    const QString broken = QString(QChar(0xD800)) + QStringLiteral("bill") + QChar(0xDFFF);
    reply = call(QStringLiteral("AskVantrello"), {broken});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    reply = call(QStringLiteral("FindFiles"), {QStringLiteral("pdfs")});
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage); // the limit is missing
}

TEST_F(IntentsBusTest, TitlesAndPromptsAreInTheInterface)
{
    const QDBusMessage reply =
        call(QStringLiteral("Introspect"), {}, QStringLiteral("org.freedesktop.DBus.Introspectable"));
    const QString xml = reply.arguments().value(0).toString();
    for (const char *text : {"Find Files", "What should Vantrello look for?", "Maximum Results", "Get Latest Download",
                             "Search in Vantrello", "What should Vantrello search for?", "Ask Vantrello",
                             "What would you like to know?", "Ask Vantrello about my files"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(text))) << text;
    // The reply limit is stated, inside the bus's default timeout; a
    // timeout the README's calls set waits longer than it.
    static_assert(Intents::replyWithinSeconds < 25);
    EXPECT_TRUE(xml.contains(QStringLiteral("name=\"app.vantrello.Intent.RepliesWithinSeconds\" value=\"%1\"")
                                 .arg(Intents::replyWithinSeconds)));
    QFile readme(QStringLiteral(VANTRELLO_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    QRegularExpressionMatchIterator timeouts =
        QRegularExpression(QStringLiteral("gdbus call .*--timeout (\\d+)")).globalMatch(text);
    while (timeouts.hasNext())
        EXPECT_GT(timeouts.next().captured(1).toInt(), Intents::replyWithinSeconds);
    EXPECT_GE(text.count(QLatin1String("gdbus call")), 1);
}

// Whatever the model does, the caller has a reply within the limit: the
// matching files when the answer is not written yet; the Ask page still
// gets the answer.
TEST_F(IntentsBusTest, AnAskIsAnsweredWithinItsLimit)
{
    FakeModelServer server;
    server.answerAsWorking("unused");
    server.answer("/v1/chat/completions", {200, FakeModelServer::chatReply("It was 84.20 EUR [1]."), 1500});
    qputenv("VantrelloModelURL", server.base().toUtf8());
    Intents::Services services = m_services;
    services.replyWithinMs = 400;
    Intents limited(services, *m_model);
    QObject caller;
    std::optional<QString> reply;
    limited.ask(QStringLiteral("electricity bill total"), &caller,
                [&reply](const Intents::Result<QString> &r) { reply = std::get<QString>(r); });
    ASSERT_TRUE(waitFor([&] { return reply.has_value(); }));
    // The reply came at its own limit: the files, while the model still writes.
    EXPECT_EQ(*reply, QStringLiteral("These files match: electricity bill.pdf, Bill Splitter, old bill.pdf"));
    EXPECT_TRUE(m_model->thinking());
    ASSERT_TRUE(waitFor([&] { return !m_model->thinking(); }));
    EXPECT_EQ(m_model->answer(), QStringLiteral("It was 84.20 EUR [1]."));
}

// An answer that Vantrello stopped reaches a caller with the same note the
// Ask page shows, never as if it were whole.
TEST_F(IntentsBusTest, AnAnswerStoppedShortCarriesItsNote)
{
    FakeModelServer server;
    server.answerAsWorking("unused");
    server.answer("/v1/chat/completions",
                  FakeModelServer::Answer::stream(FakeModelServer::streamedReply(QList<QByteArray>(100, " on")), 40));
    qputenv("VantrelloModelURL", server.base().toUtf8());
    OnDeviceAI::setTimeouts(2000, 1000, 2000);
    const QString reply = call(QStringLiteral("AskVantrello"), {QStringLiteral("electricity bill total")})
                              .arguments()
                              .value(0)
                              .toString();
    OnDeviceAI::setTimeouts(OnDeviceAI::defaultAvailabilityMs, OnDeviceAI::defaultReplyMs,
                            OnDeviceAI::defaultQuietMs);
    EXPECT_TRUE(reply.startsWith(QLatin1String("on on"))) << reply.toStdString();
    EXPECT_TRUE(reply.endsWith(QLatin1String(" on\n\nVantrello stopped the answer after 1 second.")))
        << reply.toStdString();
    EXPECT_EQ(m_model->note(), QStringLiteral("Vantrello stopped the answer after 1 second."));
}

} // namespace
