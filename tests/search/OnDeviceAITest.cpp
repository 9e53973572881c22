#include "Vantrello/search/OnDeviceAI.h"

#include "support/FakeModelServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString notEligible =
    QStringLiteral("No local model is set up, so Vantrello shows the matching passages instead.\nTo have answers "
                   "written, start Vantrello with VantrelloModelURL set to a model server on this computer, such as "
                   "http://127.0.0.1:8080/v1.");
const QString notReady = QStringLiteral("The local model is still downloading. Try again in a little while.");
const QString notNow = QStringLiteral("The local model isn't available right now.");

using Kind = OnDeviceAI::Response::Kind;

class OnDeviceAITest : public ::testing::Test
{
protected:
    void SetUp() override { OnDeviceAI::setTimeouts(2000, 5000); }
    void TearDown() override
    {
        qunsetenv("VantrelloModelURL");
        OnDeviceAI::setTimeouts(3000, 120'000);
    }

    static void useModelAt(const QString &base) { qputenv("VantrelloModelURL", base.toUtf8()); }

    // respond(), waited for on this thread's event loop.
    OnDeviceAI::Response ask(const QString &instructions = QStringLiteral("Be brief."),
                             const QString &prompt = QStringLiteral("What is the total?"))
    {
        std::optional<OnDeviceAI::Response> response;
        QObject context;
        OnDeviceAI::respond(instructions, prompt, &context,
                            [&response](const OnDeviceAI::Response &r) { response = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 15000));
        return response.value_or(OnDeviceAI::Response{});
    }

    // The availability once the background check has had its answer.
    static std::optional<QString> settledAvailability()
    {
        std::optional<QString> message = OnDeviceAI::availabilityMessage();
        QTest::qWaitFor([&] {
            message = OnDeviceAI::availabilityMessage();
            return false;
        }, 800);
        return OnDeviceAI::availabilityMessage();
    }
};

TEST_F(OnDeviceAITest, AWorkingServerAnswersOneRequestWithTheTrimmedReply)
{
    FakeModelServer server;
    server.answerAsWorking("\n  The total was 42 EUR [1].  \n");
    useModelAt(server.base());

    const OnDeviceAI::Response response = ask(QStringLiteral("Answer from the excerpts."), QStringLiteral("Question: total?"));
    EXPECT_EQ(response.kind, Kind::replied);
    EXPECT_EQ(response.text, QStringLiteral("The total was 42 EUR [1]."));

    const FakeModelServer::Request &chat = server.requests().constLast();
    EXPECT_EQ(chat.method, "POST");
    EXPECT_EQ(chat.path, "/v1/chat/completions");
    const QJsonObject body = QJsonDocument::fromJson(chat.body).object();
    EXPECT_EQ(body.value("model").toString(), QStringLiteral("tiny-model"));
    const QJsonArray messages = body.value("messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value("role").toString(), QStringLiteral("system"));
    EXPECT_EQ(messages[0].toObject().value("content").toString(), QStringLiteral("Answer from the excerpts."));
    EXPECT_EQ(messages[1].toObject().value("role").toString(), QStringLiteral("user"));
    EXPECT_EQ(messages[1].toObject().value("content").toString(), QStringLiteral("Question: total?"));

    // Nothing of one call is sent with the next.
    ask(QStringLiteral("Other."), QStringLiteral("Second?"));
    const QJsonArray second =
        QJsonDocument::fromJson(server.requests().constLast().body).object().value("messages").toArray();
    EXPECT_EQ(second.size(), 2);
    EXPECT_EQ(settledAvailability(), std::nullopt);
}

TEST_F(OnDeviceAITest, AnEmptyReplyIsAnEmptyAnswer)
{
    FakeModelServer server;
    server.answerAsWorking(" \n ");
    useModelAt(server.base());
    const OnDeviceAI::Response response = ask();
    EXPECT_EQ(response.kind, Kind::replied);
    EXPECT_EQ(response.text, QString());
}

TEST_F(OnDeviceAITest, WithoutAnAddressTheDeviceIsNotEligible)
{
    qunsetenv("VantrelloModelURL");
    EXPECT_EQ(OnDeviceAI::availabilityMessage(), notEligible);
    const OnDeviceAI::Response response = ask();
    EXPECT_EQ(response.kind, Kind::unavailable);
    EXPECT_EQ(response.text, notEligible);
}

TEST_F(OnDeviceAITest, UnusableServersGiveTheirSentence)
{
    struct Case
    {
        const char *label;
        FakeModelServer::Answer models;
        QString sentence;
    };
    const Case cases[] = {
        {"model still loading", {503, R"({"error":{"message":"Loading model"}})", 0, {}}, notReady},
        {"server error", {500, "{}", 0, {}}, notNow},
        {"not the expected JSON", {200, "<html>hello</html>", 0, {}}, notNow},
        {"too slow to say", {200, "{\"data\":[]}", 4000, {}}, notNow},
    };
    for (const Case &c : cases) {
        FakeModelServer server;
        server.answer("/v1/models", c.models);
        useModelAt(server.base());
        const OnDeviceAI::Response response = ask();
        EXPECT_EQ(response.kind, Kind::unavailable) << c.label;
        EXPECT_EQ(response.text, c.sentence) << c.label;
        EXPECT_EQ(settledAvailability(), c.sentence) << c.label;
        for (const FakeModelServer::Request &request : server.requests())
            EXPECT_NE(request.path, "/v1/chat/completions") << c.label;
    }
}

TEST_F(OnDeviceAITest, ARefusedConnectionIsNotAvailableRightNow)
{
    QString base;
    {
        FakeModelServer closed;
        base = closed.base();
    }
    useModelAt(base);
    const OnDeviceAI::Response response = ask();
    EXPECT_EQ(response.kind, Kind::unavailable);
    EXPECT_EQ(response.text, notNow);
    EXPECT_EQ(settledAvailability(), notNow);
}

TEST_F(OnDeviceAITest, FailedGenerationsAreFailuresWithADescription)
{
    struct Case
    {
        const char *label;
        FakeModelServer::Answer chat;
        Kind kind;
        QString text;
    };
    const Case cases[] = {
        {"server error", {500, R"({"error":"boom"})", 0, {}}, Kind::failed,
         QStringLiteral("The language model answered with an error (HTTP 500).")},
        {"redirect not followed", {302, "", 0, "Location: http://127.0.0.1:1/elsewhere\r\n"}, Kind::failed,
         QStringLiteral("The language model answered with an error (HTTP 302).")},
        {"not JSON", {200, "not json at all", 0, {}}, Kind::failed,
         QStringLiteral("The language model's reply couldn't be read.")},
        {"JSON without a reply", {200, R"({"choices":[]})", 0, {}}, Kind::failed,
         QStringLiteral("The language model's reply couldn't be read.")},
        {"over a mebibyte", {200, FakeModelServer::chatReply(QByteArray(1100 * 1024, 'a')), 0, {}}, Kind::failed,
         QStringLiteral("The language model's reply was too long.")},
        {"slow reply", {200, FakeModelServer::chatReply("late"), 3000, {}}, Kind::failed,
         QStringLiteral("The language model took too long to answer.")},
        {"loading after all", {503, "{}", 0, {}}, Kind::unavailable, notReady},
    };
    OnDeviceAI::setTimeouts(2000, 1000);
    for (const Case &c : cases) {
        FakeModelServer server;
        server.answerAsWorking("unused");
        server.answer("/v1/chat/completions", c.chat);
        useModelAt(server.base());
        const OnDeviceAI::Response response = ask();
        EXPECT_EQ(response.kind, c.kind) << c.label;
        EXPECT_EQ(response.text, c.text) << c.label;
    }
}

TEST_F(OnDeviceAITest, AddressesOffThisMachineAreNeverContacted)
{
    // Long waits: an attempted connection to these would not come back soon.
    OnDeviceAI::setTimeouts(30'000, 30'000);
    for (const char *base : {"http://192.0.2.1:8080/v1", "http://[2001:db8::1]:8080/v1", "ftp://127.0.0.1/v1",
                             "http://nothing-here.invalid:8080/v1", "not a url"}) {
        useModelAt(QString::fromLatin1(base));
        QElapsedTimer timer;
        timer.start();
        const OnDeviceAI::Response response = ask();
        EXPECT_EQ(response.kind, Kind::unavailable) << base;
        EXPECT_EQ(response.text, notNow) << base;
        EXPECT_LT(timer.elapsed(), 5000) << base;
        EXPECT_EQ(settledAvailability(), notNow) << base;
    }
}

} // namespace
