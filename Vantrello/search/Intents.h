#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/IndexedText.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <variant>

class AskModel;

// What the intents for other programs do (find files, the latest download,
// ask): each waits for the library first, then answers through a callback on
// the main thread. The search intent belongs to the window and is not here.
// Every call is answered within replyWithinMs of wall time from its arrival,
// with its own result or a failure: a caller on the session bus gives up
// after 25 s, and an answer after that reaches no one. Main thread; the
// model must outlive the object.
class Intents : public QObject
{
    Q_OBJECT

public:
    // What the intents read, at the moment they read it.
    struct Services
    {
        std::function<QList<FileItem>()> items;
        std::function<QList<FileItem>()> recentDownloads;
        std::function<IndexedTexts()> texts;
        std::function<QHash<QString, QStringList>()> labels;
        // True while the library is still being read (its first scan runs);
        // none: never.
        std::function<bool()> reading;
        // The wait for a first scan, in wall time, looking this often. It
        // leaves room inside replyWithinMs for the work after it.
        int libraryWaitMs = 15'000;
        int libraryCheckIntervalMs = 250;
        int replyWithinMs = replyWithinSeconds * 1000;
    };
    // What callers are told to wait for a reply at most: well inside the
    // bus's own 25 s.
    static constexpr int replyWithinSeconds = 20;

    // Why a call has no result of its own.
    enum class Failure {
        nothingFound, // nothingFoundText()
        noDownloads,  // noDownloadsText()
        stillReading, // stillReadingText(): the library is not read far enough to answer in time
    };
    static const QString &failureText(Failure failure);
    template <typename T>
    using Result = std::variant<T, Failure>;

    Intents(Services services, AskModel &model, QObject *parent = nullptr);

    static const QString &noDownloadsText();  // "There are no downloads yet."
    static const QString &nothingFoundText(); // "Vantrello didn't find any matching files."
    // "Vantrello is still reading your files; try again in a moment."
    static const QString &stillReadingText();

    // Queries and questions come from any program of the user. One longer
    // than this (in UTF-8 bytes) is refused before anything reads it: no
    // one types 64 KB, and reading a pasted book would cost seconds and
    // gigabytes for a result no one can use.
    static constexpr qsizetype maxTextBytes = 64'000;
    static bool fitsTextLimit(QStringView text);
    static const QString &queryTooLongText();    // "The search text is too long (over 64 KB)."
    static const QString &questionTooLongText(); // "The question is too long (over 64 KB)."

    // Each call runs for `call`: when that object is destroyed (whoever
    // asked no longer wants the answer) the call stops where it is and its
    // `done` is never called. Otherwise `done` is called exactly once, within
    // replyWithinMs. A library still empty after its wait is searched as it
    // is, unless it is still being read: the call then fails with
    // stillReading at once.

    // The newest files matching `query`, at most max(limit, 1); nothingFound
    // when none match. The query is parsed off the main thread, with the
    // filtering; stillReading when that is not done in time.
    void findFiles(const QString &query, int limit, QObject *call,
                   std::function<void(const Result<QStringList> &paths)> done);
    // The newest file in Downloads, or noDownloads.
    void latestDownload(QObject *call, std::function<void(const Result<QString> &path)> done);
    // The reply to `question` from the ask model. A question asked while the
    // model answers another waits for that run to end and is then asked
    // itself, so the reply is always about this question. A call that stops
    // while its question is being answered cancels that run, which leaves
    // the model as it was before. When the answer is not written in time,
    // the reply names the files that match this question: those of its own
    // run, or, while it still waits its turn, of a retrieval of its own (the
    // run goes on for the Ask page); stillReading when neither has found
    // them yet.
    void ask(const QString &question, QObject *call, std::function<void(const Result<QString> &reply)> done);

private:
    template <typename T>
    struct Reply;
    template <typename T>
    std::shared_ptr<Reply<T>> replyFor(QObject *call, std::function<void(const Result<T> &)> done,
                                       std::function<Result<T>()> atDeadline = {});
    // Calls `then` once the library has items or `wait` is over, telling
    // whether it is then still empty and being read.
    void whenLibraryReady(QObject *call, QDeadlineTimer wait, std::function<void(bool stillReading)> then);
    struct AskCall;
    void askWhenIdle(const std::shared_ptr<AskCall> &asking);
    void retrieveOwnFiles(const std::shared_ptr<AskCall> &asking);

    Services m_services;
    AskModel &m_model;
};
