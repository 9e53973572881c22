#include "Vantrello/platform/Background.h"
#include "Vantrello/store/ProgramServices.h"
#include "support/FakeModelServer.h"

#include <QJsonArray>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// The rename sheet asks for a name from a task of the user pool, and
// that task waits for the model's reply. The request itself needs no thread
// of the pool, so a pool of one thread (a one-core machine) still answers.
TEST(NamingModel, AsksForAShortNameFromAPoolOfOneThread)
{
    FakeModelServer server;
    server.answerAsWorking("  Acme Invoice October  ");
    qputenv("VantrelloModelURL", server.base().toUtf8());
    QThreadPool &pool = userPool();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    const auto askFromThePool = [] {
        std::optional<std::optional<QString>> name;
        QObject context;
        runInBackground(
            TaskPriority::UserInitiated, &context,
            [] {
                return programNamingModel()(QStringLiteral("You name files."), QStringLiteral("Invoice Acme"), {});
            },
            [&name](const std::optional<QString> &reply) { name = reply; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return name.has_value(); }, 10000));
        return name.value_or(QStringLiteral("(no reply)"));
    };
    EXPECT_EQ(askFromThePool(), QStringLiteral("Acme Invoice October"));
    const QJsonObject body = server.requestsTo("/v1/chat/completions").constLast().json();
    EXPECT_EQ(body.value("max_tokens").toInt(), 32);
    EXPECT_FALSE(body.value("stream").toBool(true));
    EXPECT_EQ(body.value("stop").toArray(), QJsonArray{QStringLiteral("\n")});

    // No model: no name from it (the rename engine then reads the text).
    server.stop();
    EXPECT_EQ(askFromThePool(), std::nullopt);
    pool.setMaxThreadCount(threads);
    qunsetenv("VantrelloModelURL");
}

// Whoever wanted the name is gone: the wait ends at once and the request's
// connection is closed, so a server that answers one request at a time is
// free for the next.
TEST(NamingModel, AStoppedAskEndsAndClosesItsConnection)
{
    FakeModelServer server;
    server.answerAsWorking("unused");
    server.answer("/v1/chat/completions", {200, FakeModelServer::chatReply("Too late"), 60'000});
    qputenv("VantrelloModelURL", server.base().toUtf8());
    StopRequest stop;
    std::optional<std::optional<QString>> name;
    QObject context;
    runInBackground(
        TaskPriority::UserInitiated, &context,
        [stop] { return programNamingModel()(QStringLiteral("You name files."), QStringLiteral("Invoice Acme"), stop); },
        [&name](const std::optional<QString> &reply) { name = reply; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsTo("/v1/chat/completions").size() == 1; }, 10000));
    stop.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return name.has_value(); }, 10000));
    EXPECT_EQ(*name, std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsClosedWhileWaiting() == 1; }, 10000));
    qunsetenv("VantrelloModelURL");
}

} // namespace
