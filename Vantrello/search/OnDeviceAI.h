#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The language model that writes answers and names: a chat-completions
// server on this machine (what local model servers speak), found and
// followed by LocalModel. Only loopback addresses are used, so nothing
// leaves the machine.
namespace OnDeviceAI {

// What one request asks of the model besides its messages: how much it may
// write, how freely, where it stops, and whether the reply comes as it is
// written.
struct Job
{
    int maxTokens = 0;
    double temperature = 0;
    QStringList stop;
    bool streamed = false;
};
// An answer of one to three sentences, streamed.
const Job &answerJob();
// A file name of a few words, on one line, in one piece.
const Job &nameJob();

// The outcome of one respond() call.
struct Response
{
    enum class Kind { replied, unavailable, failed };
    // How a reply ended, each for its own cause: complete; at the token
    // limit this program set; at the end of the model's context (it had
    // room for no more); the connection closed before the model said it was
    // done; stopped by this program because the model wrote nothing for the
    // quiet limit, or because the whole answer took longer than its limit;
    // or the rest of the reply could not be read.
    enum class Ending { complete, cutOff, contextFull, brokeOff, wentQuiet, stopped, unreadable };
    Kind kind = Kind::failed;
    // replied: the reply trimmed of white space and line breaks at both ends
    // (possibly empty); unavailable: the sentence of AIError; failed: the
    // description of what went wrong, in a sentence that keeps the server's
    // own words when it gave some.
    QString text;
    Ending ending = Ending::complete;
};

// The sentence telling why written answers are not available, or nothing
// when the model can be used: the program's LocalModel as it is now
// ("Checking…" before its first check ends). Any thread.
std::optional<QString> availabilityMessage();

// One line telling how to give Vantrello a model: the views that do without
// one show it.
QString setupLine();

// What the user set: the server's base address (VantrelloModelURL, without
// a trailing "/"), the model to ask (VantrelloModelName) and the key
// (VantrelloModelKey); each empty when not set. Any thread.
QString configuredBase();
QString chosenModel();
QByteArray key();

// Asks the model once: `instructions` as the system message, `prompt` as the
// one user message; nothing is kept between calls. The state is made sure
// of first (LocalModel::whenKnown). The request runs on the main thread's
// event loop without blocking it; `done` runs on the thread of `context`,
// which must run an event loop. For a streamed job, `written` gets the reply
// as written so far, each time it grows. When `context` is destroyed the
// request stops and closes its connection, and neither callback is called;
// a `context` on another thread than the main one must outlive the call's
// `done`. Callable from any thread.
void respond(const QString &instructions, const QString &prompt, const Job &job, QObject *context,
             std::function<void(const Response &)> done, std::function<void(const QString &)> written = {});

// How long to wait for the server: to tell whether it is there (the program's
// LocalModel), for a whole reply, and for the next piece of a streamed one.
// A local model on a slow computer writes a long answer for minutes: the
// whole limit is for a server that never ends, the quiet limit for one that
// stopped writing. Process-wide; tests shorten them.
constexpr int defaultAvailabilityMs = 3'000;
constexpr int defaultReplyMs = 10 * 60'000;
constexpr int defaultQuietMs = 60'000;
void setTimeouts(int availabilityMs, int replyMs, int quietMs = defaultQuietMs);
int replyLimitMs();
int quietLimitMs();

} // namespace OnDeviceAI
