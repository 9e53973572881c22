/*
 * Feeds ChatStream the bodies of streamed chat replies and checks the text, the end state, the
 * error and the token count it reads from them. A stream keeps its state between calls to feed(),
 * so pieces must be given in order and every reply needs a stream of its own. The last test covers
 * ModelReplies, which reads model lists and error messages and sorts models and errors by their
 * wording.
 */
#include "Vantrello/search/ChatStream.h"
#include "Vantrello/search/ModelReplies.h"

#include <gtest/gtest.h>

namespace {

// Builds one event. Both arguments go into the JSON as they are: the reason has to bring its own
// quotes, so "\"stop\"" becomes a string while the default becomes a JSON null, and the content
// must not need escaping.
QByteArray piece(const char *content, const char *reason = "null")
{
    return QByteArray(R"(data: {"choices":[{"index":0,"delta":{"content":")") + content + R"("},"finish_reason":)"
           + reason + "}]}\n\n";
}

// A stream fed in pieces cut anywhere: what it read, and how it ended.
TEST(ChatStream, ReadsEventsCutAnywhereAndSaysHowTheReplyEnded)
{
    struct Case
    {
        const char *label;
        QByteArray body;
        ChatStream::State state;
        QString text;
        // Empty unless a case names an error, so the other cases also check that none is reported.
        QString error = {};
    };
    // Text read before a failure is kept, as "So" shows, and whatever follows [DONE] is ignored. A
    // "length" reason ends the reply as cut off even without [DONE]. The endless line has 300 *
    // 1024 bytes and no line break, and must be given up instead of being collected for ever.
    const Case cases[] = {
        {"finish reason then [DONE]", piece("It is ") + piece("here.", "\"stop\"") + "data: [DONE]\n\n",
         ChatStream::State::finished, QStringLiteral("It is here.")},
        {"[DONE] alone ends it", piece("Done") + "data: [DONE]\n\n" + piece(" ignored"), ChatStream::State::finished,
         QStringLiteral("Done")},
        {"token limit", piece("On and on", "\"length\""), ChatStream::State::cutOff, QStringLiteral("On and on")},
        {"CRLF lines, comments, event names",
         ": keep-alive\r\n\r\nevent: message\r\n" + piece("A").replace("\n\n", "\r\n\r\n") + "data: [DONE]\r\n\r\n",
         ChatStream::State::finished, QStringLiteral("A")},
        {"no end yet", piece("Half"), ChatStream::State::writing, QStringLiteral("Half")},
        {"an error event", piece("So") + R"(data: {"error":{"message":"out of memory","code":500}})" "\n\n",
         ChatStream::State::failed, QStringLiteral("So"), QStringLiteral("out of memory")},
        {"llama-server's error line", piece("So") + R"(error: {"error":{"message":"context full","code":500}})" "\n\n",
         ChatStream::State::failed, QStringLiteral("So"), QStringLiteral("context full")},
        {"not JSON", "data: <html>\n\n", ChatStream::State::unreadable, {}},
        {"not an event stream", piece("So") + "<html>\n<body>Bad gateway</body>\n", ChatStream::State::unreadable,
         QStringLiteral("So")},
        {"an endless line", "data: " + QByteArray(300 * 1024, 'a'), ChatStream::State::unreadable, {}},
    };
    for (const Case &c : cases) {
        // One byte at a time splits every field name and every CRLF pair; 1 << 20 is more than the
        // longest body, about 300 KB, so that one arrives whole.
        for (const int cut : {1, 7, 1 << 20}) {
            SCOPED_TRACE(std::string(c.label) + " in pieces of " + std::to_string(cut));
            ChatStream stream;
            QString added;
            for (qsizetype at = 0; at < c.body.size(); at += cut)
                added += stream.feed(c.body.mid(at, cut));
            EXPECT_EQ(stream.state(), c.state);
            EXPECT_EQ(stream.text(), c.text);
            // feed() returns only what that call added. Joined together, the parts must equal
            // text(), so nothing is lost or given twice at a cut.
            EXPECT_EQ(added, c.text);
            EXPECT_EQ(stream.error(), c.error);
        }
    }
}

// "length" is said at the limit asked for and when the context is full: the
// tokens written tell the two apart, the server's count first.
TEST(ChatStream, CountsTheTokensWritten)
{
    ChatStream counted;
    counted.feed(piece("On ") + piece("and on", "\"length\""));
    // No count from the server here, so the two pieces with content are counted.
    EXPECT_EQ(counted.writtenTokens(), 2);
    ChatStream told;
    // The count stands beside the choices in the event that also ends the reply. Two pieces were
    // read here as well, but the 400 wins.
    told.feed(piece("On ") + R"(data: {"choices":[{"delta":{"content":"on"},"finish_reason":"length"}],)"
              R"("timings":{"predicted_n":400}})" "\n\n");
    EXPECT_EQ(told.state(), ChatStream::State::cutOff);
    EXPECT_EQ(told.writtenTokens(), 400);
}

TEST(ModelReplies, ReadsWhatServersAnswer)
{
    // A null list means a server without models, which is an empty list and not a failure.
    EXPECT_EQ(ModelReplies::listedModels(R"({"object":"list","data":null})"), QStringList());
    // Entries with an empty or missing id are skipped, and the rest keep their order.
    EXPECT_EQ(ModelReplies::listedModels(R"({"data":[{"id":"a"},{"id":""},{"x":1},{"id":"b"}]})"),
              (QStringList{"a", "b"}));
    // No value, unlike the empty list above, says that the reply wasn't a model list at all.
    for (const char *notAList : {"", "[]", "{}", R"({"data":"x"})", "<html>"})
        EXPECT_EQ(ModelReplies::listedModels(notAList), std::nullopt) << notAList;
    for (const char *embedding : {"nomic-embed-text:latest", "mxbai-embed-large", "all-minilm:l6", "bge-m3",
                                  "snowflake-arctic-embed2", "bge"})
        EXPECT_TRUE(ModelReplies::isEmbeddingModel(QString::fromLatin1(embedding))) << embedding;
    for (const char *chat : {"llama3.2:latest", "qwen2.5-0.5b-instruct-q4_k_m.gguf", "gemma3", "phi4-mini"})
        EXPECT_FALSE(ModelReplies::isEmbeddingModel(QString::fromLatin1(chat))) << chat;
    // Line breaks and runs of spaces become single spaces, so the message fits into a sentence.
    EXPECT_EQ(ModelReplies::errorMessage(R"({"error":{"message":"  too\nlong  "}})"), QStringLiteral("too long"));
    EXPECT_EQ(ModelReplies::errorMessage(R"({"error":"model \"x\" not found"})"), QStringLiteral("model \"x\" not found"));
    EXPECT_EQ(ModelReplies::errorMessage("<html>502</html>"), QString());
    // Long messages are cut: 5000 characters come back as 300.
    EXPECT_EQ(ModelReplies::errorMessage(R"({"error":")" + QByteArray(5000, 'x') + "\"}").size(), 300);
    EXPECT_TRUE(ModelReplies::saysModelCannotChat(QStringLiteral("\"nomic-embed-text\" does not support chat")));
    for (const char *full : {"the request exceeds the available context size, try increasing it",
                             "input length exceeds maximum context length",
                             "This model's maximum context length is 4096 tokens"})
        EXPECT_TRUE(ModelReplies::saysContextIsFull(QString::fromLatin1(full))) << full;
    // "context canceled" is here because the word "context" alone must not count as a full one.
    for (const char *other : {"model \"x\" not found", "context canceled", "out of memory"})
        EXPECT_FALSE(ModelReplies::saysContextIsFull(QString::fromLatin1(other))) << other;
}

} // namespace
