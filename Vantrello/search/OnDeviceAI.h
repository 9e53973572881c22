#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The language model that writes answers: a chat-completions server on this
// machine (what local model servers speak), at the base address named by
// VantrelloModelURL (for example http://127.0.0.1:8080/v1). Only loopback
// addresses are used, so nothing leaves the machine.
namespace OnDeviceAI {

// Why the model cannot be used, as one sentence; this is the whole of what
// the error says.
struct AIError
{
    QString sentence;
    const QString &localizedDescription() const { return sentence; }
};

// The outcome of one respond() call.
struct Response
{
    enum class Kind { replied, unavailable, failed };
    Kind kind = Kind::failed;
    // replied: the reply trimmed of white space and line breaks at both ends
    // (possibly empty); unavailable: the sentence of AIError; failed: the
    // description of what went wrong.
    QString text;
};

// The sentence telling why written answers are not available, or nothing
// when the model can be used (or its state is not known yet). Answers at once
// from the last known state and, when that is older than a few seconds,
// checks the server again in the background. Any thread.
//   VantrelloModelURL not set: "No local model is set up, …" and, on a
//   line of its own, setupLine()
//   no answer, refused, not on this machine, or an unexpected reply:
//   "The local model isn't available right now."
//   the server says its model is still loading (HTTP 503):
//   "The local model is still downloading. Try again in a little while."
std::optional<QString> availabilityMessage();

// One line telling how to give Vantrello a model: the views that do without
// one show it.
QString setupLine();

// The availability sentence, or nothing when the model can be used, as
// soon as it is known: at once (on the next turn of `context`'s thread)
// when the server has been checked, else after a check that waits for the
// server at most about 2 s (a server that does not answer by then gives
// "The local model isn't available right now."). `done` runs on the
// thread of `context`, not when `context` is gone.
void checkAvailability(QObject *context, std::function<void(const std::optional<QString> &)> done);

// Asks the model once: `instructions` as the system message, `prompt` as the
// one user message; nothing is kept between calls. Runs off the main thread
// and calls `done` on the thread of `context` (not when `context` is gone).
// An unusable model gives Kind::unavailable with the availability sentence
// (or "The local model isn't available." when there is none).
void respond(const QString &instructions, const QString &prompt, QObject *context,
             std::function<void(const Response &)> done);

// How long to wait for the server: to tell whether it is there, and for a
// whole reply. Process-wide; tests shorten them.
void setTimeouts(int availabilityMs, int replyMs);

} // namespace OnDeviceAI
