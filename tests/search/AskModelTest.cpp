/*
 * Puts questions to AskModel and checks the question, draft, answer, note and passages it then
 * holds. The files and their texts come from a callback, and the model server's address from the
 * VantrelloModelURL environment variable, behind which a FakeModelServer plays the server. A
 * server is checked at /v1/models, and one that fails the check gets no request at
 * /v1/chat/completions; the matching files are shown either way. Results arrive through the event
 * loop, so the tests have to wait for them. The address and the OnDeviceAI limits belong to the
 * whole process and must be set before the question they are meant for.
 */
#include "Vantrello/search/AskModel.h"

#include "Vantrello/search/OnDeviceAI.h"
#include "support/FakeModelServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The day counts forward from a fixed UTC moment, so a higher one makes a newer file: day 2 gives
// 1'700'172'800 seconds. Fixed dates keep the order by age the same on every run.
FileItem file(const QString &name, int day = 0)
{
    // Nothing is created at this path. The words a question can match come from the name here and
    // from Library::texts.
    FileItem::Fields fields;
    fields.path = QStringLiteral("/home/me/Documents/") + name;
    fields.name = name;
    fields.ext = name.section(QLatin1Char('.'), -1);
    fields.modified = QDateTime::fromSecsSinceEpoch(1'700'000'000 + day * 86400, Qt::UTC);
    fields.created = fields.modified;
    return FileItem(fields);
}

// Holds the library the tests share and restores the process-wide settings after each test,
// whatever the test did to them.
class AskModelTest : public ::testing::Test
{
protected:
    AskModelTest()
    {
        // "passport" reaches these three in different ways: the first by name and text, the second
        // by name alone, the third by text alone. Tests that expect three passages depend on this.
        m_library.items = {file(QStringLiteral("passport.pdf"), 2), file(QStringLiteral("passport scan.jpg"), 1),
                           file(QStringLiteral("notes.txt"))};
        // Texts are keyed by path. The scan, items[1], gets none on purpose, which is what yields
        // the "matched by name" excerpt in the prompt test.
        m_library.texts.insert(m_library.items[0].path(), QStringLiteral("Passport expires 2031-04-02"));
        m_library.texts.insert(m_library.items[2].path(), QStringLiteral("renew passport soon"));
    }
    // Two seconds for the availability check and five for a reply. The delays used by the fake
    // servers are chosen around these numbers.
    void SetUp() override { OnDeviceAI::setTimeouts(2000, 5000); }
    void TearDown() override
    {
        // The variable and the limits would otherwise carry over into the next test of the
        // process, which could then ask a server that is gone.
        qunsetenv("VantrelloModelURL");
        OnDeviceAI::setTimeouts(OnDeviceAI::defaultAvailabilityMs, OnDeviceAI::defaultReplyMs,
                                OnDeviceAI::defaultQuietMs);
    }

    // Runs one question to its end and returns what the callback was given. It uses EXPECT because
    // ASSERT returns without a value and so can't be used in a function that returns one; after a
    // failure the caller gets an empty Outcome.
    AskModel::Outcome askAndWait(AskModel &model, const QString &question)
    {
        std::optional<AskModel::Outcome> outcome;
        EXPECT_TRUE(model.ask(question, [&outcome](const AskModel::Outcome &o) { outcome = o; }));
        // qWaitFor keeps the event loop running, without which the reply would never be delivered.
        // The 15 seconds are only a ceiling, well above the limits set in SetUp.
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 15000));
        EXPECT_FALSE(model.thinking());
        return outcome.value_or(AskModel::Outcome{});
    }

    AskModel::Library m_library;
};

TEST_F(AskModelTest, BlankQuestionsChangeNothing)
{
    AskModel model([this] { return m_library; });
    // Made before the first ask(), so that a change signalled by either call is counted.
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
    // The spaces and the newline are there to be trimmed from both question and draft. No name or
    // text in the library contains "lease".
    const AskModel::Outcome outcome = askAndWait(model, QStringLiteral("  Where is my lease?\n"));
    EXPECT_EQ(model.question(), QStringLiteral("Where is my lease?"));
    EXPECT_EQ(model.draft(), QStringLiteral("Where is my lease?"));
    EXPECT_EQ(model.answer(), QStringLiteral("I couldn't find any files about that. Try other words — or, if "
                                             "Vantrello is still reading your files, ask again in a minute."));
    // An empty search is told as an answer, not as a note, so the two never show side by side
    // here.
    EXPECT_EQ(model.note(), std::nullopt);
    EXPECT_TRUE(model.passages().isEmpty());
    EXPECT_EQ(outcome.answer, model.answer());
}

TEST_F(AskModelTest, WithoutTheModelTheMatchingFilesComeWithTheReason)
{
    // An address set outside the test would otherwise be used, and the reason in the note would be
    // a different one.
    qunsetenv("VantrelloModelURL");
    AskModel model([this] { return m_library; });
    askAndWait(model, QStringLiteral("When does my passport expire?"));
    // The answer is absent, not an empty string: no text was written, and the note carries the
    // reason.
    EXPECT_EQ(model.answer(), std::nullopt);
    EXPECT_EQ(model.note(), QStringLiteral("No local model is set up, so Vantrello shows the matching "
                                           "passages instead.\nTo have answers written, start a local model server "
                                           "such as Ollama or llama.cpp's llama-server on this computer."));
    // ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(model.passages().size(), 3);
    EXPECT_EQ(model.passages()[0].item.name(), QStringLiteral("passport.pdf"));
}

TEST_F(AskModelTest, TheModelAnswersFromNumberedExcerpts)
{
    FakeModelServer server;
    // The padding around the reply must be gone from the answer shown.
    server.answerAsWorking("  It expires on 2 April 2031 [1].\n");
    qputenv("VantrelloModelURL", server.base().toUtf8());
    AskModel model([this] { return m_library; });
    QSignalSpy thinking(&model, &AskModel::thinkingChanged);
    askAndWait(model, QStringLiteral("When does my passport expire?"));
    EXPECT_EQ(model.answer(), QStringLiteral("It expires on 2 April 2031 [1]."));
    EXPECT_EQ(model.note(), std::nullopt);
    EXPECT_EQ(model.passages().size(), 3);
    // Once when the run starts and once when it ends.
    EXPECT_EQ(thinking.count(), 2);

    // The server also records the availability check, so the chat request is taken from the end of
    // its list.
    const QJsonArray messages =
        QJsonDocument::fromJson(server.requests().constLast().body).object().value("messages").toArray();
    EXPECT_EQ(messages[0].toObject().value("content").toString(), AskModel::answerInstructions());
    // Pins the length, so that adding or dropping a word of the instructions fails here and has to
    // be a deliberate change.
    EXPECT_EQ(AskModel::answerInstructions().size(), 345);
    EXPECT_TRUE(AskModel::answerInstructions().contains(QLatin1String("their own files on this computer.")));
    // The numbers follow the order of the passages, which is what lets "[1]" in an answer point at
    // passport.pdf. A file without text still takes a number, with a placeholder in place of its
    // words, and the question comes last.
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
    // Set after answerAsWorking(), whose chat reply it replaces. The server still passes the
    // check, and only the writing fails; the body "{}" has no message to quote, so the note uses a
    // general one.
    server.answer("/v1/chat/completions", {500, "{}", 0, {}});
    qputenv("VantrelloModelURL", server.base().toUtf8());
    AskModel model([this] { return m_library; });
    askAndWait(model, QStringLiteral("passport"));
    EXPECT_EQ(model.answer(), std::nullopt);
    EXPECT_EQ(model.note(), QStringLiteral("Couldn't write an answer (The local model answered with an error). Here "
                                           "are the files that match."));
    EXPECT_FALSE(model.passages().isEmpty());
}

TEST_F(AskModelTest, AQuestionAskedWhileAnotherRunsIsDropped)
{
    qunsetenv("VantrelloModelURL");
    AskModel model([this] { return m_library; });
    std::optional<AskModel::Outcome> first;
    EXPECT_TRUE(model.ask(QStringLiteral("passport"), [&first](const AskModel::Outcome &o) { first = o; }));
    // ask() returns before the run is over, which leaves room for the second question below.
    EXPECT_TRUE(model.thinking());
    bool secondDone = false;
    // Refused with false, as a blank question is, and the running question stays in place.
    EXPECT_FALSE(model.ask(QStringLiteral("lease"), [&secondDone](const AskModel::Outcome &) { secondDone = true; }));
    EXPECT_EQ(model.question(), QStringLiteral("passport"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 15000));
    // Looked at only after the first run has ended, so a second question that had been queued
    // instead of dropped has had its chance to show.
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
    // Shared by the cases in which the server is reached but gives no usable list in time.
    const QString notNow = QStringLiteral("The local model isn't available right now.");
    // A 503 is told apart as loading, while a 404 is simply not available. The last case sends a
    // well-formed list, but after 6000 ms, past the 2000 ms the check is given.
    for (const Case &c : {
             Case{"loading", {503, "{}", 0, {}},
                  QStringLiteral("The local model is still loading. Try again in a little while.")},
             Case{"not a model server", {404, "{}", 0, {}}, notNow},
             Case{"answers too late", {200, R"({"data":[]})", 6000, {}}, notNow},
         }) {
        SCOPED_TRACE(c.name);
        FakeModelServer server; // a new address: nothing known about it
        server.answer("/v1/models", c.models);
        // Writing would succeed if it were tried, so a missing answer can only come from the
        // check.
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
    // Leaves a finished run with a note and a passage behind, so that there is something to put
    // back.
    askAndWait(model, QStringLiteral("renew"));
    const AskModel::Outcome before = model.outcome();
    // Makes the draft differ from the last question, so the test can tell which of the two
    // cancel() restores.
    model.setDraft(QStringLiteral("half a question"));

    FakeModelServer server;
    server.answerAsWorking("late answer");
    server.answer("/v1/chat/completions", {200, FakeModelServer::chatReply("late answer"), 1500, {}});
    qputenv("VantrelloModelURL", server.base().toUtf8());
    bool cancelledDone = false;
    ASSERT_TRUE(model.ask(QStringLiteral("passport"), [&](const AskModel::Outcome &) { cancelledDone = true; }));
    // Cancelled while the model writes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.passages().isEmpty(); }, 15000));
    // Made after the run has started, so only the switch back to not thinking is counted: one, not
    // two.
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
    // The cancelled reply was held for 1500 ms and the next one for 3000 ms, so the late one falls
    // within this wait, and 3000 ms is still inside the five-second limit. A change to no answer
    // would be listed as "-"; a single entry shows that neither that nor "late answer" came
    // through.
    QStringList answers;
    QObject::connect(&model, &AskModel::answerChanged, &model, [&] { answers.append(model.answer().value_or("-")); });
    askAndWait(model, QStringLiteral("passport"));
    EXPECT_EQ(answers, (QStringList{"next answer"}));
    // A cancelled run's callback is not called, not even while the next run goes on.
    EXPECT_FALSE(cancelledDone);
}

// The answer shows as the model writes it; how it ended is said in a note.
TEST_F(AskModelTest, AStreamedAnswerGrowsAndSaysHowItEnded)
{
    using Answer = FakeModelServer::Answer;
    struct Case
    {
        const char *label;
        Answer chat;
        // Absent in two situations: no word arrived, or the answer was stopped at a point that
        // can't be foretold. The loop below tells them apart.
        std::optional<QString> answer;
        std::optional<QString> note;
    };
    const QList<QByteArray> pieces{"It expires", " on 2 April", " 2031 [1]."};
    // The numbers decide which limit strikes. A hundred pieces 40 ms apart need four seconds, so
    // the two-second limit ends them, while the gaps stay far below the quiet limit of one second.
    // In the quiet case 30 pieces come quickly and then nothing, so the silence is noticed before
    // the two seconds are up, and exactly 30 words remain.
    const Case cases[] = {
        {"finished", Answer::stream(FakeModelServer::streamedReply(pieces), 40),
         QStringLiteral("It expires on 2 April 2031 [1]."), std::nullopt},
        {"at the token limit", Answer::stream(FakeModelServer::streamedReply(pieces, "length", true, 400), 40),
         QStringLiteral("It expires on 2 April 2031 [1]."),
         QStringLiteral("The answer was cut off because it ran longer than Vantrello lets the local model write.")},
        {"broken off", Answer::stream(FakeModelServer::streamedReply(pieces, "", false), 40, false),
         QStringLiteral("It expires on 2 April 2031 [1]."),
         QStringLiteral("The answer broke off before the local model finished it.")},
        {"broken off before a word", Answer::stream({": ping\n\n"}, 40, false), std::nullopt,
         QStringLiteral("Couldn't write an answer (The local model's answer broke off). Here are the files that "
                        "match.")},
        {"longer than the whole limit", Answer::stream(FakeModelServer::streamedReply(QList<QByteArray>(100, " on")), 40),
         std::nullopt, QStringLiteral("Vantrello stopped the answer after 2 seconds.")},
        {"quiet for longer than the quiet limit",
         Answer::streamThenQuiet(FakeModelServer::streamedReply(QList<QByteArray>(100, " on")), 30, 10),
         QStringList(30, QStringLiteral("on")).join(QLatin1Char(' ')),
         QStringLiteral("Vantrello stopped the answer after the local model wrote nothing for 1 second.")},
    };
    // Short limits: two seconds for the whole answer, one between two
    // pieces.
    OnDeviceAI::setTimeouts(2000, 2000, 1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        FakeModelServer server;
        server.answerAsWorking("unused");
        server.answer("/v1/chat/completions", c.chat);
        qputenv("VantrelloModelURL", server.base().toUtf8());
        AskModel model([this] { return m_library; });
        QStringList whileThinking;
        QObject::connect(&model, &AskModel::answerChanged, &model, [&] {
            // Keeps only what was shown during the run; a change signalled after thinking ended
            // would say nothing about growth.
            if (model.thinking() && model.answer())
                whileThinking.append(*model.answer());
        });
        askAndWait(model, QStringLiteral("When does my passport expire?"));
        if (c.answer || !model.answer())
            EXPECT_EQ(model.answer(), c.answer);
        else // stopped at a moment of its own: some of the words
            EXPECT_TRUE(model.answer()->startsWith(QLatin1String("on on")));
        EXPECT_EQ(model.note(), c.note);
        EXPECT_EQ(model.passages().size(), 3);
        if (c.answer) {
            // Two or more partial answers show that the text grew instead of arriving at once.
            EXPECT_GE(whileThinking.size(), 2);
            // The "-" stands in when the list is empty: the check above doesn't stop the test, and
            // no expected answer starts with a dash.
            EXPECT_TRUE(c.answer->startsWith(whileThinking.value(0, QStringLiteral("-"))));
        }
    }
}

// The server was down for one question and is back for the next.
TEST_F(AskModelTest, AQuestionAfterAnOutageIsAnswered)
{
    FakeModelServer server;
    server.answerAsWorking("It expires on 2 April 2031 [1].");
    qputenv("VantrelloModelURL", server.base().toUtf8());
    AskModel model([this] { return m_library; });
    askAndWait(model, QStringLiteral("passport"));
    EXPECT_EQ(model.answer(), QStringLiteral("It expires on 2 April 2031 [1]."));

    // One AskModel is kept throughout, so the good result of the first question must not hide the
    // outage from the second.
    server.stop();
    askAndWait(model, QStringLiteral("When does my passport expire?"));
    EXPECT_EQ(model.answer(), std::nullopt);
    EXPECT_EQ(model.note(), QStringLiteral("The local model isn't available right now."));

    // The address in the environment isn't set again, so the server has to come back where it was.
    // The question then has to find it working, although the last check failed.
    ASSERT_TRUE(server.resume());
    askAndWait(model, QStringLiteral("passport expiry"));
    EXPECT_EQ(model.answer(), QStringLiteral("It expires on 2 April 2031 [1]."));
    EXPECT_EQ(model.note(), std::nullopt);
}

TEST_F(AskModelTest, CancellingWhileTheModelWritesClosesTheConnection)
{
    FakeModelServer server;
    server.answerAsWorking("unused");
    // 300 pieces 20 ms apart take about six seconds, so the reply is still being written when the
    // first word shows and the run is cancelled.
    server.answer("/v1/chat/completions",
                  FakeModelServer::Answer::stream(FakeModelServer::streamedReply(QList<QByteArray>(300, " word")), 20));
    qputenv("VantrelloModelURL", server.base().toUtf8());
    AskModel model([this] { return m_library; });
    ASSERT_TRUE(model.ask(QStringLiteral("passport")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.answer().has_value(); }, 15000));
    model.cancel();
    EXPECT_FALSE(model.thinking());
    // The words already shown are withdrawn, since there was no answer before this run.
    EXPECT_EQ(model.answer(), std::nullopt);
    // The server learns of the closed connection only through the event loop, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.streamsClosedByClient() == 1; }, 5000));
}

TEST_F(AskModelTest, ExamplesAreTheFourQuestions)
{
    // Compared as a list, so the order counts as well as the wording.
    EXPECT_EQ(AskModel::exampleQuestions(),
              (QStringList{"What was the total on my last electricity bill?", "Which file has my flight booking?",
                           "When does my passport expire?", "Find the screenshot with the Wi-Fi password"}));
}

} // namespace
