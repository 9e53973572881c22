/*
 * Takes one question at a time through retrieval and the model, and reports each step through
 * change signals. ask() saves the present fields, takes a new run number and sends retrieval to
 * the background; retrieved() then starts the model request, whose partial texts reach the answer
 * through a timer, and answered() settles answer and note before finish() ends the run. Callbacks
 * compare the run number they captured with m_run, so whatever a cancelled run still delivers is
 * dropped. cancel() puts the saved fields back instead of reporting an outcome.
 */
#include "Vantrello/search/AskModel.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/search/OnDeviceAI.h"

namespace {

constexpr int passageLimit = 5;

const QString nothingFound = QStringLiteral(
    "I couldn't find any files about that. Try other words — or, if Vantrello is still reading your files, ask "
    "again in a minute.");
// A limit in the user's words: whole minutes as minutes, else seconds.
QString durationWords(int ms)
{
    // 120,000 ms counts as 2 minutes, but 90,000 leaves a remainder and counts as 90 seconds.
    if (ms >= 60'000 && ms % 60'000 == 0)
        return formatCountOf(ms / 60'000, QStringLiteral("minute"), CountGrouping::plain);
    // Rounds to the nearest second, but never below one: 1,500 ms gives 2, and 200 ms, which would
    // round to 0, gives 1.
    return formatCountOf(std::max(1, (ms + 500) / 1000), QStringLiteral("second"), CountGrouping::plain);
}

// Why an answer shown is not the whole of what the model meant to write,
// each for its own cause; nothing for a complete one.
std::optional<QString> endingNote(OnDeviceAI::Response::Ending ending)
{
    using Ending = OnDeviceAI::Response::Ending;
    switch (ending) {
    case Ending::complete:
        return std::nullopt;
    case Ending::cutOff:
        return QStringLiteral("The answer was cut off because it ran longer than Vantrello lets the local model "
                              "write.");
    case Ending::contextFull:
        return QStringLiteral("The answer was cut off because the local model had no room left to write more.");
    case Ending::brokeOff:
        return QStringLiteral("The answer broke off before the local model finished it.");
    case Ending::wentQuiet:
        return QStringLiteral("Vantrello stopped the answer after the local model wrote nothing for %1.")
            .arg(durationWords(OnDeviceAI::quietLimitMs()));
    case Ending::stopped:
        return QStringLiteral("Vantrello stopped the answer after %1.").arg(durationWords(OnDeviceAI::replyLimitMs()));
    case Ending::unreadable:
        return QStringLiteral("The rest of the local model's answer couldn't be read.");
    }
    // A value that matches no case gets no note, like a complete answer.
    return std::nullopt;
}

// The written answer is shown at most this often: a fast model writes
// dozens of pieces a second, and each new text lays out the answer again.
constexpr int showWrittenEveryMs = 30;

} // namespace

AskModel::AskModel(LibrarySource library, QObject *parent)
    : QObject(parent)
    , m_library(std::move(library))
{
    // The first piece of text starts the timer; pieces that come while it runs only replace
    // m_written, so the timeout shows the latest text once.
    m_showWritten.setSingleShot(true);
    m_showWritten.setInterval(showWrittenEveryMs);
    connect(&m_showWritten, &QTimer::timeout, this, [this] {
        if (m_thinking)
            setAnswer(m_written);
    });
}

const QString &AskModel::answerInstructions()
{
    static const QString instructions = QStringLiteral(
        "You help someone find information in their own files on this computer. Answer using ONLY the numbered file "
        "excerpts provided. Be brief: one to three sentences. Mention which file the answer comes from using its "
        "number in brackets, like [1]. If the excerpts don't contain the answer, say you couldn't find it in their "
        "files. Never invent details.");
    return instructions;
}

const QStringList &AskModel::exampleQuestions()
{
    static const QStringList examples{
        QStringLiteral("What was the total on my last electricity bill?"),
        QStringLiteral("Which file has my flight booking?"),
        QStringLiteral("When does my passport expire?"),
        QStringLiteral("Find the screenshot with the Wi-Fi password"),
    };
    return examples;
}

QString AskModel::prompt(const QString &question, const QList<RetrievedPassage> &passages)
{
    QStringList blocks;
    // Numbers start at 1 and follow the order of the passages, so a [2] in the answer means
    // passages[1].
    for (qsizetype i = 0; i < passages.size(); ++i) {
        const RetrievedPassage &passage = passages[i];
        blocks.append(QLatin1Char('[') + QString::number(i + 1) + QStringLiteral("] File: ") + passage.item.name()
                      + QLatin1Char('\n')
                      + (passage.snippet.isEmpty() ? QStringLiteral("(no text, matched by name)") : passage.snippet));
    }
    return QStringLiteral("File excerpts:\n\n") + blocks.join(QStringLiteral("\n\n")) + QStringLiteral("\n\nQuestion: ")
           + question;
}

void AskModel::setDraft(const QString &draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
}

void AskModel::setQuestion(const QString &question)
{
    if (m_question == question)
        return;
    m_question = question;
    Q_EMIT questionChanged();
}

void AskModel::setAnswer(const std::optional<QString> &answer)
{
    // A missing answer and an empty one are different values here, so going from nullopt to an
    // empty text still signals.
    if (m_answer == answer)
        return;
    m_answer = answer;
    Q_EMIT answerChanged();
}

void AskModel::setNote(const std::optional<QString> &note)
{
    if (m_note == note)
        return;
    m_note = note;
    Q_EMIT noteChanged();
}

void AskModel::setPassages(const QList<RetrievedPassage> &passages)
{
    m_passages = passages;
    Q_EMIT passagesChanged();
}

void AskModel::setThinking(bool thinking)
{
    if (m_thinking == thinking)
        return;
    m_thinking = thinking;
    Q_EMIT thinkingChanged();
}

bool AskModel::ask(const QString &text, std::function<void(const Outcome &)> done)
{
    const QString question = text.trimmed();
    if (question.isEmpty() || m_thinking)
        return false;
    // All of this before the first wait: a second question asked meanwhile
    // finds thinking set and is dropped.
    m_before = outcome();
    // Outcome has no draft, so cancel() needs it kept separately.
    m_draftBefore = m_draft;
    const quint64 run = ++m_run;
    setQuestion(question);
    setDraft(question);
    setAnswer(std::nullopt);
    setNote(std::nullopt);
    setPassages({});
    setThinking(true);

    // The background task captures this copy and the question, not the model itself, so it reads
    // none of the members that the main thread may change meanwhile.
    const Library library = m_library();
    runInBackground(
        TaskPriority::UserInitiated, this,
        [question, library] {
            return retrievePassages(question, library.items, library.texts, library.labels, passageLimit);
        },
        [this, run, question, done = std::move(done)](const QList<RetrievedPassage> &passages) {
            // If run 1 is cancelled, m_run becomes 2 and the next question runs as 3; passages
            // found late for run 1 match neither and are dropped.
            if (run == m_run)
                retrieved(question, passages, done);
        });
    return true;
}

void AskModel::retrieved(const QString &question, const QList<RetrievedPassage> &passages,
                         const std::function<void(const Outcome &)> &done)
{
    // The passages are set before the model is asked, so the matching files can be shown while it
    // writes and stay if it fails.
    setPassages(passages);
    // With no excerpts to answer from, the model is not asked: a fixed text becomes the answer and
    // the run ends here.
    if (passages.isEmpty()) {
        setAnswer(nothingFound);
        finish(done);
        return;
    }
    // The request belongs to this run: cancelling the run deletes it, which
    // closes the connection so that the server stops writing.
    m_request = new QObject(this);
    const quint64 run = m_run;
    OnDeviceAI::respond(
        answerInstructions(), prompt(question, passages), OnDeviceAI::answerJob(), m_request,
        [this, run, done](const OnDeviceAI::Response &response) {
            if (run == m_run)
                answered(response, done);
        },
        [this, run](const QString &soFar) {
            if (run != m_run)
                return;
            m_written = soFar;
            // A running timer is left alone: start() would begin its interval again, and a steady
            // flow of pieces could hold back the display until it paused.
            if (!m_showWritten.isActive())
                m_showWritten.start();
        });
}

void AskModel::answered(const OnDeviceAI::Response &response, const std::function<void(const Outcome &)> &done)
{
    switch (response.kind) {
    case OnDeviceAI::Response::Kind::replied:
        // The final text replaces any partial one, including pieces the timer had not shown yet.
        setAnswer(response.text);
        setNote(endingNote(response.ending));
        break;
    case OnDeviceAI::Response::Kind::unavailable:
        setAnswer(std::nullopt);
        setNote(response.text);
        break;
    case OnDeviceAI::Response::Kind::failed: {
        // The description is a sentence of its own; inside the note's
        // parentheses it goes without its period.
        QString reason = response.text;
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        // Part of an answer may already be on display; it is taken away, so that the note and the
        // passages are what remains.
        setAnswer(std::nullopt);
        setNote(QStringLiteral("Couldn't write an answer (") + reason
                + QStringLiteral("). Here are the files that match."));
        break;
    }
    }
    finish(done);
}

void AskModel::cancel()
{
    if (!m_thinking)
        return;
    // Raising the number makes the run's outstanding callbacks stale, whether retrieval or the
    // model delivers them.
    ++m_run;
    endRequest();
    const Outcome before = m_before;
    setQuestion(before.question);
    setDraft(m_draftBefore);
    setAnswer(before.answer);
    setNote(before.note);
    setPassages(before.passages);
    // Until this line ask() still refuses, so a slot that calls it on one of the signals above
    // cannot start a run whose fields the remaining setters would overwrite.
    setThinking(false);
}

void AskModel::finish(const std::function<void(const Outcome &)> &done)
{
    endRequest();
    // The outcome is taken before thinking turns false: whoever reacts to
    // that may start the next question at once.
    const Outcome result = outcome();
    setThinking(false);
    // `done` may be empty, which is its default in ask(). It runs after thinking has turned false,
    // so it may itself call ask().
    if (done)
        done(result);
}

void AskModel::endRequest()
{
    // A timer left running could fire during the next question, when thinking is true again, and
    // show this run's text as its answer.
    m_showWritten.stop();
    // Later: this may run inside one of the request's own callbacks.
    if (m_request)
        m_request->deleteLater();
    // The object lives on until the event loop deletes it, so the pointer is cleared now; a
    // further call then finds nothing to end.
    m_request = nullptr;
}
