#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/IndexedText.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

class AskModel;

// What the intents for other programs do (find files, the latest download,
// ask): each waits for the library first, then answers through a callback on
// the main thread. The search intent belongs to the window and is not here.
// Main thread; the model must outlive the object.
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
        // The wait for a first scan: this many checks, this long apart.
        int libraryChecks = 120;
        int libraryCheckIntervalMs = 250;
        // The longest an ask call takes: the library wait (30 s at most),
        // the model's check (a few seconds) and a good part of its reply
        // time fit in it.
        int askLimitMs = askLimitSeconds * 1000;
    };
    // What callers are told to wait for an ask call at most.
    static constexpr int askLimitSeconds = 120;

    Intents(Services services, AskModel &model, QObject *parent = nullptr);

    static const QString &noDownloadsText();  // "There are no downloads yet."
    static const QString &nothingFoundText(); // "Vantrello didn't find any matching files."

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
    // `done` is never called.

    // The newest files matching `query`, at most max(limit, 1); empty when
    // none match (the intent then fails with nothingFoundText()). The query
    // is parsed off the main thread, with the filtering.
    void findFiles(const QString &query, int limit, QObject *call, std::function<void(const QStringList &paths)> done);
    // The newest file in Downloads, or nothing (noDownloadsText()).
    void latestDownload(QObject *call, std::function<void(const std::optional<QString> &path)> done);
    // The reply to `question` from the ask model. A question asked while the
    // model answers another waits for that run to end and is then asked
    // itself, so the reply is always about this question. A call that stops
    // while its question is being answered cancels that run, which leaves
    // the model as it was before. The reply comes within askLimitMs: when
    // the answer is not written by then, the reply names the matching files
    // found so far (the run goes on for the Ask page).
    void ask(const QString &question, QObject *call, std::function<void(const QString &reply)> done);

private:
    void whenLibraryReady(QObject *call, std::function<void()> then, int checksLeft);
    struct AskCall;
    void askWhenIdle(const QString &question, const std::shared_ptr<AskCall> &asking);
    void answer(AskCall &asking, const QString &reply);

    Services m_services;
    AskModel &m_model;
};
