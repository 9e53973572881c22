#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Reading what an OpenAI-compatible model server answers (llama.cpp's
// llama-server, Ollama and the like). Pure functions; any thread. Every
// function takes a body already bounded in size by its reader.
namespace ModelReplies {

// The models of a /v1/models answer, in the server's order; nothing when
// the body is not such an answer. `"data": null` (Ollama with no model
// pulled) and an empty list are both an empty list.
std::optional<QStringList> listedModels(const QByteArray &body);
// Whether a /v1/models answer says it comes from llama.cpp's server.
bool listedByLlamaServer(const QByteArray &body);
// Whether a model's name is that of an embedding model, which cannot chat.
bool isEmbeddingModel(const QString &name);
// Whether an /api/version body is Ollama's ({"version": "…"}).
bool isOllamaVersion(const QByteArray &body);

// The server's own words from an error body ({"error":{"message":…}} or
// {"error":"…"}), trimmed and cut to a few hundred characters; empty when
// there are none.
QString errorMessage(const QByteArray &body);
// Whether an error says the model cannot chat (an embedding model asked
// to): another model is then worth a try.
bool saysModelCannotChat(const QString &message);
// Whether an error says the prompt does not fit in the model's context
// (llama-server: "exceeds the available context size"; Ollama and others:
// "maximum context length").
bool saysContextIsFull(const QString &message);

// What a whole (not streamed) chat completion says.
struct Completion
{
    QString text;
    bool cutOff = false; // finish_reason "length": the token limit was reached
};
std::optional<Completion> completion(const QByteArray &body);

} // namespace ModelReplies
