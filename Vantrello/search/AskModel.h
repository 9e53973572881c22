#pragma once

#include "Vantrello/search/OnDeviceAI.h"
#include "Vantrello/search/PassageRetrieval.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

// One question about the user's files and its outcome: the passages that
// match it and, when the language model can be used, a written answer from
// them; otherwise a note saying why there is none. Main thread.
//
// Every setter tells only on a real change, except setPassages, which always
// tells. A run changes, in this order: question, draft, answer, note,
// passages, thinking (true); then passages; then, while the model writes, the
// answer as written so far (at most every few tens of milliseconds); then
// answer or note (or both: an answer cut off or broken off comes with a note
// that says so), and thinking (false) last.
class AskModel : public QObject
{
    Q_OBJECT

public:
    // What a question is answered from, copied on the main thread when a run
    // starts (shared, copy-on-write values).
    struct Library
    {
        QList<FileItem> items;
        IndexedTexts texts;
        QHash<QString, QStringList> labels;
    };
    using LibrarySource = std::function<Library()>;

    // The fields as a run left them.
    struct Outcome
    {
        QString question;
        std::optional<QString> answer;
        std::optional<QString> note;
        QList<RetrievedPassage> passages;
    };

    explicit AskModel(LibrarySource library, QObject *parent = nullptr);


    // The model's instructions: answer from the numbered excerpts only.
    static const QString &answerInstructions();
    // The example questions of the Ask page, in order.
    static const QStringList &exampleQuestions();
    // The prompt for a question and its passages: "File excerpts:", one
    // numbered block per passage, then the question.
    static QString prompt(const QString &question, const QList<RetrievedPassage> &passages);

    const QString &draft() const { return m_draft; }
    void setDraft(const QString &draft);
    const QString &question() const { return m_question; }
    const std::optional<QString> &answer() const { return m_answer; }
    const std::optional<QString> &note() const { return m_note; }
    const QList<RetrievedPassage> &passages() const { return m_passages; }
    bool thinking() const { return m_thinking; }
    Outcome outcome() const { return {m_question, m_answer, m_note, m_passages}; }

    // Answers `text` trimmed of white space and line breaks. Does nothing and
    // returns false when that is empty or a question is being answered (the
    // question is dropped, not queued). Otherwise returns true at once and
    // works on: retrieval off the main thread, then the model (after a check
    // of its state when the last one is stale or failed); when the run is
    // over (thinking false), `done` gets its outcome.
    bool ask(const QString &text, std::function<void(const Outcome &)> done = {});
    // Stops the run under way, if any: its request to the model is closed,
    // its results are dropped, its `done` is never called, and every field is
    // put back as it was before the run began (thinking false last).
    void cancel();

Q_SIGNALS:
    void draftChanged();
    void questionChanged();
    void answerChanged();
    void noteChanged();
    void passagesChanged();
    void thinkingChanged();

private:
    void setQuestion(const QString &question);
    void setAnswer(const std::optional<QString> &answer);
    void setNote(const std::optional<QString> &note);
    void setPassages(const QList<RetrievedPassage> &passages);
    void setThinking(bool thinking);
    void retrieved(const QString &question, const QList<RetrievedPassage> &passages,
                   const std::function<void(const Outcome &)> &done);
    void answered(const OnDeviceAI::Response &response, const std::function<void(const Outcome &)> &done);
    void finish(const std::function<void(const Outcome &)> &done);
    void endRequest();

    LibrarySource m_library;
    QString m_draft;
    QString m_question;
    std::optional<QString> m_answer;
    std::optional<QString> m_note;
    QList<RetrievedPassage> m_passages;
    bool m_thinking = false;
    // Counts runs; a result of an earlier (cancelled) run is dropped.
    quint64 m_run = 0;
    Outcome m_before;
    // The model request of the run under way: its context, whose end closes it.
    QObject *m_request = nullptr;
    QString m_written;
    QTimer m_showWritten;
    QString m_draftBefore;
};
