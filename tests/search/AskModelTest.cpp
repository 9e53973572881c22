#include "Vantrello/search/AskModel.h"

#include "Vantrello/search/OnDeviceAI.h"
#include "support/FakeModelServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

FileItem file(const QString &name, int day = 0)
{
    FileItem::Fields fields;
    fields.path = QStringLiteral("/home/me/Documents/") + name;
    fields.name = name;
    fields.ext = name.section(QLatin1Char('.'), -1);
    fields.modified = QDateTime::fromSecsSinceEpoch(1'700'000'000 + day * 86400, Qt::UTC);
    fields.created = fields.modified;
    return FileItem(fields);
}

class AskModelTest : public ::testing::Test
{
protected:
    AskModelTest()
    {
        m_library.items = {file(QStringLiteral("passport.pdf"), 2), file(QStringLiteral("passport scan.jpg"), 1),
                           file(QStringLiteral("notes.txt"))};
        m_library.texts.insert(m_library.items[0].path(), QStringLiteral("Passport expires 2031-04-02"));
        m_library.texts.insert(m_library.items[2].path(), QStringLiteral("renew passport soon"));
    }
    void SetUp() override { OnDeviceAI::setTimeouts(2000, 5000); }
    void TearDown() override
    {
        qunsetenv("VantrelloModelURL");
        OnDeviceAI::setTimeouts(3000, 120'000);
    }

    AskModel::Outcome askAndWait(AskModel &model, const QString &question)
    {
        std::optional<AskModel::Outcome> outcome;
        EXPECT_TRUE(model.ask(question, [&outcome](const AskModel::Outcome &o) { outcome = o; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 15000));
        EXPECT_FALSE(model.thinking());
        return outcome.value_or(AskModel::Outcome{});
    }

    AskModel::Library m_library;
};

TEST_F(AskModelTest, BlankQuestionsChangeNothing)
{
    AskModel model([this] { return m_library; });
    QSignalSpy question(&model, &AskModel::questionChanged);
    EXPECT_FALSE(model.ask(QStringLiteral(" \n\t ")));
    EXPECT_FALSE(model.ask(QString()));
    EXPECT_EQ(question.count(), 0);
    EXPECT_TRUE(model.question().isEmpty());
    EXPECT_FALSE(model.thinking());
}

TEST_F(AskModelTest, NothingFoundIsTheAnswer)
{
    AskModel model([this] { return m_library; });
    const AskModel::Outcome outcome = askAndWait(model, QStringLiteral("  Where is my lease?\n"));
    EXPECT_EQ(model.question(), QStringLiteral("Where is my lease?"));
    EXPECT_EQ(model.draft(), QStringLiteral("Where is my lease?"));
    EXPECT_EQ(model.answer(), QStringLiteral("I couldn't find any files about that. Try other words — or, if "
                                             "Vantrello is still reading your files, ask again in a minute."));
    EXPECT_EQ(model.note(), std::nullopt);
    EXPECT_TRUE(model.passages().isEmpty());
    EXPECT_EQ(outcome.answer, model.answer());
}

TEST_F(AskModelTest, WithoutTheModelTheMatchingFilesComeWithTheReason)
{
    qunsetenv("VantrelloModelURL");
    AskModel model([this] { return m_library; });
    askAndWait(model, QStringLiteral("When does my passport expire?"));
    EXPECT_EQ(model.answer(), std::nullopt);
    EXPECT_EQ(model.note(), QStringLiteral("No local model is set up, so Vantrello shows the matching "
                                           "passages instead.\n")
                                + OnDeviceAI::setupLine());
    ASSERT_EQ(model.passages().size(), 3);
    EXPECT_EQ(model.passages()[0].item.name(), QStringLiteral("passport.pdf"));
}

TEST_F(AskModelTest, TheModelAnswersFromNumberedExcerpts)
{
    FakeModelServer server;
    server.answerAsWorking("  It expires on 2 April 2031 [1].\n");
    qputenv("VantrelloModelURL", server.base().toUtf8());
    AskModel model([this] { return m_library; });
    QSignalSpy thinking(&model, &AskModel::thinkingChanged);
    askAndWait(model, QStringLiteral("When does my passport expire?"));
    EXPECT_EQ(model.answer(), QStringLiteral("It expires on 2 April 2031 [1]."));
    EXPECT_EQ(model.note(), std::nullopt);
    EXPECT_EQ(model.passages().size(), 3);
    EXPECT_EQ(thinking.count(), 2);

    const QJsonArray messages =
        QJsonDocument::fromJson(server.requests().constLast().body).object().value("messages").toArray();
    EXPECT_EQ(messages[0].toObject().value("content").toString(), AskModel::answerInstructions());
    EXPECT_EQ(AskModel::answerInstructions().size(), 341);
    EXPECT_EQ(messages[1].toObject().value("content").toString(),
              QStringLiteral("File excerpts:\n\n[1] File: passport.pdf\nPassport expires 2031-04-02\n\n"
                             "[2] File: passport scan.jpg\n(no text, matched by name)\n\n"
                             "[3] File: notes.txt\nrenew passport soon\n\n"
                             "Question: When does my passport expire?"));
}

TEST_F(AskModelTest, AFailedGenerationLeavesTheFilesAndANote)
{
    FakeModelServer server;
    server.answerAsWorking("unused");
    server.answer("/v1/chat/completions", {500, "{}", 0, {}});
    qputenv("VantrelloModelURL", server.base().toUtf8());
    AskModel model([this] { return m_library; });
    askAndWait(model, QStringLiteral("passport"));
    EXPECT_EQ(model.answer(), std::nullopt);
    EXPECT_EQ(model.note(), QStringLiteral("Couldn't write an answer (The language model answered with an error "
                                           "(HTTP 500).). Here are the files that match."));
    EXPECT_FALSE(model.passages().isEmpty());
}

TEST_F(AskModelTest, AQuestionAskedWhileAnotherRunsIsDropped)
{
    qunsetenv("VantrelloModelURL");
    AskModel model([this] { return m_library; });
    std::optional<AskModel::Outcome> first;
    EXPECT_TRUE(model.ask(QStringLiteral("passport"), [&first](const AskModel::Outcome &o) { first = o; }));
    EXPECT_TRUE(model.thinking());
    bool secondDone = false;
    EXPECT_FALSE(model.ask(QStringLiteral("lease"), [&secondDone](const AskModel::Outcome &) { secondDone = true; }));
    EXPECT_EQ(model.question(), QStringLiteral("passport"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 15000));
    EXPECT_FALSE(secondDone);
    EXPECT_EQ(model.question(), QStringLiteral("passport"));
    EXPECT_FALSE(model.passages().isEmpty());
}

// Right after launch nothing is known about the server yet: the first
// question waits for a check and shows the availability sentence, not a
// failed attempt to write an answer.
TEST_F(AskModelTest, TheFirstQuestionKnowsWhetherTheModelCanAnswer)
{
    struct Case
    {
        const char *name;
        FakeModelServer::Answer models;
        QString note;
    };
    const QString notNow = QStringLiteral("The local model isn't available right now.");
    for (const Case &c : {
             Case{"loading", {503, "{}", 0, {}},
                  QStringLiteral("The local model is still downloading. Try again in a little while.")},
             Case{"not a model server", {404, "{}", 0, {}}, notNow},
             Case{"answers too late", {200, R"({"data":[]})", 6000, {}}, notNow},
         }) {
        SCOPED_TRACE(c.name);
        FakeModelServer server; // a new address: nothing known about it
        server.answer("/v1/models", c.models);
        server.answer("/v1/chat/completions", {200, FakeModelServer::chatReply("unused"), 0, {}});
        qputenv("VantrelloModelURL", server.base().toUtf8());
        AskModel model([this] { return m_library; });
        askAndWait(model, QStringLiteral("passport"));
        EXPECT_EQ(model.answer(), std::nullopt);
        EXPECT_EQ(model.note(), c.note);
        EXPECT_FALSE(model.passages().isEmpty());
        for (const FakeModelServer::Request &request : server.requests())
            EXPECT_NE(request.path, QByteArray("/v1/chat/completions"));
    }
}

TEST_F(AskModelTest, ACancelledRunPutsEverythingBack)
{
    qunsetenv("VantrelloModelURL");
    AskModel model([this] { return m_library; });
    askAndWait(model, QStringLiteral("renew"));
    const AskModel::Outcome before = model.outcome();
    model.setDraft(QStringLiteral("half a question"));

    FakeModelServer server;
    server.answerAsWorking("late answer");
    server.answer("/v1/chat/completions", {200, FakeModelServer::chatReply("late answer"), 1500, {}});
    qputenv("VantrelloModelURL", server.base().toUtf8());
    bool cancelledDone = false;
    ASSERT_TRUE(model.ask(QStringLiteral("passport"), [&](const AskModel::Outcome &) { cancelledDone = true; }));
    // Cancelled while the model writes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.passages().isEmpty(); }, 15000));
    QSignalSpy thinking(&model, &AskModel::thinkingChanged);
    model.cancel();
    EXPECT_FALSE(model.thinking());
    EXPECT_EQ(thinking.count(), 1);
    EXPECT_EQ(model.question(), before.question);
    EXPECT_EQ(model.draft(), QStringLiteral("half a question"));
    EXPECT_EQ(model.answer(), before.answer);
    EXPECT_EQ(model.note(), before.note);
    ASSERT_EQ(model.passages().size(), before.passages.size());
    EXPECT_EQ(model.passages()[0].id(), before.passages[0].id());

    // The cancelled run's reply arrives while the next run waits for its
    // own, and is dropped.
    server.answer("/v1/chat/completions", {200, FakeModelServer::chatReply("next answer"), 3000, {}});
    QStringList answers;
    QObject::connect(&model, &AskModel::answerChanged, &model, [&] { answers.append(model.answer().value_or("-")); });
    askAndWait(model, QStringLiteral("passport"));
    EXPECT_EQ(answers, (QStringList{"next answer"}));
    EXPECT_FALSE(cancelledDone);
}

TEST_F(AskModelTest, ExamplesAreTheFourQuestions)
{
    EXPECT_EQ(AskModel::exampleQuestions(),
              (QStringList{"What was the total on my last electricity bill?", "Which file has my flight booking?",
                           "When does my passport expire?", "Find the screenshot with the Wi-Fi password"}));
}

} // namespace
