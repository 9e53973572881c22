/*
 * Runs the local-model client against small HTTP servers inside the test and checks what a caller
 * is told: the kind of outcome, the text, and how the answer ended. A test first gives a fake
 * server its answers, then puts the server's address into the environment, and ask() sends a
 * question through respond() while this thread's event loop turns. Which server and model get used
 * is decided by LocalModel, tested through its shared instance and through instances built on a
 * list of addresses. The environment variables and the time limits belong to the whole process, so
 * the fixture sets the limits before a test and puts everything back after it.
 */
#include "Vantrello/search/OnDeviceAI.h"

#include "Vantrello/search/LocalModel.h"
#include "support/FakeModelServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The messages are compared whole, line break and quotation marks included, so a new wording in
// the program has to be made here too. This one is for when no address is set and none of the
// usual ones answers.
const QString notEligible = QStringLiteral(
    "No local model is set up, so Vantrello shows the matching passages instead.\nTo have answers written, start a "
    "local model server such as Ollama or llama.cpp's llama-server on this computer.");
const QString notReady = QStringLiteral("The local model is still loading. Try again in a little while.");
// For an address that was set but can't be used: nobody answers there, the model list comes too
// late or can't be read, or the address is off this machine.
const QString notNow = QStringLiteral("The local model isn't available right now.");
// A server that refuses access gives this message when no key is set, and the next one when a key
// was sent.
const QString noKey = QStringLiteral("The local model wants a key. Vantrello's README says how to give it one.");
const QString wrongKey = QStringLiteral(
    "The local model didn't accept the key Vantrello gave it. Vantrello's README says how to give it another.");
const QString pullOne = QStringLiteral(
    "Ollama has no model yet. Run “ollama pull llama3.2” in a terminal to get one, then try again.");

using Kind = OnDeviceAI::Response::Kind;
using Ending = OnDeviceAI::Response::Ending;
using Answer = FakeModelServer::Answer;

class OnDeviceAITest : public ::testing::Test
{
protected:
    // Milliseconds, in this order: finding out whether a model is available, the whole reply, and
    // the silence allowed between two pieces of it.
    void SetUp() override { OnDeviceAI::setTimeouts(2000, 5000, 3000); }
    // An address, model name or key left in the environment would change which server the next
    // test talks to and which message it gets.
    void TearDown() override
    {
        for (const char *name : {"VantrelloModelURL", "VantrelloModelName", "VantrelloModelKey"})
            qunsetenv(name);
        OnDeviceAI::setTimeouts(OnDeviceAI::defaultAvailabilityMs, OnDeviceAI::defaultReplyMs,
                                OnDeviceAI::defaultQuietMs);
    }

    // Only sets the variable. The program takes up the new address when it is next asked something
    // or its availability is waited for.
    static void useModelAt(const QString &base) { qputenv("VantrelloModelURL", base.toUtf8()); }

    // respond(), waited for on this thread's event loop; `written` gets
    // each text written so far.
    OnDeviceAI::Response ask(const OnDeviceAI::Job &job = OnDeviceAI::nameJob(), QStringList *written = nullptr)
    {
        // Declared before the context, so that it is destroyed after it. If the wait below gives
        // up, the context goes first, which cancels the request before the variable its callback
        // writes to is gone.
        std::optional<OnDeviceAI::Response> response;
        QObject context;
        OnDeviceAI::respond(
            QStringLiteral("Be brief."), QStringLiteral("What is the total?"), job, &context,
            [&response](const OnDeviceAI::Response &r) { response = r; },
            [written](const QString &soFar) {
                if (written)
                    written->append(soFar);
            });
        // Longer than the fixture's 2 s for the check and 5 s for the reply together, so a time
        // limit that works shows up as a response and not as a failed wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 15000));
        // After a failed wait the optional is still empty. A default response lets the test go on
        // to its own expectations, which then show what was missing.
        return response.value_or(OnDeviceAI::Response{});
    }

    // The program's state once its check of the address now set is over.
    static std::optional<QString> settledAvailability()
    {
        // Returns no value when a model can answer, and otherwise the message that says why not.
        // The wait is needed because a check runs on the event loop and its result isn't there
        // when the address has just been set.
        bool known = false;
        QObject context;
        LocalModel::shared().whenKnown(&context, [&known] { known = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return known; }, 10000));
        return OnDeviceAI::availabilityMessage();
    }
};

// Looks at both sides of two jobs. A name is asked for in one piece, with at most 32 tokens and a
// stop at the first line break; an answer is streamed, with at most 400 tokens.
TEST_F(OnDeviceAITest, RequestsCarryTheirJobAndTheReplyIsTrimmed)
{
    FakeModelServer server;
    server.answerAsWorking("\n  Invoice Acme October  \n");
    useModelAt(server.base());

    const OnDeviceAI::Response name = ask(OnDeviceAI::nameJob());
    EXPECT_EQ(name.kind, Kind::replied);
    EXPECT_EQ(name.text, QStringLiteral("Invoice Acme October"));
    const QJsonObject body = server.requestsTo("/v1/chat/completions").constLast().json();
    EXPECT_EQ(body.value("model").toString(), QStringLiteral("tiny-model"));
    // The default of true makes a missing field fail as well: the request has to say false itself.
    EXPECT_EQ(body.value("stream").toBool(true), false);
    EXPECT_EQ(body.value("max_tokens").toInt(), 32);
    EXPECT_EQ(body.value("stop").toArray(), QJsonArray{QStringLiteral("\n")});
    // Only that a number is sent is fixed here; its value may change freely.
    EXPECT_TRUE(body.value("temperature").isDouble());
    const QJsonArray messages = body.value("messages").toArray();
    // Asserted and not just expected, because the lines below index into the array.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value("role").toString(), QStringLiteral("system"));
    EXPECT_EQ(messages[0].toObject().value("content").toString(), QStringLiteral("Be brief."));
    EXPECT_EQ(messages[1].toObject().value("role").toString(), QStringLiteral("user"));
    EXPECT_EQ(messages[1].toObject().value("content").toString(), QStringLiteral("What is the total?"));

    // An answer is streamed: each piece shows as it comes.
    server.answer("/v1/chat/completions",
                  Answer::stream(FakeModelServer::streamedReply({" The total", " was 42", " EUR [1]. "})));
    QStringList written;
    const OnDeviceAI::Response answer = ask(OnDeviceAI::answerJob(), &written);
    EXPECT_EQ(answer.kind, Kind::replied);
    EXPECT_EQ(answer.ending, Ending::complete);
    EXPECT_EQ(answer.text, QStringLiteral("The total was 42 EUR [1]."));
    // Each entry is the whole text so far, trimmed, not the new piece alone. " The total" loses
    // its leading space, " was 42" keeps its own because it now lies inside the text, and the
    // space after "[1]." is dropped.
    EXPECT_EQ(written, (QStringList{"The total", "The total was 42", "The total was 42 EUR [1]."}));
    const QJsonObject streamed = server.requestsTo("/v1/chat/completions").constLast().json();
    EXPECT_EQ(streamed.value("stream").toBool(), true);
    EXPECT_EQ(streamed.value("max_tokens").toInt(), 400);
    // A model that has just answered leaves nothing to tell the user.
    EXPECT_EQ(settledAvailability(), std::nullopt);
}

// What a server answers, and what the caller is told: each cause in its
// own words.
TEST_F(OnDeviceAITest, EachServerAnswerHasItsOutcome)
{
    // One row of the table. The ending and the key have defaults, so a row names them only where
    // they matter; failed and unavailable rows expect the ending to stay complete. An empty text
    // means a message containing the server's address, which is known only once the server runs.
    struct Case
    {
        const char *label;
        std::function<void(FakeModelServer &)> serve;
        Kind kind;
        QString text;
        Ending ending = Ending::complete;
        QByteArray key = {};
    };
    // Sets up a server whose model list works and then replaces its chat answer, so that the
    // outcome comes from the chat and not from the check before it. The answer is captured by
    // value because the function returned here runs later, in the loop.
    const auto chat = [](Answer answer) {
        return [answer](FakeModelServer &server) {
            server.answerAsWorking("unused");
            server.answer("/v1/chat/completions", answer);
        };
    };
    // The events come 5 ms apart. With complete set to false the connection closes before the
    // reply has properly ended.
    const auto stream = [](QList<QByteArray> events, bool complete = true) {
        return Answer::stream(std::move(events), 5, complete);
    };
    // Two wordings are tried, this one as an error status and another inside a stream. Both must
    // be recognised as a lack of room, with the server's own words kept after the explanation.
    const QByteArray overflow =
        "request (276 tokens) exceeds the available context size (256 tokens), try increasing it";
    const QString noRoom =
        QStringLiteral("The question and its excerpts don't fit in what the local model can read at once: ");
    // A stream ending with "length" is told apart by its token count. The job asks for at most
    // 400, so a count of 400 means cut off at that limit, while 37, or no count, means the context
    // was full. Text that arrived before a stream broke, went quiet or turned to garbage is kept
    // as a reply with that ending; with no text it is a failure. Too long a reply fails in spite
    // of its text: 12 pieces of 100,000 bytes make 1,200,000, over the 1,048,576 of a mebibyte.
    const Case cases[] = {
        {"stream ends with [DONE]", chat(stream(FakeModelServer::streamedReply({"It is ", "in [2]."}))), Kind::replied,
         QStringLiteral("It is in [2].")},
        {"stream stops at the token limit asked for",
         chat(stream(FakeModelServer::streamedReply({"On and ", "on"}, "length", true, 400))), Kind::replied,
         QStringLiteral("On and on"), Ending::cutOff},
        {"stream stops as the context fills",
         chat(stream(FakeModelServer::streamedReply({"On and ", "on"}, "length", true, 37))), Kind::replied,
         QStringLiteral("On and on"), Ending::contextFull},
        {"stream stops as the context fills, no count given",
         chat(stream(FakeModelServer::streamedReply({"On and ", "on"}, "length"))), Kind::replied,
         QStringLiteral("On and on"), Ending::contextFull},
        {"stream closed mid-answer", chat(stream(FakeModelServer::streamedReply({"It is", " in"}, "", false), false)),
         Kind::replied, QStringLiteral("It is in"), Ending::brokeOff},
        {"stream closed before any text", chat(stream({": ping\n\n"}, false)), Kind::failed,
         QStringLiteral("The local model's answer broke off.")},
        {"a page instead of a stream", chat(stream({"<html>\n", "<body>Gateway</body>\n"})), Kind::failed,
         QStringLiteral("The local model's reply couldn't be read.")},
        {"garbage after some text",
         chat(stream(FakeModelServer::streamedReply({"It is", " in"}, "", false) + QList<QByteArray>{"}}{{\n"})),
         Kind::replied, QStringLiteral("It is in"), Ending::unreadable},
        {"error event in the stream",
         chat(stream({"data: " + FakeModelServer::errorBody("the model crashed", 500) + "\n\n"})), Kind::failed,
         QStringLiteral("The local model answered with an error: the model crashed")},
        {"a whole reply despite the stream", chat({200, FakeModelServer::chatReply("Whole.")}), Kind::replied,
         QStringLiteral("Whole.")},
        {"context overflow keeps the server's words", chat({400, FakeModelServer::errorBody(overflow)}), Kind::failed,
         noRoom + QString::fromUtf8(overflow)},
        {"context overflow inside the stream",
         chat(stream({"data: " + FakeModelServer::errorBody("input length exceeds maximum context length") + "\n\n"})),
         Kind::failed, noRoom + QStringLiteral("input length exceeds maximum context length")},
        {"error without words", chat({500, "{}"}), Kind::failed,
         QStringLiteral("The local model answered with an error.")},
        {"redirect not followed", chat({302, "", 0, "Location: http://127.0.0.1:1/elsewhere\r\n"}), Kind::failed,
         QStringLiteral("The local model answered with an error.")},
        {"chat wants a key", chat({401, FakeModelServer::errorBody("Invalid API Key", 401)}), Kind::unavailable,
         noKey},
        {"chat refuses the key given", chat({401, FakeModelServer::errorBody("Invalid API Key", 401)}),
         Kind::unavailable, wrongKey, Ending::complete, "wrong"},
        {"loading after all", chat({503, FakeModelServer::errorBody("Loading model", 503)}), Kind::unavailable,
         notReady},
        {"not JSON", chat({200, "<html>hello</html>"}), Kind::failed,
         QStringLiteral("The local model's reply couldn't be read.")},
        {"over a mebibyte", chat(stream(FakeModelServer::streamedReply(QList<QByteArray>(12, QByteArray(100'000, 'a'))))),
         Kind::failed,
         QStringLiteral("The local model's reply was too long.")},
        {"slow reply", chat({200, FakeModelServer::chatReply("late"), 3000}), Kind::failed,
         QStringLiteral("The local model took too long to answer.")},
        {"quiet mid-answer",
         chat(Answer::streamThenQuiet(FakeModelServer::streamedReply({"It is", " in", " the"}), 2)), Kind::replied,
         QStringLiteral("It is in"), Ending::wentQuiet},
        {"model list wants a key",
         [](FakeModelServer &server) { server.answer("/v1/models", {401, FakeModelServer::errorBody("no key", 401)}); },
         Kind::unavailable, noKey},
        {"model list refuses the key given",
         [](FakeModelServer &server) { server.answer("/v1/models", {403, FakeModelServer::errorBody("no", 403)}); },
         Kind::unavailable, wrongKey, Ending::complete, "wrong"},
        {"model still loading",
         [](FakeModelServer &server) {
             // A list that answers 503 gives the message about loading. A list that can't be read,
             // or comes too late, gives the one about not being available right now.
             server.answer("/v1/models", {503, R"({"error":{"code":503,"message":"Loading model"}})"});
         },
         Kind::unavailable, notReady},
        {"Ollama without a model", [](FakeModelServer &server) { server.answerAsOllama({}); }, Kind::unavailable,
         pullOne},
        {"Ollama with embedding models only",
         [](FakeModelServer &server) { server.answerAsOllama({"nomic-embed-text:latest", "all-minilm"}); },
         Kind::unavailable, pullOne},
        {"another server with an empty list",
         [](FakeModelServer &server) { server.answer("/v1/models", {200, R"({"object":"list","data":[]})"}); },
         Kind::unavailable, QString()},
        {"not a model server",
         [](FakeModelServer &server) { server.answer("/v1/models", {200, "<html>hello</html>"}); },
         Kind::unavailable, notNow},
        {"too slow to say",
         [](FakeModelServer &server) { server.answer("/v1/models", {200, FakeModelServer::ollamaModels({"m"}), 4000}); },
         Kind::unavailable, notNow},
    };
    // Chosen to fit the delays in the table. The slow list (4000 ms) outlasts the 2000 for the
    // check, and the slow reply (3000 ms) outlasts both other limits. The limit on silence must
    // stay below the one for the whole reply, or the row that goes quiet after two pieces would
    // end as stopped.
    OnDeviceAI::setTimeouts(2000, 1500, 1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        FakeModelServer server;
        c.serve(server);
        useModelAt(server.base());
        // Cleared for rows without a key. The "wrong" of an earlier row would otherwise still be
        // set when the model list wants a key, and that row would get the message about a refused
        // key.
        if (!c.key.isEmpty())
            qputenv("VantrelloModelKey", c.key);
        else
            qunsetenv("VantrelloModelKey");
        // A server of no known kind is named by its address.
        const QString text = c.text.isEmpty()
                                 ? QStringLiteral("The model server at %1 has no model to answer with.").arg(server.base())
                                 : c.text;
        // The streaming job serves for the whole table, since the different endings come from
        // streams. One row answers with a plain JSON reply all the same, and that has to be
        // accepted.
        const OnDeviceAI::Response response = ask(OnDeviceAI::answerJob());
        EXPECT_EQ(response.kind, c.kind);
        EXPECT_EQ(response.text, text);
        EXPECT_EQ(response.ending, c.ending);
        // The views say the same at once.
        if (c.kind == Kind::unavailable) {
            // Read without waiting. A 401 or 503 from the chat itself must already have changed
            // the shared state, although the model list had been fine.
            EXPECT_EQ(OnDeviceAI::availabilityMessage(), text);
        }
    }
}

// A local model on a slow computer may write for minutes: only the time
// between two pieces is held short; the whole answer has a limit of its
// own, and an answer stopped there says so.
TEST_F(OnDeviceAITest, ALongAnswerIsKeptWholeUntilTheWholeLimit)
{
    // The rest of the test runs with shortened limits, so the program's own is checked here: at
    // least 300,000 ms, five minutes.
    EXPECT_GE(OnDeviceAI::defaultReplyMs, 5 * 60'000);
    FakeModelServer server;
    server.answerAsWorking("unused");
    server.answer("/v1/chat/completions",
                  Answer::stream(FakeModelServer::streamedReply(QList<QByteArray>(30, " word")), 100));
    useModelAt(server.base());
    // The stream lasts three times the quiet limit.
    OnDeviceAI::setTimeouts(2000, 20'000, 1000);
    // Thirty pieces 100 ms apart take about 3 s, well within the 20 s for the whole. Each gap is a
    // tenth of the quiet limit, which must therefore start anew with every piece.
    const OnDeviceAI::Response whole = ask(OnDeviceAI::answerJob());
    EXPECT_EQ(whole.kind, Kind::replied);
    EXPECT_EQ(whole.ending, Ending::complete);
    EXPECT_EQ(whole.text.count(QStringLiteral("word")), 30);

    // The same stream, now with 1.5 s for the whole, which runs out about halfway. The gaps are
    // still far below the quiet limit, so the ending must be stopped and not wentQuiet.
    OnDeviceAI::setTimeouts(2000, 1500, 1000);
    const OnDeviceAI::Response stopped = ask(OnDeviceAI::answerJob());
    EXPECT_EQ(stopped.kind, Kind::replied);
    EXPECT_EQ(stopped.ending, Ending::stopped);
    // How many pieces arrive in time depends on the machine, so only "some, but not all" is
    // required.
    EXPECT_GT(stopped.text.count(QStringLiteral("word")), 0);
    EXPECT_LT(stopped.text.count(QStringLiteral("word")), 30);
}

// Follows the choice of model through three situations: picked from the list, named by the user
// but not listed, and named and listed.
TEST_F(OnDeviceAITest, TheModelIsTheOneChosenOrTheFirstThatCanChat)
{
    FakeModelServer server;
    // The order matters: the two models that can't chat come before the one that can, so taking
    // the first entry would fail.
    server.answerAsOllama({"nomic-embed-text:latest", "odd-one", "llama3.2:latest"});
    // The reply names the model that was asked for, so the text alone shows which one the client
    // chose.
    server.answerBy("/v1/chat/completions", [](const FakeModelServer::Request &request) {
        const QString model = request.json().value("model").toString();
        if (model == QLatin1String("odd-one"))
            return Answer{400, FakeModelServer::errorBody("\"odd-one\" does not support chat")};
        return Answer{200, FakeModelServer::chatReply("from " + model.toUtf8())};
    });
    useModelAt(server.base());

    // Embedding models are skipped by name; one that says it cannot chat is
    // skipped once it said so.
    EXPECT_EQ(ask().text, QStringLiteral("from llama3.2:latest"));
    // One request refused by "odd-one" and one answered by llama3.2. The embedding model was not
    // asked at all.
    EXPECT_EQ(server.requestsTo("/v1/chat/completions").size(), 2);
    EXPECT_EQ(LocalModel::shared().serverKind(), QStringLiteral("Ollama"));
    EXPECT_EQ(ask().text, QStringLiteral("from llama3.2:latest"));
    // One more and not two: the refusal is remembered, and "odd-one" isn't tried again.
    EXPECT_EQ(server.requestsTo("/v1/chat/completions").size(), 3);

    // A model named by the user: asked by that name (Ollama's ":latest" is
    // its default tag). One the server does not list shows as soon as the
    // list is read.
    qputenv("VantrelloModelName", "mistral");
    // Name and key are set before the address changes, so that the check the new address brings
    // about already uses both.
    qputenv("VantrelloModelKey", "s3cret");
    // A new address (the same server): checked again.
    qputenv("VantrelloModelURL", QStringLiteral("http://localhost:%1/v1").arg(server.port()).toUtf8());
    EXPECT_EQ(settledAvailability(), QStringLiteral("Ollama has no model named “mistral”."));
    EXPECT_EQ(LocalModel::shared().serverLine(), QStringLiteral("Ollama has no model named “mistral”."));
    // Replaces the list; chat requests are still answered by the function above, as "from mistral"
    // shows. The name goes out as the user wrote it, though the list has it with a tag.
    server.answerAsOllama({"llama3.2:latest", "mistral:latest"});
    LocalModel::shared().check();
    EXPECT_EQ(ask().text, QStringLiteral("from mistral"));
    // The last two requests are the chat and the one made just before it. The key has to go with
    // both, not with the chat alone.
    for (const FakeModelServer::Request &request : server.requests().mid(server.requests().size() - 2))
        EXPECT_EQ(request.authorization, QByteArray("Bearer s3cret")) << request.path.constData();
}

// A LocalModel built on several addresses settles on the first, in the order given, that has a
// usable model. A server without one doesn't end the search, but what it lacks is told if nothing
// better turns up.
TEST_F(OnDeviceAITest, DiscoveryUsesTheFirstServerWithAModel)
{
    // Outlives the server it was taken from, which leaves a well-formed local address with nobody
    // behind it.
    QString closed;
    {
        FakeModelServer gone;
        closed = gone.base();
    }
    // An absent Ollama and an empty one are kept apart because the user is told different things:
    // to start a server, or to pull a model.
    enum class Ollama { absent, empty, withModel };
    struct Case
    {
        const char *label;
        Ollama ollama;
        bool llama;
        LocalModel::State state;
        QString line; // "%1": Ollama's address, "%2": llama-server's
    };
    const QString usingOllama = QStringLiteral("Using “llama3.2:latest” from Ollama at %1.");
    const QString usingLlama = QStringLiteral("Using “qwen2.5-0.5b” from llama-server at %2.");
    const Case cases[] = {
        {"none", Ollama::absent, false, LocalModel::State::unavailable, notEligible},
        {"llama-server alone", Ollama::absent, true, LocalModel::State::available, usingLlama},
        {"Ollama without a model", Ollama::empty, false, LocalModel::State::unavailable, pullOne},
        {"Ollama without a model, llama-server", Ollama::empty, true, LocalModel::State::available, usingLlama},
        {"Ollama with a model", Ollama::withModel, false, LocalModel::State::available, usingOllama},
        {"both with a model", Ollama::withModel, true, LocalModel::State::available, usingOllama},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        FakeModelServer ollama;
        if (c.ollama == Ollama::withModel)
            ollama.answerAsOllama({"nomic-embed-text:latest", "llama3.2:latest"});
        else
            ollama.answerAsOllama({});
        FakeModelServer llama;
        llama.answer("/v1/models", {200, FakeModelServer::llamaServerModels("qwen2.5-0.5b")});
        const QString ollamaBase = c.ollama == Ollama::absent ? closed : ollama.base();
        LocalModel model({ollamaBase, c.llama ? llama.base() : closed});
        // Nothing is known before check(), and that must read as checking and not as unavailable.
        EXPECT_EQ(model.state(), LocalModel::State::checking);
        EXPECT_EQ(model.availabilityMessage(), QStringLiteral("Checking…"));
        // Attached before check(), so that the change can't be missed however soon it comes.
        QSignalSpy changed(&model, &LocalModel::stateChanged);
        model.check();
        // The wait ends at the first change, so the state must already be the final one by then.
        // An empty Ollama must not be announced as unavailable while llama-server may still
        // answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 5000));
        EXPECT_EQ(model.state(), c.state);
        // Uses replace() because arg() fills the lowest-numbered marker present: in the
        // llama-server line, which has only "%2", a first arg() would put Ollama's address there.
        // The copy is needed because replace() changes the string and the row is const.
        EXPECT_EQ(model.serverLine(), QString(c.line).replace(QLatin1String("%1"), ollamaBase)
                                          .replace(QLatin1String("%2"), llama.base()));
    }

    // None can answer: each says what it lacks.
    FakeModelServer ollama;
    ollama.answerAsOllama({});
    FakeModelServer loading;
    loading.answer("/v1/models", {503, FakeModelServer::errorBody("Loading model", 503)});
    LocalModel model({ollama.base(), loading.base()});
    QSignalSpy changed(&model, &LocalModel::stateChanged);
    model.check();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 5000));
    // One line for each server, in the order of the addresses. The second server's kind isn't
    // known, so it is named by its address.
    EXPECT_EQ(model.message(), QStringLiteral("No model server on this computer can answer yet:\n") + pullOne
                                   + QStringLiteral("\nThe model server at %1 is still loading its model.")
                                         .arg(loading.base()));

    // The server set is asked first; when it has no model, the usual ones
    // are still looked at.
    FakeModelServer llama;
    llama.answer("/v1/models", {200, FakeModelServer::llamaServerModels("qwen2.5-0.5b")});
    FakeModelServer withModel;
    withModel.answerAsOllama({"llama3.2:latest"});
    // Pairs of the address set and the address that must end up in use. Only the first has a model
    // of its own; the empty Ollama and the closed address both have to fall back to the server in
    // the list.
    for (const auto &[set, used] : {std::pair{llama.base(), llama.base()}, std::pair{ollama.base(), withModel.base()},
                                    std::pair{closed, withModel.base()}}) {
        useModelAt(set);
        // Built anew each time, after the address is set, so that no round starts from the choice
        // of the one before.
        LocalModel preferring({withModel.base()});
        preferring.check();
        ASSERT_TRUE(QTest::qWaitFor([&] { return preferring.state() != LocalModel::State::checking; }, 5000));
        EXPECT_EQ(preferring.base(), used) << set.toStdString();
    }
}

// A server that was down is looked at again before the next question, and
// a view on screen sees it come and go.
TEST_F(OnDeviceAITest, TheStateFollowsAServerThatComesAndGoes)
{
    FakeModelServer server;
    server.answerAsWorking("Back again.");
    // Stopped and not destroyed, so that the same server can come back at the same address later.
    server.stop();
    useModelAt(server.base());
    EXPECT_EQ(ask().text, notNow);
    ASSERT_TRUE(server.resume());
    // The address hasn't changed and check() isn't called, so it is the question itself that must
    // find the server again.
    const OnDeviceAI::Response again = ask();
    EXPECT_EQ(again.kind, Kind::replied);
    EXPECT_EQ(again.text, QStringLiteral("Back again."));

    // With an address set, a server that is down would give the notNow message. Without one the
    // model goes by its list alone and says notEligible, as expected further down.
    qunsetenv("VantrelloModelURL");
    LocalModel model({server.base()});
    model.setIntervals(5000, 1000, 50);
    QObject view;
    // A plain object is enough as a view, because the model goes by the Show and Hide events it
    // receives, sent here by hand.
    model.follow(&view);
    QEvent show(QEvent::Show);
    QCoreApplication::sendEvent(&view, &show);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state() == LocalModel::State::available; }, 5000));
    // Nobody calls check() here: while the view is shown, the model has to notice by itself that
    // the server is gone.
    server.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state() == LocalModel::State::unavailable; }, 5000));
    EXPECT_EQ(model.message(), notEligible);
    // Hidden: nobody looks, nothing is checked.
    QEvent hide(QEvent::Hide);
    QCoreApplication::sendEvent(&view, &hide);
    // A check begun just before the hiding may still end; none follows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLooking(); }, 5000));
    ASSERT_TRUE(server.resume());
    // Counted only after the last check has ended and the server is back, so a higher number later
    // could come only from a new check.
    const int connections = server.connections();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isLooking());
    EXPECT_EQ(server.connections(), connections);
}

// Destroying the context object is how a caller cancels. The connection must then close, so that
// the server can stop writing, and the final callback must not run.
TEST_F(OnDeviceAITest, ACancelledAnswerClosesItsConnection)
{
    FakeModelServer server;
    server.answerAsWorking("unused");
    // At 20 ms apart the 200 pieces take about 4 s, so the answer is still being written when it
    // is cancelled after three.
    QList<QByteArray> pieces(200, " word");
    server.answer("/v1/chat/completions", Answer::stream(FakeModelServer::streamedReply(pieces), 20));
    useModelAt(server.base());
    bool done = false;
    QStringList written;
    // Held by a pointer so that it can be destroyed in the middle of the answer, while the
    // variables the callbacks refer to live on.
    auto context = std::make_unique<QObject>();
    OnDeviceAI::respond(
        QStringLiteral("Be brief."), QStringLiteral("Go on."), OnDeviceAI::answerJob(), context.get(),
        [&done](const OnDeviceAI::Response &) { done = true; }, [&written](const QString &w) { written.append(w); });
    // Three pieces show that the stream is under way; cancelling earlier might only stop a request
    // that had not yet been sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.size() >= 3; }, 10000));
    context.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.streamsClosedByClient() == 1; }, 5000));
    // The request was gone before its connection closed: whatever it had
    // posted is delivered (or dropped) by now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
}

// Whatever the address, the caller gets the ordinary "not available" message soon, both as the
// response and as the availability.
TEST_F(OnDeviceAITest, AddressesOffThisMachineAreNeverContacted)
{
    // Long waits: an attempted connection to these would not come back soon.
    OnDeviceAI::setTimeouts(30'000, 30'000);
    // The two numeric addresses off this machine lie in ranges reserved for documentation, and
    // names under .invalid are reserved never to resolve. The ftp address is on this machine, so
    // there it is the scheme that must be turned down.
    for (const char *base : {"http://192.0.2.1:8080/v1", "http://[2001:db8::1]:8080/v1", "ftp://127.0.0.1/v1",
                             "http://nothing-here.invalid:8080/v1", "not a url"}) {
        useModelAt(QString::fromLatin1(base));
        QElapsedTimer timer;
        timer.start();
        const OnDeviceAI::Response response = ask();
        EXPECT_EQ(response.kind, Kind::unavailable) << base;
        EXPECT_EQ(response.text, notNow) << base;
        // Far below the 30 s limits set above, so an address that was tried and waited for until
        // the limit would fail here.
        EXPECT_LT(timer.elapsed(), 5000) << base;
        EXPECT_EQ(settledAvailability(), notNow) << base;
    }
}

} // namespace
